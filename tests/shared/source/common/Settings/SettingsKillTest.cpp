#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <iostream>
#include <random>

#include <unistd.h>

#include "AppModules.h"
#include "ForkedChild.h"
#include "ManualTimeSource.h"
#include "Settings/AtomicDirectory.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::AtomicDirectory;
using velmora::ecs::settings::Settings;
using velmora::ecs::settings::VesselSettings;

namespace {

// Every entry below a directory, hidden ones included: a file by its content, a directory as
// an empty value under its path with a trailing separator.
using Snapshot = QMap<QString, QByteArray>;

Snapshot snapshotOf(const QString& directory)
{
    Snapshot snapshot;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(directory).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            snapshot.insert(relative + QLatin1Char('/'), QByteArray());
        } else {
            snapshot.insert(relative, ecs_test::SettingsTestEnvironment::readPath(path));
        }
    }
    return snapshot;
}

std::string differences(const Snapshot& seen, const Snapshot& expected)
{
    std::string text;
    for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
        if (!expected.contains(it.key())) {
            text += " extra " + it.key().toStdString() + ";";
        } else if (expected.value(it.key()) != it.value()) {
            text += " changed " + it.key().toStdString() + ";";
        }
    }
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (!seen.contains(it.key())) {
            text += " missing " + it.key().toStdString() + ";";
        }
    }
    return text;
}

bool copyTreeExactly(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) {
        return false;
    }
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString destination = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTreeExactly(entry.absoluteFilePath(), destination)
                          : !QFile::copy(entry.absoluteFilePath(), destination)) {
            return false;
        }
    }
    return true;
}

// The child's plan: die at the n-th step of the replacement, counting from 1 (0: never).
long g_killAtStep = 0;
long g_stepsReached = 0;

void countStep(const char*)
{
    ++g_stepsReached;
    if (g_killAtStep > 0 && g_stepsReached == g_killAtStep) {
        ::kill(::getpid(), SIGKILL);
    }
}

enum class Operation { SaveOver, SaveNew, Activate, ActivateOlder, Reset };

struct OperationCase {
    Operation operation;
    const char* name;
};

const OperationCase kOperations[] = {
    {Operation::SaveOver, "save over a set"},
    {Operation::SaveNew, "save a new set"},
    {Operation::Activate, "activate a set"},
    {Operation::ActivateOlder, "activate a set without presets"},
    {Operation::Reset, "reset to factory settings"},
};

bool run(Settings& settings, Operation operation)
{
    switch (operation) {
    case Operation::SaveOver:
        return settings.saveSettings(QStringLiteral("s1"));
    case Operation::SaveNew:
        return settings.saveSettings(QStringLiteral("s3"));
    case Operation::Activate:
        return settings.loadSettings(QStringLiteral("s1"));
    case Operation::ActivateOlder:
        return settings.loadSettings(QStringLiteral("s2"));
    case Operation::Reset:
        return settings.resetToDefaults();
    }
    return false;
}

// How the child swaps directories: by exchange, or by two renames as where the file system
// cannot exchange.
enum class Swap { Exchange, TwoRenames };

// SIGKILLs a child at every step of saves, activations and resets of configuration sets, and
// at random moments during them, and checks that the next start finds the configuration
// before or after the operation, whole, user presets included, with nothing left over.
class SettingsKillTest : public ::testing::Test {
protected:
    SettingsKillTest() : clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0)))
    {
        // A kill keeps what the kernel has; no power is cut. A memory-backed directory spares
        // the disk hundreds of syncs.
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                  : QDir::tempPath();
        work = std::make_unique<QTemporaryDir>(base + QStringLiteral("/settings-kill-XXXXXX"));
        paths[4] = (work->path() + "/root").toStdString();
        paths[5] = (work->path() + "/share").toStdString();
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        QFile standard(QString::fromStdString(paths[5]) + "/presets/Standard.json");
        standard.open(QIODevice::WriteOnly);
        standard.write(QJsonDocument(QJsonObject{{"display_mode", 1}}).toJson());
    }

    QString appDir() const { return QString::fromStdString(paths[4]) + "/application-ecs"; }
    QString templateDir() const { return work->path() + "/template"; }

    // Two sets, one of them saved before presets travelled with sets, and a current
    // configuration with a user preset.
    void prepare()
    {
        {
            Settings settings(paths, nullptr, &clock);
            ASSERT_TRUE(settings.loadSettings());
            ASSERT_TRUE(settings.chartSettings()->loadSettings());
            const QJsonDocument preset(QJsonObject{{"display_mode", 2}});
            settings.vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "SET ONE");
            ASSERT_TRUE(settings.chartSettings()->saveChartObjectsPreset("mine", preset));
            ASSERT_TRUE(settings.chartSettings()->saveChartObjectsPreset("setonly", preset));
            ASSERT_TRUE(settings.saveSettings("s1"));
            ASSERT_TRUE(settings.chartSettings()->removeChartObjectsPreset("setonly"));
            settings.vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "SET TWO");
            ASSERT_TRUE(settings.saveSettings("s2"));
            ASSERT_TRUE(QDir(appDir() + "/users/Default/configs/s2/presets").removeRecursively());
            settings.vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "CURRENT");
        }
        ASSERT_TRUE(copyTreeExactly(appDir(), templateDir()));
    }

    void restoreTemplate()
    {
        ASSERT_TRUE(QDir(appDir()).removeRecursively());
        ASSERT_TRUE(copyTreeExactly(templateDir(), appDir()));
    }

    // The next start of the console, as the chart window completes it.
    Snapshot restart()
    {
        {
            Settings settings(paths, nullptr, &clock);
            EXPECT_TRUE(settings.loadSettings());
            EXPECT_TRUE(settings.chartSettings()->loadSettings());
        }
        env.log().clear();
        return snapshotOf(appDir());
    }

    // Runs the operation in a child started as the console starts; `arm` runs just before the
    // operation. The child exits 0 when the operation succeeded, 1 when it failed.
    ecs_test::ChildEnd runChild(Operation operation, Swap swap, const std::function<bool()>& arm,
                                int reportFd = -1)
    {
        return ecs_test::runInChild([&] {
            if (swap == Swap::TwoRenames && !ecs_test::refuseRenameExchange()) {
                return 3;
            }
            Settings settings(paths, nullptr, &clock);
            if (!settings.loadSettings() || !settings.chartSettings()->loadSettings()) {
                return 2;
            }
            g_stepsReached = 0;
            AtomicDirectory::setStepObserver(countStep);
            if (!arm()) {
                return 4;
            }
            const auto started = std::chrono::steady_clock::now();
            const bool done = run(settings, operation);
            const long long elapsed =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                    .count();
            if (reportFd >= 0) {
                const long long report[2] = {g_stepsReached, elapsed};
                if (::write(reportFd, report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
                    return 5;
                }
            }
            return done ? 0 : 1;
        });
    }

    void killEverywhere(Swap swap, int randomKillsPerOperation);

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    ecs_test::ManualTimeSource clock;
    std::unique_ptr<QTemporaryDir> work;
    velmora::application_settings::ApplicationPaths paths;
};

void SettingsKillTest::killEverywhere(Swap swap, int randomKillsPerOperation)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    restoreTemplate();
    const Snapshot before = restart();
    ASSERT_TRUE(before.contains("current_config/presets/mine.json"));

    std::mt19937_64 random(20260302);
    int stepKills = 0;
    int randomKills = 0;
    int completed = 0;
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        // The operation undisturbed: the configuration it leaves, its steps and its duration.
        restoreTemplate();
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        g_killAtStep = 0;
        const ecs_test::ChildEnd clean = runChild(c.operation, swap, [] { return true; }, pipeFds[1]);
        ::close(pipeFds[1]);
        long long report[2] = {0, 0};
        const bool reported = ::read(pipeFds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::close(pipeFds[0]);
        if (clean.exitedWith(3)) {
            GTEST_SKIP() << "cannot make renames refuse the exchange on this machine";
        }
        ASSERT_TRUE(clean.exitedWith(0)) << clean.describe();
        ASSERT_TRUE(reported);
        const long long steps = report[0];
        const std::chrono::nanoseconds duration(report[1]);
        ASSERT_GT(steps, 3);
        const Snapshot after = restart();
        ASSERT_NE(after, before);
        switch (c.operation) {
        case Operation::Activate:
            EXPECT_TRUE(after.contains("current_config/presets/setonly.json"));
            [[fallthrough]];
        case Operation::ActivateOlder:
            EXPECT_TRUE(after.contains("current_config/presets/mine.json"));
            break;
        case Operation::Reset:
            EXPECT_FALSE(after.contains("current_config/presets/mine.json"));
            break;
        case Operation::SaveOver:
        case Operation::SaveNew:
            break;
        }

        const auto check = [&](const ecs_test::ChildEnd& end, const char* moment) {
            const Snapshot seen = restart();
            const bool whole = seen == before || seen == after;
            EXPECT_TRUE(whole) << moment << " (" << end.describe() << "): against the configuration before:"
                               << differences(seen, before) << " against the one after:" << differences(seen, after);
            return whole;
        };

        for (long step = 1; step <= steps; ++step) {
            restoreTemplate();
            g_killAtStep = step;
            const ecs_test::ChildEnd end = runChild(c.operation, swap, [] { return true; });
            g_killAtStep = 0;
            ASSERT_TRUE(end.killedBy(SIGKILL)) << "step " << step << ": " << end.describe();
            ++stepKills;
            ASSERT_TRUE(check(end, "killed at a step")) << "step " << step;
        }

        // Random moments over the whole operation and a little beyond, until the child has been
        // killed that many times; a run that completes first counts as one more check.
        std::uniform_int_distribution<long long> moment(0, duration.count() + duration.count() / 10);
        for (int kills = 0, runs = 0; kills < randomKillsPerOperation && runs < 4 * randomKillsPerOperation;
             ++runs) {
            restoreTemplate();
            const std::chrono::nanoseconds delay(moment(random));
            const ecs_test::ChildEnd end = runChild(c.operation, swap, [delay] { return ecs_test::killAfter(delay); });
            ASSERT_TRUE(end.killedBy(SIGKILL) || end.exitedWith(0)) << end.describe();
            (end.exited ? completed : randomKills) += 1;
            kills += end.exited ? 0 : 1;
            ASSERT_TRUE(check(end, "killed at a random moment")) << "after " << delay.count() << " ns";
        }
    }
    std::cout << "killed at " << stepKills << " steps and at " << randomKills << " random moments; "
              << completed << " random runs completed first" << std::endl;
}

} // namespace

TEST_F(SettingsKillTest, AKillAtAnyMomentLeavesTheOldOrTheNewConfigurationWhole)
{
    killEverywhere(Swap::Exchange, 100);
}

TEST_F(SettingsKillTest, AKillAtAnyMomentOfTheTwoRenameSwapLeavesTheOldOrTheNewConfigurationWhole)
{
    killEverywhere(Swap::TwoRenames, 20);
}
