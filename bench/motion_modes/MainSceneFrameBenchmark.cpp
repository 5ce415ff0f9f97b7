// One frame of the main scene with the own ship, the ERBL line, the loupe contour and 50 AIS
// targets while the heading arrives at 20 Hz, course-up and north-up, rendered by the scene
// item, beside the frame of a bare Qt Quick window of the same size (under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24"; with Mesa the renderer is llvmpipe).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "sdk/Codes.h"
#include "item/SceneFBO.h"
#include "item/SdkQmlTypes.h"
#include "layers/ErblLayerStandIn.h"
#include "layers/LoupeContourLayerStandIn.h"
#include "managers/AisManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "scene/SdkScene.h"
#include "EventLoopWait.h"

namespace {

constexpr const char* kWindowQml = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import SDKQMLGL 1.0
Window {
    width: 1920; height: 1080; visible: true
    SceneFBO { objectName: "main"; anchors.fill: parent }
}
)";

// The same window with nothing but one full-window rectangle: what any Qt Quick frame of that
// size costs on this machine, the measure the main scene's frame is compared with.
constexpr const char* kBareWindowQml = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 1920; height: 1080; visible: true
    Rectangle { objectName: "fill"; anchors.fill: parent; color: "#c9edfc" }
}
)";

constexpr int kErblLayer = 2;
constexpr int kTargets = 50;

// The bare window's mean frame in seconds, once measured in this run.
double g_bareFrame = 0.0;
constexpr int kLoupeContourLayer = 6;

// Runs the event loop until the window has shown one more frame, or a second has gone by.
bool waitForFrame(QQuickWindow* window)
{
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    bench_support::waitUntil([&swapped] { return swapped; }, 1000);
    QObject::disconnect(connection);
    return swapped;
}

// Lets the rest of a 50 ms heading period go by with the event loop running.
void idleUntil(const QElapsedTimer& period, qint64 ms)
{
    bench_support::idleFor(ms - period.elapsed());
}

void BM_BareWindowFrameAt20Hz(benchmark::State& state)
{
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kBareWindowQml));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QObject* fill = window != nullptr ? window->findChild<QObject*>("fill") : nullptr;
    if (fill == nullptr || !waitForFrame(window)) {
        state.SkipWithError("the bare window shows no frame");
        return;
    }
    bool light = false;
    int lost = 0;
    double total = 0.0;
    for (auto _ : state) {
        QElapsedTimer period;
        period.start();
        light = !light;
        fill->setProperty("color", QColor(light ? "#c9edfc" : "#c8ecfb"));
        const auto start = std::chrono::steady_clock::now();
        if (!waitForFrame(window)) {
            ++lost;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        idleUntil(period, 50);
    }
    g_bareFrame = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
    state.counters["frames_lost"] = lost;
}
BENCHMARK(BM_BareWindowFrameAt20Hz)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Course-up turns the scene with each heading; north-up keeps it still while the own ship's
// symbol and the ERBL turn.
void runMainSceneFrames(benchmark::State& state, bool courseUp)
{
    platform::SdkWrapperStandIn wrapper;
    platform::registerSdkQmlTypes();
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kWindowQml));
    if (engine.rootObjects().isEmpty()) {
        state.SkipWithError("the window did not load");
        return;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* item = window != nullptr ? window->findChild<platform::SceneFBO*>("main") : nullptr;
    if (item == nullptr) {
        state.SkipWithError("no main scene item");
        return;
    }
    const std::shared_ptr<platform::SdkScene> scene = item->sdkScene();
    const QGeoCoordinate ship(59.885, 10.70);
    scene->setScale(45000);
    scene->setSceneCenter(ship);

    auto ownShips = wrapper.sdkManager()->ownShipManager();
    ownShips->attachScenes({scene.get()});
    const auto ownShip = ownShips->object(0);
    ownShip->setPosition(ship);
    ownShip->setAttribute(sdk_codes::VesselHdg, QVariant(0.0));
    // The window hands the position to the main scene, where its symbol is drawn.
    scene->setParameter(sdk_codes::ParamOwnShipPosition, QVariant::fromValue(ship));

    auto ais = wrapper.sdkManager()->aisManager();
    ais->attachScenes({scene.get()});
    for (int i = 0; i < kTargets; ++i) {
        // Spread over the view, each with its own course and speed so that its vector shows.
        const QGeoCoordinate at = ship.atDistanceAndAzimuth(600.0 + 90.0 * i, i * 360.0 / kTargets * 7.0);
        ais->addTarget(1, 257000000u + static_cast<uint64_t>(i),
                       {{sdk_codes::TargetMmsi, 257000000u + static_cast<unsigned>(i)},
                        {sdk_codes::TargetCog, std::fmod(i * 37.0, 360.0)},
                        {sdk_codes::TargetHeading, std::fmod(i * 37.0, 360.0)},
                        {sdk_codes::TargetSog, 4.0 + i % 12}},
                       at);
    }

    scene->createCustomLayer(kErblLayer);
    scene->createCustomLayer(kLoupeContourLayer);
    auto* erbl = dynamic_cast<platform::ErblLayerStandIn*>(scene->layer(kErblLayer));
    auto* contour = dynamic_cast<platform::LoupeContourLayerStandIn*>(scene->layer(kLoupeContourLayer));
    if (erbl == nullptr || contour == nullptr) {
        state.SkipWithError("no ERBL or loupe contour layer");
        return;
    }
    erbl->setVisible(true);
    erbl->setOrigin(ship, 0.0);
    erbl->updateErbl(ship.atDistanceAndAzimuth(2500.0, 60.0));
    contour->setVisible(true);
    contour->setContour(QGeoCoordinate(59.90, 10.66), QGeoCoordinate(59.90, 10.74), QGeoCoordinate(59.87, 10.74),
                        QGeoCoordinate(59.87, 10.66));
    if (!waitForFrame(window)) {
        state.SkipWithError("the window shows no frame");
        return;
    }

    // The chart's picture is painted for the view before the turn; the turn itself paints none.
    const int picturesBefore = item->chartPicturePaints();
    double heading = 0.0;
    int lost = 0;
    double total = 0.0;
    for (auto _ : state) {
        QElapsedTimer period;
        period.start();
        heading = heading >= 359.0 ? 0.0 : heading + 1.0;
        ownShip->setAttribute(sdk_codes::VesselHdg, QVariant(heading));
        erbl->setOrigin(ship, heading);
        if (courseUp) {
            scene->setRotation(-heading);
        }
        const auto start = std::chrono::steady_clock::now();
        if (!waitForFrame(window)) {
            ++lost;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        idleUntil(period, 50);
    }
    state.counters["frames_lost"] = lost;
    state.counters["rendered"] = item->framesRendered();
    state.counters["targets"] = static_cast<double>(scene->snapshot().targets.size());
    if (g_bareFrame > 0.0 && state.iterations() > 0) {
        // The frame as a multiple of the bare window's: a figure that holds on any machine.
        state.counters["vs_bare_window"] = total / static_cast<double>(state.iterations()) / g_bareFrame;
    }
    state.counters["chart_pictures"] = item->chartPicturePaints() - picturesBefore;
}
void BM_MainSceneFrameAt20Hz(benchmark::State& state) { runMainSceneFrames(state, true); }
BENCHMARK(BM_MainSceneFrameAt20Hz)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_MainSceneNorthUpFrameAt20Hz(benchmark::State& state) { runMainSceneFrames(state, false); }
BENCHMARK(BM_MainSceneNorthUpFrameAt20Hz)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
