// One own-ship position as the markers table takes it: four inverse geodesics, the table's
// change announced, and the four markers pushed to the markers layers of both chart scenes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Markers/MarkersModel.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "markers/MarkersStandIn.h"

namespace {

using velmora::ecs::App;

// The base class is constructed first, so root already exists when the markers store is placed
// under it. The store is handed to App before start(), so that the application starts with it in
// place.
struct Application : StartedBenchApplication {
    Application()
    {
        markers = std::make_shared<platform::MarkersStandIn>(root.path() + "/markers");
        App::GetInstance()->setMarkersDatabase(markers->getMarkersDatabase());
        start();
    }
    std::shared_ptr<platform::MarkersStandIn> markers;
};

Application* application = nullptr;

void BM_FourMarkersPerPosition(benchmark::State& state)
{
    auto* model = App::GetInstance()->GetGui()->m_markersModel;
    // The library may call this function several times against the one shared application, so the
    // table is filled up to four rows instead of adding four each time. With two rows present, the
    // next marker goes to 59.87, 10.71.
    while (model->rowCount() < 4) {
        model->createMarker(QGeoCoordinate(59.85 + model->rowCount() * 0.01, 10.69 + model->rowCount() * 0.01));
    }
    for (auto _ : state) {
        model->sendMarkersToSdk();
    }
    state.counters["markers"] = model->rowCount();
}
BENCHMARK(BM_FourMarkersPerPosition)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Qt requires this attribute to be set before the application object is constructed.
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
