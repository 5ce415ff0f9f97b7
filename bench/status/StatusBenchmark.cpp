#include <benchmark/benchmark.h>

#include <QDateTime>

#include <limits>

#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "ManualTimeSource.h"

using velmora::ecs::gui::EchoSounderDiagramModel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The echogram's curve over a full history: 15 minutes of DBT at 20 Hz (18 000 samples), as
// the panel asks for it once a second on the GUI thread.
void BM_EchogramPoints(benchmark::State& state)
{
    ecs_test::ManualTimeSource clock(QDateTime::fromMSecsSinceEpoch(1780000000000LL));
    EchoSounderDiagramModel model;
    model.setTimeSource(&clock);
    model.setCalculateSentence(1);
    model.setDepthType(1);
    model.getInitData(4500, 300, 30, 50, 5);
    for (int i = 0; i < 18000; ++i) {
        clock.advance(50);
        model.addDbtPoint(10.0 + (i % 400) * 0.1, kNaN, kNaN);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getPointsLists());
    }
    state.counters["samples"] = static_cast<double>(model.dbtHistory().size());
}
BENCHMARK(BM_EchogramPoints)->Unit(benchmark::kMillisecond);

} // namespace
