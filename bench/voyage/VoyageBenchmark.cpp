// The voyage poll (prediction record, the engine's along-track simulation, the three alert
// steps) over a 1000-waypoint route; the same poll with the voyage pages of the main window
// listening; and the route table filled from 1000 stored routes of 100 waypoints, with the
// longest the GUI thread went without turning its event loop. In the started application.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "QuickItemLookups.h"
#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesListModel.h"
#include "RouterSubscriber.h"
#include "SdkWrapperStandIn.h"
#include "StartedBenchApplication.h"
#include "Vessel/OwnShip.h"
#include "Voyage/Routes.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "EventLoopWait.h"

namespace {

using velmora::ecs::App;

// A route of `waypoints` points zig-zagging north from the harbour approach, with an event mark
// on every tenth waypoint.
Route zigzag(const std::wstring& uid, int waypoints)
{
    Route route;
    route.uid = uid;
    route.name = L"bench_" + uid;
    route.etd = 1700000000;
    QGeoCoordinate p(59.87, 10.70);
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.position = p;
        waypoint.plannedSpeed = 10.0;
        waypoint.turnRadius = 0.1;
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        if (i % 10 == 5) {
            RouteEventMark mark;
            mark.id = static_cast<uint64_t>(i);
            mark.position = p;
            mark.distAlarm = 0.5;
            waypoint.eventMarks.push_back(mark);
        }
        route.waypoints.push_back(waypoint);
        p = p.atDistanceAndAzimuth(0.2 * 1852.0, i % 2 == 0 ? 20.0 : 340.0);
    }
    return route;
}

struct Application : StartedBenchApplication {
    Application()
    {
        for (int i = 0; i < 1000; ++i) {
            db->seed(zigzag(L"stored" + std::to_wstring(i), 100));
        }
        App* app = App::GetInstance();
        // The engine's answer to the activation comes back as a dispatcher event.
        dispatcher->subscribe(router, 0);
        app->setAlertManager(alerts);
        app->setRoutesDatabaseManager(db);
        start();
        bench_support::waitUntil([app] { return app->GetRoutes() != nullptr && app->GetRoutes()->getRoutes().size() == 1000; }, 60000);
        // Under way at the start of the long route, activated as the route table activates it.
        auto ownShip = sdk->sdkManager()->ownShipManager()->object(0);
        ownShip->setPosition(QGeoCoordinate(59.8705, 10.7003));
        app->GetOwnShip()->setSog(10.0);
        app->GetOwnShip()->setCog(20.0);
        app->GetVoyageProcessor()->activateVoyage(std::make_shared<Route>(zigzag(L"long", 1000)), 0);
        bench_support::waitUntil([app] { return app->GetVoyageProcessor()->isVoyageActivated(); }, 10000);
    }
    std::shared_ptr<platform::AlertsManagerStandIn> alerts = std::make_shared<platform::AlertsManagerStandIn>();
    std::shared_ptr<ecs_test::FakeRoutesDb> db = ecs_test::FakeRoutesDb::create();
    std::shared_ptr<ecs_test::RouterSubscriber> router = std::make_shared<ecs_test::RouterSubscriber>();
};

Application* application = nullptr;

using bench_support::findItem;

// One poll by a processor of its own, which no page follows: what the voyage costs each second
// without the displays.
void BM_VoyageTick1000Waypoints(benchmark::State& state)
{
    velmora::ecs::voyage::VoyageProcessor processor;
    processor.initialize();
    for (auto _ : state) {
        processor.trackVoyage();
    }
    state.counters["params"] = processor.lastVoyageParameters() != nullptr;
}
BENCHMARK(BM_VoyageTick1000Waypoints)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The published processor's poll with the voyage panel model and the main window's voyage
// strip, route page and cross-track strip handling its signals (their bindings, not the frame).
void BM_VoyageTickWithPages(benchmark::State& state)
{
    auto* processor = App::GetInstance()->GetVoyageProcessor();
    if (!processor->isVoyageActivated()) {
        state.SkipWithError("the long route is not monitored");
        return;
    }
    for (auto _ : state) {
        processor->trackVoyage();
    }
}
BENCHMARK(BM_VoyageTickWithPages)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// One poll and the main window's next frame with the voyage strip of the 1000-waypoint route
// shown (Mesa's software OpenGL under Xvfb draws the whole window, chart included).
void BM_VoyageTickAndFrame(benchmark::State& state)
{
    auto* processor = App::GetInstance()->GetVoyageProcessor();
    QQuickWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
    if (window == nullptr) {
        state.SkipWithError("no main window");
        return;
    }
    if (!processor->isVoyageActivated()) {
        state.SkipWithError("the long route is not monitored");
        return;
    }
    // Arg 0: the strip hidden, for the cost of the rest of the window.
    QQuickItem* strip = findItem(window->contentItem(), QStringLiteral("voyageWidget"));
    if (strip == nullptr) {
        state.SkipWithError("no voyage strip");
        return;
    }
    if (state.range(0) == 0) {
        strip->setProperty("visible", false);
    }
    int frames = 0;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    for (auto _ : state) {
        const int before = frames;
        processor->trackVoyage();
        window->update();
        bench_support::waitUntil([&] { return frames > before; }, 5000);
    }
    QObject::disconnect(connection);
    strip->setProperty("visible", true);
    state.SetLabel(state.range(0) == 0 ? "strip hidden" : "strip shown");
}
BENCHMARK(BM_VoyageTickAndFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A table of its own filled from the 1000 stored routes: every row inserted and every length
// and arrival landed. The longest turn of the GUI thread's loop meanwhile is "stallMs".
void BM_RouteTableFill1000(benchmark::State& state)
{
    double worstStall = 0.0;
    for (auto _ : state) {
        velmora::ecs::gui::RoutesListModel model;
        QElapsedTimer clock;
        clock.start();
        model.initialize();
        double stall = static_cast<double>(clock.nsecsElapsed()) / 1e6; // the insertions themselves
        auto done = [&model] {
            return model.rowCount() == 1000 && std::all_of(model.rows().begin(), model.rows().end(),
                               [](const auto& row) { return row.distance > 0.0; });
        };
        while (!done()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            stall = std::max(stall, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        worstStall = std::max(worstStall, stall);
        state.counters["rows"] = model.rowCount();
    }
    state.counters["stallMs"] = worstStall;
}
BENCHMARK(BM_RouteTableFill1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    platform::registerSdkQmlTypes();
    application = new Application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    delete application;
    return 0;
}
