#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "SdkCallLog.h"
#include "SdkEngine.h"
#include "chart/ChartObjectStandIn.h"
#include "managers/LegSampler.h"
#include "managers/RouteHazardSearch.h"
#include "managers/RoutePicture.h"
#include "managers/RoutesManagerStandIn.h"
#include "routes/RouteRecords.h"

using platform::ChartObjectStandIn;
using Results = std::vector<std::shared_ptr<WaypointCheckResult>>;

namespace {

struct Point {
    double lat;
    double lon;
};

// Ids count up from 0 in waypoint order, and the waypoints share one leg geometry; a test that
// needs mixed legs overwrites the field afterwards.
Route routeThrough(std::initializer_list<Point> points, int legGeometry = 0)
{
    Route route;
    route.uid = L"harbour";
    uint32_t id = 0;
    for (const Point& p : points) {
        Waypoint waypoint;
        waypoint.id = id++;
        waypoint.position = QGeoCoordinate(p.lat, p.lon);
        waypoint.legGeometry = legGeometry;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// The class codes of what a waypoint's result holds.
std::vector<int> classesFound(const std::shared_ptr<WaypointCheckResult>& result)
{
    std::vector<int> classes;
    for (const auto& hazard : result->hazards) {
        // The code stays -1 if the call leaves it unset, and -1 matches none of the class
        // constants.
        int code = -1;
        hazard->getClassCode(code);
        classes.push_back(code);
    }
    return classes;
}

bool holds(const std::vector<int>& classes, int code)
{
    return std::find(classes.begin(), classes.end(), code) != classes.end();
}

constexpr int kWreck = 159, kRock = 153, kSafeWaterBuoy = 18, kDepthArea = 42;

// Each test gets a new manager with its own log and engine, so scripted results, the refusal
// switch and an open builder do not carry over to the next test.
class RoutesManagerStandInTest : public ::testing::Test {
protected:
    // Reads the safety limits from the fixture's members at call time, so a test changes
    // safetyDepth or safetyContour and simply checks again. The route is copied into a new shared
    // object, so later changes to the caller's route do not reach the one that was passed.
    bool check(const Route& route, Results& results, double minDistanceNm = 0.0, std::vector<int> excluded = {},
               QHash<GroundCheckFilters, bool> filters = RouteCheckSettingsParams().filters)
    {
        return manager.checkRouteHazards(nullptr, std::make_shared<Route>(route), filters, excluded, false,
                                         safetyDepth, safetyContour, safetyHeight, minDistanceNm, results);
    }

    // Members are built in the order of declaration: the engine takes the log and the manager
    // takes both, so the log has to come first.
    std::shared_ptr<platform::SdkCallLog> log = std::make_shared<platform::SdkCallLog>();
    std::shared_ptr<platform::SdkEngine> engine = std::make_shared<platform::SdkEngine>(log);
    platform::RoutesManagerStandIn manager{log, engine};
    double safetyDepth = 10.0;
    double safetyContour = 10.0;
    double safetyHeight = 30.0;
};

// What leg n finds belongs to waypoint n, where it starts; the wreck carries alarm priority.
TEST_F(RoutesManagerStandInTest, ALegAcrossTheWreckFindsItAtItsFirstWaypoint)
{
    Results results;
    // Three waypoints make two legs. The second runs north along 10.6560°E over the wreck, so the
    // wreck belongs in results[1]; the last waypoint starts no leg and its result stays empty.
    ASSERT_TRUE(check(routeThrough({{59.8300, 10.6700}, {59.8350, 10.6560}, {59.8510, 10.6560}}), results));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(holds(classesFound(results[0]), kWreck));
    const auto found = classesFound(results[1]);
    ASSERT_TRUE(holds(found, kWreck));
    EXPECT_TRUE(classesFound(results[2]).empty());
    for (const auto& hazard : results[1]->hazards) {
        int code = 0;
        hazard->getClassCode(code);
        if (code == kWreck) {
            QVariant priority;
            ASSERT_TRUE(hazard->getAttribute(56004, priority));
            EXPECT_EQ(priority.toInt(), 1);
        }
    }
    // The wreck lies at 4.1 m: with a safety depth of 4 m it is no hazard.
    safetyDepth = 4.0;
    // The leg over the wreck comes first in this route, so its hazards are now in results[0].
    ASSERT_TRUE(check(routeThrough({{59.8350, 10.6560}, {59.8510, 10.6560}}), results));
    EXPECT_FALSE(holds(classesFound(results[0]), kWreck));
}

TEST_F(RoutesManagerStandInTest, TheSafeWaterBuoyCountsUnlessItsClassIsExcluded)
{
    // The minimum distance widens the corridor, and at 0.2 NM it takes in the buoy beside the
    // first leg. The second call differs from the first in the exclusion list alone, so that list
    // is what removes the buoy.
    const Route route = routeThrough({{59.8700, 10.7000}, {59.8900, 10.7000}, {59.8950, 10.6900}});
    Results results;
    ASSERT_TRUE(check(route, results, 0.2));
    EXPECT_TRUE(holds(classesFound(results[0]), kSafeWaterBuoy));
    ASSERT_TRUE(check(route, results, 0.2, {kSafeWaterBuoy}));
    EXPECT_FALSE(holds(classesFound(results[0]), kSafeWaterBuoy));
    // Too far for a corridor without a minimum distance.
    ASSERT_TRUE(check(route, results, 0.0));
    EXPECT_FALSE(holds(classesFound(results[0]), kSafeWaterBuoy));
}

TEST_F(RoutesManagerStandInTest, TheSafetyContourIsFoundOnlyWhileItsKindIsOn)
{
    const Route route = routeThrough({{59.8500, 10.6900}, {59.8500, 10.6380}, {59.8400, 10.6380}});
    Results results;
    ASSERT_TRUE(check(route, results));
    EXPECT_TRUE(holds(classesFound(results[0]), kDepthArea));
    // Starts from the default filters and turns one kind off, so the other kinds stay as they were
    // in the call before.
    QHash<GroundCheckFilters, bool> filters = RouteCheckSettingsParams().filters;
    filters[SAFETY_CONTOUR] = false;
    ASSERT_TRUE(check(route, results, 0.0, {}, filters));
    EXPECT_FALSE(holds(classesFound(results[0]), kDepthArea));
    // A shallower contour leaves the 5 to 10 m band outside.
    safetyContour = 5.0;
    // The comparison is strict: a band that begins at 5 m is not shallower than a 5 m contour, so
    // its depth area is not reported.
    ASSERT_TRUE(check(route, results));
    EXPECT_FALSE(holds(classesFound(results[0]), kDepthArea));
}

// The corridor is widened by each side's own limit: starboard is right of the way the leg goes.
TEST_F(RoutesManagerStandInTest, EachSideIsWidenedByItsOwnCrossTrackLimit)
{
    // The rock lies east of the 10.7040°E meridian. Going north, east is starboard, so a limit of
    // 0.2 finds it on xtdStbd and not on xtdPort; going south the two swap. The last case has the
    // right side but only 0.1, which falls short, so the width counts as well as the side.
    struct Case {
        bool northbound;
        double xtdStbd;
        double xtdPort;
        bool found;
    };
    const Case cases[] = {
        {true, 0.2, 0.0, true}, {true, 0.0, 0.2, false}, {false, 0.0, 0.2, true}, {false, 0.2, 0.0, false},
        {true, 0.1, 0.0, false},
    };
    for (const Case& c : cases) {
        Route route = c.northbound ? routeThrough({{59.8500, 10.7040}, {59.8660, 10.7040}, {59.8700, 10.7040}})
                                   : routeThrough({{59.8660, 10.7040}, {59.8500, 10.7040}, {59.8450, 10.7040}});
        // A leg takes its limits from the waypoint where it starts, so waypoint 0 governs the leg
        // that passes the rock.
        route.waypoints[0].xtdStbd = c.xtdStbd;
        route.waypoints[0].xtdPort = c.xtdPort;
        Results results;
        ASSERT_TRUE(check(route, results));
        EXPECT_EQ(holds(classesFound(results[0]), kRock), c.found)
            << c.northbound << " " << c.xtdStbd << " " << c.xtdPort;
    }
}

TEST_F(RoutesManagerStandInTest, GeometryFlags)
{
    Results results;
    // A leg to 86 degrees north, and a great circle that passes over the pole between
    // waypoints below 85 degrees.
    ASSERT_TRUE(check(routeThrough({{84.0, 10.0}, {86.0, 10.0}, {86.5, 10.0}}), results));
    EXPECT_TRUE(results[0]->beyond85);
    EXPECT_TRUE(results[1]->beyond85);
    EXPECT_FALSE(results[2]->beyond85);
    // The longitudes are 180° apart, so the great circle runs over the pole although both ends lie
    // at 84°N; the flag has to come from the leg's path, not its end points. The short leg after
    // it stays below 85° and is not flagged.
    ASSERT_TRUE(check(routeThrough({{84.0, -30.0}, {84.0, 150.0}}, 1), results));
    EXPECT_TRUE(results[0]->beyond85);
    ASSERT_TRUE(check(routeThrough({{84.0, -30.0}, {84.5, -29.0}}, 1), results));
    EXPECT_FALSE(results[0]->beyond85);

    // Coincident consecutive waypoints: the leg that starts at the first of them.
    ASSERT_TRUE(check(routeThrough({{59.83, 10.69}, {59.84, 10.69}, {59.84, 10.69}, {59.85, 10.69}}), results));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_FALSE(results[0]->incorrectGeometry);
    EXPECT_TRUE(results[1]->incorrectGeometry);
    EXPECT_FALSE(results[2]->incorrectGeometry);

    // A lone waypoint makes no leg, yet gets a result that carries the flag. An empty route makes
    // the check return false, and the result left from the call before has to be cleared.
    ASSERT_TRUE(check(routeThrough({{59.83, 10.69}}), results));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]->incorrectGeometry);
    EXPECT_FALSE(check(Route(), results));
    EXPECT_TRUE(results.empty());

    Route invalid = routeThrough({{59.83, 10.69}, {59.84, 10.69}});
    // A default QGeoCoordinate is invalid. The bad position is at the leg's end, but the flag goes
    // to waypoint 0, where the leg starts, and the check still returns true.
    invalid.waypoints[1].position = QGeoCoordinate();
    ASSERT_TRUE(check(invalid, results));
    EXPECT_TRUE(results[0]->incorrectGeometry);
}

TEST_F(RoutesManagerStandInTest, ALegAcrossTheAntimeridianIsOneShortLeg)
{
    const QGeoCoordinate west(10.0, 179.9);
    const QGeoCoordinate east(10.0, -179.9);
    // 0.2° of longitude is 12 minutes, and 12 times cos 10° (0.985) gives 11.8 NM. The long way
    // round would be over 21,000 NM.
    EXPECT_NEAR(platform::LegSampler::lengthNm(west, east, 0), 11.8, 0.1);
    // With a step of 1 NM, a leg of 11.8 NM gives at least 12 points. Plain interpolation from
    // 179.9 to -179.9 would put points near 0°, which the longitude bound below rules out.
    const auto points = platform::LegSampler::sample(west, east, 1, 1.0);
    ASSERT_GE(points.size(), 12u);
    for (const auto& p : points) {
        EXPECT_GE(std::abs(p.longitude()), 179.89);
    }
    Results results;
    ASSERT_TRUE(check(routeThrough({{10.0, 179.9}, {10.0, -179.9}}), results));
    EXPECT_TRUE(results[0]->hazards.empty());
    EXPECT_FALSE(results[0]->incorrectGeometry);
}

TEST_F(RoutesManagerStandInTest, ScriptedResultsAnswerOnceAndTheRequestIsKept)
{
    Results scripted{std::make_shared<WaypointCheckResult>()};
    // The script replaces one answer, return value included. The vectors compare by pointer, so
    // the very object put in has to come back, and a single result for two waypoints shows that
    // the search did not fill it.
    manager.scriptCheckResults(false, scripted);
    Results results;
    EXPECT_FALSE(check(routeThrough({{59.83, 10.69}, {59.84, 10.69}}), results, 0.5, {18}));
    EXPECT_EQ(results, scripted);
    // The request is recorded even when a scripted answer is given.
    const auto request = manager.lastCheckRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->minDistanceNm, 0.5);
    EXPECT_EQ(request->excludedClasses, std::vector<int>{18});
    EXPECT_EQ(request->route.waypoints.size(), 2u);
    // The script is used up, so the search itself answers with one result per waypoint. The count
    // of 2 includes the scripted call.
    EXPECT_TRUE(check(routeThrough({{59.83, 10.69}, {59.84, 10.69}}), results));
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(manager.checkCount(), 2);
}

TEST(RouteHazardSearchTest, HazardKindsOfFeatures)
{
    struct Case {
        int classCode;
        std::map<int, QVariant> attributes;
        int expected; // 0: no hazard
    };
    // The limits set below are 10 for depth and contour and 30 for height. Class 153 is a hazard
    // at 3.5 and not at 12.0, class 159 is one even without attributes, and class 42 is one at 5.0
    // but not at exactly 10.0. Class 112 gives 208 by itself, 209 with attribute 131 and 210 with
    // attribute 56.
    const Case cases[] = {
        {153, {{179, 3.5}}, 100},   {153, {{179, 12.0}}, 0},       {159, {}, 100},
        {86, {{179, 9.9}}, 100},    {18, {}, 100},                 {11, {{181, 20.0}}, 100},
        {11, {{181, 40.0}}, 0},     {21, {}, 0},                   {42, {{87, 5.0}}, 300},
        {42, {{87, 10.0}}, 0},      {4, {}, 201},                  {27, {}, 202},
        {112, {{56, "28"}}, 210},   {112, {{131, "7,14"}}, 209},   {112, {}, 208},
        {150, {}, 212},             {51, {}, 403},                 {71, {}, 0},
        {17, {}, 0},
    };
    platform::RouteHazardSearch::Parameters parameters;
    parameters.safetyDepthM = 10.0;
    parameters.safetyContourM = 10.0;
    parameters.safetyHeightM = 30.0;
    for (const Case& c : cases) {
        ChartObjectStandIn::Data data;
        data.classCode = c.classCode;
        data.attributes = c.attributes;
        const auto kind = platform::RouteHazardSearch::hazardKind(data, parameters);
        EXPECT_EQ(kind ? static_cast<int>(*kind) : 0, c.expected) << c.classCode;
    }
}

// ---------------------------------------------------------------------------------------
// The route builder of the route being edited

// The builder draws a copy of its own, which the editor keeps in step call by call, the five
// waypoint attributes included.
TEST_F(RoutesManagerStandInTest, TheBuilderKeepsItsOwnCopyAndTakesTheFiveAttributeCodes)
{
    auto workingCopy = std::make_shared<Route>(routeThrough({{59.83, 10.69}, {59.84, 10.69}}, 1));
    // The static cast is not checked at run time: it relies on this manager creating
    // RouteBuilderStandIn objects, and the assertion after it catches a null pointer but not a
    // wrong type.
    const auto builder = std::static_pointer_cast<platform::RouteBuilderStandIn>(manager.createRouteBuilder(workingCopy));
    ASSERT_TRUE(builder);
    Waypoint added;
    added.position = QGeoCoordinate(59.85, 10.70);
    // Row 2 equals the current size, so this appends; the route handed in still has two waypoints
    // afterwards.
    ASSERT_TRUE(builder->insertWaypoint(2, added));
    EXPECT_EQ(workingCopy->waypoints.size(), 2u);
    ASSERT_EQ(builder->route().waypoints.size(), 3u);

    struct Case {
        int code;
        QVariant value;
        double Waypoint::*field; // null: the leg geometry
        double expected;
    };
    // Each code writes one field. The pointer to member lets a single loop check that row 1 took
    // the value and that row 0 kept 0.0.
    const Case cases[] = {
        {50704, 0.4, &Waypoint::turnRadius, 0.4},
        {50711, 0.25, &Waypoint::xtdStbd, 0.25},
        {50712, 0.15, &Waypoint::xtdPort, 0.15},
        {50713, 11.5, &Waypoint::plannedSpeed, 11.5},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(builder->updateWaypoint(1, c.code, c.value)) << c.code;
        EXPECT_EQ(builder->route().waypoints[1].*c.field, c.expected) << c.code;
        EXPECT_EQ(builder->route().waypoints[0].*c.field, 0.0) << c.code;
    }
    // The flag runs opposite to the stored number: true stores 0, the rhumb line, and false stores
    // 1, the great circle. The route was built with 1, so setting true first shows a real change.
    EXPECT_TRUE(builder->updateWaypoint(1, 50710, true));
    EXPECT_EQ(builder->route().waypoints[1].legGeometry, 0);
    EXPECT_TRUE(builder->updateWaypoint(1, 50710, false));
    EXPECT_EQ(builder->route().waypoints[1].legGeometry, 1);
    // A code that is not accepted and a row past the end are both refused, yet still recorded:
    // four fields, two geometry changes and two refusals make the eight updates.
    EXPECT_FALSE(builder->updateWaypoint(1, 50799, 1.0));
    EXPECT_FALSE(builder->updateWaypoint(7, 50704, 1.0));
    const auto updates = builder->updates();
    ASSERT_EQ(updates.size(), 8u);
    EXPECT_EQ(updates[0].code, 50704);
    EXPECT_EQ(updates[7].row, 7u);
    EXPECT_EQ(workingCopy->waypoints[1].turnRadius, 0.0);
}

TEST_F(RoutesManagerStandInTest, NewMarksNeverTakeTheIdOfAStoredMark)
{
    // A route stored with marks is opened again in a new process, whose ids start low again.
    auto stored = std::make_shared<Route>(routeThrough({{59.83, 10.69}, {59.84, 10.69}}));
    RouteEventMark kept;
    kept.position = QGeoCoordinate(59.835, 10.69);
    kept.id = 1000000;
    stored->waypoints[0].eventMarks.push_back(kept);
    const auto builder = std::static_pointer_cast<platform::RouteBuilderStandIn>(manager.createRouteBuilder(stored));
    ASSERT_TRUE(builder);
    uint64_t id = 0;
    // Marks are removed by id alone, so two marks with one id could not be told apart. Once the
    // stored mark is removed, the new one has to be what remains.
    ASSERT_TRUE(builder->addEventMark(0, QGeoCoordinate(59.836, 10.69), id));
    EXPECT_GT(id, kept.id);
    ASSERT_TRUE(builder->removeEventMark(kept.id));
    // Held in a local so that the reference to its marks stays valid to the end of the test.
    const Route drawn = builder->route();
    const auto& marks = drawn.waypoints[0].eventMarks;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, id);
}

TEST_F(RoutesManagerStandInTest, EndingTheEditCanBeRefused)
{
    manager.createRouteBuilder(std::make_shared<Route>(routeThrough({{59.83, 10.69}, {59.84, 10.69}})));
    manager.setRefusesCancelRouteEdit(true);
    // A refused end leaves the builder in place and an accepted one drops it. With no edit open
    // the call returns false as well, so the return value alone does not say whether an edit is
    // still running.
    EXPECT_FALSE(manager.cancelRouteEdit());
    EXPECT_TRUE(manager.getRouteBuilder());
    manager.setRefusesCancelRouteEdit(false);
    EXPECT_TRUE(manager.cancelRouteEdit());
    EXPECT_FALSE(manager.getRouteBuilder());
    EXPECT_FALSE(manager.cancelRouteEdit()) << "nothing left to end";
}

// The route being edited is drawn with its waypoints numbered before their names, each leg
// along its own geometry, and the waypoint in hand marked; the mark follows the waypoint
// through insertions and removals and goes with it.
TEST_F(RoutesManagerStandInTest, TheEditedRouteIsNumberedWithItsLegsByGeometryAndTheWaypointInHand)
{
    using platform::GeoPicture;
    // The first leg is a great circle; the second, starting at Skarv, is set to a rhumb line.
    Route route = routeThrough({{60.0, 0.0}, {60.0, 20.0}, {60.5, 20.0}}, 1);
    route.waypoints[1].name = L"Skarv";
    route.waypoints[1].legGeometry = 0;
    const auto builder = std::static_pointer_cast<platform::RouteBuilderStandIn>(
        manager.createRouteBuilder(std::make_shared<Route>(route)));
    EXPECT_FALSE(builder->selectedPoint().isValid());

    // Waypoint labels are the texts of round marks in the Route role. A waypoint without a name
    // shows its number alone, counted from 1.
    const auto texts = [](const GeoPicture& picture) {
        std::vector<QString> out;
        for (const auto& mark : picture.marks) {
            if (mark.role == GeoPicture::Role::Route && mark.shape == GeoPicture::Shape::Circle) {
                out.push_back(mark.text);
            }
        }
        return out;
    };
    GeoPicture picture = platform::RoutePicture::drawEditing(builder->route(), {}, builder->selectedPoint());
    EXPECT_EQ(texts(picture), (std::vector<QString>{"1", "2 Skarv", "3"}));
    // The great circle from 0 to 20 E along 60 N bows north; the rhumb line keeps its latitude.
    double northmost = -90.0;
    for (const auto& line : picture.lines) {
        if (line.role == GeoPicture::Role::Route && !line.dashed) {
            for (const QGeoCoordinate& p : line.points) {
                // Leaves out the second leg, which climbs along 20°E to 60.5°N and would pass the
                // 60.3° bound by itself.
                if (p.longitude() > 0.5 && p.longitude() < 19.5) {
                    northmost = std::max(northmost, p.latitude());
                }
            }
        }
    }
    EXPECT_GT(northmost, 60.3);
    route.waypoints[0].legGeometry = 0;
    picture = platform::RoutePicture::drawEditing(route, {}, {});
    northmost = -90.0;
    for (const auto& line : picture.lines) {
        if (line.role == GeoPicture::Role::Route && !line.dashed) {
            for (const QGeoCoordinate& p : line.points) {
                if (p.longitude() > 0.5 && p.longitude() < 19.5) {
                    northmost = std::max(northmost, p.latitude());
                }
            }
        }
    }
    EXPECT_NEAR(northmost, 60.0, 1e-6);

    const auto selectedSquares = [](const GeoPicture& p) {
        std::vector<QGeoCoordinate> out;
        for (const auto& mark : p.marks) {
            if (mark.role == GeoPicture::Role::Edit && mark.shape == GeoPicture::Shape::Square) {
                out.push_back(mark.position);
            }
        }
        return out;
    };
    // Moving a waypoint puts it in hand, and the selected point is its new position.
    ASSERT_TRUE(builder->moveWaypoint(1, QGeoCoordinate(60.1, 20.0)));
    EXPECT_EQ(builder->selectedPoint(), QGeoCoordinate(60.1, 20.0));
    picture = platform::RoutePicture::drawEditing(builder->route(), {}, builder->selectedPoint());
    ASSERT_EQ(selectedSquares(picture).size(), 1u);
    EXPECT_EQ(selectedSquares(picture)[0], QGeoCoordinate(60.1, 20.0));
    // Removing row 0 moves the waypoint in hand from row 1 to row 0 while its position stays the
    // same, so a selection kept as an unadjusted row number would go wrong. The second removal
    // takes the waypoint in hand itself, and the selection becomes invalid.
    ASSERT_TRUE(builder->removeWaypoint(0));
    EXPECT_EQ(builder->selectedPoint(), QGeoCoordinate(60.1, 20.0));
    ASSERT_TRUE(builder->removeWaypoint(0));
    EXPECT_FALSE(builder->selectedPoint().isValid());
    picture = platform::RoutePicture::drawEditing(builder->route(), {}, builder->selectedPoint());
    EXPECT_TRUE(selectedSquares(picture).empty());
}

} // namespace

