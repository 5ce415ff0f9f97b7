// The routes part of a backup on a real PostgreSQL 15 server of the benchmark's own: 10 000
// routes of 50 waypoints each (the routes store's own tables), dumped by a whole make (the other
// parts empty) and restored from its archive. Each figure includes the archive's write or
// extraction.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Backup/Backup.h"
#include "PostgresServer.h"

using velmora::ecs::Backup;
using velmora::ecs::RoutesDatabaseConnection;

namespace {

struct Fixture {
    Fixture()
    {
        QString error;
        if (!PostgresServer::packageInstalled() || !server.start(error) || !server.createDatabase("routes_db", error)) {
            failure = "no database server: " + error.toStdString();
            return;
        }
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName("127.0.0.1");
            db.setPort(server.port());
            db.setDatabaseName("routes_db");
            db.setUserName(PostgresServer::kUser);
            db.setPassword(PostgresServer::kPassword);
            const char* const statements[] = {
                "CREATE TABLE routes (uid TEXT PRIMARY KEY, name TEXT NOT NULL, created BIGINT NOT NULL,"
                " check_status INTEGER NOT NULL, load_order BIGINT NOT NULL, rtz TEXT NOT NULL)",
                "CREATE TABLE waypoints (route_uid TEXT NOT NULL, seq INTEGER NOT NULL, id BIGINT NOT NULL,"
                " name TEXT NOT NULL, lat DOUBLE PRECISION, lon DOUBLE PRECISION, turn_radius DOUBLE PRECISION,"
                " planned_speed DOUBLE PRECISION, aux_value1 DOUBLE PRECISION, aux_value2 DOUBLE PRECISION,"
                " aux_value3 DOUBLE PRECISION, xtd_port DOUBLE PRECISION, xtd_stbd DOUBLE PRECISION,"
                " stream_up INTEGER NOT NULL, leg_geometry INTEGER NOT NULL, PRIMARY KEY (route_uid, seq))",
                "INSERT INTO routes SELECT 'route-' || r, 'Маршрут ' || r, 1700000000 + r, 0, r,"
                " repeat('<waypoint id=\"1\"><position lat=\"59.9\" lon=\"10.7\"/></waypoint>', 50)"
                " FROM generate_series(1, 10000) AS r",
                "INSERT INTO waypoints SELECT 'route-' || r, w, w, 'WP' || w, 59.0 + w * 0.01, 10.0 + r * 0.0001,"
                " 0.5, 12.0, 0, 0, 0, 0.1, 0.1, 0, 0 FROM generate_series(1, 10000) AS r, generate_series(1, 50) AS w",
            };
            bool ok = db.open();
            for (const char* statement : statements) {
                QSqlQuery query(db);
                if (ok && !query.exec(statement)) {
                    failure = query.lastError().text().toStdString();
                    ok = false;
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // The other parts are there too, empty, so that a whole backup restores.
        qputenv("ECS_SYSTEM_ROOT", QFile::encodeName(dir.filePath("system")));
        for (const char* folder : {"system/usr/share/vlm-sdk/geodatabase", "system/usr/share/vlm-sdk/enc_storage",
                                   "config/application-ecs", "data/Users"}) {
            QDir().mkpath(dir.filePath(folder));
        }
        paths[4] = dir.filePath("config").toStdString();
        paths[6] = dir.filePath("data").toStdString();
        connection.port = server.port();
        connection.user = PostgresServer::kUser;
        connection.password = PostgresServer::kPassword;
        connection.toolTimeoutMs = 600000;
    }

    PostgresServer server;
    QTemporaryDir dir;
    velmora::application_settings::ApplicationPaths paths;
    RoutesDatabaseConnection connection;
    std::string failure;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The engine's outcome of one operation, waited for off the GUI thread's loop.
struct Outcome {
    explicit Outcome(Backup& backup)
    {
        QObject::connect(&backup, &Backup::backupStatusChanged, [this](Backup::BackupStatus s) { note(s); });
        QObject::connect(&backup, &Backup::restoreStatusChanged, [this](Backup::BackupStatus s) { note(s); });
        QObject::connect(&backup, &Backup::backupFound, [this](const QFileInfo& info) {
            std::lock_guard<std::mutex> lock(mutex);
            archive = info.absoluteFilePath();
        });
    }
    void note(Backup::BackupStatus s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (s != Backup::Started) {
            status = s;
            changed.notify_all();
        }
    }
    int wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::minutes(10), [this] { return status >= 0; });
        const int result = status;
        status = -1;
        return result;
    }
    std::mutex mutex;
    std::condition_variable changed;
    int status = -1;
    QString archive;
};

QString g_archive;

void BM_DumpTenThousandRoutes(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.failure.empty()) {
        state.SkipWithError(f.failure.c_str());
        return;
    }
    for (auto _ : state) {
        Backup backup;
        backup.setDatabaseConnection(f.connection);
        backup.setApplicationPaths(f.paths);
        Outcome outcome(backup);
        backup.makeBackup({Backup::Charts, Backup::Configuration, Backup::RoutesDatabase, Backup::UserCharts});
        if (outcome.wait() != Backup::Finished) {
            state.SkipWithError("the make failed");
            return;
        }
        std::lock_guard<std::mutex> lock(outcome.mutex);
        g_archive = outcome.archive;
    }
    state.counters["archive_MB"] = QFileInfo(g_archive).size() / 1e6;
}
BENCHMARK(BM_DumpTenThousandRoutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RestoreTenThousandRoutes(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.failure.empty() || g_archive.isEmpty()) {
        state.SkipWithError("no archive to restore");
        return;
    }
    for (auto _ : state) {
        Backup backup;
        backup.setDatabaseConnection(f.connection);
        backup.setApplicationPaths(f.paths);
        Outcome outcome(backup);
        backup.restoreBackup(g_archive);
        if (outcome.wait() != Backup::Finished) {
            state.SkipWithError("the restore failed");
        }
    }
}
BENCHMARK(BM_RestoreTenThousandRoutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
