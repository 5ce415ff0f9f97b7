// The trace monitor as the sensor manager and the page use it: one received line through the
// callback into the formatted monitor (kept at its cap), and the page's copy of 128 lines. And
// one position difference as the router hands it over on the GUI thread: stored, measured with
// the chart engine's geodesic and announced.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "GUI/Settings/SensorCallback.h"
#include "GUI/Settings/SensorsListModel.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "sensors/SensorManagerStandIn.h"

namespace {

using velmora::ecs::gui::SensorCallback;
using velmora::ecs::gui::SensorsListModel;

const std::string kLine = "$GPGGA,094748,5250.9976,N,00518.7918,E,1,12,0.60,-4,M,46.8,M,,*44";

void BM_TraceLineIntoMonitor(benchmark::State& state)
{
    SensorsListModel model;
    std::shared_ptr<SensorCallback> callback = model.traceCallback();
    // Filled before the timing starts, so each timed line meets a full monitor rather than one
    // that is still growing.
    for (int i = 0; i < SensorsListModel::kMonitorLines; ++i) {
        callback->formatedTrace(kLine);
    }
    for (auto _ : state) {
        callback->formatedTrace(kLine);
    }
}
BENCHMARK(BM_TraceLineIntoMonitor)->Unit(benchmark::kMicrosecond);

// The raw trace takes bytes instead of a string. The vector, with carriage return and line feed at
// its end, is built once, so the loop times the callback without that copy.
void BM_RawTraceWithLineEnd(benchmark::State& state)
{
    SensorsListModel model;
    std::shared_ptr<SensorCallback> callback = model.traceCallback();
    std::vector<char> raw(kLine.begin(), kLine.end());
    raw.push_back('\r');
    raw.push_back('\n');
    for (auto _ : state) {
        callback->rawTrace(raw);
    }
}
BENCHMARK(BM_RawTraceWithLineEnd)->Unit(benchmark::kMicrosecond);

void BM_FetchFullFormattedMonitor(benchmark::State& state)
{
    SensorsListModel model;
    std::shared_ptr<SensorCallback> callback = model.traceCallback();
    for (int i = 0; i < SensorsListModel::kMonitorLines; ++i) {
        // The index makes every line different: the first ends in *440, the second in *441.
        callback->formatedTrace(kLine + std::to_string(i));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getFormatedMonitor());
    }
}
BENCHMARK(BM_FetchFullFormattedMonitor)->Unit(benchmark::kMicrosecond);

void BM_PositionDiscrepancyHandled(benchmark::State& state)
{
    QTemporaryDir root;
    auto sensors = std::make_shared<platform::SensorManagerStandIn>(
        std::weak_ptr<velmora::event_dispatch::IEventDispatcher>{}, std::weak_ptr<velmora::logger::ILogger>{},
        root.path().toStdString());
    sensors->switchSource(velmora::sensors::Position, 0, "GPS1");
    auto sdk = std::make_shared<platform::SdkWrapperStandIn>();
    velmora::ecs::App* app = velmora::ecs::App::GetInstance();
    // The managers go into the application singleton before the model is made, so whatever it
    // looks up there is already in place.
    app->setSensorManager(sensors);
    app->setSdkManager(sdk->getSdkManager());
    SensorsListModel model;
    auto difference = std::make_shared<velmora::sensors::PositionDifference>();
    // The first two positions are 0.0001 degrees of latitude apart, about 11 m, and 0.0002 degrees
    // of longitude, about 14 m at this latitude.
    difference->lat1 = 52.5;
    difference->lon1 = 5.0;
    difference->lat2 = 52.5001;
    difference->lon2 = 5.0002;
    difference->lat3 = 52.5002;
    difference->lon3 = 5.0003;
    const velmora::sensors::SensorDataDifferenceEvent event{0, difference, "GPS2"};
    for (auto _ : state) {
        // The same event is handed over each time, so the passes differ in nothing but what the
        // model has already stored.
        model.setDiscrepansy(event);
    }
    // The singleton outlives this function. Left set, it would hold the sensor manager after its
    // temporary directory is gone, and later benchmarks would find both managers still there.
    app->setSensorManager({});
    app->setSdkManager({});
}
BENCHMARK(BM_PositionDiscrepancyHandled)->Unit(benchmark::kMicrosecond);

} // namespace
