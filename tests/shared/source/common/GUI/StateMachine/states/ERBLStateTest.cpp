#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ERBLState.h"
#include "Vessel/OwnShip.h"
#include "layers/ErblLayerStandIn.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::SceneServices;
using velmora::ecs::gui::ERBLState;
using velmora::ecs::gui::VLMWindow;
using velmora::ecs::vessel::OwnShip;

namespace {

class ERBLStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        ownShip = std::make_unique<OwnShip>();
        ownShip->initialize();
        SceneServices::replaceOwnShip([this] { return ownShip.get(); });
        QGeoCoordinate centre;
        ASSERT_TRUE(main->getSceneCenter(centre));
        moveShip(centre, 30.0);
        layer = dynamic_cast<platform::ErblLayerStandIn*>(main->layer(VLMWindow::ErblLayer));
        ASSERT_NE(layer, nullptr);
        window->activateState(static_cast<int>(VLMWindow::ERBLState));
        ASSERT_EQ(window->getCurrentStateType(), 4);
    }
    void TearDown() override
    {
        window->activateState(static_cast<int>(VLMWindow::ViewingState));
        ecs_test::ChartWindowFixture::TearDown();
        ownShip.reset();
    }

    void moveShip(const QGeoCoordinate& at, double hdg)
    {
        ownShip->SetPosition(at.latitude(), at.longitude(), 0.0f, 0.0f, 0.0, 0.0);
        ownShip->setHdg(hdg, 0.0);
        QCoreApplication::processEvents();
    }
    void drag(const QPoint& from, const QPoint& to, const QPoint& offset = {})
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from + offset);
        QTest::mouseMove(window, (from + to) / 2 + offset);
        QTest::mouseMove(window, to + offset);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to + offset);
    }
    QGeoCoordinate geo(const QPointF& point) const
    {
        const QPointF lonLat = geoAt(*main, point);
        return QGeoCoordinate(lonLat.y(), lonLat.x());
    }
    ERBLState* erbl() const
    {
        for (auto* state : window->stateMachine()->states()) {
            if (auto* found = qobject_cast<ERBLState*>(state)) {
                return found;
            }
        }
        return nullptr;
    }
    static void expectAt(const QGeoCoordinate& actual, const QGeoCoordinate& expected)
    {
        EXPECT_NEAR(actual.latitude(), expected.latitude(), 1e-9);
        EXPECT_NEAR(actual.longitude(), expected.longitude(), 1e-9);
    }

    std::shared_ptr<platform::SdkScene> main;
    std::unique_ptr<OwnShip> ownShip;
    platform::ErblLayerStandIn* layer = nullptr;
};

TEST_F(ERBLStateTest, TheLineStartsAtTheOwnShipAndFollowsItWhileActive)
{
    EXPECT_TRUE(layer->isVisible());
    expectAt(layer->origin(), ownShip->position());
    EXPECT_DOUBLE_EQ(layer->heading(), 30.0);
    const QGeoCoordinate moved = ownShip->position().atDistanceAndAzimuth(500.0, 90.0);
    moveShip(moved, 45.0);
    expectAt(layer->origin(), moved);
    EXPECT_DOUBLE_EQ(layer->heading(), 45.0);
    // A click puts the end of the line there.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(600, 150));
    screenshot("erbl-from-own-ship");
}

TEST_F(ERBLStateTest, ADragFixesTheOriginWithoutPanningAndAClickPutsItBackOnTheOwnShip)
{
    QGeoCoordinate centreBefore;
    ASSERT_TRUE(main->getSceneCenter(centreBefore));
    const QGeoCoordinate start = geo(QPointF(100, 100));
    const QGeoCoordinate end = geo(QPointF(300, 250));
    drag(QPoint(100, 100), QPoint(300, 250));
    QGeoCoordinate centreAfter;
    ASSERT_TRUE(main->getSceneCenter(centreAfter));
    EXPECT_EQ(centreAfter, centreBefore) << "a drag on the main chart never pans in this state";
    expectAt(layer->origin(), start);
    EXPECT_TRUE(std::isnan(layer->heading()));
    expectAt(layer->end(), end);
    EXPECT_FALSE(erbl()->followsOwnShip());

    // The own ship moves on: the fixed line stays.
    moveShip(ownShip->position().atDistanceAndAzimuth(800.0, 0.0), 60.0);
    expectAt(layer->origin(), start);

    const QGeoCoordinate clicked = geo(QPointF(500, 200));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(500, 200));
    expectAt(layer->origin(), ownShip->position());
    EXPECT_DOUBLE_EQ(layer->heading(), 60.0);
    expectAt(layer->end(), clicked);
    const QGeoCoordinate later = ownShip->position().atDistanceAndAzimuth(300.0, 180.0);
    moveShip(later, 70.0);
    expectAt(layer->origin(), later);
}

// A drag that starts where the chart has no coordinate draws nothing and reads nothing out,
// yet the line no longer follows the own ship.
TEST_F(ERBLStateTest, ADragStartingOffTheChartChangesNothingButTheFollowing)
{
    main->refuseGeoConversionIn(QRectF(0, 0, 150, 150));
    const auto calls = layer->calls().size();
    const QGeoCoordinate origin = layer->origin();
    QGeoCoordinate centreBefore;
    ASSERT_TRUE(main->getSceneCenter(centreBefore));
    QSignalSpy readOut(window, &VLMWindow::cursorGeoPositionChanged);
    drag(QPoint(100, 100), QPoint(300, 250));
    main->refuseGeoConversionIn(QRectF());
    EXPECT_EQ(layer->calls().size(), calls);
    expectAt(layer->origin(), origin);
    EXPECT_EQ(readOut.count(), 0);
    QGeoCoordinate centreAfter;
    ASSERT_TRUE(main->getSceneCenter(centreAfter));
    EXPECT_EQ(centreAfter, centreBefore);
    EXPECT_FALSE(erbl()->followsOwnShip());
    moveShip(ownShip->position().atDistanceAndAzimuth(400.0, 45.0), 10.0);
    expectAt(layer->origin(), origin);
}

TEST_F(ERBLStateTest, ADragOnTheOverviewPansItAndLeavesTheLine)
{
    auto overview = scene("overview");
    QGeoCoordinate before;
    ASSERT_TRUE(overview->getSceneCenter(before));
    const QGeoCoordinate origin = layer->origin();
    drag(QPoint(20, 20), QPoint(120, 120), QPoint(600, 400));
    QGeoCoordinate after;
    ASSERT_TRUE(overview->getSceneCenter(after));
    EXPECT_NE(after, before);
    expectAt(layer->origin(), origin);
    EXPECT_TRUE(erbl()->followsOwnShip());
}

TEST_F(ERBLStateTest, AfterADragAReactivatedLineStartsAtTheShipButDoesNotFollowItUntilAClick)
{
    drag(QPoint(100, 100), QPoint(300, 250));
    window->deactivateState();
    EXPECT_NE(window->getCurrentStateType(), 4);
    EXPECT_FALSE(layer->isVisible());

    window->activateState(static_cast<int>(VLMWindow::ERBLState));
    EXPECT_TRUE(layer->isVisible());
    const QGeoCoordinate reactivatedAt = ownShip->position();
    expectAt(layer->origin(), reactivatedAt);
    moveShip(reactivatedAt.atDistanceAndAzimuth(400.0, 45.0), 10.0);
    expectAt(layer->origin(), reactivatedAt);
}

TEST_F(ERBLStateTest, WhileInactiveTheOwnShipNoLongerMovesTheLine)
{
    window->activateState(static_cast<int>(VLMWindow::ViewingState));
    const QGeoCoordinate origin = layer->origin();
    moveShip(ownShip->position().atDistanceAndAzimuth(400.0, 45.0), 10.0);
    expectAt(layer->origin(), origin);
}

TEST_F(ERBLStateTest, ARightClickOnTheMainChartLeavesTheLine)
{
    const auto calls = layer->calls().size();
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 300));
    EXPECT_EQ(layer->calls().size(), calls);
}

} // namespace
