#include <gtest/gtest.h>

#include <atomic>

#include <QSignalSpy>
#include <QThread>

#include <array>
#include <cmath>
#include <limits>
#include <thread>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Voyage/Routes.h"
#include "chart/ChartObjectStandIn.h"
#include "components/UKC/UKCManager.h"
#include "managers/RoutesManagerStandIn.h"
#include "sdk/IScene.h"
#include "utils/PoolTasks.h"

using velmora::ecs::App;
using velmora::ecs::Routes;
using velmora::ecs::RouteSP;
using ES = velmora::ecs::settings::EcsSettings;
using VS = velmora::ecs::settings::VesselSettings;
using Results = std::vector<std::shared_ptr<WaypointCheckResult>>;

namespace {

// The waypoints run north along one meridian in steps of 0.01 degrees: three of them stand at
// 59.83, 59.84 and 59.85. With waypoints 0 the route is empty, for callers that add their own.
Route makeRoute(const std::wstring& uid, const std::wstring& name = L"route", int waypoints = 3)
{
    Route route;
    route.uid = uid;
    route.name = name;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.position = QGeoCoordinate(59.83 + 0.01 * i, 10.69);
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// Makes one result for each status, in order. Zeros are used where checkRoute is to do the
// grading, other numbers where the status is the input.
Results resultsWith(const std::vector<int>& statuses)
{
    Results results;
    for (int status : statuses) {
        auto result = std::make_shared<WaypointCheckResult>();
        result->status = status;
        results.push_back(result);
    }
    return results;
}

// An invalid QVariant leaves the attribute out altogether, which is a different case from an
// attribute whose value is not a number.
std::shared_ptr<IChartObject> hazardWithPriority(QVariant priority)
{
    platform::ChartObjectStandIn::Data data;
    data.classCode = 159;
    data.rings = {{QGeoCoordinate(59.85, 10.69)}};
    if (priority.isValid()) {
        data.attributes[56004] = priority;
    }
    return std::make_shared<platform::ChartObjectStandIn>(data);
}

// Keeps one application for the suite, with s1, s2 and s3 loaded at its start. Routes added to the
// App's store stay there afterwards, so the test that expects exactly three must run before the
// tests that add some, and later ones compare with a count taken at their own start.
class RoutesTest : public ::testing::Test {
protected:
    // The derived fixtures form suites of their own, for which this runs again; the database is
    // seeded and installed first, as the application's start loads from it.
    static void SetUpTestSuite()
    {
        db = FakeRoutesDb::create();
        for (const wchar_t* uid : {L"s1", L"s2", L"s3"}) {
            db->seed(makeRoute(uid));
        }
        road = new ecs_test::SensorRoad;
        App::GetInstance()->setRoutesDatabaseManager(db);
        road->app.start([] {
            Routes* routes = App::GetInstance()->GetRoutes();
            return routes != nullptr && routes->getRoutes().size() == 3;
        });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        // Tests install databases of their own, none at all, or mark this one as gone, and some
        // leave it so; each test therefore starts by undoing that. Calls and log lines are cleared
        // so that expectations of an empty list see just this test's.
        App::GetInstance()->setRoutesDatabaseManager(db);
        db->setDatabaseGone(false);
        db->clearCalls();
        logger()->clear();
    }

    static Routes* store() { return App::GetInstance()->GetRoutes(); }
    static platform::LoggerStandIn* logger() { return road->app.logger.get(); }
    static std::shared_ptr<platform::RoutesManagerStandIn> engineRoutes()
    {
        return road->app.sdk->sdkManager()->routesManager();
    }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static bool logged(const std::string& text) { return logger()->contains(text); }
    // The App's store with one more route, stored in the database too.
    static RouteSP addToStore(const std::wstring& uid, int waypoints = 3)
    {
        auto route = std::make_shared<Route>(makeRoute(uid, L"added", waypoints));
        EXPECT_TRUE(store()->addRoute(route));
        return route;
    }
    // A route that is not stored gives -1, which none of the statuses expected here equals, so a
    // missing route fails the comparison.
    static int storedStatus(const std::wstring& uid)
    {
        Route stored;
        return db->stored(uid, stored) ? stored.checkStatus : -1;
    }

    using FakeRoutesDb = ecs_test::FakeRoutesDb;
    static std::shared_ptr<FakeRoutesDb> db;
    static ecs_test::SensorRoad* road;
};

std::shared_ptr<ecs_test::FakeRoutesDb> RoutesTest::db;
ecs_test::SensorRoad* RoutesTest::road = nullptr;

// ---------------------------------------------------------------------------------------
// The store

TEST_F(RoutesTest, StartLoadsTheStoredRoutesInListOrder)
{
    const auto routes = store()->getRoutes();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0]->uid, L"s1");
    EXPECT_EQ(routes[1]->uid, L"s2");
    EXPECT_EQ(routes[2]->uid, L"s3");
}

// The start may announce its scenes twice; the store loads and connects its triggers once.
TEST_F(RoutesTest, ASecondInitializeChangesNothing)
{
    const size_t before = store()->getRoutes().size();
    QSignalSpy added(store(), &Routes::routeAdded);
    store()->initialize();
    // The condition stays false, so this is a plain wait of 100 ms in which a second load's
    // routeAdded could still arrive.
    ecs_test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(store()->getRoutes().size(), before);
    EXPECT_TRUE(logged("initialize() routes are already initialized"));
    QSignalSpy reset(store(), &Routes::allRoutesCheckStatusReseted);
    // One announcement gives one reset; a trigger connected twice would give two.
    emit App::GetInstance()->ukcManager()->safetyDepthChanged();
    EXPECT_EQ(reset.count(), 1);
}

// The load reads on the pool and hands every route to the GUI thread in list order; a route
// the database lists but cannot read is left out without a line.
TEST_F(RoutesTest, LoadDeliversOnTheGuiThreadInOrderAndSkipsUnreadableRoutes)
{
    auto local = FakeRoutesDb::create();
    for (int i = 0; i < 50; ++i) {
        local->seed(makeRoute(L"L" + std::to_wstring(i)));
    }
    local->setUnreadable(L"L7");
    App::GetInstance()->setRoutesDatabaseManager(local);
    Routes loader;
    std::vector<QString> added;
    std::vector<QThread*> threads;
    QObject::connect(&loader, &Routes::routeAdded, [&](const QString& uid) {
        added.push_back(uid);
        threads.push_back(QThread::currentThread());
    });
    loader.asyncLoadRoutes();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return added.size() == 49; }));
    ecs_test::waitUntil([] { return false; }, 50);
    ASSERT_EQ(added.size(), 49u);
    int expected = 0;
    // Walks two numbers side by side, leaving out the unreadable route: added[6] is L6, added[7]
    // is L8 and added[48] is L49.
    for (size_t i = 0; i < added.size(); ++i, ++expected) {
        if (expected == 7) {
            ++expected;
        }
        EXPECT_EQ(added[i], QString("L%1").arg(expected));
        EXPECT_EQ(threads[i], QCoreApplication::instance()->thread());
    }
    const auto cached = loader.getRoutes();
    ASSERT_EQ(cached.size(), 49u);
    EXPECT_EQ(cached[7]->uid, L"L8");
    // The database notes the thread of each call, which shows that reading was done away from the
    // test's own thread, the one that received the signals.
    const auto reads = local->calls("getRoute");
    ASSERT_FALSE(reads.empty());
    EXPECT_NE(reads[0].thread, std::this_thread::get_id());
    EXPECT_EQ(logger()->count("Voyage/Routes.cpp"), 0);
}

TEST_F(RoutesTest, LoadWithoutTheDatabaseIsLoggedFromTheTask)
{
    App::GetInstance()->setRoutesDatabaseManager({});
    {
        // The log line is expected as soon as the block ends, with no wait between, so the store's
        // destructor has to let its load task finish. The logged name operator()() is that of the
        // task's lambda.
        Routes loader;
        loader.asyncLoadRoutes();
    }
    EXPECT_TRUE(logged("operator()() routesDbManager is nullptr"));
    db->setDatabaseGone(true);
    App::GetInstance()->setRoutesDatabaseManager(db);
    {
        Routes loader;
        loader.asyncLoadRoutes();
    }
    EXPECT_TRUE(logged("operator()() routesDb is nullptr"));
}

TEST_F(RoutesTest, GetRouteFindsTheFirstOfDuplicatesAndLeavesTheOutputOnAMiss)
{
    auto local = FakeRoutesDb::create();
    local->seed(makeRoute(L"dup", L"first"));
    local->seed(makeRoute(L"other"));
    local->seed(makeRoute(L"dup", L"second"));
    App::GetInstance()->setRoutesDatabaseManager(local);
    Routes loader;
    loader.asyncLoadRoutes();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return loader.getRoutes().size() == 3; }));

    RouteSP found;
    ASSERT_TRUE(loader.getRoute("dup", found));
    EXPECT_EQ(found->name, L"first");
    EXPECT_EQ(found, loader.getRoutes()[0]);

    // Starts out non-null, so a miss that cleared or replaced the output would show. The uids
    // tried include a shortened one and one with a trailing blank: only an exact match counts.
    RouteSP untouched = std::make_shared<Route>();
    const RouteSP before = untouched;
    EXPECT_FALSE(loader.getRoute("missing", untouched));
    EXPECT_FALSE(loader.getRoute("du", untouched));
    EXPECT_FALSE(loader.getRoute("dup ", untouched));
    EXPECT_EQ(untouched, before);
    EXPECT_TRUE(logger()->lines().empty());
}

// Lookups go through an index by uid, which must follow deletes, duplicates and a uid changed
// through a route's pointer as the cache itself does.
TEST_F(RoutesTest, GetRouteFollowsDeletesDuplicatesAndUidsChangedThroughThePointer)
{
    auto local = FakeRoutesDb::create();
    local->seed(makeRoute(L"dup", L"first"));
    local->seed(makeRoute(L"moved"));
    local->seed(makeRoute(L"dup", L"second"));
    App::GetInstance()->setRoutesDatabaseManager(local);
    Routes loader;
    loader.asyncLoadRoutes();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return loader.getRoutes().size() == 3; }));

    RouteSP found;
    ASSERT_TRUE(loader.getRoute("moved", found));
    // The index was built under the old uid. A lookup of moved has to notice that the entry no
    // longer carries it, and a lookup of renamed has to find a route the index may not list yet.
    found->uid = L"renamed";
    RouteSP again;
    EXPECT_FALSE(loader.getRoute("moved", again));
    EXPECT_FALSE(again);
    ASSERT_TRUE(loader.getRoute("renamed", again));
    EXPECT_EQ(again, found);

    // The first of the duplicates goes: the other one is found, then none.
    const RouteSP second = loader.getRoutes()[2];
    ASSERT_TRUE(loader.deleteRoute("dup"));
    ASSERT_TRUE(loader.getRoute("dup", found));
    EXPECT_EQ(found, second);
    ASSERT_TRUE(loader.deleteRoute("dup"));
    RouteSP none;
    EXPECT_FALSE(loader.getRoute("dup", none));
    ASSERT_EQ(loader.getRoutes().size(), 1u);
    EXPECT_EQ(loader.getRoutes()[0]->uid, L"renamed");
}

// Callers iterate what they were given while the cache goes on changing.
TEST_F(RoutesTest, GetRoutesHandsOutACopyOfTheCache)
{
    // A store made in a test starts empty, as it loads when told to, but its writes go to the
    // suite's database.
    Routes local;
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"copy1"))));
    auto copy = local.getRoutes();
    copy.clear();
    EXPECT_EQ(local.getRoutes().size(), 1u);
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"copy2"))));
    EXPECT_TRUE(copy.empty());
}

TEST_F(RoutesTest, AddRouteStoresCachesAndSignalsOrRefusesWithoutChange)
{
    Routes local;
    QSignalSpy added(&local, &Routes::routeAdded);
    auto route = std::make_shared<Route>(makeRoute(L"a1", L"Alpha"));
    ASSERT_TRUE(local.addRoute(route));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "a1");
    RouteSP cached;
    ASSERT_TRUE(local.getRoute("a1", cached));
    // The cache keeps the caller's object itself, not a copy; the tests below change a route
    // through this pointer and then save it by uid.
    EXPECT_EQ(cached, route);
    Route stored;
    ASSERT_TRUE(db->stored(L"a1", stored));
    EXPECT_EQ(stored.name, L"Alpha");

    // The database refuses a uid it holds.
    auto again = std::make_shared<Route>(makeRoute(L"a1", L"Beta"));
    // A refusal by the database must leave no trace in the store: no signal and no second entry
    // under the uid.
    EXPECT_FALSE(local.addRoute(again));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(local.getRoutes().size(), 1u);
    EXPECT_EQ(again->name, L"Beta");
    EXPECT_FALSE(local.addRoute(nullptr));
}

TEST_F(RoutesTest, DeleteRouteOfAUidOnlyTheDatabaseHoldsSignalsAndKeepsTheCache)
{
    Routes local;
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"d1"))));
    // Seeded straight into the database, so this store has no entry for d2; the delete still
    // succeeds and is announced, because the database decides the answer.
    db->seed(makeRoute(L"d2"));
    QSignalSpy deleted(&local, &Routes::routeDeleted);
    EXPECT_TRUE(local.deleteRoute("d2"));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), "d2");
    ASSERT_EQ(local.getRoutes().size(), 1u);
    Route stored;
    EXPECT_FALSE(db->stored(L"d2", stored));

    EXPECT_TRUE(local.deleteRoute("d1"));
    EXPECT_TRUE(local.getRoutes().empty());
    EXPECT_EQ(deleted.count(), 2);

    // Arms a refusal of the next deleteRoute call; the addRoute in between is a different call and
    // goes through. After the refusal the route stays cached and no signal is sent.
    db->failNext("deleteRoute");
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"d3"))));
    EXPECT_FALSE(local.deleteRoute("d3"));
    EXPECT_TRUE(logged("deleteRoute() failed to delete route"));
    EXPECT_EQ(local.getRoutes().size(), 1u);
    EXPECT_EQ(deleted.count(), 2);
}

TEST_F(RoutesTest, SaveRouteOfAnUnknownUidTouchesNoDatabase)
{
    Routes local;
    EXPECT_FALSE(local.saveRoute("nowhere"));
    EXPECT_TRUE(logged("saveRoute() failed to get route"));
    // The lookup in the cache comes first, so a uid unknown to it ends the save before any
    // database call, even a read.
    EXPECT_TRUE(db->calls().empty());
}

TEST_F(RoutesTest, SaveRouteWritesTheCachedRouteWithoutSignals)
{
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"v1", L"old"));
    ASSERT_TRUE(local.addRoute(route));
    QSignalSpy added(&local, &Routes::routeAdded);
    QSignalSpy deleted(&local, &Routes::routeDeleted);
    // The edit is made on the cached object; saveRoute is given the uid and writes what the cache
    // holds at that moment.
    route->name = L"new";
    route->waypoints.pop_back();
    EXPECT_TRUE(local.saveRoute("v1"));
    Route stored;
    ASSERT_TRUE(db->stored(L"v1", stored));
    EXPECT_EQ(stored.name, L"new");
    EXPECT_EQ(stored.waypoints.size(), 2u);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(local.getRoutes().size(), 1u);
}

// The database replaces the route in one call: a refusal leaves the stored route as it was,
// and no delete ever runs on its own.
TEST_F(RoutesTest, SaveRouteReplacesInOneCallAndARefusalKeepsTheStoredRoute)
{
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"k1", L"kept"));
    ASSERT_TRUE(local.addRoute(route));
    route->name = L"changed";
    // Drops the addRoute call that set up the test, so the empty addRoute list below speaks of the
    // save alone.
    db->clearCalls();
    db->failNext("replaceRoute");
    EXPECT_FALSE(local.saveRoute("k1"));
    EXPECT_TRUE(logged("saveRoute() failed to save route uid:k1"));
    Route stored;
    ASSERT_TRUE(db->stored(L"k1", stored));
    EXPECT_EQ(stored.name, L"kept");
    EXPECT_EQ(stored.waypoints.size(), 3u);
    EXPECT_TRUE(db->calls("deleteRoute").empty());
    EXPECT_TRUE(db->calls("addRoute").empty());
    EXPECT_EQ(db->calls("replaceRoute").size(), 1u);
}

// The route editor's replace: the database in one call, and for the listeners what a delete
// and an add would show.
TEST_F(RoutesTest, ReplaceRouteSignalsDeletedThenAddedAndMovesTheRouteToTheEnd)
{
    Routes local;
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"e1", L"old"))));
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"e2"))));
    std::vector<QString> heard;
    QObject::connect(&local, &Routes::routeDeleted, [&heard](const QString& uid) { heard.push_back("-" + uid); });
    QObject::connect(&local, &Routes::routeAdded, [&heard](const QString& uid) { heard.push_back("+" + uid); });
    auto next = std::make_shared<Route>(makeRoute(L"e1", L"new", 2));
    db->clearCalls();
    // The cache [e1, e2] becomes [e2, new e1], and the listeners hear of the delete before the
    // add; in the other order, a listener that drops a route on delete would lose the new one.
    EXPECT_TRUE(local.replaceRoute(next));
    EXPECT_EQ(heard, (std::vector<QString>{"-e1", "+e1"}));
    const std::vector<RouteSP> cached = local.getRoutes();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[1], next);
    Route stored;
    ASSERT_TRUE(db->stored(L"e1", stored));
    EXPECT_EQ(stored.name, L"new");
    EXPECT_EQ(db->calls("replaceRoute").size(), 1u);
    EXPECT_TRUE(db->calls("deleteRoute").empty());

    db->failNext("replaceRoute");
    // A refused replace changes nothing: no further signal, the earlier route object still last in
    // the cache, and its name still in the database.
    EXPECT_FALSE(local.replaceRoute(std::make_shared<Route>(makeRoute(L"e1", L"refused"))));
    EXPECT_TRUE(logged("replaceRoute() failed to replace route uid:e1"));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(local.getRoutes()[1], next);
    ASSERT_TRUE(db->stored(L"e1", stored));
    EXPECT_EQ(stored.name, L"new");
    ASSERT_TRUE(local.deleteRoute("e1"));
    ASSERT_TRUE(local.deleteRoute("e2"));
}

TEST_F(RoutesTest, ImportRouteCachesTheImportedRouteUnderItsNewUid)
{
    Routes local;
    db->addFile(L"/media/usb/Tarnvik.rtz", makeRoute(L"fileUid", L"Tarnvik", 4), false);
    QSignalSpy added(&local, &Routes::routeAdded);
    EXPECT_TRUE(local.importRoute("/media/usb/Tarnvik.rtz", false, "Tarnvik_copy"));
    ASSERT_EQ(added.count(), 1);
    // The uid is given during the import, so the test learns it from the signal. The name passed
    // to the call takes the place of the file's own, Tarnvik.
    const QString uid = added.at(0).at(0).toString();
    RouteSP imported;
    ASSERT_TRUE(local.getRoute(uid, imported));
    EXPECT_EQ(imported->name, L"Tarnvik_copy");
    EXPECT_EQ(imported->waypoints.size(), 4u);

    // A file the database refuses, and an import it then cannot read back.
    EXPECT_FALSE(local.importRoute("/media/usb/missing.rtz", false, QString()));
    EXPECT_TRUE(logged("importRoute() failed to import route file: /media/usb/missing.rtz"));
    // The import itself goes through, but reading the new route back is refused; the call then
    // fails and the store neither caches nor announces it.
    db->failNext("getRoute");
    EXPECT_FALSE(local.importRoute("/media/usb/Tarnvik.rtz", false, QString()));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(local.getRoutes().size(), 1u);
}

TEST_F(RoutesTest, EveryOperationFailsWithoutTheDatabase)
{
    Routes local;
    ASSERT_TRUE(local.addRoute(std::make_shared<Route>(makeRoute(L"n1"))));
    QSignalSpy added(&local, &Routes::routeAdded);
    QSignalSpy deleted(&local, &Routes::routeDeleted);
    QSignalSpy reset(&local, &Routes::allRoutesCheckStatusReseted);
    // The first round has no manager, the second a manager whose database is gone. The two are
    // logged with different words, and the name of the method called stands before them.
    for (int gone = 0; gone < 2; ++gone) {
        logger()->clear();
        if (gone == 0) {
            App::GetInstance()->setRoutesDatabaseManager({});
        } else {
            App::GetInstance()->setRoutesDatabaseManager(db);
            db->setDatabaseGone(true);
        }
        const std::string missing = gone == 0 ? "routesDbManager is nullptr" : "routesDb is nullptr";
        EXPECT_FALSE(local.addRoute(std::make_shared<Route>(makeRoute(L"n2"))));
        EXPECT_TRUE(logged("addRoute() " + missing));
        EXPECT_FALSE(local.saveRoute("n1"));
        EXPECT_TRUE(logged("saveRoute() " + missing));
        EXPECT_FALSE(local.deleteRoute("n1"));
        EXPECT_TRUE(logged("deleteRoute() " + missing));
        EXPECT_FALSE(local.importRoute("/x.rtz", false, QString()));
        EXPECT_TRUE(logged("importRoute() " + missing));
        EXPECT_FALSE(local.resetAllRoutesCheckStatus());
        EXPECT_TRUE(logged("resetAllRoutesCheckStatus() " + missing));
    }
    EXPECT_EQ(local.getRoutes().size(), 1u);
    // No count can be negative, so a sum of zero means that none of the three signals was sent.
    EXPECT_EQ(added.count() + deleted.count() + reset.count(), 0);
}

// ---------------------------------------------------------------------------------------
// Check status

TEST_F(RoutesTest, RouteStatusIsTheWorstOfAllButTheLastResult)
{
    // The last result is left out, since no leg starts at the last waypoint, and the status does
    // not fall below 1: {1, 1, 4} gives 1, {4} has nothing left and gives 1, {2, 3, 1} gives 3.
    struct Case {
        std::vector<int> statuses;
        int expected;
    };
    const Case cases[] = {
        {{4, 1, 1}, 4}, {{1, 1, 4}, 1}, {{4}, 1}, {{}, 1}, {{2, 3, 1}, 3}, {{1, 2, 0}, 2},
    };
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"st1"));
    ASSERT_TRUE(local.addRoute(route));
    for (const Case& c : cases) {
        EXPECT_TRUE(local.setRouteStatus("st1", resultsWith(c.statuses)));
        EXPECT_EQ(route->checkStatus, c.expected);
        EXPECT_EQ(storedStatus(L"st1"), c.expected);
    }
    // Null results count for nothing.
    Results withNull = resultsWith({3, 1});
    // Put in front, because a null in last place would simply be left out; the remaining {null, 3}
    // gives 3.
    withNull.insert(withNull.begin(), nullptr);
    EXPECT_TRUE(local.setRouteStatus("st1", withNull));
    EXPECT_EQ(route->checkStatus, 3);
    logger()->clear();
    // A uid unknown to the cache gives false, here without a log line, unlike saveRoute.
    EXPECT_FALSE(local.setRouteStatus("unknown", resultsWith({4, 1})));
    EXPECT_TRUE(logger()->lines().empty());
}

TEST_F(RoutesTest, RouteStatusStaysInTheCacheWhenTheDatabaseCannotTakeIt)
{
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"st2"));
    ASSERT_TRUE(local.addRoute(route));
    // Three losses in turn: a refused write, a database that is gone and a missing manager. The
    // cached status changes in each, to 4, 3 and 2; the answer is false for the missing manager
    // alone.
    db->failNext("setRouteCheckStatus");
    EXPECT_TRUE(local.setRouteStatus("st2", resultsWith({4, 1})));
    EXPECT_TRUE(logged("setRouteStatus() Failed write status to database"));
    EXPECT_EQ(route->checkStatus, 4);
    EXPECT_EQ(storedStatus(L"st2"), 0);

    db->setDatabaseGone(true);
    EXPECT_TRUE(local.setRouteStatus("st2", resultsWith({3, 1})));
    EXPECT_TRUE(logged("setRouteStatus() Failed to get routes database"));
    EXPECT_EQ(route->checkStatus, 3);

    App::GetInstance()->setRoutesDatabaseManager({});
    EXPECT_FALSE(local.setRouteStatus("st2", resultsWith({2, 1})));
    EXPECT_TRUE(logged("setRouteStatus() routesDbManager is nullptr"));
    EXPECT_EQ(route->checkStatus, 2);
}

// A check task grades on the pool: the database is written there, the cached route changes
// only when the GUI thread takes the change.
TEST_F(RoutesTest, RouteStatusFromAPoolThreadReachesTheCacheOnTheGuiThread)
{
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"st3"));
    ASSERT_TRUE(local.addRoute(route));
    bool answer = false;
    std::thread task([&] { answer = local.setRouteStatus("st3", resultsWith({4, 1})); });
    task.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(storedStatus(L"st3"), 4);
    // The thread has ended and the database holds 4, but the change for the cache waits until this
    // thread handles its events, which it has not done since.
    EXPECT_EQ(route->checkStatus, 0);
    const auto writes = db->calls("setRouteCheckStatus");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].thread, std::this_thread::get_id());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return route->checkStatus == 4; }));
}

// A grade from a check task is still on its way to the GUI thread when the GUI thread resets
// every route: the reset, written to the database after the grade, is applied after it too.
TEST_F(RoutesTest, AResetOnTheGuiThreadDoesNotOvertakeAGradeOnItsWay)
{
    Routes local;
    auto route = std::make_shared<Route>(makeRoute(L"ord1"));
    ASSERT_TRUE(local.addRoute(route));
    std::thread task([&] { local.setRouteStatus("ord1", resultsWith({4, 1})); });
    task.join();
    ASSERT_EQ(storedStatus(L"ord1"), 4);
    ASSERT_EQ(route->checkStatus, 0);
    QSignalSpy reset(&local, &Routes::allRoutesCheckStatusReseted);
    // The queue holds the grade of 4, so the cache's reset has to queue behind it: 4 and then 0.
    // Applied at once it would give 0 and then 4, with 0 in the database.
    EXPECT_TRUE(local.resetAllRoutesCheckStatus());
    EXPECT_EQ(storedStatus(L"ord1"), 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return reset.count() == 1; }));
    // Everything queued has arrived.
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(route->checkStatus, 0);
    // With nothing on its way, the GUI thread's changes apply at once.
    EXPECT_TRUE(local.setRouteStatus("ord1", resultsWith({3, 1})));
    EXPECT_EQ(route->checkStatus, 3);
}

TEST_F(RoutesTest, ResetMarksEveryRouteUncheckedOnceOrLeavesThemWhenRefused)
{
    Routes local;
    auto first = std::make_shared<Route>(makeRoute(L"r1"));
    auto second = std::make_shared<Route>(makeRoute(L"r2"));
    ASSERT_TRUE(local.addRoute(first));
    ASSERT_TRUE(local.addRoute(second));
    ASSERT_TRUE(local.setRouteStatus("r1", resultsWith({4, 1})));
    ASSERT_TRUE(local.setRouteStatus("r2", resultsWith({2, 1})));
    QSignalSpy reset(&local, &Routes::allRoutesCheckStatusReseted);

    // The refusal comes first, while the routes hold 4 and 2, so that a cache cleared too early
    // would show.
    db->failNext("resetAllRouteCheckStatus");
    EXPECT_FALSE(local.resetAllRoutesCheckStatus());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(first->checkStatus, 4);
    EXPECT_EQ(second->checkStatus, 2);
    EXPECT_EQ(storedStatus(L"r1"), 4);

    EXPECT_TRUE(local.resetAllRoutesCheckStatus());
    // One signal stands for both routes, not one for each.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(first->checkStatus, 0);
    EXPECT_EQ(second->checkStatus, 0);
    EXPECT_EQ(storedStatus(L"r1"), 0);
    EXPECT_EQ(storedStatus(L"r2"), 0);
}

// Only a change of the ship's dimensions or drift resets the checks: the safety check does
// not depend on the speed or the draught. (With UKC management on, a draught change moves the
// safety depth, which resets through its own trigger; it is off here.)
TEST_F(RoutesTest, VesselSettingsThatShapeTheCheckResetEveryRoute)
{
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
    // Lets the effects of switching the setting settle before a route is graded and the signal is
    // watched.
    ecs_test::waitUntil([] { return false; }, 50);
    auto route = addToStore(L"vs1");
    QSignalSpy reset(store(), &Routes::allRoutesCheckStatusReseted);
    struct Case {
        VS::E_VesselSettings key;
        bool resets;
    };
    const Case cases[] = {
        {VS::ECONOMIC_SPEED, false},    {VS::VESSEL_DRAUGHT_CURRENT, false}, {VS::TURN_RADIUS, false},
        {VS::MAX_DRIFT_ANGLE, true},    {VS::VESSEL_CCRP_A, true},           {VS::VESSEL_CCRP_B, true},
        {VS::VESSEL_CCRP_C, true},      {VS::VESSEL_CCRP_D, true},           {VS::VESSEL_HEIGHT_MAX, true},
        {VS::BARGE_LENGTH, true},       {VS::BARGE_WIDTH, true},             {VS::BARGE_HEIGHT_MAX, true},
    };
    for (const Case& c : cases) {
        // Graded afresh for each key, since a reset in the previous round leaves 0; the spy is
        // cleared after it.
        ASSERT_TRUE(store()->setRouteStatus("vs1", resultsWith({4, 1})));
        ASSERT_EQ(route->checkStatus, 4);
        reset.clear();
        const double value = vessel()->getSetting(c.key).toDouble();
        // Adding 1 makes sure that the value differs from the current one. Putting it back below
        // is a change too and may reset again, which the next round wipes out by grading and
        // clearing.
        vessel()->setSetting(c.key, value + 1.0, false);
        EXPECT_EQ(reset.count(), c.resets ? 1 : 0) << c.key;
        EXPECT_EQ(route->checkStatus, c.resets ? 0 : 4) << c.key;
        EXPECT_EQ(storedStatus(L"vs1"), c.resets ? 0 : 4) << c.key;
        vessel()->setSetting(c.key, value, false);
    }
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(ES::UKC_MANAGEMENT_ENABLED, true, false);
}

TEST_F(RoutesTest, ASafetyDepthChangeResetsEveryRoute)
{
    auto route = addToStore(L"sd1");
    ASSERT_TRUE(store()->setRouteStatus("sd1", resultsWith({3, 1})));
    QSignalSpy reset(store(), &Routes::allRoutesCheckStatusReseted);
    emit App::GetInstance()->ukcManager()->safetyDepthChanged();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(route->checkStatus, 0);
    EXPECT_EQ(storedStatus(L"sd1"), 0);
}

// The chart engine announces changed chart data from the dispatcher's thread: the database is
// reset there, the cache and the signal follow on the GUI thread, once.
TEST_F(RoutesTest, Event42FromTheEngineResetsEveryRouteOnce)
{
    auto route = addToStore(L"e42");
    ASSERT_TRUE(store()->setRouteStatus("e42", resultsWith({4, 1})));
    QThread* signalThread = nullptr;
    int emitted = 0;
    auto connection = QObject::connect(store(), &Routes::allRoutesCheckStatusReseted, [&] {
        ++emitted;
        // The connection has no receiver object, so the lambda runs on whichever thread emits the
        // signal, and the thread noted here is that of the emission.
        signalThread = QThread::currentThread();
    });
    db->clearCalls();
    ASSERT_TRUE(road->app.sdk->postEvent(42));
    ASSERT_TRUE(road->app.dispatcher->flush());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return emitted == 1; }));
    // A second signal would make the count 2 within this extra wait.
    ecs_test::waitUntil([] { return false; }, 50);
    QObject::disconnect(connection);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(signalThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(route->checkStatus, 0);
    for (const RouteSP& cached : store()->getRoutes()) {
        EXPECT_EQ(cached->checkStatus, 0);
    }
    const auto resets = db->calls("resetAllRouteCheckStatus");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].thread, road->app.dispatcher->deliveryThreadId());
    EXPECT_EQ(storedStatus(L"e42"), 0);
}

// Everything that reaches the store at once: the load of 500 routes on the pool, four checks
// on the pool grading cached routes, event 42 on the dispatcher thread and a vessel setting on
// the GUI thread. The cache ends in load order, and every cached status is the stored one.
TEST_F(RoutesTest, LoadChecksResetsAndSettingsMeetSafely)
{
    // Taken before t-check is added; the App's store may also hold routes of earlier tests.
    const size_t before = store()->getRoutes().size();
    for (int i = 0; i < 500; ++i) {
        db->seed(makeRoute(L"t" + std::to_wstring(i)));
    }
    std::vector<RouteSP> checked;
    for (const wchar_t* uid : {L"s1", L"s2", L"s3"}) {
        RouteSP route;
        ASSERT_TRUE(store()->getRoute(QString::fromWCharArray(uid), route));
        checked.push_back(route);
    }
    // Stored as well as cached, so the load below reads it again, as it does s1 to s3.
    checked.push_back(addToStore(L"t-check"));
    int added = 0;
    auto counter = QObject::connect(store(), &Routes::routeAdded, [&added] { ++added; });
    QSignalSpy resets(store(), &Routes::allRoutesCheckStatusReseted);

    // Loads the whole database into a store that already holds part of it. The cache takes the
    // duplicates, so its final size is before, plus one for t-check, plus every stored route.
    store()->asyncLoadRoutes();
    // Pool tasks work on copies taken on the GUI thread, handed over as the module's own jobs are.
    velmora::ecs::utils::PoolTasks checks;
    std::atomic<int> checksDone{0};
    std::atomic<int> checksPassed{0};
    for (const RouteSP& route : checked) {
        auto copy = std::make_shared<Route>(*route);
        checks.start([copy, &checksDone, &checksPassed] {
            Results results;
            if (Routes::checkRoute(copy, false, results)) {
                ++checksPassed;
            }
            ++checksDone;
        });
    }
    ASSERT_TRUE(road->app.sdk->postEvent(42));
    const double ccrp = vessel()->getSetting(VS::VESSEL_CCRP_A).toDouble();
    vessel()->setSetting(VS::VESSEL_CCRP_A, ccrp + 1.0, false);

    ASSERT_TRUE(ecs_test::waitUntil(
        [&] {
            // Two resets are awaited, one from event 42 and one from the vessel setting; either
            // may come first.
            return checksDone.load() == static_cast<int>(checked.size()) &&
                   store()->getRoutes().size() >= before + 1 + db->stored().size() && resets.count() >= 2;
        },
        20000));
    ASSERT_TRUE(road->app.dispatcher->flush());
    ecs_test::waitUntil([] { return false; }, 100);
    QObject::disconnect(counter);
    vessel()->setSetting(VS::VESSEL_CCRP_A, ccrp, false);

    // The tasks refer to the local counters, so all of them have to be finished before the
    // function ends.
    checks.waitForAll();
    EXPECT_EQ(checksPassed.load(), static_cast<int>(checked.size()));
    const auto cached = store()->getRoutes();
    const auto stored = db->stored();
    EXPECT_EQ(added, static_cast<int>(stored.size()));
    ASSERT_EQ(cached.size(), before + 1 + stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // The loaded routes follow the older ones and t-check: with before at 20, t-check stands
        // at index 20 and the first loaded route at 21.
        EXPECT_EQ(cached[before + 1 + i]->uid, stored[i].uid) << i;
    }
    // Each route of the store, the first copy of each uid: the database's status.
    for (const Route& route : stored) {
        RouteSP first;
        ASSERT_TRUE(store()->getRoute(QString::fromStdWString(route.uid), first));
        EXPECT_EQ(first->checkStatus, route.checkStatus) << QString::fromStdWString(route.uid).toStdString();
    }
}

TEST_F(RoutesTest, HazardTextsAndTheUnknownKind)
{
    const std::pair<int, const char*> table[] = {
        {100, "Navigational hazards"},
        {200, "Areas for which special conditions exist"},
        {201, "Anchorage area"},
        {202, "Caution area"},
        {203, "Military practice area"},
        {204, "Marine farm/aquaculture"},
        {205, "Seaplane landing area"},
        {206, "Inshore traffic zone"},
        {207, "Offshore production area"},
        {208, "Restricted area"},
        {209, "Areas to be avoided"},
        {210, "PSSA (Particularly Sensitive Sea Area)"},
        {211, "Submarine transit lane"},
        {212, "Traffic separation zone"},
        {300, "Safety contour"},
        {400, "User defined areas to be avoided"},
        {401, "Anchorage area, cargo transhipment area, fishery zone"},
        {402, "Dumping ground, pipeline area, cable area, restricted area"},
        {403, "Ferry route, Deep water route centerline"},
        {404, "Deep contour, continental shelf, exclusive economic zone"},
    };
    // The kinds in the table yield their texts without a log line; 250 is not among them, and such
    // a kind gives N/D and a line naming the number.
    for (const auto& [kind, text] : table) {
        EXPECT_EQ(Routes::getTrStringFromHazard(static_cast<GroundCheckFilters>(kind)), QString(text)) << kind;
    }
    EXPECT_TRUE(logger()->lines().empty());
    EXPECT_EQ(Routes::getTrStringFromHazard(static_cast<GroundCheckFilters>(250)), "N/D");
    EXPECT_TRUE(logged("getTrStringFromHazard() bad filter name: 250"));
}

// ---------------------------------------------------------------------------------------
// The safety check

TEST_F(RoutesTest, WaypointGradesFollowPriorityGeometryAndLatitude)
{
    // Each finding has its grade and the highest wins: 1 for nothing, 2 for incorrect geometry or
    // a cross-track limit over the minimum distance, 3 for priority 2 or a position beyond 85, 4
    // for priority 1 or 4. Priorities 3, 7 and 0, a missing one and text that is no number leave
    // the grade at 1.
    struct Case {
        const char* name;
        std::vector<QVariant> priorities; // invalid: no priority attribute
        bool incorrectGeometry;
        bool beyond85;
        double xtdPort;
        int expected;
        bool xtdFlag;
    };
    const QVariant none;
    const Case cases[] = {
        {"nothing", {}, false, false, 0.0, 1, false},
        {"caution and warning", {3, 2}, false, false, 0.0, 3, false},
        {"warning and alarm", {2, 1}, false, false, 0.0, 4, false},
        {"emergency alarm", {4}, false, false, 0.0, 4, false},
        {"caution only", {3}, false, false, 0.0, 1, false},
        {"other priority", {7, 0}, false, false, 0.0, 1, false},
        {"no priority attribute", {none}, false, false, 0.0, 1, false},
        {"priority as text", {QString("2")}, false, false, 0.0, 3, false},
        {"priority not a number", {QString("high")}, false, false, 0.0, 1, false},
        {"incorrect geometry", {}, true, false, 0.0, 2, false},
        {"beyond 85 with incorrect geometry", {}, true, true, 0.0, 3, false},
        {"beyond 85 with an alarm", {1}, false, true, 0.0, 4, false},
        {"xtd equal to the minimum distance", {}, false, false, 0.5, 1, false},
        {"xtd above the minimum distance", {}, false, false, 0.5000001, 2, true},
        {"xtd above with a warning", {2}, false, false, 0.6, 3, true},
    };
    for (const Case& c : cases) {
        auto result = std::make_shared<WaypointCheckResult>();
        result->incorrectGeometry = c.incorrectGeometry;
        result->beyond85 = c.beyond85;
        for (const QVariant& priority : c.priorities) {
            result->hazards.push_back(hazardWithPriority(priority));
        }
        Waypoint waypoint;
        waypoint.xtdPort = c.xtdPort;
        waypoint.xtdStbd = 0.1;
        // The minimum distance goes in as metres and the cross-track limits are nautical miles:
        // 926 / 1852 is 0.5, so a limit of 0.5 is equal and passes, while 0.5000001 is greater and
        // is flagged.
        EXPECT_TRUE(Routes::processWaypointCheck(waypoint, 926.0, result)) << c.name;
        EXPECT_EQ(result->status, c.expected) << c.name;
        EXPECT_EQ(result->xtdGreaterThanMinDistance, c.xtdFlag) << c.name;
    }
    // Port stays at its default here, so the grade comes from the starboard limit alone.
    Waypoint starboard;
    starboard.xtdStbd = 0.5000001;
    auto result = std::make_shared<WaypointCheckResult>();
    ASSERT_TRUE(Routes::processWaypointCheck(starboard, 926.0, result));
    EXPECT_EQ(result->status, 2);
    std::shared_ptr<WaypointCheckResult> empty;
    EXPECT_FALSE(Routes::processWaypointCheck(starboard, 926.0, empty));
}

TEST_F(RoutesTest, CheckHandsTheEngineTheRouteSettingsAndTheShipsSafetyValues)
{
    auto route = addToStore(L"c1");
    // Metres in the route's settings; the request below carries the same distance as 926 / 1852 =
    // 0.5 nautical miles.
    route->checkSettings.minimumDistance = 926;
    route->checkSettings.filters[SAFETY_CONTOUR] = false;
    velmora::ecs::UKCManager* ukc = App::GetInstance()->ukcManager();
    for (bool buoyCheck : {true, false}) {
        // One flag drives both the route's buoy setting and the argument of the call. It comes
        // back in the request twice: as class 18 in the excluded list when false, and as the
        // interactive field.
        route->checkSettings.isNeedBuoyCheck = buoyCheck;
        engineRoutes()->scriptCheckResults(true, resultsWith({0, 0, 0}));
        Results results;
        ASSERT_TRUE(Routes::checkRoute(route, buoyCheck, results));
        const auto request = engineRoutes()->lastCheckRequest();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->excludedClasses, buoyCheck ? std::vector<int>{} : std::vector<int>{18});
        EXPECT_EQ(request->minDistanceNm, 0.5);
        EXPECT_EQ(request->interactive, buoyCheck);
        EXPECT_EQ(request->filters, route->checkSettings.filters);
        EXPECT_EQ(request->route.uid, L"c1");
        EXPECT_EQ(request->safetyDepthM, ukc->safetyDepth());
        EXPECT_EQ(request->safetyContourM, ukc->safetyContour());
        EXPECT_EQ(request->safetyHeightM, ukc->safetyHeight());
        IScene* main = App::GetInstance()->GetGui()->getScene("main");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(request->scene, main->getSDKScene());
    }
}

TEST_F(RoutesTest, CheckGradesOnlyWaypointsWithResultsAndStoresTheRouteStatus)
{
    auto route = addToStore(L"c2");
    // More results than waypoints: the surplus is not graded.
    Results more = resultsWith({0, 0, 0, 99});
    // Results go by position: waypoint 1 gets grade 4 from its hazard, waypoints 0 and 2 get 1,
    // and the fourth result has no waypoint and keeps its 99.
    more[1]->hazards.push_back(hazardWithPriority(1));
    engineRoutes()->scriptCheckResults(true, more);
    Results results;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]->status, 1);
    EXPECT_EQ(results[1]->status, 4);
    EXPECT_EQ(results[2]->status, 1);
    EXPECT_EQ(results[3]->status, 99);
    // The route's status leaves out the last result, here the ungraded surplus.
    EXPECT_EQ(route->checkStatus, 4);
    EXPECT_EQ(storedStatus(L"c2"), 4);

    // Fewer results than waypoints: only as many are graded.
    Results fewer = resultsWith({0, 0});
    // Two results for three waypoints. The first is graded 3 for lying beyond 85, the second 1;
    // without the last, the route's status is 3.
    fewer[0]->beyond85 = true;
    engineRoutes()->scriptCheckResults(true, fewer);
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->status, 3);
    EXPECT_EQ(results[1]->status, 1);
    EXPECT_EQ(route->checkStatus, 3);

    // The engine's refusal leaves the results as it left them and the status unchanged.
    engineRoutes()->scriptCheckResults(false, resultsWith({0, 0, 0}));
    // A refusal ends the check before grading: the results passed in are replaced by the engine's
    // three, still at status 0.
    ASSERT_FALSE(Routes::checkRoute(route, false, results));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]->status, 0);
    EXPECT_EQ(route->checkStatus, 3);
}

// Both callers check on the pool; the scene comes from what the store took on the GUI thread.
TEST_F(RoutesTest, CheckOnAPoolThreadUsesTheMainSceneAndGradesTheCachedRoute)
{
    auto route = addToStore(L"c3");
    Results scripted = resultsWith({0, 0, 0});
    scripted[0]->hazards.push_back(hazardWithPriority(2));
    engineRoutes()->scriptCheckResults(true, scripted);
    bool answer = false;
    Results results;
    std::thread task([&] { answer = Routes::checkRoute(route, true, results); });
    task.join();
    EXPECT_TRUE(answer);
    const auto request = engineRoutes()->lastCheckRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_NE(request->thread, std::this_thread::get_id());
    EXPECT_EQ(request->scene, App::GetInstance()->GetGui()->getScene("main")->getSDKScene());
    // The worker has written the database by the time it is joined, while the cached route needs
    // this thread's events and is therefore awaited below.
    EXPECT_EQ(storedStatus(L"c3"), 3);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return route->checkStatus == 3; }));
}

TEST_F(RoutesTest, CheckWithoutTheEnginesRouteManagerSendsNothing)
{
    auto route = addToStore(L"c4");
    // Compared at the end, to show that none of the three failed checks got as far as the engine:
    // manager unavailable, no SDK manager, no route.
    const int before = engineRoutes()->checkCount();
    Results results;
    ASSERT_TRUE(road->app.sdk->setManagerAvailable("RoutesManager", false));
    EXPECT_FALSE(Routes::checkRoute(route, false, results));
    EXPECT_TRUE(logged("checkRoute() routes manager is nullptr"));
    ASSERT_TRUE(road->app.sdk->setManagerAvailable("RoutesManager", true));

    App::GetInstance()->setSdkManager({});
    EXPECT_FALSE(Routes::checkRoute(route, false, results));
    EXPECT_TRUE(logged("checkRoute() sdk manager is nullptr"));
    // Put back at once, since the application is shared and later tests need the SDK manager.
    App::GetInstance()->setSdkManager(road->app.sdk->getSdkManager());

    EXPECT_FALSE(Routes::checkRoute(nullptr, false, results));
    EXPECT_EQ(engineRoutes()->checkCount(), before);
    EXPECT_EQ(route->checkStatus, 0);
}

// ---------------------------------------------------------------------------------------
// The check against the harbour chart

class HarbourCheckTest : public RoutesTest {
protected:
    void SetUp() override
    {
        // The base part comes first, as it restores the database. The safety values belong to the
        // shared application: they are noted here, fixed at 10, 10 and 30 for the tests and put
        // back in TearDown.
        RoutesTest::SetUp();
        velmora::ecs::UKCManager* ukc = App::GetInstance()->ukcManager();
        saved = {ukc->safetyDepth(), ukc->safetyContour(), ukc->safetyHeight()};
        ukc->setSafetyDepth(10.0);
        ukc->setSafetyContour(10.0);
        ukc->setSafetyHeight(30.0);
    }
    void TearDown() override
    {
        velmora::ecs::UKCManager* ukc = App::GetInstance()->ukcManager();
        ukc->setSafetyDepth(saved[0]);
        ukc->setSafetyContour(saved[1]);
        ukc->setSafetyHeight(saved[2]);
    }
    static RouteSP harbourRoute(const std::wstring& uid, std::vector<QGeoCoordinate> points)
    {
        // Begins with no waypoints, so the route has exactly the points given. It goes into the
        // App's store because checkRoute records the route status there by uid.
        auto route = std::make_shared<Route>(makeRoute(uid, L"harbour", 0));
        uint32_t id = 0;
        for (const QGeoCoordinate& p : points) {
            Waypoint waypoint;
            waypoint.id = id++;
            waypoint.position = p;
            waypoint.legGeometry = 0;
            route->waypoints.push_back(waypoint);
        }
        EXPECT_TRUE(store()->addRoute(route));
        return route;
    }
    static bool holdsClass(const std::shared_ptr<WaypointCheckResult>& result, int classCode)
    {
        for (const auto& hazard : result->hazards) {
            int code = -1;
            // A hazard that cannot tell its class is passed over; -1 is just a start value.
            if (hazard->getClassCode(code) && code == classCode) {
                return true;
            }
        }
        return false;
    }
    std::array<double, 3> saved{};
};

TEST_F(HarbourCheckTest, ALegAcrossTheWreckIsAnAlarmAtItsFirstWaypoint)
{
    // No results are scripted in these tests. The second leg, from 59.8350 to 59.8510 along
    // 10.6560, meets the hazard, and it is reported at index 1, the waypoint where that leg
    // starts; results[0] stays at 1.
    auto route = harbourRoute(L"hw", {{59.8300, 10.6700}, {59.8350, 10.6560}, {59.8510, 10.6560}, {59.8600, 10.6700}});
    Results results;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(holdsClass(results[1], 159));
    EXPECT_EQ(results[1]->status, 4);
    EXPECT_EQ(results[0]->status, 1);
    EXPECT_EQ(route->checkStatus, 4);
    EXPECT_EQ(storedStatus(L"hw"), 4);
}

TEST_F(HarbourCheckTest, TheSafeWaterBuoyFollowsTheBuoyCheck)
{
    auto route = harbourRoute(L"hb", {{59.8700, 10.7000}, {59.8900, 10.7000}, {59.8950, 10.6900}});
    route->checkSettings.minimumDistance = 370;
    Results results;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    EXPECT_TRUE(holdsClass(results[0], 18));
    // The same route is checked again with this one setting changed, so the class's absence comes
    // from the setting and not from the geometry.
    route->checkSettings.isNeedBuoyCheck = false;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    EXPECT_FALSE(holdsClass(results[0], 18));
}

TEST_F(HarbourCheckTest, TheSafetyContourIsNotFoundWithItsKindOff)
{
    auto route = harbourRoute(L"hc", {{59.8500, 10.6900}, {59.8500, 10.6380}, {59.8400, 10.6380}});
    Results results;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    EXPECT_TRUE(holdsClass(results[0], 42));
    // Here the filter is the one thing changed between the two checks.
    route->checkSettings.filters[SAFETY_CONTOUR] = false;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    EXPECT_FALSE(holdsClass(results[0], 42));
}

TEST_F(HarbourCheckTest, ALegToEightySixNorthIsAWarning)
{
    // The first leg runs from 84 to 86 degrees, so it passes 85 although its first waypoint lies
    // below; the grade of 3 falls on that waypoint, and so becomes the route's.
    auto route = harbourRoute(L"hn", {{84.0, 10.0}, {86.0, 10.0}, {86.5, 10.0}});
    Results results;
    ASSERT_TRUE(Routes::checkRoute(route, false, results));
    EXPECT_EQ(results[0]->status, 3);
    EXPECT_EQ(route->checkStatus, 3);
}

// ---------------------------------------------------------------------------------------
// Manoeuvring zone

class ManeurZoneTest : public RoutesTest {
protected:
    void SetUp() override
    {
        RoutesTest::SetUp();
        // The drift angle is a setting of the shared application, so TearDown puts this value
        // back.
        drift = vessel()->getSetting(VS::MAX_DRIFT_ANGLE);
    }
    void TearDown() override { vessel()->setSetting(VS::MAX_DRIFT_ANGLE, drift, false); }
    static void setCcrp(QVariant a, QVariant b, QVariant c, QVariant d)
    {
        // The dimensions are set on the engine's own-ship object, not in the vessel settings. They
        // are QVariants so that a test can leave one invalid.
        auto object = road->engineOwnShip();
        ASSERT_TRUE(object);
        object->setAttribute(52030, a);
        object->setAttribute(52031, b);
        object->setAttribute(52032, c);
        object->setAttribute(52033, d);
    }
    QVariant drift;
};

TEST_F(ManeurZoneTest, WidthFromSpeedDimensionsDriftAndAccuracy)
{
    // The expected width adds a part for speed, one for the hull and one for accuracy. At speed 10
    // without drift: 15.43332 + (12 + 8) + 5 = 40.43332. The drift of -10 degrees counts by its
    // size: the hull's part becomes 100 times the sine plus 20 times the cosine of 10 degrees,
    // about 37.06, where 100 is 60 + 40. In the last row 4 and 3 combine as the root of 16 + 9,
    // which is 5.
    struct Case {
        double a, b, c, d, driftDeg, speed, rms;
        int accuracy;
        double expected;
    };
    const double tenDegrees = 10.0 * M_PI / 180.0;
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0.0},
        {60, 40, 12, 8, 0, 10, 0, 5, 15.43332 + 20.0 + 5.0},
        {60, 40, 12, 8, -10, 10, 0, 5, 15.43332 + 100.0 * std::sin(tenDegrees) + 20.0 * std::cos(tenDegrees) + 5.0},
        {0, 0, 0, 0, 0, 0, 4, 3, 5.0},
    };
    for (const Case& c : cases) {
        setCcrp(c.a, c.b, c.c, c.d);
        vessel()->setSetting(VS::MAX_DRIFT_ANGLE, c.driftDeg, false);
        // Starts at -1, so the first case, whose width is 0, fails if nothing was written.
        double width = -1.0;
        ASSERT_TRUE(Routes::getManeurZoneWidth(c.rms, c.accuracy, c.speed, width));
        EXPECT_NEAR(width, c.expected, 1e-9);
    }
}

// An unknown ship dimension must not become both cross-track limits: the answer is false and
// the width is left as it was.
TEST_F(ManeurZoneTest, UnknownDimensionGivesNoWidth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three kinds of unusable input follow: a dimension that is not a number, one with no value
    // and an infinite speed. The 7 in width shows that a failure does not write to it.
    setCcrp(60.0, nan, 12.0, 8.0);
    double width = 7.0;
    EXPECT_FALSE(Routes::getManeurZoneWidth(0.0, 5, 10.0, width));
    EXPECT_EQ(width, 7.0);
    setCcrp(60.0, 40.0, QVariant(), 8.0);
    EXPECT_FALSE(Routes::getManeurZoneWidth(0.0, 5, 10.0, width));
    EXPECT_EQ(width, 7.0);
    EXPECT_FALSE(Routes::getManeurZoneWidth(0.0, 5, std::numeric_limits<double>::infinity(), width));
    EXPECT_EQ(width, 7.0);

    App::GetInstance()->setSdkManager({});
    EXPECT_FALSE(Routes::getManeurZoneWidth(0.0, 5, 10.0, width));
    EXPECT_TRUE(logged("getManeurZoneWidth() sdk is nullptr"));
    App::GetInstance()->setSdkManager(road->app.sdk->getSdkManager());
    EXPECT_EQ(width, 7.0);
}

} // namespace
