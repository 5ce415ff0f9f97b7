#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystemEntries.h"
#include "ForkedChild.h"
#include "utils/WholeFile.h"

using velmora::ecs::utils::WholeFile;

namespace {

QByteArray readPlain(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class WholeFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
};

} // namespace

// Only a regular file is read; nothing else under the name is followed, waited on or read.
TEST_F(WholeFileTest, ReadsOnlyARegularFileAndNamesWhatElseStandsThere)
{
    ASSERT_TRUE(writePlain(path("file.json"), "{\"a\": 1}"));
    ASSERT_TRUE(writePlain(path("outside.json"), "{\"outside\": true}"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("outside.json")).constData(), QFile::encodeName(path("live")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("gone")).constData(), QFile::encodeName(path("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("zero")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    ASSERT_TRUE(ecs_test::bindUnixSocket(path("socket")));
    ASSERT_TRUE(QDir().mkdir(path("directory")));

    struct Case {
        const char* name;
        WholeFile::ReadResult result;
        const char* words;
    };
    const Case cases[] = {
        {"file.json", WholeFile::ReadResult::Read, ""},
        {"missing", WholeFile::ReadResult::Missing, ""},
        {"live", WholeFile::ReadResult::NotRegular, "a symlink is in its place"},
        {"dangling", WholeFile::ReadResult::NotRegular, "a symlink is in its place"},
        {"zero", WholeFile::ReadResult::NotRegular, "a symlink is in its place (to /dev/zero)"},
        {"fifo", WholeFile::ReadResult::NotRegular, "a FIFO is in its place"},
        {"socket", WholeFile::ReadResult::NotRegular, "a socket is in its place"},
        {"directory", WholeFile::ReadResult::NotRegular, "a directory is in its place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        QString error;
        EXPECT_EQ(WholeFile::read(path(c.name), bytes, error), c.result);
        if (*c.words == '\0') {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.startsWith(QLatin1String(c.words))) << error.toStdString();
        }
        if (c.result == WholeFile::ReadResult::Read) {
            EXPECT_EQ(bytes, "{\"a\": 1}");
        }
    }
    EXPECT_EQ(WholeFile::oddEntry(path("fifo")), "a FIFO");
    EXPECT_EQ(WholeFile::oddEntry(path("file.json")), "");
    EXPECT_EQ(WholeFile::oddEntry(path("missing")), "");
}

TEST_F(WholeFileTest, AFileLongerThanTheBoundIsNotRead)
{
    ASSERT_TRUE(writePlain(path("long"), QByteArray(1001, 'x')));
    QByteArray bytes = "untouched";
    QString error;
    EXPECT_EQ(WholeFile::read(path("long"), bytes, error, 1000), WholeFile::ReadResult::TooLarge);
    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(WholeFile::read(path("long"), bytes, error, 1001), WholeFile::ReadResult::Read);
    EXPECT_EQ(bytes.size(), 1001);
}

// The link itself goes aside and the file is written in its place; its target keeps what it held.
TEST_F(WholeFileTest, AWriteNeverGoesThroughASymlink)
{
    ASSERT_TRUE(writePlain(path("target"), "target"));
    ASSERT_TRUE(QDir().mkdir(path("list.json.bad")));
    ASSERT_EQ(::symlink(QFile::encodeName(path("target")).constData(), QFile::encodeName(path("list.json")).constData()), 0);
    QString error;
    QString movedAside;
    EXPECT_EQ(WholeFile::write(path("list.json"), "new", error, &movedAside), WholeFile::WriteResult::Written)
        << error.toStdString();
    EXPECT_EQ(readPlain(path("target")), "target");
    EXPECT_FALSE(QFileInfo(path("list.json")).isSymLink());
    EXPECT_EQ(readPlain(path("list.json")), "new");
    EXPECT_TRUE(QFileInfo(path("list.json.bad")).isSymLink());
    EXPECT_EQ(movedAside.toStdString(), (path("list.json") + " was a symlink (to " + path("target") +
                                         "), not written through: moved aside as " + path("list.json.bad"))
                                            .toStdString());

    // A dangling link is no different.
    ASSERT_EQ(::symlink(QFile::encodeName(path("gone")).constData(), QFile::encodeName(path("other.json")).constData()), 0);
    movedAside.clear();
    EXPECT_EQ(WholeFile::write(path("other.json"), "other", error, &movedAside), WholeFile::WriteResult::Written);
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
    EXPECT_EQ(readPlain(path("other.json")), "other");
    EXPECT_FALSE(movedAside.isEmpty());
}

// A write cut short, by the writer or by a full disk, leaves the old file as it was and no
// temporary file beside it.
TEST_F(WholeFileTest, AWriteCutShortLeavesTheOldFile)
{
    ASSERT_TRUE(writePlain(path("counters.json"), "old"));
    QString error;
    const auto half = [](QIODevice& file, const QByteArray& bytes) { return file.write(bytes.left(bytes.size() / 2)); };
    EXPECT_EQ(WholeFile::write(path("counters.json"), "new contents", error, nullptr, half),
              WholeFile::WriteResult::Failed);
    EXPECT_EQ(readPlain(path("counters.json")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"counters.json"});
    EXPECT_EQ(WholeFile::write(dir.path() + "/none/x.json", "x", error), WholeFile::WriteResult::CannotOpen);
}

// A volume of 64 KiB of its own, mounted in a mount namespace of a child: the old file is
// there, the new one does not fit beside it.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileIntact)
{
    const QString volume = path("volume");
    ASSERT_TRUE(QDir().mkdir(volume));
    const QByteArray old(20 * 1024, 'o');
    enum : int { kIntact = 0, kNoNamespace = 10, kNoMount = 11, kSetupFailed = 12, kWritten = 13, kChanged = 14,
                 kLeftovers = 15 };
    const ecs_test::ChildEnd end = ecs_test::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return int(kNoNamespace);
        }
        if (::mount("tiny", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            return int(kNoMount);
        }
        const QString file = volume + "/uswTargets.json";
        if (!writePlain(file, old)) {
            return int(kSetupFailed);
        }
        QString error;
        if (WholeFile::write(file, QByteArray(60 * 1024, 'n'), error) != WholeFile::WriteResult::Failed) {
            return int(kWritten);
        }
        if (readPlain(file) != old) {
            return int(kChanged);
        }
        return QDir(volume).entryList(QDir::Files | QDir::Hidden) == QStringList{"uswTargets.json"} ? int(kIntact)
                                                                                                   : int(kLeftovers);
    });
    if (end.exitedWith(kNoNamespace) || end.exitedWith(kNoMount)) {
        GTEST_SKIP() << "this process cannot mount a volume of its own";
    }
    EXPECT_TRUE(end.exitedWith(kIntact)) << end.describe();
}
