/*
 * Times the logbook pages over a seeded day of records, a track layer fed from the same day, and
 * position fixes from lines and circles. The seeded day is built once on first use and installed
 * in the App singleton, where the page models, which are given no logbook themselves, find it. A
 * refresh finishes through the event loop, so a helper asks for it and waits for the model's
 * reset. The sentences benchmark installs a larger logbook for its own run and then puts the
 * shared one back. The fixes use neither logbook nor App.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "EventLoopWait.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "layers/LogbookTrackLayerStandIn.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::LogbookBaseModel;
using velmora::ecs::gui::LogbookSettingsModel;
using velmora::ecs::gui::StandartPositionModel;

namespace {

constexpr int kDaySeconds = 86400;
// A whole number of seconds, so dividing by 1000 for the pages' text bounds loses nothing.
constexpr uint64_t kDayStartMs = 1760000000000u;

// A day at sea in the logbook: a track record a second and 45 settings records.
struct SeededDay {
    SeededDay()
    {
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
        for (int i = 0; i < kDaySeconds; ++i) {
            LogRecordTrack record;
            record.time = kDayStartMs + static_cast<uint64_t>(i) * 1000u;
            // Latitude swings between 53.5 and 54.5 while longitude creeps east to about 10.864,
            // so successive positions differ and the track has a length to sum.
            record.lat = 54.0 + 0.5 * std::sin(i / 8000.0);
            record.lon = 10.0 + i * 0.00001;
            record.sog = 5.0;
            record.cog = 90.0;
            record.navMode = 'A';
            logbook->seed(record);
        }
        for (int i = 0; i < 45; ++i) {
            LogRecordSettingsChanged settings;
            settings.time = kDayStartMs + static_cast<uint64_t>(i) * 60000u;
            settings.currentDraught = 7.5;
            // The cast makes seed's overload go by the base record type.
            logbook->seed(static_cast<const LogRecordSettings&>(settings));
        }
        dispatcher = std::make_shared<platform::DispatcherStandIn>();
        sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
        App::GetInstance()->setLogBook(logbook);
        App::GetInstance()->setSdkManager(sdk->getSdkManager());
    }

    // Declared before logbook, which is opened on its path: members are destroyed in reverse
    // order, so this struct lets go of the logbook before the directory is removed.
    QTemporaryDir dir;
    std::shared_ptr<platform::LogbookStandIn> logbook;
    std::shared_ptr<platform::DispatcherStandIn> dispatcher;
    std::shared_ptr<platform::SdkWrapperStandIn> sdk;
};

// The first call seeds the records and installs the logbook and SDK manager in App; later calls
// only return the same object. Benchmarks call it before their loop to keep the seeding out of the
// measured time.
SeededDay& day()
{
    static SeededDay seeded;
    return seeded;
}

// The pages take their bounds as text in seconds, while the logbook is queried in milliseconds:
// here "1760000000" to "1760086400".
const QString kFrom = QString::number(kDayStartMs / 1000);
const QString kTo = QString::number(kDayStartMs / 1000 + kDaySeconds);

void waitFor(const std::function<bool()>& done)
{
    bench_support::waitUntil(done, 600000);
}

// Connects before asking, so that a reset raised during refresh itself is counted too. The lambda
// refers to a counter on this stack frame, so the connection has to go before the function
// returns.
void refreshed(LogbookBaseModel& page)
{
    int resets = 0;
    QObject::connect(&page, &QAbstractItemModel::modelReset, &page, [&resets] { ++resets; });
    page.refresh(kFrom, kTo, 0);
    waitFor([&resets] { return resets > 0; });
    QObject::disconnect(&page, &QAbstractItemModel::modelReset, &page, nullptr);
}

// The refresh of a whole day of track records, query and swap-in reset together.
void BM_TrackRefreshDay(benchmark::State& state)
{
    day();
    StandartPositionModel page;
    for (auto _ : state) {
        refreshed(page);
    }
    state.counters["rows"] = page.rowCount();
}
BENCHMARK(BM_TrackRefreshDay)->Unit(benchmark::kMillisecond)->Iterations(3);


// Reads the records once before the loop, so only setTrack is timed. The upper bound adds 86,400 *
// 1000u = 86,400,000 ms, which fits in 32 bits.
void BM_SetTrackDay(benchmark::State& state)
{
    std::vector<LogRecordTrack> records;
    uint64_t count = 0;
    day().logbook->selectTrack(kDayStartMs, kDayStartMs + kDaySeconds * 1000u, 1, 1, records, count);
    platform::LogbookTrackLayerStandIn layer(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(layer.setTrack(records, false));
    }
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_SetTrackDay)->Unit(benchmark::kMillisecond);

void BM_TrackDistanceDay(benchmark::State& state)
{
    day();
    StandartPositionModel page;
    refreshed(page);
    double distance = 0;
    // Queued, so the lambda runs from the event loop inside waitFor, and distance is written and
    // read on the same thread.
    QObject::connect(&page, &StandartPositionModel::trackDistanceCalculated, &page,
                     [&distance](double nm) { distance = nm; }, Qt::QueuedConnection);
    for (auto _ : state) {
        // A negative value marks "no answer yet"; a real sum, even zero, ends the wait.
        distance = -1;
        page.calculateTrackDistance();
        waitFor([&distance, &page] { return distance >= 0 && !page.isBusy(); });
        // The task signals its sum just before it ends; a new one is refused while it runs.
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["NM"] = distance;
}
BENCHMARK(BM_TrackDistanceDay)->Unit(benchmark::kMillisecond);

// Steps through the pages in a ring: with three pages, 0, 1, 2, 0. The refresh comes first because
// totalPages() is the divisor.
void BM_SettingsPageChange(benchmark::State& state)
{
    day();
    LogbookSettingsModel page;
    refreshed(page);
    int next = 0;
    for (auto _ : state) {
        page.setCurrPageNumb(next);
        next = (next + 1) % page.totalPages();
    }
}
BENCHMARK(BM_SettingsPageChange)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- a seeded day of sentences and position fixing -------------------------------------

#include "logbook/LogbookDaySeeder.h"
#include "GUI/Logbook/SentencesModel.h"
#include "managers/ObservationManagerStandIn.h"

#include <fstream>
#include <string>

namespace {

// Resident memory of the process, kB (Linux).
double residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only at the start of the line. The number follows after blanks, which stod
        // skips, and it stops at the unit. If the file can't be opened, the loop never runs and
        // the result is 0.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6));
        }
    }
    return 0.0;
}

// The refresh of a day of 1.7 million sentences and the memory the page then holds.
void BM_SentencesRefreshDay(benchmark::State& state)
{
    // Static, so the day is seeded once even if the library calls this function again; the
    // directory precedes the logbook so that it is destroyed after it.
    static QTemporaryDir dir;
    static std::shared_ptr<platform::LogbookStandIn> logbook = [] {
        auto book = std::make_shared<platform::LogbookStandIn>(dir.path());
        platform::LogbookDaySeeder::Options options;
        options.dayStartMs = kDayStartMs;
        platform::LogbookDaySeeder::Counts counts;
        platform::LogbookDaySeeder::seedDay(*book, options, counts);
        return book;
    }();
    // Must come before setLogBook: a first call made later would install the shared logbook over
    // this one.
    day();
    App::GetInstance()->setLogBook(logbook);
    velmora::ecs::gui::SentencesModel page;
    // Taken after seeding and after the page is constructed, so the difference reflects the
    // refresh.
    const double before = residentKb();
    for (auto _ : state) {
        refreshed(page);
    }
    state.counters["rows"] = page.rowCount();
    state.counters["held_MB"] = (residentKb() - before) / 1024.0;
    App::GetInstance()->setLogBook(day().logbook);
}
// One iteration, so held_MB is the growth from a single refresh of an empty page.
BENCHMARK(BM_SentencesRefreshDay)->Unit(benchmark::kMillisecond)->Iterations(1);

// Callers pass 0 for whichever of bearing and distance their kind of fix doesn't use.
LopPoint lineTo(double refLat, double refLon, float bearing, float distance)
{
    LopPoint line;
    line.lat = refLat;
    line.lon = refLon;
    line.bearing = bearing;
    line.distance = distance;
    line.time = 1709820309;
    line.sensorKind = 1;
    return line;
}

void BM_FixFromThreeBearings(benchmark::State& state)
{
    platform::ObservationManagerStandIn manager;
    // Bearings run from the reference point to the observer. From the first, 54.2012, 10.3057 lies
    // 0.0419 degrees south and, with longitude scaled by cos 54.2, about 0.0333 east: roughly
    // 141.5 degrees.
    const std::vector<LopPoint> lines = {lineTo(54.2431, 10.2488, 141.465f, 0), lineTo(54.1627, 10.3921, 307.258f, 0),
                                         lineTo(54.2188, 10.4102, 254.012f, 0)};
    QGeoCoordinate fix;
    int64_t time = 0;
    // Zero means a fix was found. Trying once up front keeps a failing calculation from being
    // timed as a fast one.
    if (manager.calculatePosition(0, lines, fix, time) != 0) {
        state.SkipWithError("the bearings gave no fix");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.calculatePosition(0, lines, fix, time));
    }
}
BENCHMARK(BM_FixFromThreeBearings)->Unit(benchmark::kMicrosecond);

// Five distances for two unknowns, so the position is over-determined. The trial call has its own
// outputs, apart from those of the timed calls.
void BM_FixFromFiveCircles(benchmark::State& state)
{
    platform::ObservationManagerStandIn manager;
    // Distances from (54.2012, 10.3057) to five lights round it, nautical miles.
    const std::vector<LopPoint> lines = {lineTo(54.2431, 10.2488, 0, 3.2183f), lineTo(54.1627, 10.3921, 0, 3.8251f),
                                         lineTo(54.2188, 10.4102, 0, 3.8304f), lineTo(54.1800, 10.2500, 0, 2.3405f),
                                         lineTo(54.2500, 10.3300, 0, 3.0553f)};
    QGeoCoordinate check;
    int64_t checkTime = 0;
    if (manager.calculatePosition(1, lines, check, checkTime) != 0) {
        state.SkipWithError("the circles gave no fix");
        return;
    }
    QGeoCoordinate fix;
    int64_t time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.calculatePosition(1, lines, fix, time));
    }
}
BENCHMARK(BM_FixFromFiveCircles)->Unit(benchmark::kMicrosecond);

} // namespace
