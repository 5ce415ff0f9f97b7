#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GUI/Alerts/alertsmodel.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"

using namespace velmora::bam;
using velmora::ecs::App;
using velmora::ecs::gui::AlertModel;

namespace {

// An alert manager holding `count` alerts of every priority and state, behind App, and the
// alert list over it.
struct AlertList {
    explicit AlertList(int count)
    {
        manager->setClock([this] { return now; });
        for (int i = 0; i < count; ++i) {
            now += 1000;
            const auto key = manager->createAlertKey("", "alert" + std::to_string(i), 3000 + i % 150);
            manager->raiseAlert(key, i % 4, CategoryB, L"short", L"title",
                                L"Alert text of a usual length, number " + std::to_wstring(i));
            switch (i % 5) {
            case 1:
                manager->acknowledgeAlert(key);
                break;
            case 2:
                // A rectified caution is gone; the others stay listed until acknowledged.
                if (i % 4 != Caution) {
                    manager->rectifyAlert(key);
                }
                break;
            default:
                break;
            }
        }
        manager->silenceAll();
        App::GetInstance()->setAlertManager(manager);
        model.initialize();
    }
    ~AlertList() { App::GetInstance()->setAlertManager({}); }

    int64_t now = 1700000000000;
    std::shared_ptr<platform::AlertsManagerStandIn> manager = std::make_shared<platform::AlertsManagerStandIn>();
    AlertModel model;
};

// One refresh as an alert change brings it: the manager's list through the list filter, the
// sort, the reset of the views and the most-dangerous signal.
void BM_AlertListRefresh(benchmark::State& state)
{
    AlertList list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        list.model.updateAlertsWidgetData();
    }
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_AlertListRefresh)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The refresh and what the pages then read: every role of every row, the counts and the most
// dangerous alert.
void BM_AlertListRefreshAndRead(benchmark::State& state)
{
    AlertList list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        list.model.updateAlertsWidgetData();
        const int rows = list.model.rowCount();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = list.model.index(row, 0);
            for (int role = AlertModel::AlertDataRole; role <= AlertModel::AlertIsAcknoledgedRole; ++role) {
                benchmark::DoNotOptimize(list.model.data(index, role));
            }
        }
        benchmark::DoNotOptimize(list.model.getAlertsCount());
        benchmark::DoNotOptimize(list.model.getMostDangerousInfo());
    }
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_AlertListRefreshAndRead)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
