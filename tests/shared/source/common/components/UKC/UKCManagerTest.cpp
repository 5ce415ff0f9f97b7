#include <gtest/gtest.h>

#include <QDateTime>
#include <QQmlContext>

#include <cmath>
#include <optional>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "logbook/LogRecords.h"
#include "Settings/VesselSettings.h"
#include "components/UKC/UKCManager.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::UKCManager;
using CS = velmora::ecs::settings::ChartSettings;
using ES = velmora::ecs::settings::EcsSettings;
using VS = velmora::ecs::settings::VesselSettings;

namespace {

const QString kMismatch = "UKC safety parameters do not match the entered values";

class UKCManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, true, false);
        ecs()->setSetting(ES::EXCEEDING_WATER_LEVEL, 0.0, false);
        ecs()->setSetting(ES::WATER_LEVEL_DURATION, 60, false);
        vessel()->setSetting(VS::BARGE_IS_EXIST, false, false);
        vessel()->setSetting(VS::VESSEL_DRAUGHT_DESIGNED_WATERLINE, 0.0, false);
        App::GetInstance()->setApplicationType(App::Tarne_Plover);
    }

    static ES* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static CS* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static UKCManager* manager() { return App::GetInstance()->ukcManager(); }
    static platform::SdkScene* scene(const char* name)
    {
        IScene* item = App::GetInstance()->GetGui()->getScene(name);
        return item == nullptr ? nullptr : dynamic_cast<platform::SdkScene*>(item->getSDKScene());
    }
    static bool mismatchShown()
    {
        return App::GetInstance()->GetGui()->m_messagesModel->permanentMessagesList().contains(kMismatch);
    }
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(int id)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.alertId == id && (a.name == "Water level correction out of date" ||
                                    a.name == "Water level correction set to zero")) {
                return a;
            }
        }
        return std::nullopt;
    }

    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* UKCManagerTest::road = nullptr;

TEST_F(UKCManagerTest, IsCreatedPublishedAndInitialisedByTheApplication)
{
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(App::GetInstance()->GetRootContext()->contextProperty("UKCManager").value<QObject*>(), manager());
    EXPECT_EQ(UKCManager::kNoUkcSafety, "NoUKCSafety");
}

// The settings journal records the safety contour and depth in force.
TEST_F(UKCManagerTest, TheSettingsJournalRecordsTheValuesInForce)
{
    ASSERT_NE(manager(), nullptr);
    velmora::ecs::settings::SettingsJournal* journal = App::GetInstance()->GetSettings()->journal();
    ASSERT_NE(journal, nullptr);
    LogRecordSettings record;
    journal->getCurrentSettings(&record);
    ASSERT_TRUE(record.safetyContour.has_value());
    ASSERT_TRUE(record.safetyDepth.has_value());
    EXPECT_EQ(*record.safetyContour, manager()->safetyContour());
    EXPECT_EQ(*record.safetyDepth, manager()->safetyDepth());
}

// The values in force, in the manager and in both scenes, for each mode; with the mode off the
// mismatch message tells when the entered values are less safe than UKC management would make them.
TEST_F(UKCManagerTest, SafetyValuesFollowTheMode)
{
    struct Case {
        const char* name;
        bool ukc;
        // Vessel and water level; the design waterline at 0 gives a safety height of the
        // height above the keel less the draught.
        double waterLevel, draught, clearance, heightMax;
        double enteredDepth, enteredContour;              // chart settings
        double depth, contour, height;                    // expected in force
        bool mismatch;
    };
    const Case cases[] = {
        {"on: draught plus clearance", true, 0.0, 8.0, 2.0, 30.0, 40.0, 5.0, 10.0, 10.0, 22.0, false},
        {"on: less the water level", true, 1.5, 8.0, 2.0, 30.0, 40.0, 5.0, 8.5, 8.5, 20.5, false},
        {"on: a negative water level adds", true, -2.0, 8.0, 2.0, 30.0, 0.0, 0.0, 12.0, 12.0, 24.0, false},
        {"off: the entered values, safer", false, 0.0, 8.0, 2.0, 30.0, 9.0, 9.5, 9.0, 9.5, 30.0, false},
        {"off: entered depth too deep", false, 0.0, 8.0, 2.0, 30.0, 12.0, 5.0, 12.0, 5.0, 30.0, true},
        {"off: entered contour too deep", false, 0.0, 8.0, 2.0, 30.0, 5.0, 11.0, 5.0, 11.0, 30.0, true},
        {"off: water level makes entered depth unsafe", false, 3.0, 8.0, 2.0, 30.0, 8.0, 7.0, 8.0, 7.0, 30.0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, true, false);
        chart()->setSetting(CS::SAFETY_DEPTH, c.enteredDepth, false);
        chart()->setSetting(CS::SAFETY_CONTOUR, c.enteredContour, false);
        vessel()->setSetting(VS::VESSEL_DRAUGHT_CURRENT, c.draught, false);
        vessel()->setSetting(VS::VESSEL_CLEARENCE, c.clearance, false);
        vessel()->setSetting(VS::VESSEL_HEIGHT_MAX, c.heightMax, false);
        ecs()->setSetting(ES::EXCEEDING_WATER_LEVEL, c.waterLevel, false);
        ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, c.ukc, false);

        EXPECT_EQ(manager()->ukcEnabled(), c.ukc);
        EXPECT_DOUBLE_EQ(manager()->safetyDepth(), c.depth);
        EXPECT_DOUBLE_EQ(manager()->safetyContour(), c.contour);
        EXPECT_DOUBLE_EQ(manager()->safetyHeight(), c.height);
        for (const char* name : {"main", "overview"}) {
            platform::SdkScene* s = scene(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_DOUBLE_EQ(s->parameters()[3].toDouble(), c.depth) << name;
            EXPECT_DOUBLE_EQ(s->parameters()[2].toDouble(), c.contour) << name;
        }
        EXPECT_EQ(mismatchShown(), c.mismatch);
        EXPECT_DOUBLE_EQ(manager()->getUKCSafetyDepth(), c.draught + c.clearance - c.waterLevel);
    }
    // Back on, the message goes and the scenes follow the ship again.
    ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, true, false);
    EXPECT_FALSE(mismatchShown());
    EXPECT_DOUBLE_EQ(scene("main")->parameters()[3].toDouble(), 10.0 - 3.0);
}

// An own ship whose draught is not known has no safety depth or height: with the mode on, the
// values in force are the water level below zero, not NaN on the chart.
TEST_F(UKCManagerTest, UnknownVerticalDimensionsCountAsZero)
{
    const double nan = std::nan("");
    vessel()->setSetting(VS::VESSEL_CLEARENCE, 1.0, false);
    vessel()->setSetting(VS::VESSEL_HEIGHT_MAX, 20.0, false);
    vessel()->setSetting(VS::VESSEL_DRAUGHT_CURRENT, nan, false);
    ecs()->setSetting(ES::EXCEEDING_WATER_LEVEL, 0.5, false);
    ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, true, false);
    ASSERT_TRUE(std::isnan(App::GetInstance()->GetOwnShip()->safetyDepth()));
    ASSERT_TRUE(std::isnan(App::GetInstance()->GetOwnShip()->safetyHeight()));
    EXPECT_DOUBLE_EQ(manager()->safetyDepth(), -0.5);
    EXPECT_DOUBLE_EQ(manager()->safetyContour(), -0.5);
    EXPECT_DOUBLE_EQ(manager()->safetyHeight(), -0.5);
    EXPECT_DOUBLE_EQ(manager()->getUKCSafetyDepth(), -0.5);
    for (const char* name : {"main", "overview"}) {
        EXPECT_DOUBLE_EQ(scene(name)->parameters()[3].toDouble(), -0.5) << name;
        EXPECT_DOUBLE_EQ(scene(name)->parameters()[2].toDouble(), -0.5) << name;
    }
    vessel()->setSetting(VS::VESSEL_DRAUGHT_CURRENT, 6.0, false);
    EXPECT_DOUBLE_EQ(manager()->safetyDepth(), 6.5);
}

TEST_F(UKCManagerTest, EnteredChartValuesApplyOnlyWithTheModeOff)
{
    vessel()->setSetting(VS::VESSEL_DRAUGHT_CURRENT, 6.0, false);
    vessel()->setSetting(VS::VESSEL_CLEARENCE, 1.0, false);
    chart()->setSetting(CS::SAFETY_DEPTH, 20.0, false);
    EXPECT_DOUBLE_EQ(manager()->safetyDepth(), 7.0);
    ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
    chart()->setSetting(CS::SAFETY_DEPTH, 4.0, false);
    EXPECT_DOUBLE_EQ(manager()->safetyDepth(), 4.0);
    EXPECT_DOUBLE_EQ(scene("main")->parameters()[3].toDouble(), 4.0);
}

TEST_F(UKCManagerTest, TheModeSwitchBelongsToOneEdition)
{
    const std::pair<App::ApplicationType, bool> cases[] = {
        {App::Tarne_Lark, false}, {App::Tarne_Plover, false}, {App::Tarne_Heron, true}, {App::Tarne_Egret, false}};
    for (const auto& [type, can] : cases) {
        App::GetInstance()->setApplicationType(type);
        EXPECT_EQ(manager()->canSwitchUKCEnabled(), can) << type;
    }
}

TEST_F(UKCManagerTest, PropertiesNotifyOnlyOnAChange)
{
    UKCManager local(nullptr);
    int notified = 0;
    QObject::connect(&local, &UKCManager::safetyDepthChanged, [&] { ++notified; });
    local.setSafetyDepth(0.0);
    EXPECT_EQ(notified, 0);
    local.setSafetyDepth(5.0);
    local.setSafetyDepth(5.0 + 1e-14);
    EXPECT_EQ(notified, 1);
    local.setSafetyDepth(std::nan(""));
    local.setSafetyDepth(std::nan(""));
    EXPECT_EQ(notified, 3);
}

// A correction not renewed within the duration raises the warning; five minutes later it is
// set to zero, saved, and the alarm stays active while the supervision starts over.
TEST_F(UKCManagerTest, StaleWaterLevelIsWarnedThenZeroed)
{
    ecs_test::ManualTimeSource time(QDateTime::fromSecsSinceEpoch(1'780'000'000));
    ecs()->setSetting(ES::WATER_LEVEL_DURATION, 10, false);
    ecs()->setSetting(ES::EXCEEDING_WATER_LEVEL, 1.5, false);
    UKCManager supervisor(time, nullptr);
    supervisor.initialize();
    EXPECT_DOUBLE_EQ(supervisor.waterLevel(), 1.5);
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 10u);

    time.advance(3 * 60000 + 59000);
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 7u);
    EXPECT_FALSE(alert(3025));

    time.advance(6 * 60000 + 1000);
    const auto warning = alert(3025);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->priority, 1);
    EXPECT_EQ(warning->category, 1);
    EXPECT_EQ(warning->shortText, L"Lvl corr. OOD");
    EXPECT_EQ(warning->title, L"Water level correction out of date");
    EXPECT_EQ(warning->description, L"Water level correction is outdated");
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 0u);
    EXPECT_FALSE(alert(3024));

    time.advance(299000);
    EXPECT_FALSE(alert(3024));
    time.advance(1000);
    EXPECT_FALSE(alert(3025));
    const auto alarm = alert(3024);
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->priority, 2);
    EXPECT_EQ(alarm->category, 1);
    EXPECT_EQ(alarm->state, 5);
    EXPECT_EQ(alarm->shortText, L"Lvl corr. 0");
    EXPECT_EQ(alarm->description, L"Water level correction is zeroed");
    EXPECT_EQ(ecs()->getSetting(ES::EXCEEDING_WATER_LEVEL).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(supervisor.waterLevel(), 0.0);
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 10u);
    EXPECT_EQ(time.msecsToNextTimer(), 10 * 60000);

    // A new correction rectifies the alarm and starts the wait over.
    ecs()->setSetting(ES::EXCEEDING_WATER_LEVEL, 0.5, false);
    const auto after = alert(3024);
    EXPECT_TRUE(!after || after->state == 3);
    EXPECT_EQ(time.msecsToNextTimer(), 10 * 60000);
}

TEST_F(UKCManagerTest, SwitchingTheModeOffRemovesTheAlertsButKeepsTheSupervision)
{
    ecs_test::ManualTimeSource time(QDateTime::fromSecsSinceEpoch(1'780'000'000));
    ecs()->setSetting(ES::WATER_LEVEL_DURATION, 5, false);
    UKCManager supervisor(time, nullptr);
    supervisor.initialize();
    time.advance(5 * 60000);
    ASSERT_TRUE(alert(3025));
    ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
    EXPECT_FALSE(alert(3025));
    EXPECT_FALSE(alert(3024));
    EXPECT_EQ(time.msecsToNextTimer(), UKCManager::kZeroingDelayMs);
}

TEST_F(UKCManagerTest, RemainingTimeNeverWrapsWhenTheClockIsSetBackOrPastTheDuration)
{
    ecs_test::ManualTimeSource time(QDateTime::fromSecsSinceEpoch(1'780'000'000));
    UKCManager supervisor(time, nullptr);
    supervisor.initialize();
    ecs()->setSetting(ES::WATER_LEVEL_DURATION, 10, false);
    time.setNow(QDateTime::fromSecsSinceEpoch(1'780'000'000 + 3600));
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 0u);
    time.setNow(QDateTime::fromSecsSinceEpoch(1'780'000'000 - 3600));
    EXPECT_EQ(supervisor.getWlControlTimeRemainigMin(), 10u);
}

} // namespace
