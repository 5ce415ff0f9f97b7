// Position events through the event router, Sensors and OwnShip into the chart-engine
// stand-in's own-ship object, in the started application (with its listeners: the chart window
// and CommonData follow every position). One thread, the loop's, plays the dispatcher.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "FakeSensorManager.h"
#include "GUI/GuiBase.h"
#include "SdkWrapperStandIn.h"
#include "StartedBenchApplication.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sensors/SensorRecords.h"

namespace {

using velmora::ecs::App;

// The application, started once for every benchmark.
struct Road : StartedBenchApplication {
    Road()
    {
        App* app = App::GetInstance();
        app->setSensorManager(sensors);
        start();
    }
    std::shared_ptr<ecs_test::FakeSensorManager> sensors = std::make_shared<ecs_test::FakeSensorManager>();
};

Road* road = nullptr;

std::any positionEvent(double lat, double lon)
{
    auto fix = std::make_shared<velmora::sensors::GnssLatLon>();
    fix->lat = lat;
    fix->lon = lon;
    fix->offsetX = 5.0f;
    fix->offsetY = 1.0f;
    fix->modeIndicator = 'D';
    fix->crcPresent = true;
    fix->crcValid = true;
    velmora::sensors::SensorDataEvent event;
    event.dataType = 0;
    event.data = fix;
    event.sensorId = "GPS1";
    return event;
}

void runPositions(benchmark::State& state)
{
    if (!road->ready || App::GetInstance()->GetOwnShip() == nullptr) {
        state.SkipWithError("the application did not start");
        return;
    }
    velmora::ecs::EventProcessorEcs router;
    const auto sender = velmora::event_dispatch::EventIdentity::now("sensor_manager");
    // Two fixes in turn, so the engine and the listeners see a moving ship.
    const std::any events[2] = {positionEvent(52.84, 5.70), positionEvent(52.8401, 5.7001)};
    App::GetInstance()->GetOwnShip()->setHdg(90.0, 0.0);
    size_t i = 0;
    for (auto _ : state) {
        router.ProcessEvent(14, sender, events[i & 1u]);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    const QGeoCoordinate p = App::GetInstance()->GetOwnShip()->position();
    if (!p.isValid()) {
        state.SkipWithError("the own ship has no position");
    }
}

// With the application's followers of every position (the chart window and CommonData),
// called directly because the loop runs on their thread.
void BM_PositionEventsWithFollowers(benchmark::State& state)
{
    runPositions(state);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PositionEventsWithFollowers)->MinTime(2.0);

// The road alone: router, Sensors, OwnShip and the engine's own-ship object.
void BM_PositionEventsRoad(benchmark::State& state)
{
    QObject::disconnect(App::GetInstance()->GetOwnShip(), &velmora::ecs::vessel::OwnShip::positionChanged, nullptr,
                        nullptr);
    runPositions(state);
}
BENCHMARK(BM_PositionEventsRoad)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    road = new Road;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    delete road;
    return 0;
}
