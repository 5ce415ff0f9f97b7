#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "Settings/EchoSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/TargetsSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::EchoSettings;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::TargetsSettings;

// Overlaid values (the standard display's) are shown and signalled but never saved; the
// user's values stay in the file and come back when the overlays end.
namespace {

class SettingsOverlayTest : public ::testing::Test {
protected:
    SettingsOverlayTest()
    {
        EXPECT_TRUE(ecs.loadSettings());
        ecs.setSetting(EcsSettings::UNITS_DISTANCE, 2);
        ecs.setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 0.7);
    }
    QJsonObject file() const { return env.readObject("ecs.json"); }

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    EcsSettings ecs{env.directory()};
};

TEST_F(SettingsOverlayTest, OverlayIsShownAndSignalledButSavesWriteTheUsersValue)
{
    QSignalSpy changes(&ecs, &EcsSettings::settingChanged);
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 0);
    ecs.overlayValue(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 1.0);

    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(0));
    EXPECT_EQ(ecs.getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY), QVariant(1.0));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][1].value<QVariant>(), QVariant(0));
    EXPECT_TRUE(ecs.isOverlaid(EcsSettings::UNITS_DISTANCE));
    EXPECT_FALSE(ecs.isOverlaid(EcsSettings::UNITS_DEPTH));

    // A user's change of another key saves the whole file: the overlay stays out of it.
    ecs.setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    EXPECT_EQ(file().value("SYSTEM_DISPLAY_PALETTE").toInt(), 2);
    EXPECT_EQ(file().value("UNITS_DISTANCE").toInt(), 2);
    EXPECT_DOUBLE_EQ(file().value("SYSTEM_DISPLAY_BRIGHT_DAY").toDouble(), 0.7);

    changes.clear();
    ecs.removeOverlays();
    EXPECT_FALSE(ecs.hasOverlays());
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(2));
    EXPECT_EQ(ecs.getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY), QVariant(0.7));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(SettingsOverlayTest, SecondOverlayKeepsTheFirstUsersValue)
{
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 0);
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 1);
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(1));
    ecs.removeOverlays();
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(2));
}

TEST_F(SettingsOverlayTest, UsersOwnChangeOfAnOverlaidKeyBecomesTheirValue)
{
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 0);
    ecs.overlayValue(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 1.0);

    // Writing the value shown (a page storing what it displays) keeps the overlay.
    ecs.setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 1.0);
    EXPECT_TRUE(ecs.isOverlaid(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY));
    EXPECT_DOUBLE_EQ(file().value("SYSTEM_DISPLAY_BRIGHT_DAY").toDouble(), 0.7);

    // Choosing another value is the user's: saved and kept after the overlays end.
    ecs.setSetting(EcsSettings::UNITS_DISTANCE, 1);
    EXPECT_FALSE(ecs.isOverlaid(EcsSettings::UNITS_DISTANCE));
    EXPECT_EQ(file().value("UNITS_DISTANCE").toInt(), 1);

    ecs.removeOverlays();
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(1));
    EXPECT_EQ(ecs.getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY), QVariant(0.7));
}

TEST_F(SettingsOverlayTest, LoadReadsTheUsersValuesBeneathTheOverlay)
{
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 0);
    QJsonObject changed = file();
    changed.insert("UNITS_DISTANCE", 3);
    changed.insert("UNITS_DEPTH", 2);
    env.write("ecs.json", QJsonDocument(changed).toJson());

    QSignalSpy changes(&ecs, &EcsSettings::settingChanged);
    ASSERT_TRUE(ecs.loadSettings());
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE), QVariant(0));
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DEPTH).toInt(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<EcsSettings::E_EcsSettings>(), EcsSettings::UNITS_DEPTH);

    ecs.removeOverlays();
    EXPECT_EQ(ecs.getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 3);
}

TEST_F(SettingsOverlayTest, RemovingOverlaysSignalsOnlyWhatChanges)
{
    ecs.overlayValue(EcsSettings::UNITS_DISTANCE, 2); // the user's own value
    ecs.overlayValue(EcsSettings::UNITS_DEPTH, 1);
    QSignalSpy changes(&ecs, &EcsSettings::settingChanged);
    ecs.removeOverlays();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<EcsSettings::E_EcsSettings>(), EcsSettings::UNITS_DEPTH);

    changes.clear();
    ecs.removeOverlays();
    EXPECT_EQ(changes.count(), 0);
}

TEST(SettingsOverlayOtherClassesTest, SettersThatStoreDirectlyKeepOverlaysOutOfTheFile)
{
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;

    TargetsSettings targets(env.directory());
    ASSERT_TRUE(targets.loadSettings());
    targets.setSetting(TargetsSettings::AIS_CPA, 1.5);
    targets.overlayValue(TargetsSettings::AIS_CPA, 4.0);
    targets.setSetting(TargetsSettings::AIS_TCPA, 30);
    EXPECT_DOUBLE_EQ(env.readObject("targets.json").value("AIS_CPA").toDouble(), 1.5);
    EXPECT_EQ(env.readObject("targets.json").value("AIS_TCPA").toInt(), 30);

    EchoSettings echo(env.directory());
    ASSERT_TRUE(echo.loadSettings());
    echo.overlayValue(EchoSettings::CURRENT_SCALE, 40);
    echo.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "echo-7");
    EXPECT_EQ(env.readObject("echo.json").value("CURRENT_ECHOSOUNDER").toString(), "echo-7");
    EXPECT_NE(env.readObject("echo.json").value("CURRENT_SCALE").toInt(), 40);
}

} // namespace
