/*
 * Times RTZ text being written, parsed and merely tokenised, and routes being loaded from and
 * added to a database. One helper makes the route for every benchmark, so the figures belong to
 * the same kind of passage. The parse and the tokeniser work on text the writer has just produced,
 * which makes their two times comparable. The database benchmarks each open a store in a temporary
 * directory of their own.
 */
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "routesdb/RoutesStandIn.h"
#include "routesdb/RtzReader.h"
#include "routesdb/RtzWriter.h"

namespace {

// A planned passage: every leg value set, an event mark on every tenth waypoint.
Route passage(int waypoints, const std::wstring& uid)
{
    Route route;
    route.uid = uid;
    route.name = L"Passage " + uid;
    route.author = L"Second officer";
    route.timeCreated = 1760000000;
    route.timeChanged = 1760003600;
    route.etd = 1760007200;
    route.version = 3;
    for (int k = 0; k < waypoints; ++k) {
        Waypoint w;
        w.id = static_cast<uint32_t>(k);
        w.name = L"WP " + std::to_wstring(k);
        // The steps give a diagonal track: 100 waypoints run from 54.0 to 54.99 degrees north and
        // from 10.0 to 11.287 degrees east.
        w.position.setLatitude(54.0 + 0.01 * k);
        w.position.setLongitude(10.0 + 0.013 * k);
        w.turnRadius = 0.5;
        w.plannedSpeed = 12.0;
        w.xtdPort = 0.2;
        w.xtdStbd = 0.3;
        // Alternates between 0 and 1, so both values occur in the text and in the database.
        w.legGeometry = k % 2;
        if (k % 10 == 0) {
            RouteEventMark mark;
            mark.position = w.position;
            mark.description = L"Report to VTS";
            mark.distAlarm = 1.0;
            mark.timeAlarm = 5;
            mark.id = static_cast<uint64_t>(k);
            w.eventMarks.push_back(mark);
        }
        route.waypoints.push_back(w);
    }
    return route;
}

void BM_ParseRtz100Waypoints(benchmark::State& state)
{
    QByteArray text;
    QString error;
    platform::RtzWriter::write(passage(100, L"1"), platform::RtzVersion::V1_2, platform::RtzWriter::Purpose::Export,
                               text, error);
    platform::RtzReader::Options options;
    for (auto _ : state) {
        // A fresh route on each pass, so no waypoints or reserved memory carry over from the pass
        // before.
        Route route;
        benchmark::DoNotOptimize(platform::RtzReader::read(text, options, route, error));
    }
    // Passes times the size of the text let the library report bytes per second beside the time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseRtz100Waypoints)->Unit(benchmark::kMicrosecond);

// The XML reader alone over the same text, the floor under the parse.
void BM_TokenizeRtz100Waypoints(benchmark::State& state)
{
    QByteArray text;
    QString error;
    platform::RtzWriter::write(passage(100, L"1"), platform::RtzVersion::V1_2, platform::RtzWriter::Purpose::Export,
                               text, error);
    for (auto _ : state) {
        QXmlStreamReader xml(text);
        int tokens = 0;
        // The end is also reached when the reader meets an error, so the loop stops on malformed
        // text too.
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_TokenizeRtz100Waypoints)->Unit(benchmark::kMicrosecond);

void BM_WriteRtz100Waypoints(benchmark::State& state)
{
    const Route route = passage(100, L"1");
    // Benchmark arguments are integers, so the version travels as its enum value and is cast back
    // here; each Arg below gives a separate result.
    const auto version = static_cast<platform::RtzVersion>(state.range(0));
    QByteArray text;
    QString error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            platform::RtzWriter::write(route, version, platform::RtzWriter::Purpose::Export, text, error));
    }
}
BENCHMARK(BM_WriteRtz100Waypoints)
    ->Arg(static_cast<int>(platform::RtzVersion::V1_0))
    ->Arg(static_cast<int>(platform::RtzVersion::V1_2))
    ->Unit(benchmark::kMicrosecond);

// What the routes store's start-up load asks of the database: every uid, then every route,
// 1000 routes of 100 waypoints in the SQLite default.
void BM_LoadThousandStoredRoutes(benchmark::State& state)
{
    // Declared first and so destroyed last: the database handle and the store go before their
    // directory is removed.
    QTemporaryDir root;
    auto routes = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(root.path()),
                                                            std::weak_ptr<velmora::logger::ILogger>());
    for (int i = 0; i < 1000; ++i) {
        routes->seed(passage(100, std::to_wstring(1760000000 + i)));
    }
    // The store hands out a weak pointer; the locked one is held through the loop, so the database
    // stays alive for every call.
    auto db = routes->getRoutesDb().lock();
    for (auto _ : state) {
        std::vector<std::wstring> uids;
        db->getRouteIds(uids);
        // One call for each route, so a pass makes 1001 database calls: one for the uids and 1000
        // for the routes.
        for (const std::wstring& uid : uids) {
            Route route;
            benchmark::DoNotOptimize(db->getRoute(uid, route));
        }
    }
}
BENCHMARK(BM_LoadThousandStoredRoutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddRoute100Waypoints(benchmark::State& state)
{
    QTemporaryDir root;
    auto routes = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(root.path()),
                                                            std::weak_ptr<velmora::logger::ILogger>());
    auto db = routes->getRoutesDb().lock();
    int64_t uid = 1760000000;
    for (auto _ : state) {
        // The uid goes up on every pass, 1760000000, then 1760000001, so each call adds a new
        // route and never meets a stored one. The table therefore grows during the run, and
        // building the route is inside the timing.
        benchmark::DoNotOptimize(db->addRoute(passage(100, std::to_wstring(uid++))));
    }
}
BENCHMARK(BM_AddRoute100Waypoints)->Unit(benchmark::kMillisecond);

} // namespace
