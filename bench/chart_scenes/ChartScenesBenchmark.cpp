#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "FakeChartSceneAccess.h"
#include "HarbourMainScene.h"
#include "SdkWrapperStandIn.h"
#include "Settings/ChartSettings.h"
#include "render/SceneRenderer.h"
#include "scene/SdkScene.h"
#include "sdk/layers/IErblLayer.h"
#include "sdk/layers/IMarkersLayer.h"

using velmora::ecs::settings::ChartSettings;

namespace {

// The main scene of a 1920 x 1080 window over the harbour fixture, with its layers and a few
// markers and an ERBL line.
struct MainScene : HarbourMainScene {
    explicit MainScene(double scale)
        : HarbourMainScene(scale)
    {
        scene->setDisplaySetting(0, 2);
        scene->setParameter(43, QVariant::fromValue(QGeoCoordinate(59.86, 10.69)));
        std::vector<Marker> markers(20);
        for (int i = 0; i < 20; ++i) {
            markers[i].index = i;
            markers[i].position = QGeoCoordinate(59.85 + i * 0.003, 10.68 + (i % 5) * 0.01);
        }
        dynamic_cast<IMarkersLayer*>(scene->getSceneLayer(1))->setMarkers(QGeoCoordinate(), markers);
        auto* erbl = dynamic_cast<IErblLayer*>(scene->getSceneLayer(2));
        erbl->setOrigin(QGeoCoordinate(59.86, 10.69), 45.0);
        erbl->updateErbl(QGeoCoordinate(59.9, 10.75));
    }
};

// One frame: the snapshot taken in synchronize() and its painting.
void BM_MainSceneFrame(benchmark::State& state)
{
    MainScene main(static_cast<double>(state.range(0)));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    platform::SceneRenderer renderer;
    for (auto _ : state) {
        const platform::SceneSnapshot snapshot = main.scene->snapshot();
        QPainter painter(&image);
        renderer.paint(painter, snapshot);
    }
    state.SetLabel("1:" + std::to_string(state.range(0)));
}
BENCHMARK(BM_MainSceneFrame)->Arg(12000)->Arg(45000)->Arg(250000)->Unit(benchmark::kMillisecond);

// The snapshot alone: what the GUI thread waits for in synchronize().
void BM_MainSceneSnapshot(benchmark::State& state)
{
    MainScene main(45000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(main.scene->snapshot());
    }
}
BENCHMARK(BM_MainSceneSnapshot)->Unit(benchmark::kMicrosecond);

// ChartSettings::loadSettings as the chart window makes it at start: every key to the scenes,
// the preset directories, the current preset and the fixed parameters. A fresh object each
// time (its construction is not timed), over a file and presets that exist.
void BM_ChartSettingsLoad(benchmark::State& state)
{
    QTemporaryDir config;
    QTemporaryDir share;
    QDir(share.path()).mkdir("presets");
    QFile preset(share.path() + "/presets/Standard.json");
    preset.open(QIODevice::WriteOnly);
    preset.write(R"({"display_mode": 1, "display_groups": {"Text": {"texts.23": {"visible": true}}}})");
    preset.close();
    platform::SdkWrapperStandIn wrapper;
    auto main = platform::SdkScene::create(wrapper.engine());
    auto overview = platform::SdkScene::create(wrapper.engine());
    for (int id = 0; id < 18; ++id) {
        main->createCustomLayer(id);
    }
    auto scenes = std::make_shared<ecs_test::FakeChartSceneAccess>();
    scenes->addScene("main", main);
    scenes->addScene("overview", overview);
    const QString directory = config.path() + "/";
    {
        ChartSettings first(directory, share.path());
        first.setSceneAccess(scenes);
        first.loadSettings();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<ChartSettings>(directory, share.path());
        chart->setSceneAccess(scenes);
        main->clearCalls();
        state.ResumeTiming();
        benchmark::DoNotOptimize(chart->loadSettings());
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartSettingsLoad)->Unit(benchmark::kMicrosecond);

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
