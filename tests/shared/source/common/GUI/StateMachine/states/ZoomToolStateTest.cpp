#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "GUI/StateMachine/StateMachine.h"
#include "layers/SceneLayer.h"
#include "layers/ZoomToolLayerStandIn.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::VLMWindow;

namespace {

class ZoomToolStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        window->activateState(static_cast<int>(VLMWindow::ZoomToolState));
        ASSERT_EQ(window->getCurrentStateType(), 5);
        ASSERT_TRUE(main->getScale(scaleBefore));
        ASSERT_TRUE(main->getSceneCenter(centreBefore));
    }

    void drag(const QPoint& from, const QPoint& to, const QPoint& offset = {})
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from + offset);
        QTest::mouseMove(window, (from + to) / 2 + offset);
        QTest::mouseMove(window, to + offset);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to + offset);
    }
    double scaleNow() const
    {
        double scale = 0.0;
        EXPECT_TRUE(main->getScale(scale));
        return scale;
    }
    QGeoCoordinate centreNow() const
    {
        QGeoCoordinate centre;
        EXPECT_TRUE(main->getSceneCenter(centre));
        return centre;
    }

    std::shared_ptr<platform::SdkScene> main;
    double scaleBefore = 0.0;
    QGeoCoordinate centreBefore;
};

TEST_F(ZoomToolStateTest, ADownwardRectangleZoomsInByItsShareAndCentresOnIt)
{
    drag(QPoint(100, 100), QPoint(400, 300));
    EXPECT_NEAR(scaleNow(), scaleBefore * 0.375, 1e-6 * scaleBefore);
    auto* layer = dynamic_cast<platform::ZoomToolLayerStandIn*>(main->layer(VLMWindow::ZoomToolLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->rectangle().empty()) << "the rectangle goes with the zoom";
    // The new centre is what lay at the rectangle's middle once the scale had changed.
    const QGeoCoordinate centre = centreNow();
    main->setSceneCenter(centreBefore);
    const QPointF middle = geoAt(*main, QPointF(250, 200));
    EXPECT_NEAR(centre.longitude(), middle.x(), 1e-9);
    EXPECT_NEAR(centre.latitude(), middle.y(), 1e-9);
}

TEST_F(ZoomToolStateTest, AnUpwardRectangleZoomsOut)
{
    drag(QPoint(400, 300), QPoint(100, 100));
    EXPECT_NEAR(scaleNow(), scaleBefore / 0.375, 1e-6 * scaleBefore);
}

TEST_F(ZoomToolStateTest, ANarrowRectangleChangesNothingAndStaysDrawn)
{
    drag(QPoint(100, 100), QPoint(300, 140));
    EXPECT_DOUBLE_EQ(scaleNow(), scaleBefore);
    EXPECT_EQ(centreNow(), centreBefore);
    auto* layer = dynamic_cast<platform::ZoomToolLayerStandIn*>(main->layer(VLMWindow::ZoomToolLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->rectangle().size(), 4u);
}

TEST_F(ZoomToolStateTest, ADragOnTheOverviewPansIt)
{
    auto overview = scene("overview");
    QGeoCoordinate before;
    ASSERT_TRUE(overview->getSceneCenter(before));
    const QPoint offset(600, 400);
    drag(QPoint(20, 20), QPoint(120, 120), offset);
    QGeoCoordinate after;
    ASSERT_TRUE(overview->getSceneCenter(after));
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(scaleNow(), scaleBefore);
}

} // namespace
