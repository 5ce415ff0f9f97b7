/*
 * Checks the table that keeps the converted outline of chart objects from one grounding check to
 * the next. The tests fill a table with add, handing it the previous table, and compare pathOf
 * with a conversion made on the spot. An object that counts its getPoints calls shows whether a
 * path was taken over or converted again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GroundingCheck/ChartObjectPaths.h"
#include "chart/ChartObjectStandIn.h"
#include "utils/GeoPolygonClipper.h"

using velmora::ecs::ChartObjectPaths;
using velmora::ecs::utils::GeoPolygonClipper;
using platform::ChartObjectStandIn;

namespace {

constexpr double kChartObjectPathsNaN = std::numeric_limits<double>::quiet_NaN();

// A chart object that counts how often its vertices are copied out.
class CountingObject : public ChartObjectStandIn {
public:
    CountingObject(std::vector<QGeoCoordinate> points, bool hasPoints = true)
        : ChartObjectStandIn(dataOf(std::move(points))), m_hasPoints(hasPoints)
    {
    }
    // Counts the call before looking at m_hasPoints, so a refused request is counted as well. The
    // counter is mutable because getPoints is const.
    bool getPoints(std::vector<QGeoCoordinate>& out) const override
    {
        ++copies;
        return m_hasPoints && ChartObjectStandIn::getPoints(out);
    }
    mutable int copies = 0;

private:
    static Data dataOf(std::vector<QGeoCoordinate> points)
    {
        // The static counter gives each object its own identity, beginning at 7000001, even when
        // two objects have the same vertices.
        static uint64_t identity = 7000000;
        Data data;
        data.identity = ++identity;
        data.classCode = 153;
        data.geometry = points.size() == 1 ? ChartObjectStandIn::Point : ChartObjectStandIn::Area;
        data.rings = {std::move(points)};
        return data;
    }
    bool m_hasPoints;
};

// Whatever the table holds, its answer is the direct conversion of the object's points.
GeoPolygonClipper::Path direct(const IChartObject& object, double reference, bool& any)
{
    std::vector<QGeoCoordinate> points;
    // False both when the object refuses its points and when it hands out none; pathOf has to
    // return null in exactly these cases.
    any = object.getPoints(points) && !points.empty();
    return GeoPolygonClipper::toPath(points, reference);
}

TEST(ChartObjectPathsTest, PathsAreTheDirectConversionNearEveryReference)
{
    // Built valid first and then given the NaN, because the constructor sets neither value when
    // one of them is out of range, and the latitude would be lost.
    QGeoCoordinate odd(59.0, 10.0);
    odd.setLongitude(kChartObjectPathsNaN);
    struct Case {
        const char* name;
        std::vector<QGeoCoordinate> points;
        bool hasPoints;
    };
    const Case cases[] = {
        {"an area off Norway", {{59.85, 10.70}, {59.86, 10.71}, {59.85, 10.72}}, true},
        {"a point", {{59.85, 10.70}}, true},
        {"across the antimeridian", {{-17.0, 179.9}, {-17.1, -179.9}, {-17.2, 179.95}}, true},
        {"near the western edge", {{10.0, -179.99}, {10.1, -179.98}, {10.0, -179.97}}, true},
        {"a vertex without a longitude", {{59.85, 10.70}, odd, {59.86, 10.72}}, true},
        {"no points", {}, true},
        {"points refused", {{59.85, 10.70}, {59.86, 10.71}}, false},
    };
    // The references lie on both sides of the half-turn limit. Seen from 190.71, a vertex at 10.70
    // is 180.01 degrees away and moves to 370.70, while one at 10.72 is 179.99 away and stays, so
    // one object can be split.
    const double references[] = {10.70, -169.0, 179.9, -179.9, 0.0, 190.71, -170.0, kChartObjectPathsNaN};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = std::make_shared<CountingObject>(c.points, c.hasPoints);
        ChartObjectPaths first;
        first.add(object, nullptr);
        ChartObjectPaths next;
        // This table gets the object with first as its predecessor, and its answers must not
        // differ from those of a fresh conversion.
        next.add(object, &first);
        const ChartObjectPaths empty;
        for (double reference : references) {
            SCOPED_TRACE(reference);
            bool any = false;
            const GeoPolygonClipper::Path expected = direct(*object, reference, any);
            for (const ChartObjectPaths* table : std::initializer_list<const ChartObjectPaths*>{&first, &next, &empty}) {
                GeoPolygonClipper::Path scratch;
                // The path may refer to scratch, as the empty table has nothing stored to point
                // to, so scratch has to live as long as the pointer is used.
                const GeoPolygonClipper::Path* path = table->pathOf(object, reference, scratch);
                ASSERT_EQ(path != nullptr, any);
                if (any) {
                    EXPECT_EQ(*path, expected);
                }
            }
        }
    }
}

TEST(ChartObjectPathsTest, VerticesAreCopiedOutOnceAcrossChecks)
{
    auto kept = std::make_shared<CountingObject>(std::vector<QGeoCoordinate>{{59.85, 10.70}, {59.86, 10.71}, {59.85, 10.72}});
    auto added = std::make_shared<CountingObject>(std::vector<QGeoCoordinate>{{59.80, 10.70}, {59.81, 10.71}, {59.80, 10.72}});
    auto table = std::make_shared<ChartObjectPaths>();
    table->add(kept, nullptr);
    table->add(kept, nullptr);
    EXPECT_EQ(kept->copies, 1);
    GeoPolygonClipper::Path scratch;
    for (int check = 0; check < 3; ++check) {
        auto next = std::make_shared<ChartObjectPaths>();
        next->add(kept, table.get());
        next->add(added, table.get());
        ASSERT_NE(next->pathOf(kept, 10.7, scratch), nullptr);
        ASSERT_NE(next->pathOf(added, 10.7, scratch), nullptr);
        // Each round hands its table on as the predecessor of the next, so the path of kept has to
        // pass through three tables without a new copy.
        table = next;
    }
    EXPECT_EQ(kept->copies, 1);
    EXPECT_EQ(added->copies, 1);
    // The last check's objects only.
    ChartObjectPaths last;
    last.add(added, table.get());
    EXPECT_EQ(last.size(), 1U);
    EXPECT_EQ(added->copies, 1);
    // Unwrapped differently than stored: converted from the points again.
    ASSERT_NE(table->pathOf(kept, -170.0, scratch), nullptr);
    // From -170 the longitude 10.70 is 180.70 degrees away and becomes -349.30, so the stored path
    // does not fit and the points are read a second time.
    EXPECT_EQ(kept->copies, 2);
}

// Another object at the same address (here: another owner of the same pointer) is not the one
// converted.
TEST(ChartObjectPathsTest, AnotherOwnerAtTheSameAddressIsNotTakenForTheObject)
{
    auto object = std::make_shared<CountingObject>(std::vector<QGeoCoordinate>{{59.85, 10.70}, {59.86, 10.71}});
    ChartObjectPaths table;
    table.add(object, nullptr);
    // The aliasing constructor shares ownership of the int but points to the object: get() is
    // equal for both pointers, the owner is not.
    const std::shared_ptr<IChartObject> other(std::make_shared<int>(0), object.get());
    GeoPolygonClipper::Path scratch;
    ASSERT_NE(table.pathOf(other, 10.7, scratch), nullptr);
    // One copy comes from add and one from pathOf, which did not accept the stored path for the
    // other owner.
    EXPECT_EQ(object->copies, 2);
    EXPECT_EQ(table.pathOf(nullptr, 10.7, scratch), nullptr);
}

} // namespace
