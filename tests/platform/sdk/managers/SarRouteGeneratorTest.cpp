/*
 * Generates search routes in three patterns (expanding square, sector and parallel track) and
 * measures the resulting legs with GeographicLib's command-line tools, so the generator is not
 * judged by its own arithmetic. A parameter set goes into the generator, the waypoints go to the
 * tools as text, and the azimuths and lengths that come back are compared with the geometry each
 * pattern must have. Shared helpers check names, speeds and settings. The last test feeds in bad
 * parameters and expects the route to stay empty.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "managers/SarRouteGenerator.h"
#include "routes/RouteRecords.h"
#include "sdk/SarRouteParams.h"
#include "ToolOutput.h"

using platform::SarRouteGenerator;

namespace {

// A fixed clock, injected into the generator, makes the time in the route name predictable:
// 16:05:09 appears as 16-05-09.
const QDateTime kNow(QDate(2026, 12, 19), QTime(16, 5, 9), Qt::UTC);

SarRouteGenerator generator()
{
    return SarRouteGenerator([] { return kNow; });
}

struct Measured {
    double azimuth = 0.0; // degrees
    double metres = 0.0;
};

// Every leg of the route measured by GeographicLib's own rhumb-line tool.
std::vector<Measured> rhumbLegs(const Route& route)
{
    QStringList lines;
    for (size_t i = 1; i < route.waypoints.size(); ++i) {
        const QGeoCoordinate a = route.waypoints[i - 1].position;
        const QGeoCoordinate b = route.waypoints[i].position;
        // Twelve decimals are given because the default of arg() is six significant digits, which
        // would turn 24.812345 into 24.8123 and shift a point by metres.
        lines << QString("%1 %2 %3 %4")
                     .arg(a.latitude(), 0, 'f', 12)
                     .arg(a.longitude(), 0, 'f', 12)
                     .arg(b.latitude(), 0, 'f', 12)
                     .arg(b.longitude(), 0, 'f', 12);
    }
    // One tool run measures the whole route: the semicolons separate the input lines, and each
    // gives one output line.
    const QStringList out =
        ecs_test::toolOutput("RhumbSolve", {"-i", "-p", "9", "--input-string", lines.join(";")}).split('\n', Qt::SkipEmptyParts);
    std::vector<Measured> legs;
    for (const QString& line : out) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        legs.push_back({f.value(0).toDouble(), f.value(1).toDouble()});
    }
    // A failed or short tool run shows up here as a wrong count. Callers assert the waypoint count
    // first, because size() - 1 would wrap on an empty route.
    EXPECT_EQ(legs.size(), route.waypoints.size() - 1);
    return legs;
}

// Geodesic distance in metres, by GeographicLib's geodesic tool.
double geodesicMetres(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    const QString line = QString("%1 %2 %3 %4")
                             .arg(a.latitude(), 0, 'f', 12)
                             .arg(a.longitude(), 0, 'f', 12)
                             .arg(b.latitude(), 0, 'f', 12)
                             .arg(b.longitude(), 0, 'f', 12);
    const QStringList f =
        ecs_test::toolOutput("GeodSolve", {"-i", "-p", "9", "--input-string", line}).split(' ', Qt::SkipEmptyParts);
    // The tool's inverse output begins with the two azimuths, so the distance is the third field.
    return f.value(2).toDouble();
}

// A point by the rhumb-line tool: from `a` on `azimuth` for `nm`.
QGeoCoordinate rhumbPoint(const QGeoCoordinate& a, double azimuth, double nm)
{
    const QString line = QString("%1 %2 %3 %4").arg(a.latitude(), 0, 'f', 12).arg(a.longitude(), 0, 'f', 12).arg(azimuth, 0, 'f', 12).arg(nm * 1852.0, 0, 'f', 6);
    const QStringList f =
        ecs_test::toolOutput("RhumbSolve", {"-p", "9", "--input-string", line}).split(' ', Qt::SkipEmptyParts);
    return QGeoCoordinate(f.value(0).toDouble(), f.value(1).toDouble());
}

// The turn from one azimuth to the next, in (-180, 180].
double turn(double from, double to)
{
    // From 350 to 10 the difference is -340 and the remainder 20, a turn to the right; from 30 to
    // 300 it is 270 and becomes -90. The remainder can be -180, which is folded to 180 to give
    // half turns one value.
    double t = std::remainder(to - from, 360.0);
    return t == -180.0 ? 180.0 : t;
}

// A valid expanding square that other tests alter: the sector test changes pattern and radius, and
// the bad-input test spoils it.
SarRouteParams square(double lat, int side)
{
    SarRouteParams p;
    p.pattern = 0;
    p.side = side;
    p.commencePoint = QGeoCoordinate(lat, 24.8);
    p.legBearing = 30.0;
    p.speed = 8.5;
    p.radius = 2.0;
    p.trackSpacing = 0.5;
    return p;
}

void expectSearchRoute(const Route& route, const SarRouteParams& params, const char* pattern)
{
    // The route has to carry the default check settings, whatever the search parameters were.
    EXPECT_EQ(QString::fromStdWString(route.name), QString("SAR %1 2026-12-19 16-05-09").arg(pattern));
    const RouteCheckSettingsParams defaults;
    EXPECT_EQ(route.checkSettings.catzoc, defaults.catzoc);
    EXPECT_EQ(route.checkSettings.minimumDistance, defaults.minimumDistance);
    EXPECT_EQ(route.checkSettings.skp, defaults.skp);
    EXPECT_EQ(route.checkSettings.filters, defaults.filters);
    for (size_t i = 0; i < route.waypoints.size(); ++i) {
        const Waypoint& w = route.waypoints[i];
        EXPECT_EQ(w.name, i == 0 ? std::wstring(L"CSP") : L"WP " + std::to_wstring(i));
        EXPECT_EQ(w.plannedSpeed, params.speed);
        EXPECT_EQ(w.legGeometry, 0) << "rhumb legs";
    }
}

TEST(SarRouteGenerator, TheExpandingSquareGrowsBySpacingEveryOtherLegAndTurnsToItsSide)
{
    struct Case {
        const char* what;
        double lat;
        int side;
    };
    // At 80°N the meridians converge quickly, so a layout that treats degrees of longitude as a
    // fixed length would miss the tolerances.
    for (const Case& c : {Case{"right", 59.5, 0}, Case{"left", 59.5, 1}, Case{"far north", 80.0, 0}}) {
        SCOPED_TRACE(c.what);
        const SarRouteParams params = square(c.lat, c.side);
        Route route;
        ASSERT_TRUE(generator().generate(params, route));
        // With radius 2 and spacing 0.5, m is 8, which gives 16 legs and 17 waypoints.
        const int m = static_cast<int>(std::ceil(2 * params.radius / params.trackSpacing));
        ASSERT_EQ(route.waypoints.size(), static_cast<size_t>(2 * m + 1));
        expectSearchRoute(route, params, "Square");
        EXPECT_EQ(route.waypoints[0].position, params.commencePoint);
        const auto legs = rhumbLegs(route);
        double track = 0.0;
        for (size_t k = 1; k <= legs.size(); ++k) {
            // The lengths go up in pairs: legs 1 and 2 are 0.5 NM, legs 3 and 4 are 1 NM, and legs
            // 15 and 16 are 4 NM.
            EXPECT_NEAR(legs[k - 1].metres, std::ceil(k / 2.0) * params.trackSpacing * 1852.0, 1.0) << "leg " << k;
            track += legs[k - 1].metres / 1852.0;
            if (k == 1) {
                EXPECT_NEAR(legs[0].azimuth, 30.0, 0.01);
            } else {
                EXPECT_NEAR(turn(legs[k - 2].azimuth, legs[k - 1].azimuth), c.side == 0 ? 90.0 : -90.0, 0.01) << "leg " << k;
            }
        }
        // Sum of the pairs: 0.5 * 8 * 9 = 36 NM. The estimate below is 4² / 0.5 = 32 NM, and the
        // closed form exceeds it by twice the radius, 4 NM, when the spacing divides evenly.
        EXPECT_NEAR(track, params.trackSpacing * m * (m + 1), 0.01);
        const double iamsar = std::pow(2 * params.radius, 2) / params.trackSpacing;
        EXPECT_LE(std::abs(track - iamsar), 2 * params.radius + 1e-9);
    }
}

TEST(SarRouteGenerator, TheSectorSearchRunsThreeTrianglesThroughTheCommencePoint)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "right" : "left");
        SarRouteParams params = square(59.5, side);
        params.pattern = 1;
        params.radius = 1.0;
        Route route;
        ASSERT_TRUE(generator().generate(params, route));
        ASSERT_EQ(route.waypoints.size(), 10u);
        expectSearchRoute(route, params, "Sector");
        // Each triangle takes three legs and closes on the commence point, so every third waypoint
        // has to fall there.
        for (int i : {0, 3, 6, 9}) {
            EXPECT_LT(geodesicMetres(route.waypoints[i].position, params.commencePoint), 1.0) << i;
        }
        const auto legs = rhumbLegs(route);
        for (size_t k = 0; k < legs.size(); ++k) {
            EXPECT_NEAR(legs[k].metres, 1852.0, 1.852) << "leg " << k + 1;
        }
        EXPECT_NEAR(legs[0].azimuth, 30.0, 0.01);
        for (size_t w = 1; w < 9; ++w) {
            // At the commence point the track goes straight on into the next triangle; at the
            // outer corners it turns 120°. To the right from 30° the legs run 30, 150, 270, then
            // 270, 30, 150, then 150, 270, 30.
            const double expected = w % 3 == 0 ? 0.0 : (side == 0 ? 120.0 : -120.0);
            EXPECT_NEAR(turn(legs[w - 1].azimuth, legs[w].azimuth), expected, 0.1) << "at waypoint " << w;
        }
    }
}

// Tracks parallel to the longest edge, S apart, the first S/2 inside, the area on the side.
void expectParallelTracks(const Route& route, const SarRouteParams& params, double longestAzimuth)
{
    // Two waypoints make a track, so legs with an even index are tracks and those with an odd
    // index are the joins between them.
    ASSERT_GE(route.waypoints.size(), 4u);
    ASSERT_EQ(route.waypoints.size() % 2, 0u);
    expectSearchRoute(route, params, "Parallel track");
    const auto legs = rhumbLegs(route);
    for (size_t k = 0; k < legs.size(); k += 2) {
        // Tracks run in both directions, so 0 and 180 degrees off the longest edge count alike.
        const double off = std::abs(turn(longestAzimuth, legs[k].azimuth));
        EXPECT_NEAR(std::min(off, 180.0 - off), 0.0, 0.05) << "track " << k / 2;
        if (k + 2 < legs.size()) {
            EXPECT_NEAR(std::abs(turn(legs[k].azimuth, legs[k + 2].azimuth)), 180.0, 0.05) << "alternating";
        }
    }
    // The next track begins S from the end of this one, across the tracks.
    for (size_t k = 0; k + 2 < legs.size(); k += 2) {
        // In an irregular area the track ends are staggered and the join is slanted, so its length
        // exceeds the spacing. The sine takes the part across the tracks: a join of 0.707 NM at
        // 45° is still 0.5 NM across.
        const double across = std::abs(turn(legs[k].azimuth, legs[k + 1].azimuth));
        const double spacing = legs[k + 1].metres * std::sin(across * M_PI / 180.0);
        EXPECT_NEAR(spacing, params.trackSpacing * 1852.0, params.trackSpacing * 1852.0 * 0.005) << "track " << k / 2;
    }
    // The area is on the first track's side: its second track is turned to that side.
    const double firstTurn = turn(legs[0].azimuth, legs[1].azimuth);
    EXPECT_GT(params.side == 0 ? firstTurn : -firstTurn, 0.0);
}

TEST(SarRouteGenerator, AParallelTrackCoversATurnedRectangle)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "right" : "left");
        // 4 by 2 NM, the long sides on 30 degrees.
        const QGeoCoordinate a(59.5, 24.8);
        const QGeoCoordinate b = rhumbPoint(a, 30.0, 4.0);
        const QGeoCoordinate c = rhumbPoint(b, 120.0, 2.0);
        const QGeoCoordinate d = rhumbPoint(a, 120.0, 2.0);
        SarRouteParams params;
        params.pattern = 2;
        params.side = side;
        params.speed = 10.0;
        params.trackSpacing = 0.5;
        params.searchArea = {a, b, c, d};
        Route route;
        ASSERT_TRUE(generator().generate(params, route));
        ASSERT_EQ(route.waypoints.size(), 8u) << "four tracks of 0.5 NM across 2 NM";
        expectParallelTracks(route, params, 30.0);
        const auto legs = rhumbLegs(route);
        for (size_t k = 1; k < legs.size(); k += 2) {
            EXPECT_NEAR(legs[k].metres, 0.5 * 1852.0, 0.5 * 1852.0 * 0.005) << "join " << k;
            EXPECT_NEAR(std::abs(turn(legs[k - 1].azimuth, legs[k].azimuth)), 90.0, 0.05) << "join " << k;
        }
        // The first track is S/2 inside the long edge it follows: from a corner of that edge.
        const QGeoCoordinate first = route.waypoints[0].position;
        // The tracks end on the short sides, so the first waypoint is half a spacing, 0.25 NM,
        // from the corner next to it. Taking the nearest of the four corners lets the same check
        // serve whichever long edge the side makes it start from.
        const double fromCorner = std::min(std::min(geodesicMetres(first, a), geodesicMetres(first, b)),
                                           std::min(geodesicMetres(first, c), geodesicMetres(first, d)));
        EXPECT_NEAR(fromCorner, 0.25 * 1852.0, 0.25 * 1852.0 * 0.005);
    }
}

TEST(SarRouteGenerator, AParallelTrackFollowsTheLongestEdgeOfAnIrregularArea)
{
    const QGeoCoordinate a(54.0, 10.0);
    // The other edges are 2, 2.5, about 3.8 and 1.8 NM long, so the choice of edge is clear and
    // the tracks must lie on 80°.
    const QGeoCoordinate b = rhumbPoint(a, 80.0, 5.0); // the longest edge
    const QGeoCoordinate c = rhumbPoint(b, 170.0, 2.0);
    const QGeoCoordinate d = rhumbPoint(c, 240.0, 2.5);
    const QGeoCoordinate e = rhumbPoint(a, 200.0, 1.8);
    SarRouteParams params;
    params.pattern = 2;
    params.speed = 10.0;
    params.trackSpacing = 0.5;
    params.searchArea = {a, b, c, d, e};
    Route route;
    ASSERT_TRUE(generator().generate(params, route));
    expectParallelTracks(route, params, 80.0);
}

TEST(SarRouteGenerator, BadInputIsRefusedAndFillsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        SarRouteParams params;
    };
    std::vector<Case> cases;
    // Each case starts from the valid square and changes what its label says, so a refusal can be
    // put down to that change. The cases that set pattern 2 also replace the search area.
    const auto with = [&cases](const char* what, auto change) {
        SarRouteParams p = square(59.5, 0);
        change(p);
        cases.push_back({what, p});
    };
    with("pattern 3", [](SarRouteParams& p) { p.pattern = 3; });
    with("pattern -1", [](SarRouteParams& p) { p.pattern = -1; });
    with("side 2", [](SarRouteParams& p) { p.side = 2; });
    with("no commence point", [](SarRouteParams& p) { p.commencePoint = QGeoCoordinate(); });
    with("latitude NaN", [nan](SarRouteParams& p) { p.commencePoint.setLatitude(nan); });
    with("bearing 361", [](SarRouteParams& p) { p.legBearing = 361.0; });
    with("bearing -1", [](SarRouteParams& p) { p.legBearing = -1.0; });
    with("speed 0", [](SarRouteParams& p) { p.speed = 0.0; });
    // NaN compares false with every number, so a plain test for speed <= 0 would let it through.
    with("speed NaN", [nan](SarRouteParams& p) { p.speed = nan; });
    with("radius -1", [](SarRouteParams& p) { p.radius = -1.0; });
    with("spacing 0", [](SarRouteParams& p) { p.trackSpacing = 0.0; });
    // 2 * 1000 / 0.1 gives m = 20,000, which would be 40,001 waypoints.
    with("over 500 waypoints", [](SarRouteParams& p) {
        p.trackSpacing = 0.1;
        p.radius = 1000.0;
    });
    with("sector radius 0", [](SarRouteParams& p) {
        p.pattern = 1;
        p.radius = 0.0;
    });
    // Three points, enough by count, but on one line in latitude and longitude, so they enclose
    // nothing to cover.
    with("area of a line", [](SarRouteParams& p) {
        p.pattern = 2;
        p.searchArea = {QGeoCoordinate(59, 24), QGeoCoordinate(59.1, 24.1), QGeoCoordinate(59.2, 24.2)};
    });
    with("area of two points", [](SarRouteParams& p) {
        p.pattern = 2;
        p.searchArea = {QGeoCoordinate(59, 24), QGeoCoordinate(59.1, 24.1)};
    });
    // The triangle is roughly 27 NM deep across its longest edge; at 0.01 NM that makes about
    // 2,700 tracks of two waypoints each.
    with("tracks over 500 waypoints", [](SarRouteParams& p) {
        p.pattern = 2;
        p.trackSpacing = 0.01;
        p.searchArea = {QGeoCoordinate(59, 24), QGeoCoordinate(59, 25), QGeoCoordinate(60, 25)};
    });
    for (const Case& c : cases) {
        // A new route for each case, so whatever it holds afterwards was put there by the refused
        // call.
        Route route;
        EXPECT_FALSE(generator().generate(c.params, route)) << c.what;
        EXPECT_TRUE(route.waypoints.empty()) << c.what;
        EXPECT_TRUE(route.name.empty()) << c.what;
    }
    // Square and sector need no area.
    Route route;
    EXPECT_TRUE(generator().generate(square(59.5, 1), route));
}

} // namespace
