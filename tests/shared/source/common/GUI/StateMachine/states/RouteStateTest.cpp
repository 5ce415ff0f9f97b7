#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/RouteState.h"
#include "SdkManagerStandIn.h"
#include "managers/RouteBuilderStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "render/GeoPicture.h"
#include "scene/SdkScene.h"
#include "support/ChartWindowFixture.h"
#include "support/RecordingRoutesEditClient.h"

using velmora::ecs::gui::IState;
using velmora::ecs::gui::RouteState;
using velmora::ecs::gui::RouteStateType;
using velmora::ecs::gui::VLMWindow;

namespace {

// Five waypoints drawn on the main item, leg n from waypoint n to n + 1, and one event mark of
// waypoint 1 away from every leg. The overview covers the lower right corner.
const QPoint kWaypoints[] = {{100, 100}, {250, 100}, {250, 250}, {400, 250}, {550, 100}};
const QPoint kEventMark(175, 320);
const QPoint kLeg3(475, 175);
const QPoint kOpenChart(150, 480);

class RouteStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        gui->setRoutesEditClient(&model);
        routes = sdk->sdkManager()->routesManager();
        ASSERT_NE(routes, nullptr);
    }
    void TearDown() override
    {
        if (gui) {
            gui->setRoutesEditClient(nullptr);
        }
        ecs_test::ChartWindowFixture::TearDown();
    }

    QGeoCoordinate geo(const QPoint& p)
    {
        const QPointF g = geoAt(*main, p);
        return QGeoCoordinate(g.y(), g.x());
    }
    // Opens the route for editing and enters the route state, which takes its builder.
    void editRoute()
    {
        Route route;
        for (const QPoint& p : kWaypoints) {
            Waypoint wp;
            wp.position = geo(p);
            route.waypoints.push_back(wp);
        }
        RouteEventMark mark;
        mark.position = geo(kEventMark);
        mark.id = 77;
        route.waypoints[1].eventMarks.push_back(mark);
        builder = routes->loadRoute(route);
        ASSERT_NE(builder, nullptr);
        enterState();
    }
    void enterState()
    {
        window->activateState(2);
        ASSERT_EQ(window->getCurrentStateType(), 2);
        for (IState* candidate : window->stateMachine()->states()) {
            if (candidate->getStateType() == RouteStateType) {
                state = qobject_cast<RouteState*>(candidate);
            }
        }
        ASSERT_NE(state, nullptr);
    }
    void click(Qt::MouseButton button, const QPoint& at) { QTest::mouseClick(window, button, {}, at); }
    void wheel(const QPoint& at)
    {
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }

    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<platform::RoutesManagerStandIn> routes;
    std::shared_ptr<platform::RouteBuilderStandIn> builder;
    RouteState* state = nullptr;
    ecs_test::RecordingRoutesEditClient model;
    QTouchDevice* touch = QTest::createTouchDevice();
};

TEST_F(RouteStateTest, APressAndReleaseOnAWaypointSelectsItTwiceAndMovesNothing)
{
    editRoute();
    click(Qt::LeftButton, kWaypoints[2]);
    ASSERT_EQ(model.selected.size(), 2u);
    for (const RouteElement& element : model.selected) {
        EXPECT_EQ(element.type, 1);
        EXPECT_EQ(element.waypointId, 2u);
    }
    EXPECT_TRUE(model.moves.empty());
    EXPECT_TRUE(model.inserts.empty());
}

TEST_F(RouteStateTest, ALeftClickInsertsOnALegOrOpenChartAndSelectsAWaypointBeforeItsLeg)
{
    struct Case {
        const char* what;
        QPoint at;
        bool builderPlaces;
        int insertedAt; // -1: nothing inserted
        int selectedWaypoint; // -1: nothing selected
    };
    // A click beside waypoint 2 lies in the square of legs 1 and 2 as well.
    const Case cases[] = {
        {"leg 3", kLeg3, true, 4, -1},
        {"open chart", kOpenChart, true, 5, -1},
        {"open chart, builder refuses", kOpenChart, false, -1, -1},
        {"waypoint beside its legs", kWaypoints[2] + QPoint(3, -3), true, -1, 2},
    };
    editRoute();
    for (const Case& c : cases) {
        model = {};
        builder->setPlacesNewWaypoints(c.builderPlaces);
        click(Qt::LeftButton, c.at);
        if (c.insertedAt < 0) {
            EXPECT_TRUE(model.inserts.empty()) << c.what;
        } else {
            ASSERT_EQ(model.inserts.size(), 1u) << c.what;
            EXPECT_EQ(model.inserts[0].first, static_cast<unsigned>(c.insertedAt)) << c.what;
            EXPECT_LT(model.inserts[0].second.distanceTo(geo(c.at)), 1.0) << c.what;
        }
        if (c.selectedWaypoint < 0) {
            EXPECT_TRUE(model.selected.empty()) << c.what;
        } else {
            ASSERT_FALSE(model.selected.empty()) << c.what;
            EXPECT_EQ(model.selected.back().type, 1) << c.what;
            EXPECT_EQ(model.selected.back().waypointId, static_cast<unsigned>(c.selectedWaypoint)) << c.what;
        }
    }
}

TEST_F(RouteStateTest, ThePickSquareIsFiveMillimetresInWholeDotsPerMillimetre)
{
    editRoute();
    struct Case {
        unsigned dotsPerMetre;
        double half;
    };
    const Case cases[] = {{3780, 15}, {3999, 15}, {4000, 20}, {999, 0}};
    for (const Case& c : cases) {
        main->setDotsPerInch((c.dotsPerMetre + 0.5) * 0.0254);
        ASSERT_EQ(main->getDotsPerMeter(), c.dotsPerMetre);
        QRectF rect;
        ASSERT_TRUE(state->getGeoRect(mainItem, QPointF(300, 200), rect));
        const QPointF lowerLeft = geoAt(*main, QPointF(300 - c.half, 200 + c.half));
        const QPointF upperRight = geoAt(*main, QPointF(300 + c.half, 200 - c.half));
        EXPECT_NEAR(rect.x(), lowerLeft.x(), 1e-9) << c.dotsPerMetre;
        EXPECT_NEAR(rect.y(), lowerLeft.y(), 1e-9) << c.dotsPerMetre;
        EXPECT_NEAR(rect.width(), upperRight.x() - lowerLeft.x(), 1e-9) << c.dotsPerMetre;
        EXPECT_NEAR(rect.height(), upperRight.y() - lowerLeft.y(), 1e-9) << c.dotsPerMetre;
    }
}

TEST_F(RouteStateTest, AWaypointDragReportsEachStepAndFinishesOnceThenClearsTheHover)
{
    editRoute();
    QTest::mousePress(window, Qt::LeftButton, {}, kWaypoints[1]);
    const QPoint steps[] = {{260, 110}, {280, 130}, {300, 150}};
    for (const QPoint& p : steps) {
        QTest::mouseMove(window, p);
    }
    const unsigned clearsBefore = builder->hoverClears();
    QTest::mouseRelease(window, Qt::LeftButton, {}, steps[2]);
    ASSERT_EQ(model.moves.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(model.moves[i].second) << i;
        EXPECT_EQ(model.moves[i].first.waypointId, 1u);
        EXPECT_LT(model.moves[i].first.position.distanceTo(geo(steps[i])), 1.0) << i;
    }
    EXPECT_TRUE(model.moves[3].second) << "the release finishes the move";
    EXPECT_LT(model.moves[3].first.position.distanceTo(geo(steps[2])), 1.0);
    // The release clears the hover; a slow run may add the window's own synthetic hover after a
    // redrawn frame, which finds nothing under the pointer and clears it again.
    EXPECT_GE(builder->hoverClears(), clearsBefore + 1);
    EXPECT_FALSE(builder->hoveredPoint().isValid());
}

TEST_F(RouteStateTest, ALegDragMovesOnlyTheHighlightAndFinishesNothing)
{
    editRoute();
    QGeoCoordinate centreBefore;
    ASSERT_TRUE(main->getSceneCenter(centreBefore));
    QTest::mousePress(window, Qt::LeftButton, {}, kLeg3);
    QTest::mouseMove(window, kLeg3 + QPoint(20, 0));
    EXPECT_LT(builder->hoveredPoint().distanceTo(geo(kLeg3 + QPoint(20, 0))), 1.0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, kLeg3 + QPoint(20, 0));
    ASSERT_EQ(model.moves.size(), 1u);
    EXPECT_EQ(model.moves[0].first.type, 2);
    EXPECT_FALSE(model.moves[0].second);
    QGeoCoordinate centreAfter;
    ASSERT_TRUE(main->getSceneCenter(centreAfter));
    EXPECT_EQ(centreAfter, centreBefore) << "the chart is not panned";
}

TEST_F(RouteStateTest, ARightClickOffersDeleteOnlyForWaypointsAndEventMarks)
{
    editRoute();
    QSignalSpy shown(window, &VLMWindow::showCustomButton);
    struct Case {
        const char* what;
        QPoint at;
        bool offered;
        int deletedType;
    };
    const Case cases[] = {
        {"leg", kLeg3, false, 0},
        {"open chart", kOpenChart, false, 0},
        {"event mark", kEventMark, true, 4},
        {"waypoint", kWaypoints[3], true, 1},
    };
    for (const Case& c : cases) {
        shown.clear();
        model = {};
        click(Qt::RightButton, c.at);
        ASSERT_EQ(shown.count(), c.offered ? 1 : 0) << c.what;
        emit window->customButtonClicked();
        if (!c.offered) {
            EXPECT_TRUE(model.deleted.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(shown.at(0).at(0).toPointF(), QPointF(c.at)) << c.what;
        EXPECT_EQ(shown.at(0).at(1).toString(), QStringLiteral("Delete")) << c.what;
        ASSERT_EQ(model.deleted.size(), 1u) << c.what;
        EXPECT_EQ(model.deleted[0].type, c.deletedType) << c.what;
        if (c.deletedType == 4) {
            EXPECT_EQ(model.deleted[0].eventMarkId, 77u);
        }
        emit window->customButtonClicked();
        EXPECT_EQ(model.deleted.size(), 1u) << c.what << ": a second click deletes nothing";
    }
}

TEST_F(RouteStateTest, TheWheelOverMainWithdrawsTheButtonAndOverTheOverviewOnlyHidesIt)
{
    editRoute();
    QSignalSpy hidden(window, &VLMWindow::hideCustomButton);
    click(Qt::RightButton, kWaypoints[3]);
    hidden.clear();
    wheel(QPoint(300, 300));
    EXPECT_GE(hidden.count(), 1);
    emit window->customButtonClicked();
    EXPECT_TRUE(model.deleted.empty()) << "withdrawn";

    click(Qt::RightButton, kWaypoints[3]);
    hidden.clear();
    wheel(QPoint(700, 500));
    EXPECT_GE(hidden.count(), 1);
    emit window->customButtonClicked();
    EXPECT_EQ(model.deleted.size(), 1u) << "only hidden: still bound";
}

TEST_F(RouteStateTest, LeavingTheStateWithdrawsTheButton)
{
    editRoute();
    click(Qt::RightButton, kWaypoints[3]);
    window->deactivateState();
    emit window->customButtonClicked();
    EXPECT_TRUE(model.deleted.empty());
}

TEST_F(RouteStateTest, WithoutARouteBeingEditedAClickDoesNothingAndADragPans)
{
    enterState();
    EXPECT_EQ(state->routeBuilder(), nullptr);
    click(Qt::LeftButton, kOpenChart);
    EXPECT_TRUE(model.inserts.empty());
    EXPECT_TRUE(model.selected.empty());
    QGeoCoordinate before;
    ASSERT_TRUE(main->getSceneCenter(before));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(window, QPoint(310, 300));
    QTest::mouseMove(window, QPoint(350, 320));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(350, 320));
    QGeoCoordinate after;
    ASSERT_TRUE(main->getSceneCenter(after));
    EXPECT_NE(after, before);
}

TEST_F(RouteStateTest, HoverHighlightsTheElementUnderThePointerAndClearsOffIt)
{
    editRoute();
    QTest::mouseMove(window, kWaypoints[0]);
    EXPECT_LT(builder->hoveredPoint().distanceTo(geo(kWaypoints[0])), 1.0);
    QTest::mouseMove(window, kOpenChart);
    EXPECT_FALSE(builder->hoveredPoint().isValid());
}

// The chart engine draws the working copy on the main scene only: its legs, its event mark and
// the hovered point, and nothing once the edit is given up.
TEST_F(RouteStateTest, TheRouteBeingEditedIsDrawnOnTheMainSceneWithItsHover)
{
    using platform::GeoPicture;
    const auto count = [](const GeoPicture& picture, GeoPicture::Role role) {
        size_t n = 0;
        for (const auto& line : picture.lines) {
            n += line.role == role ? 1 : 0;
        }
        for (const auto& mark : picture.marks) {
            n += mark.role == role ? 1 : 0;
        }
        return n;
    };
    editRoute();
    const GeoPicture drawn = main->snapshot().layers;
    EXPECT_GE(count(drawn, GeoPicture::Role::Route), std::size(kWaypoints) - 1) << "a line per leg at least";
    EXPECT_EQ(count(drawn, GeoPicture::Role::EventMark), 1u);
    EXPECT_EQ(count(drawn, GeoPicture::Role::Highlight), 0u);
    EXPECT_EQ(count(scene("overview")->snapshot().layers, GeoPicture::Role::Route), 0u);

    QTest::mouseMove(window, kWaypoints[2]);
    const GeoPicture hovered = main->snapshot().layers;
    ASSERT_EQ(count(hovered, GeoPicture::Role::Highlight), 1u);
    for (const auto& mark : hovered.marks) {
        if (mark.role == GeoPicture::Role::Highlight) {
            EXPECT_LT(mark.position.distanceTo(geo(kWaypoints[2])), 1.0);
        }
    }
    click(Qt::RightButton, kWaypoints[2]);
    screenshot("route-edited-with-hovered-waypoint");

    ASSERT_TRUE(routes->cancelRouteEdit());
    EXPECT_EQ(count(main->snapshot().layers, GeoPicture::Role::Route), 0u);
}

TEST_F(RouteStateTest, AOneFingerTapInsertsNothingAndAFingerDragsAWaypointAndSelectsItOnLift)
{
    editRoute();
    QTest::touchEvent(window, touch).press(0, kOpenChart, static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).release(0, kOpenChart, static_cast<QWindow*>(window));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.inserts.empty());
    EXPECT_TRUE(model.selected.empty());

    const QPoint to = kWaypoints[2] + QPoint(30, 30);
    QTest::touchEvent(window, touch).press(0, kWaypoints[2], static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).move(0, kWaypoints[2] + QPoint(15, 15), static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).move(0, to, static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).release(0, to, static_cast<QWindow*>(window));
    QCoreApplication::processEvents();
    ASSERT_GE(model.moves.size(), 2u);
    EXPECT_TRUE(model.moves.back().second) << "the lift finishes the move";
    EXPECT_LT(model.moves.back().first.position.distanceTo(geo(to)), 1.0);
    ASSERT_EQ(model.selected.size(), 1u);
    EXPECT_EQ(model.selected[0].waypointId, 2u);
    EXPECT_TRUE(model.inserts.empty());
}

} // namespace
