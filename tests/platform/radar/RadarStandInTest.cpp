#include <gtest/gtest.h>

#include "host/InterfaceIds.h"
#include "radar/RadarStandIn.h"

using platform::RadarStandIn;

TEST(RadarStandInTest, RecordsTrackerCallsInOrderWithTheirClickedPosition)
{
    RadarStandIn radar;
    EXPECT_EQ(radar.interfaceInfo().uuid, interface_ids::kRadar);

    const ClickedPosInfo first{59.5, 10.25, 1.5, 45.0, 30.0, 25000.0, 0.1};
    const ClickedPosInfo second{59.6, 10.5, 2.0, 90.0, 75.0, 50000.0, 0.2};
    EXPECT_TRUE(radar.acquireTrackerTarget(-1, first));
    EXPECT_TRUE(radar.cancelTrackerTarget(-1, second));

    const auto calls = radar.trackerCalls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_TRUE(calls[0].acquire);
    EXPECT_EQ(calls[0].radarId, -1);
    EXPECT_DOUBLE_EQ(calls[0].where.lat, 59.5);
    EXPECT_DOUBLE_EQ(calls[0].where.radiusNm, 0.1);
    EXPECT_FALSE(calls[1].acquire);
    EXPECT_DOUBLE_EQ(calls[1].where.lon, 10.5);
    EXPECT_DOUBLE_EQ(calls[1].where.scale, 50000.0);

    radar.clearTrackerCalls();
    EXPECT_TRUE(radar.trackerCalls().empty());
}
