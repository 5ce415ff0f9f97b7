#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ForkedChild.h"
#include "ImmutableDirectory.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SettingsRootFixture.h"

using velmora::ecs::settings::Settings;
using velmora::ecs::settings::VesselSettings;

namespace {

QByteArray readAll(const QString& path) { return ecs_test::SettingsTestEnvironment::readPath(path); }

bool writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A settings root over a private configuration root.
class SettingsBadFileTest : public ecs_test::SettingsRootFixture {
protected:
    SettingsBadFileTest() : SettingsRootFixture(QDateTime(QDate(2026, 3, 2), QTime(8, 0))) {}

    QString appDir() const { return QString::fromStdString(paths[4]) + "/application-ecs/"; }
    QString currentDir() const { return appDir() + "current_config/"; }
};

} // namespace

TEST_F(SettingsBadFileTest, ADirectoryInPlaceOfASettingsFileIsMovedAsideAndTheStartGoesOn)
{
    struct Case {
        const char* file;
        const char* group;
    };
    // Restored common data reaches only the log.
    const Case cases[] = {
        {"ecs.json", "\n System"},
        {"common_data.json", nullptr},
        {"vessel.json", "\n Vessel"},
        {"groundingCheck.json", "\n Grounding check"},
        {"echo.json", "\n Echosounder"},
        {"targets.json", "\n Targets"},
        {"sensors.json", "\n Sensors"},
    };
    ASSERT_TRUE(startSettings());
    settings.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        env.log().clear();
        const QString path = currentDir() + c.file;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(writeFile(path + "/inside.txt", "kept"));

        EXPECT_TRUE(startSettings());
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(readAll(path + ".bad/inside.txt"), "kept");
        EXPECT_FALSE(QJsonDocument::fromJson(readAll(path)).object().isEmpty());
        EXPECT_TRUE(env.log().contains("moved aside as " + (path + ".bad").toStdString()));
        if (c.group != nullptr) {
            EXPECT_EQ(settings->restoredSettingsNotice(), QString("Load settings error: ") + c.group);
        } else {
            EXPECT_TRUE(settings->restoredSettingsNotice().isEmpty());
        }
        // The next start finds nothing wrong.
        settings.reset();
        env.log().clear();
        EXPECT_TRUE(startSettings());
        EXPECT_TRUE(settings->restoredSettingsNotice().isEmpty());
        settings.reset();
        ASSERT_TRUE(QDir(path + ".bad").removeRecursively());
    }
}

TEST_F(SettingsBadFileTest, AFileThatCannotBeReadIsMovedAsideAndTheStartGoesOn)
{
    ASSERT_TRUE(startSettings());
    settings.reset();
    const QString vessel = currentDir() + "vessel.json";
    ASSERT_TRUE(QFile::remove(vessel));
    ASSERT_TRUE(writeFile(vessel, "{\"SHIP_NAME\": \"UNREADABLE\"}"));
    ASSERT_EQ(::chmod(QFile::encodeName(vessel).constData(), 0), 0);

    enum : int { kLoaded = 0, kCannotDrop = 10, kStillReadable = 11, kLoadFailed = 12, kNoNotice = 13 };
    const ecs_test::ChildEnd end = ecs_test::runInChild([&] {
        if (!ecs_test::dropFilePermissionOverride()) {
            return int(kCannotDrop);
        }
        if (QFile(vessel).open(QIODevice::ReadOnly)) {
            return int(kStillReadable);
        }
        Settings root(paths, nullptr, &clock);
        if (!root.loadSettings()) {
            return int(kLoadFailed);
        }
        return int(root.restoredSettingsNotice() == "Load settings error: \n Vessel" ? kLoaded : kNoNotice);
    });
    if (end.exitedWith(kCannotDrop) || end.exitedWith(kStillReadable)) {
        GTEST_SKIP() << "this process cannot give up its capability to read past file permissions";
    }
    ASSERT_TRUE(end.exitedWith(kLoaded)) << end.describe();

    EXPECT_EQ(readAll(vessel + ".bad"), "{\"SHIP_NAME\": \"UNREADABLE\"}");
    EXPECT_TRUE(QFileInfo(vessel).isFile());
    EXPECT_EQ(QJsonDocument::fromJson(readAll(vessel)).object().value("SHIP_NAME").toString(), "");
}

TEST_F(SettingsBadFileTest, WhenTheObstacleCannotBeMovedAsideTheLoadFails)
{
    ASSERT_TRUE(startSettings());
    settings.reset();
    const QString vessel = currentDir() + "vessel.json";
    ASSERT_TRUE(QFile::remove(vessel));
    ASSERT_TRUE(QDir().mkdir(vessel));
    ecs_test::ImmutableDirectory immutable(currentDir());
    if (!immutable.held()) {
        GTEST_SKIP() << "the file system cannot mark a directory immutable";
    }

    EXPECT_FALSE(startSettings());
    EXPECT_TRUE(env.log().contains("Failed to open file to load vessel Settings"));
    EXPECT_TRUE(env.log().contains("nor moved aside as " + (vessel + ".bad").toStdString()));
    EXPECT_TRUE(QFileInfo(vessel).isDir());
}

TEST_F(SettingsBadFileTest, ANonEmptyFileThatIsNoJsonObjectIsKeptAsBad)
{
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const Case cases[] = {
        {"blank up to a NUL byte", QByteArray("  \n", 3) + QByteArray(1, '\0') + "{\"SHIP_NAME\": \"HIDDEN\"}"},
        {"a NUL byte first", QByteArray(1, '\0') + "{\"SHIP_NAME\": \"HIDDEN\"}"},
        {"only blanks", "  \n\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs_test::SettingsTestEnvironment caseEnv;
        // An earlier bad copy, even a directory, gives way to the newer one.
        ASSERT_TRUE(QDir().mkpath(caseEnv.path("vessel.json.bad/old")));
        caseEnv.write("vessel.json", c.contents);
        VesselSettings settings(caseEnv.directory());

        ASSERT_TRUE(settings.loadSettings());

        EXPECT_EQ(caseEnv.read("vessel.json.bad"), c.contents);
        EXPECT_EQ(settings.getRestoredSettings().size(), VesselSettings::LENGTH);
        EXPECT_FALSE(caseEnv.readObject("vessel.json").isEmpty());
    }
}
