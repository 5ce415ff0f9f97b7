// Start-up of the application core in a real window: from the start of the first phase (what
// allInterfacesIsRegistered hands to App::Initialize) to the chart scenes being ready, and to
// the end of the second phase (App::startComponents).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

#include "ECS/Gui.h"
#include "GUI/GuiBase.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "EventLoopWait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the chart window reports its scenes ready, just before it emits scenesReady;
// keeps no lines, so logging costs next to nothing.
class TimingLogger : public platform::LoggerStandIn {
public:
    void log(velmora::logger::LogSeverity, const std::string& line) override
    {
        if (!scenesReadyAt && line.find("Chart scenes ready") != std::string::npos) {
            scenesReadyAt = Clock::now();
        }
    }
    std::optional<Clock::time_point> scenesReadyAt;
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_StartupWindow(benchmark::State& state)
{
    using velmora::ecs::App;
    double initialize = 0;
    double toScenesReady = 0;
    double toComponentsStarted = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
        auto logger = std::make_shared<TimingLogger>();
        velmora::logger::LOG::setLogger(logger);
        auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
        auto sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
        // The edition's GUI root, as the module's entry registers it.
        velmora::ecs::gui::Gui::registerAsGuiRoot();
        App* app = App::GetInstance();
        app->setEventDispatcher(dispatcher);
        app->setSdkManager(sdk->getSdkManager());
        velmora::application_settings::ApplicationPaths paths;
        for (auto& path : paths) {
            path = root.path().toStdString();
        }

        const auto start = Clock::now();
        app->Initialize(App::Tarne_Plover, paths);
        const auto initialized = Clock::now();
        std::optional<Clock::time_point> componentsStarted;
        if (app->GetGui() == nullptr) {
            state.SkipWithError("no GUI root");
            break;
        }
        // Connected after App's own connection, so it runs once startComponents has returned.
        QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady,
                         [&componentsStarted] { componentsStarted = Clock::now(); });
        bench_support::waitUntil([&] { return componentsStarted.has_value(); }, 60000);
        if (!componentsStarted || !logger->scenesReadyAt) {
            state.SkipWithError("the chart scenes never became ready");
            break;
        }
        initialize += millisecondsBetween(start, initialized);
        toScenesReady += millisecondsBetween(start, *logger->scenesReadyAt);
        toComponentsStarted += millisecondsBetween(start, *componentsStarted);
        state.SetIterationTime(millisecondsBetween(start, *componentsStarted) / 1000.0);

        App::Release();
        bench_support::idleFor(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        velmora::logger::LOG::setLogger({});
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0) {
        state.counters["initialize_ms"] = initialize / runs;
        state.counters["to_scenesReady_ms"] = toScenesReady / runs;
        state.counters["to_startComponents_end_ms"] = toComponentsStarted / runs;
    }
}
BENCHMARK(BM_StartupWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
