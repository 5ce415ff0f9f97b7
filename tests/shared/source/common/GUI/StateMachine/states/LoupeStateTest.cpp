#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "GUI/StateMachine/StateMachine.h"
#include "layers/LoupeContourLayerStandIn.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::VLMWindow;

namespace {

class LoupeStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        overview = scene("overview");
        ASSERT_TRUE(main && overview);
        ASSERT_TRUE(overview->getSceneCenter(overviewCentre));
        ASSERT_TRUE(overview->getScale(overviewScale));
        ASSERT_TRUE(main->getSceneCenter(mainCentre));
        contour = dynamic_cast<platform::LoupeContourLayerStandIn*>(main->layer(VLMWindow::LoupeContourLayer));
        ASSERT_NE(contour, nullptr);
    }
    void startLoupe()
    {
        QSignalSpy page(window, &VLMWindow::showMFWIndex);
        window->activateState(static_cast<int>(VLMWindow::LoupeToolState));
        ASSERT_EQ(window->getCurrentStateType(), 7);
        ASSERT_EQ(page.count(), 1);
        EXPECT_EQ(page.at(0).at(0).toUInt(), 0u);
    }
    QGeoCoordinate mainGeo(const QPointF& point) const
    {
        const QPointF lonLat = geoAt(*main, point);
        return QGeoCoordinate(lonLat.y(), lonLat.x());
    }
    void expectOverviewAt(const QPointF& mainPoint, double scale, const char* what)
    {
        QGeoCoordinate centre;
        ASSERT_TRUE(overview->getSceneCenter(centre));
        EXPECT_NEAR(centre.distanceTo(mainGeo(mainPoint)), 0.0, 0.5) << what;
        double now = 0.0;
        ASSERT_TRUE(overview->getScale(now));
        EXPECT_NEAR(now, scale, 1e-6 * scale) << what;
    }
    double bestScale() const
    {
        double best = 0.0;
        EXPECT_TRUE(overview->getBestScale(best));
        return best;
    }

    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<platform::SdkScene> overview;
    platform::LoupeContourLayerStandIn* contour = nullptr;
    QGeoCoordinate overviewCentre;
    QGeoCoordinate mainCentre;
    double overviewScale = 0.0;
};

TEST_F(LoupeStateTest, TheOverviewFollowsThePointerCloserWhileTheButtonIsHeldAndTheChartNeverPans)
{
    startLoupe();
    EXPECT_TRUE(contour->isVisible());
    QTest::mouseMove(window, QPoint(301, 200));
    QTest::mouseMove(window, QPoint(300, 200));
    const double best = bestScale();
    expectOverviewAt(QPointF(300, 200), best, "hover");
    EXPECT_EQ(contour->contour().size(), 4u);
    screenshot("loupe-contour-and-overview");

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 200));
    expectOverviewAt(QPointF(300, 200), best / 1.5, "pressed");
    QTest::mouseMove(window, QPoint(350, 260));
    QTest::mouseMove(window, QPoint(420, 330));
    expectOverviewAt(QPointF(420, 330), best / 1.5, "dragged");
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(420, 330));
    expectOverviewAt(QPointF(420, 330), best, "released");

    QGeoCoordinate centre;
    ASSERT_TRUE(main->getSceneCenter(centre));
    EXPECT_EQ(centre, mainCentre) << "the main chart is not panned";
}

TEST_F(LoupeStateTest, LeavingPutsTheOverviewBackAndHidesTheContour)
{
    startLoupe();
    QTest::mouseMove(window, QPoint(101, 100));
    QTest::mouseMove(window, QPoint(100, 100));
    window->deactivateState();
    EXPECT_NE(window->getCurrentStateType(), 7);
    QGeoCoordinate centre;
    ASSERT_TRUE(overview->getSceneCenter(centre));
    EXPECT_NEAR(centre.distanceTo(overviewCentre), 0.0, 0.5);
    double scale = 0.0;
    ASSERT_TRUE(overview->getScale(scale));
    EXPECT_DOUBLE_EQ(scale, overviewScale);
    EXPECT_FALSE(contour->isVisible());
}

// A main scene without the contour layer: the loupe still moves the overview, with no
// outline, and leaving it still puts the overview back.
TEST_F(LoupeStateTest, WithoutTheContourLayerTheLoupeStillMovesTheOverview)
{
    contour = nullptr;
    ASSERT_TRUE(main->dropCustomLayer(VLMWindow::LoupeContourLayer));
    ASSERT_EQ(main->getSceneLayer(VLMWindow::LoupeContourLayer), nullptr);
    startLoupe();
    QTest::mouseMove(window, QPoint(251, 180));
    QTest::mouseMove(window, QPoint(250, 180));
    expectOverviewAt(QPointF(250, 180), bestScale(), "hover");
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(250, 180));
    expectOverviewAt(QPointF(250, 180), bestScale() / 1.5, "pressed");
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(250, 180));
    window->deactivateState();
    QGeoCoordinate centre;
    ASSERT_TRUE(overview->getSceneCenter(centre));
    EXPECT_NEAR(centre.distanceTo(overviewCentre), 0.0, 0.5);
    double scale = 0.0;
    ASSERT_TRUE(overview->getScale(scale));
    EXPECT_DOUBLE_EQ(scale, overviewScale);
}

TEST_F(LoupeStateTest, TheLensPutsTheOverviewScaleBackAfterAWheel)
{
    window->activateState(9);
    ASSERT_EQ(window->getCurrentStateType(), 9);
    const QPointF at(700, 500);
    QWheelEvent wheel(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    double zoomed = 0.0;
    ASSERT_TRUE(overview->getScale(zoomed));
    ASSERT_NE(zoomed, overviewScale) << "the wheel zooms the overview";
    window->deactivateState();
    double scale = 0.0;
    ASSERT_TRUE(overview->getScale(scale));
    EXPECT_DOUBLE_EQ(scale, overviewScale);
}

} // namespace
