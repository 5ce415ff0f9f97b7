#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "QuickItemLookups.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "RouterSubscriber.h"
#include "StartedApplication.h"
#include "event_dispatch/IEventHandler.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "radar/RadarRecords.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

ecs_test::StartedApplication* g_app = nullptr;

using bench_support::findItem;
using bench_support::percentile;

// The HTML form of a video report of 50 groups of 20 records each.
void BM_VideoReportToString(benchmark::State& state)
{
    QVariantMap report;
    for (int group = 0; group < 50; ++group) {
        QVector<MonitoringRecord> records;
        for (int record = 0; record < 20; ++record) {
            records.push_back({QString("record %1").arg(record), QString::number(group * 100 + record), 0});
        }
        report.insert(QString("Group %1").arg(group), QVariant::fromValue(records));
    }
    Model model;
    size_t length = 0;
    for (auto _ : state) {
        length = model.toString(report).size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_VideoReportToString)->Unit(benchmark::kMicrosecond);

// The recordings list over 1000 ".db" files (and 100 others).
void BM_RecordsRefresh(benchmark::State& state)
{
    const QString dir = g_app->root.path() + "/RadarRecords";
    QDir().mkpath(dir);
    for (int i = 0; i < 1100; ++i) {
        QFile file(dir + QString("/%1.%2").arg(i).arg(i < 1000 ? "db" : "txt"));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    velmora::ecs::gui::RadarRecordModel model;
    for (auto _ : state) {
        model.refresh();
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_RecordsRefresh)->Unit(benchmark::kMillisecond);

// RPU oscillograms of 4 x 1024 samples at 25 a second for four seconds into the shown
// oscillogram window: the time from sending to the window holding the new lines (GUI thread),
// to the end of the first frame synchronised after that, and the render thread's time per
// frame (the whole window, chart scenes included, drawn by Mesa's software renderer under Xvfb).
void BM_OscillogramFlow(benchmark::State& state)
{
    Model* model = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    QQuickWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    g_app->dispatcher->subscribe(router, 1);
    model->setSettingsMap({{-1, {}}, {0, {{"DisplayedName", "RPU"}, {"RadarHandlerType", 3}}}});
    model->editRadar(0);
    QQuickItem* osc = findItem(window->contentItem(), "windowOsc");
    QQuickItem* rpu = findItem(window->contentItem(), "oscSecondChannel");
    if (osc == nullptr || rpu == nullptr) {
        state.SkipWithError("no oscillogram window");
        return;
    }
    QMetaObject::invokeMethod(osc, "show");
    rpu->setProperty("checked", true);
    QCoreApplication::processEvents();

    std::vector<double> latencies;
    std::mutex frameMutex;
    std::vector<double> renders;
    std::vector<double> onScreen;
    std::vector<double> polishes;
    std::atomic<long long> animated{0};
    std::chrono::steady_clock::time_point renderStart;
    bool renderStarted = false;
    std::atomic<long long> sentAt{0};
    // The oscillogram taken by the window and not yet in a frame, and the one the frame being
    // made took: when it was sent.
    std::atomic<long long> pending{0};
    std::atomic<long long> synced{0};
    std::vector<double> syncs;
    std::chrono::steady_clock::time_point syncStart;
    const auto c1 = QObject::connect(window, &QQuickWindow::beforeRendering, window,
                                     [&] {
                                         renderStart = std::chrono::steady_clock::now();
                                         renderStarted = true;
                                     }, Qt::DirectConnection);
    const auto c2 = QObject::connect(window, &QQuickWindow::afterRendering, window, [&] {
        if (!renderStarted) {
            return;
        }
        std::lock_guard<std::mutex> lock(frameMutex);
        renders.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - renderStart).count());
    }, Qt::DirectConnection);
    // From the end of animations to the start of the scene's synchronisation: the polish of
    // the items, the canvas's painting of the lines among them (GUI thread).
    const auto c5 = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        animated = std::chrono::steady_clock::now().time_since_epoch().count();
    }, Qt::DirectConnection);
    const auto c6 = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        syncStart = std::chrono::steady_clock::now();
        const long long taken = pending.exchange(0);
        if (taken != 0) {
            synced = taken;
        }
        const long long from = animated.exchange(0);
        if (from != 0) {
            std::lock_guard<std::mutex> lock(frameMutex);
            polishes.push_back((std::chrono::steady_clock::now().time_since_epoch().count() - from) / 1e6);
        }
    }, Qt::DirectConnection);
    // The scene's synchronisation: the items' new nodes and vertices (render thread, the GUI
    // thread waiting).
    const auto c7 = QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&] {
        std::lock_guard<std::mutex> lock(frameMutex);
        syncs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - syncStart).count());
    }, Qt::DirectConnection);
    // Only a frame synchronised after the window took the lines shows them.
    const auto c4 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const long long sent = synced.exchange(0);
        if (sent != 0) {
            std::lock_guard<std::mutex> lock(frameMutex);
            onScreen.push_back((std::chrono::steady_clock::now().time_since_epoch().count() - sent) / 1e6);
        }
    }, Qt::DirectConnection);
    // Connected after the window's own connection: it runs once the window has taken the lines.
    const auto c3 = QObject::connect(model, &Model::infoChanged, model, [&](int, int key, QVariant) {
        if (key == Model::OscillogramDataRPU) {
            const long long now = std::chrono::steady_clock::now().time_since_epoch().count();
            latencies.push_back((now - sentAt.load()) / 1e6);
            pending = sentAt.load();
        }
    });
    constexpr int kOscillograms = 100;
    QVariantList samples;
    for (int i = 0; i < 4 * 1024; ++i) {
        samples.push_back((i * 37) % 256);
    }
    for (auto _ : state) {
        latencies.clear();
        std::atomic<bool> finished{false};
        std::thread sender([&] {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < kOscillograms; ++i) {
                next += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(next);
                sentAt = std::chrono::steady_clock::now().time_since_epoch().count();
                g_app->dispatcher->inject(55, RadarSettingMsg{0, Model::OscillogramDataRPU, samples});
            }
            finished = true;
        });
        // An oscillogram overtaken while it waited for the GUI thread is merged into the newer
        // one: the run ends when every one has been delivered and what waited is worked off.
        bench_support::waitUntil(
            [&] { return finished && g_app->dispatcher->flush(0) && model->pendingReports() == 0; }, 600000);
        QCoreApplication::processEvents();
        sender.join();
    }
    osc->setVisible(false);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    QObject::disconnect(c4);
    QObject::disconnect(c5);
    QObject::disconnect(c6);
    QObject::disconnect(c7);
    state.counters["taken_p50_ms"] = percentile(latencies, 0.5);
    state.counters["taken_p99_ms"] = percentile(latencies, 0.99);
    std::lock_guard<std::mutex> lock(frameMutex);
    state.counters["shown_p50_ms"] = percentile(onScreen, 0.5);
    state.counters["shown_p99_ms"] = percentile(onScreen, 0.99);
    state.counters["polish_p50_ms"] = percentile(polishes, 0.5);
    state.counters["polish_p99_ms"] = percentile(polishes, 0.99);
    state.counters["sync_p50_ms"] = percentile(syncs, 0.5);
    state.counters["sync_p99_ms"] = percentile(syncs, 0.99);
    state.counters["render_p50_ms"] = percentile(renders, 0.5);
    state.counters["render_p99_ms"] = percentile(renders, 0.99);
    state.counters["frames"] = static_cast<double>(renders.size());
    state.counters["lines"] = osc->property("lines").toList().size();
}
BENCHMARK(BM_OscillogramFlow)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_app = new ecs_test::StartedApplication;
    g_app->start();
    benchmark::RunSpecifiedBenchmarks();
    delete g_app;
    benchmark::Shutdown();
    return 0;
}
