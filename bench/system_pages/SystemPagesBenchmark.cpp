// The system pages on their hot paths, in an application started once:
// - a line the process logger accepts while the log page watches, on the thread that logs (the
//   page's model lives on another thread, as it does when a worker logs);
// - one heartbeat of sixteen consoles handled on the GUI thread into the workstation list, own
//   row included;
// - one GNSS date-and-time datum handed to the time page, as the sensor path does per datum.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

#include "Bridge/MasterSlaveHandler.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/LoggerModel/GuiLogger.h"
#include "GUI/Settings/LoggerModel/LoggerModel.h"
#include "GUI/Settings/TimeSettingModel.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "logger/BaseLogger.h"
#include "sensors/SensorRecords.h"

namespace {

using velmora::ecs::App;

// The process logger as the logger module is: it accepts by severity and hands the line to its
// child.
class ForwardingLogger : public velmora::logger::BaseLogger {
public:
    void log(velmora::logger::LogSeverity severity, const std::string& line) override
    {
        if (!accepts(severity)) {
            return;
        }
        if (auto child = getChild().lock()) {
            child->log(severity, line);
        }
    }
};

void BM_LogLineWhileWatching(benchmark::State& state)
{
    // The page's model on a thread of its own, with a receiver as the page's list is.
    QThread pageThread;
    pageThread.start();
    auto* model = new velmora::ecs::gui::LoggerModel;
    model->moveToThread(&pageThread);
    std::atomic<long> received{0};
    QObject receiver;
    receiver.moveToThread(&pageThread);
    QObject::connect(model, &velmora::ecs::gui::LoggerModel::newLogRecord, &receiver,
                     [&received](const QString&) { received.fetch_add(1, std::memory_order_relaxed); });
    auto child = std::make_shared<velmora::ecs::gui::GuiLogger>(model);
    ForwardingLogger process;
    process.setChild(child);
    const std::string line = "[Ecs] shared/source/common/Sensors/Sensors.cpp:412 setData() position dropped: mode V";
    long sent = 0;
    for (auto _ : state) {
        process.log(velmora::logger::WARNING, line);
        ++sent;
    }
    // Outside the timed loop: the page thread takes the rest, then everything goes.
    while (received.load() < sent) {
        QThread::yieldCurrentThread();
    }
    child->clearOwner();
    QMetaObject::invokeMethod(model, [model, &receiver] { delete model; receiver.moveToThread(QApplication::instance()->thread()); },
                              Qt::BlockingQueuedConnection);
    pageThread.quit();
    pageThread.wait();
    state.counters["received"] = static_cast<double>(received.load());
}
BENCHMARK(BM_LogLineWhileWatching)->Unit(benchmark::kMicrosecond);

void BM_HeartbeatOfSixteenConsoles(benchmark::State& state)
{
    auto* handler = App::GetInstance()->GetMasterSlaveHandler();
    BridgeEvent heartbeat;
    heartbeat.type = static_cast<int32_t>(BridgeEventType::NodeHeartbeat);
    for (int i = 0; i < 16; ++i) {
        NodeInfo node;
        node.id = "ws" + std::to_string(i + 2);
        node.sfi = "EC" + std::to_string(1000 + i + 2).substr(0, 4);
        node.name = L"Workstation " + std::to_wstring(i + 2);
        node.location = L"Bridge";
        node.ips = {"192.168.10." + std::to_string(i + 2), "10.0.0." + std::to_string(i + 2)};
        node.syncAvailability = 3;
        heartbeat.nodes.push_back(node);
    }
    heartbeat.node = heartbeat.nodes.front();
    for (auto _ : state) {
        handler->handleBridgeEvent(heartbeat);
    }
    state.counters["rows"] = App::GetInstance()->GetGui()->m_deviceNodesSettings->rowCount();
}
BENCHMARK(BM_HeartbeatOfSixteenConsoles)->Unit(benchmark::kMicrosecond);

void BM_GnssTimePerDatum(benchmark::State& state)
{
    auto* timeModel = App::GetInstance()->GetGui()->m_timeSettingModel;
    auto datum = std::make_shared<velmora::sensors::GnssDatetime>();
    datum->utcMs = QDateTime::currentMSecsSinceEpoch();
    for (auto _ : state) {
        timeModel->setGnssTime(datum);
    }
}
BENCHMARK(BM_GnssTimePerDatum)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    StartedBenchApplication app;
    if (!app.start()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    return 0;
}
