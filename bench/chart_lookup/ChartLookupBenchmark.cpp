// The inspector tree's description (role 259) of a feature of 30 attributes; a pick of 200
// features handed to the tree; the history tree rebuilt over 10,000 loaded objects on the GUI
// thread; a history refresh loading 10,000 stored objects to its end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ObjectInfo/ObjInfoTableModel.h"
#include "GUI/ObjectInfo/ObjInfoTreeModel.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "chart/ChartCellStandIn.h"
#include "chart/ChartObjectStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::ManualUpdatesHistoryTreeModel;
using velmora::ecs::gui::ObjInfoTableModel;
using velmora::ecs::gui::ObjInfoTreeModel;

// Index serves as the sort value and, plus one, as the identity. Features built from different
// indices therefore never share an identity, and index 0 still gets the non-zero identity 1.
ObjectInspectorFeature feature(int index, int attributes)
{
    ObjectInspectorFeature f;
    platform::ChartObjectStandIn::Data data;
    data.sortValue = index;
    data.identity = static_cast<uint64_t>(index) + 1;
    f.object = std::make_shared<platform::ChartObjectStandIn>(data);
    f.name = L"BOYLAT";
    f.alias = L"Lateral buoy";
    for (int a = 0; a < attributes; ++a) {
        ObjectInspectorFeatureAttribute attribute;
        attribute.name = L"ATTRIBUTE" + std::to_wstring(a);
        // Texts cycle through a number, a long string and a short one by a % 3, while a % 5
        // decides which attributes carry a measure. Of 30 attributes, 0, 5, 10, 15, 20 and 25 get
        // kind 2 and unit 19, and they meet all three texts: 0 has "12.3456", 5 has "7" and 10 has
        // the long string.
        attribute.value = a % 3 == 0 ? L"12.3456" : (a % 3 == 1 ? L"A rather long value of some thirty chars" : L"7");
        attribute.measureKind = a % 5 == 0 ? 2 : 0;
        attribute.unitCode = a % 5 == 0 ? 19 : 0;
        f.attributes.push_back(attribute);
    }
    return f;
}

void BM_InspectorInfoTextOf30Attributes(benchmark::State& state)
{
    ObjInfoTableModel table;
    ObjInfoTreeModel tree;
    // The table is attached before any object info is set. It is also declared before the tree, so
    // it is destroyed after it.
    tree.initialize(&table);
    ObjectInspectorInfo info;
    info.features = {feature(1, 30)};
    tree.setObjectInfo(info);
    // This row is the one feature just set. Its index is looked up once, so the loop times data()
    // alone.
    const QModelIndex row = tree.index(0, 0, tree.getObjectsNodeIndex());
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.data(row, ObjInfoTreeModel::InfoRole));
    }
}
BENCHMARK(BM_InspectorInfoTextOf30Attributes)->Unit(benchmark::kMicrosecond);

void BM_InspectorPickOf200Features(benchmark::State& state)
{
    ObjInfoTableModel table;
    ObjInfoTreeModel tree;
    tree.initialize(&table);
    ObjectInspectorInfo info;
    for (int i = 0; i < 200; ++i) {
        // Indices run from 200 down to 1, so the features reach the tree in descending order of
        // sort value.
        info.features.push_back(feature(200 - i, 10));
    }
    for (auto _ : state) {
        tree.setObjectInfo(info);
    }
}
BENCHMARK(BM_InspectorPickOf200Features)->Unit(benchmark::kMillisecond);

// Builds 20 cells and shares them by pointer among the objects, so objects 0, 20, 40 and so on
// refer to the same cell.
std::vector<MU::MasterObject> storedObjects(int count)
{
    std::vector<std::shared_ptr<IChartCell>> cells;
    for (int c = 0; c < 20; ++c) {
        platform::ChartCellStandIn::Data data;
        data.name = QString("NO5F%1").arg(1000 + c);
        data.dataset = data.name;
        cells.push_back(std::make_shared<platform::ChartCellStandIn>(data));
    }
    std::vector<MU::MasterObject> objects;
    for (int i = 0; i < count; ++i) {
        MU::MasterObject o;
        o.className = i % 2 == 0 ? L"BOYLAT" : L"WRECKS";
        o.themeName = L"Buoys";
        o.code = 17;
        o.operation = 0;
        // Times rise by 1000 per object, so no two are equal and the list is already in order of
        // time.
        o.operationTime = 1700000000000ull + static_cast<uint64_t>(i) * 1000;
        o.cell = cells[static_cast<size_t>(i) % cells.size()];
        o.geometry.type = 1;
        o.geometry.points = {QGeoCoordinate(59.8 + i * 1e-5, 10.6)};
        // One object in four has a slave, which makes 2,500 for 10,000 objects. Since i % 4 == 0
        // implies an even i, these are always "BOYLAT" objects.
        o.slaves.resize(i % 4 == 0 ? 1 : 0);
        for (auto& slave : o.slaves) {
            slave.className = L"LIGHTS";
        }
        objects.push_back(o);
    }
    return objects;
}

void BM_HistoryRebuildOf10000Objects(benchmark::State& state)
{
    ManualUpdatesHistoryTreeModel history;
    // The objects are built and set once, outside the timing, so each iteration covers
    // prepareData() only.
    history.setObjects(storedObjects(10000));
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.prepareData(0, 0));
    }
}
BENCHMARK(BM_HistoryRebuildOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_HistoryRefreshLoadOf10000Objects(benchmark::State& state)
{
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    App::GetInstance()->setSdkManager(sdk->getSdkManager());
    sdk->sdkManager()->manualUpdateManager()->seedObjects(storedObjects(10000));
    {
        // The inner scope destroys the model before the manager is taken out of the App below.
        ManualUpdatesHistoryTreeModel history;
        int ends = 0;
        QObject::connect(&history, &ManualUpdatesHistoryTreeModel::refreshEnd, [&ends] { ++ends; });
        for (auto _ : state) {
            // Comparing with the count from before refresh() makes each iteration wait for its own
            // end, even if the signal were emitted within refresh() itself.
            const int before = ends;
            history.refresh();
            QElapsedTimer waited;
            waited.start();
            // Events have to be processed here for the load's results to reach this thread. A
            // refresh that never ends costs one iteration of 60,000 ms instead of hanging the run.
            while (ends == before && waited.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        state.counters["rows"] = history.rowCount();
    }
    // The wrapper is local to this function, so the singleton must not be left with its manager.
    App::GetInstance()->setSdkManager({});
}
BENCHMARK(BM_HistoryRefreshLoadOf10000Objects)->Unit(benchmark::kMillisecond);

} // namespace
