#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "GroundingCheck/GroundingCheck.h"
#include "utils/GeoPolygonClipper.h"
#include "utils/PolygonCoverIndex.h"

using velmora::ecs::GroundingCheck;
using velmora::ecs::utils::GeoPolygonClipper;
using velmora::ecs::utils::PolygonCoverIndex;
namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BLine = bg::model::linestring<BPoint>;

// A simple polygon: vertices at increasing angles round a centre, at random radii.
GeoPolygonClipper::Path starPolygon(std::mt19937& rng, int cx, int cy)
{
    std::uniform_int_distribution<int> count(3, 12);
    std::uniform_real_distribution<double> radius(2000.0, 60000.0);
    const int n = count(rng);
    std::vector<double> angles;
    std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
    for (int i = 0; i < n; ++i) {
        angles.push_back(angle(rng));
    }
    std::sort(angles.begin(), angles.end());
    GeoPolygonClipper::Path path;
    for (double a : angles) {
        const double r = radius(rng);
        path.emplace_back(cx + static_cast<ClipperLib::cInt>(std::lround(r * std::cos(a))),
                          cy + static_cast<ClipperLib::cInt>(std::lround(r * std::sin(a))));
    }
    path.erase(std::unique(path.begin(), path.end()), path.end());
    return path;
}

BPolygon toBoost(const GeoPolygonClipper::Path& path)
{
    BPolygon p;
    for (const auto& v : path) {
        p.outer().emplace_back(static_cast<double>(v.X), static_cast<double>(v.Y));
    }
    bg::correct(p);
    return p;
}

TEST(GeoPolygonClipperTest, AgreesWithBoostGeometryOnRandomPolygonsLinesAndPoints)
{
    std::mt19937 rng(20261219);
    std::uniform_int_distribution<int> centre(-60000, 60000);
    int polygonsMet = 0, linesMet = 0, pointsIn = 0;
    for (int round = 0; round < 2000; ++round) {
        const GeoPolygonClipper::Path clip = starPolygon(rng, 0, 0);
        if (clip.size() < 3) {
            continue;
        }
        const BPolygon bClip = toBoost(clip);
        if (!bg::is_valid(bClip)) {
            continue; // rounding made a spike
        }
        // The clip prepared for many subjects answers alike.
        const PolygonCoverIndex clipCover(clip);

        const GeoPolygonClipper::Path subject = starPolygon(rng, centre(rng), centre(rng));
        if (subject.size() >= 3 && bg::is_valid(toBoost(subject))) {
            const bool expected = bg::intersects(toBoost(subject), bClip);
            EXPECT_EQ(GeoPolygonClipper::intersects(subject, false, clip), expected) << "round " << round;
            EXPECT_EQ(GeoPolygonClipper::intersects(subject, false, clip, clipCover), expected) << "round " << round;
            polygonsMet += expected ? 1 : 0;
        }

        GeoPolygonClipper::Path line;
        BLine bLine;
        std::uniform_int_distribution<int> points(2, 5);
        for (int i = points(rng); i > 0; --i) {
            const int x = centre(rng), y = centre(rng);
            line.emplace_back(x, y);
            bLine.emplace_back(x, y);
        }
        const bool lineExpected = bg::intersects(bLine, bClip);
        EXPECT_EQ(GeoPolygonClipper::intersects(line, true, clip), lineExpected) << "round " << round;
        EXPECT_EQ(GeoPolygonClipper::intersects(line, true, clip, clipCover), lineExpected) << "round " << round;
        linesMet += lineExpected ? 1 : 0;

        const GeoPolygonClipper::Point p(centre(rng), centre(rng));
        const bool covered = bg::covered_by(BPoint(static_cast<double>(p.X), static_cast<double>(p.Y)), bClip);
        EXPECT_EQ(GeoPolygonClipper::covers(clip, p), covered) << "round " << round;
        EXPECT_EQ(clipCover.covers(p), covered) << "round " << round;
        pointsIn += covered ? 1 : 0;
        // A vertex of the polygon lies on its boundary.
        EXPECT_EQ(GeoPolygonClipper::pointInPolygon(clip.front(), clip), GeoPolygonClipper::Location::OnEdge);
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(polygonsMet, 200);
    EXPECT_GT(linesMet, 200);
    EXPECT_GT(pointsIn, 100);
}

TEST(GeoPolygonClipperTest, EdgesLinesAndDegenerateShapes)
{
    const GeoPolygonClipper::Path square{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
    EXPECT_EQ(GeoPolygonClipper::pointInPolygon({0, 50}, square), GeoPolygonClipper::Location::OnEdge);
    EXPECT_EQ(GeoPolygonClipper::pointInPolygon({50, 50}, square), GeoPolygonClipper::Location::Inside);
    EXPECT_EQ(GeoPolygonClipper::pointInPolygon({150, 50}, square), GeoPolygonClipper::Location::Outside);
    // Fewer than three points have no inside.
    EXPECT_EQ(GeoPolygonClipper::pointInPolygon({0, 0}, {{0, 0}, {10, 10}}), GeoPolygonClipper::Location::Outside);

    // A two-point line across the square: found as a line, whose piece inside is the chord; as
    // the polygon it would close it has no area to intersect.
    const GeoPolygonClipper::Path across{{50, -50}, {50, 150}};
    EXPECT_TRUE(GeoPolygonClipper::intersects(across, true, square));
    EXPECT_TRUE(GeoPolygonClipper::intersection(across, false, square).empty());
    const auto pieces = GeoPolygonClipper::intersection(across, true, square);
    ASSERT_EQ(pieces.size(), 1U);
    // Shapes that only touch meet.
    EXPECT_TRUE(GeoPolygonClipper::intersects({{100, 0}, {200, 0}, {200, 100}, {100, 100}}, false, square));
    EXPECT_TRUE(GeoPolygonClipper::intersects({{100, 50}, {200, 50}}, true, square));
    // A line wholly inside, and an area that contains the square.
    EXPECT_TRUE(GeoPolygonClipper::intersects({{10, 10}, {20, 20}}, true, square));
    EXPECT_TRUE(GeoPolygonClipper::intersects({{-10, -10}, {-10, 200}, {200, 200}, {200, -10}}, false, square));
    EXPECT_FALSE(GeoPolygonClipper::intersects({{200, 200}, {300, 300}}, true, square));
}

TEST(GeoPolygonClipperTest, ShapesAcrossTheAntimeridianStaySmall)
{
    // Vertices on both sides of 180 degrees, seen from a ship at 179.99 E.
    const std::vector<QGeoCoordinate> area{{10.0, 179.98}, {10.02, 179.98}, {10.02, -179.98}, {10.0, -179.98}};
    const auto path = GeoPolygonClipper::toPath(area, 179.99);
    ASSERT_EQ(path.size(), 4U);
    EXPECT_NEAR(static_cast<double>(path[2].X - path[1].X), 0.04 * 3600000.0, 2.0);
    EXPECT_TRUE(GeoPolygonClipper::covers(path, GeoPolygonClipper::toPoint({10.01, -179.99}, 179.99)));
    EXPECT_TRUE(GeoPolygonClipper::covers(path, GeoPolygonClipper::toPoint({10.01, 179.99}, 179.99)));
    EXPECT_FALSE(GeoPolygonClipper::covers(path, GeoPolygonClipper::toPoint({10.01, 0.0}, 179.99)));
}

// A longitude is brought within half a turn of the reference, however far out it comes: a corrupt
// record of 1e300 degrees must not hang the check that steps it a turn at a time.
TEST(GeoPolygonClipperTest, LongitudesFarOutComeWithinHalfATurnAtOnce)
{
    struct Case {
        double longitude;
        double reference;
        double expected;
    };
    const Case cases[] = {
        {190.0, 0.0, -170.0},      {-190.0, 0.0, 170.0},   {180.0, 0.0, 180.0},  {-180.0, 0.0, -180.0},
        {540.0, 0.0, 180.0},       {3610.5, 0.0, 10.5},    {-3610.5, 0.0, -10.5}, {-179.5, 179.0, 180.5},
        {7200010.0, 10.0, 10.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GeoPolygonClipper::unwrapLongitude(c.longitude, c.reference), c.expected)
            << c.longitude << " from " << c.reference;
    }
    for (const double far : {1e300, -1e300, 1e18}) {
        const double unwrapped = GeoPolygonClipper::unwrapLongitude(far, 5.0);
        EXPECT_LE(std::abs(unwrapped - 5.0), 180.0) << far;
    }
    EXPECT_TRUE(std::isinf(GeoPolygonClipper::unwrapLongitude(std::numeric_limits<double>::infinity(), 0.0)));
    EXPECT_TRUE(std::isnan(GeoPolygonClipper::unwrapLongitude(std::nan(""), 0.0)));
}

// The hazard and special-area classes are those of the IHO S-57 catalogue, apart from the
// chart engine's own codes, which it does not define.
TEST(GroundingHazardTableTest, ClassCodesAreThoseOfTheS57Catalogue)
{
    QFile file(QStringLiteral("/usr/share/gdal/s57objectclasses.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "gdal-data is needed";
    std::set<int> catalogue;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        bool ok = false;
        const int code = in.readLine().section(QLatin1Char(','), 0, 0).toInt(&ok);
        if (ok) {
            catalogue.insert(code);
        }
    }
    ASSERT_GT(catalogue.size(), 150U);
    const std::set<int> engineOwn{8195, 8200, 21384, 21385, 21386, 56000};
    size_t unconditional = 0;
    for (const auto& [code, attributes] : GroundingCheck::hazardTable()) {
        unconditional += attributes.empty() ? 1 : 0;
        if (engineOwn.count(code) == 0) {
            EXPECT_EQ(catalogue.count(code), 1U) << "class " << code;
        }
    }
    EXPECT_EQ(unconditional, 45U);
    EXPECT_EQ(GroundingCheck::hazardTable().size(), 51U);
    EXPECT_EQ(GroundingCheck::specialConditionClasses().size(), 11U);
    for (int code : GroundingCheck::specialConditionClasses()) {
        EXPECT_EQ(catalogue.count(code), 1U) << "class " << code;
        EXPECT_EQ(GroundingCheck::hazardTable().count(code), 1U) << "class " << code;
    }
}

} // namespace
