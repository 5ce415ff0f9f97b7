/*
 * Exercises Backup end to end: making, restoring, searching and exporting archives, with results
 * judged by ordinary tools such as tar, gzip, diff and PostgreSQL's own. Each test runs on a
 * throwaway directory tree that the base fixture builds and announces through environment
 * variables, and the database fixture adds a private server with logging wrappers around its
 * tools. Control goes from a Backup call to its signals, which Recorder collects under one mutex,
 * and from there to comparisons of status lists and of directory snapshots. A Backup is given its
 * clock or database connection first and its application paths after that, before any job starts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <QRandomGenerator>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Backup/Backup.h"
#include "ManualTimeSource.h"
#include "PostgresServer.h"
#include "TestUtils.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::Backup;
using velmora::ecs::RoutesDatabaseConnection;

namespace {

// Runs the program directly with an argument list, so no shell splits or expands paths. The result
// is false when it does not start in 30 s, does not end in 120 s, dies from a signal or exits with
// a nonzero code.
bool run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
         const QString& workDir = QString())
{
    QProcess process;
    if (!workDir.isEmpty()) {
        process.setWorkingDirectory(workDir);
    }
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        return false;
    }
    // The output is handed over before the exit code is judged, so a caller also gets what a
    // failing tool printed.
    if (out != nullptr) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Creates missing parent folders and replaces an existing file, which lets tests use it both to
// build a tree and to change live data. The assertion leaves only this helper on failure; the
// calling test records the failure and goes on.
void writeBackupFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void writeScript(const QString& path, const QByteArray& body)
{
    writeBackupFile(path, "#!/bin/sh\n" + body);
    // The owner's execute bit is what lets a lookup through PATH start the script. The file is
    // already closed here, since its QFile ended with writeBackupFile.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The signals of one Backup, as they come from whatever thread emits them.
class Recorder {
public:
    // Direct connections run each lambda in the emitting thread, so statuses arrive without an
    // event loop in the test. The lambdas capture this, so the last signal has to come before the
    // Recorder goes away.
    explicit Recorder(Backup& backup)
    {
        QObject::connect(&backup, &Backup::backupStatusChanged, &backup,
                         [this](Backup::BackupStatus s) { add(m_make, s); }, Qt::DirectConnection);
        QObject::connect(&backup, &Backup::restoreStatusChanged, &backup,
                         [this](Backup::BackupStatus s) { add(m_restore, s); }, Qt::DirectConnection);
        QObject::connect(&backup, &Backup::exportStatusChanged, &backup,
                         [this](Backup::BackupStatus s) { add(m_export, s); }, Qt::DirectConnection);
        QObject::connect(&backup, &Backup::searchStatusChanged, &backup,
                         [this](Backup::BackupStatus s) { add(m_search, s); }, Qt::DirectConnection);
        QObject::connect(&backup, &Backup::backupFound, &backup,
                         [this](const QFileInfo& info) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_found << info.filePath();
                             m_changed.notify_all();
                         },
                         Qt::DirectConnection);
    }

    // Waits until `list` holds `count` statuses, at most a minute.
    std::vector<int> waitFor(std::vector<int> Recorder::*list, size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count is a lower bound over everything since the last clear: a second make is
        // awaited with 4, not 2. On timeout the shorter list is returned, so the caller's
        // comparison fails instead of the test hanging.
        m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return (this->*list).size() >= count; });
        return this->*list;
    }
    // A count of 0 is met at once, so this reads the list without waiting. The same holds for
    // restore(), which the tests call right after restoreBackup and so rely on its statuses being
    // emitted before it returns.
    std::vector<int> make() { return waitFor(&Recorder::m_make, 0); }
    std::vector<int> restore() { return waitFor(&Recorder::m_restore, 0); }
    // With the default of 0 it returns what has been found so far; a test that needs the file
    // names passes the number it expects.
    QStringList found(int atLeast = 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return m_found.size() >= atLeast; });
        return m_found;
    }
    // Makes the counts start from zero again, so a loop can compare each row with its own short
    // list.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_make.clear();
        m_restore.clear();
        m_export.clear();
        m_search.clear();
        m_found.clear();
    }

    // Public because tests choose a list by member pointer, as in &Recorder::m_make.
    std::vector<int> m_make, m_restore, m_export, m_search;

private:
    // Called from the lambdas in the emitting thread. The list is passed by reference but touched
    // only after the lock is held, and waiters recheck their own list when woken.
    void add(std::vector<int>& list, int status)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.push_back(status);
        m_changed.notify_all();
    }

    // Guards the four status lists and m_found together, so one condition variable serves all the
    // waits.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_found;
};

// Builds small chart, configuration and user trees under a temporary directory and offers a way to
// copy and compare them. Environment changes reach the whole process, so TearDown has to undo them
// before the next test.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        system = dir.filePath("system");
        chartRoot = system + "/usr/share/vlm-sdk";
        config = dir.filePath("config");
        data = dir.filePath("data");
        // The paths handed to Backup cover only configuration and user data. The chart trees and
        // the media folder lie under this root, which is given through the environment.
        qputenv("ECS_SYSTEM_ROOT", QFile::encodeName(system));
        writeBackupFile(chartRoot + "/geodatabase/geo.db", "geo");
        // 30000 bytes is no multiple of tar's 512-byte block: the file takes 59 blocks, the last
        // one padded with 208 bytes that must not come back on restore.
        writeBackupFile(chartRoot + "/enc_storage/GB/GB5X01SW.000", QByteArray(30000, 'c'));
        writeBackupFile(chartRoot + "/mariner_objects/objects.db3", "mariner");
        writeBackupFile(chartRoot + "/manual_updates/updates.json", "[]");
        writeBackupFile(config + "/application-ecs/ecs.json", "{\"a\": 1}");
        writeBackupFile(config + "/application-ecs/presets/one.json", "{}");
        writeBackupFile(config + "/sensor_manager/sensors.json", "[\"gps\"]");
        writeBackupFile(data + "/Users/captain/notes.txt", "notes");
        paths[4] = config.toStdString();
        paths[6] = data.toStdString();
        // Not created here. Until something writes to it, archives() simply gives an empty list.
        backupsDir = data + "/Backups";
        // Kept because tests put their own bin folder in front. They build the new value from this
        // copy, so repeated rows do not pile up prefixes.
        PATH = qgetenv("PATH");
    }
    void TearDown() override
    {
        qunsetenv("ECS_SYSTEM_ROOT");
        qputenv("PATH", PATH);
    }

    // The live trees the tasks own, copied for a later diff.
    QString snapshot(const QString& name)
    {
        // The name must be new within a test: cp -a into an existing target folder would nest the
        // tree inside it. Each copy keeps the last part of its path, giving vlm-sdk, config and
        // Users, the names sameAsSnapshot looks for.
        const QString to = dir.filePath(name);
        QDir().mkpath(to);
        for (const QString& tree : {chartRoot, config, data + "/Users"}) {
            EXPECT_TRUE(run("cp", {"-a", tree, to + "/" + QFileInfo(tree).fileName()}));
        }
        return to;
    }
    bool sameAsSnapshot(const QString& snap)
    {
        // diff -r exits with 1 for changed content and also for a file present on one side only,
        // so leftovers count as much as losses. Permissions and times are not compared.
        return run("diff", {"-r", chartRoot, snap + "/vlm-sdk"}) && run("diff", {"-r", config, snap + "/config"}) &&
               run("diff", {"-r", data + "/Users", snap + "/Users"});
    }
    // Hidden files are included so that dot-named leftovers show up. QDir sorts by name by
    // default, which the tests comparing whole lists depend on.
    QStringList archives() { return QDir(backupsDir).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString system, chartRoot, config, data, backupsDir;
    velmora::application_settings::ApplicationPaths paths;
    QByteArray PATH;
};

TEST_F(BackupTest, DoesNothingBeforeThePaths)
{
    Backup backup;
    Recorder recorder(backup);
    // A false result means no job was started, which is why no status may follow.
    EXPECT_FALSE(backup.makeBackup({Backup::Charts}));
    backup.restoreBackup(dir.filePath("none_1.tar"));
    EXPECT_TRUE(recorder.make().empty());
    EXPECT_TRUE(recorder.restore().empty());
}

TEST_F(BackupTest, EmptyOrUnknownPartsGiveAnEmptyArchiveNamedAfterTheUtcTimeAndNeverTheSameName)
{
    // 09:30:15 in Amsterdam is 08:30:15 UTC.
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30, 15), QTimeZone("Europe/Amsterdam")));
    Backup backup;
    backup.setTimeSource(&clock);
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    ASSERT_TRUE(backup.makeBackup({}));
    // In these lists 0 opens a job, 1 ends it well and 2 ends it with a failure.
    EXPECT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 1}));
    // The final status can be seen while the job still counts as running, and a make requested
    // during another one is refused. Waiting for the flag keeps the next call from failing by
    // chance.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !backup.isMakeInProgress(); }, 60000));
    // The value 7 is none of the four parts, and the outcome must equal that of an empty set.
    ASSERT_TRUE(backup.makeBackup({static_cast<Backup::BackupData>(7)}));
    EXPECT_EQ(recorder.waitFor(&Recorder::m_make, 4), (std::vector<int>{0, 1, 0, 1}));
    // The name is time, then day, month and year: 08:30:15 on 7 March 2024 gives 083015-07032024.
    // The test does not move the clock between the makes, yet the second archive must take the
    // next second, 083016, rather than replace the first.
    EXPECT_EQ(archives(), (QStringList{"083015-07032024_1.tar", "083016-07032024_1.tar"}));
    EXPECT_EQ(recorder.found(2), (QStringList{backupsDir + "/083015-07032024_1.tar", backupsDir + "/083016-07032024_1.tar"}));
    for (const QString& name : archives()) {
        QByteArray listing;
        // The archive is gzip-compressed in spite of its plain .tar ending, hence -z. With no
        // members it must still be readable, so tar exits with 0 and prints nothing.
        EXPECT_TRUE(run("tar", {"-tzf", backupsDir + "/" + name}, &listing));
        EXPECT_TRUE(listing.isEmpty());
    }
}

TEST_F(BackupTest, RestoreRefusesBadNamesAndVersionsWithoutTouchingLiveData)
{
    Backup backup;
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    const QString snap = snapshot("before");
    // A valid archive of configuration only, under names the restore must refuse.
    const QString tree = dir.filePath("tree");
    // The content differs from the live ecs.json, so a restore that slipped through would show up
    // in the final diff.
    writeBackupFile(tree + "/Configs/application-ecs/ecs.json", "changed");
    // The rows cover another number after the underscore, a letter in its place, no underscore at
    // all, and one underscore too many. All of them open a job and then fail it.
    const struct {
        const char* name;
        std::vector<int> statuses;
    } rows[] = {
        {"083015-07032024_2.tar", {0, 2}},
        {"083015-07032024_x.tar", {0, 2}},
        {"backup.tar", {0, 2}},
        {"a_b_1.tar", {0, 2}},
    };
    for (const auto& row : rows) {
        const QString archive = dir.filePath(row.name);
        // tar runs inside the tree so that member names start at Configs rather than at an
        // absolute path.
        ASSERT_TRUE(run("tar", {"-czf", archive, "Configs"}, nullptr, tree));
        recorder.clear();
        backup.restoreBackup(archive);
        EXPECT_EQ(recorder.restore(), row.statuses) << row.name;
    }
    recorder.clear();
    // This name is acceptable but no such file exists. The restore then reports 2 alone, without
    // the opening 0.
    backup.restoreBackup(dir.filePath("083015-07032024_1.tar"));
    EXPECT_EQ(recorder.restore(), std::vector<int>{2});
    EXPECT_TRUE(sameAsSnapshot(snap));
}

// A database tool that fails, or never ends, fails the make and leaves no archive and no
// process behind.
TEST_F(BackupTest, FailingOrHangingDatabaseToolFailsTheMakeAndLeavesNoArchive)
{
    const QString bin = dir.filePath("bin");
    const QString pidFile = dir.filePath("tool.pid");
    // In the row that never ends, exec replaces the shell and keeps its process id, so the id
    // written to the file is that of the sleeping process itself.
    const struct {
        const char* name;
        QByteArray script;
    } rows[] = {
        {"exits 1", "exit 1\n"},
        {"never ends", "echo $$ > " + QFile::encodeName(pidFile) + "\nexec sleep 600\n"},
        {"crashes", "kill -SEGV $$\n"},
    };
    for (const auto& row : rows) {
        writeScript(bin + "/pg_dump", row.script);
        qputenv("PATH", QFile::encodeName(bin) + ":" + PATH);
        Backup backup;
        RoutesDatabaseConnection connection;
        // Far below the 600 s of the sleep, so the hanging row ends through this limit and well
        // within the Recorder's wait.
        connection.toolTimeoutMs = 1500;
        backup.setDatabaseConnection(connection);
        backup.setApplicationPaths(paths);
        Recorder recorder(backup);
        ASSERT_TRUE(backup.makeBackup({Backup::Charts, Backup::RoutesDatabase})) << row.name;
        EXPECT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 2})) << row.name;
        // The filter matches anywhere in the name, so an unfinished file that has .tar in the
        // middle of its name counts too.
        EXPECT_TRUE(archives().filter(".tar").isEmpty()) << row.name;
        QFile pid(pidFile);
        // Only the row that never ends writes this file; for the others there is no process id to
        // check.
        if (pid.open(QIODevice::ReadOnly)) {
            const int toolPid = pid.readAll().trimmed().toInt();
            ASSERT_GT(toolPid, 0);
            // Signal 0 delivers nothing and only asks whether the process exists. A dead child
            // that nobody has waited for still exists, so this also requires the tool to have been
            // reaped.
            EXPECT_NE(kill(toolPid, 0), 0) << "the tool still runs";
            pid.close();
            // Without the removal the following row would read the old process id again.
            pid.remove();
        }
    }
}

// Releasing the engine while a make runs waits for the job, also when the job's signals are
// delivered blocking-queued to the releasing thread, as the page model receives them.
TEST_F(BackupTest, ReleasingTheEngineDuringAMakeJoinsTheJobWithoutDeadlock)
{
    const QString bin = dir.filePath("bin");
    const QString pidFile = dir.filePath("tool.pid");
    writeScript(bin + "/pg_dump", "echo $$ > " + QFile::encodeName(pidFile) + "\nexec sleep 600\n");
    qputenv("PATH", QFile::encodeName(bin) + ":" + PATH);
    // Receiver and list are declared outside the inner scope because statuses still arrive while
    // the Backup is being destroyed.
    QObject receiver;
    std::vector<int> statuses;
    {
        Backup backup;
        RoutesDatabaseConnection connection;
        connection.toolTimeoutMs = 1500;
        backup.setDatabaseConnection(connection);
        backup.setApplicationPaths(paths);
        // The job's thread stops at each emit until this thread has run the lambda. At the end of
        // the scope this thread is inside the Backup destructor, so a plain join there would leave
        // both waiting for each other. The lambda runs in this thread, so the vector needs no
        // lock.
        QObject::connect(&backup, &Backup::backupStatusChanged, &receiver,
                         [&statuses](Backup::BackupStatus status) { statuses.push_back(status); },
                         Qt::BlockingQueuedConnection);
        ASSERT_TRUE(backup.makeBackup({Backup::RoutesDatabase}));
        // One make at a time: the request is turned down while the first job runs, and adds no
        // statuses to the list checked below.
        EXPECT_FALSE(backup.makeBackup({Backup::Charts}));
        // The file proves that the tool is running, so the destructor meets a job in the middle of
        // its work and not one about to start.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return QFile::exists(pidFile); }, 60000));
    }
    // The closing 2 shows that the failure was still delivered and not dropped during destruction.
    EXPECT_EQ(statuses, (std::vector<int>{0, 2}));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    EXPECT_NE(kill(pid.readAll().trimmed().toInt(), 0), 0) << "the tool still runs";
    EXPECT_TRUE(archives().filter(".tar").isEmpty());
}

// A console switched off in the middle of a make: the job, in a child process, is killed at
// random moments. Every archive in the folder is then whole, and the next make clears the rest.
TEST_F(BackupTest, AMakeKilledAtAnyMomentLeavesOnlyWholeArchives)
{
    // 8 << 20 is 8 MiB. Random bytes hardly compress, so reading, packing and writing take long
    // enough for a kill to land in the middle. The fixed seed repeats the same data and delays in
    // every run, though where a kill falls still depends on the machine.
    QByteArray cell(8 << 20, '\0');
    QRandomGenerator random(48);
    for (char& byte : cell) {
        byte = static_cast<char>(random.bounded(256));
    }
    writeBackupFile(chartRoot + "/enc_storage/GB/big.000", cell);
    // A killed job leaves its staging copy in the temporary folder; keep those in the test's.
    const QByteArray previousTmp = qgetenv("TMPDIR");
    QDir().mkpath(dir.filePath("tmp"));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    // The clock starts each round at the same time, so later rounds meet the names that earlier
    // ones left behind.
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2024, 3, 7), QTime(8, 30, 15), Qt::UTC));
    for (int round = 0; round < 50; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Backup backup;
            backup.setTimeSource(&clock);
            backup.setApplicationPaths(paths);
            backup.makeBackup({Backup::Charts, Backup::Configuration});
            while (backup.isMakeInProgress()) {
                std::this_thread::yield();
            }
            // Ends the child without running destructors or exit handlers. A normal return would
            // go on through the test as a second process and delete the temporary directory the
            // parent still uses.
            _exit(0);
        }
        // Between 0 and 399 ms. If the child has already finished, the kill has no effect and
        // waitpid collects it all the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(400)));
        kill(child, SIGKILL);
        int status = 0;
        // Only after this is the child surely gone and the folder at rest for the check below.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (const QString& name : archives()) {
            if (name.contains(".tar")) {
                // A file may carry .tar in its name only once it is complete. Leftovers under
                // other names are allowed until the next make.
                EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
                // gzip -t unpacks everything and checks the stored checksum and length, so a
                // cut-off file fails.
                EXPECT_TRUE(run("gzip", {"-t", backupsDir + "/" + name})) << round << " " << name.toStdString();
            }
        }
    }
    Backup backup;
    backup.setTimeSource(&clock);
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    // A small make of one part is enough: the clearing must not depend on which parts are chosen.
    ASSERT_TRUE(backup.makeBackup({Backup::Configuration}));
    EXPECT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 1}));
    EXPECT_TRUE(archives().filter(".partial").isEmpty()) << archives().join(" ").toStdString();
    // qgetenv gives an empty value for an unset variable, so empty is put back as unset.
    if (previousTmp.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", previousTmp);
    }
}

TEST_F(BackupTest, SearchFindsArchivesOnMediaButNotOnTheMemoryCardAndExportRefusesToOverwrite)
{
    const QString media = system + "/media";
    // The upper-case ending must be found as well, so the match may not depend on case.
    writeBackupFile(media + "/usb/x/083015-07032024_1.TAR", "a");
    writeBackupFile(media + "/mmcblk0p1/083015-07032024_1.tar", "b");
    writeBackupFile(backupsDir + "/101010-01012025_1.tar", "c");
    writeBackupFile(media + "/usb/notes.txt", "d");
    // The link points to its own parent folder. A search that followed it would report the same
    // archive again under loop, or go round without end; the exact list of two below rules that
    // out.
    ASSERT_TRUE(QFile::link(media + "/usb", media + "/usb/loop"));
    Backup backup;
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    ASSERT_TRUE(backup.startSearchBackup());
    EXPECT_EQ(recorder.waitFor(&Recorder::m_search, 2), (std::vector<int>{0, 1}));
    QStringList found = recorder.found(2);
    // The order of discovery is left open. After sorting, the path under data comes before the one
    // under system.
    found.sort();
    EXPECT_EQ(found, (QStringList{backupsDir + "/101010-01012025_1.tar", media + "/usb/x/083015-07032024_1.TAR"}));

    ASSERT_TRUE(backup.exportBackup(backupsDir + "/101010-01012025_1.tar", media + "/usb"));
    EXPECT_EQ(recorder.waitFor(&Recorder::m_export, 2), (std::vector<int>{0, 1}));
    EXPECT_TRUE(QFile::exists(media + "/usb/101010-01012025_1.tar"));
    // The target now holds the file from the first export. The job starts, hence true and 0, and
    // then ends with 2.
    ASSERT_TRUE(backup.exportBackup(backupsDir + "/101010-01012025_1.tar", media + "/usb"));
    EXPECT_EQ(recorder.waitFor(&Recorder::m_export, 4), (std::vector<int>{0, 1, 0, 2}));
    // A missing source, and below it a missing target folder, are turned down at the call itself,
    // before a job exists.
    EXPECT_FALSE(backup.exportBackup(backupsDir + "/none_1.tar", media + "/usb"));
    EXPECT_FALSE(backup.exportBackup(backupsDir + "/101010-01012025_1.tar", media + "/gone"));
}

// The whole round: a backup of all four parts on a real routes database, read by ordinary
// tools, then a restore over changed live data gives back every tree and every row.
class BackupDatabaseTest : public BackupTest {
protected:
    void SetUp() override
    {
        // Runs first because it creates the directories used below and saves PATH before the
        // wrappers are put in front.
        BackupTest::SetUp();
        if (!PostgresServer::packageInstalled()) {
            // Leaves SetUp and keeps the test body from running. TearDown still follows, so it has
            // to cope with a server that was never started.
            GTEST_SKIP() << "postgresql-15 is not installed";
        }
        QString error;
        ASSERT_TRUE(server.start(error)) << error.toStdString();
        ASSERT_TRUE(server.createDatabase("routes_db", error)) << error.toStdString();
        // The non-ASCII name must survive dump and restore. extra_seq belongs to no table, so it
        // reaches the archive only if the dump covers more than the tables and what they own.
        ASSERT_TRUE(sql({"CREATE TABLE routes (id serial PRIMARY KEY, name text NOT NULL)",
                         "CREATE SEQUENCE extra_seq START 40",
                         "INSERT INTO routes (name) VALUES ('Маршрут Кронштадт'), ('Hoek van Holland')",
                         "SELECT nextval('extra_seq')"}));
        // Every call of the tools is recorded, then handed to the real one.
        bin = dir.filePath("bin");
        argLog = dir.filePath("tool-arguments.log");
        // Each wrapper starts the real tool by its full path, since a lookup through PATH would
        // find the wrapper again. Quoting "$@" passes the arguments on unchanged.
        for (const char* tool : {"pg_dump", "pg_restore"}) {
            writeScript(bin + "/" + tool, "printf '%s\\n' \"$0 $*\" >> " + QFile::encodeName(argLog) + "\nexec " +
                                               PostgresServer::kBinDir + "/" + tool + " \"$@\"\n");
        }
        qputenv("PATH", QFile::encodeName(bin) + ":" + PATH);
        velmora::logger::LOG::setLogger(logger);
        connection.port = server.port();
        connection.user = PostgresServer::kUser;
        connection.password = PostgresServer::kPassword;
    }

    // Opens a fresh connection for each call and stops executing at the first failing statement.
    // With rows given, each result row becomes its first two columns joined, such as 1|name, so a
    // query has to select two columns.
    bool sql(const QStringList& statements, QStringList* rows = nullptr)
    {
        const QString name = QUuid::createUuid().toString();
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName("127.0.0.1");
            db.setPort(server.port());
            db.setDatabaseName("routes_db");
            db.setUserName(PostgresServer::kUser);
            db.setPassword(PostgresServer::kPassword);
            ok = db.open();
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                ok = ok && query.exec(statement);
                while (ok && rows != nullptr && query.next()) {
                    *rows << query.value(0).toString() + "|" + query.value(1).toString();
                }
            }
            db.close();
        }
        // Has to stand outside the inner block: the database handle and the queries must be gone
        // before Qt can drop the connection without warning that it is in use.
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    void TearDown() override
    {
        velmora::logger::LOG::setLogger({});
        BackupTest::TearDown();
    }

    PostgresServer server;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    QString bin, argLog;
    RoutesDatabaseConnection connection;
};

TEST_F(BackupDatabaseTest, FullBackupIsReadByOrdinaryToolsAndRestoresEveryTreeAndRow)
{
    Backup backup;
    backup.setDatabaseConnection(connection);
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    ASSERT_TRUE(backup.makeBackup({Backup::Charts, Backup::Configuration, Backup::RoutesDatabase, Backup::UserCharts}));
    ASSERT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 1}));
    ASSERT_EQ(recorder.found(1).size(), 1);
    const QString archive = recorder.found().first();

    QByteArray listing;
    ASSERT_TRUE(run("tar", {"-tvzf", archive}, &listing));
    QStringList names;
    for (const QString& line : QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        // The verbose listing has mode, owner and group, size, date, time and name, so the name is
        // field 5. This holds for names without spaces, as in these trees.
        names << fields.at(5);
        EXPECT_TRUE(fields.at(0) == "drwxr-xr-x" || fields.at(0) == "-rw-r--r--") << line.toStdString();
    }
    // The layout inside the archive differs from the live one: Users comes from the data folder
    // but lies under Charts, and sensors.json moves from sensor_manager straight into Configs. A
    // restore has to map both back.
    for (const char* expected : {"Charts/", "Charts/geodatabase/", "Charts/enc_storage/", "Charts/Users/", "Configs/",
                                 "Configs/application-ecs/", "Configs/sensors.json", "Routes/", "Routes/Routes",
                                 "UserCharts/", "UserCharts/mariner_objects/", "UserCharts/manual_updates/"}) {
        EXPECT_TRUE(names.contains(expected)) << expected;
    }
    EXPECT_TRUE(run("gzip", {"-t", archive}));
    // A second, independent tar reader is asked only where it is installed.
    if (!QStandardPaths::findExecutable("bsdtar").isEmpty()) {
        EXPECT_TRUE(run("bsdtar", {"-tvf", archive}));
    }
    const QString out = dir.filePath("taken-out");
    QDir().mkpath(out);
    ASSERT_TRUE(run("tar", {"-xzf", archive, "-C", out}));
    QByteArray toc;
    // With -l the tool prints the dump's table of contents and needs no server. The full path goes
    // round the wrapper, so this call is not written to argLog.
    ASSERT_TRUE(run(QString(PostgresServer::kBinDir) + "/pg_restore", {"-l", out + "/Routes/Routes"}, &toc));
    EXPECT_TRUE(toc.contains("TABLE public routes"));
    EXPECT_TRUE(toc.contains("SEQUENCE public extra_seq"));

    // Live data changes after the backup.
    const QString snap = snapshot("before");
    QStringList rowsBefore;
    ASSERT_TRUE(sql({"SELECT id, name FROM routes ORDER BY id"}, &rowsBefore));
    // One deleted, one changed and one added row. The file changes below follow the same pattern,
    // so a restore that only copied over the live trees would leave extra.txt and new.db3 behind.
    ASSERT_TRUE(sql({"DELETE FROM routes WHERE id = 1", "UPDATE routes SET name = 'x' WHERE id = 2",
                     "INSERT INTO routes (name) VALUES ('new')"}));
    writeBackupFile(config + "/application-ecs/ecs.json", "changed");
    QFile::remove(chartRoot + "/enc_storage/GB/GB5X01SW.000");
    writeBackupFile(data + "/Users/captain/extra.txt", "extra");
    writeBackupFile(config + "/sensor_manager/sensors.json", "[]");
    writeBackupFile(chartRoot + "/mariner_objects/new.db3", "n");

    backup.restoreBackup(archive);
    EXPECT_EQ(recorder.restore(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(sameAsSnapshot(snap));
    QStringList rowsAfter;
    ASSERT_TRUE(sql({"SELECT id, name FROM routes ORDER BY id"}, &rowsAfter));
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(rowsAfter.value(0), QString::fromUtf8("1|Маршрут Кронштадт"));

    QFile log(argLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The password may appear neither in the arguments, which other processes can read, nor in the
    // log lines. The --no-password option makes the tools fail rather than prompt.
    const QByteArray calls = log.readAll();
    EXPECT_TRUE(calls.contains("pg_dump") && calls.contains("pg_restore"));
    EXPECT_FALSE(calls.contains(PostgresServer::kPassword));
    EXPECT_TRUE(calls.contains("--no-password"));
    for (const auto& line : logger->lines()) {
        EXPECT_EQ(line.text.find(PostgresServer::kPassword), std::string::npos) << line.text;
    }
    // The tools authenticated with the password all the same.
    EXPECT_TRUE(server.serverLog().contains("method=scram-sha-256")) << server.serverLog().right(2000).toStdString();
}

// A restore that fails part-way (an owner of the dump's objects is gone) is one transaction:
// the database stays as it was before the restore.
TEST_F(BackupDatabaseTest, ARestoreFailingPartWayLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(sql({"CREATE ROLE mapper", "CREATE TABLE charted (id int)", "ALTER TABLE charted OWNER TO mapper",
                     "INSERT INTO charted VALUES (7)"}));
    Backup backup;
    backup.setDatabaseConnection(connection);
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    ASSERT_TRUE(backup.makeBackup({Backup::RoutesDatabase}));
    ASSERT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 1}));
    const QString archive = recorder.found(1).value(0);

    // PostgreSQL does not drop a role that still owns objects, so charted goes first. The dump
    // still names mapper as the owner, and that is where the restore fails.
    ASSERT_TRUE(sql({"DELETE FROM routes WHERE id = 1", "INSERT INTO routes (name) VALUES ('after the backup')",
                     "DROP OWNED BY mapper", "DROP ROLE mapper"}));
    QStringList before;
    // Read after the changes, because the expected state is the one just before the restore and
    // not the one in the backup.
    ASSERT_TRUE(sql({"SELECT id, name FROM routes ORDER BY id"}, &before));

    backup.restoreBackup(archive);
    EXPECT_EQ(recorder.restore(), (std::vector<int>{0, 2}));
    QStringList after;
    ASSERT_TRUE(sql({"SELECT id, name FROM routes ORDER BY id"}, &after));
    EXPECT_EQ(after, before);
    QStringList tables;
    // The added 0 fills the second column that sql() reads. A result of 0|0 shows that the table
    // created early in the failed restore was rolled back too.
    ASSERT_TRUE(sql({"SELECT count(*), 0 FROM pg_tables WHERE tablename = 'charted'"}, &tables));
    EXPECT_EQ(tables, QStringList{"0|0"});
}

TEST_F(BackupDatabaseTest, RestoreOfAnArchiveMissingChartFoldersLeavesTheChartTreesAsTheyAre)
{
    Backup backup;
    backup.setDatabaseConnection(connection);
    backup.setApplicationPaths(paths);
    Recorder recorder(backup);
    ASSERT_TRUE(backup.makeBackup({Backup::Charts, Backup::Configuration, Backup::RoutesDatabase, Backup::UserCharts}));
    ASSERT_EQ(recorder.waitFor(&Recorder::m_make, 2), (std::vector<int>{0, 1}));
    const QString archive = recorder.found(1).value(0);
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    ASSERT_TRUE(run("tar", {"-xzf", archive, "-C", out}));
    // This file is in the live tree but not in the archive, so replacing enc_storage, even with a
    // complete copy, would show in the diff.
    writeBackupFile(chartRoot + "/enc_storage/GB/added.000", "added later");
    const QString snap = snapshot("before");
    // One folder is removed per round, each time from a new full copy. The others are present, so
    // a restore that swapped in trees before noticing the gap would be caught.
    for (const char* missing : {"Charts/enc_storage", "Charts/Users", "Charts/geodatabase"}) {
        const QString tree = dir.filePath(QString("cut-") + QFileInfo(missing).fileName());
        ASSERT_TRUE(run("cp", {"-a", out, tree}));
        ASSERT_TRUE(run("rm", {"-rf", tree + "/" + missing}));
        // Each archive gets a folder of its own because all of them need the same acceptable file
        // name.
        const QString cut = dir.filePath(QString("c-") + QFileInfo(missing).fileName() + "/083015-07032024_1.tar");
        QDir().mkpath(QFileInfo(cut).path());
        ASSERT_TRUE(run("tar", {"-czf", cut, "."}, nullptr, tree));
        recorder.clear();
        backup.restoreBackup(cut);
        EXPECT_EQ(recorder.restore(), (std::vector<int>{0, 2})) << missing;
        // Only these three trees are compared. Configuration and database are outside what this
        // test promises.
        EXPECT_TRUE(run("diff", {"-r", chartRoot + "/enc_storage", snap + "/vlm-sdk/enc_storage"})) << missing;
        EXPECT_TRUE(run("diff", {"-r", chartRoot + "/geodatabase", snap + "/vlm-sdk/geodatabase"})) << missing;
        EXPECT_TRUE(run("diff", {"-r", data + "/Users", snap + "/Users"})) << missing;
    }
}

} // namespace
