#pragma once

#include <QFileInfo>
#include <QObject>
#include <QString>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application_settings/ApplicationPaths.h"
#include "utils/PoolTasks.h"

namespace velmora::ecs {

namespace utils {
class TimeSource;
}

// Where the routes database server is reached. The defaults are the console's own server; the
// libpq variables PGHOST, PGPORT, PGUSER and PGPASSWORD of the module's environment override
// them. The password reaches the database tools only through their environment.
struct RoutesDatabaseConnection {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("routes_db");
    QString user = QStringLiteral("postgres");
    QString password = QStringLiteral("qd7hwz3k");
    // How long one pg_dump or pg_restore may run before it is killed.
    int toolTimeoutMs = 30000;

    static RoutesDatabaseConnection fromEnvironment();
};

// Full backups of the console's data (chart data, configuration with the sensor list, routes
// database, user charts) into gzip-compressed GNU tar archives in the data directory's
// "Backups" folder, named "hhmmss-ddMMyyyy_<version>.tar" after the UTC time of the make.
class Backup : public QObject {
    Q_OBJECT
public:
    enum BackupData : int { Charts = 0, Configuration = 1, RoutesDatabase = 2, UserCharts = 3 };
    enum BackupStatus : int { Started = 0, Finished = 1, Failed = 2 };
    Q_ENUM(BackupStatus)

    static const std::string kDataBackupsDirName;
    static const QString kCurrentBackupVersion;
    // The chart engine's installed data ("geodatabase", "enc_storage", "mariner_objects",
    // "manual_updates" lie directly in it), through systemPath().
    static constexpr const char* kChartEngineDataRoot = "/usr/share/vlm-sdk";

    explicit Backup(QObject* parent = nullptr);
    // Waits for a running make job.
    ~Backup() override;

    void setApplicationPaths(const application_settings::ApplicationPaths& paths);
    bool makeBackup(const std::vector<BackupData>& parts);
    // Runs on the calling thread; the outcome comes as restoreStatusChanged.
    void restoreBackup(const QString& path);
    bool deleteBackup(const QString& path);
    bool exportBackup(const QString& source, const QString& targetDirectory);
    bool startSearchBackup();
    void stopSearchBackup();

    bool isMakeInProgress() const { return m_inProgress.load(); }
    void setDatabaseConnection(const RoutesDatabaseConnection& connection);
    // Null gives the system clock back.
    void setTimeSource(utils::TimeSource* timeSource);

    // The archive name for a make started at `utcTime`.
    static QString archiveNameFor(const QDateTime& utcTime);

signals:
    void backupStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void restoreStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void exportStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void searchStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void backupFound(QFileInfo backup);

private:
    void asyncMakeBackup(std::vector<BackupData> parts, QDateTime startUtc);
    void searchJob(QStringList roots);
    void joinMakeJob();

    application_settings::ApplicationPaths m_paths;
    bool m_ready = false;
    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_searching{false};

    mutable std::mutex m_mutex; // the connection and the clock, read by the make job
    RoutesDatabaseConnection m_connection;
    utils::TimeSource* m_timeSource = nullptr;

    std::thread m_makeThread;
    std::future<void> m_makeDone;
    utils::PoolTasks m_poolJobs;
};

} // namespace velmora::ecs

Q_DECLARE_METATYPE(velmora::ecs::Backup::BackupStatus)
