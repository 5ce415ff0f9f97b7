#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <any>
#include <memory>

#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "GUI/GuiBase.h"
#include "GUI/SAR/SARModel.h"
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

ecs_test::StartedApplication* g_app = nullptr;

// The action of one id as the edition builds it.
void run(int handlerId)
{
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
        g_app = new ecs_test::StartedApplication;
        g_app->start();
    }
    static void TearDownTestSuite()
    {
        delete g_app;
        g_app = nullptr;
    }
    void SetUp() override
    {
        g_app->dispatcher->clearSent();
        gui()->setIsAdminPrivilegesEnabled(false);
    }
};

TEST_F(ShortcutActionsTest, PalettesAreStored)
{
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
    EXPECT_TRUE(g_app->dispatcher->sent(velmora::event_dispatch::ExitRequest).empty());
}

TEST_F(ShortcutActionsTest, ServiceModeWithPrivilegesRequestsTheServiceReboot)
{
    gui()->setIsAdminPrivilegesEnabled(true);
    QSignalSpy opened(gui(), &GuiBase::openWidget);
    run(54);
    EXPECT_EQ(opened.count(), 0);
    const auto sent = g_app->dispatcher->sent(velmora::event_dispatch::ExitRequest);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(sent[0].payload), 0);
    EXPECT_EQ(sent[0].sender.name, "");
    EXPECT_EQ(sent[0].sender.value, 0u);
    EXPECT_GT(sent[0].sender.timestamp, 1600000000000000u);
}

// The base handler the edition does not use: it switches the privileges off or asks for them.
TEST_F(ShortcutActionsTest, TheBasePrivilegesHandlerTogglesThroughThePassword)
{
    AdminPrivelegesHandler base({});
    gui()->setIsAdminPrivilegesEnabled(true);
    base.doRequest();
    EXPECT_FALSE(gui()->isAdminPrivilegesEnabled());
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
    ASSERT_TRUE(sar->isOwnShipPositionValid());
    ASSERT_FALSE(sar->isMOBActive());
    QSignalSpy info(gui(), &GuiBase::showInfoDialog);
    QSignalSpy switched(sar, &SARModel::isMOBActiveChanged);
    ActivateMobHandler({}).doRequest();
    EXPECT_TRUE(sar->isMOBActive());
    ActivateMobHandler({}).doRequest();
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(info.count(), 0);
    sar->deactivateMOB();
}

TEST_F(ShortcutActionsTest, ResetGuiRemovesTheGraphicsFileAndStoresTheWidth)
{
    const QString graphic = g_app->systemRoot() + "/opt/velmora/zephra/var/graphic.json";
    QDir().mkpath(QFileInfo(graphic).path());
    QFile file(graphic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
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
    chart->setSetting(ChartSettings::FIX_CHART_SCALE, 12000.0);
    run(34);
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE).toDouble(), 0.0);
}

TEST_F(ShortcutActionsTest, RangeRingsToggleOnlyInRadarMode)
{
    using velmora::ecs::AppModeManager;
    AppModeManager* modes = App::GetInstance()->GetAppModeManager();
    ASSERT_EQ(modes->mode(), AppModeManager::ECS);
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
    struct Case {
        const char* name;
        std::vector<SensorConfig> sensors;
        std::vector<std::pair<int, bool>> switched;
    };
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
        gui()->setSensorsListClient(nullptr);
        EXPECT_EQ(client.switched, c.switched) << c.name;
    }
    // Without the list the action ends quietly.
    run(100);
}

} // namespace
