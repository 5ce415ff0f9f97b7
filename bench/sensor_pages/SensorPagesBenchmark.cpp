// The trace monitor as the sensor manager and the page use it: one received line through the
// callback into the formatted monitor (kept at its cap), and the page's copy of 128 lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "GUI/Settings/SensorCallback.h"
#include "GUI/Settings/SensorsListModel.h"

namespace {

using velmora::ecs::gui::SensorCallback;
using velmora::ecs::gui::SensorsListModel;

const std::string kLine = "$GPGGA,094748,5250.9976,N,00518.7918,E,1,12,0.60,-4,M,46.8,M,,*44";

void BM_TraceLineIntoMonitor(benchmark::State& state)
{
    SensorsListModel model;
    std::shared_ptr<SensorCallback> callback = model.traceCallback();
    for (int i = 0; i < SensorsListModel::kMonitorLines; ++i) {
        callback->formatedTrace(kLine);
    }
    for (auto _ : state) {
        callback->formatedTrace(kLine);
    }
}
BENCHMARK(BM_TraceLineIntoMonitor)->Unit(benchmark::kMicrosecond);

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
        callback->formatedTrace(kLine + std::to_string(i));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getFormatedMonitor());
    }
}
BENCHMARK(BM_FetchFullFormattedMonitor)->Unit(benchmark::kMicrosecond);

} // namespace
