#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QThreadPool>

#include <limits>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "TestUtils.h"

using velmora::ecs::App;
using velmora::ecs::gui::SystemStatusModel;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EcsSettings;

namespace {

constexpr double kSystemStatusModelNaN = std::numeric_limits<double>::quiet_NaN();
const QString kPaperChart = "No ENC, use paper chart";

class SystemStatusModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetGui() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        model = std::make_unique<SystemStatusModel>();
        model->setTimeSource(&clock);
    }
    void TearDown() override
    {
        model.reset();
        for (const char* key : {"LookPaperChart", "SSE_25", "SSE_27", "latAbove85", "TimeConditional"}) {
            messages()->removePermanentMessage(key);
        }
    }

    static velmora::ecs::gui::MessagesModel* messages() { return App::GetInstance()->GetGui()->m_messagesModel; }
    static int shown(const QString& text) { return messages()->permanentMessagesList().count(text); }
    static ChartSettings* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static EcsSettings* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }

    static ecs_test::SensorRoad* road;
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};
    std::unique_ptr<SystemStatusModel> model;
};

ecs_test::SensorRoad* SystemStatusModelTest::road = nullptr;

TEST_F(SystemStatusModelTest, PaperChartMessageOnlyOnceAnEncWasInUse)
{
    ASSERT_TRUE(model->initialize());
    EXPECT_TRUE(model->encInUse().isEmpty());
    model->setEncInUse("");
    EXPECT_EQ(shown(kPaperChart), 0);
    model->setEncInUse("NL5IJSS1");
    EXPECT_EQ(shown(kPaperChart), 0);
    model->setEncInUse("");
    EXPECT_EQ(shown(kPaperChart), 1);
}

TEST_F(SystemStatusModelTest, ScaleTexts)
{
    EXPECT_TRUE(model->isEncUnderOwnshipOfficial());
    model->setOverScaleInfo(true, 2.5);
    EXPECT_EQ(model->overScaledInfo(), "2.50");
    model->setOverScaleInfo(false, 2.5);
    EXPECT_EQ(model->overScaledInfo(), "");
    model->setBetterScaleInfo(true, "X", 22000);
    EXPECT_EQ(model->isBetterScaleAvailableInfo(), "X 1:22000");
    model->setBetterScaleInfo(false, "X", 22000);
    EXPECT_EQ(model->isBetterScaleAvailableInfo(), "");
}

TEST_F(SystemStatusModelTest, Sse25MessageOncePerNameUnderOneKey)
{
    QSignalSpy changes(messages(), &velmora::ecs::gui::MessagesModel::permanentMessagesListChanged);
    model->setSse25EncName("CELL_A");
    model->setSse25EncName("CELL_A");
    EXPECT_EQ(changes.count(), 1);
    const auto countWith = [](const QString& part) {
        int n = 0;
        for (const QString& text : messages()->permanentMessagesList()) {
            n += text.startsWith("SSE 25") && text.contains(part) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(countWith("CELL_A"), 1);
    model->setSse25EncName("CELL_B");
    EXPECT_EQ(countWith("CELL_A"), 0);
    EXPECT_EQ(countWith("CELL_B"), 1);
    model->setSse25EncName("");
    EXPECT_EQ(countWith("SSE"), 0);
}

TEST_F(SystemStatusModelTest, ViewingDateConditions)
{
    struct Case {
        int type;
        QString date, start, end;
        bool expected;
    };
    const Case cases[] = {
        {1, "15.06.2026", "", "", false},
        {1, "14.06.2026", "", "", true},
        {1, "garbage", "", "", true},
        {2, "", "15.06.2026", "15.06.2026", false}, // both days included
        {2, "", "01.06.2026", "30.06.2026", false},
        {2, "", "16.06.2026", "30.06.2026", true},
        {2, "", "01.06.2026", "14.06.2026", true},
        {2, "", "01.06.2026", "", true},
        {2, "", "", "30.06.2026", false},
        {0, "01.01.2000", "", "", false},
    };
    for (const Case& c : cases) {
        chart()->setSetting(ChartSettings::CHART_OBJECTS_VIEWING_DATE, c.date);
        chart()->setSetting(ChartSettings::CHART_OBJECTS_START_VIEWING_DATE, c.start);
        chart()->setSetting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE, c.end);
        chart()->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, c.type);
        EXPECT_EQ(model->isEncsTimeConditional(), c.expected) << c.type << " " << c.date.toStdString() << " "
                                                              << c.start.toStdString() << " " << c.end.toStdString();
    }
    chart()->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 0);
}

TEST_F(SystemStatusModelTest, OneAsmSettingOffClearsTheFullShow)
{
    ASSERT_TRUE(model->initialize());
    for (int key = ChartSettings::AIS_SHOW_ASM; key <= ChartSettings::AIS_SHOW_ASM_SignalStation; ++key) {
        chart()->setSetting(static_cast<ChartSettings::E_ChartSettings>(key), true);
    }
    EXPECT_TRUE(model->isAisASMFullShow());
    chart()->setSetting(ChartSettings::AIS_SHOW_ASM_Weather, false);
    EXPECT_FALSE(model->isAisASMFullShow());
    chart()->setSetting(ChartSettings::AIS_SHOW_ASM_Weather, true);
    EXPECT_TRUE(model->isAisASMFullShow());
}

TEST_F(SystemStatusModelTest, AnchorWatchListFollowsTheHeading)
{
    ASSERT_TRUE(model->initialize());
    auto* ownShip = App::GetInstance()->GetOwnShip();
    ASSERT_NE(ownShip, nullptr);
    emit ownShip->anchorWatchEnabledChanged(false, false);
    emit ownShip->hdgChanged(10.0);
    EXPECT_EQ(model->isAnchorWatchEnabled(), QVariantList({false, false})) << "anchor watch off: untouched";

    emit ownShip->anchorWatchEnabledChanged(true, false);
    EXPECT_EQ(model->isAnchorWatchEnabled(), QVariantList({true, false}));
    struct Case {
        double heading;
        bool valid;
    };
    const Case cases[] = {{45.0, true}, {kSystemStatusModelNaN, false}, {120.0, true}, {361.0, false}};
    for (const Case& c : cases) {
        ownShip->setHdg(c.heading, 0.0);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return model->isAnchorWatchEnabled()[1].toBool() == c.valid; }))
            << c.heading;
    }
}

TEST_F(SystemStatusModelTest, InitialisationMessages)
{
    ASSERT_TRUE(model->initialize());
    const QString wl = "The water level is not initialized!";
    const QString safety = "UKC management is disabled, but the safety depth is not initialized!";
    chart()->setSetting(ChartSettings::SAFETY_DEPTH_INITIALIZED, false);
    ecs()->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, true, false);
    ecs()->setSetting(EcsSettings::WATER_LEVEL_IS_INITIALIZED, false, false);
    EXPECT_EQ(shown(wl), 1);
    EXPECT_EQ(shown(safety), 0);
    ecs()->setSetting(EcsSettings::WATER_LEVEL_IS_INITIALIZED, true, false);
    EXPECT_EQ(shown(wl), 0);
    ecs()->setSetting(EcsSettings::WATER_LEVEL_IS_INITIALIZED, false, false);
    EXPECT_EQ(shown(wl), 1);
    ecs()->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, false, false);
    EXPECT_EQ(shown(wl), 0);
    EXPECT_EQ(shown(safety), 1);
    ecs()->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, true, false);
    EXPECT_EQ(shown(safety), 0);
}

// The scene-information job calls from a pool thread; the values land on the GUI thread.
TEST_F(SystemStatusModelTest, PoolThreadSettersApplyOnTheGuiThread)
{
    QThread* guiThread = QThread::currentThread();
    QThread* seenOn = nullptr;
    QObject::connect(model.get(), &SystemStatusModel::encInUseChanged, model.get(),
                     [&](const QString&) { seenOn = QThread::currentThread(); }, Qt::DirectConnection);
    SystemStatusModel* target = model.get();
    QThreadPool::globalInstance()->start([target] {
        target->setEncInUse("CELL_C");
        target->setIsScreenLatAbove85(true);
    });
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->isScreenLatAbove85(); }));
    EXPECT_EQ(model->encInUse(), "CELL_C");
    EXPECT_EQ(seenOn, guiThread);
    EXPECT_EQ(shown("The screen is beyond 85° latitude"), 1);
}

// The router hands every alert change but a refresh to the GUI root's model.
TEST_F(SystemStatusModelTest, SilenceFollowsAlertChanges)
{
    SystemStatusModel* shared = App::GetInstance()->GetGui()->m_systemStatusModel;
    ASSERT_NE(shared, nullptr);
    auto alerts = road->alerts;
    auto key = alerts->createAlertKey("", "status-test", 3001);
    alerts->raiseAlert(key, 2, 0, L"t", L"t", L"t");
    alerts->silenceAll();
    ASSERT_TRUE(alerts->waitUntilPublished(30000));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shared->isAlertsSilenced(); }));
    alerts->removeAlert(key);
}

} // namespace
