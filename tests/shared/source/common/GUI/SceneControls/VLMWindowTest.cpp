#include <gtest/gtest.h>

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "SdkWrapperStandIn.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SceneFBO.h"
#include "item/SdkQmlTypes.h"
#include "layers/SceneLayer.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "render/Palette.h"
#include "scene/SdkScene.h"
#include "support/TestUtils.h"

using velmora::ecs::App;
using velmora::ecs::SceneServices;
using velmora::ecs::gui::VLMWindow;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::Settings;

namespace {

// A GUI root over the test's own QML engine.
class TestGui : public velmora::ecs::gui::GuiBase {
public:
    // The fixture keeps ownership of the engine and must keep it alive while this root uses it.
    // The window comes from the QML text given to load(), so initializeWindow has nothing to do.
    explicit TestGui(QQmlApplicationEngine* engine) { m_engine = engine; }
    bool initializeWindow(QQmlApplicationEngine*) override { return true; }
};

const char* kBothScenes = R"(
import QtQuick 2.15
import VLMWindow 1.0
import SDKQMLGL 1.0
VLMWindow {
    width: 800; height: 600; visible: %1
    SceneFBO {
        objectName: "main"; anchors.fill: parent
    }
    SceneFBO { objectName: "overview"; x: 600; y: 400; width: 200; height: 200 }
}
)";

// The plain Item is a child that is not a scene, so the window must cope with one beside its main
// scene.
const char* kMainOnly = R"(
import QtQuick 2.15
import VLMWindow 1.0
import SDKQMLGL 1.0
VLMWindow {
    width: 800; height: 600; visible: true
    SceneFBO { objectName: "main"; anchors.fill: parent }
    Item { objectName: "plain" }
}
)";

// The first three managers get both scenes, the last four just the main one. Tests compare the
// whole list, so a changed order or a repeated call fails. MissingManagersAreLoggedAndSkipped
// relies on the positions 2 and 6.
const std::vector<std::string> kAttachOrder = {
    "SencManager::attachScenes(main,overview)", "ManualUpdateManager::attachScenes(main,overview)",
    "OwnShipManager::attachScenes(main,overview)", "RoutesManager::attachScenes(main)",
    "AisManager::attachScenes(main)",           "ArpaManager::attachScenes(main)",
    "RadarOverlayManager::attachScenes(main)",
};

class VLMWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora::logger::LOG::setLogger(logger);
        App::GetInstance()->setEventDispatcher(dispatcher);
        App::GetInstance()->setSdkManager(sdk->getSdkManager());
        platform::registerSdkQmlTypes();
        // Settings receives the paths when it is constructed, so entries 4 and 5 must be filled
        // before startSettings() runs.
        paths[4] = root.path().toStdString() + "/config";
        paths[5] = root.path().toStdString() + "/share";
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        startSettings();
        // The lambdas look up the members at the time of the call. The GUI root is still null
        // here, and the one that load() creates or replaces later is found without registering
        // again.
        SceneServices::replace([this] { return gui.get(); }, [this] { return settings.get(); });
    }

    void TearDown() override
    {
        // The engine goes first and takes the loaded window with it, so the GUI root and the
        // settings still exist while the window is destroyed. SceneServices is restored after all
        // three are gone, because its getters point into this fixture.
        engine.reset();
        gui.reset();
        settings.reset();
        SceneServices::restore();
        App::GetInstance()->setSdkManager({});
        App::GetInstance()->setEventDispatcher({});
        velmora::logger::LOG::setLogger({});
    }

    void startSettings()
    {
        settings = std::make_unique<Settings>(paths);
        ASSERT_TRUE(settings->loadSettings());
    }

    // Loads the window and waits for the start sequence, unless told not to show it.
    VLMWindow* load(const QString& qml, bool waitReady = true)
    {
        // When a test loads a second time, this assignment destroys the old window before the old
        // GUI root is replaced on the next line.
        engine = std::make_unique<QQmlApplicationEngine>();
        gui = std::make_unique<TestGui>(engine.get());
        if (beforeLoad) {
            beforeLoad(*gui);
        }
        // The spy is connected before the QML is loaded, so a scenesReady sent during loading is
        // counted too.
        readySpy = std::make_unique<QSignalSpy>(gui.get(), &velmora::ecs::gui::GuiBase::scenesReady);
        engine->loadData(qml.toUtf8());
        if (engine->rootObjects().isEmpty()) {
            ADD_FAILURE() << "the window did not load";
            return nullptr;
        }
        auto* window = qobject_cast<VLMWindow*>(engine->rootObjects().first());
        if (window != nullptr && waitReady) {
            // A start that does not become ready in time is recorded as a failure, but the window
            // is still returned and the test goes on.
            EXPECT_TRUE(ecs_test::waitUntil([&] { return readySpy->count() > 0; }, 20000));
        }
        return window;
    }
    // With visible false, waitReady should be false as well: the caller makes its changes, shows
    // the window and then waits on readySpy itself.
    VLMWindow* loadBoth(bool visible = true, bool waitReady = true)
    {
        return load(QString::fromLatin1(kBothScenes).arg(visible ? "true" : "false"), waitReady);
    }

    std::shared_ptr<platform::SdkScene> scene(const char* name) { return sdk->scene(name); }
    std::vector<std::string> attachCalls() const
    {
        std::vector<std::string> out;
        for (const auto& entry : sdk->callLog()->entries()) {
            if (entry.find("::attachScenes(") != std::string::npos) {
                out.push_back(entry);
            }
        }
        return out;
    }
    // Looks through the direct children of the content item, not deeper. Null means either that no
    // child has the name or that the first one with it is not a SceneFBO.
    static platform::SceneFBO* item(VLMWindow* window, const char* name)
    {
        for (QQuickItem* child : window->contentItem()->childItems()) {
            if (child->objectName() == QLatin1String(name)) {
                return qobject_cast<platform::SceneFBO*>(child);
            }
        }
        return nullptr;
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    // Built from the dispatcher, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    QTemporaryDir root;
    velmora::application_settings::ApplicationPaths paths;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<TestGui> gui;
    std::unique_ptr<QSignalSpy> readySpy;
    // Runs on the GUI root before the window loads.
    std::function<void(TestGui&)> beforeLoad;
};

TEST_F(VLMWindowTest, TheStartSequenceSetsUpBothScenesAndTellsTheGuiRootOnce)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(readySpy->count(), 1);
    EXPECT_EQ(logger->count("Chart scenes ready"), 1);
    EXPECT_EQ(attachCalls(), kAttachOrder);

    auto main = scene("main");
    auto overview = scene("overview");
    ASSERT_TRUE(main && overview);
    // The main scene gets the layers 0 to 17 once each, the overview just layer 1. Counting
    // exactly catches a layer created twice as well as one left out.
    for (int id = 0; id < 18; ++id) {
        EXPECT_EQ(main->layerCreationCount(id), 1) << id;
        EXPECT_EQ(overview->layerCreationCount(id), id == 1 ? 1 : 0) << id;
    }
    EXPECT_GE(main->updateCount(), 1);
    EXPECT_GE(overview->updateCount(), 1);
    ASSERT_NE(window->sceneInfoTimer(), nullptr);
    EXPECT_EQ(window->sceneInfoTimer()->interval(), 2000);
    EXPECT_TRUE(window->sceneInfoTimer()->isActive());
    EXPECT_TRUE(settings->chartSettings()->isLoaded());
    // The chart settings' fixed parameters and the palette reached the scenes.
    EXPECT_EQ(main->parameters().count(1066), 1u);
    EXPECT_EQ(main->displaySettings().at(1), settings->ecsSettings()->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt());
    // The render hooks run with the frames.
    auto* mainItem = item(window, "main");
    ASSERT_NE(mainItem, nullptr);
    // Frames are drawn after the scenes are ready, so the hook counts are waited for and not read
    // at once.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return mainItem->beforeRenderingCount() > 0 && mainItem->afterRenderingCount() > 0; }));
    EXPECT_EQ(mainItem->openGLContext(), window->openglContext());
}

// On the main scene: the custom layers, then the chart settings (ending with their fixed
// parameters), then the application's display settings, then the saved scale and centre.
TEST_F(VLMWindowTest, TheMainSceneIsSetUpInTheStartOrder)
{
    CommonData* common = settings->commonData();
    common->setCommonData(CommonData::SCENES_SCALES, QVariantMap{{"main", 15000}});
    common->setCommonData(CommonData::SCENES_POSITION, QVariantMap{{"main", "54.321;10.123"}});
    ASSERT_NE(loadBoth(), nullptr);
    const auto calls = scene("main")->calls();
    // Gives the index of the first matching call, or -1 if there is none. A negative id matches
    // calls with whatever id they carry.
    const auto first = [&](const std::string& operation, qint64 id) {
        const auto it = std::find_if(calls.begin(), calls.end(), [&](const auto& call) {
            return call.operation == operation && (id < 0 || call.id == id);
        });
        return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
    };
    // The same from the back, turned into a forward index. With 20 calls and the match at index
    // 17, the reverse iterator is 2 steps in, the distance to rend is 18, and taking off 1 gives
    // 17.
    const auto last = [&](const std::string& operation, qint64 id) {
        const auto it = std::find_if(calls.rbegin(), calls.rend(), [&](const auto& call) {
            return call.operation == operation && (id < 0 || call.id == id);
        });
        return it == calls.rend() ? -1 : static_cast<int>(calls.rend() - it) - 1;
    };
    const int lastLayer = last("createCustomLayer", -1);
    const int firstChartParameter = first("setParameter", -1);
    const int hardSettingsEnd = first("setParameter", 1062);
    const int palette = first("setDisplaySetting", 1);
    const int distanceUnits = first("setDisplaySetting", 3);
    const int smallDistanceUnits = first("setDisplaySetting", 4);
    const int scale = first("setScale", -1);
    const int centre = first("setSceneCenter", -1);
    // Eighteen layer creations fill at least the indexes 0 to 17. This also guards the comparisons
    // below: a call that was not made has index -1 and fails against an index of 17 or more.
    ASSERT_GE(lastLayer, 17);
    EXPECT_EQ(first("createCustomLayer", -1), 0);
    EXPECT_LT(lastLayer, firstChartParameter);
    EXPECT_LT(firstChartParameter, hardSettingsEnd);
    EXPECT_LT(hardSettingsEnd, palette);
    EXPECT_LT(palette, distanceUnits);
    EXPECT_LT(distanceUnits, smallDistanceUnits);
    EXPECT_LT(smallDistanceUnits, scale);
    EXPECT_LT(scale, centre);
}

// The radar overlay starts as the radar settings left it; without their model the engine's
// own default stands.
TEST_F(VLMWindowTest, TheRadarOverlayIsSetAtLoadFromTheRadarSettings)
{
    struct Case {
        const char* what;
        bool model;
        bool on;
    };
    for (const Case c : {Case{"no radar settings model", false, false}, Case{"overlay off", true, false},
                         Case{"overlay on", true, true}}) {
        SCOPED_TRACE(c.what);
        // The case is captured by value because the function is stored in the fixture and outlives
        // this pass of the loop. It has to be set before loadBoth(), which calls it on the new GUI
        // root.
        beforeLoad = [c](TestGui& root) {
            ASSERT_NE(root.m_radarSensorSettingsModel, nullptr);
            if (c.model) {
                root.m_radarSensorSettingsModel->setIsRadarLayerOn(c.on);
            } else {
                root.m_radarSensorSettingsModel = nullptr; // still the root's child, deleted with it
            }
        };
        ASSERT_NE(loadBoth(), nullptr);
        const auto parameters = scene("main")->parameters();
        const auto overlay = parameters.find(61);
        // A missing parameter and a false one are different results. Without the model, parameter
        // 61 is absent; with the overlay switched off it is present and false.
        if (!c.model) {
            EXPECT_EQ(overlay, parameters.end());
            continue;
        }
        ASSERT_NE(overlay, parameters.end());
        EXPECT_EQ(overlay->second.toBool(), c.on);
    }
}

TEST_F(VLMWindowTest, ANewOpenGLContextDoesNotStartAgain)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    QTimer* timer = window->sceneInfoTimer();
    const auto callsBefore = attachCalls().size();
    // Sending the signal by hand imitates a recreated context. The two signals must leave just the
    // two log lines checked at the end, with no second start.
    emit window->openglContextCreated(window->openglContext());
    emit window->openglContextCreated(window->openglContext());
    EXPECT_EQ(readySpy->count(), 1);
    EXPECT_EQ(logger->count("Chart scenes ready"), 1);
    EXPECT_EQ(attachCalls().size(), callsBefore);
    EXPECT_EQ(window->sceneInfoTimer(), timer);
    // Comparing the pointer alone would miss a second timer created beside the first, so the
    // window's direct timer children are counted as well.
    EXPECT_EQ(window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    for (int id = 0; id < 18; ++id) {
        EXPECT_EQ(scene("main")->layerCreationCount(id), 1) << id;
    }
    // The settings connection was made once: one change, one call per scene.
    scene("main")->clearCalls();
    settings->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 1, false);
    // The comparison covers the full list, so a second connection would show up as the same text
    // twice.
    EXPECT_EQ(scene("main")->callTexts(), std::vector<std::string>{"setDisplaySetting(1,1)"});
    EXPECT_EQ(logger->count("OpenGL context created again"), 2);
}

TEST_F(VLMWindowTest, SavedScalesAndCentresComeBack)
{
    CommonData* common = settings->commonData();
    // The scales are stored once as an integer and once as a double, and both must be read. The
    // radar entry names no scene of this window and must not disturb the other two.
    common->setCommonData(CommonData::SCENES_SCALES,
                          QVariantMap{{"main", 15000}, {"overview", 300000.0}, {"radar", 5000}});
    common->setCommonData(CommonData::SCENES_POSITION,
                          QVariantMap{{"main", "54.321;10.123"}, {"overview", "59.9;10.7;1"}, {"radar", "1;2"}});
    ASSERT_NE(loadBoth(), nullptr);
    double scale = 0;
    QGeoCoordinate centre;
    scene("main")->getScale(scale);
    scene("main")->getSceneCenter(centre);
    EXPECT_DOUBLE_EQ(scale, 15000);
    EXPECT_NEAR(centre.latitude(), 54.321, 1e-9);
    EXPECT_NEAR(centre.longitude(), 10.123, 1e-9);
    scene("overview")->getScale(scale);
    EXPECT_DOUBLE_EQ(scale, 300000);
    // Two semicolons: ignored, the overview keeps its own centre.
    scene("overview")->getSceneCenter(centre);
    EXPECT_NE(centre.latitude(), 59.9);
}

TEST_F(VLMWindowTest, ACentreThatIsNotANumberGivesLatitudeZero)
{
    // With one semicolon the text has the form of a pair and is accepted. The unreadable half
    // becomes 0.0 and the readable half is kept, so the scene moves to 0.0, 10.5 and does not keep
    // its own centre.
    settings->commonData()->setCommonData(CommonData::SCENES_POSITION, QVariantMap{{"main", "abc;10.5"}});
    ASSERT_NE(loadBoth(), nullptr);
    QGeoCoordinate centre;
    scene("main")->getSceneCenter(centre);
    EXPECT_DOUBLE_EQ(centre.latitude(), 0.0);
    EXPECT_DOUBLE_EQ(centre.longitude(), 10.5);
}

TEST_F(VLMWindowTest, WithoutAnOverviewItemTheMainSceneStillWorks)
{
    VLMWindow* window = load(kMainOnly);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(readySpy->count(), 1);
    EXPECT_EQ(window->overviewSceneItem(), nullptr);
    // The manager is attached even so, with null in the place of the overview.
    EXPECT_EQ(attachCalls().front(), "SencManager::attachScenes(main,null)");
    EXPECT_EQ(scene("main")->layerCreationCount(17), 1);
    EXPECT_EQ(scene("overview"), nullptr);
    EXPECT_TRUE(logger->contains("overview scene is nullptr"));
}

TEST_F(VLMWindowTest, WithoutTheChartEngineTheWindowStillBecomesReady)
{
    // This removes the engine that SetUp installed. Readiness must not depend on it: the signal
    // and the timer still come, although no manager is attached.
    App::GetInstance()->setSdkManager({});
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(readySpy->count(), 1);
    EXPECT_TRUE(logger->contains("sdk is nullptr"));
    EXPECT_TRUE(attachCalls().empty());
    ASSERT_NE(window->sceneInfoTimer(), nullptr);
    EXPECT_TRUE(window->sceneInfoTimer()->isActive());
}

TEST_F(VLMWindowTest, MissingManagersAreLoggedAndSkipped)
{
    sdk->setManagerAvailable("OwnShipManager", false);
    sdk->setManagerAvailable("RadarOverlayManager", false);
    ASSERT_NE(loadBoth(), nullptr);
    EXPECT_TRUE(logger->contains("ownshipManager is nullptr"));
    EXPECT_TRUE(logger->contains("radarOverlayManager is nullptr"));
    std::vector<std::string> expected = kAttachOrder;
    // The later position is erased first so that the earlier one stays valid. Position 6 is
    // RadarOverlayManager and 2 is OwnShipManager; the other way round, the radar entry would
    // already have moved to 5.
    expected.erase(expected.begin() + 6);
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(attachCalls(), expected);
}

TEST_F(VLMWindowTest, WindowOneHasNoSceneInformationTimer)
{
    // The window is loaded hidden so that its number can be changed before the start sequence
    // decides whether to create the timer.
    VLMWindow* window = loadBoth(false, false);
    ASSERT_NE(window, nullptr);
    window->setNumber(1);
    window->show();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return readySpy->count() > 0; }, 20000));
    EXPECT_EQ(window->sceneInfoTimer(), nullptr);
}

TEST_F(VLMWindowTest, APaletteChangeRecoloursBothScenes)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    settings->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2, false);
    EXPECT_EQ(scene("main")->displaySettings().at(1).toInt(), 2);
    EXPECT_EQ(scene("overview")->displaySettings().at(1).toInt(), 2);

    auto main = scene("main");
    main->setScale(30000);
    main->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    auto* mainItem = item(window, "main");
    auto* overviewItem = item(window, "overview");
    // The counts are taken after palette, scale and centre have changed. Waiting until both items
    // have passed them means the grabbed image holds frames drawn since then.
    const int mainFrames = mainItem->framesRendered();
    const int overviewFrames = overviewItem->framesRendered();
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return mainItem->framesRendered() > mainFrames && overviewItem->framesRendered() > overviewFrames;
    }));
    const QImage image = window->grabWindow();
    QPointF land;
    // The point is given as longitude, then latitude, the reverse of QGeoCoordinate. It lies
    // slightly west of the new centre, and the result is the pixel to probe.
    ASSERT_TRUE(main->convertCoordinate(5, QPointF(10.605, 59.86), land));
    const QColor night = platform::Palette::forIndex(2).land();
    const QColor pixel = image.pixelColor(land.toPoint());
    // The differences of the three channels are added up, so being off by one in each still
    // passes, while a clearly different colour does not.
    EXPECT_LE(std::abs(pixel.red() - night.red()) + std::abs(pixel.green() - night.green()) +
                  std::abs(pixel.blue() - night.blue()),
              3);
    // The overview's background is the night background too (its corner shows no chart at 1:400000 ...
    // or land; either way a night colour, far darker than the day's).
    const QColor corner = image.pixelColor(605, 405);
    EXPECT_LT(corner.lightness(), 60);
}

TEST_F(VLMWindowTest, UnitsAndRadioStationsFollowTheApplicationSettings)
{
    ASSERT_NE(loadBoth(), nullptr);
    EcsSettings* ecs = settings->ecsSettings();
    // The start sequence has already sent display settings, so the records are emptied to leave
    // just what the changes below cause.
    scene("main")->clearCalls();
    scene("overview")->clearCalls();
    ecs->setSetting(EcsSettings::UNITS_DISTANCE, 2, false);
    ecs->setSetting(EcsSettings::UNITS_SMALL_DISTANCE, 1, false);
    // The depth unit is changed as well but has no entry in the expected list: it must not reach
    // the scenes as a display setting.
    ecs->setSetting(EcsSettings::UNITS_DEPTH, 1, false);
    const std::vector<std::string> expected = {"setDisplaySetting(3,2)", "setDisplaySetting(4,1)"};
    EXPECT_EQ(scene("main")->callTexts(), expected);
    EXPECT_EQ(scene("overview")->callTexts(), expected);
    ecs->setSetting(EcsSettings::SORREL_TARGETS_SHOW, false, false);
    // This switch works through the visibility of a custom layer of the main scene; the overview
    // has no layer 14.
    EXPECT_FALSE(scene("main")->layer(14)->visible());
}

// NaN is the answer for an item that is no scene, for a null item and for a centre without charts.
// Callers have to test with std::isnan, because NaN is unequal even to itself.
TEST_F(VLMWindowTest, BestScaleOfASceneItem)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    QQuickItem plain;
    EXPECT_TRUE(std::isnan(window->getSceneBestScale(&plain)));
    EXPECT_TRUE(logger->contains("iscene nullptr"));
    EXPECT_TRUE(std::isnan(window->getSceneBestScale(nullptr)));
    auto* mainItem = item(window, "main");
    scene("main")->setSceneCenter(QGeoCoordinate(59.90, 10.75));
    EXPECT_DOUBLE_EQ(window->getSceneBestScale(mainItem), 12000.0);
    scene("main")->setSceneCenter(QGeoCoordinate(10.0, -30.0));
    EXPECT_TRUE(std::isnan(window->getSceneBestScale(mainItem)));
}

TEST_F(VLMWindowTest, FixingTheScaleTakesTheTopCellAtTheCentre)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    ChartSettings* chart = settings->chartSettings();
    scene("main")->setSceneCenter(QGeoCoordinate(59.90, 10.75));
    // Switching on reads the best scale at the centre, stores it in the chart settings and passes
    // it to the scene, so both must show 12000.
    ASSERT_TRUE(window->setChartFixScaleEnabled(true));
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 12000.0);
    EXPECT_EQ(scene("main")->displaySettings().at(2).toDouble(), 12000.0);

    // Over open sea without charts nothing is stored.
    scene("main")->setSceneCenter(QGeoCoordinate(10.0, -30.0));
    EXPECT_FALSE(window->setChartFixScaleEnabled(true));
    // The refused call leaves the earlier 12000 in place and does not reset it.
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 12000.0);

    // Switching off succeeds although the centre is still over open sea, since it needs no chart.
    // A stored scale of 0.0 stands for not fixed.
    EXPECT_TRUE(window->setChartFixScaleEnabled(false));
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE), QVariant(0.0));
    EXPECT_EQ(scene("main")->displaySettings().at(2).toDouble(), 0.0);
}

// The window's state operations reach its state machine, which the start sequence has
// initialised with the viewing state current.
TEST_F(VLMWindowTest, StateOperationsForwardToTheStateMachine)
{
    VLMWindow* window = loadBoth();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->stateMachine(), nullptr);
    EXPECT_EQ(window->getCurrentStateType(), velmora::ecs::gui::ViewingStateType);

    // The overload taking an int writes the trace line with the number of the state, here 5.
    window->activateState(static_cast<int>(VLMWindow::ZoomToolState));
    EXPECT_EQ(window->getCurrentStateType(), velmora::ecs::gui::ZoomToolStateType);
    EXPECT_EQ(logger->count("ACTIVATE STATE:5"), 1);

    window->deactivateState();
    EXPECT_EQ(window->getCurrentStateType(), velmora::ecs::gui::ViewingStateType);

    // The typed overload writes no trace line.
    window->activateState(velmora::ecs::gui::ZoomToolStateType);
    EXPECT_EQ(window->getCurrentStateType(), velmora::ecs::gui::ZoomToolStateType);
    // The shorter text also matches the earlier line for state 5, so a count of one shows that the
    // typed call added none.
    EXPECT_EQ(logger->count("ACTIVATE STATE:"), 1);
    EXPECT_EQ(logger->count("state machine nullptr"), 0);
}

TEST(VLMWindowOrientation, StepsThroughTheOrientations)
{
    struct Case {
        int current;
        bool voyage;
        int next;
    };
    // Without a voyage the steps are 0, 1, 2 and back to 0; with one, 2 leads on to 3 and 3 to 0.
    // If the voyage ends while 3 is current, the next step is 0 too. From 4 the step goes to 1, as
    // it does from 0.
    const Case cases[] = {{0, false, 1}, {1, false, 2}, {2, false, 0}, {2, true, 3},
                          {3, true, 0},  {3, false, 0}, {4, false, 1}, {4, true, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(VLMWindow::nextChartOrientation(c.current, c.voyage), c.next) << c.current << " " << c.voyage;
    }
}

} // namespace
