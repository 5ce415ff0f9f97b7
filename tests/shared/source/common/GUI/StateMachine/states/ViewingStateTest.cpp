#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ViewingState.h"
#include "Settings/EcsSettings.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::VLMWindow;
using velmora::ecs::gui::ViewingState;
using velmora::ecs::settings::EcsSettings;

namespace {

class ViewingStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(QGuiApplication::styleHints()->startDragDistance(), 10);
        main = scene("main");
        ASSERT_NE(main, nullptr);
    }

    ViewingState* viewing() const
    {
        return qobject_cast<ViewingState*>(window->stateMachine()->states().value(0));
    }

    int callCount(const char* operation) const
    {
        int count = 0;
        for (const auto& call : main->calls()) {
            count += call.operation == operation ? 1 : 0;
        }
        return count;
    }
    double lastZoomFactor() const
    {
        double factor = 0.0;
        for (const auto& call : main->calls()) {
            if (call.operation == "zoomAt") {
                factor = call.value.toDouble();
            }
        }
        return factor;
    }
    void wheel(const QPointF& at, int delta)
    {
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }
    // Within a hundredth of a pixel of the main scene.
    void expectNear(const QPointF& a, const QPointF& b, const char* what) const
    {
        const QPointF pixel = geoAt(*main, QPointF(401, 301)) - geoAt(*main, QPointF(400, 300));
        EXPECT_NEAR(a.x(), b.x(), std::abs(pixel.x()) * 0.01) << what;
        EXPECT_NEAR(a.y(), b.y(), std::abs(pixel.y()) * 0.01) << what;
    }

    std::shared_ptr<platform::SdkScene> main;
    QTouchDevice* touch = QTest::createTouchDevice();
};

TEST_F(ViewingStateTest, ADragPansFromItsSecondMoveOn)
{
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(400, 300));
    main->clearCalls();
    QTest::mouseMove(window, QPoint(410, 300));
    EXPECT_EQ(callCount("setSceneCenter"), 0) << "the first move only anchors the drag";

    const QPointF underAnchor = geoAt(*main, QPointF(410, 300));
    QTest::mouseMove(window, QPoint(450, 280));
    EXPECT_EQ(callCount("setSceneCenter"), 1);
    // The chart moved with the pointer: what lay under the anchor lies under the pointer now.
    expectNear(geoAt(*main, QPointF(450, 280)), underAnchor, "dragged position");
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(450, 280));
}

TEST_F(ViewingStateTest, AReleaseWithinTheStartDragDistanceIsAClick)
{
    // A right click opens the radial menu: the sign of a click.
    QSignalSpy radial(window, &VLMWindow::openRadialMenu);
    struct Case {
        QPoint release;
        bool click;
    };
    const Case cases[] = {{QPoint(405, 304), true}, {QPoint(410, 300), false}, {QPoint(404, 306), false}};
    for (const Case& c : cases) {
        radial.clear();
        QTest::mousePress(window, Qt::RightButton, {}, QPoint(400, 300));
        QTest::mouseRelease(window, Qt::RightButton, {}, c.release);
        EXPECT_EQ(radial.count(), c.click ? 1 : 0) << c.release.x() << "," << c.release.y();
        if (c.click && radial.count() == 1) {
            EXPECT_EQ(radial.at(0).at(0).toPointF(), QPointF(c.release));
        }
    }
}

TEST_F(ViewingStateTest, TheWheelZoomsAboutThePointer)
{
    struct Case {
        int delta;
        double factor;
    };
    for (const Case c : {Case{120, 1.1}, Case{-120, 0.9}}) {
        const QPointF at(200, 150);
        const QPointF before = geoAt(*main, at);
        wheel(at, c.delta);
        EXPECT_DOUBLE_EQ(lastZoomFactor(), c.factor) << c.delta;
        expectNear(geoAt(*main, at), before, "position under the pointer");
    }
}

TEST_F(ViewingStateTest, FingersMovingApartToTwiceTheirDistanceZoomByTwoAboutTheirMiddle)
{
    const QPointF middle(400, 300);
    QTest::touchEvent(window, touch).press(0, QPoint(350, 300), static_cast<QWindow*>(window)).press(1, QPoint(450, 300), static_cast<QWindow*>(window));
    main->clearCalls();
    const QPointF before = geoAt(*main, middle);
    QTest::touchEvent(window, touch).move(0, QPoint(300, 300), static_cast<QWindow*>(window)).move(1, QPoint(500, 300), static_cast<QWindow*>(window));
    // The window hands touch updates on with its next frame.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return callCount("zoomAt") > 0; }, 5000));
    EXPECT_EQ(callCount("zoomAt"), 1);
    EXPECT_DOUBLE_EQ(lastZoomFactor(), 2.0);
    expectNear(geoAt(*main, middle), before, "position under the fingers' middle");
    QTest::touchEvent(window, touch).release(0, QPoint(300, 300), static_cast<QWindow*>(window)).release(1, QPoint(500, 300), static_cast<QWindow*>(window));
}

TEST_F(ViewingStateTest, AHeldTouchOpensTheRadialMenuAndItsReleaseIsNoClick)
{
    QSignalSpy radial(window, &VLMWindow::openRadialMenu);
    QTest::touchEvent(window, touch).press(0, QPoint(300, 200), static_cast<QWindow*>(window));
    ASSERT_TRUE(radial.wait(30000));
    EXPECT_EQ(radial.at(0).at(0).toPointF(), QPointF(300, 200));
    main->clearCalls();
    QTest::touchEvent(window, touch).release(0, QPoint(300, 200), static_cast<QWindow*>(window));
    QCoreApplication::processEvents();
    EXPECT_EQ(radial.count(), 1);
}

TEST_F(ViewingStateTest, TheCursorComesFromThePalettesFolder)
{
    ViewingState* state = viewing();
    ASSERT_NE(state, nullptr);
    struct Case {
        int palette;
        const char* folder;
    };
    for (const Case c : {Case{0, "Day/"}, Case{1, "Dusk/"}, Case{2, "Night/"}, Case{7, "Day/"}, Case{-1, "Day/"}}) {
        EXPECT_EQ(state->cursorPath(c.palette), QStringLiteral(":/common/images/CursorIcons/") + c.folder
                                                    + "cursor_cross.png");
    }
    // The setting reaches the state, and activation puts that palette's cursor on the main item.
    settings->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2, false);
    EXPECT_EQ(state->palette(), 2);
    state->activate();
    const QImage expected = QImage(":/common/images/CursorIcons/Night/cursor_cross.png")
                                .scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());
    const QCursor cursor = mainItem->cursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(24, 24));
    EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
}

TEST_F(ViewingStateTest, DestroyingTheWindowWithAToolActiveIsClean)
{
    window->activateState(5);
    ASSERT_EQ(window->getCurrentStateType(), 5);
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(200, 200));
    // TearDown destroys the window mid-drag.
}

} // namespace
