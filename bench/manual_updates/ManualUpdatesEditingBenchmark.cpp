// The object editor taking 2,000 points from one chart edit event; one purge pass over 10,000
// manual updates (none old, and all old) without the pauses; the user-chart search over a
// medium of 10,000 files to the last result.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/ManualUpdates/UserChartImportSearcher.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::ManualUpdates;
using velmora::ecs::gui::ManualUpdatesObjectEditorModel;
using velmora::ecs::gui::UserChartImportSearcher;

// Lays the points in one straight run, 1e-5 degrees of latitude and 2e-5 of longitude per index,
// so index 1000 falls on 59.81, 10.62. The shift moves the latitude alone, which lets two lists of
// equal length differ at each index.
QList<QGeoCoordinate> line(int count, double shift)
{
    QList<QGeoCoordinate> points;
    for (int i = 0; i < count; ++i) {
        points << QGeoCoordinate(59.8 + i * 1e-5 + shift, 10.6 + i * 2e-5);
    }
    return points;
}

// A drag: each event moves one point of 2,000.
void BM_SetGeometryPoints2000(benchmark::State& state)
{
    ManualUpdatesObjectEditorModel editor;
    MU::GeometryObject geometry;
    geometry.type = 3;
    editor.setGeometryObject(geometry);
    editor.setWidgetActive(true);
    QList<QGeoCoordinate> points = line(2000, 0.0);
    // The first load of all 2,000 points happens here, before the loop, so its cost stays out of
    // the timing.
    editor.setGeometryPoints(points);
    int step = 0;
    for (auto _ : state) {
        // The moved point keeps its longitude while its latitude steps by 1e-6 within 59.81 to
        // 59.810099, returning to 59.81 at step 100. Two passes in a row therefore carry different
        // positions, and no pass repeats the one before it.
        points[1000] = QGeoCoordinate(59.81 + (++step % 100) * 1e-6, 10.62);
        editor.setGeometryPoints(points);
    }
}
BENCHMARK(BM_SetGeometryPoints2000)->Unit(benchmark::kMicrosecond);

// Every point of 2,000 new at each event.
void BM_SetGeometryPoints2000AllNew(benchmark::State& state)
{
    ManualUpdatesObjectEditorModel editor;
    MU::GeometryObject geometry;
    geometry.type = 3;
    editor.setGeometryObject(geometry);
    editor.setWidgetActive(true);
    const QList<QGeoCoordinate> a = line(2000, 0.0);
    const QList<QGeoCoordinate> b = line(2000, 1e-6);
    bool flip = false;
    for (auto _ : state) {
        // Starts with b, then alternates. The two lists lie 1e-6 degrees of latitude apart at each
        // index, so an event has no point in common, index by index, with the event before it.
        editor.setGeometryPoints(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_SetGeometryPoints2000AllNew)->Unit(benchmark::kMicrosecond);

// Loads the editor with one list, then hands it the same positions in the opposite order. From the
// second pass on, the argument equals that of the pass before.
void BM_SetGeometryPoints2000Unchanged(benchmark::State& state)
{
    ManualUpdatesObjectEditorModel editor;
    MU::GeometryObject geometry;
    geometry.type = 3;
    editor.setGeometryObject(geometry);
    editor.setWidgetActive(true);
    const QList<QGeoCoordinate> a = line(2000, 0.0);
    editor.setGeometryPoints(a);
    QList<QGeoCoordinate> reversed(a.rbegin(), a.rend());
    for (auto _ : state) {
        editor.setGeometryPoints(reversed);
    }
}
BENCHMARK(BM_SetGeometryPoints2000Unchanged)->Unit(benchmark::kMicrosecond);

struct Engine {
    Engine()
    {
        App::GetInstance()->setEventDispatcher(dispatcher);
        App::GetInstance()->setSdkManager(sdk->getSdkManager());
    }
    // App outlives the benchmark, so its references are cleared here, while the members are still
    // alive.
    ~Engine()
    {
        App::GetInstance()->setSdkManager({});
        App::GetInstance()->setEventDispatcher({});
    }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> manager() { return sdk->sdkManager()->manualUpdateManager(); }
    // Must stay above sdk, whose initializer takes this dispatcher; members are initialized in the
    // order of their declaration.
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
};

// All objects share one stamp and differ only in latitude, 1e-5 degrees apart: 10,000 of them
// reach from 59.8 to 59.89999. The stamp is in milliseconds since the epoch, as the callers pass
// it.
std::vector<MU::MasterObject> updates(int count, uint64_t stamp)
{
    std::vector<MU::MasterObject> objects;
    for (int i = 0; i < count; ++i) {
        MU::MasterObject o;
        o.className = L"BOYLAT";
        o.themeName = L"Buoys";
        o.code = 17;
        o.operationTime = stamp;
        o.geometry.type = 1;
        o.geometry.points = {QGeoCoordinate(59.8 + i * 1e-5, 10.6)};
        objects.push_back(o);
    }
    return objects;
}

void BM_PurgePassNoneOld(benchmark::State& state)
{
    Engine engine;
    // Seeded once, with the time of the seeding. The stamps do not move on with the loop, so the
    // run has to stay short against the age at which the purge takes an object.
    engine.manager()->seedObjects(updates(10000, uint64_t(QDateTime::currentMSecsSinceEpoch())));
    ManualUpdates controller;
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.purgeOldManualUpdates());
    }
}
BENCHMARK(BM_PurgePassNoneOld)->Unit(benchmark::kMillisecond);

void BM_PurgePassAllOld(benchmark::State& state)
{
    Engine engine;
    ManualUpdates controller;
    const std::vector<MU::MasterObject> old = updates(10000, 0);
    for (auto _ : state) {
        // The purge uses up its input, so each pass is seeded again with objects stamped 0, with
        // the clock stopped meanwhile.
        state.PauseTiming();
        engine.manager()->seedObjects(old);
        state.ResumeTiming();
        benchmark::DoNotOptimize(controller.purgeOldManualUpdates());
    }
}
// The library picks its iteration count from the timed part alone and would not see the cost of
// the paused seeding; a fixed count of 3 bounds the whole run.
BENCHMARK(BM_PurgePassAllOld)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchOf10000Files(benchmark::State& state)
{
    QTemporaryDir root;
    for (int d = 0; d < 100; ++d) {
        const QString dir = QString("%1/media/stick/dir%2").arg(root.path()).arg(d);
        QDir().mkpath(dir);
        // Every tenth file is a chart: 20 gives chart20.db3 and 21 gives other21.txt. That makes
        // 10 charts per directory, 1,000 among the 10,000 files.
        for (int f = 0; f < 100; ++f) {
            QFile file(QString("%1/%2%3").arg(dir).arg(f % 10 == 0 ? "chart" : "other").arg(f) +
                       (f % 10 == 0 ? ".db3" : ".txt"));
            file.open(QIODevice::WriteOnly);
        }
    }
    // Set before the first searcher is made and unset after the loop, because the directory it
    // points to is deleted when root goes out of scope.
    qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8());
    for (auto _ : state) {
        UserChartImportSearcher searcher;
        int found = 0;
        QObject::connect(&searcher, &UserChartImportSearcher::resultFound, [&found](const QString&) { ++found; });
        searcher.search();
        benchmark::DoNotOptimize(found);
    }
    qunsetenv("ECS_SYSTEM_ROOT");
}
BENCHMARK(BM_SearchOf10000Files)->Unit(benchmark::kMillisecond);

} // namespace
