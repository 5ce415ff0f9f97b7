#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/ObjectInfo/ObjInfoTreeModel.h"
#include "GUI/StateMachine/StateMachine.h"
#include "SdkManagerStandIn.h"
#include "chart/ChartCellStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "support/ChartWindowFixture.h"
#include "support/RecordingManualUpdatePickClient.h"
#include "support/RecordingObjectInfoClient.h"
#include "utils/ecsUtils.h"

using velmora::ecs::gui::VLMWindow;

namespace {

// The object inspector and the manual-update pick: a left click on the main chart becomes a
// query of the chart engine over the pick square, handed to a panel model.
class ChartQueryStatesTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        gui->setObjectInfoClient(&info);
        gui->setManualUpdatePickClient(&history);
    }
    void TearDown() override
    {
        if (gui) {
            gui->setObjectInfoClient(nullptr);
            gui->setManualUpdatePickClient(nullptr);
        }
        ecs_test::ChartWindowFixture::TearDown();
    }
    QGeoCoordinate geo(const QPointF& p)
    {
        const QPointF g = geoAt(*main, p);
        return QGeoCoordinate(g.y(), g.x());
    }
    void enter(int state)
    {
        window->activateState(state);
        ASSERT_EQ(window->getCurrentStateType(), state);
    }

    std::shared_ptr<platform::SdkScene> main;
    ecs_test::RecordingObjectInfoClient info;
    ecs_test::RecordingManualUpdatePickClient history;
};

TEST_F(ChartQueryStatesTest, AnInspectionOfAnEmptyAreaStillHandsTheClickPosition)
{
    enter(6);
    ObjectInspectorInfo answer;
    answer.position = QGeoCoordinate(1, 1); // the engine's position is not the one shown
    sdk->sdkManager()->sencManager()->setObjectInfoAnswer(true, answer);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
    ASSERT_EQ(info.infos.size(), 1u);
    EXPECT_LT(info.infos[0].position.distanceTo(geo(QPointF(300, 200))), 1.0);
    EXPECT_TRUE(info.infos[0].cells.empty());
    EXPECT_TRUE(info.infos[0].features.empty());
}

TEST_F(ChartQueryStatesTest, AFalseAnswerLeavesTheTreeAlone)
{
    enter(6);
    sdk->sdkManager()->sencManager()->setObjectInfoAnswer(false, {});
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(info.infos.empty());
    EXPECT_EQ(logger->count("failed to get object inspector info"), 1);
}

TEST_F(ChartQueryStatesTest, TheInspectorIgnoresTheOverviewAndOpensTheRadialMenuOnARightClick)
{
    enter(6);
    QSignalSpy radial(window, &VLMWindow::openRadialMenu);
    const unsigned queries = sdk->sdkManager()->sencManager()->objectInfoQueries();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(sdk->sdkManager()->sencManager()->objectInfoQueries(), queries);
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 200));
    EXPECT_EQ(radial.count(), 1);
    EXPECT_TRUE(info.infos.empty());
}

TEST_F(ChartQueryStatesTest, TheManualUpdatePickHandsTheObjectsUnderTheClick)
{
    MU::MasterObject near;
    near.featureId = 11;
    near.geometry.points = {geo(QPointF(302, 198))};
    MU::MasterObject far;
    far.featureId = 12;
    far.geometry.points = {geo(QPointF(100, 100))};
    sdk->sdkManager()->manualUpdateManager()->seedObjects({near, far});
    enter(13);
    QSignalSpy radial(window, &VLMWindow::openRadialMenu);
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_TRUE(history.calls.empty());
    EXPECT_EQ(radial.count(), 0);

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
    ASSERT_EQ(history.calls.size(), 1u);
    ASSERT_EQ(history.calls[0].size(), 1u);
    EXPECT_EQ(history.calls[0][0].featureId, 11);

    // Open water: the manager answers false and the history keeps its objects.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(450, 400));
    EXPECT_EQ(history.calls.size(), 1u);
    EXPECT_EQ(logger->count("failed to pick objects to update"), 1);
}

TEST_F(ChartQueryStatesTest, TheRootsOwnTreeListsWhatTheChartHoldsUnderTheClick)
{
    // The tree the root installed when it created it, in place of the recording client.
    auto* tree = gui->findChild<velmora::ecs::gui::ObjInfoTreeModel*>();
    ASSERT_NE(tree, nullptr);
    gui->setObjectInfoClient(tree);
    QSignalSpy opened(tree, &velmora::ecs::gui::ObjInfoTreeModel::openObjectInfo);
    enter(6);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
    ASSERT_EQ(opened.count(), 1);
    const QGeoCoordinate clicked = geo(QPointF(300, 200));
    EXPECT_EQ(tree->coordinates(), velmora::ecs::ecsUtils::latToStr(clicked.latitude()) + " " +
                                       velmora::ecs::ecsUtils::lonToStr(clicked.longitude()));
    // The fixture's cells and features under the pick square.
    EXPECT_GT(tree->rowCount(tree->getMapNodeIndex()), 0);
    EXPECT_GT(tree->rowCount(tree->getObjectsNodeIndex()), 0);
    EXPECT_FALSE(tree->data(tree->index(0, 0, tree->getMapNodeIndex()), 257).toString().isEmpty());
}

TEST_F(ChartQueryStatesTest, TheRootsOwnHistoryShowsExactlyTheObjectsPickedUnderTheClick)
{
    velmora::ecs::gui::ManualUpdates controller;
    auto* history = controller.getManualUpdatesHistoryTreeModel();
    ASSERT_NE(history, nullptr);
    gui->setManualUpdatePickClient(history);
    platform::ChartCellStandIn::Data data;
    data.name = "NO5F1234";
    data.dataset = "NO5F1234";
    auto cell = std::make_shared<platform::ChartCellStandIn>(data);
    MU::MasterObject near;
    near.className = L"WRECKS";
    near.cell = cell;
    near.geometry.points = {geo(QPointF(302, 198))};
    MU::MasterObject far = near;
    far.className = L"BOYLAT";
    far.geometry.points = {geo(QPointF(100, 100))};
    sdk->sdkManager()->manualUpdateManager()->seedObjects({near, far});
    enter(13);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
    ASSERT_EQ(history->rowCount(), 1);
    const QModelIndex cellRow = history->index(0, 0);
    EXPECT_EQ(history->data(cellRow, 257).toString(), "NO5F1234");
    ASSERT_EQ(history->rowCount(cellRow), 1);
    EXPECT_EQ(history->data(history->index(0, 0, cellRow), 257).toString(), "WRECKS");
    gui->setManualUpdatePickClient(nullptr);
}

} // namespace
