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
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>

#include "FileSystemEntries.h"
#include "ForkedChild.h"
#include "ImmutableDirectory.h"
#include "Settings/ChartSettings.h"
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

std::string logText(const platform::LoggerStandIn& log)
{
    std::string text;
    for (const auto& line : log.lines()) {
        text += line.text + "\n";
    }
    return text;
}

bool loggedAtWarning(const platform::LoggerStandIn& log, const std::string& part)
{
    for (const auto& line : log.lines()) {
        if (line.severity == velmora::logger::WARNING && line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What may stand in place of a settings file besides a file.
enum class Odd { DanglingLink, LinkOutOfRoot, Fifo, LinkToDevZero, Socket, Device };

struct OddCase {
    Odd odd;
    const char* name;
};

const OddCase kOddCases[] = {
    {Odd::DanglingLink, "a dangling symlink"},   {Odd::LinkOutOfRoot, "a symlink out of the root"},
    {Odd::Fifo, "a FIFO"},                       {Odd::LinkToDevZero, "a symlink to /dev/zero"},
    {Odd::Socket, "a socket"},                   {Odd::Device, "a device"},
};

// Puts the odd entry under the name; false with the reason when this machine cannot make it.
bool makeOdd(Odd odd, const QString& path, const QString& outside, std::string& why)
{
    const QByteArray name = QFile::encodeName(path);
    switch (odd) {
    case Odd::DanglingLink:
        return ::symlink(QFile::encodeName(outside + ".gone").constData(), name.constData()) == 0;
    case Odd::LinkOutOfRoot:
        return ::symlink(QFile::encodeName(outside).constData(), name.constData()) == 0;
    case Odd::Fifo:
        return ::mkfifo(name.constData(), 0644) == 0;
    case Odd::LinkToDevZero:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Odd::Socket:
        if (!ecs_test::bindUnixSocket(path)) {
            why = "cannot bind a socket under the name (a path too long for one?)";
            return false;
        }
        return true;
    case Odd::Device:
        if (::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
            why = std::string("cannot make a device node here: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

// A link, a FIFO, a device or a socket in place of a settings file: the entry itself is moved
// aside as .bad (a link's target is never read nor written), the file is made again from the
// defaults with the restored-settings notice, and the start goes on.
TEST_F(SettingsBadFileTest, AnEntryThatIsNoFileInPlaceOfASettingsFileIsMovedAsideAndTheStartGoesOn)
{
    struct File {
        const char* file;
        const char* group;
    };
    const File files[] = {
        {"ecs.json", "\n System"},          {"common_data.json", nullptr},   {"vessel.json", "\n Vessel"},
        {"groundingCheck.json", "\n Grounding check"}, {"echo.json", "\n Echosounder"},
        {"targets.json", "\n Targets"},     {"sensors.json", "\n Sensors"}, {"chart.json", "\n Chart"},
    };
    const QString outside = env.directory() + "outside/settings.json";
    const QByteArray outsideText = "{\"SHIP_NAME\": \"OUTSIDE\", \"TURN_RADIUS\": 7}";
    ASSERT_TRUE(writeFile(outside, outsideText));
    ASSERT_TRUE(startSettings());
    ASSERT_TRUE(settings->chartSettings()->loadSettings());
    settings.reset();
    for (const OddCase& odd : kOddCases) {
        for (const File& f : files) {
            SCOPED_TRACE(std::string(odd.name) + " as " + f.file);
            env.log().clear();
            const QString path = currentDir() + f.file;
            ASSERT_TRUE(QFile::remove(path));
            std::string why;
            if (!makeOdd(odd.odd, path, outside, why)) {
                ASSERT_FALSE(why.empty()) << "cannot make the entry: " << std::strerror(errno);
                std::cout << "skipped " << odd.name << ": " << why << "\n";
                ASSERT_TRUE(writeFile(path, "{}"));
                break;
            }
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);

            ASSERT_TRUE(startSettings());
            const bool chart = QByteArray(f.file) == "chart.json";
            if (chart) {
                ASSERT_TRUE(settings->chartSettings()->loadSettings());
            }
            struct stat regular {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &regular), 0);
            EXPECT_TRUE(S_ISREG(regular.st_mode));
            EXPECT_FALSE(QJsonDocument::fromJson(readAll(path)).object().isEmpty());
            struct stat aside {};
            ASSERT_EQ(::lstat(QFile::encodeName(path + ".bad").constData(), &aside), 0);
            EXPECT_EQ((aside.st_mode & S_IFMT), (before.st_mode & S_IFMT));
            EXPECT_EQ(aside.st_ino, before.st_ino);
            EXPECT_TRUE(env.log().contains("moved aside as " + (path + ".bad").toStdString())) << logText(env.log());
            if (f.group != nullptr) {
                EXPECT_EQ(settings->restoredSettingsNotice(), QString("Load settings error: ") + f.group);
            } else {
                EXPECT_TRUE(settings->restoredSettingsNotice().isEmpty());
            }
            // Saving writes the file of the root, and the link's target is as it was.
            settings->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "INSIDE");
            EXPECT_EQ(readAll(outside), outsideText);

            // The next start finds nothing wrong.
            settings.reset();
            env.log().clear();
            ASSERT_TRUE(startSettings());
            if (chart) {
                ASSERT_TRUE(settings->chartSettings()->loadSettings());
            }
            EXPECT_TRUE(settings->restoredSettingsNotice().isEmpty());
            settings.reset();
            ASSERT_TRUE(QFile::remove(path + ".bad"));
        }
    }
}

// A symlink found where a settings file is saved is replaced by the file itself: the link goes
// aside with a WARNING, and the file it pointed to is never written.
TEST_F(SettingsBadFileTest, ASaveNeverWritesThroughASymlink)
{
    ASSERT_TRUE(startSettings());
    const QString vessel = currentDir() + "vessel.json";
    const QString outside = env.directory() + "outside/vessel.json";
    const QByteArray outsideText = readAll(vessel);
    ASSERT_TRUE(writeFile(outside, outsideText));
    ASSERT_TRUE(QFile::remove(vessel));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(vessel).constData()), 0);
    env.log().clear();

    settings->vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "SAVED");

    EXPECT_EQ(readAll(outside), outsideText);
    EXPECT_TRUE(QFileInfo(vessel).isFile());
    EXPECT_FALSE(QFileInfo(vessel).isSymLink());
    EXPECT_EQ(QJsonDocument::fromJson(readAll(vessel)).object().value("SHIP_NAME").toString(), "SAVED");
    EXPECT_TRUE(QFileInfo(vessel + ".bad").isSymLink());
    EXPECT_EQ(QFileInfo(vessel + ".bad").symLinkTarget(), outside);
    EXPECT_TRUE(loggedAtWarning(env.log(), "moved aside as " + (vessel + ".bad").toStdString())) << logText(env.log());
}

// A file far beyond any settings file is not read whole: it goes aside like a spoilt one.
TEST_F(SettingsBadFileTest, AFileBeyondTheReadBoundIsMovedAside)
{
    ASSERT_TRUE(startSettings());
    settings.reset();
    const QString echo = currentDir() + "echo.json";
    {
        QFile file(echo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(17 * 1024 * 1024));
    }
    ASSERT_TRUE(startSettings());
    EXPECT_EQ(QFileInfo(echo + ".bad").size(), 17 * 1024 * 1024);
    EXPECT_LT(QFileInfo(echo).size(), 64 * 1024);
    EXPECT_EQ(settings->restoredSettingsNotice(), QString("Load settings error: \n Echosounder"));
}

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
