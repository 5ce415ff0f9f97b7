/*
 * Feeds hand-built check results to a route hazards model and reads back its rows, roles and reset
 * signals. The hazards are real objects of the chart fixture, and their row texts depend on the
 * S-57 dictionary of the started application. That application is started once and shared by the
 * tests, while each test gets a new, empty model. A test that hides a manager or the main scene
 * therefore has to bring it back itself.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RouteHazardsModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "app/App.h"
#include "SdkEngine.h"
#include "SdkManagerStandIn.h"
#include "StartedApplication.h"
#include "chart/ChartFixture.h"
#include "chart/ChartObjectStandIn.h"
#include "managers/DictionariesStandIn.h"
#include "scene/SdkScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::RouteHazardsModel;
using HazardsRoles = RouteHazardsModel::Roles;

namespace {

// The first feature of the bundled harbour chart with that S-57 acronym.
std::shared_ptr<IChartObject> feature(const QString& acronym)
{
    for (const auto& object : platform::ChartFixture::harbourFixture()->features()) {
        if (object->data().acronym == acronym) {
            return object;
        }
    }
    // This records a failure without leaving the function, so the caller still receives a null
    // pointer and the test runs on with it.
    ADD_FAILURE() << "no " << acronym.toStdString() << " in the harbour chart";
    return nullptr;
}

class RouteHazardsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    // The application and its log outlive a test, so the log is emptied here. Otherwise a check
    // for an error line could pass on a line from an earlier test.
    void SetUp() override { app->logger->clear(); }
    // Runs also when an ASSERT ends a test early, so a dictionary switched off there is available
    // again for the next one.
    void TearDown() override { app->sdk->sdkManager()->dictionaries()->setS57DictionaryAvailable(true); }

    QString text(int row) const { return model.data(model.index(row, 0), HazardsRoles::nameRole).toString(); }
    bool located(int row) const { return model.data(model.index(row, 0), HazardsRoles::coordRole).toBool(); }
    // A distance mark, whose class the dictionary does not describe, then the anchorage area.
    static std::shared_ptr<WaypointCheckResult> twoHazards()
    {
        auto result = std::make_shared<WaypointCheckResult>();
        // The order matters to the tests: the mark without a row comes first, so row 0 of the
        // model stands for hazards[1], not hazards[0].
        result->hazards = {feature("DISMAR"), feature("ACHARE")};
        result->status = 2;
        return result;
    }

    static ecs_test::StartedApplication* app;
    RouteHazardsModel model;
    // Declared after the model it watches, so it is destroyed before it. Fatal mode ends the
    // process as soon as the model breaks the item model contract.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

ecs_test::StartedApplication* RouteHazardsModelTest::app = nullptr;

TEST_F(RouteHazardsModelTest, OnlyDescribedHazardsGetARowThenTheFaults)
{
    auto result = twoHazards();
    result->beyond85 = true;
    model.setWaypointCheckResults(result);
    // Two hazards and one fault go in, but the distance mark gets no row: 2 - 1 + 1 = 2.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(0), "ACHARE: Anchorage area");
    EXPECT_TRUE(located(0));
    EXPECT_EQ(text(1), QString::fromUtf8("The route passes beyond 85° latitude"));
    EXPECT_FALSE(located(1));
    EXPECT_EQ(model.columnCount(), 6);
    // The table is flat, so a valid index used as a parent has neither columns nor rows.
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    // Every column answers the same roles; other roles and rows answer nothing.
    EXPECT_EQ(model.data(model.index(0, 5), HazardsRoles::nameRole).toString(), text(0));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    // Row 2 is one past the end, as the rows are 0 and 1.
    EXPECT_FALSE(model.data(model.index(2, 0), HazardsRoles::nameRole).isValid());
    EXPECT_EQ(model.roleNames().value(HazardsRoles::nameRole), "nameRole");
    EXPECT_EQ(model.roleNames().value(HazardsRoles::coordRole), "coordRole");
}

TEST_F(RouteHazardsModelTest, TheFaultsComeInTheirOrder)
{
    auto result = std::make_shared<WaypointCheckResult>();
    result->xtdGreaterThanMinDistance = true;
    result->beyond85 = true;
    result->incorrectGeometry = true;
    model.setWaypointCheckResults(result);
    // There are no hazards in this result, so the faults start at row 0.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0), "Incorrect geometry");
    EXPECT_EQ(text(1), QString::fromUtf8("The route passes beyond 85° latitude"));
    EXPECT_EQ(text(2), "XTD is greater than minimum distance to hazards");
}

TEST_F(RouteHazardsModelTest, NothingFoundOrNoResultIsAnEmptyTable)
{
    model.setWaypointCheckResults(twoHazards());
    ASSERT_EQ(model.rowCount(), 1);
    model.setWaypointCheckResults(std::make_shared<WaypointCheckResult>());
    EXPECT_EQ(model.rowCount(), 0);
    // Filled again so that the null result has a row to remove; straight after the empty result
    // the count would be 0 anyway.
    model.setWaypointCheckResults(twoHazards());
    model.setWaypointCheckResults(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RouteHazardsModelTest, WithoutTheS57DictionaryTheResetStillEnds)
{
    model.setWaypointCheckResults(twoHazards());
    ASSERT_EQ(model.rowCount(), 1);
    app->sdk->sdkManager()->dictionaries()->setS57DictionaryAvailable(false);
    // The spies are made after the first fill and so count just the resets that follow.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto result = twoHazards();
    result->beyond85 = true;
    model.setWaypointCheckResults(result);
    EXPECT_TRUE(app->logger->contains("s57 dictionary is nullptr"));
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    // The fault gets no row either, although its text needs no dictionary entry, and the earlier
    // row is gone.
    EXPECT_EQ(model.rowCount(), 0);

    app->sdk->sdkManager()->setManagerAvailable("Dictionaries", false);
    model.setWaypointCheckResults(result);
    // Switched back right after the call and before the checks, because TearDown restores the
    // dictionary but not the manager.
    app->sdk->sdkManager()->setManagerAvailable("Dictionaries", true);
    EXPECT_TRUE(app->logger->contains("dictionaries is nullptr"));
    // The spy was not cleared, so this is the sum of both calls: one reset each.
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RouteHazardsModelTest, OnlyAHazardRowCentresTheChartOnItsFirstPoint)
{
    auto result = twoHazards();
    result->incorrectGeometry = true;
    model.setWaypointCheckResults(result);
    // Row 0 is the anchorage area and row 1 the geometry fault.
    ASSERT_EQ(model.rowCount(), 2);
    auto scene = app->sdk->scene("main");
    const QGeoCoordinate away(59.95, 10.80);
    ASSERT_TRUE(scene->setSceneCenter(away));
    // Row 1 is a fault without a position, -1 lies before the table and 2 just past its end. The
    // centre set above has to survive all three.
    for (int row : {1, -1, 2}) {
        model.centerMapToHazard(row);
        QGeoCoordinate centre;
        ASSERT_TRUE(scene->getSceneCenter(centre));
        EXPECT_NEAR(centre.latitude(), away.latitude(), 1e-9) << row;
        EXPECT_NEAR(centre.longitude(), away.longitude(), 1e-9) << row;
    }
    std::vector<QGeoCoordinate> points;
    ASSERT_TRUE(result->hazards[1]->getCoordinates(points));
    // With a single point the test could not tell the first point from another one.
    ASSERT_GT(points.size(), 1u);
    model.centerMapToHazard(0);
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), points.front().latitude(), 1e-9);
    EXPECT_NEAR(centre.longitude(), points.front().longitude(), 1e-9);

    // Without the main scene the error line names the operation, and the chart stays.
    QQuickItem* item = App::GetInstance()->GetGui()->getWindow(0)->findChild<QQuickItem*>("main");
    ASSERT_NE(item, nullptr);
    // The scene is found through this object name, so renaming the item hides it without
    // destroying it.
    item->setObjectName("hidden for the test");
    // The call before left the chart on the hazard, so it is moved away again; otherwise a wrong
    // move would not show.
    ASSERT_TRUE(scene->setSceneCenter(away));
    model.centerMapToHazard(0);
    // Named back before the checks below, so that one of them failing cannot leave the shared
    // application without its main scene.
    item->setObjectName("main");
    EXPECT_TRUE(app->logger->contains("centerMapToHazard() main scene is nullptr"));
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), away.latitude(), 1e-9);
}

} // namespace
