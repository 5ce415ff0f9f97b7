// The event-marks page in an application started once: a refresh of 10,000 marks, and the
// add job with its screen grab (of the whole 1920 x 1080 screen) but without the 500 ms wait.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <future>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/EventModel.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "logbook/LogbookStandIn.h"
#include "StartedBenchApplication.h"
#include "EventLoopWait.h"

namespace {

// Polls with a zero timeout, so it never blocks and can serve as the condition of a wait.
bool isReady(const std::shared_future<bool>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

using velmora::ecs::App;
using velmora::ecs::gui::EventModel;

// Main keeps its own reference to the logbook beside the one it gives to the App, and drops it
// only after the application has been released.
std::shared_ptr<platform::LogbookStandIn> g_logbook;

void waitFor(const std::function<bool()>& done)
{
    bench_support::waitUntil(done, 600000);
}

void BM_EventPageRefresh10000Marks(benchmark::State& state)
{
    EventModel page;
    for (auto _ : state) {
        // Each iteration counts from zero through a connection of its own, while the page itself
        // is kept, so later refreshes replace rows that are already loaded.
        int resets = 0;
        QObject::connect(&page, &QAbstractItemModel::modelReset, &page, [&resets] { ++resets; });
        page.refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
        // A reset shows that the rows were replaced and the busy flag that the work is over; the
        // iteration ends when both hold.
        waitFor([&] { return resets > 0 && !page.isBusy(); });
        // The lambda refers to a counter that dies with this iteration, so it must be disconnected
        // before a later reset can call it.
        QObject::disconnect(&page, &QAbstractItemModel::modelReset, &page, nullptr);
    }
    state.counters["rows"] = page.rowCount();
}
BENCHMARK(BM_EventPageRefresh10000Marks)->Unit(benchmark::kMillisecond);

void BM_AddMarkWithGrabWithoutTheWait(benchmark::State& state)
{
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(
        velmora::ecs::settings::EcsSettings::EVENT_MARKS_SAVE_SCREENSHOT, true);
    App::GetInstance()->GetOwnShip()->SetPosition(54.3, 10.15, 0.0f, 0.0f, 0.0, 0.0);
    EventModel page;
    page.setScreenshotDelay(0);
    // Milliseconds, raised before use: the first mark gets 1709820310000 and the twentieth
    // 1709820329000.
    qint64 second = 1709820309000;
    for (auto _ : state) {
        // A new second each time, so each grab writes a file of its own name.
        second += 1000;
        // The lambda captures the time by value, so the page's clock stands still for the whole
        // add job.
        page.setClock([second] { return second; });
        std::shared_future<bool> added = page.asyncAddMark();
        waitFor([&] { return isReady(added); });
        if (!added.get()) {
            state.SkipWithError("the mark was not stored");
            break;
        }
    }
}
// A fixed count bounds the number of image files written. Registration after the page refresh
// means that, in the default order, these marks are added only once the refresh has been timed.
BENCHMARK(BM_AddMarkWithGrabWithoutTheWait)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Qt requires this attribute to be set before the application object is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    StartedBenchApplication app;
    // Declared before the logbook is opened in it, and removed at the end of main, after the last
    // reference held here has been reset.
    QTemporaryDir logbookDir;
    g_logbook = std::make_shared<platform::LogbookStandIn>(logbookDir.path());
    g_logbook->seedInOneTransaction([] {
        for (int i = 0; i < 10000; ++i) {
            LogRecordOperationalMark mark;
            // Marks lie 8 s apart, so the 10,000 of them span 79,992 s, a little over 22 hours.
            mark.time = 1709769600000u + static_cast<uint64_t>(i) * 8000u;
            mark.lat = 54.0 + i * 1e-5;
            mark.lon = 10.0 + i * 1e-5;
            mark.name = "Mark " + std::to_string(i);
            mark.description = "Seeded for the benchmark";
            g_logbook->seed(mark);
        }
    });
    // The logbook is in place before start(), so the application finds it from the beginning.
    App::GetInstance()->setLogBook(g_logbook);
    if (!app.start()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    g_logbook.reset();
    return 0;
}
