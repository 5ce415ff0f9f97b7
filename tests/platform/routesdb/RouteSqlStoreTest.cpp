#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "PostgresServer.h"
#include "RouteFixtures.h"
#include "logger/LoggerStandIn.h"
#include "routesdb/RoutesStandIn.h"

using platform::LoggerStandIn;
using platform::RoutesDbLocation;
using platform::RoutesDbOperation;
using platform::RoutesStandIn;
using namespace routesdb_test;

namespace {

enum class Backend { Sqlite, Postgres };

// One server for the whole run; each test has a database of its own on it.
PostgresServer* sharedServer(QString& error)
{
    static std::unique_ptr<PostgresServer> server;
    static QString startError;
    // The start is attempted once per run. After a failure, later calls return null with the saved
    // error at once instead of trying again for each test.
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto candidate = std::make_unique<PostgresServer>();
        // Only a started server is moved into the static pointer; a failed candidate is destroyed
        // at the end of the block, so null means that there is no server.
        if (candidate->start(startError)) {
            server = std::move(candidate);
        }
    }
    error = startError;
    return server.get();
}

// A test's local stores are destroyed before the fixture and its temporary directory, so the
// SQLite file is no longer in use by them when the directory is removed.
class RouteSqlStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        logger = std::make_shared<LoggerStandIn>();
        if (GetParam() == Backend::Sqlite) {
            location = RoutesStandIn::defaultLocation(root.path());
            return;
        }
        // A missing package skips the test, but an installed server that does not start fails it.
        // Both leave SetUp early, and the test body does not run.
        if (!PostgresServer::packageInstalled()) {
            GTEST_SKIP() << "postgresql-15 is not installed: the PostgreSQL runs of the routes store are skipped";
        }
        QString error;
        PostgresServer* server = sharedServer(error);
        ASSERT_NE(server, nullptr) << "the PostgreSQL server did not start: " << error.toStdString();
        // The counter lasts for the whole process, giving routes_db_1, routes_db_2 and so on, so
        // no test finds the routes of another on the shared server.
        static int counter = 0;
        const QString database = QStringLiteral("routes_db_%1").arg(++counter);
        ASSERT_TRUE(server->createDatabase(database, error)) << error.toStdString();
        ASSERT_TRUE(RoutesDbLocation::parsePostgres(server->url(database), location, error)) << error.toStdString();
    }

    std::shared_ptr<RoutesStandIn> open() { return std::make_shared<RoutesStandIn>(location, logger); }
    static std::shared_ptr<IRoutesDb> db(const std::shared_ptr<RoutesStandIn>& routes)
    {
        return routes->getRoutesDatabaseManager()->getRoutesDb().lock();
    }

    QTemporaryDir root;
    std::shared_ptr<LoggerStandIn> logger;
    RoutesDbLocation location;
};

TEST_P(RouteSqlStoreTest, EveryFieldSurvivesANewStandInOverTheSameDatabaseInStoredOrder)
{
    // The dash and the Cyrillic letters lie outside Latin-1, so a wrong text encoding in either
    // backend shows up in the name.
    Route full = fullRoute(L"1700000300", L"Kiel – Гётеборг");
    Route two = twoWaypointRoute(L"1700000100");
    Route editCopy;
    editCopy.uid = L"EditableRoute_1700000200";
    editCopy.name = L"New route";
    editCopy.etd = 1700000000; // the editor's working copy: no waypoint yet
    editCopy.checkSettings.filters[TRAFFIC_SEPARATION_ZONE] = false;
    {
        auto routes = open();
        auto store = db(routes);
        ASSERT_TRUE(store->addRoute(full));
        ASSERT_TRUE(store->addRoute(two));
        ASSERT_TRUE(store->addRoute(editCopy));
        ASSERT_TRUE(store->setRouteCheckStatus(L"1700000100", 4));
    }
    // The status was changed in the store after the add, so the expected copy has to follow before
    // the comparison.
    two.checkStatus = 4;

    auto routes = open();
    auto store = db(routes);
    std::vector<std::wstring> uids;
    ASSERT_TRUE(store->getRouteIds(uids));
    // The expected order is that of the adds. Sorting by uid would put 1700000100 before
    // 1700000300 and fail.
    EXPECT_EQ(uids, (std::vector<std::wstring>{full.uid, two.uid, editCopy.uid}));
    for (const Route* expected : {&full, &two, &editCopy}) {
        SCOPED_TRACE(text(expected->uid));
        Route actual;
        ASSERT_TRUE(store->getRoute(expected->uid, actual));
        expectSameRoute(*expected, actual);
    }
}

TEST_P(RouteSqlStoreTest, ValuesThatRtzCannotHoldAreStoredAllTheSame)
{
    Route odd = fullRoute(L"77");
    odd.waypoints[0].turnRadius = 12.5;   // beyond every RTZ limit
    odd.waypoints[1].xtdPort = 15.0;
    // NaN has to come back as NaN, not as zero; sameNumber accepts the pair.
    odd.waypoints[1].xtdStbd = std::nan("");
    odd.waypoints[1].plannedSpeed = -1.0;
    odd.waypoints[2].legGeometry = 7;
    // Both numbers are outside the valid ranges, which is why at is used and not the constructor.
    odd.waypoints[2].position = at(91.5, 200.0);
    odd.waypoints[3].position = QGeoCoordinate(); // not set
    odd.waypoints[3].stayTime = -30;
    odd.waypoints[0].id = 17;
    // Two waypoints of one route share the id 17, so a waypoint's id cannot serve as a unique key
    // within its route, and the order must come from elsewhere.
    odd.waypoints[1].id = 17;
    odd.waypoints[0].name = L"tab\tline\nbell\a";
    odd.name = L"a/../b";
    odd.version = -3;
    odd.etd = -5000000000000; // before the year 1
    // An empty set of filters must be read back as empty, not filled up with defaults.
    odd.checkSettings.filters.clear();
    {
        auto routes = open();
        ASSERT_TRUE(db(routes)->addRoute(odd));
    }
    auto routes = open();
    Route actual;
    ASSERT_TRUE(db(routes)->getRoute(L"77", actual));
    expectSameRoute(odd, actual);
}

TEST_P(RouteSqlStoreTest, AnExistingUidIsRefusedAndTheStoredRouteKept)
{
    auto routes = open();
    auto store = db(routes);
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"5", L"First")));
    // An add never overwrites here; replaceRoute is the call that does. The name read afterwards
    // shows that the first route stayed.
    EXPECT_FALSE(store->addRoute(fullRoute(L"5", L"Second")));
    Route stored;
    ASSERT_TRUE(store->getRoute(L"5", stored));
    EXPECT_EQ(stored.name, L"First");
    EXPECT_TRUE(logger->contains("refused to add route uid:5: the uid exists"));
}

TEST_P(RouteSqlStoreTest, DeleteStatusAndResetChangeTheStoreAndAnswerFalseForUnknownUids)
{
    auto routes = open();
    auto store = db(routes);
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"1")));
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"2")));
    EXPECT_TRUE(store->setRouteCheckStatus(L"1", 2));
    EXPECT_TRUE(store->setRouteCheckStatus(L"2", 3));
    // The uid is known, so it is the value 5 that is refused, while 4 is accepted in other tests.
    // The status read below is still 3.
    EXPECT_FALSE(store->setRouteCheckStatus(L"2", 5));
    EXPECT_FALSE(store->setRouteCheckStatus(L"9", 1));
    Route route;
    ASSERT_TRUE(store->getRoute(L"2", route));
    EXPECT_EQ(route.checkStatus, 3);

    EXPECT_TRUE(store->resetAllRouteCheckStatus());
    for (const wchar_t* uid : {L"1", L"2"}) {
        ASSERT_TRUE(store->getRoute(uid, route));
        EXPECT_EQ(route.checkStatus, 0);
    }

    EXPECT_TRUE(store->deleteRoute(L"1"));
    // The first delete made the uid unknown, so the second answers false.
    EXPECT_FALSE(store->deleteRoute(L"1"));
    EXPECT_FALSE(store->getRoute(L"1", route));
    std::vector<std::wstring> uids;
    ASSERT_TRUE(store->getRouteIds(uids));
    EXPECT_EQ(uids, std::vector<std::wstring>{L"2"});
    // Added again, the route goes to the end of the load order.
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"1")));
    // The vector still holds "2" from the previous call. The expected two entries show that
    // getRouteIds replaces the contents; appending would give "2", "2", "1".
    ASSERT_TRUE(store->getRouteIds(uids));
    EXPECT_EQ(uids, (std::vector<std::wstring>{L"2", L"1"}));
}

TEST_P(RouteSqlStoreTest, ASpoiltStoredTextIsLoggedWithUidDatabaseAndReasonAndTheOthersStillLoad)
{
    {
        auto routes = open();
        ASSERT_TRUE(routes->seed(twoWaypointRoute(L"10")));
        ASSERT_TRUE(routes->seed(twoWaypointRoute(L"11")));
        // Only route 10 is damaged, after both were stored; route 11 shows that one unreadable
        // route does not stop the others from loading.
        ASSERT_TRUE(routes->corrupt(QStringLiteral("10")));
    }
    auto routes = open();
    Route route;
    EXPECT_FALSE(db(routes)->getRoute(L"10", route));
    EXPECT_TRUE(db(routes)->getRoute(L"11", route));
    // The expected text stops before the reason, so the test does not depend on its wording.
    const std::string expected = "stored route uid:10 in " + location.description().toStdString() + " does not parse: ";
    EXPECT_TRUE(logger->contains(expected)) << expected;
    EXPECT_EQ(logger->count("does not parse"), 1);
    // The log names the database, so every line is checked for the server's password, which must
    // not appear in it.
    for (const auto& line : logger->lines()) {
        EXPECT_EQ(line.text.find(PostgresServer::kPassword), std::string::npos) << line.text;
    }
}

TEST_P(RouteSqlStoreTest, AFailedOperationChangesNothing)
{
    auto routes = open();
    auto store = db(routes);
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"1")));
    ASSERT_TRUE(store->setRouteCheckStatus(L"1", 4));
    // Each failure is armed just before the call it is meant for, and that call must answer false.
    // In the end route 2 is absent, route 1 is still there and its status is 4, not the 0 of a
    // reset.
    routes->failNext(RoutesDbOperation::AddRoute);
    EXPECT_FALSE(store->addRoute(twoWaypointRoute(L"2")));
    routes->failNext(RoutesDbOperation::ResetAllRouteCheckStatus);
    EXPECT_FALSE(store->resetAllRouteCheckStatus());
    routes->failNext(RoutesDbOperation::DeleteRoute);
    EXPECT_FALSE(store->deleteRoute(L"1"));
    std::vector<std::wstring> uids;
    ASSERT_TRUE(store->getRouteIds(uids));
    EXPECT_EQ(uids, std::vector<std::wstring>{L"1"});
    Route route;
    ASSERT_TRUE(store->getRoute(L"1", route));
    EXPECT_EQ(route.checkStatus, 4);
}

// Runs one statement on a connection of the test's own, beside the store's.
bool execBeside(const RoutesDbLocation& location, const QString& statement, QString& error)
{
    bool done = false;
    {
        // The inner scope destroys the query and the database handle before removeDatabase is
        // called; Qt warns that the connection is still in use if one of them is alive.
        const bool sqlite = location.kind == RoutesDbLocation::Kind::Sqlite;
        // The connection has a name of its own, since addDatabase replaces an existing connection
        // of the same name.
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "beside");
        if (sqlite) {
            db.setDatabaseName(location.sqlitePath);
        } else {
            // No password is set: parsePostgres refuses a URL that carries one, and the PostgreSQL
            // client library reads PGPASSWORD from the environment itself.
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.databaseName);
            db.setUserName(location.userName);
        }
        QSqlQuery query(db);
        done = db.open() && query.exec(statement);
        error = db.lastError().text() + query.lastError().text();
    }
    QSqlDatabase::removeDatabase("beside");
    return done;
}

// A replace takes the place of the stored route, or stores a route of a new uid; when any of
// its statements fails, the route stored before is there as it was.
TEST_P(RouteSqlStoreTest, ReplaceIsOneTransactionThatKeepsTheOldRouteWhenAStatementFails)
{
    auto routes = open();
    auto store = db(routes);
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"1", L"First")));
    ASSERT_TRUE(store->addRoute(twoWaypointRoute(L"2", L"Second")));
    Route next = fullRoute(L"1", L"First again");
    ASSERT_TRUE(store->replaceRoute(next));
    Route stored;
    ASSERT_TRUE(store->getRoute(L"1", stored));
    expectSameRoute(next, stored);
    ASSERT_TRUE(store->replaceRoute(twoWaypointRoute(L"3", L"Third")));
    std::vector<std::wstring> uids;
    ASSERT_TRUE(store->getRouteIds(uids));
    // A replaced route moves to the end of the load order: "1", "2" becomes "2", "1", and the new
    // uid "3" then follows.
    EXPECT_EQ(uids, (std::vector<std::wstring>{L"2", L"1", L"3"}));

    // The waypoint rows come after the delete of the old route's rows.
    QString error;
    // Both forms make the database itself reject a waypoint named "refused", so the failure comes
    // from a real statement and not from failNext. No stored waypoint has that name, so PostgreSQL
    // can add the constraint to the filled table.
    const QString refuse = GetParam() == Backend::Sqlite
        ? QStringLiteral("CREATE TRIGGER refuse_waypoint BEFORE INSERT ON waypoints WHEN NEW.name = 'refused'"
                         " BEGIN SELECT RAISE(ABORT, 'refused waypoint'); END")
        : QStringLiteral("ALTER TABLE waypoints ADD CONSTRAINT refuse_waypoint CHECK (name <> 'refused')");
    ASSERT_TRUE(execBeside(location, refuse, error)) << error.toStdString();
    Route refused = twoWaypointRoute(L"1", L"Never stored");
    // Only the second waypoint breaks the rule; the first keeps its name "WP 0", which the
    // database accepts.
    refused.waypoints[1].name = L"refused";
    EXPECT_FALSE(store->replaceRoute(refused));
    EXPECT_TRUE(logger->contains("cannot store route uid:1 in "));
    ASSERT_TRUE(store->getRoute(L"1", stored));
    expectSameRoute(next, stored);
    auto again = open();
    ASSERT_TRUE(db(again)->getRoute(L"1", stored));
    expectSameRoute(next, stored);

    routes->failNext(RoutesDbOperation::ReplaceRoute);
    EXPECT_FALSE(store->replaceRoute(twoWaypointRoute(L"2", L"Not now")));
    ASSERT_TRUE(store->getRoute(L"2", stored));
    EXPECT_EQ(stored.name, L"Second");
}

TEST_P(RouteSqlStoreTest, CallsFromSeveralThreadsAtOnceEachSeeTheWholeStore)
{
    auto routes = open();
    auto store = db(routes);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda takes its own copies of the store pointer and of t, because t changes while
        // the threads run.
        threads.emplace_back([store, t] {
            for (int i = 0; i < 10; ++i) {
                // Thread 0 uses the uids 0 to 9, thread 3 uses 300 to 309. No two threads share a
                // uid, so every add must succeed and 4 times 10 routes remain.
                const std::wstring uid = std::to_wstring(t * 100 + i);
                EXPECT_TRUE(store->addRoute(twoWaypointRoute(uid)));
                EXPECT_TRUE(store->setRouteCheckStatus(uid, 1));
                Route route;
                EXPECT_TRUE(store->getRoute(uid, route));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<std::wstring> uids;
    ASSERT_TRUE(store->getRouteIds(uids));
    EXPECT_EQ(uids.size(), 40u);
}

TEST_P(RouteSqlStoreTest, AThreadThatEndsLeavesNoConnectionBehindAndTheStoreClosesTheRest)
{
    auto routes = open();
    auto store = db(routes);
    // Qt's list of connection names covers the whole process, so the test compares with a starting
    // count. It is taken before this thread has made its first query.
    const int before = QSqlDatabase::connectionNames().size();
    std::thread([store] {
        std::vector<std::wstring> uids;
        EXPECT_TRUE(store->getRouteIds(uids));
    }).join();
    // The thread's query needed a connection, and after the join the count is back where it
    // started.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
    std::vector<std::wstring> uids;
    EXPECT_TRUE(store->getRouteIds(uids));
    // This thread's first query adds one connection, which stays open for as long as the store
    // does.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before + 1);
    // Both pointers must go: the store pointer alone would keep the database object and its
    // connections alive.
    store.reset();
    routes.reset();
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}

// The lambda supplies the last part of each test's name in place of an index. gtest requires these
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RouteSqlStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "PostgreSql";
                         });

TEST(RoutesDbLocationTest, APostgresUrlGivesItsPartsAndOneWithAPasswordIsRefused)
{
    RoutesDbLocation location;
    QString error;
    ASSERT_TRUE(RoutesDbLocation::parsePostgres(QStringLiteral("postgresql://navigator@db.ship:5433/routes_db"),
                                                location, error));
    EXPECT_EQ(location.kind, RoutesDbLocation::Kind::Postgres);
    EXPECT_EQ(location.host, QStringLiteral("db.ship"));
    EXPECT_EQ(location.port, 5433);
    EXPECT_EQ(location.userName, QStringLiteral("navigator"));
    EXPECT_EQ(location.databaseName, QStringLiteral("routes_db"));
    // The description leaves out the user name; the store's log messages carry this text.
    EXPECT_EQ(location.description(), QStringLiteral("postgresql db.ship:5433/routes_db"));
    // A password in the URL is refused, and the error text points to PGPASSWORD instead.
    EXPECT_FALSE(RoutesDbLocation::parsePostgres(QStringLiteral("postgresql://navigator:secret@db/routes_db"),
                                                 location, error));
    EXPECT_TRUE(error.contains(QStringLiteral("PGPASSWORD")));
    // This URL has a host but no database name, and the next one is a plain file path; both must
    // be refused.
    EXPECT_FALSE(RoutesDbLocation::parsePostgres(QStringLiteral("postgresql://db.ship"), location, error));
    EXPECT_FALSE(RoutesDbLocation::parsePostgres(QStringLiteral("/var/lib/routes.sqlite"), location, error));
}

TEST(RoutesStandInTest, TheDefaultDatabaseIsAnSqliteFileUnderTheConfigurationRoot)
{
    QTemporaryDir root;
    auto routes = std::make_shared<RoutesStandIn>(RoutesStandIn::defaultLocation(root.path()),
                                                  std::weak_ptr<velmora::logger::ILogger>());
    // A route is stored first, so the file has to exist by the time it is looked for.
    ASSERT_TRUE(routes->seed(twoWaypointRoute()));
    EXPECT_EQ(routes->dataDir(), root.path() + QStringLiteral("/routes_db"));
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/routes_db/routes.sqlite")));
}

} // namespace
