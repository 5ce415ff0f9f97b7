// The route safety check of a 200-leg route over the harbour fixture, in the started
// application (under a display: xvfb-run -a -s "-screen 0 1920x1080x24").
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "FakeRoutesDb.h"
#include "SdkWrapperStandIn.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "components/UKC/UKCManager.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using velmora::ecs::Routes;

namespace {

struct Started {
    QTemporaryDir root;
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk;
    std::shared_ptr<ecs_test::FakeRoutesDb> db = ecs_test::FakeRoutesDb::create();
    bool ready = false;

    Started()
    {
        qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
        platform::registerSdkQmlTypes();
        sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
        App* app = App::GetInstance();
        app->setEventDispatcher(dispatcher);
        app->setSdkManager(sdk->getSdkManager());
        app->setRoutesDatabaseManager(db);
        velmora::application_settings::ApplicationPaths paths;
        for (auto& path : paths) {
            path = root.path().toStdString();
        }
        app->Initialize(App::Tarne_Plover, paths);
        ready = bench_support::waitUntil(
            [app] { return app->GetRoutes() != nullptr && app->GetRoutes()->mainScene() != nullptr; }, 60000);
    }
};

// A zigzag through the sound and the fairway, 200 legs of about 0.3 NM with their limits.
std::shared_ptr<Route> zigzag()
{
    auto route = std::make_shared<Route>();
    route->uid = L"bench";
    route->checkSettings.minimumDistance = 185;
    for (int i = 0; i <= 200; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        const double lat = 59.83 + 0.0006 * i;
        const double lon = (i % 2 == 0) ? 10.665 : 10.705;
        waypoint.position = QGeoCoordinate(lat, lon);
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        waypoint.legGeometry = i % 3 == 0 ? 1 : 0;
        route->waypoints.push_back(waypoint);
    }
    return route;
}

void BM_CheckRoute200LegsOverTheHarbour(benchmark::State& state)
{
    static Started started;
    if (!started.ready) {
        state.SkipWithError("the application did not start");
        return;
    }
    velmora::ecs::UKCManager* ukc = App::GetInstance()->ukcManager();
    ukc->setSafetyDepth(10.0);
    ukc->setSafetyContour(10.0);
    ukc->setSafetyHeight(30.0);
    // A new uid on every run of the benchmark, so that the store caches this very object.
    static int run = 0;
    auto route = zigzag();
    route->uid += std::to_wstring(++run);
    App::GetInstance()->GetRoutes()->addRoute(route);
    size_t hazards = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<WaypointCheckResult>> results;
        if (!Routes::checkRoute(route, false, results)) {
            state.SkipWithError("the check failed");
            return;
        }
        hazards = 0;
        for (const auto& result : results) {
            hazards += result->hazards.size();
        }
    }
    state.counters["hazards"] = static_cast<double>(hazards);
    state.counters["status"] = route->checkStatus;
}
BENCHMARK(BM_CheckRoute200LegsOverTheHarbour)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application object goes with the event loop; its window is not kept past here.
    App::Release();
    QCoreApplication::processEvents();
    return 0;
}
