/*
 * Runs shortcut actions by their numeric id in a started application and checks what they leave
 * behind: stored settings, GUI signals, dispatched events or a changed scene. The handlers come
 * from the edition's builder, except for two base handlers that are constructed directly. One
 * application serves the whole suite, so events are cleared and admin privileges switched off
 * before each test, and tests restore modes, models and person-overboard state themselves.
 * Settings are often set to a different value first, so that the expected one can only come from
 * the action.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <any>
#include <memory>

#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/SAR/SARModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Vessel/OwnShip.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "GUI/Shortcuts/Handlers/ActivateMobHandler.h"
#include "GUI/Shortcuts/Handlers/AdminPrivelegesHandler.h"
#include "GUI/Shortcuts/ShortcutHandler.h"
#include "Mode/AppModeManager.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "RecordingSensorsListClient.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"

using namespace velmora::ecs::gui;
using velmora::ecs::App;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EcsSettings;

namespace {

ecs_test::StartedApplication* g_shortcutActionsApp = nullptr;

// The action of one id as the edition builds it.
void run(int handlerId)
{
    // The id is the third field of the entry and the rest stay zero. Exactly one handler must come
    // back before its action is run, so no key press is involved.
    const auto handlers = ShortcutLarkHandlersBuilder().construct({{0, 0, handlerId, 0}});
    ASSERT_EQ(handlers.size(), 1u) << handlerId;
    handlers.front()->doRequest();
}

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

EcsSettings* ecs()
{
    return App::GetInstance()->GetSettings()->ecsSettings();
}

class ShortcutActionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_shortcutActionsApp = new ecs_test::StartedApplication;
        g_shortcutActionsApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_shortcutActionsApp;
        g_shortcutActionsApp = nullptr;
    }
    void SetUp() override
    {
        // Events and privileges left by an earlier test would distort the counts and the choice
        // between password dialog and reboot request.
        g_shortcutActionsApp->dispatcher->clearSent();
        gui()->setIsAdminPrivilegesEnabled(false);
    }
};

TEST_F(ShortcutActionsTest, PalettesAreStored)
{
    // Only the first pair names its type; the others take it from there. The order 2, 1, 0 leaves
    // palette 0 stored at the end.
    for (const auto& [id, palette] : {std::pair{38, 2}, {37, 1}, {36, 0}}) {
        run(id);
        EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt(), palette) << id;
    }
}

TEST_F(ShortcutActionsTest, ServiceModeAsksForThePasswordWithoutPrivileges)
{
    QSignalSpy opened(gui(), &GuiBase::openWidget);
    run(54);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString().toStdString(), "adminPassDialog");
    // Asking for the password must not already send the exit request.
    EXPECT_TRUE(g_shortcutActionsApp->dispatcher->sent(velmora::event_dispatch::ExitRequest).empty());
}

TEST_F(ShortcutActionsTest, ServiceModeWithPrivilegesRequestsTheServiceReboot)
{
    gui()->setIsAdminPrivilegesEnabled(true);
    QSignalSpy opened(gui(), &GuiBase::openWidget);
    run(54);
    EXPECT_EQ(opened.count(), 0);
    const auto sent = g_shortcutActionsApp->dispatcher->sent(velmora::event_dispatch::ExitRequest);
    ASSERT_EQ(sent.size(), 1u);
    // any_cast throws if the payload holds another type, so this checks the type as well as the
    // value.
    EXPECT_EQ(std::any_cast<int>(sent[0].payload), 0);
    EXPECT_EQ(sent[0].sender.name, "");
    EXPECT_EQ(sent[0].sender.value, 0u);
    // The time differs from run to run, so only a lower bound can be checked.
    EXPECT_GT(sent[0].sender.timestamp, 1600000000000000u);
}

// The base handler the edition does not use: it switches the privileges off or asks for them.
TEST_F(ShortcutActionsTest, TheBasePrivilegesHandlerTogglesThroughThePassword)
{
    AdminPrivelegesHandler base({});
    gui()->setIsAdminPrivilegesEnabled(true);
    // With the privileges on, the handler drops them at once, without a dialog.
    base.doRequest();
    EXPECT_FALSE(gui()->isAdminPrivilegesEnabled());
    // The spy starts after the first request, so the single signal belongs to the second one, made
    // with the privileges off.
    QSignalSpy opened(gui(), &GuiBase::openWidget);
    base.doRequest();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString().toStdString(), "adminPassDialog");
}

// The base POB action at a known own-ship position switches person overboard on, once.
TEST_F(ShortcutActionsTest, TheBasePobHandlerActivatesPersonOverboardOnce)
{
    SARModel* sar = gui()->m_sarModel;
    ASSERT_NE(sar, nullptr);
    // The action depends on a valid own-ship position and an inactive state; without these the
    // counts below would prove nothing.
    ASSERT_TRUE(sar->isOwnShipPositionValid());
    ASSERT_FALSE(sar->isMOBActive());
    QSignalSpy info(gui(), &GuiBase::showInfoDialog);
    QSignalSpy switched(sar, &SARModel::isMOBActiveChanged);
    ActivateMobHandler({}).doRequest();
    EXPECT_TRUE(sar->isMOBActive());
    // The second request finds the state already active: it must neither switch it off nor emit
    // again, so the count stays at 1.
    ActivateMobHandler({}).doRequest();
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(info.count(), 0);
    // The model is shared, and the last test of the suite expects person overboard to be inactive.
    sar->deactivateMOB();
}

TEST_F(ShortcutActionsTest, ResetGuiRemovesTheGraphicsFileAndStoresTheWidth)
{
    const QString graphic = g_shortcutActionsApp->systemRoot() + "/opt/velmora/zephra/var/graphic.json";
    // The directory may not exist under the test's system root, and opening the file would then
    // fail.
    QDir().mkpath(QFileInfo(graphic).path());
    QFile file(graphic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    // 300 differs from the 150 the action must store, so the check cannot pass on an old value.
    ecs()->setSetting(EcsSettings::OVERVIEW_WIDGET_WIDTH, 300);
    run(71);
    EXPECT_FALSE(QFile::exists(graphic));
    EXPECT_EQ(ecs()->getSetting(EcsSettings::OVERVIEW_WIDGET_WIDTH).toInt(), 150);
    // Nothing to delete: the width is stored all the same.
    ecs()->setSetting(EcsSettings::OVERVIEW_WIDGET_WIDTH, 300);
    run(71);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::OVERVIEW_WIDGET_WIDTH).toInt(), 150);
}

TEST_F(ShortcutActionsTest, FixScaleWithAFixedScaleReleasesIt)
{
    ChartSettings* chart = App::GetInstance()->GetSettings()->chartSettings();
    ASSERT_NE(chart, nullptr);
    // A nonzero value means the scale is fixed at 1:12000, and 0.0 means it is free.
    chart->setSetting(ChartSettings::FIX_CHART_SCALE, 12000.0);
    run(34);
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 0.0);
}

TEST_F(ShortcutActionsTest, RangeRingsToggleOnlyInRadarMode)
{
    using velmora::ecs::AppModeManager;
    AppModeManager* modes = App::GetInstance()->GetAppModeManager();
    // The first half of the test needs the chart mode, where the action must leave the rings
    // alone.
    ASSERT_EQ(modes->mode(), AppModeManager::ECS);
    // The cast gives null if the manager is of another type, and the assertion then stops the test
    // before it is used.
    auto* radarMode = dynamic_cast<velmora::ecs::RadarModeManager*>(modes->getManager(AppModeManager::Radar));
    ASSERT_NE(radarMode, nullptr);
    const bool before = radarMode->isRRVisible();
    run(39);
    EXPECT_EQ(radarMode->isRRVisible(), before);
    ASSERT_TRUE(modes->activateMode(AppModeManager::Radar));
    run(39);
    EXPECT_EQ(radarMode->isRRVisible(), !before);
    run(39);
    EXPECT_EQ(radarMode->isRRVisible(), before);
    // Back to the mode the test began in, which it also asserts at its start.
    modes->activateMode(AppModeManager::ECS);
}

TEST_F(ShortcutActionsTest, ArpaOnOffFollowsTheLastArpaSensorOfPriorityZero)
{
    using velmora::sensors::SensorConfig;
    auto sensor = [](velmora::sensors::SensorType type, uint64_t priority, bool enabled) {
        SensorConfig config;
        config.type = type;
        config.priority = priority;
        config.enabled = enabled;
        return config;
    };
    // The expected pairs hold a sensor's place in the list and the state it is switched to, in the
    // order of the calls.
    struct Case {
        const char* name;
        std::vector<SensorConfig> sensors;
        std::vector<std::pair<int, bool>> switched;
    };
    // Switching off reaches the ARPA sensors of both priorities, even one already off, and skips
    // the position sensor: places 0 and 2 in the first row. Switching on reaches only priority 0,
    // so place 1 is left out in the second. In the third row the sensor at place 1 is on and
    // outweighs the one at place 0, so both go off.
    const Case cases[] = {
        {"first active: all off",
         {sensor(velmora::sensors::ARPA, 0, true), sensor(velmora::sensors::Position, 0, true),
          sensor(velmora::sensors::ARPA, 1, false)},
         {{0, false}, {2, false}}},
        {"first inactive: priority 0 on",
         {sensor(velmora::sensors::ARPA, 0, false), sensor(velmora::sensors::ARPA, 1, true)},
         {{0, true}}},
        {"the last of priority 0 decides",
         {sensor(velmora::sensors::ARPA, 0, false), sensor(velmora::sensors::ARPA, 0, true)},
         {{0, false}, {1, false}}},
        {"none of priority 0: nothing", {sensor(velmora::sensors::ARPA, 1, true)}, {}},
    };
    for (const Case& c : cases) {
        ecs_test::RecordingSensorsListClient client;
        client.sensors = c.sensors;
        gui()->setSensorsListClient(&client);
        run(100);
        // The client lives only for this pass of the loop, so the GUI must let go of its pointer
        // before it is destroyed.
        gui()->setSensorsListClient(nullptr);
        EXPECT_EQ(client.switched, c.switched) << c.name;
    }
    // Without the list the action ends quietly.
    run(100);
}

// The values the radar picture controls sent for one setting, in order.
std::vector<QVariant> sentRadarValues(int settingKey)
{
    std::vector<QVariant> values;
    for (const auto& event : g_shortcutActionsApp->dispatcher->sent(velmora::event_dispatch::RadarSettingSet)) {
        const auto message = std::any_cast<RadarSettingMsg>(event.payload);
        // The dispatcher records the messages of all radar settings together, so the others are
        // filtered out here.
        if (message.key == settingKey) {
            values.push_back(message.value);
        }
    }
    return values;
}

TEST_F(ShortcutActionsTest, RadarPictureControlsStepWithinTheirLimits)
{
    RadarSensorSettingsModel* radar = gui()->m_radarSensorSettingsModel;
    ASSERT_NE(radar, nullptr);
    struct Case {
        int id;
        int setting;
        int start;
        std::vector<int> sent;
    };
    // The values move by one and stop at 0 and 100. Id 102 from 97 sends 98, 99 and 100, and the
    // remaining two presses send nothing; from 100 it sends nothing at all.
    const Case cases[] = {
        {102, 1032, 97, {98, 99, 100}}, {103, 1032, 0, {}},    {103, 1032, 2, {1, 0}},
        {104, 1034, 99, {100}},         {105, 1034, 1, {0}},   {106, 1035, 97, {98, 99, 100}},
        {107, 1035, 0, {}},             {102, 1032, 100, {}},
    };
    for (const Case& c : cases) {
        radar->setSetting(c.setting, c.start);
        // Cleared after the start value is set, so that only values sent by the presses are
        // compared.
        g_shortcutActionsApp->dispatcher->clearSent();
        // Five presses are more than the three steps the longest row needs, so the rows also show
        // that nothing is sent at the limit.
        for (int press = 0; press < 5; ++press) {
            run(c.id);
        }
        std::vector<int> sent;
        for (const QVariant& value : sentRadarValues(c.setting)) {
            sent.push_back(value.toInt());
        }
        EXPECT_EQ(sent, c.sent) << c.id << " from " << c.start;
    }
}

TEST_F(ShortcutActionsTest, RadarRangeStepsSendAnEmptyValue)
{
    for (const auto& [id, setting] : {std::pair{108, 1054}, {109, 1055}}) {
        // Both ids are checked for exactly one message, so what the first one sent is removed
        // before the second runs.
        g_shortcutActionsApp->dispatcher->clearSent();
        run(id);
        const auto values = sentRadarValues(setting);
        ASSERT_EQ(values.size(), 1u) << id;
        // The message carries no value, so the setting's key alone tells the two range actions
        // apart.
        EXPECT_TRUE(values[0].isNull()) << id;
    }
}

TEST_F(ShortcutActionsTest, RadarOverlayToggles)
{
    RadarSensorSettingsModel* radar = gui()->m_radarSensorSettingsModel;
    const bool before = radar->isRadarLayerOn();
    run(101);
    EXPECT_EQ(radar->isRadarLayerOn(), !before);
    // The second press proves the toggle works in both directions and also restores the shared
    // state.
    run(101);
    EXPECT_EQ(radar->isRadarLayerOn(), before);
}

TEST_F(ShortcutActionsTest, PagesAndTheMenuOpen)
{
    for (const auto& [id, widget] : {std::pair{1, "Help"}, {2, "Settings"}, {4, "TargetsTableWidget"}, {5, "Routes"}}) {
        // A new spy for each id, so a count of 1 belongs to that id alone.
        QSignalSpy opened(gui(), &GuiBase::openWidget);
        run(id);
        ASSERT_EQ(opened.count(), 1) << id;
        EXPECT_EQ(opened.at(0).at(0).toString().toStdString(), widget);
    }
    // The menu has its own signal and is not opened as a widget.
    QSignalSpy menu(gui(), &GuiBase::openMenu);
    run(3);
    EXPECT_EQ(menu.count(), 1);
}

TEST_F(ShortcutActionsTest, ZoomStepsTheMainScene)
{
    VLMWindow* window = gui()->getWindow(0);
    ASSERT_NE(window, nullptr);
    QSignalSpy smaller(window, &VLMWindow::decreaseSceneScale);
    QSignalSpy larger(window, &VLMWindow::increaseSceneScale);
    run(32);
    ASSERT_EQ(smaller.count(), 1);
    // The signal names the scene it is meant for, and the shortcut has to address the main one.
    EXPECT_EQ(smaller.at(0).at(0).toString().toStdString(), "main");
    run(33);
    ASSERT_EQ(larger.count(), 1);
    EXPECT_EQ(larger.at(0).at(0).toString().toStdString(), "main");
}

TEST_F(ShortcutActionsTest, AheadCentresTheMainSceneOnTheShip)
{
    IScene* scene = gui()->getScene("main", 0);
    ASSERT_NE(scene, nullptr);
    ISDKScene* sdkScene = scene->getSDKScene();
    ASSERT_NE(sdkScene, nullptr);
    const QGeoCoordinate ship = App::GetInstance()->GetOwnShip()->position();
    ASSERT_TRUE(ship.isValid());
    // The centre is first moved 20 km away from the ship, so a distance under one metre afterwards
    // can only come from the action.
    ASSERT_TRUE(sdkScene->setSceneCenter(ship.atDistanceAndAzimuth(20000, 45)));
    run(30);
    QGeoCoordinate centre;
    ASSERT_TRUE(sdkScene->getSceneCenter(centre));
    EXPECT_LT(centre.distanceTo(ship), 1.0);
}

TEST_F(ShortcutActionsTest, FixScaleWithoutAFixedScaleFixesIt)
{
    ChartSettings* chart = App::GetInstance()->GetSettings()->chartSettings();
    // Zero is the free state, so the first press has to fix the scale and the second to release
    // it.
    chart->setSetting(ChartSettings::FIX_CHART_SCALE, 0.0);
    // Over the harbour cell of the chart fixture, compiled for 1:12000.
    ASSERT_TRUE(gui()->getScene("main", 0)->getSDKScene()->setSceneCenter(QGeoCoordinate(59.90, 10.75)));
    // The stored scale must equal the one the chart cell under the centre was compiled for.
    run(34);
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 12000.0);
    run(34);
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 0.0);
}

// A model the action needs that is not there ends the action without effect.
TEST_F(ShortcutActionsTest, ActionsWithoutTheirModelDoNothing)
{
    GuiBase* root = gui();
    // The pointers are kept here while the GUI root's own are null, and they go back before the
    // checks.
    RadarSensorSettingsModel* radar = root->m_radarSensorSettingsModel;
    SARModel* sar = root->m_sarModel;
    auto* alerts = root->m_alertModel;
    auto* logbook = root->m_logbookModel;
    root->m_radarSensorSettingsModel = nullptr;
    root->m_sarModel = nullptr;
    root->m_alertModel = nullptr;
    root->m_logbookModel = nullptr;
    QSignalSpy info(root, &GuiBase::showInfoDialog);
    // A failed assertion inside run() returns from run() alone, so the loop goes on and the models
    // are put back in any case.
    for (const int id : {51, 52, 53, 101, 102, 103, 104, 105, 106, 107, 108, 109}) {
        run(id);
    }
    // The base person-overboard handler is not reached through an id here, so it is run directly
    // without its model.
    ActivateMobHandler({}).doRequest();
    root->m_radarSensorSettingsModel = radar;
    root->m_sarModel = sar;
    root->m_alertModel = alerts;
    root->m_logbookModel = logbook;
    // SetUp() emptied the record, so an event found here would come from one of the actions above.
    EXPECT_TRUE(g_shortcutActionsApp->dispatcher->sent(velmora::event_dispatch::RadarSettingSet).empty());
    EXPECT_EQ(info.count(), 0);
    // The model was restored before this check and must still be in the state it had when it was
    // taken out.
    EXPECT_FALSE(sar->isMOBActive());
}

} // namespace
