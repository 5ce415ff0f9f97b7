#include <QGuiApplication>
#include <QHoverEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GUI/StateMachine/states/EditGeometryState.h"
#include "GUI/StateMachine/states/RouteState.h"
#include "GUI/StateMachine/states/UserMarkerState.h"
#include "HarbourMainScene.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "layers/GeometryEditLayerStandIn.h"
#include "layers/MarkersLayerStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "routes/RouteRecords.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::gui::EditGeometryState;
using velmora::ecs::gui::RouteState;
using velmora::ecs::gui::UserMarkerState;

namespace {

// The harbour main scene, as the App's chart engine for the states.
struct EditScene : HarbourMainScene {
    EditScene() { velmora::ecs::App::GetInstance()->setSdkManager(wrapper.getSdkManager()); }
    ~EditScene() { velmora::ecs::App::GetInstance()->setSdkManager({}); }
    QGeoCoordinate geo(const QPointF& p) const
    {
        QPointF g;
        scene->convertCoordinate(4, p, g);
        return QGeoCoordinate(g.y(), g.x());
    }
};

// One hover over a 200-waypoint route zigzagging across the window, off every element.
void BM_RouteHover(benchmark::State& state)
{
    EditScene edit;
    Route route;
    for (int i = 0; i < 200; ++i) {
        Waypoint wp;
        wp.position = edit.geo(QPointF(20 + i * 9, i % 2 == 0 ? 100 : 900));
        route.waypoints.push_back(wp);
    }
    edit.wrapper.sdkManager()->routesManager()->loadRoute(route);
    RouteState routeState;
    routeState.activate();
    QHoverEvent hover(QEvent::HoverMove, QPointF(960, 1040), QPointF(960, 1040));
    for (auto _ : state) {
        routeState.onHoverEvent(edit.item.get(), &hover);
    }
}
BENCHMARK(BM_RouteHover)->Unit(benchmark::kMicrosecond);

// One nearest-segment insertion into a ring of 1000 points.
void BM_NearestSegment(benchmark::State& state)
{
    std::vector<QGeoCoordinate> ring;
    for (int i = 0; i < 1000; ++i) {
        const double angle = i * 2 * M_PI / 1000;
        ring.emplace_back(59.885 + 0.05 * std::sin(angle), 10.70 + 0.1 * std::cos(angle));
    }
    const QGeoCoordinate click(59.93, 10.71);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EditGeometryState::caclNearestPoint(ring, click));
    }
}
BENCHMARK(BM_NearestSegment)->Unit(benchmark::kMicrosecond);

// One marker lookup with 1000 handles of the geometry-edit layer in the pick square and the
// marker beneath them.
void BM_MarkerHover(benchmark::State& state)
{
    EditScene edit;
    auto* geometry = dynamic_cast<platform::GeometryEditLayerStandIn*>(edit.scene->layer(11));
    auto* markers = dynamic_cast<platform::MarkersLayerStandIn*>(edit.scene->layer(1));
    if (geometry == nullptr || markers == nullptr) {
        state.SkipWithError("layers missing");
        return;
    }
    std::vector<QGeoCoordinate> points;
    for (int i = 0; i < 1000; ++i) {
        points.push_back(edit.geo(QPointF(950 + (i % 20), 530 + (i / 50))));
    }
    geometry->setGeometryObject(points);
    Marker marker;
    marker.index = 1;
    marker.position = edit.geo(QPointF(965, 545));
    markers->setMarkers(QGeoCoordinate(), {marker});
    UserMarkerState markerState;
    for (auto _ : state) {
        benchmark::DoNotOptimize(markerState.checkHoverMarker(edit.item.get(), QPointF(960, 540)));
    }
}
BENCHMARK(BM_MarkerHover)->Unit(benchmark::kMicrosecond);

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
