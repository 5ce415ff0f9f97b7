#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <memory>

#include "GUI/Charts/ChartDrawer.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "HostedWindow.h"
#include "ManualTimeSource.h"
#include "QmlWarnings.h"
#include "SensorRoad.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "TestUtils.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "sdk/IScene.h"
#include "sensors/SensorManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::EchoSounderDiagramModel;
using velmora::ecs::gui::SystemStatusModel;
using velmora::ecs::settings::EchoSettings;

namespace {

QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

QQuickItem* item(const char* name) { return ecs_test::findItem(window()->contentItem(), QString::fromLatin1(name)); }

QString textOf(const char* name)
{
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("text").toString() : QString("<no %1>").arg(name);
}

bool shown(const char* name)
{
    QQuickItem* found = item(name);
    return found != nullptr && found->isVisible();
}

void click(QQuickItem* target)
{
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    // Two frames, so the grab shows the last change.
    ecs_test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

SystemStatusModel* status() { return App::GetInstance()->GetGui()->m_systemStatusModel; }
EchoSounderDiagramModel* echo() { return App::GetInstance()->GetGui()->m_echoSounderDiagramModel; }
velmora::ecs::gui::VLMWindow* chartWindow() { return App::GetInstance()->GetGui()->getWindow(0); }

class StatusPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        road = new ecs_test::SensorRoad;
        road->app.start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->getWindow(0) != nullptr && gui->getWindow(0)->mainSceneItem() != nullptr;
        });
        // The tests run the scene information themselves.
        chartWindow()->sceneInfoTimer()->stop();
        chartWindow()->waitForSceneInfo();
    }
    static void TearDownTestSuite()
    {
        if (manager) {
            manager->stopSources();
            App::GetInstance()->setSensorManager(road->sensorManager);
            manager.reset();
        }
        echo()->setTimeSource(nullptr);
        delete road;
        road = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // One scene-information run over the main scene at that centre and scale.
    static void showChart(double lat, double lon, double scale)
    {
        QObject* main = item("main");
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(main, "setSceneScale", Q_ARG(double, scale)));
        ISDKScene* scene = chartWindow()->mainSceneItem()->getSDKScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(lat, lon)));
        chartWindow()->startSceneInfoCollection();
        chartWindow()->waitForSceneInfo();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static ecs_test::SensorRoad* road;
    static inline std::atomic<int64_t> clockMs{1000000};
    static inline std::shared_ptr<platform::SensorManagerStandIn> manager;
};

ecs_test::SensorRoad* StatusPagesTest::road = nullptr;

// Before any run has found an ENC the scale box and the status widget say so; the permanent
// message waits until an ENC was once in use.
TEST_F(StatusPagesTest, NoEncFromTheStart)
{
    ASSERT_EQ(status()->encInUse(), "");
    EXPECT_EQ(textOf("scaleEnc"), "No ENC");
    click(item("topStatusButton"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown("systemStatusWidget"); }));
    EXPECT_EQ(textOf("statusEncInUseLabel"), "No ENC, use paper chart");
    EXPECT_FALSE(shown("statusEncInUseValue"));
    EXPECT_EQ(textOf("statusMasterValue"), "No");
    EXPECT_EQ(textOf("statusSoundValue"), "On");
    EXPECT_FALSE(shown("statusAnchorWatch"));
    screenshot("status_widget_no_enc");
    click(item("systemStatusWidget"));
    EXPECT_FALSE(shown("systemStatusWidget"));
}

TEST_F(StatusPagesTest, ScaleBoxOverTheHarbour)
{
    // The harbour cell hidden: over it the approach cell is in use, and the harbour cell is the
    // larger scale available.
    auto senc = road->app.sdk->getSdkManager()->getSencManager();
    ASSERT_TRUE(senc);
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    ASSERT_TRUE(senc->getDatasets(datasets));
    std::vector<std::shared_ptr<IChartCell>> harbour;
    for (const auto& dataset : datasets) {
        std::vector<std::shared_ptr<IChartCell>> cells;
        dataset->getCells({QGeoCoordinate(59.9, 10.76)}, cells);
        for (const auto& cell : cells) {
            QString name;
            if (cell->getName(name) && name == "VL400001") {
                harbour.push_back(cell);
            }
        }
    }
    ASSERT_EQ(harbour.size(), 1u);
    ASSERT_TRUE(senc->hideCells(harbour));
    showChart(59.9, 10.76, 22000);
    EXPECT_EQ(textOf("scaleText"), "1 : 22 000");
    EXPECT_EQ(status()->encInUse(), "VL300001");
    EXPECT_EQ(textOf("scaleEnc"), "VL300001");
    EXPECT_EQ(status()->isBetterScaleAvailableInfo(), "VL400001 1:12000");
    EXPECT_TRUE(shown("scaleLargerAvailable"));
    EXPECT_EQ(textOf("scaleLargerAvailable"), "Larger scale avbl");
    EXPECT_EQ(textOf("scaleOverscale"), "X 2.05");
    screenshot("scale_box_larger_scale");
    ASSERT_TRUE(senc->showCells(harbour));

    // Overscaled in the approach, away from the harbour.
    showChart(59.85, 10.6, 30000);
    EXPECT_EQ(textOf("scaleText"), "1 : 30 000");
    EXPECT_EQ(textOf("scaleOverscale"), "X 1.50");
    EXPECT_TRUE(shown("scaleOverscale"));
    EXPECT_FALSE(shown("scaleLargerAvailable"));
    click(item("topStatusButton"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown("systemStatusWidget"); }));
    EXPECT_EQ(textOf("statusEncInUseLabel"), "ENC in use:");
    EXPECT_EQ(textOf("statusEncInUseValue"), "VL300001");
    EXPECT_EQ(textOf("statusOverscaledValue"), "X 1.50");
    screenshot("top_bar_overscaled");
    click(item("systemStatusWidget"));
}

TEST_F(StatusPagesTest, IndicationsFollowTheSettings)
{
    auto* chart = App::GetInstance()->GetSettings()->chartSettings();
    auto* targets = App::GetInstance()->GetSettings()->targetsSettings();
    ASSERT_TRUE(chart != nullptr && targets != nullptr);
    QQuickItem* sleeping = item("indicationSleepingTargets");
    ASSERT_NE(sleeping, nullptr);
    const bool before = status()->isAisShowSleepingTargetsEnabled();
    EXPECT_DOUBLE_EQ(sleeping->opacity(), before ? 1.0 : 0.5);
    click(sleeping);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return status()->isAisShowSleepingTargetsEnabled() != before; }));
    EXPECT_DOUBLE_EQ(sleeping->opacity(), before ? 0.5 : 1.0);
    click(sleeping);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return status()->isAisShowSleepingTargetsEnabled() == before; }));

    chart->setSetting(velmora::ecs::settings::ChartSettings::AIS_SHOW_ASM_Wind, false);
    EXPECT_DOUBLE_EQ(item("indicationAsm")->opacity(), 0.5);
    chart->setSetting(velmora::ecs::settings::ChartSettings::AIS_SHOW_ASM_Wind, true);
    EXPECT_DOUBLE_EQ(item("indicationAsm")->opacity(), 1.0);
}

// The sound button silences every alert through the alert list and is then shown off and
// disabled until the alert manager reports the silence ended.
TEST_F(StatusPagesTest, SoundButtonSilences)
{
    auto key = road->alerts->createAlertKey("", "StatusPagesTest_alert", 3005);
    road->alerts->raiseAlert(key, 1, 0, L"test", L"test", L"test");
    ASSERT_TRUE(road->alerts->waitUntilPublished(30000));
    road->app.dispatcher->flush();
    QQuickItem* sound = item("topSoundButton");
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return sound->isEnabled(); }));
    EXPECT_EQ(sound->property("name").toString(), "SoundOn");
    click(sound);
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        road->app.dispatcher->flush();
        return status()->isAlertsSilenced();
    }));
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_EQ(sound->property("name").toString(), "SoundOff");
    road->alerts->removeAlert(key);
    road->alerts->waitUntilPublished(30000);
    road->app.dispatcher->flush();
}

// The plotter's DPT and DBT disagree: the curve follows the sentence chosen, and the other one's
// history is kept for the switch.
TEST_F(StatusPagesTest, EchoPanelDuringThePlotterReplay)
{
    static ecs_test::ManualTimeSource clock(QDateTime::currentDateTime());
    echo()->setTimeSource(&clock);
    manager = std::make_shared<platform::SensorManagerStandIn>(road->app.dispatcher, road->app.logger,
                                                               road->app.configDir().toStdString(),
                                                               [] { return clockMs.load(); });
    App::GetInstance()->setSensorManager(manager);
    QObject* side = item("rightLayout");
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(side, "moveTo", Q_ARG(QVariant, 2)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("echoChart") != nullptr; }));
    auto* chart = qobject_cast<ChartDrawer*>(item("echoChart"));
    ASSERT_NE(chart, nullptr);

    ASSERT_TRUE(manager->replayFile(ECS_TESTDATA_DIR "/nmea/plotter-ijsselmeer.log", 20.0, 1.0));
    // Two minutes of the capture, which holds some three.
    for (int second = 0; second < 120; ++second) {
        clockMs += 1000;
        clock.advance(1000);
        ASSERT_TRUE(manager->waitIdle());
        ASSERT_TRUE(road->app.dispatcher->flush());
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(ecs_test::waitUntil([] { return echo()->dptHistory().size() > 20 && echo()->dbtHistory().size() > 20; }))
        << echo()->dptHistory().size() << " " << echo()->dbtHistory().size();
    EXPECT_EQ(echo()->calculateSentence(), 0);
    echo()->onDataUpdate();
    ASSERT_EQ(chart->pointLists().size(), 1u);
    EXPECT_EQ(chart->pointLists().front().size(), echo()->dptHistory().size());
    EXPECT_NE(textOf("echoCurrentDepth"), "N/D");
    const QVariantList data = echo()->getEchoData();
    ASSERT_EQ(data.size(), 8);
    // The two sentences' depths below the transducer, and DPT's transducer offset.
    EXPECT_GT(data[0].toDouble(), 0.0);
    EXPECT_GT(data[1].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(data[2].toDouble(), 0.4);
    RecordProperty("dbt", QString::number(data[0].toDouble()).toStdString());
    RecordProperty("dpt", QString::number(data[1].toDouble()).toStdString());
    // The DPT offset of 0.4 m matches no configured transducer offset: the offset warning.
    bool offsetWarning = false;
    for (const auto& alert : road->alerts->snapshot()) {
        offsetWarning = offsetWarning || alert.name == "EchoSounder_Different_depth";
    }
    EXPECT_TRUE(offsetWarning);
    screenshot("echo_panel_replay_dpt");

    echo()->setCalculateSentence(1);
    clockMs += 1000;
    clock.advance(1000);
    ASSERT_TRUE(manager->waitIdle());
    ASSERT_TRUE(road->app.dispatcher->flush());
    QCoreApplication::processEvents();
    echo()->onDataUpdate();
    EXPECT_EQ(chart->pointLists().front().size(), echo()->dbtHistory().size());
    screenshot("echo_panel_replay_dbt");
    echo()->setCalculateSentence(0);
}

TEST_F(StatusPagesTest, EchoSettingsPages)
{
    auto* settings = App::GetInstance()->GetSettings()->echoSettings();
    ASSERT_NE(settings, nullptr);
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QString("Settings")), Q_ARG(QVariant, true)));
    App::GetInstance()->GetGui()->m_settingsModel->changeNode(QStringLiteral("Echo"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("depthAlarms") != nullptr && item("echoInUse") != nullptr; }));
    EXPECT_FALSE(textOf("echoInUse").isEmpty());
    const bool control = settings->getSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH).toBool();
    // The bottom area is low: the page scrolls the switch into view.
    QQuickItem* page = item("echosounderPage");
    ASSERT_NE(page, nullptr);
    auto* content = page->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    page->setProperty("contentY", item("alarmControl")->mapToItem(content, QPointF()).y() - 10);
    click(item("alarmControl"));
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return settings->getSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH).toBool() != control;
    }));
    EXPECT_EQ(echo()->controlDepthEnabled(), !control);
    screenshot("echo_settings_pages");
    click(item("alarmControl"));
}

} // namespace
