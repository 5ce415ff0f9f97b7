#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

#include "FakeRoutesDb.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using velmora::ecs::Routes;
using velmora::ecs::RouteSP;

namespace {

Route makeRoute(const std::wstring& uid, int waypoints)
{
    Route route;
    route.uid = uid;
    route.name = L"route " + uid;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.name = L"WP" + std::to_wstring(i);
        waypoint.position = QGeoCoordinate(59.80 + 0.001 * i, 10.70);
        RouteEventMark mark;
        mark.description = L"mark";
        waypoint.eventMarks.push_back(mark);
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// A lookup walks the cache from the front: the worst case is the last of 5000 routes.
void BM_GetRouteAmong5000(benchmark::State& state)
{
    auto db = ecs_test::FakeRoutesDb::create();
    App::GetInstance()->setRoutesDatabaseManager(db);
    Routes store;
    for (int i = 0; i < 5000; ++i) {
        store.addRoute(std::make_shared<Route>(makeRoute(L"170000" + std::to_wstring(i), 3)));
    }
    const QString last = QStringLiteral("1700004999");
    RouteSP found;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getRoute(last, found));
    }
    App::GetInstance()->setRoutesDatabaseManager({});
}
BENCHMARK(BM_GetRouteAmong5000)->Unit(benchmark::kMicrosecond);

// The start-up load of 1000 stored routes of 100 waypoints into the cache, until the last
// routeAdded, with the database in memory: the store's own share of the load.
void BM_Load1000RoutesOf100Waypoints(benchmark::State& state)
{
    auto db = ecs_test::FakeRoutesDb::create();
    for (int i = 0; i < 1000; ++i) {
        db->seed(makeRoute(L"r" + std::to_wstring(i), 100));
    }
    App::GetInstance()->setRoutesDatabaseManager(db);
    for (auto _ : state) {
        Routes store;
        int added = 0;
        QObject::connect(&store, &Routes::routeAdded, [&added] { ++added; });
        store.asyncLoadRoutes();
        bench_support::waitUntil([&added] { return added >= 1000; }, 600000);
    }
    App::GetInstance()->setRoutesDatabaseManager({});
}
BENCHMARK(BM_Load1000RoutesOf100Waypoints)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
