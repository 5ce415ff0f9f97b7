/*
 * Times the generator that fills a search area with a route, on one fixed set of parameters.
 */
#include <benchmark/benchmark.h>

#include <QGeoCoordinate>

#include "managers/SarRouteGenerator.h"
#include "routes/RouteRecords.h"
#include "sdk/SarRouteParams.h"

namespace {

// A parallel track of 428 waypoints, near the 500 allowed: 0.05 NM tracks over a 10 NM pentagon.
void BM_ParallelTrackOfNearly500Waypoints(benchmark::State& state)
{
    SarRouteParams params;
    params.pattern = 2;
    params.speed = 10.0;
    params.trackSpacing = 0.05;
    params.searchArea = {QGeoCoordinate(59.5, 24.8), QGeoCoordinate(59.5, 25.1), QGeoCoordinate(59.6667, 25.1),
                         QGeoCoordinate(59.6667, 24.8), QGeoCoordinate(59.55, 24.75)};
    const platform::SarRouteGenerator generator;
    size_t waypoints = 0;
    for (auto _ : state) {
        // A new route on each pass, so the count read below is that of a single generation.
        Route route;
        const bool made = generator.generate(params, route);
        benchmark::DoNotOptimize(made);
        waypoints = route.waypoints.size();
    }
    // Reported so that a change in the size of the generated route shows beside its time.
    state.counters["waypoints"] = static_cast<double>(waypoints);
}
BENCHMARK(BM_ParallelTrackOfNearly500Waypoints)->Unit(benchmark::kMillisecond);

} // namespace
