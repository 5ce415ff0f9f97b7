#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <gtest/gtest.h>

#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SettingsRootFixture.h"

using velmora::ecs::settings::VesselSettings;

namespace {

QByteArray readConfigurationFile(const QString& path) { return ecs_test::SettingsTestEnvironment::readPath(path); }

bool writeConfigurationFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

QStringList entriesIn(const QString& directory)
{
    QStringList names = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

const QStringList kSevenFiles{"common_data.json", "echo.json",    "ecs.json",   "groundingCheck.json",
                              "sensors.json",     "targets.json", "vessel.json"};

// A settings root over a private configuration root, with a standard preset installed.
class ConfigurationSetTest : public ecs_test::SettingsRootFixture {
protected:
    ConfigurationSetTest() : SettingsRootFixture(QDateTime(QDate(2026, 3, 2), QTime(8, 0)))
    {
        writeConfigurationFile(QString::fromStdString(paths[5]) + "/presets/Standard.json",
                  QJsonDocument(QJsonObject{{"display_mode", 1}}).toJson());
    }

    QString appDir() const { return QString::fromStdString(paths[4]) + "/application-ecs/"; }
    QString currentDir() const { return appDir() + "current_config/"; }
    QString setsDir() const { return appDir() + "users/Default/configs/"; }
    QString presetsDir() const { return currentDir() + "presets/"; }

    bool savePreset(const QString& name)
    {
        return settings->chartSettings()->saveChartObjectsPreset(name,
                                                                 QJsonDocument(QJsonObject{{"display_mode", 2}}));
    }
};

} // namespace

TEST_F(ConfigurationSetTest, SetsCarryTheUserPresetsAndAnOlderSetKeepsTodaysOnes)
{
    ASSERT_TRUE(startSettings());
    ASSERT_TRUE(settings->chartSettings()->loadSettings());
    ASSERT_TRUE(savePreset("mine"));
    ASSERT_TRUE(settings->saveSettings("s1"));
    EXPECT_TRUE(QFileInfo(setsDir() + "s1/presets/mine.json").isFile());

    ASSERT_TRUE(settings->chartSettings()->removeChartObjectsPreset("mine"));
    ASSERT_FALSE(QFile::exists(presetsDir() + "mine.json"));
    ASSERT_TRUE(settings->loadSettings(QStringLiteral("s1")));

    EXPECT_TRUE(settings->chartSettings()->getChartObjectsPresetsList().contains("mine"));
    EXPECT_EQ(readConfigurationFile(presetsDir() + "mine.json"), readConfigurationFile(setsDir() + "s1/presets/mine.json"));

    // A set saved before presets travelled with the sets has no presets folder.
    settings->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "OLDER");
    ASSERT_TRUE(settings->saveSettings("older"));
    ASSERT_TRUE(QDir(setsDir() + "older/presets").removeRecursively());
    settings->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "TODAY");
    ASSERT_TRUE(savePreset("today"));
    ASSERT_TRUE(settings->loadSettings(QStringLiteral("older")));

    EXPECT_EQ(settings->vesselSettings()->getSetting(VesselSettings::SHIP_NAME).toString(), "OLDER");
    const QStringList listed = settings->chartSettings()->getChartObjectsPresetsList();
    EXPECT_TRUE(listed.contains("mine"));
    EXPECT_TRUE(listed.contains("today"));
    EXPECT_TRUE(QFileInfo(presetsDir() + "today.json").isFile());

    // The factory configuration has no user presets.
    ASSERT_TRUE(settings->resetToDefaults());
    EXPECT_EQ(settings->chartSettings()->getChartObjectsPresetsList(), QStringList{"Standard"});
    EXPECT_TRUE(QDir(presetsDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(entriesIn(appDir()), (QStringList{"current_config", "users"}));
}

TEST_F(ConfigurationSetTest, TemporaryFilesOfInterruptedSavesStayOutOfSetsAndGoAtStart)
{
    ASSERT_TRUE(startSettings());
    ASSERT_TRUE(savePreset("mine"));
    // What a save cut short leaves: the temporary file beside the settings file.
    ASSERT_TRUE(writeConfigurationFile(currentDir() + "vessel.json.AbCdEf", "{\"SHIP_NAME\": \"HA"));
    ASSERT_TRUE(writeConfigurationFile(presetsDir() + "mine.json.XyZabc", "{\"vers"));

    ASSERT_TRUE(settings->saveSettings("s1"));
    QStringList expected = QStringList(kSevenFiles) << "presets";
    expected.sort();
    EXPECT_EQ(entriesIn(setsDir() + "s1"), expected);
    EXPECT_EQ(entriesIn(setsDir() + "s1/presets"), QStringList{"mine.json"});

    settings.reset();
    ASSERT_TRUE(startSettings());
    EXPECT_FALSE(QFile::exists(currentDir() + "vessel.json.AbCdEf"));
    EXPECT_FALSE(QFile::exists(presetsDir() + "mine.json.XyZabc"));
    EXPECT_TRUE(QFile::exists(presetsDir() + "mine.json"));
    EXPECT_TRUE(env.log().contains("Removed the temporary file of an interrupted save: " +
                                   (currentDir() + "vessel.json.AbCdEf").toStdString()));
}
