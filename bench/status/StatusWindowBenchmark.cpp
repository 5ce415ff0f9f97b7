// One DBT sample with its five depth-alert evaluations, and one scene-information run of the
// main window over the harbour fixture, in the started application on the GUI thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>

#include "FakeSensorManager.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "SdkWrapperStandIn.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace {

using velmora::ecs::App;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Application : StartedBenchApplication {
    Application()
    {
        velmora::sensors::SensorConfig echo;
        echo.type = velmora::sensors::Echo;
        echo.id = "ECHO1";
        echo.name = "ECHO1";
        echo.enabled = true;
        sensors->setConfigs({echo});
        App* app = App::GetInstance();
        app->setSensorManager(sensors);
        app->setAlertManager(alerts);
        start();
    }
    std::shared_ptr<ecs_test::FakeSensorManager> sensors = std::make_shared<ecs_test::FakeSensorManager>();
    std::shared_ptr<platform::AlertsManagerStandIn> alerts = std::make_shared<platform::AlertsManagerStandIn>();
};

Application* application = nullptr;

// DBT chosen and a sounding of 1 m, under the vessel's clearance: the clearance alarm and the
// approach warning are raised again at every sample, unchanged; the safety-contour,
// control-depth and offset alerts are off or not due and removed.
void BM_DbtSampleWithAlerts(benchmark::State& state)
{
    auto* model = App::GetInstance()->GetGui()->m_echoSounderDiagramModel;
    model->setCalculateSentence(1);
    model->addDbtPoint(1.0, kNaN, kNaN);
    application->alerts->waitUntilPublished(5000);
    for (auto _ : state) {
        model->addDbtPoint(1.0, kNaN, kNaN);
    }
    application->alerts->waitUntilPublished(5000);
    state.counters["alerts"] = static_cast<double>(application->alerts->snapshot().size());
}
BENCHMARK(BM_DbtSampleWithAlerts)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// One run as the 2000 ms tick starts it, over the harbour at the fixture's own view.
void BM_SceneInformationRun(benchmark::State& state)
{
    velmora::ecs::gui::VLMWindow* window = App::GetInstance()->GetGui()->getWindow(0);
    window->sceneInfoTimer()->stop();
    window->waitForSceneInfo();
    ISDKScene* scene = window->mainSceneItem()->getSDKScene();
    auto* item = dynamic_cast<QQuickItem*>(window->mainSceneItem());
    const int width = item != nullptr ? int(item->width()) : 800;
    const int height = item != nullptr ? int(item->height()) : 600;
    for (auto _ : state) {
        window->asyncCollectSceneInfo(scene, width, height);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SceneInformationRun)->MinTime(1.0)->Unit(benchmark::kMillisecond);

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
