#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/EditGeometryState.h"
#include "layers/GeometryEditLayerStandIn.h"
#include "support/ChartWindowFixture.h"
#include "support/RecordingManualUpdateGeometryClient.h"
#include "support/RecordingSarGeometryClient.h"
#include "utils/ecsUtils.h"

using velmora::ecs::gui::EditGeometryState;
using velmora::ecs::gui::VLMWindow;

namespace {

class EditGeometryStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        layer = dynamic_cast<platform::GeometryEditLayerStandIn*>(main->layer(11));
        ASSERT_NE(layer, nullptr);
        gui->setSarGeometryClient(&sar);
        gui->setManualUpdateGeometryClient(&editor);
    }
    void TearDown() override
    {
        if (gui) {
            gui->setSarGeometryClient(nullptr);
            gui->setManualUpdateGeometryClient(nullptr);
        }
        ecs_test::ChartWindowFixture::TearDown();
    }
    void start(int mode, const std::vector<QPoint>& points = {})
    {
        layer->setEditMode(mode);
        std::vector<QGeoCoordinate> geos;
        for (const QPoint& p : points) {
            geos.push_back(geo(p));
        }
        layer->setGeometryObject(geos);
        window->activateState(11);
        ASSERT_EQ(window->getCurrentStateType(), 11);
    }
    QGeoCoordinate geo(const QPointF& p)
    {
        const QPointF g = geoAt(*main, p);
        return QGeoCoordinate(g.y(), g.x());
    }
    std::vector<QGeoCoordinate> points() const
    {
        std::vector<QGeoCoordinate> out;
        layer->getPoints(out);
        return out;
    }
    void click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, {}, at);
    }

    std::shared_ptr<platform::SdkScene> main;
    platform::GeometryEditLayerStandIn* layer = nullptr;
    ecs_test::RecordingSarGeometryClient sar;
    ecs_test::RecordingManualUpdateGeometryClient editor;
};

TEST(NearestSegment, APointGoesAfterTheNearestSegmentOfTheClosedRing)
{
    // A square of one degree; segment i runs from point i to i + 1, the last one closes it.
    const QGeoCoordinate a(0, 0), b(0, 1), c(1, 1), d(1, 0);
    struct Case {
        const char* what;
        std::vector<QGeoCoordinate> ring;
        QGeoCoordinate click;
        int index;
    };
    const Case cases[] = {
        {"no point", {}, QGeoCoordinate(0.5, 0.5), -1},
        {"one point", {a}, QGeoCoordinate(0.5, 0.5), 0},
        {"near the first segment", {a, b, c, d}, QGeoCoordinate(-0.1, 0.5), 1},
        {"near the third segment", {a, b, c, d}, QGeoCoordinate(1.1, 0.5), 3},
        {"near the closing segment", {a, b, c, d}, QGeoCoordinate(0.5, -0.1), 4},
        {"equally near two: the earlier", {a, b, c, d}, QGeoCoordinate(-0.2, 1.2), 1},
        {"a repeated point first", {a, a, b, c, d}, QGeoCoordinate(1.1, 0.5), 4},
        {"a repeated point nearest", {a, a, b, c, d}, QGeoCoordinate(-0.01, -0.01), 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(EditGeometryState::caclNearestPoint(k.ring, k.click), k.index) << k.what;
    }
}

TEST_F(EditGeometryStateTest, ModeZeroReplacesItsPointAndEveryClickSends)
{
    start(0);
    click(QPoint(200, 200));
    click(QPoint(300, 250));
    const auto now = points();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_LT(now[0].distanceTo(geo(QPointF(300, 250))), 1.0);
    ASSERT_EQ(sar.geometries.size(), 2u);
    ASSERT_EQ(editor.geometries.size(), 2u);
    EXPECT_EQ(editor.geometries[1].size(), 1);
}

TEST_F(EditGeometryStateTest, AnAreaAppendsTwiceThenInsertsAfterTheNearestSegment)
{
    start(2);
    click(QPoint(100, 100));
    click(QPoint(300, 100));
    // Both segments of the two-point ring are equally near: the earlier takes the point.
    click(QPoint(300, 300));
    // Of A, C, B the closing segment B-A is nearest: appended.
    click(QPoint(200, 80));
    // Nearest the segment A-C.
    click(QPoint(190, 210));
    const auto now = points();
    ASSERT_EQ(now.size(), 5u);
    const QPoint expected[] = {{100, 100}, {190, 210}, {300, 300}, {300, 100}, {200, 80}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_LT(now[i].distanceTo(geo(QPointF(expected[i]))), 1.0) << i;
    }
}

TEST_F(EditGeometryStateTest, ACircleMovesItsRimWhereverTheClickIs)
{
    start(4, {QPoint(200, 200), QPoint(250, 200)});
    layer->setBoundary({geo(QPointF(150, 250)), geo(QPointF(260, 150))});
    click(QPoint(400, 300)); // outside the boundary
    const auto now = points();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_LT(now[1].distanceTo(geo(QPointF(400, 300))), 1.0);
}

TEST_F(EditGeometryStateTest, AClickOnTheBoundaryEdgeIsRefusedButStillSends)
{
    start(2);
    const QPoint edge(300, 100);
    layer->setBoundary({geo(QPointF(100, 300)), geo(QPointF(edge))});
    click(edge);
    EXPECT_TRUE(points().empty());
    EXPECT_EQ(sar.geometries.size(), 1u);
    click(QPoint(200, 200));
    EXPECT_EQ(points().size(), 1u);
}

TEST_F(EditGeometryStateTest, AHandleClickAddsNothingAndAHandleDragIsClampedIntoTheBoundary)
{
    start(2, {QPoint(200, 200), QPoint(250, 200)});
    layer->setBoundary({geo(QPointF(100, 300)), geo(QPointF(300, 100))});
    click(QPoint(200, 200));
    EXPECT_EQ(points().size(), 2u);
    EXPECT_TRUE(sar.geometries.empty()) << "a click on a handle sends nothing";

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(250, 200));
    QTest::mouseMove(window, QPoint(280, 200));
    QTest::mouseMove(window, QPoint(400, 200));
    screenshot("search-area-handle-dragged-against-its-boundary");
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(400, 200));
    const auto now = points();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_DOUBLE_EQ(now[1].longitude(), geo(QPointF(300, 100)).longitude()) << "on the east edge";
    EXPECT_GE(sar.geometries.size(), 2u);
}

TEST_F(EditGeometryStateTest, DeleteOnAHandleRemovesItsPointAndLeavingWithdrawsTheButton)
{
    start(2, {QPoint(200, 200), QPoint(250, 200), QPoint(250, 250)});
    QSignalSpy shown(window, &VLMWindow::showCustomButton);
    click(QPoint(400, 400), Qt::RightButton);
    EXPECT_EQ(shown.count(), 0);
    click(QPoint(250, 200), Qt::RightButton);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(1).toString(), QStringLiteral("Delete"));
    emit window->customButtonClicked();
    EXPECT_EQ(points().size(), 2u);
    EXPECT_EQ(sar.geometries.size(), 1u);

    click(QPoint(200, 200), Qt::RightButton);
    window->deactivateState();
    EXPECT_TRUE(points().empty()) << "leaving clears the layer";
    layer->setGeometryObject({geo(QPointF(10, 10)), geo(QPointF(20, 20))});
    emit window->customButtonClicked();
    EXPECT_EQ(points().size(), 2u) << "the withdrawn button deletes nothing";
}

// Only a two-corner boundary is a rectangle the state can test and clamp against; a boundary
// of one or three points admits no click, moves only a circle's rim and clamps no drag.
TEST_F(EditGeometryStateTest, ABoundaryOfOneOrThreePointsAdmitsNoClickAndClampsNoDrag)
{
    const std::vector<QGeoCoordinate> boundaries[] = {
        {geo(QPointF(100, 300))},
        {geo(QPointF(100, 300)), geo(QPointF(300, 100)), geo(QPointF(500, 300))},
    };
    struct Case {
        const char* what;
        int mode;
        std::vector<QPoint> before;
        std::vector<QPoint> after;
    };
    const Case cases[] = {
        {"a point", 0, {}, {}},
        {"a point replaced", 0, {QPoint(260, 260)}, {QPoint(260, 260)}},
        {"a line", 1, {QPoint(150, 150)}, {QPoint(150, 150)}},
        {"an area", 2, {QPoint(150, 150), QPoint(250, 150), QPoint(250, 250)},
         {QPoint(150, 150), QPoint(250, 150), QPoint(250, 250)}},
        {"a circle without its rim", 4, {QPoint(150, 150)}, {QPoint(150, 150)}},
        {"a circle's rim moves all the same", 4, {QPoint(150, 150), QPoint(180, 150)},
         {QPoint(150, 150), QPoint(200, 200)}},
    };
    for (const auto& boundary : boundaries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(boundary.size()) + " boundary points, " + c.what);
            start(c.mode, c.before);
            layer->setBoundary(boundary);
            const size_t sent = sar.geometries.size();
            click(QPoint(200, 200)); // inside what a rectangle of the first two points would be
            const auto now = points();
            ASSERT_EQ(now.size(), c.after.size());
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_LT(now[i].distanceTo(geo(QPointF(c.after[i]))), 1.0) << i;
            }
            EXPECT_EQ(sar.geometries.size(), sent + 1) << "the refused click still sends";
            window->deactivateState();
        }

        // A handle dragged far beyond every boundary point stays where it was let go.
        start(2, {QPoint(200, 200), QPoint(250, 200)});
        layer->setBoundary(boundary);
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(250, 200));
        QTest::mouseMove(window, QPoint(280, 200));
        QTest::mouseMove(window, QPoint(560, 380));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(560, 380));
        const auto dragged = points();
        ASSERT_EQ(dragged.size(), 2u);
        EXPECT_LT(dragged[1].distanceTo(geo(QPointF(560, 380))), 1.0) << boundary.size() << " boundary points";
        window->deactivateState();
    }
}

TEST_F(EditGeometryStateTest, OverviewAndMiddleClicksDoNothing)
{
    start(2);
    click(QPoint(700, 500));
    click(QPoint(200, 200), Qt::MiddleButton);
    EXPECT_TRUE(points().empty());
    EXPECT_TRUE(sar.geometries.empty());
}

TEST_F(EditGeometryStateTest, TheSarModelMayEndTheStateInsideTheHandOver)
{
    start(0);
    sar.onChange = [this] { window->deactivateState(); };
    click(QPoint(200, 200));
    EXPECT_EQ(window->getCurrentStateType(), 1);
    ASSERT_EQ(editor.geometries.size(), 1u);
    EXPECT_EQ(editor.geometries[0].size(), 1) << "the editor gets the points as they were sent";
    EXPECT_TRUE(points().empty());
}

// The object editor of a manual-update controller, installed as the root installs it, in
// place of the recording client: what is clicked on the chart becomes the object's points
// while its page is shown, and nothing while it is hidden.
TEST_F(EditGeometryStateTest, TheRootsOwnEditorTakesThePointsWhileItsPageIsShown)
{
    velmora::ecs::gui::ManualUpdates controller;
    gui->m_manualUpdates = &controller;
    auto* real = controller.getManualUpdatesObjectEditorModel();
    ASSERT_NE(real, nullptr);
    gui->setManualUpdateGeometryClient(real);
    QSignalSpy loaded(real, &velmora::ecs::gui::ManualUpdatesObjectEditorModel::objectLoaded);
    real->loadObjectTemplate("Wrecks and obstructions", "OBSTRN");
    ASSERT_EQ(loaded.count(), 1);
    ASSERT_TRUE(loaded.at(0).at(0).toBool());
    ASSERT_EQ(window->getCurrentStateType(), 11);
    real->checkoutGeometryType(4);
    QSignalSpy changed(real, &velmora::ecs::gui::ManualUpdatesObjectEditorModel::pointsChanged);
    click(QPoint(200, 150));
    click(QPoint(300, 150));
    click(QPoint(300, 250));
    ASSERT_EQ(real->getGeoPoints().size(), 3);
    EXPECT_EQ(sar.geometries.size(), 3u) << "the search-and-rescue model hears every change first";
    EXPECT_GE(changed.count(), 3);
    // In the layer's order, which put the third click between the first two.
    const auto drawn = points();
    ASSERT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(real->getGeoPoints().at(i), velmora::ecs::ecsUtils::latToStr(drawn[i].latitude()) + " " +
                                                  velmora::ecs::ecsUtils::lonToStr(drawn[i].longitude()))
            << i;
    }

    // Hidden, the page ends the editing; the state started again for the search-and-rescue
    // page still hands its points over, and the editor leaves them.
    real->setWidgetActive(false);
    EXPECT_NE(window->getCurrentStateType(), 11);
    start(2);
    click(QPoint(200, 250));
    EXPECT_EQ(sar.geometries.size(), 4u);
    EXPECT_EQ(real->getGeoPoints().size(), 3);
    window->deactivateState();
    // Shown again, the editing resumes with the object's own points.
    real->setWidgetActive(true);
    EXPECT_EQ(window->getCurrentStateType(), 11);
    EXPECT_EQ(points().size(), 3u);
    real->btnCancelClicked();
    real->clear();
    gui->setManualUpdateGeometryClient(nullptr);
    gui->m_manualUpdates = nullptr;
}

} // namespace
