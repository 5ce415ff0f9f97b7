/*
 * Measures what a routes database holds after the process writing it was killed. For each of three
 * operations an undisturbed child first reports its statement count and duration through a pipe,
 * which gives the range of kill positions and moments. Each later child starts from a fresh copy
 * of a template database and is killed on the way; the parent then reopens the file and compares
 * it route by route with the snapshots taken before and after the undisturbed run. The kill
 * position is a global that the child inherits through the fork, so it has to be set before the
 * child starts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "ForkedChild.h"
#include "RouteFixtures.h"
#include "TestUtils.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "routesdb/RoutesStandIn.h"
#include "routesdb/RtzWriter.h"

using velmora::ecs::App;
using velmora::ecs::Routes;
using velmora::ecs::RouteSP;

namespace {

// Every child's database gets this one second as its clock, so that rows written by an import are
// the same in the undisturbed child and in the killed ones; the snapshots are compared as text.
constexpr int64_t kImportSecond = 1760000000;

// The child's plan: die when the n-th SQL statement of the operation starts, counting from 1
// (0: never). Every connection the process opens reports its statements here.
std::atomic<bool> g_counting{false};
// Set in the parent and inherited by the child; the parent puts it back to 0 after each statement
// kill, so the random kills that follow are not cut short by it.
long g_killAtStatement = 0;
long g_statements = 0;

// SQLite calls this as a statement begins to run, so a kill at statement 3 comes with two
// statements of the operation begun before it and the third not yet done. SIGKILL cannot be
// caught: no destructor, rollback or close runs in the child.
int onStatement(unsigned type, void*, void*, void*)
{
    if (type == SQLITE_TRACE_STMT && g_counting.load()) {
        ++g_statements;
        if (g_killAtStatement > 0 && g_statements == g_killAtStatement) {
            ::kill(::getpid(), SIGKILL);
        }
    }
    return 0;
}

// Runs as an SQLite extension entry point on a newly opened connection. It has to return
// SQLITE_OK, or SQLite would fail the opening of that connection.
int watchConnection(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

// What the console does to stored routes: a save of a changed route, the route editor's save
// (the working copy takes the route's place, then goes), and an import of a route file.
enum class Operation { Save, EditorSave, Import };

struct OperationCase {
    Operation operation;
    const char* name;
};

const OperationCase kOperations[] = {
    {Operation::Save, "save a changed route"},
    {Operation::EditorSave, "save an edited route"},
    {Operation::Import, "import a route file"},
};

bool run(Routes& routes, Operation operation, const QString& importFile)
{
    switch (operation) {
    case Operation::Save:
        return routes.saveRoute(QStringLiteral("r2"));
    case Operation::EditorSave: {
        RouteSP copy;
        if (!routes.getRoute(QStringLiteral("EditableRoute_r1"), copy)) {
            return false;
        }
        // A separate Route keeps the cached working copy as it is; changing the uid through the
        // pointer from getRoute would rename the entry in the cache.
        auto saved = std::make_shared<Route>(*copy);
        saved->uid = L"r1";
        saved->version += 1;
        // The working copy is deleted only after the replace has succeeded, so a refused save
        // keeps the edits. These are two changes: a kill between them leaves the new r1 beside the
        // old working copy, which the check accepts because it judges each route by itself.
        return routes.replaceRoute(saved) && routes.deleteRoute(QStringLiteral("EditableRoute_r1"));
    }
    case Operation::Import:
        return routes.importRoute(importFile, false, QStringLiteral("Imported"));
    }
    return false;
}

// Every stored route by uid: its rows in every table, as text.
using Snapshot = QMap<QString, QString>;

// A null value gets its own word, since toString() would give the same empty text for a null and
// for an empty string.
QString rowText(const QSqlQuery& query)
{
    QStringList values;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        values << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
    }
    return values.join(QLatin1Char('|'));
}

// SIGKILLs a child that changes routes through the routes store over the SQLite routes
// database, at each SQL statement of an operation and at random moments during it, and checks
// that the next open finds a sound database and every route as it was before the operation or
// as it is after it.
class RoutesKillTest : public ::testing::Test {
protected:
    // SQLite applies this to connections opened afterwards, so it is registered before the first
    // database of the suite opens; the forked children inherit it.
    static void SetUpTestSuite() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection)); }

    RoutesKillTest()
    {
        // A kill keeps what the kernel has; no power is cut. A memory-backed directory spares
        // the disk the syncs of every commit.
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                  : QDir::tempPath();
        work = std::make_unique<QTemporaryDir>(base + QStringLiteral("/routes-kill-XXXXXX"));
        root = work->path() + QStringLiteral("/root");
        QDir().mkpath(root);
        location = platform::RoutesStandIn::defaultLocation(root);
        templateFile = work->path() + QStringLiteral("/template.sqlite");
        importFile = work->path() + QStringLiteral("/Skarvholmen.rtz");
        logger = std::make_shared<platform::LoggerStandIn>();
        velmora::logger::LOG::setLogger(logger);
    }
    ~RoutesKillTest() override
    {
        App::GetInstance()->setRoutesDatabaseManager({});
        velmora::logger::LOG::setLogger({});
    }

    // r1 with its editor's working copy, r2 with every field set, r3; a route file to import.
    void prepare()
    {
        {
            platform::RoutesStandIn database(location, logger);
            Route r1 = routesdb_test::twoWaypointRoute(L"r1", L"First");
            Route copy = routesdb_test::fullRoute(L"EditableRoute_r1", L"First, edited");
            ASSERT_TRUE(database.seed(r1));
            ASSERT_TRUE(database.seed(copy));
            ASSERT_TRUE(database.seed(routesdb_test::fullRoute(L"r2", L"Second")));
            ASSERT_TRUE(database.seed(routesdb_test::twoWaypointRoute(L"r3", L"Third")));
        }
        ASSERT_TRUE(QFile::copy(location.sqlitePath, templateFile));
        QByteArray text;
        QString error;
        ASSERT_TRUE(platform::RtzWriter::write(routesdb_test::fullRoute(L"file", L"Skarvholmen"),
                                               platform::RtzVersion::V1_2, platform::RtzWriter::Purpose::Export,
                                               text, error))
            << error.toStdString();
        QFile file(importFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    void restoreTemplate()
    {
        // A journal or write-ahead log left by a killed child belongs to the old file; SQLite
        // would try to apply it to the fresh copy. The empty suffix removes the database itself,
        // since QFile::copy does not overwrite an existing file.
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")}) {
            QFile::remove(location.sqlitePath + suffix);
        }
        ASSERT_TRUE(QFile::copy(templateFile, location.sqlitePath));
    }

    // The next open: the database is checked, every listed route is read back by the store.
    Snapshot reopen()
    {
        Snapshot snapshot;
        {
            // This plain connection lives in its own block: it and its queries must be gone before
            // removeDatabase is called, and the store is opened after that. Its first read is also
            // where SQLite rolls back what a killed child left half done.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kill-check"));
            db.setDatabaseName(location.sqlitePath);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery check(db);
            EXPECT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
            EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
            const struct {
                const char* table;
                const char* uidColumn;
                const char* order;
            } tables[] = {{"routes", "uid", "uid"},
                          {"waypoints", "route_uid", "route_uid, seq"},
                          {"event_marks", "route_uid", "route_uid, waypoint_seq, seq"},
                          {"schedule", "route_uid", "route_uid, waypoint_seq"}};
            for (const auto& table : tables) {
                QSqlQuery rows(db);
                EXPECT_TRUE(rows.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table.table, table.order)));
                while (rows.next()) {
                    const QString uid = rows.value(table.uidColumn).toString();
                    snapshot[uid] += QString::fromLatin1(table.table) + QLatin1Char(':') + rowText(rows) + '\n';
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kill-check"));
        platform::RoutesStandIn database(location, logger);
        std::vector<std::wstring> uids;
        EXPECT_TRUE(database.store()->getRouteIds(uids));
        // The snapshot gains a uid from a row of any of the four tables, so a waypoint, event mark
        // or schedule row whose route is gone makes the two counts differ.
        EXPECT_EQ(uids.size(), static_cast<size_t>(snapshot.size()));
        for (const std::wstring& uid : uids) {
            Route route;
            EXPECT_TRUE(database.store()->getRoute(uid, route)) << QString::fromStdWString(uid).toStdString();
        }
        return snapshot;
    }

    // Runs the operation in a child started as the console starts, its routes loaded; `arm`
    // runs just before the operation. The child exits 0 when the operation succeeded, 1 when it
    // failed.
    ecs_test::ChildEnd runChild(Operation operation, const std::function<bool()>& arm, int reportFd = -1)
    {
        // Exit codes beside 0 and 1 tell where the child stopped: 2 when the routes were not
        // loaded or found, 4 when arming failed, 5 when the report could not be written.
        return ecs_test::runInChild([&] {
            auto database = std::make_shared<platform::RoutesStandIn>(location, logger,
                                                                      [] { return kImportSecond; });
            App::GetInstance()->setRoutesDatabaseManager(database->getRoutesDatabaseManager());
            Routes routes;
            routes.asyncLoadRoutes();
            if (!ecs_test::waitUntil([&] { return routes.getRoutes().size() == 4; }, 20000)) {
                return 2;
            }
            if (operation == Operation::Save) {
                RouteSP route;
                if (!routes.getRoute(QStringLiteral("r2"), route)) {
                    return 2;
                }
                route->name = L"Second, changed";
                // Waypoints A, B, C become B, C and a copy of A with id 99, so the save has to
                // change the rows of waypoints as well as the route's own.
                route->waypoints.push_back(route->waypoints.front());
                route->waypoints.back().id = 99;
                route->waypoints.erase(route->waypoints.begin());
            }
            g_statements = 0;
            // Counting starts after the load, so statement 1 is the first one of the operation;
            // arming comes last so that a delayed kill is timed from the operation's start.
            g_counting = true;
            if (!arm()) {
                return 4;
            }
            const auto started = std::chrono::steady_clock::now();
            const bool done = run(routes, operation, importFile);
            g_counting = false;
            const long long elapsed =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                    .count();
            if (reportFd >= 0) {
                const long long report[2] = {g_statements, elapsed};
                if (::write(reportFd, report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
                    return 5;
                }
            }
            return done ? 0 : 1;
        });
    }

    std::unique_ptr<QTemporaryDir> work;
    QString root;
    QString templateFile;
    QString importFile;
    platform::RoutesDbLocation location;
    std::shared_ptr<platform::LoggerStandIn> logger;
};

// A route absent from a snapshot reads as empty text, so absence is compared like any other state:
// the working copy may be gone if it is gone in after, and an imported route may be missing
// because it was missing in before.
std::string differences(const Snapshot& seen, const Snapshot& before, const Snapshot& after)
{
    std::string text;
    QStringList uids = seen.keys() + before.keys() + after.keys();
    uids.removeDuplicates();
    for (const QString& uid : uids) {
        const QString now = seen.value(uid);
        if (now != before.value(uid) && now != after.value(uid)) {
            text += " route " + uid.toStdString() + (now.isEmpty() ? " is missing;" : " is neither;");
        }
    }
    return text;
}

TEST_F(RoutesKillTest, EveryRouteIsAsBeforeOrAsAfterAnOperationKilledAtAnyStatementOrMoment)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    restoreTemplate();
    const Snapshot before = reopen();
    ASSERT_EQ(before.size(), 4);

    std::mt19937_64 random(20260302);
    // Shared out as 67, 67 and 66 over the three operations, because 200 / 3 leaves 2 over.
    constexpr int kRandomKills = 200;
    int statementKills = 0;
    int randomKills = 0;
    int index = 0;
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        // The operation undisturbed: the routes it leaves, its statements and its duration.
        restoreTemplate();
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        g_killAtStatement = 0;
        const ecs_test::ChildEnd clean = runChild(c.operation, [] { return true; }, pipeFds[1]);
        ::close(pipeFds[1]);
        long long report[2] = {0, 0};
        // The parent's write end is closed by now, so a child that ended without reporting gives
        // end of file here instead of a read that waits for ever.
        const bool reported = ::read(pipeFds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::close(pipeFds[0]);
        ASSERT_TRUE(clean.exitedWith(0)) << clean.describe();
        ASSERT_TRUE(reported);
        const long long statements = report[0];
        const std::chrono::nanoseconds duration(report[1]);
        ASSERT_GT(statements, 3);
        const Snapshot after = reopen();
        ASSERT_NE(after, before);

        const auto check = [&](const ecs_test::ChildEnd& end, const std::string& moment) {
            const Snapshot seen = reopen();
            const std::string wrong = differences(seen, before, after);
            EXPECT_TRUE(wrong.empty()) << moment << " (" << end.describe() << "):" << wrong;
            return wrong.empty();
        };

        for (long statement = 1; statement <= statements; ++statement) {
            restoreTemplate();
            g_killAtStatement = statement;
            const ecs_test::ChildEnd end = runChild(c.operation, [] { return true; });
            g_killAtStatement = 0;
            ASSERT_TRUE(end.killedBy(SIGKILL)) << "statement " << statement << ": " << end.describe();
            ++statementKills;
            ASSERT_TRUE(check(end, "killed at statement " + std::to_string(statement)));
        }

        // Random moments from the start of the operation to a little past its end.
        const int kills = kRandomKills / 3 + (index++ < kRandomKills % 3 ? 1 : 0);
        std::uniform_int_distribution<long long> moment(0, duration.count() + duration.count() / 10);
        for (int k = 0; k < kills; ++k) {
            restoreTemplate();
            const std::chrono::nanoseconds delay(moment(random));
            const ecs_test::ChildEnd end = runChild(c.operation, [delay] { return ecs_test::killAfter(delay); });
            // Delays reach a tenth past the measured duration, so the child may finish first; with
            // a duration of 1,000,000 ns they range from 0 to 1,100,000 ns.
            ASSERT_TRUE(end.killedBy(SIGKILL) || end.exitedWith(0)) << end.describe();
            ++randomKills;
            ASSERT_TRUE(check(end, "killed after " + std::to_string(delay.count()) + " ns"));
        }
    }
    EXPECT_EQ(randomKills, kRandomKills);
    EXPECT_GT(statementKills, 20);
}

} // namespace
