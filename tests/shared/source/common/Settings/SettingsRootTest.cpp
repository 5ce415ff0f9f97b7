#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "AppModules.h"
#include "ImmutableDirectory.h"
#include "Settings/CommonData.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::Settings;
using velmora::ecs::settings::VesselSettings;

namespace {

const QStringList kSevenFiles{"common_data.json", "echo.json",    "ecs.json",   "groundingCheck.json",
                              "sensors.json",     "targets.json", "vessel.json"};

using ecs_test::ImmutableDirectory;

class SettingsRootTest : public ::testing::Test {
protected:
    SettingsRootTest()
    {
        paths[4] = env.directory().toStdString() + "root";
        paths[5] = env.directory().toStdString() + "share";
        QDir().mkpath(QString::fromStdString(paths[4]));
    }

    std::unique_ptr<Settings> makeRoot()
    {
        auto root = std::make_unique<Settings>(paths);
        return root;
    }
    QString appDir() const { return QString::fromStdString(paths[4]) + "/application-ecs/"; }
    QString currentDir() const { return appDir() + "current_config/"; }
    QString setsDir() const { return appDir() + "users/Default/configs/"; }

    static QStringList filesIn(const QString& directory)
    {
        QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    static QStringList entriesIn(const QString& directory)
    {
        QStringList names = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    static QByteArray contents(const QString& path) { return ecs_test::SettingsTestEnvironment::readPath(path); }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    velmora::application_settings::ApplicationPaths paths;
};

} // namespace

TEST_F(SettingsRootTest, FirstStartCreatesTheTreeAndTheSevenFiles)
{
    auto root = makeRoot();
    EXPECT_TRUE(QDir(appDir() + "users/Default").exists());
    EXPECT_TRUE(QDir(currentDir()).exists());
    EXPECT_TRUE(filesIn(currentDir()).isEmpty());

    ASSERT_TRUE(root->loadSettings());

    EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
    EXPECT_EQ(root->getCurrentUserDir(), appDir() + "users/Default/");
    EXPECT_TRUE(root->restoredSettingsNotice().isEmpty());
}

TEST_F(SettingsRootTest, RestoredNoticeNamesTheGroupsConcerned)
{
    {
        auto first = makeRoot();
        ASSERT_TRUE(first->loadSettings());
    }
    QFile::remove(currentDir() + "sensors.json");
    QFile sensors(currentDir() + "sensors.json");
    ASSERT_TRUE(sensors.open(QIODevice::WriteOnly));
    sensors.write("{\"LOCATION\": \"AFT\"}");
    sensors.close();

    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    EXPECT_EQ(root->restoredSettingsNotice(), "Load settings error: \n Sensors");

    // Restored common data reaches only the log.
    QFile::remove(currentDir() + "common_data.json");
    QFile common(currentDir() + "common_data.json");
    ASSERT_TRUE(common.open(QIODevice::WriteOnly));
    common.write("{}");
    common.close();
    QFile vessel(currentDir() + "vessel.json");
    ASSERT_TRUE(vessel.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vessel.write("{}");
    vessel.close();
    auto again = makeRoot();
    ASSERT_TRUE(again->loadSettings());
    EXPECT_EQ(again->restoredSettingsNotice(), "Load settings error: \n Vessel");

    // The chart settings, loaded by the chart window, are named after the system group.
    QFile chart(currentDir() + "chart.json");
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly | QIODevice::Truncate));
    chart.write("{}");
    chart.close();
    QFile ecs(currentDir() + "ecs.json");
    ASSERT_TRUE(ecs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ecs.write("{}");
    ecs.close();
    auto third = makeRoot();
    ASSERT_TRUE(third->loadSettings());
    ASSERT_TRUE(third->chartSettings()->loadSettings());
    EXPECT_EQ(third->restoredSettingsNotice(), "Load settings error: \n System\n Chart");
}

TEST_F(SettingsRootTest, SaveActivateDeleteAndResetMatchTheFilesOnDisk)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    root->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "FIRST");
    ASSERT_TRUE(root->saveSettings("A"));
    root->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "SECOND");
    ASSERT_TRUE(root->saveSettings("A"));

    // Saved twice: one set holding the second copy.
    EXPECT_EQ(root->getCurrentUserConfigsList(), QStringList{"A"});
    EXPECT_EQ(entriesIn(setsDir()), QStringList{"A"});
    for (const QString& name : kSevenFiles) {
        EXPECT_EQ(contents(setsDir() + "A/" + name), contents(currentDir() + name)) << name.toStdString();
    }

    root->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "THIRD");
    QSignalSpy spy(root->vesselSettings(), &VesselSettings::settingChanged);
    ASSERT_TRUE(root->loadSettings("A"));
    EXPECT_EQ(root->vesselSettings()->getSetting(VesselSettings::SHIP_NAME).toString(), "SECOND");
    ASSERT_EQ(spy.count(), 1);
    for (const QString& name : kSevenFiles) {
        EXPECT_EQ(contents(currentDir() + name), contents(setsDir() + "A/" + name)) << name.toStdString();
    }
    EXPECT_EQ(entriesIn(appDir()), (QStringList{"current_config", "users"}));

    ASSERT_TRUE(root->resetToDefaults());
    EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
    EXPECT_EQ(root->vesselSettings()->getSetting(VesselSettings::SHIP_NAME).toString(), "");
    QFile defaults(":/Tarne/defaults_settings/vessel.json");
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_EQ(contents(currentDir() + "vessel.json"), defaults.readAll());

    ASSERT_TRUE(root->deleteSettings("A"));
    EXPECT_TRUE(entriesIn(setsDir()).isEmpty());
    EXPECT_TRUE(root->getCurrentUserConfigsList().isEmpty());
}

TEST_F(SettingsRootTest, ASetLackingAFileGetsItFromTheDefaultsOnActivation)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    ASSERT_TRUE(root->saveSettings("B"));
    ASSERT_TRUE(QFile::remove(setsDir() + "B/echo.json"));
    root->echoSettings()->setSetting(velmora::ecs::settings::EchoSettings::CURRENT_SCALE, 100);

    ASSERT_TRUE(root->loadSettings("B"));

    EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
    EXPECT_EQ(root->echoSettings()->getSetting(velmora::ecs::settings::EchoSettings::CURRENT_SCALE).toInt(), 20);
}

TEST_F(SettingsRootTest, MissingSetsAndEmptyNamesAnswerFalseAndTouchNothing)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    const QByteArray before = contents(currentDir() + "ecs.json");

    EXPECT_FALSE(root->saveSettings(""));
    EXPECT_FALSE(root->loadSettings(""));
    EXPECT_FALSE(env.log().contains("no selected config directory"));
    EXPECT_TRUE(root->getCurrentUserConfigsList().isEmpty());
    EXPECT_TRUE(env.log().contains(
        "QStringList velmora::ecs::settings::Settings::getCurrentUserConfigsList() no current user configs directory"));

    ASSERT_TRUE(root->saveSettings("A"));
    EXPECT_FALSE(root->loadSettings("Z"));
    EXPECT_TRUE(env.log().contains(
        "bool velmora::ecs::settings::Settings::loadSettings(const QString&) no selected config directory"));
    EXPECT_FALSE(root->deleteSettings("Z"));
    EXPECT_TRUE(env.log().contains(
        "bool velmora::ecs::settings::Settings::deleteSettings(const QString&) no selected config directory"));
    EXPECT_EQ(contents(currentDir() + "ecs.json"), before);

    // A stray file among the sets is not a set.
    QFile stray(setsDir() + "notes.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_EQ(root->getCurrentUserConfigsList(), QStringList{"A"});
    EXPECT_TRUE(root->isConfigExists("A"));
    EXPECT_FALSE(root->isConfigExists("a"));
}

TEST_F(SettingsRootTest, SetNamesAreCheckedBeforeTheyBecomePaths)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    ASSERT_TRUE(root->saveSettings("keep"));
    QDir().mkpath(appDir() + "users/victim");
    const QStringList before = entriesIn(appDir() + "users");

    struct Case {
        QString name;
        bool valid;
    };
    const Case cases[] = {
        {"../..", false},       {"..", false},           {".", false},          {"a/b", false},
        {".hidden", false},     {"../Default", false},   {"a\\b", false},       {"tab\tname", false},
        {"space name", false},  {"sixteen-chars-xx", false}, {"fifteen-chars-x", true}, {"Ship_1-set", true},
        {QStringLiteral("Рейс_2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Settings::isValidSetName(c.name), c.valid);
        if (c.valid) {
            EXPECT_TRUE(root->saveSettings(c.name));
            EXPECT_TRUE(root->loadSettings(c.name));
            EXPECT_TRUE(root->deleteSettings(c.name));
            continue;
        }
        EXPECT_FALSE(root->deleteSettings(c.name));
        EXPECT_FALSE(root->saveSettings(c.name));
        EXPECT_FALSE(root->loadSettings(c.name));
    }
    EXPECT_EQ(entriesIn(appDir() + "users"), before);
    EXPECT_EQ(entriesIn(setsDir()), QStringList{"keep"});
    EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
}

TEST_F(SettingsRootTest, AUserWithoutADirectoryHasNoSets)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    ASSERT_TRUE(root->saveSettings("A"));
    for (const char* user : {"Nobody", "../users", ""}) {
        SCOPED_TRACE(user);
        root->commonData()->setCommonData(CommonData::CURRENT_USER, user);
        EXPECT_TRUE(root->getCurrentUserDir().isEmpty());
        EXPECT_TRUE(root->getCurrentUserConfigsList().isEmpty());
        EXPECT_FALSE(root->saveSettings("B"));
        EXPECT_FALSE(root->loadSettings("A"));
        EXPECT_FALSE(root->deleteSettings("A"));
    }
    EXPECT_TRUE(env.log().contains("no current user directory"));
    EXPECT_EQ(entriesIn(setsDir()), QStringList{"A"});
}

TEST_F(SettingsRootTest, FailedActivationKeepsTheCurrentConfiguration)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    ASSERT_TRUE(root->saveSettings("A"));
    root->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "CURRENT");
    QStringList before;
    for (const QString& name : kSevenFiles) {
        before << QString::fromLatin1(contents(currentDir() + name).toBase64());
    }
    // A file that cannot be read makes the copy fail half-way.
    ASSERT_TRUE(QFile::link("/proc/self/mem", setsDir() + "A/zz_unreadable.json"));

    EXPECT_FALSE(root->loadSettings("A"));

    EXPECT_TRUE(env.log().contains("failed to copy config file "));
    QStringList after;
    for (const QString& name : kSevenFiles) {
        after << QString::fromLatin1(contents(currentDir() + name).toBase64());
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
    EXPECT_EQ(entriesIn(appDir()), (QStringList{"current_config", "users"}));
    EXPECT_EQ(root->vesselSettings()->getSetting(VesselSettings::SHIP_NAME).toString(), "CURRENT");
}

TEST_F(SettingsRootTest, HostFilesAreDeletedOnRequest)
{
    auto root = makeRoot();
    EXPECT_FALSE(root->deleteDefaultAppConfig());
    QDir().mkpath(QString::fromStdString(paths[5]) + "/configs");
    QFile config(QString::fromStdString(paths[5]) + "/configs/default.config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    EXPECT_TRUE(root->deleteDefaultAppConfig());
    EXPECT_FALSE(QFile::exists(config.fileName()));
    EXPECT_TRUE(env.log().contains("Deleted default app config file"));

    qputenv("ECS_SYSTEM_ROOT", env.directory().toUtf8());
    EXPECT_FALSE(root->deleteGraphicConfig());
    QDir().mkpath(env.directory() + "opt/velmora/zephra/var");
    QFile graphic(env.directory() + "opt/velmora/zephra/var/graphic.json");
    ASSERT_TRUE(graphic.open(QIODevice::WriteOnly));
    graphic.close();
    EXPECT_TRUE(root->deleteGraphicConfig());
    EXPECT_FALSE(QFile::exists(graphic.fileName()));
    qunsetenv("ECS_SYSTEM_ROOT");
}

TEST_F(SettingsRootTest, ACurrentConfigurationThatCannotBeReplacedStaysAndIsReported)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->loadSettings());
    ASSERT_TRUE(root->saveSettings("A"));
    root->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "CURRENT");
    const QByteArray vessel = contents(currentDir() + "vessel.json");
    ImmutableDirectory immutable(currentDir());
    if (!immutable.held()) {
        GTEST_SKIP() << "the file system cannot mark a directory immutable";
    }

    struct Case {
        const char* name;
        std::function<bool()> act;
        const char* reported;
    };
    const Case cases[] = {
        {"reset", [&] { return root->resetToDefaults(); }, "resetToDefaults() failed to remove current config"},
        {"activation", [&] { return root->loadSettings(QStringLiteral("A")); },
         "bool velmora::ecs::settings::Settings::loadSettings(const QString&) failed to remove current configs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.log().clear();
        EXPECT_FALSE(c.act());
        bool reported = false;
        for (const auto& line : env.log().lines()) {
            const std::string& text = line.text;
            reported = reported || (line.severity == velmora::logger::ERROR && text.size() >= std::strlen(c.reported) &&
                                    text.compare(text.size() - std::strlen(c.reported), std::string::npos, c.reported) == 0);
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(contents(currentDir() + "vessel.json"), vessel);
        EXPECT_EQ(filesIn(currentDir()), kSevenFiles);
        EXPECT_EQ(entriesIn(appDir()), (QStringList{"current_config", "users"}));
        EXPECT_EQ(root->vesselSettings()->getSetting(VesselSettings::SHIP_NAME).toString(), "CURRENT");
    }
}
