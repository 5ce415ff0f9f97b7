#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "Mode/RadarMode/DynamicPainter.h"
#include "RouterSubscriber.h"
#include "SdkManagerStandIn.h"
#include "StartedApplication.h"
#include "event_dispatch/IEventHandler.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "radar/RadarKeys.h"
#include "sdk/Codes.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

ecs_test::StartedApplication* g_app = nullptr;

// The bearing scale and the four range rings at 3 NM, painted into a full-screen image.
void BM_DynamicPainterPaint(benchmark::State& state)
{
    auto manager = std::dynamic_pointer_cast<platform::SdkManagerStandIn>(g_app->sdk->getSdkManager());
    manager->ownShipManager()->object(0)->setAttribute(sdk_codes::VesselHdg, 30.0);
    manager->ownShipManager()->object(0)->setPosition(QGeoCoordinate(59.86, 10.625));
    velmora::ecs::gui::DynamicPainter painter;
    painter.setRange(3.0);
    painter.setIsRRVisible(true);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter qp(&image);
        painter.paint(&qp);
    }
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            drawn += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        }
    }
    // Sampled pixels drawn: 0 would mean the painter found no own ship or scene.
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_DynamicPainterPaint)->Unit(benchmark::kMillisecond);

// Event 55 at 1000 a second through the dispatcher and the router: the time from the event's
// sending to infoChanged on the GUI thread (of the values shown; a value overtaken while it
// waited is merged into the newer one). Argument 1: with the main window shown (under Xvfb
// its frames are drawn by Mesa's software renderer on this machine's CPU); 0: window hidden.
void BM_InfoLatency(benchmark::State& state)
{
    QWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
    if (window != nullptr && state.range(0) == 0) {
        window->hide();
    }
    Model* model = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    g_app->dispatcher->subscribe(router, 1);
    model->setSettingsMap({{0, {{"DisplayedName", "Demo"}}}});
    QCoreApplication::processEvents();
    std::vector<double> latencies;
    const auto connection = QObject::connect(model, &Model::infoChanged, model, [&](int, int, QVariant value) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        latencies.push_back((now - value.toLongLong()) / 1e6);
    });
    constexpr int kEvents = 2000;
    for (auto _ : state) {
        latencies.clear();
        std::atomic<bool> finished{false};
        std::thread sender([&] {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < kEvents; ++i) {
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
                const qlonglong stamp = std::chrono::steady_clock::now().time_since_epoch().count();
                g_app->dispatcher->inject(55, RadarSettingMsg{0, Model::ARPA_DetectedSpotsNum, stamp});
            }
            finished = true;
        });
        // Values of one key still waiting are merged into the newest: the run ends when every
        // event has been delivered and the model has worked off what waited.
        bench_support::waitUntil(
            [&] { return finished && g_app->dispatcher->flush(0) && model->pendingReports() == 0; }, 600000);
        QCoreApplication::processEvents();
        sender.join();
    }
    QObject::disconnect(connection);
    if (window != nullptr) {
        window->show();
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
        state.counters["max_ms"] = latencies.back();
    }
    state.counters["shown"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_InfoLatency)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// A full settings map of four radars with every key.
void BM_SetSettingsMap(benchmark::State& state)
{
    QMap<int, QVariantMap> all;
    for (int radar = -1; radar < 4; ++radar) {
        QVariantMap settings;
        for (const auto& key : radar_keys::kRadarSettings) {
            settings.insert(QString::fromLatin1(key.name), key.value * 10 + radar);
        }
        settings.insert("DisplayedName", QString("Radar %1").arg(radar));
        settings.insert("TALVO_pulse_list", QStringList{"SP", "MP", "LP"});
        settings.insert("TALVO_interference_rejection_list", QStringList{"IR_Off", "IR_1", "IR_2", "IR_3"});
        all.insert(radar, settings);
    }
    all[-1]["RadarCurrentId"] = 1;
    all[-1]["OverlayOn"] = true;
    all[-1]["RadarHandlerType_list"] = QStringList{"Demo", "TALVO TKR-1007"};
    Model model;
    model.setSettingsMap(all);
    for (auto _ : state) {
        model.setSettingsMap(all);
    }
    state.counters["keys"] = static_cast<double>(all.size() * radar_keys::kRadarSettingsCount);
}
BENCHMARK(BM_SetSettingsMap)->Unit(benchmark::kMicrosecond);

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
