/*
 * Tests the grounding search in two layers. hazardKind decides for a single feature whether it is
 * a hazard under the given safety values, and of which kind; processGroundingCheck applies a
 * search to the fixture held by the SdkEngine and hands back a result object that can be filtered
 * afterwards. The manager gets its charts through the engine, so setFixture on the engine changes
 * what an existing manager finds. Later tests aim at areas near the antimeridian, repeated
 * searches and corrupt longitudes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "SdkEngine.h"
#include "chart/ChartFixture.h"
#include "managers/GroundCheckManagerStandIn.h"
#include "managers/GroundingCheckResultsStandIn.h"
#include "managers/S57DictionaryStandIn.h"
#include "routes/RouteRecords.h"
#include "sdk/IChartObject.h"

using platform::ChartObjectStandIn;
using platform::GroundCheckManagerStandIn;

namespace {

// A bare feature for hazardKind, told apart by class and attributes alone. The fixed identity does
// no harm, since each feature is judged by itself.
std::shared_ptr<ChartObjectStandIn> feature(int classCode, std::map<int, QVariant> attributes)
{
    ChartObjectStandIn::Data data;
    data.identity = 1;
    data.classCode = classCode;
    // One ring holding one coordinate, which makes a point.
    data.rings = {{QGeoCoordinate(59.85, 10.70)}};
    data.attributes = std::move(attributes);
    return std::make_shared<ChartObjectStandIn>(data);
}

// Which features the search takes, against safety depth 10, contour 11 and height 20 m.
TEST(GroundCheckManagerStandIn, SelectsHazardsForTheSafetyValues)
{
    GroundingCheckParameters p;
    p.safetyDepth = 10.0;
    p.safetyContour = 11.0;
    p.safetyHeight = 20.0;
    struct Case {
        const char* name;
        int classCode;
        std::map<int, QVariant> attributes;
        bool taken;
        // Compared only when `taken` is true; in the other rows it is a filler.
        GroundCheckFilters kind;
    };
    // Depths count as hazards when small and clearances when low: a sounding of 4 is under the
    // safety depth of 10 and taken, one of 14 is not; a cable at 12 is under the safety height of
    // 20 and taken, a bridge at 40 is not. A depth area of 5 lies under both 10 and 11, one of 20
    // above both. The rock without a depth is taken as a hazard, and the restricted and caution
    // areas need no value at all.
    const Case cases[] = {
        {"shallow depth area", 42, {{87, 5.0}}, true, SAFETY_CONTOUR},
        {"deep depth area", 42, {{87, 20.0}}, false, SAFETY_CONTOUR},
        {"shallow sounding", 129, {{179, 4.0}}, true, NAVIGATIONAL_HAZARDS},
        {"deep sounding", 129, {{179, 14.0}}, false, NAVIGATIONAL_HAZARDS},
        {"rock of unknown depth", 153, {}, true, NAVIGATIONAL_HAZARDS},
        {"deep wreck", 159, {{179, 25.0}}, false, NAVIGATIONAL_HAZARDS},
        {"low cable", 21, {{181, 12.0}}, true, NAVIGATIONAL_HAZARDS},
        {"high bridge", 11, {{181, 40.0}}, false, NAVIGATIONAL_HAZARDS},
        {"restricted area", 112, {}, true, RESTRICTED_AREA},
        {"caution area", 27, {}, true, CAUTION_AREA},
        {"lateral buoy", 17, {}, false, NAVIGATIONAL_HAZARDS},
    };
    for (const Case& c : cases) {
        // No row expects this kind, so a feature that is taken without its kind being written
        // fails below.
        GroundCheckFilters kind = MISCELLANEOUS;
        EXPECT_EQ(GroundCheckManagerStandIn::hazardKind(*feature(c.classCode, c.attributes), p, kind), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
}

TEST(GroundCheckManagerStandIn, SearchesTheFixtureAndFilters)
{
    auto engine = std::make_shared<platform::SdkEngine>(std::make_shared<platform::SdkCallLog>());
    engine->setFixture(platform::ChartFixture::harbourFixture());
    GroundCheckManagerStandIn manager(engine);
    // Shared and changed in place: the second search passes the same object with another polygon.
    auto p = std::make_shared<GroundingCheckParameters>();
    p->safetyDepth = 10.0;
    p->safetyContour = 11.0;
    p->safetyHeight = 20.0;
    // A box round the rock "Kvitskjaer" and the overhead cable's middle.
    p->polygon = {{59.857, 10.708}, {59.859, 10.708}, {59.859, 10.709}, {59.857, 10.709}, {59.857, 10.708}};
    std::shared_ptr<IGroundingCheckResults> out;
    ASSERT_TRUE(manager.processGroundingCheck(p, out));
    std::vector<std::shared_ptr<IChartObject>> objects;
    ASSERT_TRUE(out->getObjects(objects));
    // Exactly one, so the box also has to keep the neighbouring features out.
    ASSERT_EQ(objects.size(), 1U);
    QVariant name;
    ASSERT_TRUE(objects.front()->getAttribute(116, name));
    EXPECT_EQ(name.toString(), "Kvitskjaer");
    // Works on the results already in hand, without a new search. The rock is a navigational
    // hazard, so switching that kind off empties the list.
    out->applyFilters({{NAVIGATIONAL_HAZARDS, false}});
    // `objects` still held the rock; that it ends up empty shows that getObjects replaces the
    // content of the vector rather than adding to it, and that an empty list is still a success.
    ASSERT_TRUE(out->getObjects(objects));
    EXPECT_TRUE(objects.empty());

    // The cable is a two-point line; a box on its middle finds it.
    p->polygon = {{59.8795, 10.694}, {59.8805, 10.694}, {59.8805, 10.696}, {59.8795, 10.696}};
    // This polygon does not repeat its first corner at the end, as the one before did; the search
    // takes either form.
    ASSERT_TRUE(manager.processGroundingCheck(p, out));
    ASSERT_TRUE(out->getObjects(objects));
    // The cable is a navigational hazard too, and it is found although that kind was switched off
    // before: filters belong to one result object and do not carry over to the next search.
    ASSERT_EQ(objects.size(), 1U);
    int classCode = 0;
    ASSERT_TRUE(objects.front()->getClassCode(classCode));
    EXPECT_EQ(classCode, 21);
    EXPECT_EQ(objects.front()->getGeometryKind(), 2);
    std::wstring text;
    EXPECT_TRUE(platform::S57DictionaryStandIn().getObjectName(objects.front(), text));
    EXPECT_EQ(text, L"Cable, overhead");

    // Makes the next call of this name fail. `out` still holds the last result at this point, so
    // the check below shows that a failed search clears it.
    manager.failNext("processGroundingCheck");
    EXPECT_FALSE(manager.processGroundingCheck(p, out));
    EXPECT_FALSE(out);
}

TEST(GroundCheckManagerStandIn, ZonesOfConfidenceFromTheQualityAreas)
{
    auto engine = std::make_shared<platform::SdkEngine>(std::make_shared<platform::SdkCallLog>());
    engine->setFixture(platform::ChartFixture::harbourFixture());
    GroundCheckManagerStandIn manager(engine);
    std::shared_ptr<IChartObject> zone;
    int catzoc = -1;
    ASSERT_TRUE(manager.getZoneOfConfidence({59.85, 10.70}, zone, catzoc));
    EXPECT_EQ(catzoc, 2);
    EXPECT_TRUE(zone);
    ASSERT_TRUE(manager.getZoneOfConfidence({59.92, 10.70}, zone, catzoc));
    EXPECT_EQ(catzoc, 3);
    // Reset because it still holds the 3 of the call before. A position outside the quality areas
    // must leave the number untouched but clear the zone.
    catzoc = -1;
    EXPECT_FALSE(manager.getZoneOfConfidence({10.0, 10.0}, zone, catzoc));
    EXPECT_EQ(catzoc, -1);
    EXPECT_FALSE(zone);
}


// A fixture of one rock area and one overhead cable, both at `lon` (either may straddle the
// antimeridian), moved `shift` degrees north.
std::shared_ptr<const platform::ChartFixture> crossingFixture(double lon, double shift)
{
    // Writes one [latitude, longitude] pair as JSON text, offset from the centre at latitude -17
    // plus `shift`.
    const auto at = [&](double dLat, double dLon) {
        double l = lon + dLon;
        // Brings the longitude back into the range of -180 to 180: with lon 180 and an offset of
        // 0.002, 180.002 becomes -179.998, so the shape gets corners on both sides of the
        // antimeridian. One turn is enough for these small offsets.
        l = l > 180.0 ? l - 360.0 : (l < -180.0 ? l + 360.0 : l);
        return QString("[%1, %2]").arg(-17.0 + shift + dLat, 0, 'f', 6).arg(l, 0, 'f', 6);
    };
    // Both features are hazards under the values used below: depth 2 against 10, clearance 5
    // against 20. A search that finds both therefore counts 2. The first arg() call fills %1 to
    // %4, the second %5 and %6.
    const QString json = QString(R"({"cells": [{"name": "X", "dataset": "X", "bbox": [-18, -180, -16, 180], "scale": 45000}],
        "features": [
          {"id": 1, "cell": "X", "class": "OBSTRN", "area": [[%1, %2, %3, %4]], "attributes": {"VALSOU": 2.0}},
          {"id": 2, "cell": "X", "class": "CBLOHD", "line": [%5, %6], "attributes": {"VERCLR": 5.0}}]})")
                             .arg(at(-0.001, -0.002), at(-0.001, 0.002), at(0.001, 0.002), at(0.001, -0.002))
                             .arg(at(0.0015, -0.003), at(0.0015, 0.003));
    QString error;
    auto fixture = platform::ChartFixture::fromJson(json.toUtf8(), error);
    EXPECT_TRUE(fixture) << error.toStdString();
    return fixture;
}

// Searched again and again from either side of the antimeridian, and after the fixture is
// replaced by one with the same features elsewhere: each search finds what lies in its area.
TEST(GroundCheckManagerStandIn, RepeatedSearchesAcrossTheAntimeridianAndAFixtureChange)
{
    auto engine = std::make_shared<platform::SdkEngine>(std::make_shared<platform::SdkCallLog>());
    GroundCheckManagerStandIn manager(engine);
    auto p = std::make_shared<GroundingCheckParameters>();
    p->safetyDepth = 10.0;
    p->safetyHeight = 20.0;
    // From 0.003 degrees south of the fixture's centre to 0.003 north of it, which takes in the
    // cable at 0.0015 north. West may be the larger number: box(179.999, -179.9905) crosses the
    // antimeridian and is 0.0105 degrees wide.
    const auto box = [](double west, double east) {
        return std::vector<QGeoCoordinate>{{-17.003, west}, {-16.997, west}, {-16.997, east}, {-17.003, east}};
    };
    const auto found = [&](const std::vector<QGeoCoordinate>& area) {
        p->polygon = area;
        std::shared_ptr<IGroundingCheckResults> out;
        std::vector<std::shared_ptr<IChartObject>> objects;
        // Stops at the first failure, so a null result is not used; the count is then 0.
        EXPECT_TRUE(manager.processGroundingCheck(p, out) && out && out->getObjects(objects));
        return objects.size();
    };
    struct Case {
        const char* name;
        double lon;
        std::vector<QGeoCoordinate> area;
        size_t count;
    };
    // At lon 180 the cable reaches from 179.997 to -179.997 and the rock from 179.998 to -179.998.
    // A box from 179.999 to 179.9995 therefore meets both, and one ending at 179.99 meets neither.
    // At -179.99 the rock begins at -179.992, before the box that ends at -179.9905.
    const Case cases[] = {
        {"straddling, searched from the east", 180.0, box(179.999, 179.9995), 2},
        {"straddling, searched from the west", 180.0, box(-179.9995, -179.999), 2},
        {"straddling, searched from the east edge", 180.0, box(179.9, 179.99), 0},
        {"in the west, searched from the east", -179.99, box(179.999, -179.9905), 2},
        {"in the west, searched across it", -179.99, box(-179.9905, -179.9895), 2},
        {"off Norway", 10.7, box(10.699, 10.701), 2},
        {"off Norway, searched beside it", 10.7, box(10.71, 10.72), 0},
    };
    // The second round lets the first row follow the last one, so each row is also searched after
    // fixtures at other longitudes have been in place.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The new fixture has the same ids as the one before, so the ids cannot tell that the
            // features have moved.
            engine->setFixture(crossingFixture(c.lon, 0.0));
            EXPECT_EQ(found(c.area), c.count);
            // Nothing has changed since the line above, so a repeated search must give the same
            // count.
            EXPECT_EQ(found(c.area), c.count);
            // The same features a mile further north: no longer in the area.
            engine->setFixture(crossingFixture(c.lon, 0.02));
            // The rock now starts at -16.981, north of the box's upper edge at -16.997. Anything
            // still held from the fixture before would give 2 here.
            EXPECT_EQ(found(c.area), 0U);
        }
    }
}

// A search area with a corrupt longitude ends, finding nothing there, instead of stepping it
// a turn at a time for ever.
TEST(GroundCheckManagerStandIn, ASearchAreaFarOutInLongitudeEnds)
{
    auto engine = std::make_shared<platform::SdkEngine>(std::make_shared<platform::SdkCallLog>());
    engine->setFixture(crossingFixture(10.7, 0.0));
    GroundCheckManagerStandIn manager(engine);
    auto p = std::make_shared<GroundingCheckParameters>();
    p->safetyDepth = 10.0;
    p->safetyHeight = 20.0;
    // Infinity does not change when 360 is taken off, and neither does 1e300, where neighbouring
    // doubles lie far more than 360 apart. -1e18 does move, but would need some 2.8e15 turns to
    // come into range, and from the negative side.
    for (const double far : {std::numeric_limits<double>::infinity(), 1e300, -1e18}) {
        // Set afterwards: the coordinate's constructor would make a longitude beyond 180 no number.
        QGeoCoordinate corrupt(-17.003, 10.699);
        corrupt.setLongitude(far);
        p->polygon = {corrupt, {-16.997, 10.699}, {-16.997, 10.701}, {-17.003, 10.701}};
        std::shared_ptr<IGroundingCheckResults> out;
        // The answer is not looked at: what counts is that the call returns.
        manager.processGroundingCheck(p, out);
    }
}

} // namespace
