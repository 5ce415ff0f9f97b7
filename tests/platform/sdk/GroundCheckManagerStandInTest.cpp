#include <gtest/gtest.h>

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

std::shared_ptr<ChartObjectStandIn> feature(int classCode, std::map<int, QVariant> attributes)
{
    ChartObjectStandIn::Data data;
    data.identity = 1;
    data.classCode = classCode;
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
        GroundCheckFilters kind;
    };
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
    ASSERT_EQ(objects.size(), 1U);
    QVariant name;
    ASSERT_TRUE(objects.front()->getAttribute(116, name));
    EXPECT_EQ(name.toString(), "Kvitskjaer");
    out->applyFilters({{NAVIGATIONAL_HAZARDS, false}});
    ASSERT_TRUE(out->getObjects(objects));
    EXPECT_TRUE(objects.empty());

    // The cable is a two-point line; a box on its middle finds it.
    p->polygon = {{59.8795, 10.694}, {59.8805, 10.694}, {59.8805, 10.696}, {59.8795, 10.696}};
    ASSERT_TRUE(manager.processGroundingCheck(p, out));
    ASSERT_TRUE(out->getObjects(objects));
    ASSERT_EQ(objects.size(), 1U);
    int classCode = 0;
    ASSERT_TRUE(objects.front()->getClassCode(classCode));
    EXPECT_EQ(classCode, 21);
    EXPECT_EQ(objects.front()->getGeometryKind(), 2);
    std::wstring text;
    EXPECT_TRUE(platform::S57DictionaryStandIn().getObjectName(objects.front(), text));
    EXPECT_EQ(text, L"Cable, overhead");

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
    catzoc = -1;
    EXPECT_FALSE(manager.getZoneOfConfidence({10.0, 10.0}, zone, catzoc));
    EXPECT_EQ(catzoc, -1);
    EXPECT_FALSE(zone);
}

} // namespace
