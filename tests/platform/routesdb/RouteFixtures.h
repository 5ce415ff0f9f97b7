/*
 * Builds the Route records that the routes-database tests store, and compares a route read back
 * with the one expected. The builders nest: at gives a position, waypoint wraps it with an id and
 * a name, and the two route builders assemble waypoints and, in the fuller one, event marks. Each
 * call returns a fresh value, so a test can change its copy before storing it. The comparison goes
 * through gtest's macros and returns nothing, so differences show up as failures of the running
 * test.
 */
#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "routes/RouteRecords.h"

// Routes for the routes-database tests, and a field-by-field comparison that names the field
// that differs.
namespace routesdb_test {

// The setters store whatever they are given, while the two-argument constructor of QGeoCoordinate
// leaves the position unset when a value is out of range. That lets a test build a position such
// as 91.5, 200.0.
inline QGeoCoordinate at(double lat, double lon)
{
    QGeoCoordinate c;
    c.setLatitude(lat);
    c.setLongitude(lon);
    return c;
}

// An empty name is replaced by one made from the id, so id 0 gives "WP 0". A waypoint with a truly
// empty name needs its name cleared after the call.
inline Waypoint waypoint(uint32_t id, double lat, double lon, const std::wstring& name = {})
{
    Waypoint w;
    w.id = id;
    w.position = at(lat, lon);
    w.name = name.empty() ? L"WP " + std::to_wstring(id) : name;
    return w;
}

// Fields not set here keep the defaults of the records. Pass a different uid for each route added
// to one store, because adding a uid twice is refused.
inline Route twoWaypointRoute(const std::wstring& uid = L"1700000000", const std::wstring& name = L"Two")
{
    Route route;
    route.uid = uid;
    route.name = name;
    route.waypoints.push_back(waypoint(0, 54.35, 10.15));
    route.waypoints.push_back(waypoint(1, 54.40, 10.30));
    return route;
}

// Every field of every record set to a value other than its default; RTZ can hold all of it.
inline Route fullRoute(const std::wstring& uid = L"1700000100", const std::wstring& name = L"Full route")
{
    Route route;
    route.uid = uid;
    route.name = name;
    route.author = L"Second officer";
    route.timeCreated = 1700000000;
    route.timeChanged = 1700003600;
    route.etd = 1700007200;
    route.version = 7;
    route.checkStatus = 3;
    route.checkSettings.catzoc = 25;
    route.checkSettings.minimumDistance = 926;
    route.checkSettings.skp = 4.5;
    route.checkSettings.isNeedBuoyCheck = false;
    route.checkSettings.filters[SAFETY_CONTOUR] = false;
    route.checkSettings.filters[ANCORAGE_AREA] = false;
    route.checkSettings.filters[MISCELLANEOUS] = false;
    for (uint32_t k = 0; k < 4; ++k) {
        // The long fractions expose rounding on the way through a store: the second latitude is
        // 54.423456789012, and a copy kept to six decimals would come back as 54.423457 and fail
        // an exact comparison.
        Waypoint w = waypoint(k, 54.3 + 0.123456789012 * k, 10.1 + 0.0987654321098 * k);
        w.turnRadius = 0.25 + 0.5 * k;
        w.plannedSpeed = 8.5 + k;
        w.auxValue1 = 6.25 + k;
        w.auxValue2 = 2.5 + k;
        w.auxValue3 = 0.75 + k;
        w.xtdPort = 0.1 + 0.05 * k;
        w.xtdStbd = 0.2 + 0.05 * k;
        w.isStreamUp = k % 2 == 1;
        w.legGeometry = static_cast<int32_t>(k % 2);
        w.stayTime = k == 2 ? 5400 : 0;
        // The four waypoints get one, two, one and no marks, so the empty list and the list with
        // several entries are both covered.
        if (k != 3) {
            RouteEventMark mark;
            mark.position = at(54.31 + 0.1 * k, 10.12 + 0.1 * k);
            mark.description = L"Call the pilot " + std::to_wstring(k);
            mark.distAlarm = 1.5 + k;
            mark.timeAlarm = 10 + static_cast<int32_t>(k);
            // These ids exceed the 32-bit range, so a column or cast that is too narrow changes
            // them.
            mark.id = 9000000000ull + k;
            w.eventMarks.push_back(mark);
            if (k == 1) {
                // The same object is pushed again with a new text and id. Its id 42 is below
                // 9000000001, so marks read back sorted by id instead of in list order would fail.
                mark.description = L"Second mark";
                mark.id = 42;
                w.eventMarks.push_back(mark);
            }
        }
        route.waypoints.push_back(w);
    }
    return route;
}

// NaN equals NaN here, as an unset coordinate or value must match itself; NaN against a number is
// false. The plain equality also covers equal infinities, whose difference is NaN. A tolerance of
// 0 demands the exact value.
inline bool sameNumber(double a, double b, double tolerance)
{
    return (std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) <= tolerance;
}

// Converts to UTF-8 so that gtest prints readable text when a comparison fails.
inline std::string text(const std::wstring& w)
{
    return QString::fromStdWString(w).toStdString();
}

// Every field equal; positions within the tolerance in degrees.
inline void expectSameRoute(const Route& expected, const Route& actual, bool compareUid = true,
                            double positionTolerance = 0.0)
{
    if (compareUid) {
        EXPECT_EQ(text(expected.uid), text(actual.uid));
    }
    EXPECT_EQ(text(expected.name), text(actual.name));
    EXPECT_EQ(text(expected.author), text(actual.author));
    EXPECT_EQ(expected.timeCreated, actual.timeCreated);
    EXPECT_EQ(expected.timeChanged, actual.timeChanged);
    EXPECT_EQ(expected.etd, actual.etd);
    EXPECT_EQ(expected.version, actual.version);
    EXPECT_EQ(expected.checkStatus, actual.checkStatus);
    EXPECT_EQ(expected.checkSettings.catzoc, actual.checkSettings.catzoc);
    EXPECT_EQ(expected.checkSettings.minimumDistance, actual.checkSettings.minimumDistance);
    EXPECT_TRUE(sameNumber(expected.checkSettings.skp, actual.checkSettings.skp, 0));
    EXPECT_EQ(expected.checkSettings.isNeedBuoyCheck, actual.checkSettings.isNeedBuoyCheck);
    EXPECT_EQ(expected.checkSettings.filters, actual.checkSettings.filters);
    // The loop indexes both lists by the expected size, so a different count must stop here. The
    // fatal assertion leaves only this function; the calling test runs on.
    ASSERT_EQ(expected.waypoints.size(), actual.waypoints.size());
    for (size_t k = 0; k < expected.waypoints.size(); ++k) {
        SCOPED_TRACE("waypoint " + std::to_string(k));
        const Waypoint& e = expected.waypoints[k];
        const Waypoint& a = actual.waypoints[k];
        // The position tolerance applies to waypoints; the positions of event marks below are
        // compared exactly.
        EXPECT_TRUE(sameNumber(e.position.latitude(), a.position.latitude(), positionTolerance))
            << e.position.latitude() << " vs " << a.position.latitude();
        EXPECT_TRUE(sameNumber(e.position.longitude(), a.position.longitude(), positionTolerance))
            << e.position.longitude() << " vs " << a.position.longitude();
        EXPECT_EQ(e.id, a.id);
        EXPECT_EQ(text(e.name), text(a.name));
        EXPECT_TRUE(sameNumber(e.turnRadius, a.turnRadius, 0)) << e.turnRadius << " vs " << a.turnRadius;
        EXPECT_TRUE(sameNumber(e.plannedSpeed, a.plannedSpeed, 0)) << e.plannedSpeed << " vs " << a.plannedSpeed;
        EXPECT_TRUE(sameNumber(e.auxValue1, a.auxValue1, 0));
        EXPECT_TRUE(sameNumber(e.auxValue2, a.auxValue2, 0));
        EXPECT_TRUE(sameNumber(e.auxValue3, a.auxValue3, 0));
        EXPECT_TRUE(sameNumber(e.xtdPort, a.xtdPort, 0)) << e.xtdPort << " vs " << a.xtdPort;
        EXPECT_TRUE(sameNumber(e.xtdStbd, a.xtdStbd, 0)) << e.xtdStbd << " vs " << a.xtdStbd;
        EXPECT_EQ(e.isStreamUp, a.isStreamUp);
        EXPECT_EQ(e.legGeometry, a.legGeometry);
        EXPECT_EQ(e.stayTime, a.stayTime);
        ASSERT_EQ(e.eventMarks.size(), a.eventMarks.size());
        for (size_t m = 0; m < e.eventMarks.size(); ++m) {
            const RouteEventMark& em = e.eventMarks[m];
            const RouteEventMark& am = a.eventMarks[m];
            EXPECT_TRUE(sameNumber(em.position.latitude(), am.position.latitude(), 0));
            EXPECT_TRUE(sameNumber(em.position.longitude(), am.position.longitude(), 0));
            EXPECT_EQ(text(em.description), text(am.description));
            EXPECT_TRUE(sameNumber(em.distAlarm, am.distAlarm, 0));
            EXPECT_EQ(em.timeAlarm, am.timeAlarm);
            EXPECT_EQ(em.id, am.id);
        }
    }
}

} // namespace routesdb_test
