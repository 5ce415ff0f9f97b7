// The logbook window's track page over a day at sea, in the started application: the swap-in
// reset of the page's table with 86 400 rows, to the frame that shows them.
#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "QuickItemLookups.h"
#include "EventLoopWait.h"
#include "GUI/GuiBase.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "logbook/LogbookDaySeeder.h"
#include "logbook/LogbookStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::StandartPositionModel;
using Clock = std::chrono::steady_clock;

constexpr int kDaySeconds = 86400;
constexpr uint64_t kDayStartMs = 1760000000000u;

using bench_support::findItem;

// The application with a logbook of a day at sea: a track record a second.
struct Application : StartedBenchApplication {
    Application()
    {
        logbook = std::make_shared<platform::LogbookStandIn>(logbookDir.path());
        // The track page's day alone: no sentences, alerts or settings records.
        platform::LogbookDaySeeder::Options options;
        options.dayStartMs = kDayStartMs;
        options.seconds = kDaySeconds;
        options.sentencesPerSecond = 0;
        options.alertEveryS = 0;
        options.settingsEveryS = 0;
        platform::LogbookDaySeeder::Counts counts;
        seeded = platform::LogbookDaySeeder::seedDay(*logbook, options, counts) && counts.track == kDaySeconds;
        App::GetInstance()->setLogBook(logbook);
        start();
    }

    QTemporaryDir logbookDir;
    std::shared_ptr<platform::LogbookStandIn> logbook;
    bool seeded = false;
};

Application* application = nullptr;

QQuickWindow* quickWindow()
{
    return App::GetInstance()->GetGui()->getQuickWindow(0);
}

// Shows the logbook in the page area as high as it goes, on its track page.
StandartPositionModel* shownTrackPage()
{
    QVariant result;
    QMetaObject::invokeMethod(quickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true));
    if (!bench_support::waitUntil([] { return findItem(quickWindow()->contentItem(), "LogbookTrackTable") != nullptr; },
                                  60000)) {
        return nullptr;
    }
    if (QQuickItem* basement = findItem(quickWindow()->contentItem(), "basement")) {
        basement->setProperty("height", basement->property("maxSize"));
    }
    return App::GetInstance()->GetGui()->m_logbookModel->logbookStandartPosModel();
}

// From the start of the page's reset on the GUI thread to the end of the frame that shows the
// new rows; the query of the day runs before it on the page's job and is not counted.
void BM_TrackPageResetDayToFrame(benchmark::State& state)
{
    StandartPositionModel* page = shownTrackPage();
    if (page == nullptr) {
        state.SkipWithError("no track page");
        return;
    }
    QQuickWindow* window = quickWindow();
    const QString from = QString::number(kDayStartMs / 1000);
    const QString to = QString::number(kDayStartMs / 1000 + kDaySeconds);
    // A frame counts once its synchronisation began after the reset: one already under way
    // shows the old rows.
    std::atomic<bool> armed{false};
    std::atomic<bool> synced{false};
    std::atomic<long long> swappedAt{0};
    std::atomic<int> frames{0};
    Clock::time_point resetStart;
    Clock::time_point resetEnd;
    int resets = 0;
    int framesAtReset = 0;
    const auto c1 = QObject::connect(page, &QAbstractItemModel::modelAboutToBeReset, page,
                                     [&] { resetStart = Clock::now(); }, Qt::DirectConnection);
    const auto c2 = QObject::connect(page, &QAbstractItemModel::modelReset, page, [&] {
        resetEnd = Clock::now();
        ++resets;
        framesAtReset = frames;
        synced = false;
        armed = true;
        window->update();
    }, Qt::DirectConnection);
    const auto c3 = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        if (armed.exchange(false)) {
            synced = true;
        }
    }, Qt::DirectConnection);
    const auto c4 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (synced.exchange(false)) {
            swappedAt = Clock::now().time_since_epoch().count();
            ++frames;
        }
    }, Qt::DirectConnection);
    // A refresh asked for while the page's own refresh runs is dropped: each one waits for the
    // page to be idle, and is asked for again until the day's rows came.
    const auto refreshDay = [&] {
        for (int attempt = 0; attempt < 10; ++attempt) {
            bench_support::waitUntil([&] { return !page->isBusy(); }, 600000);
            bench_support::idleFor(100);
            const int before = resets;
            page->refresh(from, to, 0);
            if (!bench_support::waitUntil([&] { return resets > before && !page->isBusy(); }, 600000)) {
                return false;
            }
            if (page->rowCount() == kDaySeconds) {
                return true;
            }
            std::fprintf(stderr, "the refresh gave %d rows; asked again\n", page->rowCount());
        }
        return false;
    };
    // Once before the measure: the day's rows are in the table, as when the navigator comes back
    // to the page.
    if (!refreshDay()) {
        state.SkipWithError("the day did not come");
        return;
    }
    bench_support::idleFor(500);
    double resetMs = 0;
    for (auto _ : state) {
        if (!refreshDay()) {
            state.SkipWithError("the day did not come");
            break;
        }
        bench_support::waitUntil([&] { return frames > framesAtReset; }, 60000);
        const Clock::time_point shown{Clock::duration(swappedAt.load())};
        state.SetIterationTime(std::chrono::duration<double>(shown - resetStart).count());
        resetMs += std::chrono::duration<double, std::milli>(resetEnd - resetStart).count();
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    QObject::disconnect(c4);
    state.counters["rows"] = page->rowCount();
    state.counters["reset_ms"] = benchmark::Counter(resetMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrackPageResetDayToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    platform::registerSdkQmlTypes();
    application = new Application;
    if (!application->seeded) {
        std::fprintf(stderr, "the logbook's day was not written\n");
        return 1;
    }
    if (!application->ready) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    delete application;
    return 0;
}
