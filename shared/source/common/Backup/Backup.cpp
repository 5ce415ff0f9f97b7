/*
 * Makes backup archives of chart, configuration, route and user chart data, and restores, deletes,
 * exports and searches for them. A make runs on its own thread: each chosen part becomes a task
 * that fills a staging directory, which is then packed under a hidden name and renamed once
 * complete. Restore runs on the caller's thread: it unpacks into a temporary directory and lets
 * the same task classes put their parts back. Export and search run as pool jobs. Outcomes are
 * reported by signals; atomic flags keep a second make or search from starting, and a mutex guards
 * the connection and time source.
 */
#include "Backup/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Backup/Archiver.h"
#include "logger/Log.h"
#include "utils/SystemPaths.h"
#include "utils/TimeSource.h"

namespace fs = std::filesystem;

namespace velmora::ecs {

namespace {

using application_settings::ApplicationPaths;

// Positions in ApplicationPaths: the entry at 4 is the parent of the application and sensor
// manager configuration directories, the entry at 6 the parent of the Users and Backups
// directories.
constexpr int kConfigDirIndex = 4;
constexpr int kDataDirIndex = 6;
constexpr const char* kPartialSuffix = ".partial";

std::string chartEngineRoot()
{
    return systemPath(QString::fromLatin1(Backup::kChartEngineDataRoot)).toStdString();
}

// Does not throw. Links are followed, so a dangling link counts as absent; callers that must also
// notice such a link test is_symlink on symlink_status as well.
bool pathExists(const fs::path& path)
{
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// A set of live trees or files that change together: each replacement is copied beside its
// live path first, then all are swapped in by rename, and the old ones are removed only once
// every swap succeeded. On any failure the live paths keep their old content.
class SwapSet {
public:
    // Only records the pair; nothing on disk is touched until apply(). Items are copied, swapped
    // and rolled back in the order they were added.
    void add(const fs::path& source, const fs::path& live) { m_items.push_back({source, live, {}, {}}); }

    // Answers false with the reason in `error`. An empty set succeeds without doing anything.
    bool apply(std::string& error)
    {
        try {
            for (Item& item : m_items) {
                fs::create_directories(item.live.parent_path());
                // The name is stored before the copy starts, so that discard() also removes a copy
                // that broke off half-way.
                item.fresh = sibling(item.live, "new");
                // Links inside the source are copied as links instead of being followed, so the
                // new tree has the same shape as the source.
                fs::copy(item.source, item.fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            }
        } catch (const std::exception& failure) {
            error = failure.what();
            discard();
            return false;
        }
        // Counts the completed swaps and lives outside the try block, so that the handler knows
        // which item failed. With three items and a failure on the second it is 1: item 0 is
        // undone completely, item 1 only gets its old content back.
        size_t swapped = 0;
        try {
            for (; swapped < m_items.size(); ++swapped) {
                Item& item = m_items[swapped];
                // The live path must be moved away first: a rename cannot replace a directory that
                // has content, and the old content is needed for a roll-back. The link test
                // catches a dangling link, which pathExists() reports as absent.
                if (pathExists(item.live) || fs::is_symlink(fs::symlink_status(item.live))) {
                    item.old = sibling(item.live, "old");
                    fs::rename(item.live, item.old);
                }
                fs::rename(item.fresh, item.live);
                // An empty `fresh` marks the copy as used up, so a later discard() has nothing to
                // remove for this item.
                item.fresh.clear();
            }
        } catch (const std::exception& failure) {
            error = failure.what();
            rollBack(swapped);
            discard();
            return false;
        }
        // From here the new content is in place, so a failure to delete an old tree is ignored and
        // does not turn the result into an error.
        for (Item& item : m_items) {
            std::error_code ignored;
            if (!item.old.empty()) {
                fs::remove_all(item.old, ignored);
            }
        }
        return true;
    }

private:
    // `fresh` is the copy waiting to be swapped in and is empty before copying and after the swap.
    // `old` is where the previous live content was moved and stays empty when there was none.
    struct Item {
        fs::path source;
        fs::path live;
        fs::path fresh;
        fs::path old;
    };

    // Finds an unused hidden name in the folder of the live path. The same folder normally means
    // the same file system, which rename needs. For a live path ending in Users, role "new" and
    // process 1234, the first candidate is .Users.new-1234-0, then .Users.new-1234-1.
    static fs::path sibling(const fs::path& live, const char* role)
    {
        const fs::path folder = live.parent_path();
        for (int attempt = 0;; ++attempt) {
            fs::path candidate =
                folder / ("." + live.filename().string() + "." + role + "-" + std::to_string(::getpid()) + "-" +
                          std::to_string(attempt));
            if (!pathExists(candidate) && !fs::is_symlink(fs::symlink_status(candidate))) {
                return candidate;
            }
        }
    }

    // Items before `failed` were swapped in; the failed one may have moved its live path aside.
    void rollBack(size_t failed)
    {
        std::error_code ignored;
        // The range includes the failed item itself, because its live path may already have been
        // moved aside when the second rename failed.
        for (size_t i = 0; i <= failed && i < m_items.size(); ++i) {
            Item& item = m_items[i];
            if (i < failed) {
                // Only completed swaps have new content at the live path. The failed item's live
                // path may still hold the original, so it must not be removed here. An item that
                // had no old content ends up absent again, as before.
                fs::remove_all(item.live, ignored);
            }
            // `old` is set before the first rename, so it can name a path that was never created.
            // Checking that the live path is free keeps the original in place in that case.
            if (!item.old.empty() && !pathExists(item.live) && !fs::is_symlink(fs::symlink_status(item.live, ignored))) {
                fs::rename(item.old, item.live, ignored);
                item.old.clear();
            }
        }
    }

    // Removes the copies that were not swapped in. Errors are ignored because the caller already
    // has a failure to report.
    void discard()
    {
        std::error_code ignored;
        for (Item& item : m_items) {
            if (!item.fresh.empty()) {
                fs::remove_all(item.fresh, ignored);
            }
        }
    }

    std::vector<Item> m_items;
};

// One part of a backup. backup() writes into the staging directory and restore() reads the same
// layout from the extracted archive, so both must agree on folder names. Neither answers a result:
// the caller reads status() afterwards, and anything other than Finished counts as failure.
class IBackupTask {
public:
    enum TaskStatus : int { NotRun = 0, Running = 1, Failed = 2, Finished = 3 };

    virtual ~IBackupTask() = default;
    virtual void backup(const ApplicationPaths& paths, const std::string& staging) = 0;
    virtual void restore(const ApplicationPaths& paths, const std::string& extracted) = 0;
    int status() const { return m_status.load(); }

protected:
    void setStatus(int status) { m_status.exchange(status); }
    // Puts the restored parts in place all together, or none of them, and ends the task.
    void applySwap(SwapSet& swap, const char* failedLine)
    {
        std::string error;
        if (!swap.apply(error)) {
            ECS_LOG(ERROR) << failedLine << error;
            setStatus(Failed);
            return;
        }
        setStatus(Finished);
    }

private:
    std::atomic<int> m_status{NotRun};
};

// Backs up two trees of the chart engine and the Users tree of the data directory, all into one
// Charts folder. All three are required in both directions.
class ChartTask : public IBackupTask {
public:
    void backup(const ApplicationPaths& paths, const std::string& staging) override
    {
        setStatus(Running);
        try {
            const fs::path folder = fs::path(staging) / m_folder;
            fs::create_directories(folder);
            // Links are followed here, so staging receives the content they point to. The first
            // copy that throws ends the task as Failed, and the part-filled staging directory is
            // left for the caller to remove.
            fs::copy(fs::path(chartEngineRoot()) / m_geodatabase, folder / m_geodatabase, fs::copy_options::recursive);
            fs::copy(fs::path(chartEngineRoot()) / m_encStorage, folder / m_encStorage, fs::copy_options::recursive);
            fs::copy(fs::path(paths[kDataDirIndex]) / m_users, folder / m_users, fs::copy_options::recursive);
            setStatus(Finished);
        } catch (const std::exception& failure) {
            ECS_LOG(ERROR) << "failed to backup charts with:" << failure.what();
            setStatus(Failed);
        }
    }

    void restore(const ApplicationPaths& paths, const std::string& extracted) override
    {
        setStatus(Running);
        const fs::path folder = fs::path(extracted) / m_folder;
        // Every part is checked before the swap is built, so an incomplete backup fails with the
        // name of the missing part and leaves the live charts untouched.
        for (const std::string& part : {m_geodatabase, m_encStorage, m_users}) {
            if (!pathExists(folder / part)) {
                ECS_LOG(ERROR) << "failed to restore charts with:" << "no " << m_folder << "/" << part << " in the backup";
                setStatus(Failed);
                return;
            }
        }
        // The three trees go into one set, so that a failure on one also brings back the previous
        // content of the others.
        SwapSet swap;
        swap.add(folder / m_geodatabase, fs::path(chartEngineRoot()) / m_geodatabase);
        swap.add(folder / m_encStorage, fs::path(chartEngineRoot()) / m_encStorage);
        swap.add(folder / m_users, fs::path(paths[kDataDirIndex]) / m_users);
        applySwap(swap, "failed to restore charts with:");
    }

private:
    const std::string m_geodatabase = "geodatabase";
    const std::string m_encStorage = "enc_storage";
    const std::string m_folder = "Charts";
    const std::string m_users = "Users";
};

// Backs up the application's configuration directory, which is required, and the sensors file,
// which is optional. The sensors file lies directly in the Configs folder of the backup but goes
// back to the sensor manager's own directory.
class ConfigTask : public IBackupTask {
public:
    void backup(const ApplicationPaths& paths, const std::string& staging) override
    {
        setStatus(Running);
        try {
            const fs::path folder = fs::path(staging) / m_folder;
            fs::create_directories(folder / m_applicationDir);
            fs::copy(fs::path(paths[kConfigDirIndex]) / m_applicationDir, folder / m_applicationDir,
                     fs::copy_options::recursive);
            const fs::path sensors = fs::path(paths[kConfigDirIndex]) / m_sensorManagerDir / m_sensorsFile;
            // A missing sensors file is not an error; the backup is then simply made without it.
            if (pathExists(sensors)) {
                fs::copy(sensors, folder / m_sensorsFile);
            }
            setStatus(Finished);
        } catch (const std::exception& failure) {
            ECS_LOG(ERROR) << "failed to backup config with:" << failure.what();
            setStatus(Failed);
        }
    }

    void restore(const ApplicationPaths& paths, const std::string& extracted) override
    {
        setStatus(Running);
        const fs::path folder = fs::path(extracted) / m_folder;
        if (!pathExists(folder / m_applicationDir)) {
            ECS_LOG(ERROR) << "failed to exec DirectoryTask with:" << "no " << m_folder << "/" << m_applicationDir
                           << " in the backup";
            setStatus(Failed);
            return;
        }
        SwapSet swap;
        swap.add(folder / m_applicationDir, fs::path(paths[kConfigDirIndex]) / m_applicationDir);
        // Without a sensors file in the backup the live one stays as it is. With one, it joins the
        // same swap, so the directory and the file change together or not at all.
        if (pathExists(folder / m_sensorsFile)) {
            swap.add(folder / m_sensorsFile, fs::path(paths[kConfigDirIndex]) / m_sensorManagerDir / m_sensorsFile);
        }
        applySwap(swap, "failed to exec DirectoryTask with:");
    }

private:
    const std::string m_sensorsFile = "sensors.json";
    const std::string m_sensorManagerDir = "sensor_manager";
    const std::string m_applicationDir = "application-ecs";
    const std::string m_folder = "Configs";
};

// Saves and restores the routes database with the PostgreSQL command line tools instead of copying
// files. It works on its own copy of the connection, so later changes to the settings do not reach
// a running task.
class RoutesTask : public IBackupTask {
public:
    explicit RoutesTask(RoutesDatabaseConnection connection) : m_connection(std::move(connection)) {}

    void backup(const ApplicationPaths&, const std::string& staging) override
    {
        setStatus(Running);
        const fs::path folder = fs::path(staging) / m_folder;
        try {
            fs::create_directories(folder);
        } catch (const std::exception& failure) {
            ECS_LOG(ERROR) << "failed to exec DirectoryTask with:" << failure.what();
            setStatus(Failed);
            return;
        }
        const QString dump = QString::fromStdString((folder / m_dumpFile).string());
        // The custom format is an archive for pg_restore, which restore() uses; a plain SQL dump
        // could not be read back that way.
        run(QStringLiteral("pg_dump"),
            connectionArguments() << QStringLiteral("--format=custom") << (QStringLiteral("--file=") + dump)
                                  << (QStringLiteral("--dbname=") + m_connection.database));
    }

    void restore(const ApplicationPaths&, const std::string& extracted) override
    {
        setStatus(Running);
        const fs::path dump = fs::path(extracted) / m_folder / m_dumpFile;
        if (!pathExists(dump)) {
            ECS_LOG(ERROR) << "no routes database dump in the backup";
            setStatus(Failed);
            return;
        }
        // Existing objects are dropped before they are created again, and missing ones are
        // tolerated through --if-exists. The single transaction makes this all or nothing: if any
        // statement fails, the database keeps its earlier content.
        run(QStringLiteral("pg_restore"),
            connectionArguments() << QStringLiteral("--clean") << QStringLiteral("--if-exists")
                                  << QStringLiteral("--single-transaction")
                                  << (QStringLiteral("--dbname=") + m_connection.database)
                                  << QString::fromStdString(dump.string()));
    }

private:
    QStringList connectionArguments() const
    {
        // With --no-password the tool fails instead of prompting, since nobody could answer a
        // prompt here. The password travels in the environment, see run().
        return {QStringLiteral("--host=") + m_connection.host, QStringLiteral("--port=") + QString::number(m_connection.port),
                QStringLiteral("--username=") + m_connection.user, QStringLiteral("--no-password")};
    }

    // Runs one tool, blocks until it ends, and sets the final status from the outcome. The time
    // limit applies to the start and to the run separately. A tool killed for taking too long
    // leaves the status at Running, which succeeded() treats as a failure.
    void run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Passed in the child's environment so that the password does not show up in the argument
        // list, which process listings display.
        environment.insert(QStringLiteral("PGPASSWORD"), m_connection.password);
        process.setProcessEnvironment(environment);
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted(m_connection.toolTimeoutMs)) {
            ECS_LOG(ERROR) << program.toStdString() << " did not start: " << process.errorString().toStdString();
            setStatus(Failed);
            return;
        }
        if (!process.waitForFinished(m_connection.toolTimeoutMs)) {
            ECS_LOG(ERROR) << program.toStdString() << " did not finish within " << m_connection.toolTimeoutMs
                           << " ms; killed";
            process.kill();
            // Waits for the killed process to end, so that it is collected before the QProcess
            // object is destroyed.
            process.waitForFinished(m_connection.toolTimeoutMs);
            return; // the status stays 1: the operation fails
        }
        // A crashed tool's exit code means nothing.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            ECS_LOG(ERROR) << program.toStdString() << " failed (exit " << process.exitCode() << "): "
                           << process.readAllStandardError().trimmed().toStdString();
            setStatus(Failed);
            return;
        }
        setStatus(Finished);
    }

    RoutesDatabaseConnection m_connection;
    const std::string m_dumpFile = "Routes";
    const std::string m_folder = "Routes";
};

// Backs up the two trees of user-made chart data. Unlike the other file tasks it treats both as
// optional: a tree that is not there is logged at debug level and the task still finishes.
class UserChartTask : public IBackupTask {
public:
    void backup(const ApplicationPaths&, const std::string& staging) override
    {
        setStatus(Running);
        const fs::path folder = fs::path(staging) / m_folder;
        try {
            fs::create_directories(folder);
        } catch (const std::exception& failure) {
            ECS_LOG(ERROR) << "failed to backup user charts with:" << failure.what();
            setStatus(Failed);
            return;
        }
        for (const std::string& part : {m_marinerObjects, m_manualUpdates}) {
            // The try block is inside the loop so that a failure on the first tree does not keep
            // the second from being copied.
            try {
                fs::copy(fs::path(chartEngineRoot()) / part, folder / part, fs::copy_options::recursive);
            } catch (const std::exception& failure) {
                ECS_LOG(DEBUG) << failure.what();
            }
        }
        setStatus(Finished);
    }

    void restore(const ApplicationPaths&, const std::string& extracted) override
    {
        setStatus(Running);
        const fs::path folder = fs::path(extracted) / m_folder;
        if (!pathExists(folder)) {
            // A backup made without user charts leaves the console's user charts as they are.
            ECS_LOG(DEBUG) << "no " << m_folder << " in the backup";
            setStatus(Finished);
            return;
        }
        SwapSet swap;
        // Only the trees present in the backup are swapped. If neither is there, the set stays
        // empty and the task finishes without changing anything.
        for (const std::string& part : {m_marinerObjects, m_manualUpdates}) {
            if (pathExists(folder / part)) {
                swap.add(folder / part, fs::path(chartEngineRoot()) / part);
            } else {
                ECS_LOG(DEBUG) << "no " << m_folder << "/" << part << " in the backup";
            }
        }
        applySwap(swap, "failed to restore user charts with:");
    }

private:
    const std::string m_marinerObjects = "mariner_objects";
    const std::string m_manualUpdates = "manual_updates";
    const std::string m_folder = "UserCharts";
};

// Answers null for an unknown part number; asyncMakeBackup() skips such parts.
std::unique_ptr<IBackupTask> createTask(int part, const RoutesDatabaseConnection& connection)
{
    switch (part) {
    case Backup::Charts:
        return std::make_unique<ChartTask>();
    case Backup::Configuration:
        return std::make_unique<ConfigTask>();
    case Backup::RoutesDatabase:
        return std::make_unique<RoutesTask>(connection);
    case Backup::UserCharts:
        return std::make_unique<UserChartTask>();
    default:
        return nullptr;
    }
}

// True only when every task ended as Finished, so one still at NotRun or Running counts as failed.
// An empty list gives true.
bool succeeded(const std::vector<std::unique_ptr<IBackupTask>>& tasks)
{
    for (const auto& task : tasks) {
        if (task->status() != IBackupTask::Finished) {
            return false;
        }
    }
    return true;
}

} // namespace

const std::string Backup::kDataBackupsDirName = "Backups";
const QString Backup::kCurrentBackupVersion = QStringLiteral("1");

// Overrides the defaults of RoutesDatabaseConnection with the standard PostgreSQL variables that
// are set. The database name and the tool time limit keep their defaults.
RoutesDatabaseConnection RoutesDatabaseConnection::fromEnvironment()
{
    RoutesDatabaseConnection connection;
    if (qEnvironmentVariableIsSet("PGHOST")) {
        connection.host = qEnvironmentVariable("PGHOST");
    }
    bool ok = false;
    // `ok` stays false when the variable is unset or not a number; the default port is then kept,
    // as it is for zero and negative values.
    const int port = qEnvironmentVariableIntValue("PGPORT", &ok);
    if (ok && port > 0) {
        connection.port = port;
    }
    if (qEnvironmentVariableIsSet("PGUSER")) {
        connection.user = qEnvironmentVariable("PGUSER");
    }
    if (qEnvironmentVariableIsSet("PGPASSWORD")) {
        connection.password = qEnvironmentVariable("PGPASSWORD");
    }
    return connection;
}

Backup::Backup(QObject* parent) : QObject(parent), m_connection(RoutesDatabaseConnection::fromEnvironment())
{
    // Signals emitted from the make thread and the pool reach receivers on other threads through
    // queued connections, which need these types registered.
    qRegisterMetaType<velmora::ecs::Backup::BackupStatus>("velmora::ecs::Backup::BackupStatus");
    qRegisterMetaType<QFileInfo>("QFileInfo");
}

// All jobs capture `this`, so none may outlive the object. Clearing the flag first makes a running
// search stop at its next check; an export is waited for until its copy is done.
Backup::~Backup()
{
    m_searching.exchange(false);
    joinMakeJob();
    m_poolJobs.waitForAll();
}

void Backup::joinMakeJob()
{
    if (!m_makeThread.joinable()) {
        return;
    }
    // The job's signals may wait on this thread (blocking-queued receivers): keep delivering
    // them until it has ended.
    const bool ownThreadHasEvents = QCoreApplication::instance() != nullptr && QThread::currentThread() == thread();
    // In the object's own thread the loop alternates between a wait of at most 20 ms and event
    // delivery. Elsewhere, or without an application object, it only waits, in slices of one
    // second.
    while (m_makeDone.valid() && m_makeDone.wait_for(std::chrono::milliseconds(ownThreadHasEvents ? 20 : 1000)) !=
                                     std::future_status::ready) {
        if (ownThreadHasEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    m_makeThread.join();
}

// Must be called before a backup can be made, restored or deleted: those methods check m_ready and
// do nothing without it.
void Backup::setApplicationPaths(const application_settings::ApplicationPaths& paths)
{
    m_paths = paths;
    m_ready = true;
}

// Takes effect for the next job. Each make or restore copies the connection under the same lock
// and then works on its copy.
void Backup::setDatabaseConnection(const RoutesDatabaseConnection& connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connection = connection;
}

void Backup::setTimeSource(utils::TimeSource* timeSource)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeSource = timeSource;
}

// A job started at 10:15:30 UTC gets a name beginning with 101530-, followed by day, month and
// year, then _1.tar. restoreBackup() reads the version from behind the underscore, so the name
// must contain exactly one.
QString Backup::archiveNameFor(const QDateTime& utcTime)
{
    return QStringLiteral("%1_%2.tar")
        .arg(utcTime.toUTC().toString(QStringLiteral("hhmmss-ddMMyyyy")), kCurrentBackupVersion);
}

// True means the job was started, not that it succeeded; the outcome arrives through
// backupStatusChanged. False means the paths are not set or a make is already running.
bool Backup::makeBackup(const std::vector<BackupData>& parts)
{
    // The order matters: m_ready is tested first, so a call that comes too early does not set the
    // flag and block later ones. The exchange tests and claims the flag in one step, so of two
    // simultaneous callers only one gets through.
    if (!m_ready || m_inProgress.exchange(true)) {
        return false;
    }
    joinMakeJob(); // the previous job cleared the flag as its last step
    QDateTime start;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        start = (m_timeSource != nullptr ? m_timeSource->now() : utils::TimeSource::system().now()).toUTC();
    }
    auto done = std::make_shared<std::promise<void>>();
    m_makeDone = done->get_future();
    m_makeThread = std::thread([this, parts, start, done] {
        asyncMakeBackup(parts, start);
        // Set after everything else in the job, so once joinMakeJob() sees the future ready, the
        // join has next to nothing left to wait for.
        done->set_value();
    });
    return true;
}

void Backup::asyncMakeBackup(std::vector<BackupData> parts, QDateTime startUtc)
{
    prctl(PR_SET_NAME, "Backup make", 0, 0, 0);
    emit backupStatusChanged(Started);
    // The flag is cleared last, so that no new make starts while this one still reports.
    auto fail = [this] {
        emit backupStatusChanged(Failed);
        m_inProgress.exchange(false);
    };

    const QString backupsDir = QString::fromStdString(m_paths[kDataDirIndex]) + "/" +
                               QString::fromStdString(kDataBackupsDirName) + "/";
    RoutesDatabaseConnection connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = m_connection;
    }
    std::vector<std::unique_ptr<IBackupTask>> tasks;
    for (BackupData part : parts) {
        // Parts without a task are skipped. A part should be listed only once: the copies do not
        // overwrite, so a second Charts task would meet files that are already staged and fail.
        if (auto task = createTask(part, connection)) {
            tasks.push_back(std::move(task));
        }
    }

    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/ecs-backup-XXXXXX"));
    if (!staging.isValid()) {
        ECS_LOG(ERROR) << "Failed to create temp backup dir:" << staging.errorString().toStdString();
        fail();
        return;
    }
    const std::string stagingPath = QFile::encodeName(staging.path()).toStdString();
    // All tasks run even when an earlier one failed; the result is judged once, afterwards.
    for (const auto& task : tasks) {
        task->backup(m_paths, stagingPath);
    }
    if (!succeeded(tasks)) {
        tasks.clear();
        // Removed explicitly so that a failure can be logged; the destructor of QTemporaryDir
        // would otherwise do it silently.
        if (!staging.remove()) {
            ECS_LOG(ERROR) << "Failed to remove tmp dir:" << staging.path().toStdString();
        }
        fail();
        return;
    }

    try {
        fs::create_directories(fs::path(backupsDir.toStdString()));
    } catch (const std::exception& failure) {
        ECS_LOG(ERROR) << "Failed to create backup dir:" << failure.what();
        fail();
        return;
    }
    // A job killed half-way leaves its partial file; it is never taken for a backup.
    QDir folder(backupsDir);
    // The names begin with a dot, so they are listed only with QDir::Hidden. No other make can own
    // such a file now, because m_inProgress is held.
    for (const QString& stale : folder.entryList({QStringLiteral(".*") + kPartialSuffix}, QDir::Files | QDir::Hidden)) {
        QFile::remove(folder.filePath(stale));
    }
    QString name = archiveNameFor(startUtc);
    // Avoids an existing backup by moving the time in the name forward: if the name for 10:15:30
    // is taken, 10:15:31 is tried next. The name can therefore be slightly later than the real
    // start.
    while (QFileInfo::exists(folder.filePath(name))) {
        startUtc = startUtc.addSecs(1);
        name = archiveNameFor(startUtc);
    }
    const QString finalPath = folder.filePath(name);
    // Lies in the same folder, so that the final rename needs no copying. The .tar ending is
    // dropped as well, because searchJob() reports any file with .tar in its name, hidden ones
    // included.
    const QString partialPath = folder.filePath("." + QFileInfo(name).completeBaseName() + kPartialSuffix);

    Archiver archiver;
    // The archive is gzip-compressed although its name ends in plain .tar. Reading is not
    // affected, since Archiver opens archives with every filter.
    const int result = archiver.archiveDirectory(staging.path().toStdWString(), partialPath.toStdWString(), true, {});
    if (!staging.remove()) {
        ECS_LOG(ERROR) << "Failed to remove tmp dir:" << staging.path().toStdString();
    }
    // The final name appears only after the archive was written completely, so an unfinished file
    // is never found under it. On failure the partial file is deleted.
    if (result != 0 || !QFile::rename(partialPath, finalPath)) {
        if (result != 0) {
            ECS_LOG(ERROR) << "Failed to write backup archive: " << archiver.lastResult().message;
        }
        QFile::remove(partialPath);
        fail();
        return;
    }
    emit backupStatusChanged(Finished);
    emit backupFound(QFileInfo(finalPath));
    m_inProgress.exchange(false);
}

// Blocks the calling thread until all parts are done. Without application paths it returns without
// a signal; otherwise every outcome is reported through restoreStatusChanged.
void Backup::restoreBackup(const QString& path)
{
    if (!m_ready) {
        return;
    }
    if (!QFile::exists(path)) {
        ECS_LOG(ERROR) << "Backup file not exist";
        emit restoreStatusChanged(Failed);
        return;
    }
    if (m_inProgress.load()) {
        ECS_LOG(ERROR) << "Restore refused while a backup is being made";
        emit restoreStatusChanged(Failed);
        return;
    }
    emit restoreStatusChanged(Started);
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char('_'), Qt::KeepEmptyParts);
    // A name such as 101530-..._1.tar splits into two pieces, and the second, 1.tar, becomes
    // version 1. A renamed file with no underscore, or with more than one, is refused here.
    if (parts.size() != 2) {
        emit restoreStatusChanged(Failed);
        return;
    }
    QString versionText = parts.at(1);
    versionText.remove(QStringLiteral(".tar"));
    bool isNumber = false;
    const uint version = versionText.toUInt(&isNumber);
    // Older versions are accepted and newer ones refused, before anything is unpacked. Text that
    // is not a number ends here too.
    if (!isNumber || version > kCurrentBackupVersion.toUInt()) {
        ECS_LOG(ERROR) << "Restore failed backup version newer that system";
        emit restoreStatusChanged(Failed);
        return;
    }
    try {
        // A new directory for each restore, as extractArchive() expects. It is deleted when the
        // try block is left, on every path, so the tasks must have copied what they need by then.
        QTemporaryDir extraction(QDir::tempPath() + QStringLiteral("/ecs-restore-XXXXXX"));
        if (!extraction.isValid()) {
            ECS_LOG(ERROR) << "Failed to extract backup archive";
            emit restoreStatusChanged(Failed);
            return;
        }
        Archiver archiver;
        // Any result other than 0, even a warning, ends the restore before live data is touched.
        if (archiver.extractArchive(path.toStdWString(), extraction.path().toStdWString(), {}) != 0) {
            ECS_LOG(ERROR) << "Failed to extract backup archive: " << archiver.lastResult().message;
            emit restoreStatusChanged(Failed);
            return;
        }
        RoutesDatabaseConnection connection;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            connection = m_connection;
        }
        const std::string extracted = QFile::encodeName(extraction.path()).toStdString() + "/";
        std::vector<std::unique_ptr<IBackupTask>> tasks;
        for (int part : {Charts, Configuration, RoutesDatabase, UserCharts}) {
            tasks.push_back(createTask(part, connection));
        }
        // Tasks run one after the other and a failure does not stop the rest. Failed therefore
        // means that at least one part was not restored, while others may have been.
        for (const auto& task : tasks) {
            task->restore(m_paths, extracted);
        }
        emit restoreStatusChanged(succeeded(tasks) ? Finished : Failed);
    } catch (const std::exception& failure) {
        ECS_LOG(ERROR) << "failed to restore backup:" << failure.what();
        emit restoreStatusChanged(Failed);
    }
}

bool Backup::deleteBackup(const QString& path)
{
    if (!m_ready || !QFile::exists(path)) {
        return false;
    }
    return QFile::remove(path);
}

// True only means that the copy was queued; its outcome comes through exportStatusChanged. False
// means that the source or the target directory does not exist, and then no signal is sent.
bool Backup::exportBackup(const QString& source, const QString& targetDirectory)
{
    if (!QFileInfo::exists(source) || !QDir(targetDirectory).exists()) {
        return false;
    }
    const QString destination = targetDirectory + "/" + QFileInfo(source).fileName();
    m_poolJobs.start([this, source, destination] {
        emit exportStatusChanged(Started);
        // QFile::copy does not overwrite, so a file of the same name in the target directory makes
        // the export fail and stays unchanged.
        emit exportStatusChanged(QFile::copy(source, destination) ? Finished : Failed);
    });
    return true;
}

bool Backup::startSearchBackup()
{
    // Answers false while a search is still marked as running; the flag is also what the job polls
    // to know whether to go on.
    if (m_searching.exchange(true)) {
        return false;
    }
    const QStringList roots{QString::fromStdString(m_paths[kDataDirIndex]) + "/" +
                                QString::fromStdString(kDataBackupsDirName) + "/",
                            systemPath(QStringLiteral("/media"))};
    m_poolJobs.start([this, roots] { searchJob(roots); });
    return true;
}

// Walks each root with all its subdirectories and emits backupFound for every match as it goes.
// Directory links are not followed, and a root that does not exist yields nothing.
void Backup::searchJob(QStringList roots)
{
    emit searchStatusChanged(Started);
    try {
        for (const QString& root : roots) {
            if (!m_searching.load()) {
                break;
            }
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                if (!m_searching.load()) {
                    // Leaves only the current root; the same check at the top of the outer loop
                    // then ends the search. A stopped search still reports Finished.
                    break;
                }
                const QString path = it.next();
                const QFileInfo info = it.fileInfo();
                // Matched anywhere in the path, because systemPath() decides what the media root
                // looks like. Files below such mounts are passed over.
                if (info.isDir() || path.contains(QStringLiteral("/media/mmcblk"))) {
                    continue;
                }
                // Looks at the name only, not at the content. Since .tar may stand anywhere in the
                // name and in any case, backup.TAR and backup.tar.gz match too.
                if (info.fileName().contains(QStringLiteral(".tar"), Qt::CaseInsensitive)) {
                    emit backupFound(info);
                }
            }
        }
    } catch (const std::exception&) {
        m_searching.exchange(false);
        emit searchStatusChanged(Failed);
        return;
    }
    m_searching.exchange(false);
    emit searchStatusChanged(Finished);
}

// Only asks for the stop and returns at once; the job notices at its next entry and then reports
// its end itself.
void Backup::stopSearchBackup()
{
    m_searching.exchange(false);
}

} // namespace velmora::ecs
