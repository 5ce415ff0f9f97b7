// The route editor's work: the cross-track job over a 200-leg route of the harbour chart (goal
// under 100 ms), the leg-and-schedule job over 1000 waypoints (goal under 2 ms), and a turn
// radius typed for 500 selected rows of the waypoint table (goal under 5 ms), in the started
// application (under a display: xvfb-run -a -s "-screen 0 1920x1080x24").
#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "SdkManagerStandIn.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "managers/GroundCheckManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using velmora::ecs::gui::RoutesEditModel;

namespace {

// A zigzag up the sound and the fairway, legs of about 0.3 NM, across both zones of
// confidence and out of them.
Route zigzag(const std::wstring& uid, int waypoints)
{
    Route route;
    route.uid = uid;
    route.name = L"Bench " + uid;
    route.etd = 1700000000;
    route.checkSettings.catzoc = 50;
    route.checkSettings.skp = 10.0;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.position = QGeoCoordinate(59.80 + 0.0008 * (i % 200), (i % 2 == 0) ? 10.665 : 10.705);
        waypoint.plannedSpeed = 8.0 + (i % 5);
        waypoint.stayTime = i % 7 == 0 ? 600 : 0;
        waypoint.legGeometry = i % 3 == 0 ? 0 : 1;
        waypoint.turnRadius = 0.2;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

struct Application : StartedBenchApplication {
    Application()
    {
        App::GetInstance()->setRoutesDatabaseManager(db);
        start();
        auto ownShip = sdk->sdkManager()->ownShipManager()->object(0);
        const double ccrp[] = {60.0, 40.0, 10.0, 10.0};
        for (int i = 0; i < 4; ++i) {
            ownShip->setAttribute(52030 + i, ccrp[i]);
        }
    }
    std::shared_ptr<ecs_test::FakeRoutesDb> db = ecs_test::FakeRoutesDb::create();
};

Application* application = nullptr;

RoutesEditModel* editor() { return App::GetInstance()->GetGui()->m_routesEditModel; }

void waitIdle()
{
    bench_support::waitUntil([] { return !editor()->isBusy(); }, 30000);
}

// What the cross-track job computes over its copy: per leg, 11 zone-of-confidence lookups
// along the leg's own geometry and the manoeuvre-zone width.
void BM_CrossTrackJob200Legs(benchmark::State& state)
{
    const Route route = zigzag(L"xtd", 201);
    const auto sdk = application->sdk->sdkManager();
    const auto manager = sdk->groundCheckManager();
    size_t legs = 0;
    for (auto _ : state) {
        const auto halves = RoutesEditModel::computeXtd(route, *sdk, manager.get());
        legs = halves.size();
        benchmark::DoNotOptimize(halves.data());
    }
    state.counters["legs"] = static_cast<double>(legs);
}
BENCHMARK(BM_CrossTrackJob200Legs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The leg-and-schedule job over its copy of 1000 waypoints.
void BM_ScheduleJob1000Waypoints(benchmark::State& state)
{
    const Route route = zigzag(L"schedule", 1000);
    size_t entries = 0;
    for (auto _ : state) {
        const auto result = RoutesEditModel::computeSchedule(route);
        entries = result.schedule.size();
        benchmark::DoNotOptimize(result.fullDistance);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ScheduleJob1000Waypoints)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A turn radius typed for 500 selected rows of the published editor: the rows, the builder,
// the check status withdrawn and the working copy stored, and the schedule job started. The
// job's run and hand-back are left out (they run on the pool and come back later).
void BM_TurnRadiusFor500SelectedRows(benchmark::State& state)
{
    if (!editor()->isEditing()) {
        editor()->setEditRoute(std::make_shared<Route>(zigzag(L"table", 600)));
    }
    waitIdle();
    QVariantList rows;
    for (int i = 0; i < 500; ++i) {
        rows << i;
    }
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        editor()->wpDataNewValue(rows, QStringLiteral("turnRadiusRole"), wide ? 0.35 : 0.25);
        state.PauseTiming();
        waitIdle();
        state.ResumeTiming();
    }
    state.counters["rows"] = editor()->rowCount();
}
BENCHMARK(BM_TurnRadiusFor500SelectedRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    if (editor() != nullptr && editor()->isEditing()) {
        waitIdle();
        editor()->btnCancelEditRouteClicked();
    }
    StartedBenchApplication::release();
    delete application;
    return 0;
}
