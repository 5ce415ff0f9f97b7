/*
 * Checks that PolygonCoverIndex gives the same yes or no as GeoPolygonClipper::covers, which
 * serves as the reference. Both tests only build polygons; expectSameAnswers builds one index per
 * polygon and compares the two answers point by point. The first test uses small hand-made shapes
 * with awkward boundaries, the second uses fans and random outlines with many more vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "utils/GeoPolygonClipper.h"
#include "utils/PolygonCoverIndex.h"

using velmora::ecs::utils::GeoPolygonClipper;
using velmora::ecs::utils::PolygonCoverIndex;

namespace {

using Path = GeoPolygonClipper::Path;
using Point = GeoPolygonClipper::Point;

// Every point of a small grid round the polygon, vertices, edges and horizontal runs included,
// gets the same answer from the index as from the direct test.
void expectSameAnswers(const Path& polygon, ClipperLib::cInt step)
{
    const PolygonCoverIndex index(polygon);
    ClipperLib::cInt west = 0, east = 0, south = 0, north = 0;
    // An empty polygon keeps all four bounds at 0, so with step 1 the grid still asks about 25
    // points, from -2 to 2 on both axes.
    if (!polygon.empty()) {
        west = east = polygon.front().X;
        south = north = polygon.front().Y;
    }
    for (const auto& p : polygon) {
        west = std::min(west, p.X);
        east = std::max(east, p.X);
        south = std::min(south, p.Y);
        north = std::max(north, p.Y);
        // Vertices are asked directly because a step above 1 can jump over them. A failed ASSERT
        // leaves only this helper, so the caller goes on to its next polygon.
        ASSERT_EQ(index.covers(p), GeoPolygonClipper::covers(polygon, p));
    }
    int covered = 0;
    // The grid runs two steps beyond the bounding box, so points outside on each side are compared
    // too.
    for (ClipperLib::cInt y = south - 2 * step; y <= north + 2 * step; y += step) {
        for (ClipperLib::cInt x = west - 2 * step; x <= east + 2 * step; x += step) {
            const Point p(x, y);
            const bool expected = GeoPolygonClipper::covers(polygon, p);
            ASSERT_EQ(index.covers(p), expected) << "at " << x << ", " << y;
            covered += expected ? 1 : 0;
        }
    }
    // Guards against a comparison that passes merely because both sides answer false everywhere.
    if (polygon.size() >= 3) {
        EXPECT_GT(covered, 0);
    }
}

TEST(PolygonCoverIndexTest, AnswersAsTheDirectTestOnShapesWithBoundaryPoints)
{
    const struct {
        const char* name;
        Path polygon;
        ClipperLib::cInt step;
    } cases[] = {
        {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
        {"a comb with horizontal runs", {{0, 0}, {12, 0}, {12, 8}, {9, 8}, {9, 3}, {6, 3}, {6, 8}, {3, 8}, {3, 3}, {0, 3}}, 1},
        {"a bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 1},
        {"a thin sliver", {{0, 0}, {40, 1}, {0, 2}}, 1},
        {"two vertices", {{0, 0}, {10, 10}}, 1},
        {"no vertex", {}, 1},
        {"a repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
        {"far out in the library's range", {{2000000000, 300000000}, {2000000400, 300000000}, {2000000200, 300000900}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAnswers(c.polygon, c.step);
    }
}

// Fans as the grounding-check strip builds them, and random star-shaped polygons, on a grid
// fine enough to land on their edges.
TEST(PolygonCoverIndexTest, AnswersAsTheDirectTestOnFansAndRandomPolygons)
{
    for (double course : {0.0, 37.0, 90.0, 181.0, 300.0}) {
        for (double angle : {2.0, 30.0, 90.0, 179.0}) {
            SCOPED_TRACE(course);
            SCOPED_TRACE(angle);
            Path fan{{0, 0}};
            // One arc point per degree, both ends included: course 37 with angle 30 runs from 22
            // to 52 degrees in 31 points.
            for (int k = 0; k <= static_cast<int>(angle); ++k) {
                const double a = (course - angle / 2.0 + k) * M_PI / 180.0;
                fan.emplace_back(std::lround(7000.0 * std::sin(a)), std::lround(4000.0 * std::cos(a)));
            }
            // The apex is repeated at the end, so the path has a zero-length closing edge.
            fan.emplace_back(0, 0);
            expectSameAnswers(fan, 97);
        }
    }
    std::mt19937 rng(20261227);
    std::uniform_int_distribution<int> count(3, 150);
    std::uniform_real_distribution<double> radius(5.0, 300.0);
    for (int round = 0; round < 60; ++round) {
        const int n = count(rng);
        Path star;
        for (int i = 0; i < n; ++i) {
            // Angles rise evenly while the radius jumps, giving a spiky outline round the origin.
            // With many points and a small radius, neighbours can round to the same vertex.
            const double a = 2.0 * M_PI * i / n;
            const double r = radius(rng);
            star.emplace_back(std::lround(r * std::cos(a)), std::lround(r * std::sin(a)));
        }
        SCOPED_TRACE(round);
        expectSameAnswers(star, 3);
    }
}

} // namespace
