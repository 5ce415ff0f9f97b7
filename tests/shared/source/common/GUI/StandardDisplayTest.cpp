#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "FakeChartSceneAccess.h"
#include "GUI/StandardDisplay.h"
#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/TargetsSettings.h"
#include "SettingsRootFixture.h"
#include "SettingsTestEnvironment.h"
#include "bam/AlertsManagerStandIn.h"
#include "scene/SdkScene.h"

using velmora::ecs::gui::StandardDisplay;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::GroundingCheckSettings;
using velmora::ecs::settings::Settings;
using velmora::ecs::settings::TargetsSettings;

namespace {

// Parameters of the main scene that the chart keys of the standard set drive.
constexpr unsigned kLatLonGridParameter = 18;
constexpr unsigned kScaminParameter = 16;
constexpr int kDisplayMode = 0;

const QStringList kSettingsFiles{"ecs.json", "chart.json", "targets.json", "groundingCheck.json"};

// A configuration on disk with the user's own display, the stand-in chart engine's scenes and
// an alert manager, around a settings root that is started as the application starts it.
class StandardDisplayTest : public ecs_test::SettingsRootFixture {
protected:
    StandardDisplayTest() : SettingsRootFixture(QDateTime(QDate(2026, 5, 14), QTime(10, 0)))
    {
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        writePreset("Standard", QJsonObject{{"display_mode", 2},
                                            {"display_groups",
                                             QJsonObject{{"Other", QJsonObject{{"viewing_group.31010",
                                                                                 QJsonObject{{"visible", true}}}}}}}});
        writePreset("Base", QJsonObject{{"display_mode", 0},
                                        {"display_groups",
                                         QJsonObject{{"Other", QJsonObject{{"viewing_group.31010",
                                                                             QJsonObject{{"visible", true}}}}}}}});
        alerts = std::make_shared<platform::AlertsManagerStandIn>();
        modules.App()->setAlertManager(alerts);
        start();
    }
    ~StandardDisplayTest() override
    {
        settings.reset();
        modules.App()->setAlertManager({});
    }

    // Starts the settings root over the files on disk, as a run of the application does.
    void start()
    {
        ASSERT_TRUE(startSettings());
        main = platform::SdkScene::create(modules.sdk->engine());
        overview = platform::SdkScene::create(modules.sdk->engine());
        access = std::make_shared<ecs_test::FakeChartSceneAccess>();
        access->addScene("main", main);
        access->addScene("overview", overview);
        chart()->setSceneAccess(access);
        ASSERT_TRUE(chart()->loadSettings());
    }

    void writePreset(const QString& name, const QJsonObject& object)
    {
        QFile file(QString::fromStdString(paths[5]) + "/presets/" + name + ".json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    // The user's own display, set and saved through the pages.
    void setUpUsersDisplay()
    {
        ASSERT_TRUE(chart()->loadPreset("Base"));
        ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 2);
        ecs()->setSetting(EcsSettings::UNITS_HEIGHT, 1);
        ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 0.7);
        ecs()->setSetting(EcsSettings::CHART_ORIENTATION, 2);
        ecs()->setSetting(EcsSettings::MOTION_MODE, 1);
        chart()->setSetting(ChartSettings::LAT_LON_GRID, true);
        chart()->setSetting(ChartSettings::SCAMIN, true);
        chart()->setSetting(ChartSettings::OWNSHIP_PAST_TRACK_LENGTH, 3600);
        targets()->setSetting(TargetsSettings::AIS_CPA, 1.5);
        targets()->setSetting(TargetsSettings::AIS_TCPA, 12);
        groundingCheck()->setSetting(GroundingCheckSettings::ALERT_PRIORITY, 2);
    }

    // What the GUI root does around the standard display.
    bool switchOn()
    {
        StandardDisplay display(settings.get(), nullptr);
        if (!display.rememberPreviousPreset() || !display.activate()) {
            return false;
        }
        common()->setCommonData(CommonData::STANDART_DISPLAY_ENABLED, true);
        return true;
    }
    bool switchOff()
    {
        if (!StandardDisplay(settings.get(), nullptr).deactivate()) {
            return false;
        }
        common()->setCommonData(CommonData::STANDART_DISPLAY_ENABLED, false);
        return true;
    }

    QString configFile(const QString& name) const
    {
        return QString::fromStdString(paths[4]) + "/application-ecs/current_config/" + name;
    }
    QJsonObject onDisk(const QString& name) const
    {
        return QJsonDocument::fromJson(ecs_test::SettingsTestEnvironment::readPath(configFile(name))).object();
    }
    QMap<QString, QJsonObject> filesOnDisk() const
    {
        QMap<QString, QJsonObject> files;
        for (const QString& name : kSettingsFiles) {
            files[name] = onDisk(name);
        }
        return files;
    }
    QVariant mainParameter(unsigned id) const
    {
        const auto parameters = main->parameters();
        const auto it = parameters.find(id);
        return it == parameters.end() ? QVariant() : it->second;
    }
    QVariant mainDisplayMode() const
    {
        const auto settings = main->displaySettings();
        const auto it = settings.find(kDisplayMode);
        return it == settings.end() ? QVariant() : it->second;
    }

    ChartSettings* chart() const { return settings->chartSettings(); }
    EcsSettings* ecs() const { return settings->ecsSettings(); }
    TargetsSettings* targets() const { return settings->targetsSettings(); }
    GroundingCheckSettings* groundingCheck() const { return settings->groundingCheckSettings(); }
    CommonData* common() const { return settings->commonData(); }

    std::shared_ptr<platform::AlertsManagerStandIn> alerts;
    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<platform::SdkScene> overview;
    std::shared_ptr<ecs_test::FakeChartSceneAccess> access;
};

TEST_F(StandardDisplayTest, FilesHoldTheUsersValuesBeforeDuringAndAfter)
{
    setUpUsersDisplay();
    const QMap<QString, QJsonObject> before = filesOnDisk();
    ASSERT_EQ(before["ecs.json"].value("UNITS_DISTANCE").toInt(), 2);

    ASSERT_TRUE(switchOn());
    // The standard set is what the console shows and the scenes use...
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 0);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 0);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY).toDouble(), 1.0);
    EXPECT_FALSE(chart()->getSetting(ChartSettings::LAT_LON_GRID).toBool());
    EXPECT_EQ(chart()->getSetting(ChartSettings::OWNSHIP_PAST_TRACK_LENGTH).toInt(), 43200);
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
    EXPECT_EQ(targets()->getSetting(TargetsSettings::AIS_TCPA).toInt(), 1440);
    EXPECT_EQ(groundingCheck()->getSetting(GroundingCheckSettings::ALERT_PRIORITY).toInt(), 1);
    EXPECT_EQ(mainParameter(kLatLonGridParameter), QVariant(false));
    EXPECT_EQ(mainDisplayMode().toInt(), 2);
    // ...but the files still hold the user's.
    EXPECT_EQ(filesOnDisk(), before);

    // A palette change saves the application settings whole: with the user's values.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    QMap<QString, QJsonObject> during = before;
    during["ecs.json"].insert("SYSTEM_DISPLAY_PALETTE", 2);
    EXPECT_EQ(filesOnDisk(), during);
    // So does a save of each other settings class.
    chart()->setSetting(ChartSettings::EVENTS, false);
    targets()->setSetting(TargetsSettings::AIS_DANGER_RADIUS, 2.5);
    groundingCheck()->setSetting(GroundingCheckSettings::DISTANCE_TIME_VALUE, 9);
    during["chart.json"].insert("EVENTS", false);
    during["targets.json"].insert("AIS_DANGER_RADIUS", 2.5);
    during["groundingCheck.json"].insert("DISTANCE_TIME_VALUE", 9);
    EXPECT_EQ(filesOnDisk(), during);

    ASSERT_TRUE(switchOff());
    EXPECT_EQ(filesOnDisk(), during);
    // Exactly the user's values are back, the chart's included, and they reach the scene.
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_HEIGHT).toInt(), 1);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 2);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY).toDouble(), 0.7);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt(), 2);
    EXPECT_TRUE(chart()->getSetting(ChartSettings::LAT_LON_GRID).toBool());
    EXPECT_TRUE(chart()->getSetting(ChartSettings::SCAMIN).toBool());
    EXPECT_EQ(chart()->getSetting(ChartSettings::OWNSHIP_PAST_TRACK_LENGTH).toInt(), 3600);
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
    EXPECT_DOUBLE_EQ(targets()->getSetting(TargetsSettings::AIS_CPA).toDouble(), 1.5);
    EXPECT_EQ(groundingCheck()->getSetting(GroundingCheckSettings::ALERT_PRIORITY).toInt(), 2);
    EXPECT_EQ(mainParameter(kLatLonGridParameter), QVariant(true));
    EXPECT_EQ(mainParameter(kScaminParameter), QVariant(true));
    EXPECT_EQ(mainDisplayMode().toInt(), 0);
    for (auto* file : {static_cast<velmora::ecs::settings::SettingsFile*>(ecs()),
                       static_cast<velmora::ecs::settings::SettingsFile*>(chart()),
                       static_cast<velmora::ecs::settings::SettingsFile*>(targets()),
                       static_cast<velmora::ecs::settings::SettingsFile*>(groundingCheck())}) {
        EXPECT_FALSE(file->hasOverlays());
    }
}

TEST_F(StandardDisplayTest, SecondSwitchOnKeepsTheUsersPreviousPreset)
{
    setUpUsersDisplay();
    ASSERT_TRUE(switchOn());
    EXPECT_EQ(common()->getCommonData(CommonData::PREVIOUS_PRESET).toString(), "Base");
    ASSERT_TRUE(switchOn());
    EXPECT_EQ(common()->getCommonData(CommonData::PREVIOUS_PRESET).toString(), "Base");

    ASSERT_TRUE(switchOff());
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);
    EXPECT_EQ(mainDisplayMode().toInt(), 0);
}

TEST_F(StandardDisplayTest, UsersOwnChoiceWhileOnIsKeptAfterOff)
{
    setUpUsersDisplay();
    ASSERT_TRUE(switchOn());
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 1);
    EXPECT_EQ(onDisk("ecs.json").value("UNITS_DISTANCE").toInt(), 1);
    ASSERT_TRUE(switchOff());
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 1);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 2);
}

TEST_F(StandardDisplayTest, SwitchingOnRemovesExactlyTheLostTargetAlerts)
{
    const auto raise = [this](const std::string& name, int id) {
        ASSERT_TRUE(alerts->raiseAlert(alerts->createAlertKey("targets", name, id), 1, 1, L"", L"", L""));
    };
    raise("lost 244000001", StandardDisplay::kLostTargetAlertId);
    raise("lost 244000002", StandardDisplay::kLostTargetAlertId);
    raise("dangerous 244000003", 3051);

    ASSERT_TRUE(switchOn());
    const auto left = alerts->snapshot();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].alertId, 3051);
    EXPECT_EQ(left[0].name, "dangerous 244000003");
}

TEST_F(StandardDisplayTest, OnAcrossARestartStillReturnsToTheUsersDisplay)
{
    setUpUsersDisplay();
    ASSERT_TRUE(switchOn());
    common()->saveCommonData();

    // The next run finds the user's values on disk and the standard display on.
    start();
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
    ASSERT_TRUE(common()->getCommonData(CommonData::STANDART_DISPLAY_ENABLED).toBool());
    ASSERT_TRUE(StandardDisplay(settings.get(), nullptr).activate());
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 0);

    ASSERT_TRUE(switchOff());
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
}

TEST_F(StandardDisplayTest, PreviousPresetDeletedMeanwhileFallsBackToStandard)
{
    writePreset("Harbour", QJsonObject{{"display_mode", 1}});
    ASSERT_TRUE(chart()->readChartObjectsPresets());
    ASSERT_TRUE(chart()->loadPreset("Harbour"));
    ASSERT_TRUE(switchOn());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(paths[5]) + "/presets/Harbour.json"));
    ASSERT_TRUE(chart()->readChartObjectsPresets());

    ASSERT_TRUE(switchOff());
    EXPECT_TRUE(env.log().contains("failed to load prev preset"));
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
}

TEST_F(StandardDisplayTest, WithoutTheMainSceneOffFailsButTheUsersValuesAreBack)
{
    setUpUsersDisplay();
    ASSERT_TRUE(switchOn());
    access->removeScene("main");
    EXPECT_FALSE(switchOff());
    EXPECT_TRUE(env.log().contains("failed to load prev preset"));
    EXPECT_TRUE(common()->getCommonData(CommonData::STANDART_DISPLAY_ENABLED).toBool());
    EXPECT_EQ(ecs()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);

    // Once the scene is back, off succeeds and the previous preset is kept for it.
    access->addScene("main", main);
    ASSERT_TRUE(switchOn());
    ASSERT_TRUE(switchOff());
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
}

TEST(StandardDisplayWithoutSettingsTest, NothingToSwitchWithoutTheSettingsRoot)
{
    ecs_test::SettingsTestEnvironment env;
    StandardDisplay display(nullptr, nullptr);
    EXPECT_FALSE(display.rememberPreviousPreset());
    EXPECT_FALSE(display.activate());
    EXPECT_FALSE(display.deactivate());
    EXPECT_TRUE(env.log().contains("chartSettings nullptr"));
    EXPECT_TRUE(env.log().contains("settings nullptr"));
    EXPECT_TRUE(env.log().contains("settings is nullptr"));
}

} // namespace
