/*
 * Runs two chart items in a real QML window and checks what reaches the screen, the scenes behind
 * them, the input handlers and QML. A test changes a scene, waits for the item's frame counter to
 * move on, grabs the window and compares pixels at places the scene's own projection computes.
 * Counters for frames and painted chart pictures show how much work a change caused, besides what
 * it looks like. Much of this arrives through the event loop, so results are awaited rather than
 * read straight after a change.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include "SdkWrapperStandIn.h"
#include "item/SceneFBO.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "item/SdkQmlTypes.h"
#include "render/Palette.h"
#include "scene/SdkScene.h"
#include "support/TestUtils.h"

namespace {

// Colours after 8-bit rounding.
bool sameColour(const QColor& a, const QColor& b)
{
    // One step of difference per channel is allowed; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

// The object names matter twice: findChild looks the items up by them, and the wrapper finds their
// scenes under the same names. The overview is declared last and so lies over the lower right
// corner of main, which means pixels for main have to be read outside that corner.
const char* kQml = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import SDKQMLGL 1.0
Window {
    width: 640; height: 480; visible: true
    SceneFBO { objectName: "main"; anchors.fill: parent }
    SceneFBO { objectName: "overview"; x: 440; y: 280; width: 200; height: 200 }
}
)";

class SceneFboWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The types have to be registered before the QML is loaded, or its SDKQMLGL import fails
        // and there is no root object.
        platform::registerSdkQmlTypes();
        engine.loadData(kQml);
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        main = window->findChild<platform::SceneFBO*>("main");
        overview = window->findChild<platform::SceneFBO*>("overview");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Both items have drawn at least once before a test body starts, so later frame and
        // picture counts begin from a settled window.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return main->framesRendered() > 0 && overview->framesRendered() > 0; }));
    }

    // Requests a frame and returns the window's picture once the item has drawn it. The counter is
    // read before update(), so the new frame can't be missed.
    QImage grabAfterNextFrame(platform::SceneFBO* item)
    {
        const int frames = item->framesRendered();
        item->update();
        // EXPECT is used because the ASSERT macros need a function returning void; after a timeout
        // the window is still grabbed.
        EXPECT_TRUE(ecs_test::waitUntil([&] { return item->framesRendered() > frames; }));
        return window->grabWindow();
    }

    // Declared before the engine, so it exists before the items are created and is destroyed after
    // the engine has taken them down. The three pointers below belong to the engine's object tree
    // and are not deleted here.
    platform::SdkWrapperStandIn wrapper;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    platform::SceneFBO* main = nullptr;
    platform::SceneFBO* overview = nullptr;
};

TEST_F(SceneFboWindowTest, ItemsAreFoundAsScenesWithTheirNames)
{
    IScene* scene = qobject_cast<IScene*>(main);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getSDKScene(), nullptr);
    EXPECT_EQ(wrapper.scene("main").get(), scene->getSDKScene());
    EXPECT_EQ(wrapper.scene("overview").get(), qobject_cast<IScene*>(overview)->getSDKScene());
    double scale = 0;
    wrapper.scene("overview")->getScale(scale);
    // The starting scale of a scene named overview; main starts at 30000.
    EXPECT_DOUBLE_EQ(scale, 400000.0);
}

TEST_F(SceneFboWindowTest, TheChartIsDrawnUprightInTheWindow)
{
    auto scene = wrapper.scene("main");
    scene->setScale(30000);
    scene->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    const QImage image = grabAfterNextFrame(main);
    QPointF west, east;
    // The input point is longitude first, then latitude, the reverse of QGeoCoordinate. Since main
    // fills the window from its origin, the result can be used directly as a pixel of the grabbed
    // image.
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.605, 59.86), west));
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.65, 59.86), east));
    EXPECT_TRUE(sameColour(image.pixelColor(west.toPoint()), platform::Palette::forIndex(0).land()));
    EXPECT_FALSE(sameColour(image.pixelColor(east.toPoint()), platform::Palette::forIndex(0).land()));
    // North up: the island shows where the projection puts it.
    QPointF island;
    // The first two points lie on the centre's latitude, the middle row, which an upside-down
    // picture would leave in place. The island is north of it and so exposes a vertical flip.
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.6535, 59.8727), island));
    EXPECT_TRUE(sameColour(image.pixelColor(island.toPoint()), platform::Palette::forIndex(0).land()));
}

TEST_F(SceneFboWindowTest, APaletteChangeRecoloursTheWindow)
{
    auto scene = wrapper.scene("main");
    scene->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    QPointF west;
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.605, 59.86), west));
    // Setting 1 selects the palette by index, so value 2 has to show the land colour of
    // forIndex(2). The pixel found beforehand stays valid because the view doesn't move.
    ASSERT_TRUE(scene->setDisplaySetting(1, 2));
    const QImage night = grabAfterNextFrame(main);
    EXPECT_TRUE(sameColour(night.pixelColor(west.toPoint()), platform::Palette::forIndex(2).land()));
}

// Course-up during a turn: each new heading draws a frame with the chart turned, without
// painting the chart's picture again; a new scale or palette paints it.
TEST_F(SceneFboWindowTest, AHeadingChangeTurnsTheChartWithoutPaintingItAgain)
{
    auto scene = wrapper.scene("main");
    scene->setScale(30000);
    scene->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    auto ownShip = wrapper.sdkManager()->ownShipManager()->object(0);
    grabAfterNextFrame(main);
    // Taken after a frame with the final scale and centre, so the paint they cause is not counted
    // against the turns.
    const int pictures = main->chartPicturePaints();
    EXPECT_GT(pictures, 0);
    QImage turned;
    for (double heading : {58.0, 59.0, 60.0}) {
        ASSERT_TRUE(ownShip->setAttribute(52004, heading));
        // The chart turns against the heading to keep the bow up: heading 60 needs rotation -60.
        scene->setRotation(-heading);
        turned = grabAfterNextFrame(main);
    }
    EXPECT_EQ(main->chartPicturePaints(), pictures);
    QPointF west, east;
    // Converted after the loop, with the last rotation in force, to match the last image grabbed.
    // The points are no longer on one row, so the pixels also prove that the chart really turned.
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.605, 59.86), west));
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.65, 59.86), east));
    EXPECT_TRUE(sameColour(turned.pixelColor(west.toPoint()), platform::Palette::forIndex(0).land()));
    EXPECT_FALSE(sameColour(turned.pixelColor(east.toPoint()), platform::Palette::forIndex(0).land()));

    scene->setScale(25000);
    grabAfterNextFrame(main);
    // The counts add up from the same baseline: one paint for the scale, then exactly one more for
    // the palette.
    EXPECT_EQ(main->chartPicturePaints(), pictures + 1) << "scale";
    ASSERT_TRUE(scene->setDisplaySetting(1, 1));
    grabAfterNextFrame(main);
    EXPECT_EQ(main->chartPicturePaints(), pictures + 2) << "palette";
}

// A pan that keeps the view inside the chart's picture moves the picture without painting it
// again, the chart staying where the projection puts it; a longer one paints it for the new view.
TEST_F(SceneFboWindowTest, APanWithinThePictureMovesItWithoutPaintingItAgain)
{
    auto scene = wrapper.scene("main");
    scene->setScale(30000);
    QGeoCoordinate centre(59.86, 10.64);
    scene->setSceneCenter(centre);
    grabAfterNextFrame(main);
    // One step of the walk: degrees to move the centre, and whether the chart's picture has to be
    // painted again for it.
    struct Pan {
        double north;
        double east;
        bool painted;
    };
    // Steps build on each other: the centre's longitude goes 10.64, 10.636, 10.636, 10.638 and
    // then 10.668. The last step is about 1.7 km, against some 220 m for the first.
    const Pan pans[] = {{0.0, -0.004, false}, {0.0005, 0.0, false}, {-0.0005, 0.002, false}, {0.0, 0.03, true}};
    for (const Pan& pan : pans) {
        // Read anew for each pan, so every step is judged by its own paints only.
        const int pictures = main->chartPicturePaints();
        centre = QGeoCoordinate(centre.latitude() + pan.north, centre.longitude() + pan.east);
        scene->setSceneCenter(centre);
        const QImage image = grabAfterNextFrame(main);
        const std::string where = std::to_string(pan.north) + "," + std::to_string(pan.east);
        EXPECT_EQ(main->chartPicturePaints(), pictures + (pan.painted ? 1 : 0)) << where;
        int checked = 0;
        for (const auto& [point, land] : {std::pair<QPointF, bool>{{10.605, 59.86}, true}, {{10.64, 59.86}, false},
                                          {{10.6535, 59.8727}, true}}) {
            QPointF at;
            ASSERT_TRUE(scene->convertCoordinate(5, point, at));
            // A pan can push a point out of view, where there is no pixel to compare.
            if (!QRectF(0, 0, main->width(), main->height()).contains(at)) {
                continue;
            }
            ++checked;
            EXPECT_EQ(sameColour(image.pixelColor(at.toPoint()), platform::Palette::forIndex(0).land()), land)
                << where << " at " << point.x() << "," << point.y();
        }
        // Guards against a pass in which nearly all points were skipped and little was compared.
        EXPECT_GE(checked, 2) << where;
    }
}

// A flood of changes, each its own burst as the item's thread keeps up, updates the item at most
// once every few milliseconds, and the flood's last change is drawn.
TEST_F(SceneFboWindowTest, AFloodOfChangesUpdatesTheItemAtMostOnceAnIntervalAndItsLastChangeShows)
{
    // Counts the queued calls delivered to the item, which is how updates from the scene arrive.
    // Returning false lets the events through, so the item behaves as usual.
    struct PostCounter : QObject {
        int posts = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            posts += event->type() == QEvent::MetaCall ? 1 : 0;
            return false;
        }
    } counter;
    auto scene = wrapper.scene("main");
    scene->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    QPointF west;
    ASSERT_TRUE(scene->convertCoordinate(5, QPointF(10.605, 59.86), west));
    // Drawn before the filter goes on, to keep updates left over from the setup out of the count.
    grabAfterNextFrame(main);
    main->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 50; ++i) {
        scene->update();
        // Delivers what is queued after every change. Without this the changes could pile up and
        // merge into one update, and the limit per interval would not be tested.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(scene->setDisplaySetting(1, 2));
    const qint64 elapsedMs = clock.elapsed();
    // One update at most every 8 ms, and one for the flood's start and one for its end.
    EXPECT_LE(counter.posts, elapsedMs / 8 + 2) << "in " << elapsedMs << " ms";
    // Grabs directly instead of using grabAfterNextFrame, whose own update() would hide a last
    // change that got lost.
    EXPECT_TRUE(ecs_test::waitUntil([&] {
        return sameColour(window->grabWindow().pixelColor(west.toPoint()), platform::Palette::forIndex(2).land());
    }));
    main->removeEventFilter(&counter);
}

TEST_F(SceneFboWindowTest, EventsReachTheInstalledHandlersOnTheGuiThread)
{
    int presses = 0, releases = 0, wheels = 0, hovers = 0;
    IScene* scene = qobject_cast<IScene*>(main);
    scene->setMouseEventHandler([&](IScene* s, QMouseEvent* e) {
        EXPECT_EQ(s, scene);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        // Only presses and releases are counted, so other mouse events passing through the handler
        // don't disturb the totals.
        presses += e->type() == QEvent::MouseButtonPress;
        releases += e->type() == QEvent::MouseButtonRelease;
    });
    scene->setWheelEventHandler([&](IScene*, QWheelEvent*) { ++wheels; });
    scene->setHoverEventHandler([&](IScene*, QHoverEvent*) { ++hovers; });
    // This point is outside the overview's corner, so the click goes to main.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(120, 110));
    // An angle of 120 is one notch of a common wheel; the pixel delta is left empty.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(wheels, 1);
    // Hover may come later and more than once, so it is awaited and not counted exactly, unlike
    // the click and the wheel.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return hovers > 0; }));
}

TEST_F(SceneFboWindowTest, ScaleAndCentreChangesReachQml)
{
    QSignalSpy scaleSpy(main, &platform::SceneFBO::sceneScaleChanged);
    QSignalSpy centreSpy(main, &platform::SceneFBO::sceneCenterChanged);
    main->setSceneScale(12345);
    main->setGeoCenter(QGeoCoordinate(59.9, 10.7));
    // The setters return before the signals are out, so both are awaited; each is expected once
    // per change.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return scaleSpy.count() == 1 && centreSpy.count() == 1; }));
    EXPECT_DOUBLE_EQ(scaleSpy.first().first().toDouble(), 12345.0);
    EXPECT_DOUBLE_EQ(main->center().latitude(), 59.9);
    EXPECT_DOUBLE_EQ(main->sceneScale(), 12345.0);
}

TEST_F(SceneFboWindowTest, GeometryReachesTheScene)
{
    const auto projection = wrapper.scene("overview")->projection();
    EXPECT_EQ(projection.itemSize(), QSizeF(200, 200));
    EXPECT_EQ(projection.itemOffset(), QPointF(440, 280));
    QPointF plane;
    // (540, 380) is the middle of the overview in window coordinates: 440 + 100 and 280 + 100.
    // Getting the plane's origin shows that the item's offset is taken off and that the origin is
    // the view's centre.
    ASSERT_TRUE(wrapper.scene("overview")->convertCoordinate(2, QPointF(540, 380), plane));
    EXPECT_NEAR(plane.x(), 0.0, 1e-9);
    EXPECT_NEAR(plane.y(), 0.0, 1e-9);
}

} // namespace

namespace {

// The starting view a scene takes from its name is not reported as the user's change: the
// window would otherwise save it over the view it is about to restore.
TEST(SceneFboNaming, TheStartingViewIsNotReportedAsAChange)
{
    platform::SdkWrapperStandIn wrapper;
    platform::SceneFBO item;
    QSignalSpy scaleSpy(&item, &platform::SceneFBO::sceneScaleChanged);
    QSignalSpy centreSpy(&item, &platform::SceneFBO::sceneCenterChanged);
    item.setObjectName("main");
    // Gives a queued notification the chance to arrive; without it the zero counts below would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(item.sceneScale(), 30000.0);
    EXPECT_EQ(scaleSpy.count(), 0);
    EXPECT_EQ(centreSpy.count(), 0);
    item.setSceneScale(15000);
    // A real change is still reported, which also shows that the spy was connected while it
    // counted zero.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return scaleSpy.count() == 1; }));
}

} // namespace
