// The navigation-data panel's verdict on one datum, and the dead-reckoning model's check on one
// datum (two alert keys made and the sensor manager asked every time), in the started
// application on the GUI thread, as the queued sensor signals run them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

#include "FakeSensorManager.h"
#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "GUI/Settings/DeadReconingModel.h"
#include "SdkWrapperStandIn.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sensors/SensorRecords.h"

namespace {

using velmora::ecs::App;
namespace sd = velmora::sensors;

// Dead reckoning on without drift: the state stays, so each check is the steady-state cost.
class ReckoningSensorManager : public ecs_test::FakeSensorManager {
public:
    bool isDeadReckoningActive() override { return true; }
    std::string getSensorName(const std::string& id) override { return id; }
};

struct Application : StartedBenchApplication {
    Application()
    {
        App* app = App::GetInstance();
        app->setSensorManager(sensors);
        app->setAlertManager(alerts);
        start();
    }
    std::shared_ptr<ReckoningSensorManager> sensors = std::make_shared<ReckoningSensorManager>();
    std::shared_ptr<platform::AlertsManagerStandIn> alerts = std::make_shared<platform::AlertsManagerStandIn>();
};

Application* application = nullptr;

sd::SensorDataEvent positionDatum()
{
    auto fix = std::make_shared<sd::GnssLatLon>();
    fix->lat = 52.6;
    fix->lon = 5.3;
    fix->modeIndicator = 'D';
    fix->highAccuracyRequired = true;
    fix->crcPresent = true;
    fix->crcValid = true;
    sd::SensorDataEvent event;
    event.dataType = 0;
    event.data = fix;
    event.sensorId = "GPS1";
    return event;
}

sd::SensorDataEvent headingDatum()
{
    auto heading = std::make_shared<sd::CompassHeading>();
    heading->heading = 40.0;
    heading->modeIndicator = 'E';
    heading->isMagnetic = true;
    sd::SensorDataEvent event;
    event.dataType = 7;
    event.data = heading;
    event.sensorId = "HDG1";
    return event;
}

// One verdict: the record judged, the sensor name asked, both signals emitted. Arg 0/1: the
// published model, whose signals the two copies of the panel follow (the QML handlers count);
// 2/3: a model of its own that nobody listens to.
void BM_NavigationVerdict(benchmark::State& state)
{
    velmora::ecs::gui::NavigationWidgetModel own;
    auto* model = state.range(0) < 2 ? App::GetInstance()->GetGui()->m_navigationWidgetModel : &own;
    const sd::SensorDataEvent event = state.range(0) % 2 == 0 ? positionDatum() : headingDatum();
    for (auto _ : state) {
        model->onSensorDataReceived(event);
    }
    state.SetLabel(std::string(state.range(0) % 2 == 0 ? "position" : "heading") +
                   (state.range(0) < 2 ? ", panel listening" : ", model alone"));
}
BENCHMARK(BM_NavigationVerdict)->DenseRange(0, 3)->MinTime(1.0);

// The DR/EP check with the page's echo of the datum.
void BM_DeadReckoningCheck(benchmark::State& state)
{
    auto* model = App::GetInstance()->GetGui()->m_deadReconingModel;
    const sd::SensorDataEvent event = positionDatum();
    for (auto _ : state) {
        model->onSensorDataReceived(event);
    }
}
BENCHMARK(BM_DeadReckoningCheck)->MinTime(1.0);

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
