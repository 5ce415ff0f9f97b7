// The sensor road in the started application:
// - a long capture (the in-tree captures repeated) fed as raw lines through the sensor-manager
//   stand-in's parser and source choice, the dispatcher stand-in's queue and thread, the event
//   router, Sensors and OwnShip, with every follower of the running console (the chart window,
//   CommonData, the panels); counted in lines per second of process CPU, all threads together,
//   that is per core (goal: 500 000 a second);
// - position events through the event router, Sensors and OwnShip into the chart-engine
//   stand-in's own-ship object, with and without the followers. One thread, the loop's, plays
//   the dispatcher.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sched.h>
#include <time.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "FakeSensorManager.h"
#include "GUI/GuiBase.h"
#include "SdkWrapperStandIn.h"
#include "StartedBenchApplication.h"
#include "Sensors/Sensors.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sensors/NmeaLineSplitter.h"
#include "sensors/SensorManagerStandIn.h"
#include "sensors/SensorRecords.h"

namespace {

using velmora::ecs::App;

// The application, started once for every benchmark.
struct Road : StartedBenchApplication {
    Road()
    {
        App* app = App::GetInstance();
        app->setSensorManager(sensors);
        start();
    }
    std::shared_ptr<ecs_test::FakeSensorManager> sensors = std::make_shared<ecs_test::FakeSensorManager>();
};

Road* road = nullptr;

std::any positionEvent(double lat, double lon)
{
    auto fix = std::make_shared<velmora::sensors::GnssLatLon>();
    fix->lat = lat;
    fix->lon = lon;
    fix->offsetX = 5.0f;
    fix->offsetY = 1.0f;
    fix->modeIndicator = 'D';
    fix->crcPresent = true;
    fix->crcValid = true;
    velmora::sensors::SensorDataEvent event;
    event.dataType = 0;
    event.data = fix;
    event.sensorId = "GPS1";
    return event;
}

void runPositions(benchmark::State& state)
{
    if (!road->ready || App::GetInstance()->GetOwnShip() == nullptr) {
        state.SkipWithError("the application did not start");
        return;
    }
    velmora::ecs::EventProcessorEcs router;
    const auto sender = velmora::event_dispatch::EventIdentity::now("sensor_manager");
    // Two fixes in turn, so the engine and the listeners see a moving ship.
    const std::any events[2] = {positionEvent(52.84, 5.70), positionEvent(52.8401, 5.7001)};
    App::GetInstance()->GetOwnShip()->setHdg(90.0, 0.0);
    size_t i = 0;
    for (auto _ : state) {
        router.ProcessEvent(14, sender, events[i & 1u]);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    const QGeoCoordinate p = App::GetInstance()->GetOwnShip()->position();
    if (!p.isValid()) {
        state.SkipWithError("the own ship has no position");
    }
}

// The module's entry for the dispatcher's events, as the plugin subscribes it.
class RouterHandler : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        m_router.ProcessEvent(id, sender, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int id) const override { return m_router.isEventAcceptable(id); }

private:
    velmora::ecs::EventProcessorEcs m_router;
};

// The three in-tree captures (positions, heading and speed, AIS) one after the other, repeated
// until the text holds at least `minLines` lines; `lines` answers how many it holds.
std::string repeatedCaptures(size_t minLines, size_t& lines)
{
    std::string once;
    for (const char* name : {"plotter-ijsselmeer.log", "pypilot.log", "ais-nmea.log"}) {
        std::ifstream file(std::string(ECS_TESTDATA_DIR) + "/nmea/" + name, std::ios::binary);
        once.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!once.empty() && once.back() != '\n') {
            once += "\r\n";
        }
    }
    size_t perCopy = 0;
    platform::NmeaLineSplitter splitter;
    splitter.feed(once, [&perCopy](std::string_view) { ++perCopy; });
    std::string text;
    lines = 0;
    while (perCopy > 0 && lines < minLines) {
        text += once;
        lines += perCopy;
    }
    return text;
}

// CPU seconds of each thread of the process by its name (threads of one name summed), so a
// run can tell which thread of the road a change made cheaper.
std::map<QString, double> threadSeconds()
{
    std::map<QString, double> seconds;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/self/task/" + task + "/stat");
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray stat = file.readAll();
        const int open = stat.indexOf('(');
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        // After the name: state, then fields 4..; utime and stime are fields 14 and 15.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 13) {
            continue;
        }
        seconds[QString::fromUtf8(stat.mid(open + 1, close - open - 1))] +=
            (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return seconds;
}

void runCapture(benchmark::State& state)
{
    if (!road->ready || App::GetInstance()->GetOwnShip() == nullptr) {
        state.SkipWithError("the application did not start");
        return;
    }
    size_t lineCount = 0;
    const std::string capture = repeatedCaptures(static_cast<size_t>(state.range(0)), lineCount);
    if (lineCount == 0) {
        state.SkipWithError("no capture under " ECS_TESTDATA_DIR "/nmea");
        return;
    }
    auto handler = std::make_shared<RouterHandler>();
    road->dispatcher->subscribe(handler, 1);
    QTemporaryDir config;
    platform::SensorManagerStandIn sensors(road->dispatcher, {}, config.path().toStdString());
    // The stand-ins' waits block; a helper thread takes them so that the GUI thread goes on
    // serving the console's followers, asleep between their events. The helper ends the GUI
    // thread's loop itself: a polling timer would wake it a thousand times a second.
    const auto feedAndDrain = [&sensors](std::string text) {
        sensors.feedText(std::move(text));
        std::atomic<int> drained{0};
        QEventLoop loop;
        std::thread waiter([&] {
            const bool ok = sensors.waitIdle(600000) && road->dispatcher->flush(600000);
            drained = ok ? 1 : -1;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        if (drained.load() == 0) {
            loop.exec();
        }
        waiter.join();
        QCoreApplication::processEvents();
        return drained.load() == 1;
    };
    // One copy untimed first: the first fixes start the chart and the followers' first work.
    size_t onceCount = 0;
    bool stalled = !feedAndDrain(repeatedCaptures(1, onceCount));
    const int deliveredBefore = road->dispatcher->deliveredCount(14);
    const uint64_t coalescedBefore = road->dispatcher->coalescedCount();
    double wallSeconds = 0.0;
    // The GUI thread's copying of the input, left out of its figure as out of the timing.
    double copySeconds = 0.0;
    const std::map<QString, double> threadsBefore = threadSeconds();
    for (auto _ : state) {
        if (stalled) {
            break;
        }
        // The bytes as the ports hand them over, copied outside the timing: the copy is the
        // harness's, not the road's.
        state.PauseTiming();
        timespec copyStart{};
        timespec copyEnd{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &copyStart);
        std::string text = capture;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &copyEnd);
        copySeconds += static_cast<double>(copyEnd.tv_sec - copyStart.tv_sec) +
                       static_cast<double>(copyEnd.tv_nsec - copyStart.tv_nsec) * 1e-9;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        stalled = !feedAndDrain(std::move(text));
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (stalled) {
        state.SkipWithError("the road did not drain within ten minutes");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lineCount));
    state.counters["lines"] = static_cast<double>(lineCount);
    state.counters["data_delivered"] = (road->dispatcher->deliveredCount(14) - deliveredBefore) / iterations;
    state.counters["data_coalesced"] =
        static_cast<double>(road->dispatcher->coalescedCount() - coalescedBefore) / iterations;
    state.counters["wall_lines_per_s"] = lineCount * iterations / wallSeconds;
    // Microseconds of CPU per line of the stand-in's reader, the delivery thread and the GUI
    // thread (the untimed draining between iterations counts too, but is short).
    const std::map<QString, double> threadsAfter = threadSeconds();
    const QString gui = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    for (const auto& [name, counter] : {std::pair<QString, const char*>{"Sensors", "us_sensors"},
                                        {"Dispatcher", "us_dispatcher"}, {gui, "us_gui"}}) {
        const auto after = threadsAfter.find(name);
        const auto before = threadsBefore.find(name);
        if (after != threadsAfter.end()) {
            const double used = after->second - (before != threadsBefore.end() ? before->second : 0.0) -
                                (name == gui ? copySeconds : 0.0);
            state.counters[counter] = used * 1e6 / (lineCount * iterations);
        }
    }
    if (!App::GetInstance()->GetOwnShip()->position().isValid()) {
        state.SkipWithError("the own ship has no position");
    }
}
// Process CPU time: every thread of the road counts, so the rate is per core.
void BM_CaptureThroughTheRoad(benchmark::State& state)
{
    runCapture(state);
}
BENCHMARK(BM_CaptureThroughTheRoad)->Arg(200000)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// With the application's followers of every position (the chart window and CommonData),
// called directly because the loop runs on their thread.
void BM_PositionEventsWithFollowers(benchmark::State& state)
{
    runPositions(state);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PositionEventsWithFollowers)->MinTime(2.0);

// The road alone: router, Sensors, OwnShip and the engine's own-ship object.
void BM_PositionEventsRoad(benchmark::State& state)
{
    QObject::disconnect(App::GetInstance()->GetOwnShip(), &velmora::ecs::vessel::OwnShip::positionChanged, nullptr,
                        nullptr);
    runPositions(state);
}
BENCHMARK(BM_PositionEventsRoad)->MinTime(2.0);

// Cuts off the console's followers of OwnShip's and Sensors' signals (the chart window,
// CommonData, the panels, the grounding and route checks). They stay cut off for the rest of
// the run.
void cutOffFollowers()
{
    App* app = App::GetInstance();
    if (app->GetOwnShip() != nullptr) {
        QObject::disconnect(app->GetOwnShip(), nullptr, nullptr, nullptr);
    }
    if (app->GetSensors() != nullptr) {
        QObject::disconnect(app->GetSensors(), nullptr, nullptr, nullptr);
    }
    // Nothing on the screen follows the road any more: the window goes, so that its frames
    // do not count as the road's.
    if (app->GetGui() != nullptr) {
        for (unsigned i = 0; QQuickWindow* window = app->GetGui()->getQuickWindow(i); ++i) {
            window->hide();
        }
    }
}

// The road alone: the parser, the dispatcher, the router, Sensors and OwnShip with the chart
// engine's own ship and targets.
void BM_CaptureThroughTheRoadAlone(benchmark::State& state)
{
    cutOffFollowers();
    runCapture(state);
}
BENCHMARK(BM_CaptureThroughTheRoadAlone)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every thread of the process (those it has, and the reader the run starts) on the processor
// the GUI thread is on, their affinity given back afterwards.
class OneCore {
public:
    OneCore()
    {
        CPU_ZERO(&m_core);
        const int cpu = sched_getcpu();
        CPU_SET(cpu >= 0 ? cpu : 0, &m_core);
        for (pid_t task : tasks()) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            if (sched_getaffinity(task, sizeof mask, &mask) == 0 && sched_setaffinity(task, sizeof m_core, &m_core) == 0) {
                m_before.emplace_back(task, mask);
            }
        }
    }
    ~OneCore()
    {
        for (const auto& [task, mask] : m_before) {
            sched_setaffinity(task, sizeof mask, &mask);
        }
    }
    // Whether every thread of the process now runs there.
    bool holds() const
    {
        for (pid_t task : tasks()) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            if (sched_getaffinity(task, sizeof mask, &mask) != 0 || !CPU_EQUAL(&mask, &m_core)) {
                return false;
            }
        }
        return true;
    }

private:
    static std::vector<pid_t> tasks()
    {
        std::vector<pid_t> ids;
        // The calling thread first: threads it starts from now on inherit its affinity.
        ids.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (task.toInt() != ids.front()) {
                ids.push_back(task.toInt());
            }
        }
        return ids;
    }
    cpu_set_t m_core;
    std::vector<std::pair<pid_t, cpu_set_t>> m_before;
};

// The road alone, with all of its threads on one processor: lines per second of one
// core, without what the threads' hand-over costs between the caches of two cores, which on a
// shared virtual machine varies with where its scheduler puts them.
void BM_CaptureThroughTheRoadAloneOnOneCore(benchmark::State& state)
{
    cutOffFollowers();
    const OneCore core;
    runCapture(state);
    if (!core.holds()) {
        state.SkipWithError("a thread of the road ran elsewhere");
    }
}
BENCHMARK(BM_CaptureThroughTheRoadAloneOnOneCore)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    road = new Road;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    delete road;
    return 0;
}
