/*
 * Times the removal of repeated chart cells and the search of a media tree for route files, the
 * latter both to its end and cancelled on the way. The search runs beside the calling thread, so
 * the benchmarks poll the model with short sleeps to learn how far it is. Both search benchmarks
 * share one tree of files, built on first use, which also points ECS_SYSTEM_ROOT at itself; it has
 * to exist before a scan starts.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>

#include "GUI/Routes/RoutesEncsModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "chart/ChartCellStandIn.h"

using velmora::ecs::gui::RoutesEncsModel;
using velmora::ecs::gui::RoutesListModel;

namespace {

// 500 distinct cells of ten datasets, in ten groups; every group also repeats a tenth of the
// cells of the group before it, as datasets that share cells do.
std::vector<std::vector<std::shared_ptr<IChartCell>>> groupsOf500()
{
    std::vector<std::vector<std::shared_ptr<IChartCell>>> groups(10);
    for (int i = 0; i < 500; ++i) {
        platform::ChartCellStandIn::Data data;
        data.name = QString("VL%1").arg(100000 + i);
        data.dataset = QString("SET%1").arg(i % 10);
        // The group follows from i / 50 and the dataset from i % 10, so each group mixes all ten
        // datasets: cell 123 is VL100123 of SET3 in group 2.
        groups[static_cast<size_t>(i / 50)].push_back(std::make_shared<platform::ChartCellStandIn>(data));
    }
    for (size_t g = 1; g < groups.size(); ++g) {
        for (size_t k = 0; k < 5; ++k) {
            // The pointer is copied, so a repeat is the same object. Indices 0 to 40 stay among
            // the 50 own cells of the group before, so no repeat is passed on twice: 500 cells
            // plus 9 times 5 make 545 entries.
            groups[g].push_back(groups[g - 1][k * 10]);
        }
    }
    return groups;
}

void BM_DuplicateRemoval500Cells(benchmark::State& state)
{
    const auto groups = groupsOf500();
    size_t kept = 0;
    for (auto _ : state) {
        const auto cells = RoutesEncsModel::uniqueCells(groups);
        kept = cells.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["cells"] = static_cast<double>(kept);
}
BENCHMARK(BM_DuplicateRemoval500Cells)->Unit(benchmark::kMillisecond);

// 100 directories of 1000 files under <system root>/media, one in a hundred named like a route.
struct MediaTree {
    QTemporaryDir root;
    MediaTree()
    {
        qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8());
        for (int d = 0; d < 100; ++d) {
            const QString dir = root.path() + QString("/media/STICK/d%1").arg(d);
            QDir().mkpath(dir);
            for (int f = 0; f < 1000; ++f) {
                // Opening for writing creates an empty file, closed again when the object goes.
                // Files f0, f100 to f900 end in .rtz, ten in a directory and 1000 in the tree.
                QFile file(dir + QString("/f%1%2").arg(f).arg(f % 100 == 0 ? ".rtz" : ".dat"));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    static MediaTree& get()
    {
        static MediaTree tree;
        return tree;
    }
};

void waitForEnd(const RoutesListModel& model)
{
    while (model.isSearchRunning()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_MediaWalk100000Files(benchmark::State& state)
{
    // Called ahead of the loop so that creating the 100 000 files stays out of the timing.
    MediaTree::get();
    RoutesListModel model;
    int found = 0;
    for (auto _ : state) {
        model.btnScanRoutesClicked();
        waitForEnd(model);
        model.btnCancelScanRoutesClicked();
        found = model.importRoutePathes().size();
    }
    state.counters["found"] = found;
    state.counters["files/s"] = benchmark::Counter(100000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
// Wall time, because the calling thread mostly sleeps during the walk and its own CPU time would
// say little.
BENCHMARK(BM_MediaWalk100000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time cancel takes to collect a thread in the middle of the walk.
void BM_MediaWalkCancel(benchmark::State& state)
{
    MediaTree::get();
    RoutesListModel model;
    double worstMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        model.btnScanRoutesClicked();
        // Cancel should meet a walk under way, so this waits for 300 of the 1000 matches. The
        // running check ends the wait if the walk finishes first.
        while (model.isSearchRunning() && model.importRoutePathes().size() < 300) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        model.btnCancelScanRoutesClicked();
        worstMs = std::max(worstMs, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["worst_ms"] = worstMs;
}
// The count is fixed because the untimed wait is far longer than the cancel; a count chosen from
// the timed part alone could make the run very long.
BENCHMARK(BM_MediaWalkCancel)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

} // namespace
