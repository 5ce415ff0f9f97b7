// The targets' hot paths in a started application (real window: run under a display):
// - one worker cycle of the targets component over 10 000 AIS targets, every tenth a lost AtoN
//   (goal: under 50 ms);
// - one whole 2 s round of 10 000 AIS targets: each one's position report through the AIS
//   manager (decoding, snapshot, bearing, distance, CPA and TCPA from the own ship), then the
//   worker cycle over them all (goal: under 50 ms);
// - a refresh of the targets table with 2 000 rows, sorted by TCPA (goal: under 30 ms);
// - the AIS manager's update of bearing, distance, CPA and TCPA per report (goal: under 2 us),
//   measured as one decoded position report with and without the own ship.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ECS/Gui.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/TargetsTableModel.h"
#include "GUI/Settings/TargetsTableProxyModel.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "Vessel/Targets.h"
#include "app/App.h"
#include "ais/AisEncoder.h"
#include "bam/AlertsManagerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/AisManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "sdk/Codes.h"
#include "EventLoopWait.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::ecs::App;
namespace codes = ::sdk_codes;

// The application started once for all benchmarks.
struct Started {
    Started()
    {
        qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
        velmora::logger::LOG::setLogger(logger);
        App* app = App::GetInstance();
        app->setEventDispatcher(dispatcher);
        app->setSdkManager(sdk->getSdkManager());
        app->setAlertManager(alerts);
        velmora::application_settings::ApplicationPaths paths;
        for (auto& path : paths) {
            path = root.path().toStdString();
        }
        // The edition's GUI root, as the plug-in registers it: without it App starts no GUI.
        velmora::ecs::gui::Gui::registerAsGuiRoot();
        app->Initialize(App::Tarne_Plover, paths);
        bool ready = false;
        if (app->GetGui() != nullptr) {
            QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [&ready] { ready = true; });
            bench_support::waitUntil([&ready] { return ready; }, 60000);
        }
        ok = ready && app->GetTargets() != nullptr;
    }
    std::shared_ptr<platform::AisManagerStandIn> ais() const { return sdk->sdkManager()->aisManager(); }
    void clearTargets() const
    {
        std::vector<std::shared_ptr<ITarget>> all;
        ais()->getTargets(all);
        for (const auto& t : all) {
            uint64_t id = 0;
            if (t->getId(id)) {
                ais()->removeTarget(id);
            }
        }
    }

    QTemporaryDir root;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    std::shared_ptr<platform::AlertsManagerStandIn> alerts = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
    bool ok = false;
};

Started* g_started = nullptr;

// Waits for the worker's cycle asleep in short naps, leaving the core to the worker.
void waitForCycle(const velmora::ecs::vessel::Targets& targets, uint64_t done)
{
    while (targets.cyclesDone() < done) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void BM_WorkerCycle10000Targets(benchmark::State& state)
{
    if (g_started == nullptr || !g_started->ok) {
        state.SkipWithError("no started application");
        return;
    }
    g_started->clearTargets();
    for (uint i = 0; i < 10000; ++i) {
        const uint mmsi = 200000000 + i;
        const bool aton = i % 10 == 0;
        g_started->ais()->addTarget(aton ? 7 : 2, mmsi,
                                    {{codes::TargetMmsi, mmsi},
                                     {codes::TargetLost, aton},
                                     {codes::TargetDistance, 1.0 + (i % 5)}},
                                    QGeoCoordinate(54.0 + i * 1e-5, 10.0));
    }
    velmora::ecs::vessel::Targets* targets = App::GetInstance()->GetTargets();
    for (auto _ : state) {
        const auto start = Clock::now();
        waitForCycle(*targets, targets->processNow());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    g_started->clearTargets();
    targets->processNow();
}
BENCHMARK(BM_WorkerCycle10000Targets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RoundOf10000AisTargets(benchmark::State& state)
{
    if (g_started == nullptr || !g_started->ok) {
        state.SkipWithError("no started application");
        return;
    }
    g_started->clearTargets();
    // The engine's own ship, which the AIS manager measures every target from.
    const auto own = g_started->sdk->sdkManager()->ownShipManager()->object(0);
    if (own != nullptr) {
        own->setPosition(QGeoCoordinate(52.8, 5.6));
        own->setAttribute(52002, 45.0);
        own->setAttribute(52006, 12.0);
    }
    // Ten thousand ships spread over some forty miles around the own ship, each under way.
    std::vector<std::vector<std::string>> reports(10000);
    for (uint i = 0; i < reports.size(); ++i) {
        platform::ais::PositionReport p;
        p.mmsi = 230000000 + i;
        p.navStatus = 0;
        p.lat = static_cast<int32_t>((52.5 + (i % 100) * 0.006) * 600000);
        p.lon = static_cast<int32_t>((5.3 + (i / 100) * 0.006) * 600000);
        p.sog = 50 + i % 150;
        p.cog = (i * 37) % 3600;
        p.heading = (i * 37 / 10) % 360;
        platform::ais::AisEncoder::encodeSentences(p, reports[i], 'A', 1, false);
    }
    const auto aisManager = g_started->ais();
    // The first round creates the targets; the timed rounds update them, as every round does.
    for (const auto& lines : reports) {
        aisManager->processSentences(lines);
    }
    velmora::ecs::vessel::Targets* targets = App::GetInstance()->GetTargets();
    waitForCycle(*targets, targets->processNow());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& lines : reports) {
            aisManager->processSentences(lines);
        }
        waitForCycle(*targets, targets->processNow());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // What the round posted to the GUI thread is served between rounds.
        QCoreApplication::processEvents();
    }
    std::vector<std::shared_ptr<ITarget>> all;
    aisManager->getTargets(all);
    state.counters["targets"] = static_cast<double>(all.size());
    g_started->clearTargets();
    targets->processNow();
}
BENCHMARK(BM_RoundOf10000AisTargets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TableRefresh2000SortedByTcpa(benchmark::State& state)
{
    if (g_started == nullptr || !g_started->ok) {
        state.SkipWithError("no started application");
        return;
    }
    g_started->clearTargets();
    for (uint i = 0; i < 2000; ++i) {
        const uint mmsi = 210000000 + i;
        g_started->ais()->addTarget(2, mmsi,
                                    {{codes::TargetMmsi, mmsi},
                                     {codes::TargetName, QString::number(i * 7919 % 2000)},
                                     {codes::TargetAisCpa, 0.5},
                                     {codes::TargetAisTcpa, double(int(i * 31 % 200) - 50)},
                                     {codes::TargetDistance, 2.0}},
                                    QGeoCoordinate(54.0, 10.0));
    }
    velmora::ecs::gui::TargetsTableModel model;
    model.initialize(nullptr);
    model.proxy()->setSortColumn(6);
    model.refresh();
    for (auto _ : state) {
        // Half the rows change between refreshes, as moving targets do.
        state.PauseTiming();
        for (uint i = 0; i < 2000; i += 2) {
            const uint mmsi = 210000000 + i;
            g_started->ais()->addTarget(2, mmsi,
                                        {{codes::TargetMmsi, mmsi},
                                         {codes::TargetAisCpa, 0.5},
                                         {codes::TargetAisTcpa, double(int((i + state.iterations()) * 31 % 200) - 50)}},
                                        QGeoCoordinate(54.0, 10.0));
        }
        state.ResumeTiming();
        model.refresh();
    }
    state.counters["rows"] = model.rowCount();
    g_started->clearTargets();
}
BENCHMARK(BM_TableRefresh2000SortedByTcpa)->Unit(benchmark::kMillisecond);

// One position report through the AIS manager: decoding, the target's snapshot and, with the
// own ship, bearing, distance, CPA and TCPA. The difference of the two is the CPA update.
void BM_AisReport(benchmark::State& state)
{
    auto log = std::make_shared<platform::SdkCallLog>();
    auto manager = std::make_shared<platform::AisManagerStandIn>(log);
    auto own = std::make_shared<platform::OwnShipObjectStandIn>();
    own->setPosition(QGeoCoordinate(52.8, 5.6));
    own->setAttribute(52002, 45.0);
    own->setAttribute(52006, 12.0);
    if (state.range(0) != 0) {
        manager->setOwnShip(own);
    }
    platform::ais::PositionReport p;
    p.mmsi = 244000001;
    p.navStatus = 0;
    p.lat = static_cast<int32_t>(52.84 * 600000);
    p.lon = static_cast<int32_t>(5.70 * 600000);
    p.sog = 85;
    p.cog = 2803;
    p.heading = 279;
    std::vector<std::string> lines;
    platform::ais::AisEncoder::encodeSentences(p, lines, 'A', 1, false);
    for (auto _ : state) {
        manager->processSentences(lines);
    }
    state.SetLabel(state.range(0) != 0 ? "with own ship (CPA/TCPA)" : "without own ship");
}
BENCHMARK(BM_AisReport)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    benchmark::Initialize(&argc, argv);
    g_started = new Started;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    App::Release();
    bench_support::idleFor(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete g_started;
    velmora::logger::LOG::setLogger({});
    return 0;
}
