#include <gtest/gtest.h>

#include "bam/AlertManagerStandIn.h"
#include "host/InterfaceIds.h"

namespace {

TEST(AlertManagerStandInTest, DescribesItselfAsTheAlertManager)
{
    platform::AlertManagerStandIn plugin;
    const InterfaceInfo info = plugin.interfaceInfo();
    EXPECT_EQ(info.uuid, interface_ids::kAlertManager);
    EXPECT_EQ(info.name, "IAlertManagerPlugin");
}

TEST(AlertManagerStandInTest, RecordsTalkerAndCallOrder)
{
    platform::AlertManagerStandIn plugin;
    plugin.setTalker("EC");
    const auto first = plugin.getAlertsManager();
    const auto second = plugin.getAlertsManager();
    EXPECT_EQ(plugin.talker(), "EC");
    EXPECT_EQ(plugin.callLog(), (std::vector<std::string>{"setTalker", "getAlertsManager", "getAlertsManager"}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, plugin.standIn());
}

TEST(AlertManagerStandInTest, ManagerBeforeTalkerShowsInTheLog)
{
    platform::AlertManagerStandIn plugin;
    plugin.getAlertsManager();
    plugin.setTalker("EC");
    EXPECT_EQ(plugin.callLog(), (std::vector<std::string>{"getAlertsManager", "setTalker"}));
}

} // namespace
