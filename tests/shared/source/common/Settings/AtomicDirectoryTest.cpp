#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

#include "ForkedChild.h"
#include "Settings/AtomicDirectory.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::AtomicDirectory;

namespace {

QByteArray readAll(const QString& path) { return ecs_test::SettingsTestEnvironment::readPath(path); }

bool writeFile(const QString& path, const QByteArray& contents)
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

} // namespace

namespace {

// The leftovers of interrupted replacements of "current_config" in one parent directory.
class AtomicDirectoryTest : public ::testing::Test {
protected:
    QString parent() const { return env.directory(); }
    QString target() const { return parent() + "current_config"; }

    QString leftover(const char* kind, const char* suffix, const QByteArray& content, bool marked) const
    {
        const QString path = parent() + ".current_config." + kind + "-" + suffix;
        EXPECT_TRUE(writeFile(path + "/vessel.json", content));
        if (marked) {
            EXPECT_TRUE(writeFile(path + "/.complete", "complete\n"));
        }
        return path;
    }

    ecs_test::SettingsTestEnvironment env;
};

} // namespace

TEST_F(AtomicDirectoryTest, AMissingDirectoryComesBackFromACompletedCopyOrElseFromThePreviousOne)
{
    struct Case {
        const char* name;
        bool stagingMarked;
        bool withPrevious;
        QByteArray recovered; // empty: nothing is installed
    };
    const Case cases[] = {
        {"completed new copy", true, true, "new"},
        {"half-filled new copy", false, true, "previous"},
        {"half-filled copy alone", false, false, ""},
        {"completed copy alone", true, false, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.log().clear();
        const QString staging = leftover("staging", "AAAAAA", "new", c.stagingMarked);
        if (c.withPrevious) {
            leftover("old", "BBBBBB", "previous", false);
        }
        // A removal cut short is never brought back.
        leftover("deleted", "CCCCCC", "deleted", true);

        const QStringList recovered = AtomicDirectory::recover(parent());

        if (c.recovered.isEmpty()) {
            EXPECT_TRUE(recovered.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(target()));
        } else {
            EXPECT_EQ(recovered, QStringList{"current_config"});
            EXPECT_EQ(readAll(target() + "/vessel.json"), c.recovered);
            EXPECT_EQ(entriesIn(target()), QStringList{"vessel.json"});
            EXPECT_TRUE(env.log().contains("Recovered " + target().toStdString()));
        }
        if (!c.stagingMarked) {
            EXPECT_FALSE(QFileInfo::exists(staging));
        }

        AtomicDirectory::removeLeftovers(parent());
        EXPECT_EQ(entriesIn(parent()), c.recovered.isEmpty() ? QStringList() : QStringList{"current_config"});
        QDir(target()).removeRecursively();
    }
}

TEST_F(AtomicDirectoryTest, APresentDirectoryIsKeptAndTheLeftoversGoAfterTheStart)
{
    ASSERT_TRUE(writeFile(target() + "/vessel.json", "current"));
    // A crash right after the swap left the marker in the installed directory.
    ASSERT_TRUE(writeFile(target() + "/.complete", "complete\n"));
    const QString unmarked = leftover("staging", "AAAAAA", "half", false);
    const QString marked = leftover("staging", "DDDDDD", "new", true);
    const QString previous = leftover("old", "BBBBBB", "previous", false);

    EXPECT_TRUE(AtomicDirectory::recover(parent()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(unmarked));
    EXPECT_TRUE(QFileInfo::exists(marked));
    EXPECT_TRUE(QFileInfo::exists(previous));
    EXPECT_EQ(readAll(target() + "/vessel.json"), "current");

    AtomicDirectory::removeLeftovers(parent());
    EXPECT_EQ(entriesIn(parent()), QStringList{"current_config"});
    EXPECT_EQ(entriesIn(target()), QStringList{"vessel.json"});
}

namespace {

const char* g_lastSteps[32];
int g_stepCount = 0;

void recordStep(const char* step)
{
    if (g_stepCount < 32) {
        g_lastSteps[g_stepCount++] = step;
    }
}

bool reachedStep(const char* wanted)
{
    for (int i = 0; i < g_stepCount; ++i) {
        if (std::strcmp(g_lastSteps[i], wanted) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(AtomicDirectoryTest, WhereTheFileSystemCannotExchangeTheDirectoryIsMovedAsideFirst)
{
    ASSERT_TRUE(writeFile(target() + "/vessel.json", "old"));
    const auto fillNew = [](const QString& staging) { return writeFile(staging + "vessel.json", "new"); };

    enum : int { kReplaced = 0, kNoFilter = 10, kFailed = 11, kNoFallback = 12 };
    const ecs_test::ChildEnd end = ecs_test::runInChild([&] {
        if (!ecs_test::refuseRenameExchange()) {
            return int(kNoFilter);
        }
        g_stepCount = 0;
        AtomicDirectory::setStepObserver(recordStep);
        if (AtomicDirectory::replace(target(), fillNew) != AtomicDirectory::Result::Replaced) {
            return int(kFailed);
        }
        return int(reachedStep("moved aside") ? kReplaced : kNoFallback);
    });
    if (end.exitedWith(kNoFilter)) {
        GTEST_SKIP() << "cannot make renames refuse the exchange on this machine";
    }
    ASSERT_TRUE(end.exitedWith(kReplaced)) << end.describe();
    EXPECT_EQ(readAll(target() + "/vessel.json"), "new");
    EXPECT_EQ(entriesIn(parent()), QStringList{"current_config"});
    EXPECT_EQ(entriesIn(target()), QStringList{"vessel.json"});

    // Where it can, the two directories are exchanged in one step.
    g_stepCount = 0;
    AtomicDirectory::setStepObserver(recordStep);
    EXPECT_EQ(AtomicDirectory::replace(target(), [](const QString& staging) {
                  return writeFile(staging + "vessel.json", "newer");
              }),
              AtomicDirectory::Result::Replaced);
    AtomicDirectory::setStepObserver(nullptr);
    EXPECT_TRUE(reachedStep("swapped"));
    EXPECT_FALSE(reachedStep("moved aside"));
    EXPECT_EQ(readAll(target() + "/vessel.json"), "newer");
    EXPECT_EQ(entriesIn(parent()), QStringList{"current_config"});
}
