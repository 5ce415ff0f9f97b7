/*
 * Feeds made-up chart objects through the grounding check and checks how the alert model turns
 * them into AlertHazard entries and highlights them on the main scene. hazard() builds an object,
 * found() makes the check hold a given set, and hazards() reads the result back from the model.
 * The application is started once and shared by the tests.
 */
#include <gtest/gtest.h>

#include "GUI/Alerts/AlertHazard.h"
#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GuiBase.h"
#include "GroundingCheck/GroundingCheck.h"
#include "SensorRoad.h"
#include "chart/ChartObjectStandIn.h"
#include "managers/GroundingCheckResultsStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::GroundingCheck;
using velmora::ecs::gui::AlertHazard;
using velmora::ecs::gui::AlertModel;
using platform::ChartObjectStandIn;

namespace {

class AlertHazardsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->groundingCheck() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }

    static AlertModel* model() { return App::GetInstance()->GetGui()->m_alertModel; }
    static GroundingCheck* check() { return dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck()); }
    // Null if there is no main scene or if it is of another type, so callers check it before use.
    static platform::SdkScene* mainScene()
    {
        IScene* item = App::GetInstance()->GetGui()->getScene("main");
        return item == nullptr ? nullptr : dynamic_cast<platform::SdkScene*>(item->getSDKScene());
    }
    static std::shared_ptr<IChartObject> hazard(int classCode, std::map<int, QVariant> attributes)
    {
        // Counts on across tests, so no two hazards share an identity. The point at 0.005, 0.005
        // lies inside the 0.01 degree square that found() passes.
        static uint64_t identity = 2000000;
        ChartObjectStandIn::Data data;
        data.identity = ++identity;
        data.classCode = classCode;
        data.geometry = ChartObjectStandIn::Point;
        data.rings = {{QGeoCoordinate(0.005, 0.005)}};
        data.attributes = std::move(attributes);
        return std::make_shared<ChartObjectStandIn>(data);
    }
    // The check's alert objects are exactly these, in this order.
    static void found(const std::vector<std::shared_ptr<IChartObject>>& objects)
    {
        // Lets running jobs finish first, so that a late result cannot replace the objects set
        // here.
        check()->waitForJobs();
        std::vector<platform::GroundingCheckResultsStandIn::Entry> entries;
        for (const auto& o : objects) {
            entries.emplace_back(o, NAVIGATIONAL_HAZARDS);
        }
        ASSERT_TRUE(check()->processAlertHazards(
            {{0.0, 0.0}, {0.01, 0.0}, {0.01, 0.01}, {0.0, 0.01}, {0.0, 0.0}},
            std::make_shared<platform::GroundingCheckResultsStandIn>(std::move(entries))));
        ASSERT_EQ(check()->alertObjects().size(), objects.size());
    }
    static std::vector<AlertHazard> hazards()
    {
        std::vector<AlertHazard> out;
        for (const QVariant& v : model()->getAlertHazards()) {
            // value() gives a default AlertHazard for a foreign type, so a wrong type would
            // otherwise look like an empty hazard.
            EXPECT_EQ(v.userType(), qMetaTypeId<AlertHazard>());
            out.push_back(v.value<AlertHazard>());
        }
        return out;
    }

    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* AlertHazardsTest::road = nullptr;

// The objects go in with levels 4, 1 and none, and come out sorted as 0, 1, 4. The level is read
// from attribute 56004, as a number or as text, and counts as 0 when missing.
TEST_F(AlertHazardsTest, NamesInfoAndLevels)
{
    // 153 is named by the dictionary; 8195 is the engine's own class, which it cannot name.
    const auto rock = hazard(153, {{116, "Kvitskjaer"}, {56004, 4}, {300, ""}, {102, "Awash at low water"}});
    const auto own = hazard(8195, {{116, "Mooring post"}, {56004, "1"}, {300, "Fortøyningspæl"}});
    const auto bare = hazard(8195, {});
    found({rock, own, bare});
    const auto list = hazards();
    ASSERT_EQ(list.size(), 3U);
    // Levels 0, 1, 4 in that order.
    EXPECT_EQ(list[0].alertPriority, 0);
    EXPECT_TRUE(list[0].name.isEmpty());
    EXPECT_TRUE(list[0].info.isEmpty());
    EXPECT_EQ(list[1].alertPriority, 1);
    EXPECT_EQ(list[1].name, "Mooring post");
    EXPECT_EQ(list[1].info, QString::fromUtf8("Fortøyningspæl"));
    EXPECT_EQ(list[2].alertPriority, 4);
    EXPECT_EQ(list[2].name, "Underwater rock / awash rock"); // the dictionary wins over 116
    EXPECT_EQ(list[2].info, "Awash at low water");           // 300 empty: 102
    EXPECT_EQ(list[2].chartObject, rock);
    ASSERT_EQ(list[2].geometry.size(), 1U);
    for (const auto& h : list) {
        EXPECT_TRUE(h.className.isEmpty());
    }
}

// With one hazard the valid index is 0. Index 1 is tried first, while nothing is highlighted, so a
// wrong highlight would show.
TEST_F(AlertHazardsTest, HighlightOnTheMainScene)
{
    const auto rock = hazard(153, {{56004, 2}});
    found({rock});
    ASSERT_EQ(hazards().size(), 1U);
    ASSERT_NE(mainScene(), nullptr);
    model()->highlightHazard(1); // the row count: nothing
    EXPECT_FALSE(mainScene()->highlighted());
    model()->highlightHazard(0);
    EXPECT_EQ(mainScene()->highlighted(), rock);
    model()->clearHighlightHazard();
    EXPECT_FALSE(mainScene()->highlighted());
}

} // namespace
