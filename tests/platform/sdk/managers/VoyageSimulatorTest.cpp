/*
 * Checks the values VoyageSimulator derives from a route, a position and a speed, and the way it
 * sails the own ship along the legs. The first tests call compute directly; it takes the target
 * waypoint by reference, may advance it, and returns numbered parameters, times to waypoints and
 * active event marks. The step tests set a speed on the own ship, advance the simulator by
 * milliseconds, and then read the ship's position and the same parameter numbers. Both groups use
 * one route of two legs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SdkEngine.h"
#include "managers/OwnShipObjectStandIn.h"
#include "managers/VoyageSimulator.h"
#include "sdk/Codes.h"

using platform::VoyageSimulator;

namespace {

// North along the meridian for 6 NM, then east: a right turn of 90 degrees at waypoint 1,
// whose turn radius puts the wheel-over line 0.5 NM x tan(45) = 0.5 NM before it.
Route turningRoute()
{
    Route route;
    const QGeoCoordinate start(60.0, 10.0);
    const QGeoCoordinate corner = start.atDistanceAndAzimuth(6.0 * 1852.0, 0.0);
    // The end has the corner's latitude, so the second leg follows the parallel due east. At about
    // 60.1 degrees north, 0.2 degrees of longitude is roughly 6 NM.
    const QGeoCoordinate end(corner.latitude(), corner.longitude() + 0.2);
    for (const QGeoCoordinate& p : {start, corner, end}) {
        Waypoint waypoint;
        waypoint.position = p;
        waypoint.legGeometry = 0;
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        waypoint.turnRadius = 0.5;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// An absent parameter comes back as an invalid QVariant. That converts to 0 or false like a real
// value, so isValid is what tells the two apart.
QVariant parameter(const VoyageSimulator::Values& values, int id)
{
    const auto it = values.parameters.find(id);
    return it == values.parameters.end() ? QVariant() : it->second;
}

// A positive eastNm lies to starboard of the northbound leg and a negative one to port. The
// distance itself is passed unsigned, so the sign only picks the azimuth.
QGeoCoordinate northOfStart(double nm, double eastNm = 0.0)
{
    const QGeoCoordinate onTrack = QGeoCoordinate(60.0, 10.0).atDistanceAndAzimuth(nm * 1852.0, 0.0);
    return eastNm == 0.0 ? onTrack : onTrack.atDistanceAndAzimuth(std::fabs(eastNm) * 1852.0, eastNm > 0 ? 90.0 : 270.0);
}

TEST(VoyageSimulator, OnTheFirstLegBeforeTheWheelOverLine)
{
    const Route route = turningRoute();
    unsigned target = 1;
    const auto values = VoyageSimulator::compute(route, target, northOfStart(3.0), 10.0, nullptr, 1000000);
    EXPECT_EQ(target, 1u);
    EXPECT_EQ(parameter(values, 0).toInt(), 1);
    EXPECT_NEAR(parameter(values, 2).toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(parameter(values, 11).toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(parameter(values, 29).toDouble(), 90.0, 0.2);
    // The distance runs to the wheel-over line, not to the corner: 3.0 - 0.5 = 2.5 NM.
    // QGeoCoordinate places the points on a sphere while the legs are measured on WGS-84, hence
    // the tolerance.
    EXPECT_NEAR(parameter(values, 7).toDouble(), 3.0 - 0.5, 0.01);
    // 2.5 NM at 10 kn takes 15 minutes, or 900000 ms. The 4000 ms allowed correspond to about 0.01
    // NM.
    EXPECT_NEAR(parameter(values, 13).toInt(), 2.5 / 10.0 * 3600000.0, 4000.0);
    EXPECT_FALSE(parameter(values, 17).toBool());
    EXPECT_EQ(parameter(values, 21).toInt(), 2);
    EXPECT_TRUE(parameter(values, 36).toBool());
    // Without a prediction record the predicted check is not given.
    EXPECT_FALSE(parameter(values, 37).isValid());
    // The length of the second leg is taken from the result itself, and the remaining distance
    // must then be 3 NM plus that leg.
    const double secondLeg = parameter(values, 30).toDouble();
    EXPECT_NEAR(parameter(values, 3).toDouble(), 3.0 + secondLeg, 0.01);
    ASSERT_EQ(values.timesToWaypointMs.count(1), 1u);
    // Times to waypoints count to the waypoint and not to its wheel-over line: 3 NM at 10 kn is 18
    // minutes, against the 15 above. Waypoint 0 lies behind and has no entry.
    EXPECT_NEAR(values.timesToWaypointMs.at(1), 3.0 / 10.0 * 3600000.0, 4000.0);
    EXPECT_NEAR(values.timesToWaypointMs.at(2), (3.0 + secondLeg) / 10.0 * 3600000.0, 4000.0);
    EXPECT_EQ(values.timesToWaypointMs.count(0), 0u);
    // Parameter 6 is a point in time: the current time passed in, 1000000, plus the duration in
    // parameter 25.
    EXPECT_EQ(parameter(values, 6).toULongLong(),
              1000000u + static_cast<qulonglong>(parameter(values, 25).toLongLong()));
}

TEST(VoyageSimulator, CrossTrackIsPositiveToStarboardAndLimitedByTheLeg)
{
    const Route route = turningRoute();
    unsigned target = 1;
    // The corridor is 0.1 NM wide on each side, so 0.2 NM to starboard is outside it and 0.05 NM
    // to port, further down, is inside.
    auto values = VoyageSimulator::compute(route, target, northOfStart(3.0, 0.2), 10.0, nullptr, 0);
    EXPECT_NEAR(parameter(values, 2).toDouble(), 0.2, 0.005);
    EXPECT_FALSE(parameter(values, 36).toBool());
    values = VoyageSimulator::compute(route, target, northOfStart(3.0, -0.05), 10.0, nullptr, 0);
    EXPECT_NEAR(parameter(values, 2).toDouble(), -0.05, 0.005);
    EXPECT_TRUE(parameter(values, 36).toBool());
    // Heading out of the corridor within the prediction distance.
    VoyagePredictParameters prediction;
    // One mile on course 045 from the track ends about 0.71 NM to starboard, far beyond 0.1. The
    // present position is still on the track, so only the predicted check fails.
    prediction.predictedDistance = 1.0;
    prediction.course = 45.0;
    values = VoyageSimulator::compute(route, target, northOfStart(3.0), 10.0, &prediction, 0);
    EXPECT_TRUE(parameter(values, 36).toBool());
    EXPECT_FALSE(parameter(values, 37).toBool());
}

TEST(VoyageSimulator, PastTheWheelOverLineTheShipTurnsOntoTheNextLeg)
{
    const Route route = turningRoute();
    unsigned target = 1;
    // The wheel-over line lies at 6.0 - 0.5 = 5.5 NM, so at 5.7 the target moves on to waypoint 2
    // although the corner is still ahead.
    const auto values = VoyageSimulator::compute(route, target, northOfStart(5.7), 10.0, nullptr, 0);
    EXPECT_EQ(target, 2u);
    EXPECT_EQ(parameter(values, 0).toInt(), 2);
    EXPECT_TRUE(parameter(values, 17).toBool());
    EXPECT_NEAR(parameter(values, 11).toDouble(), 90.0, 0.2);
    EXPECT_FALSE(parameter(values, 29).isValid());
    // Steering for the last waypoint: the engine's sign that no wheel-over is due.
    EXPECT_EQ(parameter(values, 0).toInt(), parameter(values, 21).toInt());
}

TEST(VoyageSimulator, EventMarksAreActiveByDistanceOrTime)
{
    Route route = turningRoute();
    RouteEventMark near;
    // The ship is at 3.0 NM, so this mark is 1.0 NM away and within its 1.5 NM. The next one is
    // 2.9 NM away and outside its 1.0 NM.
    near.position = northOfStart(4.0);
    near.distAlarm = 1.5;
    RouteEventMark far = near;
    far.position = northOfStart(5.9);
    far.distAlarm = 1.0;
    RouteEventMark soon = far;
    soon.distAlarm = 0.0;
    soon.timeAlarm = 20; // 2.9 NM at 10 kn is 17.4 min
    route.waypoints[0].eventMarks = {near, far};
    route.waypoints[1].eventMarks = {soon};
    unsigned target = 1;
    auto values = VoyageSimulator::compute(route, target, northOfStart(3.0), 10.0, nullptr, 0);
    // Marks are numbered through the whole route, not per waypoint: near is 0, far is 1, and soon,
    // on the next waypoint, is 2.
    EXPECT_EQ(values.activeEventMarks, (std::vector<uint64_t>{0, 2}));
    // Without speed only distances count.
    values = VoyageSimulator::compute(route, target, northOfStart(3.0), std::nan(""), nullptr, 0);
    EXPECT_EQ(values.activeEventMarks, (std::vector<uint64_t>{0}));
    EXPECT_FALSE(parameter(values, 13).isValid());
}

// The simulator over an engine whose own ship the test places; no dispatcher, so activation
// answers nowhere but takes the route.
class VoyageSimulatorStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine and the test share one own-ship object, so the position a step sets is the
        // one position() reads.
        engine->setOwnShip(ownShip);
        ownShip->setPosition(QGeoCoordinate(60.0, 10.0));
    }
    void activate()
    {
        simulator.activate(std::make_shared<Route>(turningRoute()), 0);
        ASSERT_NE(simulator.activeRoute(), nullptr);
    }
    QGeoCoordinate position() const
    {
        QGeoCoordinate p;
        ownShip->getPosition(p);
        return p;
    }
    // Reads one parameter from the active voyage. If no parameter object is handed out, the value
    // stays invalid instead of a null pointer being used.
    QVariant polled(int id)
    {
        std::shared_ptr<IVoyageParameters> out;
        EXPECT_TRUE(simulator.parameters(nullptr, out));
        QVariant value;
        if (out) {
            out->getParameter(id, value);
        }
        return value;
    }

    std::shared_ptr<platform::SdkCallLog> log = std::make_shared<platform::SdkCallLog>();
    std::shared_ptr<platform::SdkEngine> engine = std::make_shared<platform::SdkEngine>(log);
    std::shared_ptr<platform::OwnShipObjectStandIn> ownShip = std::make_shared<platform::OwnShipObjectStandIn>();
    // Declared last because members are initialised in order and this one needs the log and the
    // engine.
    VoyageSimulator simulator{log, engine};
};

TEST_F(VoyageSimulatorStepTest, NothingMovesWithoutAVoyageOrASpeed)
{
    ownShip->setAttribute(sdk_codes::VesselSog, 10.0);
    EXPECT_FALSE(simulator.step(60000));
    EXPECT_EQ(position(), QGeoCoordinate(60.0, 10.0));
    activate();
    // From here on a voyage is active, so only the speed can keep the ship still: first an unknown
    // one, then zero.
    ownShip->setAttribute(sdk_codes::VesselSog, std::nan(""));
    EXPECT_FALSE(simulator.step(60000));
    ownShip->setAttribute(sdk_codes::VesselSog, 0.0);
    EXPECT_FALSE(simulator.step(60000));
    EXPECT_EQ(position(), QGeoCoordinate(60.0, 10.0));
    EXPECT_FALSE(simulator.step(-1000));
}

TEST_F(VoyageSimulatorStepTest, TheShipSailsAlongTheLegsAndStopsAtTheEnd)
{
    activate();
    ownShip->setAttribute(sdk_codes::VesselSog, 10.0);
    // Measured as the engine measures its legs (WGS-84, rhumb lines here).
    const auto track = VoyageSimulator::prepare(turningRoute());
    const double firstLeg = track->lengthNm[0];
    const double secondLeg = track->lengthNm[1];
    // 9 minutes at 10 kn: 1.5 NM up the first leg.
    ASSERT_TRUE(simulator.step(9 * 60000));
    EXPECT_NEAR(position().longitude(), 10.0, 1e-9);
    EXPECT_EQ(polled(0).toInt(), 1);
    EXPECT_NEAR(polled(2).toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(polled(3).toDouble(), firstLeg - 1.5 + secondLeg, 1e-6);

    // 36 minutes more: round the corner and 1.5 NM along the second leg.
    ASSERT_TRUE(simulator.step(36 * 60000));
    EXPECT_EQ(polled(0).toInt(), 2);
    EXPECT_NEAR(polled(2).toDouble(), 0.0, 1e-6);
    // 45 minutes at 10 kn make 7.5 NM in all. What exceeds the first leg, 7.5 - firstLeg, has been
    // sailed on the second; the leg isn't exactly 6 NM on WGS-84, so its measured length is used.
    EXPECT_NEAR(polled(3).toDouble(), secondLeg - (6.0 - firstLeg) - 1.5, 1e-6);

    // Through the water when over ground is unknown; a day's sailing ends at the last waypoint.
    ownShip->setAttribute(sdk_codes::VesselSog, QVariant());
    ownShip->setAttribute(sdk_codes::VesselStw, 8.0);
    // A day at 8 kn would be 192 NM, far more than what is left of the route. The ship must stand
    // exactly on the last waypoint and not beyond it.
    ASSERT_TRUE(simulator.step(24 * 3600000LL));
    EXPECT_EQ(position(), turningRoute().waypoints[2].position);
    EXPECT_NEAR(polled(3).toDouble(), 0.0, 1e-6);
}

} // namespace
