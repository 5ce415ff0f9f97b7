/*
 * Pins down the plain records that describe a route: field widths at compile time, and default
 * values, filter key names and copy behaviour at run time. The default tests look at freshly
 * constructed records, the key test compares two lookup tables with a literal list, and the copy
 * test changes a copy of the route built by fullRoute and checks that the source stays as it was.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QGeoCoordinate>

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>

#include "routes/RouteRecords.h"

namespace {

// Widths are part of the contract with the routes database and the chart engine.
static_assert(std::is_same_v<decltype(Route::uid), std::wstring>);
// decltype of a member gives its declared type, so changing a width stops the build here instead
// of failing a test at run time.
static_assert(std::is_same_v<decltype(Route::timeCreated), int64_t>);
static_assert(std::is_same_v<decltype(Route::timeChanged), int64_t>);
static_assert(std::is_same_v<decltype(Route::etd), int64_t>);
static_assert(std::is_same_v<decltype(Route::version), int32_t>);
static_assert(std::is_same_v<decltype(Route::checkStatus), int32_t>);
static_assert(std::is_same_v<decltype(Waypoint::id), uint32_t>);
static_assert(std::is_same_v<decltype(Waypoint::legGeometry), int32_t>);
static_assert(std::is_same_v<decltype(Waypoint::stayTime), int32_t>);
static_assert(std::is_same_v<decltype(RouteEventMark::timeAlarm), int32_t>);
static_assert(std::is_same_v<decltype(RouteEventMark::id), uint64_t>);
static_assert(std::is_same_v<decltype(RouteElement::type), int32_t>);
static_assert(std::is_same_v<decltype(RouteElement::waypointId), uint32_t>);
static_assert(std::is_same_v<decltype(RouteElement::eventMarkId), uint64_t>);
static_assert(std::is_same_v<decltype(RouteCheckSettingsParams::catzoc), int32_t>);
static_assert(std::is_same_v<decltype(RouteCheckSettingsParams::minimumDistance), int32_t>);
static_assert(std::is_same_v<decltype(RouteCheckSettingsParams::skp), double>);
static_assert(std::is_same_v<decltype(WaypointCheckResult::status), int32_t>);
// Compares only the size; the signedness of the enum's underlying type is not checked.
static_assert(sizeof(GroundCheckFilters) == sizeof(int));

// A new route has no identity, no times and no waypoints, yet its check settings are already
// filled.
TEST(RouteRecordsTest, DefaultRouteIsUncheckedAndEmpty)
{
    const Route route;
    EXPECT_TRUE(route.uid.empty());
    EXPECT_TRUE(route.name.empty());
    EXPECT_TRUE(route.author.empty());
    EXPECT_EQ(route.timeCreated, 0);
    EXPECT_EQ(route.timeChanged, 0);
    EXPECT_EQ(route.etd, 0);
    EXPECT_EQ(route.version, 0);
    EXPECT_TRUE(route.waypoints.empty());
    EXPECT_EQ(route.checkStatus, ROUTE_NOT_CHECKED);
    // Only the number of entries is checked here; which kinds they are and that they are switched
    // on is checked by the check settings test below.
    EXPECT_EQ(route.checkSettings.filters.size(), 20);
}

TEST(RouteRecordsTest, DefaultWaypointAndMarkAndElement)
{
    const Waypoint waypoint;
    // A default QGeoCoordinate holds NaN, not zero, for latitude and longitude. It is therefore
    // invalid and can't be mistaken for the real position 0, 0.
    EXPECT_FALSE(waypoint.position.isValid());
    EXPECT_EQ(waypoint.id, 0u);
    EXPECT_TRUE(waypoint.name.empty());
    EXPECT_EQ(waypoint.turnRadius, 0.0);
    EXPECT_EQ(waypoint.plannedSpeed, 0.0);
    // These defaults are not zero, nor is legGeometry's 1 below, so zero-filling a waypoint would
    // not give the same record as constructing one.
    EXPECT_EQ(waypoint.auxValue1, 5.0);
    EXPECT_EQ(waypoint.auxValue2, 2.0);
    EXPECT_EQ(waypoint.auxValue3, 0.0);
    EXPECT_EQ(waypoint.xtdPort, 0.0);
    EXPECT_EQ(waypoint.xtdStbd, 0.0);
    EXPECT_FALSE(waypoint.isStreamUp);
    EXPECT_EQ(waypoint.legGeometry, 1);
    EXPECT_EQ(waypoint.stayTime, 0);
    EXPECT_TRUE(waypoint.eventMarks.empty());

    // A mark's alarm distance and time start at zero, and its position is invalid until it is set.
    const RouteEventMark mark;
    EXPECT_FALSE(mark.position.isValid());
    EXPECT_TRUE(mark.description.empty());
    EXPECT_EQ(mark.distAlarm, 0.0);
    EXPECT_EQ(mark.timeAlarm, 0);
    EXPECT_EQ(mark.id, 0u);

    // Both references start at 0. The first waypoint made by fullRoute also has id 0, so a zero
    // waypointId alone does not show that the element refers to no waypoint.
    const RouteElement element;
    EXPECT_EQ(element.type, 0);
    EXPECT_FALSE(element.position.isValid());
    EXPECT_EQ(element.waypointId, 0u);
    EXPECT_EQ(element.eventMarkId, 0u);

    const WaypointCheckResult result;
    EXPECT_FALSE(result.incorrectGeometry);
    EXPECT_FALSE(result.beyond85);
    EXPECT_FALSE(result.xtdGreaterThanMinDistance);
    EXPECT_TRUE(result.hazards.empty());
}

TEST(RouteRecordsTest, DefaultCheckSettingsHoldExactlyTheTwentyKindsSwitchedOn)
{
    const RouteCheckSettingsParams settings;
    EXPECT_EQ(settings.catzoc, 0);
    EXPECT_EQ(settings.minimumDistance, 0);
    EXPECT_EQ(settings.skp, 0.0);
    EXPECT_TRUE(settings.isNeedBuoyCheck);
    // Collecting the keys in a std::set sorts them, so the comparison does not depend on the order
    // in which the filters are iterated.
    std::set<int> kinds;
    for (auto it = settings.filters.cbegin(); it != settings.filters.cend(); ++it) {
        // The key is streamed into the message so that a failure names the kind that was switched
        // off.
        EXPECT_TRUE(it.value()) << it.key();
        kinds.insert(it.key());
    }
    const std::set<int> expected{100, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                                 210, 211, 212, 300, 400, 401, 402, 403, 404};
    // Set equality fails both for a missing kind and for an extra one.
    EXPECT_EQ(kinds, expected);
    // Apart from 0, the probes are direct neighbours of the valid values: 199 and 213 enclose 200
    // to 212, 299 and 301 enclose 300, and 399 and 405 enclose 400 to 404.
    for (int absent : {0, 101, 199, 213, 299, 301, 399, 405}) {
        EXPECT_FALSE(settings.filters.contains(static_cast<GroundCheckFilters>(absent))) << absent;
    }
}

// The key names are spelled as the other stations' and the stored settings spell them.
TEST(RouteRecordsTest, KeyNamesAreVerbatim)
{
    // The order of the rows matters as well as their content, because row n is also compared with
    // element n of kGroundCheckFilterKeys.
    const std::pair<int, const char*> table[] = {
        {100, "NAVIGATIONAL_HAZARDS"},
        {200, "AREAS_SPECIAL_CONDITIONS"},
        {201, "ANCORAGE_AREA"},
        {202, "CAUTION_AREA"},
        {203, "MILITARY_PRACTICE_AREA"},
        {204, "MARINE_FARM_CULTURE"},
        {205, "SEA_PLANE_LANDING_AREA"},
        {206, "INSHORE_TRAFFIC_ZONE"},
        {207, "OFFSHORE_PODUCTION_AREA"},
        {208, "RESTRICTED_AREA"},
        {209, "AREA_STOBEAVIODED"},
        {210, "PARTICULARY_SENSITIVE_SEA_AREA"},
        {211, "SUBMARINE_TRANSIT_LINE"},
        {212, "TRAFFIC_SEPARATION_ZONE"},
        {300, "SAFETY_CONTOUR"},
        {400, "USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST"},
        {401, "INFORMATION_AREAS"},
        {402, "PROTECTED_AREAS"},
        {403, "SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES"},
        {404, "MISCELLANEOUS"},
    };
    const auto& names = groundCheckFilterKeys();
    // Together with the lookups below, the size rules out additional names: twenty distinct names
    // are found and there are twenty in all.
    EXPECT_EQ(names.size(), 20);
    int row = 0;
    for (const auto& [value, name] : table) {
        // Stops the test at a missing name, since value() would otherwise return a default that
        // says nothing about the cause.
        ASSERT_TRUE(names.contains(QString::fromLatin1(name))) << name;
        EXPECT_EQ(static_cast<int>(names.value(QString::fromLatin1(name))), value) << name;
        // The constant array keeps the page's order.
        EXPECT_EQ(static_cast<int>(kGroundCheckFilterKeys[row].kind), value);
        EXPECT_STREQ(kGroundCheckFilterKeys[row].name, name);
        ++row;
    }
    // Correctly spelled variants must stay unknown. The table has ANCORAGE_AREA, for example, so a
    // lookup of ANCHORAGE_AREA finds nothing, and tidying the spelling of a key would break the
    // match with stored settings.
    for (const char* corrected : {"ANCHORAGE_AREA", "OFFSHORE_PRODUCTION_AREA", "AREA_TO_BE_AVOIDED",
                                  "PARTICULARLY_SENSITIVE_SEA_AREA", "SUBMARINE_TRANSIT_LANE"}) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(corrected))) << corrected;
    }
    // The setting keys are compared letter by letter too, including the BOUY in this one, which
    // differs from the member's own name.
    EXPECT_STREQ(RouteCheckSettingsParams::kIsNeedBuoyCheckKey, "IS_NEED_BOUY_CHECK");
    EXPECT_STREQ(RouteCheckSettingsParams::kCatzocKey, "CATZOC");
    EXPECT_STREQ(RouteCheckSettingsParams::kMinimumDistanceKey, "MINIMUM_DISTANCE");
    EXPECT_STREQ(RouteCheckSettingsParams::kSkpKey, "SKP");
}

// Returns an equal route on each call, built from constants only, so a second call can serve as
// the untouched reference. Every level is filled: route, settings, waypoints and event marks.
Route fullRoute()
{
    Route route;
    route.uid = L"1700000000";
    route.name = L"Tarnvik in";
    route.author = L"mate";
    route.timeCreated = 1700000000;
    route.timeChanged = 1700000500;
    route.etd = 1700003600;
    route.version = 3;
    route.checkStatus = ROUTE_CHECK_WARNING;
    route.checkSettings.catzoc = 50;
    route.checkSettings.minimumDistance = 926;
    // One filter differs from its default, so a copy that merely rebuilt the default settings
    // would not equal the source.
    route.checkSettings.filters[SAFETY_CONTOUR] = false;
    for (uint32_t i = 0; i < 3; ++i) {
        Waypoint waypoint;
        // Each waypoint lies 0.01 degrees north of the one before, with its mark half a step
        // further on. For i = 1 the waypoint is at 59.84 and its mark, with id 101, at 59.845.
        waypoint.position = QGeoCoordinate(59.83 + i * 0.01, 10.69);
        waypoint.id = i;
        waypoint.name = L"WP" + std::to_wstring(i);
        RouteEventMark mark;
        mark.position = QGeoCoordinate(59.835 + i * 0.01, 10.69);
        mark.description = L"call pilot";
        mark.id = 100 + i;
        waypoint.eventMarks.push_back(mark);
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// The voyage processor and the route editor keep copies that must share nothing with the
// stored route.
TEST(RouteRecordsTest, CopiesShareNothingWithTheirSource)
{
    const Route source = fullRoute();
    // The first pass copy-constructs a temporary and moves it into place; the second uses copy
    // assignment. Both ways must give an independent route.
    for (int byAssignment = 0; byAssignment < 2; ++byAssignment) {
        Route copy;
        if (byAssignment != 0) {
            copy = source;
        } else {
            copy = Route(source);
        }
        // The changes reach every depth, from a single character of a string to nested vectors, so
        // sharing at any of these levels would show up in the source.
        copy.name[0] = L'X';
        copy.waypoints[1].name = L"moved";
        copy.waypoints[1].position.setLatitude(10.0);
        copy.waypoints[1].eventMarks[0].description[0] = L'X';
        copy.waypoints[1].eventMarks[0].position.setLongitude(1.0);
        // Waypoint 2 is emptied and then removed with pop_back, so the source is checked both for
        // its three waypoints and for the mark on the last one.
        copy.waypoints[2].eventMarks.clear();
        copy.waypoints.pop_back();
        copy.checkSettings.filters[NAVIGATIONAL_HAZARDS] = false;
        // Leaves the copy with 19 filters, while the source must still report 20.
        copy.checkSettings.filters.remove(MISCELLANEOUS);

        const Route fresh = fullRoute();
        EXPECT_EQ(source.name, fresh.name);
        // Has to hold before the indexed checks below, which would read past the end of a shorter
        // vector.
        ASSERT_EQ(source.waypoints.size(), 3u);
        EXPECT_EQ(source.waypoints[1].name, L"WP1");
        EXPECT_EQ(source.waypoints[1].position, fresh.waypoints[1].position);
        EXPECT_EQ(source.waypoints[1].eventMarks[0].description, L"call pilot");
        EXPECT_EQ(source.waypoints[1].eventMarks[0].position, fresh.waypoints[1].eventMarks[0].position);
        EXPECT_EQ(source.waypoints[2].eventMarks.size(), 1u);
        EXPECT_TRUE(source.checkSettings.filters.value(NAVIGATIONAL_HAZARDS));
        EXPECT_EQ(source.checkSettings.filters.size(), 20);
        // The source's own change from the default must survive as well: it is still off, not
        // reset to on.
        EXPECT_FALSE(source.checkSettings.filters.value(SAFETY_CONTOUR));
    }
}

} // namespace
