/*
 * Switches the standard display on and off through the GUI root and checks that the user's own
 * settings survive it on disk. While it is on, the values in memory are the standard ones and the
 * files keep the user's, apart from a change made in the meantime. The single test compares
 * snapshots of four settings files before, during and after the switch, and looks at the alerts
 * left over. Suite setup puts the presets in place and hands over the alert manager before the
 * application starts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/StandardDisplay.h"
#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/TargetsSettings.h"
#include "StartedApplication.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::StandardDisplay;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::TargetsSettings;

// The standard display switched through the GUI root of a started application, with the main
// window and its chart scenes on screen, as the STD button and the shortcut switch it.
namespace {

// The alert manager outlives the application that was given it.
std::shared_ptr<platform::AlertsManagerStandIn> g_standardDisplayAlerts;
ecs_test::StartedApplication* g_standardDisplaySwitchApp = nullptr;

GuiBase* standardDisplayGui()
{
    return App::GetInstance()->GetGui();
}

velmora::ecs::settings::Settings* settings()
{
    return App::GetInstance()->GetSettings();
}

// Reads the file anew on each call. A missing or unreadable file gives an empty object, so two
// failed reads would compare equal.
QJsonObject onDisk(const QString& name)
{
    QFile file(g_standardDisplaySwitchApp->configDir() + name);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The user's settings files; common data holds the switch itself and changes with it.
QMap<QString, QJsonObject> settingsOnDisk()
{
    // Keyed by file name, so the test can change a single value in a copy and use that as the next
    // expectation.
    QMap<QString, QJsonObject> files;
    for (const char* name : {"ecs.json", "chart.json", "targets.json", "groundingCheck.json"}) {
        files[name] = onDisk(name);
    }
    return files;
}

class StandardDisplaySwitchTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_standardDisplayAlerts = std::make_shared<platform::AlertsManagerStandIn>();
        g_standardDisplaySwitchApp = new ecs_test::StartedApplication;
        const QString presets = g_standardDisplaySwitchApp->root.path() + "/presets/";
        QDir().mkpath(presets);
        // The presets are copied into the temporary root, so the run works on its own copies and
        // not on the source directory.
        for (const QString& name : QDir(QStringLiteral(SDK_PRESETS_DIR)).entryList(QDir::Files)) {
            QFile::copy(QStringLiteral(SDK_PRESETS_DIR) + "/" + name, presets + name);
        }
        App::GetInstance()->setAlertManager(g_standardDisplayAlerts);
        // The condition asks for loaded chart settings, because the test loads a preset as its
        // first step.
        g_standardDisplaySwitchApp->start([] { return settings()->chartSettings()->isLoaded(); });
    }

    static void TearDownTestSuite()
    {
        delete g_standardDisplaySwitchApp;
        g_standardDisplaySwitchApp = nullptr;
        g_standardDisplayAlerts.reset();
    }

    // A fatal failure here skips the test body, so the tests can use the GUI root without checking
    // it.
    void SetUp() override { ASSERT_NE(standardDisplayGui(), nullptr); }
};

TEST_F(StandardDisplaySwitchTest, OnPaletteChangeOffLeaveTheUsersValuesOnDisk)
{
    ChartSettings* chart = settings()->chartSettings();
    EcsSettings* ecs = settings()->ecsSettings();
    CommonData* common = settings()->commonData();
    // The user's own display.
    ASSERT_TRUE(chart->loadPreset("Base"));
    // The values are chosen to differ from the standard display, so the switch is visible:
    // distance unit 2 becomes 0, and the grid goes from shown to hidden.
    ecs->setSetting(EcsSettings::UNITS_DISTANCE, 2);
    ecs->setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT, 0.6);
    chart->setSetting(ChartSettings::LAT_LON_GRID, true);
    settings()->targetsSettings()->setSetting(TargetsSettings::AIS_CPA, 1.2);
    const QMap<QString, QJsonObject> before = settingsOnDisk();
    // Makes the later comparisons meaningful: the snapshot was really read and already holds the
    // user's preset.
    ASSERT_EQ(before["chart.json"].value("CHART_OBJECTS_CURRENT_PRESET").toString(), "Base");

    // Lost targets are cleared; any other alert stays.
    for (const auto& [name, id] : {std::make_pair("lost 1", 3052), std::make_pair("lost 2", 3052),
                                   std::make_pair("cpa 3", 3051)}) {
        // The last part of the key is the alert id: two alerts have 3052, one has 3051, and after
        // the switch only the 3051 one is left.
        g_standardDisplayAlerts->raiseAlert(g_standardDisplayAlerts->createAlertKey("targets", name, id), 1, 1, L"", L"", L"");
    }

    // Has to exist before the switch, as a spy records only signals sent after its creation.
    QSignalSpy switched(standardDisplayGui(), &GuiBase::stdDisplayEnabledChanged);
    ASSERT_TRUE(standardDisplayGui()->setSTDDisplayEnabled(true));
    ASSERT_EQ(switched.count(), 1);
    EXPECT_TRUE(switched[0][0].toBool());
    EXPECT_TRUE(standardDisplayGui()->getSTDDisplayEnabled());
    // The way back is kept in common data, which the file snapshots leave out because it changes
    // with the switch.
    EXPECT_EQ(common->getCommonData(CommonData::PREVIOUS_PRESET).toString(), "Base");
    EXPECT_EQ(ecs->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 0);
    EXPECT_FALSE(chart->getSetting(ChartSettings::LAT_LON_GRID).toBool());
    const auto left = g_standardDisplayAlerts->snapshot();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].alertId, 3051);
    // In memory the distance unit is now 0, while ecs.json still says 2.
    EXPECT_EQ(settingsOnDisk(), before);

    // A palette change (the palette button or shortcut) saves the application settings.
    ecs->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    // Saving the palette writes ecs.json while standard values are in memory. The expectation is
    // the old file plus this one entry, so a plain dump of memory would fail here by storing
    // distance unit 0.
    QMap<QString, QJsonObject> during = before;
    during["ecs.json"].insert("SYSTEM_DISPLAY_PALETTE", 2);
    EXPECT_EQ(settingsOnDisk(), during);

    // Pressed again while on: the preset to return to is still the user's.
    ASSERT_TRUE(standardDisplayGui()->setSTDDisplayEnabled(true));
    // A second switch-on must not store the active standard preset as the previous one, or
    // switching off would return to that instead of Base.
    EXPECT_EQ(common->getCommonData(CommonData::PREVIOUS_PRESET).toString(), "Base");
    EXPECT_EQ(settingsOnDisk(), during);

    ASSERT_TRUE(standardDisplayGui()->setSTDDisplayEnabled(false));
    EXPECT_FALSE(standardDisplayGui()->getSTDDisplayEnabled());
    EXPECT_FALSE(switched.last()[0].toBool());
    // Switching off brings the user's values back into memory and changes nothing in the files.
    EXPECT_EQ(settingsOnDisk(), during);
    EXPECT_EQ(ecs->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 2);
    EXPECT_DOUBLE_EQ(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT).toDouble(), 0.6);
    // The palette was chosen while the standard display was on and stays, while the values around
    // it go back to what the user had before.
    EXPECT_EQ(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt(), 2);
    EXPECT_TRUE(chart->getSetting(ChartSettings::LAT_LON_GRID).toBool());
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Base");
    EXPECT_DOUBLE_EQ(settings()->targetsSettings()->getSetting(TargetsSettings::AIS_CPA).toDouble(), 1.2);
}

} // namespace
