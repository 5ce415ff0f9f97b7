#include <gtest/gtest.h>

#include "host/InterfaceIds.h"
#include "host/ModuleHost.h"

namespace {

platform::HostOptions quietOptions()
{
    platform::HostOptions options;
    options.logToStderr = false;
    return options;
}

// The module keeps one plug-in for the process, so the entry points are checked in one
// sequence, as a host drives them.
TEST(ModuleEntry, EntryPointsAcrossTheLifeOfThePlugin)
{
    platform::ModuleHost host(quietOptions());
    QString error;
    ASSERT_TRUE(host.load(&error)) << error.toStdString();

    std::shared_ptr<IBaseInterface> out = std::make_shared<platform::LoggerStandIn>();
    EXPECT_FALSE(host.getInterface(out)) << "before initInterface";
    EXPECT_FALSE(out) << "the out-parameter is emptied";

    EXPECT_EQ(host.getInterfacePriority(), 1);
    InterfaceInfo info;
    info.tags = {"stale"};
    host.getInterfaceInfo(info);
    EXPECT_EQ(info.id, "0");
    EXPECT_EQ(info.uuid, "1feceb92-0680-11ed-9e7d-ffe5f92b68e5");
    EXPECT_EQ(info.name, "IApplicationBrisold");
    EXPECT_EQ(info.version, "v0.0.0");
    EXPECT_EQ(info.description, "Brisold gui application module");
    EXPECT_EQ(info.tags, std::vector<std::string>{"brisold-application"});

    host.initInterface();
    std::shared_ptr<IBaseInterface> first;
    ASSERT_TRUE(host.getInterface(first));
    host.initInterface();
    std::shared_ptr<IBaseInterface> second;
    ASSERT_TRUE(host.getInterface(second));
    EXPECT_EQ(first, second) << "a second initInterface creates nothing";
    EXPECT_EQ(first->interfaceInfo().uuid, interface_ids::kApplication);

    first.reset();
    second.reset();
    host.finiInterface();
    std::shared_ptr<IBaseInterface> after = std::make_shared<platform::LoggerStandIn>();
    EXPECT_FALSE(host.getInterface(after));
    EXPECT_FALSE(after);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
