#include <gtest/gtest.h>

#include <QTest>

#include "GUI/StateMachine/StateMachine.h"
#include "PointsOfInterestsModelStandIn.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::VLMWindow;

namespace {

class POIStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gui->setPointsOfInterestsModel(&model);
        window->activateState(static_cast<int>(VLMWindow::POIState));
        ASSERT_EQ(window->getCurrentStateType(), 10);
    }

    PointsOfInterestsModelStandIn model;
};

TEST_F(POIStateTest, EachLeftClickOnTheMainChartAddsThePointUnderIt)
{
    auto main = scene("main");
    const QPointF first = geoAt(*main, QPointF(200, 150));
    const QPointF second = geoAt(*main, QPointF(420, 330));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(420, 330));
    ASSERT_EQ(model.points().size(), 2);
    EXPECT_NEAR(model.points()[0].longitude(), first.x(), 1e-9);
    EXPECT_NEAR(model.points()[0].latitude(), first.y(), 1e-9);
    EXPECT_NEAR(model.points()[1].longitude(), second.x(), 1e-9);
    EXPECT_NEAR(model.points()[1].latitude(), second.y(), 1e-9);
    EXPECT_EQ(window->getCurrentStateType(), 10) << "the state stays for the next point";
}

TEST_F(POIStateTest, ClicksOnTheOverviewAndRightClicksAddNothing)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 300));
    EXPECT_TRUE(model.points().isEmpty());
}

TEST_F(POIStateTest, WithoutAModelTheClickIsLogged)
{
    gui->setPointsOfInterestsModel(nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(logger->contains("model nullptr"));
}

} // namespace
