#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SdkWrapperStandIn.h"
#include "managers/AisManagerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/IRadarOverlayManager.h"

namespace {

constexpr double kSdkManagerStandInNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SdkWrapperStandIn, DescribesItselfAsTheChartEngine)
{
    platform::SdkWrapperStandIn wrapper;
    const auto info = wrapper.interfaceInfo();
    EXPECT_EQ(info.uuid, "d5faa1b9-d1ab-47dc-befd-3ff47d5e6757");
    EXPECT_EQ(info.name, "ISdkWrapper");
    EXPECT_TRUE(info.tags.empty());
    ASSERT_NE(wrapper.getSdkManager(), nullptr);
    // Repeated calls must give the same object, since the other tests fetch it anew and expect to
    // find the state they left.
    EXPECT_EQ(wrapper.getSdkManager(), wrapper.getSdkManager());
}

TEST(SdkManagerStandIn, ManagersCanBeMadeAbsentAndComeBack)
{
    platform::SdkWrapperStandIn wrapper;
    auto sdk = wrapper.getSdkManager();
    ASSERT_NE(sdk->getAisManager(), nullptr);
    // sdk was fetched before the switch, so availability has to be looked up on each getter call
    // and not fixed when the manager object is handed out.
    ASSERT_TRUE(wrapper.setManagerAvailable("AisManager", false));
    EXPECT_EQ(sdk->getAisManager(), nullptr);
    EXPECT_NE(sdk->getArpaManager(), nullptr);
    ASSERT_TRUE(wrapper.setManagerAvailable("AisManager", true));
    EXPECT_NE(sdk->getAisManager(), nullptr);
    // An unknown name is reported as false, which catches a misspelt manager in a test's setup.
    EXPECT_FALSE(wrapper.setManagerAvailable("NoSuchManager", false));

    const char* all[] = {"SencManager",   "ManualUpdateManager", "OwnShipManager",     "RoutesManager",
                         "AisManager",    "ArpaManager",         "RadarOverlayManager", "GroundCheckManager",
                         "Dictionaries", "ObservationManager"};
    for (const char* name : all) {
        ASSERT_TRUE(wrapper.setManagerAvailable(name, false)) << name;
    }
    EXPECT_EQ(sdk->getSencManager(), nullptr);
    EXPECT_EQ(sdk->getManualUpdateManager(), nullptr);
    EXPECT_EQ(sdk->getOwnShipManager(), nullptr);
    EXPECT_EQ(sdk->getRoutesManager(), nullptr);
    EXPECT_EQ(sdk->getArpaManager(), nullptr);
    EXPECT_EQ(sdk->getRadarOverlayManager(), nullptr);
    EXPECT_EQ(sdk->getGroundCheckManager(), nullptr);
    EXPECT_EQ(sdk->getDictionaries(), nullptr);
    EXPECT_EQ(sdk->getObservationManager(), nullptr);
}

TEST(SdkManagerStandIn, CallLogKeepsTheOrderAcrossManagers)
{
    platform::SdkWrapperStandIn wrapper;
    auto sdk = wrapper.getSdkManager();
    sdk->setLanguage("en-EN");
    sdk->getManualUpdateManager()->setUserObjectsVisible(false);
    sdk->getRadarOverlayManager()->setRadarSetting(-1, 1028, 2);
    sdk->getAisManager()->setProperty(3, true);
    sdk->getArpaManager()->setProperty(8, 1.5);
    sdk->getAisManager()->attachScenes({nullptr, nullptr});

    const std::vector<std::string> expected = {
        "SdkManager::setLanguage(en-EN)",
        "ManualUpdateManager::setUserObjectsVisible(false)",
        "RadarOverlayManager::setRadarSetting(-1,1028,2)",
        "AisManager::setProperty(3,true)",
        "ArpaManager::setProperty(8,1.5)",
        "AisManager::attachScenes(null,null)",
    };
    // The whole list is compared, so the getter calls above must leave no entry. Arguments are
    // joined by commas without spaces, and a null scene is written as null.
    EXPECT_EQ(wrapper.callLog()->entries(), expected);
    EXPECT_EQ(wrapper.sdkManager()->language(), "en-EN");
    EXPECT_FALSE(wrapper.sdkManager()->manualUpdateManager()->userObjectsVisible());
    EXPECT_EQ(wrapper.sdkManager()->aisManager()->properties().at(3), QVariant(true));
}

TEST(SdkManagerStandIn, OwnShipObjectsKeepPositionAndAttributes)
{
    platform::SdkWrapperStandIn wrapper;
    auto manager = wrapper.getSdkManager()->getOwnShipManager();
    // Only indexes 0 and 1 give an object here; 2 is refused.
    std::shared_ptr<IOwnShipObject> own, second, none;
    ASSERT_TRUE(manager->getOwnShip(own, 0));
    ASSERT_TRUE(manager->getOwnShip(second, 1));
    EXPECT_FALSE(manager->getOwnShip(none, 2));
    EXPECT_NE(own, second);

    QGeoCoordinate p;
    // Until a position has been set, reading it fails instead of giving a default coordinate.
    EXPECT_FALSE(own->getPosition(p));
    own->setPosition(QGeoCoordinate(59.5, 10.5));
    ASSERT_TRUE(own->getPosition(p));
    EXPECT_DOUBLE_EQ(p.latitude(), 59.5);

    EXPECT_TRUE(own->setAttribute(52002, 12.5));
    QVariant v;
    ASSERT_TRUE(own->getAttribute(52002, v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    // object(0) must be the very object that getOwnShip() returned for index 0, or the refusal
    // would not reach own. The refused value is not kept, so reading the attribute fails too.
    wrapper.sdkManager()->ownShipManager()->object(0)->refuseAttribute(52004, true);
    EXPECT_FALSE(own->setAttribute(52004, 1.0));
    EXPECT_FALSE(own->getAttribute(52004, v));
}

// azimuth is the direction at the first point towards the second, and reverse the direction at the
// second back to the first. One degree along the equator is 6378137 m * pi / 180 = 111319.5 m, or
// 60.1077 NM. For identical points both directions are expected as 0.
struct InverseCase {
    double lat1, lon1, lat2, lon2;
    double distanceNm, azimuth, reverse; // expected, tolerance 1e-3 NM / 1e-3 degree
};

// Reference values: one arc minute of latitude on the meridian is close to one NM; due east on
// the equator is 90/270; a pair across the antimeridian goes east.
TEST(SdkManagerStandIn, InverseGeodesicAOnWgs84)
{
    platform::SdkWrapperStandIn wrapper;
    auto sdk = wrapper.getSdkManager();
    const InverseCase cases[] = {
        {0.0, 0.0, 0.0, 1.0, 60.1077, 90.0, 270.0},
        {0.0, 179.5, 0.0, -179.5, 60.1077, 90.0, 270.0},
        {10.0, 20.0, 10.0, 20.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // No expected value is -1, so an output that the call leaves unwritten fails the
        // comparison.
        double d = -1, a = -1, r = -1;
        ASSERT_TRUE(sdk->inverseGeodesicA(c.lat1, c.lon1, c.lat2, c.lon2, d, a, r));
        EXPECT_NEAR(d, c.distanceNm, 1e-3);
        EXPECT_NEAR(a, c.azimuth, 1e-3);
        EXPECT_NEAR(r, c.reverse, 1e-3);
    }
    // Meridian arc of one degree at 45N: 60.0 NM within the ellipsoid's variation.
    double d = 0, a = 0, r = 0;
    ASSERT_TRUE(sdk->inverseGeodesicA(44.5, 5.0, 45.5, 5.0, d, a, r));
    EXPECT_NEAR(d, 60.0, 0.1);
    EXPECT_NEAR(a, 0.0, 1e-9);
    EXPECT_NEAR(r, 180.0, 1e-9);
}

TEST(SdkManagerStandIn, GeodesicsRefuseBadInput)
{
    platform::SdkWrapperStandIn wrapper;
    auto sdk = wrapper.getSdkManager();
    // A refused call must leave its outputs alone; 7 is the mark that the checks on d and la look
    // for afterwards.
    double d = 7, a = 7, r = 7, la = 7, lo = 7;
    EXPECT_FALSE(sdk->inverseGeodesicA(kSdkManagerStandInNaN, 0, 0, 0, d, a, r));
    EXPECT_FALSE(sdk->inverseGeodesicA(91, 0, 0, 0, d, a, r));
    EXPECT_FALSE(sdk->inverseGeodesicB(0, kInf, 0, 0, d, a, r));
    EXPECT_FALSE(sdk->directGeodesicA(0, 0, 90, kSdkManagerStandInNaN, la, lo));
    EXPECT_FALSE(sdk->directGeodesicA(0, 0, kInf, 1, la, lo));
    EXPECT_FALSE(sdk->directGeodesicB(-90.5, 0, 0, 1, la, lo));
    EXPECT_EQ(d, 7);
    EXPECT_EQ(la, 7);

    // The failure is used up by one call: the same arguments fail first and then succeed.
    wrapper.sdkManager()->failNext("directGeodesicA");
    EXPECT_FALSE(sdk->directGeodesicA(0, 0, 90, 1, la, lo));
    EXPECT_TRUE(sdk->directGeodesicA(0, 0, 90, 1, la, lo));
}

TEST(SdkManagerStandIn, DirectAndInverseRoundTrip)
{
    platform::SdkWrapperStandIn wrapper;
    auto sdk = wrapper.getSdkManager();
    struct Leg { double lat, lon, az, nm; };
    // The last leg crosses the antimeridian: 30 NM east at 10 degrees north is about 0.51 degrees,
    // so 179.9 becomes about -179.59 and not 180.41.
    const Leg legs[] = {{59.9, 10.7, 37.0, 12.3}, {-33.8, 151.2, 250.0, 400.0}, {10.0, 179.9, 90.0, 30.0}};
    for (const auto& leg : legs) {
        // The A functions follow the shortest line and the B functions the rhumb line, and each
        // direct function is undone by the inverse of its own kind.
        for (bool rhumb : {false, true}) {
            double lat2 = 0, lon2 = 0, d = 0, a = 0, r = 0;
            ASSERT_TRUE(rhumb ? sdk->directGeodesicB(leg.lat, leg.lon, leg.az, leg.nm, lat2, lon2)
                              : sdk->directGeodesicA(leg.lat, leg.lon, leg.az, leg.nm, lat2, lon2));
            EXPECT_GE(lon2, -180.0);
            EXPECT_LT(lon2, 180.0);
            ASSERT_TRUE(rhumb ? sdk->inverseGeodesicB(leg.lat, leg.lon, lat2, lon2, d, a, r)
                              : sdk->inverseGeodesicA(leg.lat, leg.lon, lat2, lon2, d, a, r));
            EXPECT_NEAR(d, leg.nm, 1e-6);
            EXPECT_NEAR(a, leg.az, 1e-6);
            if (rhumb) {
                // A rhumb line keeps its course, so the way back is exactly opposite: 250 + 180 =
                // 430 becomes 70. The bearing of a shortest line changes on the way, so no such
                // value is expected there.
                EXPECT_NEAR(r, std::fmod(leg.az + 180.0, 360.0), 1e-6);
            }
        }
    }
}

// Callers that need only the distance may pass one variable twice. Which of the two azimuths
// remains in it is left open; it only has to be finite.
TEST(SdkManagerStandIn, InverseToleratesOneVariableForBothAzimuths)
{
    platform::SdkWrapperStandIn wrapper;
    double d = 0, scratch = 0;
    ASSERT_TRUE(wrapper.getSdkManager()->inverseGeodesicA(0, 0, 0, 1, d, scratch, scratch));
    EXPECT_NEAR(d, 60.1077, 1e-3);
    EXPECT_TRUE(std::isfinite(scratch));
}

} // namespace
