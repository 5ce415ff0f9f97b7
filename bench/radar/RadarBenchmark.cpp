#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "QuickItemLookups.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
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
#include "PropertyWatch.h"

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

using bench_support::findItem;
using bench_support::percentile;

velmora::ecs::gui::SettingsNode* findNode(velmora::ecs::gui::SettingsNode* node, const QString& source)
{
    if (node == nullptr || node->source().endsWith(source)) {
        return node;
    }
    for (velmora::ecs::gui::SettingsNode* child : node->children()) {
        if (velmora::ecs::gui::SettingsNode* found = findNode(child, source)) {
            return found;
        }
    }
    return nullptr;
}

// The settings page of an RPU radar in the radar area of the settings menu, its ARPA section
// open: the text of the spots the radar reports, or nullptr.
QQuickItem* openSpotsText(QQuickWindow* window, Model* model)
{
    auto* gui = App::GetInstance()->GetGui();
    if (gui->m_settingsModel == nullptr) {
        return nullptr;
    }
    gui->setIsAdminPrivilegesEnabled(true);
    model->setSettingsMap({{-1, {}}, {0, {{"DisplayedName", "RPU"}, {"RadarHandlerType", Model::HandlerRPU1_3}}}});
    model->setCurrentRadarIndex(0);
    // The main window is the root of its QML.
    QMetaObject::invokeMethod(window, "showBasementWidget", Q_ARG(QVariant, QString("Settings")), Q_ARG(QVariant, true));
    velmora::ecs::gui::SettingsNode* node =
        findNode(gui->m_settingsModel->getRootNode(), "ZephraSettingsPages/RadarsSettingsWidget.qml");
    if (node == nullptr) {
        return nullptr;
    }
    gui->m_settingsModel->changeNode(node);
    bench_support::waitUntil([&] { return findItem(window->contentItem(), "radarsSettingsWidget") != nullptr; }, 30000);
    model->editRadar(0);
    bench_support::waitUntil([&] { return findItem(window->contentItem(), "arpaSpots") != nullptr; }, 30000);
    if (QQuickItem* section = findItem(window->contentItem(), "section_ARPA Tracker")) {
        section->setProperty("expanded", true);
    }
    return findItem(window->contentItem(), "arpaSpots");
}

// True when the item and all that hold it are visible.
bool shown(const QQuickItem* item)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->isVisible()) {
            return false;
        }
    }
    return true;
}

// Event 55 at 1000 a second through the dispatcher to the router: the spots count of the
// edited radar, shown on its settings page (RPU). The time from the event's handing to the
// router (the module's onEvent) to infoChanged on the GUI thread (p*_ms), to the page's text
// showing the value (text_p*_ms), and to the end of the frame that draws that text
// (frame_p*_ms). A value overtaken while it waited is merged into the newer one; the last one
// sent must be the one shown. Argument 1: with the main window shown (under Xvfb its frames
// are drawn by Mesa's software renderer on this machine's CPU); 0: window hidden.
void BM_InfoLatency(benchmark::State& state)
{
    QQuickWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
    Model* model = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    QQuickItem* spots = window != nullptr ? openSpotsText(window, model) : nullptr;
    if (spots == nullptr || !shown(spots)) {
        state.SkipWithError("the spots text of the radar's page is not shown");
        return;
    }
    if (state.range(0) == 0) {
        window->hide();
    }
    constexpr int kEvents = 2000;
    // When each value reached the router, by the value (the values are 0 .. kEvents - 1).
    std::vector<std::atomic<long long>> handedAt(kEvents);
    const auto reset = [&] {
        for (auto& at : handedAt) {
            at = 0;
        }
    };
    reset();
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    router->handed = [&](int id, const std::any& payload) {
        const auto* message = std::any_cast<RadarSettingMsg>(&payload);
        if (id == 55 && message != nullptr && message->key == Model::ARPA_DetectedSpotsNum) {
            const int value = message->value.toInt();
            if (value >= 0 && value < kEvents) {
                handedAt[static_cast<size_t>(value)] = std::chrono::steady_clock::now().time_since_epoch().count();
            }
        }
    };
    g_app->dispatcher->subscribe(router, 1);
    const auto since = [&](int value) {
        const long long from = value >= 0 && value < kEvents ? handedAt[static_cast<size_t>(value)].load() : 0;
        return from == 0 ? -1.0 : (std::chrono::steady_clock::now().time_since_epoch().count() - from) / 1e6;
    };
    const auto valueShown = [spots] {
        const QString text = spots->property("text").toString();
        bool ok = false;
        const int value = text.mid(text.lastIndexOf(' ') + 1).toInt(&ok);
        return ok ? value : -1;
    };
    std::vector<double> latencies;
    std::vector<double> textLatencies;
    std::mutex frameMutex;
    std::vector<double> frameLatencies;
    // The value the text shows that no frame has taken yet, and the one the frame being made took.
    std::atomic<int> shownValue{-1};
    std::atomic<int> syncedValue{-1};
    const auto c1 = QObject::connect(model, &Model::infoChanged, model, [&](int, int key, QVariant value) {
        if (key == Model::ARPA_DetectedSpotsNum) {
            const double ms = since(value.toInt());
            if (ms >= 0) {
                latencies.push_back(ms);
            }
        }
    });
    auto* textWatch = new bench_support::PropertyWatch(spots, "text", [&] {
        const int value = valueShown();
        const double ms = since(value);
        if (ms >= 0) {
            textLatencies.push_back(ms);
            shownValue = value;
        }
    });
    if (!textWatch->isWatching()) {
        state.SkipWithError("the spots text notifies no change");
        return;
    }
    const auto c2 = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                                     [&] {
                                         const int value = shownValue.exchange(-1);
                                         if (value >= 0) {
                                             syncedValue = value;
                                         }
                                     }, Qt::DirectConnection);
    const auto c3 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const int value = syncedValue.exchange(-1);
        const double ms = since(value);
        if (ms >= 0) {
            std::lock_guard<std::mutex> lock(frameMutex);
            frameLatencies.push_back(ms);
        }
    }, Qt::DirectConnection);
    bool newestShown = true;
    for (auto _ : state) {
        latencies.clear();
        textLatencies.clear();
        std::atomic<bool> finished{false};
        std::thread sender([&] {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < kEvents; ++i) {
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
                g_app->dispatcher->inject(55, RadarSettingMsg{0, Model::ARPA_DetectedSpotsNum, i});
            }
            finished = true;
        });
        // Values of one key still waiting are merged into the newest: the run ends when every
        // event has been delivered and the model has worked off what waited.
        bench_support::waitUntil(
            [&] { return finished && g_app->dispatcher->flush(0) && model->pendingReports() == 0; }, 600000);
        QCoreApplication::processEvents();
        sender.join();
        newestShown = newestShown && bench_support::waitUntil([&] { return valueShown() == kEvents - 1; }, 30000);
        // The frame of the last value, when the window is shown.
        if (state.range(0) != 0) {
            bench_support::waitUntil([&] { return shownValue.load() < 0 && syncedValue.load() < 0; }, 30000);
        }
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    delete textWatch;
    window->show();
    if (!newestShown) {
        state.SkipWithError("the page does not show the last value sent");
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
        state.counters["max_ms"] = latencies.back();
    }
    state.counters["shown"] = static_cast<double>(latencies.size());
    state.counters["text_p50_ms"] = percentile(textLatencies, 0.5);
    state.counters["text_p99_ms"] = percentile(textLatencies, 0.99);
    state.counters["texts"] = static_cast<double>(textLatencies.size());
    std::lock_guard<std::mutex> lock(frameMutex);
    if (!frameLatencies.empty()) {
        state.counters["frame_p50_ms"] = percentile(frameLatencies, 0.5);
        state.counters["frame_p99_ms"] = percentile(frameLatencies, 0.99);
        state.counters["frames"] = static_cast<double>(frameLatencies.size());
    }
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
