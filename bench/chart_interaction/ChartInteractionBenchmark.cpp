#include <QGuiApplication>
#include <QHoverEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "GUI/StateMachine/states/ViewingState.h"
#include "HarbourMainScene.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "ais/AisEncoder.h"
#include "managers/AisManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IChartObject.h"
#include "sdk/IScene.h"

using velmora::ecs::gui::ViewingState;

namespace {

// The main scene of a 1920 x 1080 window over the harbour fixture with its layers, and 500 AIS
// targets of the stand-in manager within 3 NM of the centre.
struct PickScene {
    PickScene()
    {
        auto ais = main.wrapper.sdkManager()->aisManager();
        ais->attachScenes({main.scene.get()});
        for (int i = 0; i < 500; ++i) {
            platform::ais::PositionReport report;
            report.messageType = 1;
            report.mmsi = 244000000 + i;
            report.navStatus = 0;
            const double angle = i * 2.399963;
            const double radius = 0.05 * std::sqrt(i / 500.0);
            report.lat = static_cast<int32_t>(std::lround((59.885 + radius * std::cos(angle)) * 600000));
            report.lon = static_cast<int32_t>(std::lround((10.70 + 2 * radius * std::sin(angle)) * 600000));
            std::vector<std::string> lines;
            platform::ais::AisEncoder::encodeSentences(report, lines, 'A', 1, false);
            ais->processSentences(lines);
        }
    }
    HarbourMainScene main;
    ViewingState state;
};

// One pick at the centre: the square, the query and the labels of what it found.
void BM_Pick(benchmark::State& state)
{
    PickScene pick;
    const QPointF centre(960, 540);
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<IChartObject>> objects;
        pick.state.getObjectsFromScene(pick.main.item.get(), centre, objects);
        QStringList labels;
        for (const auto& object : objects) {
            labels << pick.state.objectLabel(object);
        }
        found = objects.size();
        benchmark::DoNotOptimize(labels);
    }
    state.counters["objects"] = static_cast<double>(found);
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

// One pan step: two conversions and the new centre.
void BM_PanStep(benchmark::State& state)
{
    PickScene pick;
    double sign = 1.0;
    for (auto _ : state) {
        pick.state.moveScene(pick.main.scene.get(), 3.0 * sign, -2.0 * sign);
        sign = -sign;
    }
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMicrosecond);

// One hover read-out: the position under the pointer, and its bearing and distance from a
// position as the window works them out.
void BM_HoverReadout(benchmark::State& state)
{
    PickScene pick;
    const QGeoCoordinate ownShip(59.86, 10.69);
    for (auto _ : state) {
        QGeoCoordinate geo;
        pick.state.scenePosToGeoCoordinate(pick.main.item.get(), QPointF(700, 400), geo);
        benchmark::DoNotOptimize(ownShip.azimuthTo(geo));
        benchmark::DoNotOptimize(ownShip.distanceTo(geo) / 1852.0);
    }
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
