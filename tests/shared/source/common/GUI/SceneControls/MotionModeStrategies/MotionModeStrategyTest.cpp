/*
 * Checks how the main scene and the overview of a chart window rotate and recentre as settings,
 * the own ship and a voyage change. The fixture puts test services into the application, loads a
 * small QML window and reaches the two strategies through it. A typical test stores motion
 * settings, places the ship with its signals blocked, calls exec by hand and reads rotation,
 * centre or recorded calls back from the scene; others let own-ship signals or setting changes
 * start the work. Window and strategies exist only after load has succeeded, and teardown drops
 * the engine before the objects its window uses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MotionModeStrategies/MainSceneMotionModeStrategy.h"
#include "GUI/SceneControls/MotionModeStrategies/OverviewSceneMotionModeStrategy.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "ScriptedVoyageProcessorClient.h"
#include "SdkWrapperStandIn.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "routes/RouteRecords.h"
#include "scene/SdkScene.h"
#include "support/TestUtils.h"

using velmora::ecs::App;
using velmora::ecs::SceneServices;
using velmora::ecs::gui::MainSceneMotionModeStrategy;
using velmora::ecs::gui::OverviewSceneMotionModeStrategy;
using velmora::ecs::gui::VLMWindow;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::Settings;
using velmora::ecs::vessel::OwnShip;

namespace {

// Stands for a heading or course that is not known, the input that makes the routines fall back.
constexpr double kMotionModeStrategyNaN = std::numeric_limits<double>::quiet_NaN();

class MotionModeTestGui : public velmora::ecs::gui::GuiBase {
public:
    // The engine is borrowed: the fixture owns it and destroys it before this object.
    explicit MotionModeTestGui(QQmlApplicationEngine* engine) { m_engine = engine; }
    bool initializeWindow(QQmlApplicationEngine*) override { return true; }
};

// The object names are what sdk->scene() and findChild() look the scenes up by, and the sizes are
// the base of the pixel figures expected below. The overview covers the main item's right edge
// from x 700 to 1000.
const char* kWindow = R"(
import QtQuick 2.15
import VLMWindow 1.0
import SDKQMLGL 1.0
VLMWindow {
    width: 1000; height: 800; visible: true
    SceneFBO { objectName: "main"; x: 0; y: 0; width: 1000; height: 800 }
    SceneFBO { objectName: "overview"; x: 700; y: 0; width: 300; height: 400 }
}
)";

using ScriptedVoyageProcessor = ecs_test::ScriptedVoyageProcessorClient;

// The window with a 1000 x 800 main scene and a 300 x 400 overview, its own strategies made
// by the start, and an own ship of the test's that the strategies follow.
class MotionModeStrategyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora::logger::LOG::setLogger(logger);
        App::GetInstance()->setEventDispatcher(dispatcher);
        App::GetInstance()->setSdkManager(sdk->getSdkManager());
        // The QML types must be registered before load() parses the window text, which imports
        // them.
        platform::registerSdkQmlTypes();
        paths[4] = root.path().toStdString() + "/config";
        paths[5] = root.path().toStdString() + "/share";
        // Both directories have to exist before the settings are loaded from them.
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        settings = std::make_unique<Settings>(paths);
        ASSERT_TRUE(settings->loadSettings());
        ownShip = std::make_unique<OwnShip>();
        ownShip->initialize();
        // The lambdas read the members at call time. That matters for gui, which is still null
        // here and is created later by load().
        SceneServices::replace([this] { return gui.get(); }, [this] { return settings.get(); });
        SceneServices::replaceOwnShip([this] { return ownShip.get(); });
    }

    void TearDown() override
    {
        // The voyage clients are locals of the test bodies and are gone by now, so the application
        // must drop its pointer before anything else is torn down.
        App::GetInstance()->setVoyageProcessorClient(nullptr);
        // Destroying the engine destroys the window and its strategies, which reach the gui, own
        // ship and settings through SceneServices; those are therefore released afterwards, and
        // the providers are restored last.
        engine.reset();
        gui.reset();
        ownShip.reset();
        settings.reset();
        SceneServices::restore();
        App::GetInstance()->setSdkManager({});
        App::GetInstance()->setEventDispatcher({});
        velmora::logger::LOG::setLogger({});
    }

    // Loads the window and waits until the main scene converts coordinates.
    void load()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        // The gui has to exist, and the spy has to be attached, before the window is loaded;
        // otherwise a scenesReady emitted during loading would be missed.
        gui = std::make_unique<MotionModeTestGui>(engine.get());
        QSignalSpy ready(gui.get(), &velmora::ecs::gui::GuiBase::scenesReady);
        engine->loadData(QByteArray(kWindow));
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<VLMWindow*>(engine->rootObjects().first());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return ready.count() > 0; }, 20000));
        QPointF probe;
        // Being ready does not yet mean that the projection works, so the middle of the main item
        // is converted until it succeeds. The pixel helpers depend on this.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return main()->convertCoordinate(4, QPointF(500, 400), probe); }, 20000));
        ASSERT_NE(window->mainSceneStrategy(), nullptr);
        ASSERT_NE(window->overviewSceneStrategy(), nullptr);
        // Starts from an unrotated chart, so that pixel positions in the tests map to the ground
        // in the same way.
        main()->setRotation(0.0);
    }

    std::shared_ptr<platform::SdkScene> main() { return sdk->scene("main"); }
    std::shared_ptr<platform::SdkScene> overview() { return sdk->scene("overview"); }
    MainSceneMotionModeStrategy* strategy() { return window->mainSceneStrategy(); }
    OverviewSceneMotionModeStrategy* overviewStrategy() { return window->overviewSceneStrategy(); }
    EcsSettings* ecs() { return settings->ecsSettings(); }
    void set(EcsSettings::E_EcsSettings key, const QVariant& value) { ecs()->setSetting(key, value, false); }

    // The geographic point under a pixel of the main item.
    QGeoCoordinate geoAt(double x, double y)
    {
        QPointF geo;
        EXPECT_TRUE(main()->convertCoordinate(4, QPointF(x, y), geo));
        // The conversion returns longitude in x and latitude in y, while QGeoCoordinate takes the
        // latitude first.
        return QGeoCoordinate(geo.y(), geo.x());
    }
    // Position in the scene's plane, where distances match screen pixels but y grows upwards: a
    // point 200 pixels lower on the screen has a y smaller by 200.
    QPointF plane(const std::shared_ptr<platform::SdkScene>& scene, const QGeoCoordinate& p)
    {
        QPointF out;
        EXPECT_TRUE(scene->convertCoordinate(7, QPointF(p.longitude(), p.latitude()), out));
        return out;
    }
    // Puts the own ship at a pixel of the main item without running any routine.
    void placeShipAt(double x, double y)
    {
        const QGeoCoordinate p = geoAt(x, y);
        // With signals blocked the strategies do not react to the move, so a following exec() is
        // the one run that the test measures. The pixel is converted with the current centre and
        // rotation, so the scene must be in place first.
        QSignalBlocker blocker(ownShip.get());
        ownShip->SetPosition(p.latitude(), p.longitude(), 0.0f, 0.0f, 0.0, 0.0);
    }
    void setHeading(double hdg, double cog)
    {
        // Blocked for the same reason as in placeShipAt: heading and course change together
        // without a run in between.
        QSignalBlocker blocker(ownShip.get());
        ownShip->setHdg(hdg, 0.0);
        ownShip->setCog(cog);
    }
    int centreCalls(const std::shared_ptr<platform::SdkScene>& scene)
    {
        // Counts since the last clearCalls(), so tests clear the record just before the run they
        // look at.
        int n = 0;
        for (const auto& call : scene->calls()) {
            n += call.operation == "setSceneCenter" ? 1 : 0;
        }
        return n;
    }
    QGeoCoordinate centre(const std::shared_ptr<platform::SdkScene>& scene)
    {
        QGeoCoordinate c;
        EXPECT_TRUE(scene->getSceneCenter(c));
        return c;
    }
    // Selects a motion mode and orientation with tracking, then runs the routine once.
    void select(int motionMode, int orientation, bool tracking = true)
    {
        set(EcsSettings::OWNSHIP_TRACKING_ENABLED, tracking);
        set(EcsSettings::MOTION_MODE, motionMode);
        set(EcsSettings::CHART_ORIENTATION, orientation);
    }
    // The first leg goes north-east at about 45 degrees and the second due north along longitude
    // 5.2, so their azimuths differ clearly.
    static std::shared_ptr<Route> threeWaypoints()
    {
        auto route = std::make_shared<Route>();
        for (const QGeoCoordinate& p : {QGeoCoordinate(60.0, 5.0), QGeoCoordinate(60.1, 5.2), QGeoCoordinate(60.2, 5.2)}) {
            Waypoint wp;
            wp.position = p;
            // The size before the push gives the ids 0, 1 and 2, equal to the index in the route.
            wp.id = static_cast<uint32_t>(route->waypoints.size());
            route->waypoints.push_back(wp);
        }
        return route;
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    // Built from the dispatcher, so it has to be declared after it: members are initialised in
    // declaration order.
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    QTemporaryDir root;
    velmora::application_settings::ApplicationPaths paths;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<OwnShip> ownShip;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MotionModeTestGui> gui;
    // Owned by the engine as its root object; it dangles once the engine is reset.
    VLMWindow* window = nullptr;
};

TEST_F(MotionModeStrategyTest, TheResetRectangleDecidesWhenTrueMotionRecentres)
{
    // The assertions inside load() only leave load() itself. The wrapper ends the test as well, so
    // that a null window is not used.
    ASSERT_NO_FATAL_FAILURE(load());
    // The edge share in force is 10 percent a side: 100 of 1000 and 80 of 800 are cut off at both
    // ends, leaving 800 x 640.
    EXPECT_EQ(strategy()->resetDisplayRect(), QRectF(100, 80, 800, 640));
    // select() only stores the three settings; the scene moves when exec() runs.
    select(0, 0);
    const QGeoCoordinate home = centre(main());
    struct Case {
        double x, y;
        bool recentres;
    };
    // The border itself counts as inside. x = 100 and the corner 900,720 (100 + 800, 80 + 640)
    // leave the chart alone, while 95, 901 and y = 79 are outside and recentre it.
    for (const Case& c : {Case{95, 400, true}, Case{100, 400, false}, Case{500, 85, false}, Case{500, 79, true},
                          Case{900, 720, false}, Case{901, 400, true}}) {
        placeShipAt(c.x, c.y);
        // Taken before the run, because the pixel the ship was placed at means another position
        // once the chart has moved.
        const QGeoCoordinate ship = ownShip->position();
        main()->clearCalls();
        strategy()->exec();
        EXPECT_EQ(centreCalls(main()), c.recentres ? 1 : 0) << c.x << "," << c.y;
        if (c.recentres) {
            EXPECT_NEAR(centre(main()).distanceTo(ship), 0.0, 0.5) << c.x << "," << c.y;
        }
        // Back to where the case was placed from.
        main()->setSceneCenter(home);
    }
}

TEST_F(MotionModeStrategyTest, TheResetRectangleFollowsTheMainItemsSize)
{
    ASSERT_NO_FATAL_FAILURE(load());
    auto* item = window->findChild<QQuickItem*>(QStringLiteral("main"));
    ASSERT_NE(item, nullptr);
    item->setWidth(500);
    // Only the horizontal figures change: 10 percent of 500 is 50, leaving 400, while the vertical
    // ones stay at 80 and 640.
    EXPECT_EQ(strategy()->resetDisplayRect(), QRectF(50, 80, 400, 640));
    item->setHeight(400);
    EXPECT_EQ(strategy()->resetDisplayRect(), QRectF(50, 40, 400, 320));
    set(EcsSettings::RESET_DISPLAY_EDGE_PERCENT, 20);
    // At 20 percent, 100 of 500 and 80 of 400 go at each end, which leaves 300 x 240.
    EXPECT_EQ(strategy()->resetDisplayRect(), QRectF(100, 80, 300, 240));
}

TEST_F(MotionModeStrategyTest, AtHalfEveryRunRecentresAndBeyondHalfTheLinesSwap)
{
    ASSERT_NO_FATAL_FAILURE(load());
    select(0, 0);
    set(EcsSettings::RESET_DISPLAY_EDGE_PERCENT, 50);
    // At 50 percent the left and right lines meet at x = 500 and the upper and lower at y = 400,
    // so the rectangle has no area. A ship exactly in the middle still recentres on both runs.
    placeShipAt(500, 400);
    main()->clearCalls();
    strategy()->exec();
    strategy()->exec();
    EXPECT_EQ(centreCalls(main()), 2);

    // At 25 percent the lines are x = 250 and 750, y = 200 and 600. At 75 percent the left line
    // falls on 750 and the right on 250, and likewise for y, so both settings must enclose the
    // same area. The points lie 10 pixels to either side of the lines, and the last two on
    // corners.
    const std::vector<QPointF> points{{240, 400}, {260, 400}, {500, 190}, {500, 210}, {740, 590},
                                      {760, 400}, {500, 610}, {250, 200}, {750, 600}};
    std::vector<bool> at25;
    std::vector<bool> at75;
    for (int percent : {25, 75}) {
        set(EcsSettings::RESET_DISPLAY_EDGE_PERCENT, percent);
        for (const QPointF& p : points) {
            placeShipAt(p.x(), p.y());
            (percent == 25 ? at25 : at75).push_back(strategy()->isOwnshipOutOfResetBorder(ownShip.get()));
        }
    }
    EXPECT_EQ(at25, at75);
    // True is the answer for a ship within the lines, corners included: 260,400 gives true and
    // 240,400 gives false.
    EXPECT_EQ(at25, (std::vector<bool>{false, true, false, true, true, false, false, true, true}));
}

TEST_F(MotionModeStrategyTest, CourseStabilisedTurnsOnlyBeyondTheDeviation)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    select(0, 1);
    struct Case {
        int deviation;
        double setFor, heading, rotationAfter;
    };
    // The chart turns when the heading differs from the set one by more than the deviation. From
    // 40 with a limit of 10, 49 is 9 away and keeps -40, while 51 is 11 away and turns to -51.
    // Exactly 10 still keeps the chart, and the difference is taken across north: from 355 to 5 is
    // 10, not 350.
    for (const Case& c : {Case{10, 40, 49, -40}, Case{10, 40, 51, -51}, Case{10, 40, 29, -29}, Case{10, 40, 31, -40}, Case{0, 40, 40.5, -40.5},
                          Case{10, 175, 185, -175}, Case{10, 355, 5, -355}, Case{10, 175, 190, -190}}) {
        set(EcsSettings::RESET_DISPLAY_HDG_STAB_DEVIATION, c.deviation);
        // The rotation is the negative of the heading the chart is set for, so this plays the part
        // of an earlier turn.
        main()->setRotation(-c.setFor);
        // The missing course shows that the heading alone decides here.
        setHeading(c.heading, kMotionModeStrategyNaN);
        strategy()->exec();
        EXPECT_DOUBLE_EQ(main()->getRotation(), c.rotationAfter) << c.setFor << " -> " << c.heading;
    }
}

TEST_F(MotionModeStrategyTest, CourseUpUsesTheHeadingElseTheCourseElseNorth)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    for (int mode : {0, 1}) {
        select(mode, 2);
        // Heading and course differ, so the resulting rotation tells which one was used.
        setHeading(20, 30);
        strategy()->exec();
        EXPECT_DOUBLE_EQ(main()->getRotation(), -20) << mode;
        setHeading(kMotionModeStrategyNaN, 30);
        strategy()->exec();
        EXPECT_DOUBLE_EQ(main()->getRotation(), -30) << mode;
        setHeading(kMotionModeStrategyNaN, kMotionModeStrategyNaN);
        strategy()->exec();
        EXPECT_EQ(main()->getRotation(), 0.0) << mode;
        // Zero and negative zero compare equal, so the check above cannot tell them apart;
        // negating a fallback heading of 0 would give negative zero.
        EXPECT_FALSE(std::signbit(main()->getRotation())) << mode;
    }
}

TEST_F(MotionModeStrategyTest, LegUpWithoutAnActiveVoyageBecomesNorthUpUntilReselected)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    setHeading(30, 30);
    auto voyage = std::make_unique<ScriptedVoyageProcessor>();
    voyage->active = false;
    voyage->route = threeWaypoints();
    voyage->parameters->activeIndex = 1u;
    // Having no client and having a client with an inactive voyage must end the same way.
    for (bool withClient : {false, true}) {
        App::GetInstance()->setVoyageProcessorClient(withClient ? voyage.get() : nullptr);
        for (int mode : {1, 0}) {
            select(mode, 3);
            // An arbitrary turn, so that a rotation of 0 afterwards proves that the routine set
            // it.
            main()->setRotation(-77);
            // The routine replaces itself while it runs, and finishes as north-up.
            strategy()->exec();
            EXPECT_EQ(main()->getRotation(), 0.0);
            // A later change of an unrelated key does not re-select.
            set(EcsSettings::FIXING_POSITION_X, 0);
            // From here a leg is available, yet the chart must stay north-up: the fallback has
            // replaced the selected routine instead of lasting for one run only.
            voyage->active = true;
            App::GetInstance()->setVoyageProcessorClient(voyage.get());
            main()->setRotation(-77);
            strategy()->exec();
            EXPECT_EQ(main()->getRotation(), 0.0) << "still north-up";
            // Re-selecting brings leg-up back.
            set(EcsSettings::CHART_ORIENTATION, 2);
            set(EcsSettings::CHART_ORIENTATION, 3);
            strategy()->exec();
            const auto& wps = voyage->route->waypoints;
            // An active index of 1 means the leg that ends at waypoint 1, so the chart turns along
            // the line from waypoint 0 to waypoint 1.
            EXPECT_NEAR(main()->getRotation(), -wps[0].position.azimuthTo(wps[1].position), 1e-9);
            // Back to the starting condition, because the next mode has to begin without an active
            // voyage.
            voyage->active = false;
            App::GetInstance()->setVoyageProcessorClient(withClient ? voyage.get() : nullptr);
        }
    }
}

TEST_F(MotionModeStrategyTest, LegUpTurnsAlongTheActiveLegOnly)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    ScriptedVoyageProcessor voyage;
    voyage.route = threeWaypoints();
    App::GetInstance()->setVoyageProcessorClient(&voyage);
    const auto& wps = voyage.route->waypoints;
    const double firstLeg = wps[0].position.azimuthTo(wps[1].position);
    const double secondLeg = wps[1].position.azimuthTo(wps[2].position);
    // Guards the cases below: a first leg close to north could not be told from the north-up
    // fallback.
    ASSERT_GT(firstLeg, 10.0);
    for (int mode : {0, 1}) {
        select(mode, 3);
        struct Case {
            QVariant index;
            double rotation;
        };
        // The index names the waypoint the leg leads to. 1 and 2 have a predecessor; 0 has none, 3
        // is past the end of three waypoints, and an empty or non-numeric value gives no index, so
        // these turn the chart to 0. A signed 2 is accepted like an unsigned one. The final 1
        // shows that a bad index, unlike an inactive voyage, leaves leg-up selected.
        for (const Case& c : {Case{1u, -firstLeg}, Case{0u, 0.0}, Case{3u, 0.0}, Case{QVariant(), 0.0},
                              Case{QStringLiteral("two"), 0.0}, Case{2, -secondLeg}, Case{1u, -firstLeg}}) {
            voyage.parameters->activeIndex = c.index;
            main()->setRotation(-123);
            strategy()->exec();
            EXPECT_NEAR(main()->getRotation(), c.rotation, 1e-9) << mode << " " << c.index.toString().toStdString();
        }
    }
}

TEST_F(MotionModeStrategyTest, RelativeMotionKeepsTheShipAtTheFixedPoint)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(300, 300);
    select(1, 0);
    strategy()->exec();
    // With the fixing position still at its initial value the ship ends up in the centre of the
    // chart.
    EXPECT_NEAR(centre(main()).distanceTo(ownShip->position()), 0.0, 0.5);

    set(EcsSettings::FIXING_POSITION_X, 0.0);
    set(EcsSettings::FIXING_POSITION_Y, -200.0);
    placeShipAt(600, 500);
    strategy()->exec();
    const QPointF centrePlane = plane(main(), centre(main()));
    // The ship was moved by pixel before the run, so its position is unchanged and only the chart
    // has shifted under it.
    const QPointF shipPlane = plane(main(), ownShip->position());
    EXPECT_NEAR(centrePlane.x() - shipPlane.x(), 0.0, 0.5);
    // A fixing position of -200 in y puts the centre 200 above the ship, because y grows upwards
    // in the plane.
    EXPECT_NEAR(centrePlane.y() - shipPlane.y(), 200.0, 0.5);
    // On screen: the ship 200 pixels below the centre of the item.
    QPointF ship;
    ASSERT_TRUE(main()->convertCoordinate(5, QPointF(ownShip->position().longitude(), ownShip->position().latitude()), ship));
    EXPECT_NEAR(ship.x(), 500.0, 0.5);
    // Item pixels count downwards, so the same 200 is added to the middle row: 400 + 200 = 600.
    EXPECT_NEAR(ship.y(), 600.0, 0.5);
}

TEST_F(MotionModeStrategyTest, WithoutTrackingTheRoutinesOnlyRotate)
{
    ASSERT_NO_FATAL_FAILURE(load());
    // Outside the reset rectangle, which starts at 100,80, so that with tracking on the
    // true-motion routine would recentre. The zero counts below therefore come from tracking being
    // off.
    placeShipAt(50, 50);
    setHeading(45, 45);
    const QGeoCoordinate home = centre(main());
    struct Case {
        int mode, orientation;
        double rotation;
        int centres;
    };
    // Orientation 4 differs from the others: it keeps the -10 the chart already has, and together
    // with mode 1 it centres once even without tracking.
    for (const Case& c : {Case{0, 0, 0.0, 0}, Case{0, 1, -45.0, 0}, Case{0, 2, -45.0, 0}, Case{1, 0, 0.0, 0},
                          Case{1, 1, -45.0, 0}, Case{1, 2, -45.0, 0}, Case{0, 4, -10.0, 0}, Case{1, 4, -10.0, 1}}) {
        select(c.mode, c.orientation, false);
        main()->setRotation(-10);
        main()->clearCalls();
        strategy()->exec();
        EXPECT_DOUBLE_EQ(main()->getRotation(), c.rotation) << c.mode << "/" << c.orientation;
        EXPECT_EQ(centreCalls(main()), c.centres) << c.mode << "/" << c.orientation;
        // The centre goes back first, since placing the ship by pixel depends on it.
        main()->setSceneCenter(home);
        placeShipAt(50, 50);
    }
}

TEST_F(MotionModeStrategyTest, UnknownStoredValuesKeepTheRoutine)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    setHeading(60, 60);
    select(0, 2);
    set(EcsSettings::CHART_ORIENTATION, 5);
    set(EcsSettings::MOTION_MODE, 2);
    // Neither 5 nor 2 selects anything, so the course-up routine chosen before is still the one
    // that runs and turns to -60.
    strategy()->exec();
    EXPECT_DOUBLE_EQ(main()->getRotation(), -60);
    // Keys change nothing on screen until the next own-ship signal.
    set(EcsSettings::MOTION_MODE, 0);
    set(EcsSettings::CHART_ORIENTATION, 0);
    EXPECT_DOUBLE_EQ(main()->getRotation(), -60);
    // This setter is not blocked: its signal runs the newly selected routine at once, and north-up
    // ignores the heading of 61.
    ownShip->setHdg(61, 0.0);
    EXPECT_EQ(main()->getRotation(), 0.0);
}

TEST_F(MotionModeStrategyTest, SignalsFromTheDispatchersThreadRunTheRoutineOnTheGuiThread)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    select(0, 2);
    set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true);
    // A known start value, so that the check after the join can tell whether anything has run.
    main()->setRotation(0.0);
    std::thread dispatcher([this] {
        ownShip->setHdg(33.0, 0.0);
        ownShip->setCog(35.0);
    });
    // Joining does not process events, so calls queued for this thread are still waiting when the
    // next check is made.
    dispatcher.join();
    // Queued: nothing ran on the other thread.
    EXPECT_EQ(main()->getRotation(), 0.0);
    // Waiting processes the queued calls. The main scene follows the heading of 33, the overview
    // the course of 35.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return main()->getRotation() == -33.0; }));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return overview()->getRotation() == -35.0; }));
}

TEST_F(MotionModeStrategyTest, MissingCollaboratorsAreLoggedAndNothingRuns)
{
    // A scene of its own is enough: no window is loaded, and the strategies are constructed
    // directly. The log counts add up across the three blocks, as the log is cleared only once.
    auto scene = platform::SdkScene::create(nullptr);
    // Only the strategies' own lines count: the fixture's start logs its own.
    logger->clear();
    {
        // No settings: no connections and no routine.
        SceneServices::replace([] { return nullptr; }, [] { return nullptr; });
        // The gui is missing here too, but without settings the constructor does not get as far as
        // reporting it, which is why the next block still expects a count of 1.
        MainSceneMotionModeStrategy strategy(scene.get(), nullptr);
        EXPECT_EQ(logger->count("settings is nullptr"), 1);
        strategy.exec();
        EXPECT_EQ(logger->count("Failed execution motion mode strategy, current strategy is nullptr"), 1);
    }
    {
        // No GUI root: the reset rectangle stays empty; no own ship: no routine either.
        SceneServices::replace([] { return nullptr; }, [this] { return settings.get(); });
        SceneServices::replaceOwnShip([] { return nullptr; });
        MainSceneMotionModeStrategy strategy(scene.get(), nullptr);
        EXPECT_EQ(logger->count("gui is nullptr"), 1);
        EXPECT_EQ(logger->count("failed to create reset display rect"), 1);
        EXPECT_EQ(logger->count("ownship is nullptr"), 1);
        // An empty rectangle is the state left when there is no window to measure.
        EXPECT_EQ(strategy.resetDisplayRect(), QRectF(0, 0, 0, 0));
        // The settings handler is connected: a routine can be selected, and it stops without
        // an own ship.
        set(EcsSettings::OWNSHIP_TRACKING_ENABLED, true);
        // A routine is selected this time, so the message about a missing strategy does not
        // appear; the routine itself reports the missing ship, which makes the second entry.
        strategy.exec();
        EXPECT_EQ(logger->count("ownship is nullptr"), 2);
    }
    {
        // The providers from the block above are still in force, so a null scene is now added to a
        // missing gui and own ship.
        MainSceneMotionModeStrategy strategy(nullptr, nullptr);
        EXPECT_FALSE(strategy.selectStrategy());
        strategy.exec();
        EXPECT_EQ(logger->count("Failed execution motion mode strategy, scene is nullptr"), 1);
        OverviewSceneMotionModeStrategy overview(nullptr, nullptr);
        // One entry from the block above and one from each of the two strategies built here.
        EXPECT_EQ(logger->count("gui is nullptr"), 3);
        // Nothing to run is not worth a line.
        overview.exec();
        EXPECT_EQ(logger->count("Failed execution motion mode strategy, scene is nullptr"), 1);
        overview.resetOverview();
        // Resetting needs the scene and reports its absence, whereas exec() without a routine
        // stays silent.
        EXPECT_EQ(logger->count("Failed execution motion mode strategy, scene is nullptr"), 2);
    }
}

// ------------------------------------------------------------------------------------------
// The overview

TEST_F(MotionModeStrategyTest, TheOverviewFixedPointIsAThirdBelowTheCentre)
{
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(overviewStrategy()->fixedPointX(), 0);
    auto* item = window->findChild<QQuickItem*>(QStringLiteral("overview"));
    ASSERT_NE(item, nullptr);
    // Assigning the height the item already has emits no change, so it is moved to 401 and back to
    // make the strategy compute its fixed point.
    item->setHeight(401);
    item->setHeight(400);
    // 400 / 3 is 133.3 and the fraction is dropped; 301 further down gives 100 in the same way.
    // The sign is negative because the point lies below the centre.
    EXPECT_EQ(overviewStrategy()->fixedPointY(), -133);
    item->setHeight(301);
    EXPECT_EQ(overviewStrategy()->fixedPointY(), -100);
}

TEST_F(MotionModeStrategyTest, OverviewTrackingTurnsCourseUpAndStopsWhenTheCourseIsLost)
{
    ASSERT_NO_FATAL_FAILURE(load());
    auto* item = window->findChild<QQuickItem*>(QStringLiteral("overview"));
    ASSERT_NE(item, nullptr);
    item->setHeight(401);
    item->setHeight(400);
    placeShipAt(500, 400);
    // Heading and course differ to show that the overview turns by the course, 90, and not by the
    // heading as the main scene does.
    setHeading(80, 90);
    set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true);
    EXPECT_TRUE(overviewStrategy()->hasRoutine());
    // No exec() is needed: switching tracking on already turns the overview.
    EXPECT_DOUBLE_EQ(overview()->getRotation(), -90);
    ownShip->setCog(90.0);
    EXPECT_DOUBLE_EQ(overview()->getRotation(), -90);
    // The ship a third of the height below the centre, straight down on the screen.
    const QPointF centrePlane = plane(overview(), centre(overview()));
    const QPointF shipPlane = plane(overview(), ownShip->position());
    EXPECT_NEAR(centrePlane.x() - shipPlane.x(), 0.0, 0.5);
    // The fixed point of -133 applies along the turned screen, so the offset stays vertical
    // although the chart is rotated by 90 degrees.
    EXPECT_NEAR(centrePlane.y() - shipPlane.y(), 133.0, 0.5);

    // Attached only now, so that switching tracking on is not counted and the single change seen
    // is the strategy switching it off.
    QSignalSpy changes(ecs(), &EcsSettings::settingChanged);
    const QGeoCoordinate before = centre(overview());
    ownShip->setCog(kMotionModeStrategyNaN);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<EcsSettings::E_EcsSettings>(), EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED);
    EXPECT_FALSE(ecs()->getSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED).toBool());
    EXPECT_FALSE(overviewStrategy()->hasRoutine());
    EXPECT_EQ(overview()->getRotation(), 0.0);
    // Losing the course turns the overview north-up but leaves its centre where it was.
    EXPECT_NEAR(centre(overview()).distanceTo(before), 0.0, 0.5);
}

TEST_F(MotionModeStrategyTest, OverviewTrackingWithoutACourseStaysNorthUpAndStopsAtTheFirstRun)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    setHeading(kMotionModeStrategyNaN, kMotionModeStrategyNaN);
    overview()->setRotation(-30);
    set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true);
    // Switching on turns the overview from -30 to north but keeps the routine; the missing course
    // ends tracking only when that routine runs.
    EXPECT_EQ(overview()->getRotation(), 0.0);
    EXPECT_TRUE(overviewStrategy()->hasRoutine());
    overviewStrategy()->exec();
    EXPECT_FALSE(overviewStrategy()->hasRoutine());
    EXPECT_FALSE(ecs()->getSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED).toBool());
}

TEST_F(MotionModeStrategyTest, TheLoupeHidesItsGroupsAndTurnsWithTheCourse)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    setHeading(10, 90);
    set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true);
    overview()->clearCalls();
    overviewStrategy()->onOverviewStateChanged(OverviewSceneMotionModeStrategy::kLoupeState);
    std::vector<std::string> calls;
    for (const auto& call : overview()->calls()) {
        if (call.operation == "setDisplaySetting") {
            calls.push_back("setting " + std::to_string(call.id) + "=" + call.value.toString().toStdString());
        } else if (call.operation == "setDisplayGroupVisibility") {
            calls.push_back(call.key.toStdString() + "=" + (call.value.toBool() ? "on" : "off"));
        }
    }
    // The order counts as well as the content: the display setting comes first, then the groups
    // are switched off one by one.
    EXPECT_EQ(calls, (std::vector<std::string>{"setting 0=5", "viewing_group.21040=off", "viewing_group.21030=off",
                                               "viewing_group.31010=off", "viewing_group.31011=off",
                                               "viewing_group.31030=off", "texts.51=off"}));
    // Forgets the calls made on entering the state, so that the centre count covers only the
    // course change that follows.
    overview()->clearCalls();
    ownShip->setCog(120);
    EXPECT_DOUBLE_EQ(overview()->getRotation(), -120);
    EXPECT_EQ(centreCalls(overview()), 0) << "the loupe tool moves the overview, not this routine";
    ownShip->setCog(kMotionModeStrategyNaN);
    EXPECT_EQ(overview()->getRotation(), 0.0);
    // In this state a lost course turns the chart to north without switching the setting off,
    // unlike ordinary overview tracking.
    EXPECT_TRUE(ecs()->getSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED).toBool());
    // Leaving the loupe: north-up, and tracking does not come back.
    ownShip->setCog(45);
    overviewStrategy()->onOverviewStateChanged(1);
    EXPECT_EQ(overview()->getRotation(), 0.0);
    EXPECT_FALSE(overviewStrategy()->hasRoutine());
    // With the routine gone, a new course must no longer turn the overview.
    ownShip->setCog(46);
    EXPECT_EQ(overview()->getRotation(), 0.0);
}

TEST_F(MotionModeStrategyTest, AnyOtherStateStopsOverviewTracking)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(500, 400);
    for (int state : {4, 5, 9, 1}) {
        // Tracking is toggled off and on after this because a state change stops the routine but
        // leaves the setting true; only a fresh change starts it again for the next state.
        setHeading(10, 90);
        set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, false);
        set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true);
        ASSERT_TRUE(overviewStrategy()->hasRoutine());
        overviewStrategy()->onOverviewStateChanged(state);
        EXPECT_FALSE(overviewStrategy()->hasRoutine()) << state;
        EXPECT_EQ(overview()->getRotation(), 0.0) << state;
        EXPECT_TRUE(ecs()->getSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED).toBool()) << state;
    }
}

TEST_F(MotionModeStrategyTest, AStrategyMadeWithTrackingOnStartsTrackingAndTheFirstStateResetsIt)
{
    ASSERT_NO_FATAL_FAILURE(load());
    placeShipAt(200, 200);
    setHeading(10, 90);
    set(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, false);
    ecs()->setSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true, false);
    // Built beside the window's own strategy on the same scene. It finds the setting already on
    // and must begin by itself, without a change signal.
    OverviewSceneMotionModeStrategy started(overview().get(), nullptr);
    EXPECT_TRUE(started.hasRoutine());
    // The ship sits at the centre itself here, without the offset of a third of the height.
    EXPECT_NEAR(centre(overview()).distanceTo(ownShip->position()), 0.0, 0.5);
    started.onOverviewStateChanged(1);
    EXPECT_FALSE(started.hasRoutine());
    EXPECT_EQ(overview()->getRotation(), 0.0);
}

} // namespace
