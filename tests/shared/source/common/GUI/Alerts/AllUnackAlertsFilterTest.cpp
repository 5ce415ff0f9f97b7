#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "FakeAlert.h"
#include "GUI/Alerts/AllUnackAlertsFilter.h"

using namespace velmora::bam;
using ecs_test::FakeAlert;

namespace {

struct FilterCase {
    const char* what;
    int priority;
    int state;
    bool hidden;
    std::any property;
    bool admitted;
};

TEST(AllUnackAlertsFilterTest, AdmitsTheAlertsThatStillCallForTheNavigator)
{
    const FilterCase cases[] = {
        {"warning normal", Warning, Normal, false, {}, false},
        {"warning responsibility transferred", Warning, ResponsibilityTransferred, false, {}, false},
        {"warning acknowledged", Warning, Acknowledged, false, {}, false},
        {"warning rectified unacknowledged", Warning, RectifiedUnacknowledged, false, {}, true},
        {"warning silenced", Warning, Silenced, false, {}, true},
        {"warning active unacknowledged", Warning, ActiveUnacknowledged, false, {}, true},
        {"alarm acknowledged", Alarm, Acknowledged, false, {}, false},
        {"alarm active unacknowledged", Alarm, ActiveUnacknowledged, false, {}, true},
        {"emergency silenced", Emergency, Silenced, false, {}, true},
        {"emergency acknowledged", Emergency, Acknowledged, false, {}, false},
        // The read flag is a caution's alone.
        {"warning marked read", Warning, ActiveUnacknowledged, false, std::any(true), true},
        {"hidden alarm", Alarm, ActiveUnacknowledged, true, {}, false},
        {"caution without a value", Caution, ActiveUnacknowledged, false, {}, true},
        {"caution unread", Caution, ActiveUnacknowledged, false, std::any(false), true},
        {"caution read", Caution, ActiveUnacknowledged, false, std::any(true), false},
        {"caution read, any state", Caution, Acknowledged, false, std::any(true), false},
        {"caution unread, any state", Caution, Normal, false, std::any(false), true},
        {"caution with a foreign value", Caution, ActiveUnacknowledged, false, std::any(1), true},
        {"caution with a text value", Caution, ActiveUnacknowledged, false, std::any(std::string("true")), true},
        {"hidden caution", Caution, ActiveUnacknowledged, true, {}, false},
    };
    const AllUnackAlertsFilter filter;
    for (const auto& c : cases) {
        auto alert = std::make_shared<FakeAlert>(c.priority, c.state, c.hidden);
        if (c.property.has_value()) {
            alert->setProperty(c.property);
        }
        EXPECT_EQ(filter.isAllowed(alert), c.admitted) << c.what;
    }
    EXPECT_FALSE(filter.isAllowed(nullptr));
}

TEST(AllUnackAlertsFilterTest, TakesNoPropertiesAndLeavesTheOutValueAsItWas)
{
    AllUnackAlertsFilter filter;
    EXPECT_FALSE(filter.setProperty(3, std::any(Normal)));
    std::any out = std::any(42);
    EXPECT_FALSE(filter.getProperty(3, out));
    ASSERT_TRUE(std::any_cast<int>(&out) != nullptr);
    EXPECT_EQ(std::any_cast<int>(out), 42);
}

} // namespace
