// The grounding check over 1 000 chart areas of 200 vertices each round the own ship: one whole
// check job (the engine stand-in's search included), the module's own hazard step alone, the
// panel's hazard build from the same result on the GUI thread, and the strip's frame after a
// check in a window of its own (under a display, with the software OpenGL renderer).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "ECS/Gui.h"
#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GuiBase.h"
#include "GroundingCheck/GroundingCheck.h"
#include "SdkEngine.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"
#include "chart/ChartFixture.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sdk/IGroundCheckManager.h"
#include "EventLoopWait.h"

using velmora::ecs::App;
using velmora::ecs::GroundingCheck;
using GCS = velmora::ecs::settings::GroundingCheckSettings;

namespace {

// The chart areas, the view's centre and the ship's fixes are all derived from this point. The
// cell's bounding box in the fixture is fixed, from 59.7, 10.5 to 60.0, 10.9, so the point has to
// stay well inside it.
const QGeoCoordinate kShip(59.85, 10.70);

// Returns false when the time runs out first; callers turn that into a failed start or a skipped
// benchmark.
bool runUntil(const std::function<bool()>& done, int ms)
{
    return bench_support::waitUntil(done, ms);
}

// 1 000 rocks' worth of areas: circles of 200 vertices, 40 m across, in a 2 NM square ahead.
QByteArray fixtureJson()
{
    QJsonArray features;
    for (int i = 0; i < 1000; ++i) {
        // Integer division and remainder lay the areas out in 25 rows of 40. Area 85 falls in row
        // 2, column 5, which is 0.002 degrees south and 0.0225 degrees west of the ship. The
        // 0.0015 degree spacing exceeds the size of an area in both directions, so none overlap.
        const double lat = kShip.latitude() - 0.005 + (i / 40) * 0.0015;
        const double lon = kShip.longitude() - 0.03 + (i % 40) * 0.0015;
        QJsonArray ring;
        for (int k = 0; k < 200; ++k) {
            const double a = 2.0 * M_PI * k / 200.0;
            // The longitude radius is twice the latitude radius because at this latitude a degree
            // of longitude is about half as long as one of latitude, which makes the shape nearly
            // round on the ground.
            ring.append(QJsonArray{lat + 0.0002 * std::sin(a), lon + 0.0004 * std::cos(a)});
        }
        // The group must be the key listed under displayGroups below. The sounding of 2.0 is less
        // than the safety depth of 10.0 set in the constructor.
        features.append(QJsonObject{{"id", i + 1}, {"cell", "BENCH"}, {"class", "OBSTRN"},
                                    {"group", "viewing_group.14010"}, {"area", QJsonArray{ring}},
                                    {"attributes", QJsonObject{{"VALSOU", 2.0}, {"42", 4}}}});
    }
    QJsonObject root{{"view", QJsonObject{{"centre", QJsonArray{kShip.latitude(), kShip.longitude()}}}},
                     {"cells", QJsonArray{QJsonObject{{"name", "BENCH"}, {"dataset", "BENCH"},
                                                      {"bbox", QJsonArray{59.7, 10.5, 60.0, 10.9}},
                                                      {"scale", 45000}}}},
                     {"features", features},
                     {"displayGroups", QJsonArray{QJsonObject{
                         {"key", "Standard"}, {"text", "Standard"},
                         {"children", QJsonArray{QJsonObject{{"key", "viewing_group.14010"}, {"text", "Isolated dangers"},
                                                             {"category", "base"}, {"visible", true}}}}}}}};
    return QJsonDocument(root).toJson();
}

struct Application {
    Application()
    {
        // Set before the App is first asked for, so its start sees the temporary directory.
        qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
        velmora::logger::LOG::setLogger(logger);
        platform::registerSdkQmlTypes();
        sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
        App* app = App::GetInstance();
        // Dispatcher, engine manager and alert manager are all handed over before Initialize(), so
        // they are there for whatever it creates.
        app->setEventDispatcher(dispatcher);
        app->setSdkManager(sdk->getSdkManager());
        app->setAlertManager(alerts);
        // The edition's GUI root, as the module's entry point registers it.
        velmora::ecs::gui::Gui::registerAsGuiRoot();
        velmora::application_settings::ApplicationPaths paths;
        for (auto& path : paths) {
            path = root.path().toStdString();
        }
        app->Initialize(App::Tarne_Plover, paths);
        ready = app->GetGui() != nullptr;
        if (ready) {
            QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [this] { scenes = true; });
            // The scenes and the grounding check are awaited together, as the benchmarks need
            // both. The connection is made after Initialize() has returned, so only a scenesReady
            // emitted later than that is counted.
            ready = runUntil([this] { return scenes && App::GetInstance()->groundingCheck() != nullptr; }, 30000);
        }
        if (!ready) {
            fprintf(stderr, "the application did not start\n");
        }
        QString error;
        auto fixture = platform::ChartFixture::fromJson(fixtureJson(), error);
        if (!fixture) {
            fprintf(stderr, "fixture: %s\n", qPrintable(error));
            // A fixture that cannot be parsed clears ready even after a good start, so the
            // benchmarks skip instead of measuring an empty chart.
            ready = false;
            return;
        }
        platform::SdkEngine::current()->setFixture(fixture);
        auto* settings = app->GetSettings();
        settings->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::UKC_MANAGEMENT_ENABLED, false, false);
        settings->chartSettings()->setSetting(velmora::ecs::settings::ChartSettings::SAFETY_DEPTH, 10.0, false);
        settings->groundingCheckSettings()->setSetting(GCS::GUARD_ZONE_ANGLE, 30.0, false);
        settings->groundingCheckSettings()->setSetting(GCS::DISTANCE_TYPE, 1, false);
        settings->groundingCheckSettings()->setSetting(GCS::DISTANCE_LENGTH_VALUE, 2.0, false);
        auto* own = app->GetOwnShip();
        // The ship heads due north. Rows 4 to 24 of the areas lie north of it, the farthest 0.031
        // degrees away, and the first four rows lie just south.
        own->setSog(12.0);
        own->setStw(12.0, 0.0);
        own->setCog(0.0);
        own->setHdg(0.0, 0.0);
        own->setRMS(0.0);
    }
    // The order matters: the App is released first, then a condition that is never true gives 200
    // ms for remaining work to finish, and only then is the logger removed, so lines written
    // during shutdown still have one. The members are destroyed after all this.
    ~Application() { App::Release(); runUntil([] { return false; }, 200); velmora::logger::LOG::setLogger({}); }

    // The App returns an interface, and the cast reaches the functions of the class itself. It
    // gives null if the check is absent or of another type, so callers test ready first.
    static GroundingCheck* check() { return dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck()); }
    // Shifts the latitude by a millionth of a degree, about 11 cm, on odd numbers: fix(1) is at
    // 59.850001 and fix(2) back at 59.85. Consecutive numbers thus always give a different
    // position while the areas round the ship stay practically the same. Waiting for the jobs
    // makes the call synchronous.
    void fix(int i)
    {
        App::GetInstance()->GetOwnShip()->SetPosition(kShip.latitude() + (i % 2) * 1e-6, kShip.longitude(), 0.0f,
                                                      0.0f, 0.0, 0.0);
        check()->waitForJobs();
    }

    // Members are initialised in this order, before the constructor's body runs: alerts is built
    // from dispatcher and so must follow it. The directory comes first and is therefore removed
    // last.
    QTemporaryDir root;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::AlertsManagerStandIn> alerts = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
    std::shared_ptr<platform::SdkWrapperStandIn> sdk;
    bool scenes = false;
    bool ready = false;
};

// Benchmarks are plain functions without room for a fixture argument, so they reach the
// application through this pointer. Main owns it.
Application* g_app = nullptr;

void BM_CheckJob(benchmark::State& state)
{
    if (g_app == nullptr || !g_app->ready) {
        state.SkipWithError("no application");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The number rises each time, so every iteration moves the ship and then waits for the
        // check to finish.
        g_app->fix(++i);
    }
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    Application::check()->getLastGroundingCheckResults(p, r);
    std::vector<std::shared_ptr<IChartObject>> objects;
    // Without a result the list stays empty and the counter reads 0. All of this is read after the
    // loop and is not timed.
    if (r) {
        r->getObjects(objects);
    }
    state.counters["found"] = static_cast<double>(objects.size());
    state.counters["alert_objects"] = static_cast<double>(Application::check()->alertObjects().size());
}
BENCHMARK(BM_CheckJob)->Unit(benchmark::kMillisecond);

// The module's own part of a job: the alert area against every found object, and the alerts.
void BM_HazardStep(benchmark::State& state)
{
    if (g_app == nullptr || !g_app->ready) {
        state.SkipWithError("no application");
        return;
    }
    // One check is run here so that a result exists even when this benchmark is selected on its
    // own.
    g_app->fix(0);
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    Application::check()->getLastGroundingCheckResults(p, r);
    std::vector<QGeoCoordinate> area;
    QGeoCoordinate port, stbd;
    // The alert area is computed once, outside the timing, and also shows whether the result can
    // be used. The loop then repeats the hazard step on the same area and objects.
    if (!p || !r || !Application::check()->createAlertsGeometry(p, area, port, stbd)) {
        state.SkipWithError("no check result");
        return;
    }
    for (auto _ : state) {
        Application::check()->processAlertHazards(area, r);
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    r->getObjects(objects);
    state.counters["objects"] = static_cast<double>(objects.size());
}
BENCHMARK(BM_HazardStep)->Unit(benchmark::kMillisecond);

// The panel's hazards from the same result, on the GUI thread.
void BM_PanelHazards(benchmark::State& state)
{
    if (g_app == nullptr || !g_app->ready) {
        state.SkipWithError("no application");
        return;
    }
    g_app->fix(0);
    auto* model = App::GetInstance()->GetGui()->m_groundCheckWidgetModel;
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    Application::check()->getLastGroundingCheckResults(p, r);
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (model == nullptr || !p || !r || !r->getObjects(objects)) {
        state.SkipWithError("no check result");
        return;
    }
    // Zone, position and objects are read once, so every iteration builds from the same input.
    const auto zone = Application::check()->maneurZoneObjects();
    const QGeoCoordinate position = App::GetInstance()->GetOwnShip()->position();
    size_t marks = 0;
    for (auto _ : state) {
        // A new vector each time means that its allocation is timed too, and that no hazards carry
        // over from the iteration before.
        std::vector<velmora::ecs::gui::GroundCheckWidgetModel::Hazard> hazards;
        hazards.reserve(objects.size());
        model->createHazardsFromObjects(position, p, objects, zone, hazards);
        marks = hazards.size();
    }
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["marks"] = static_cast<double>(marks);
}
BENCHMARK(BM_PanelHazards)->Unit(benchmark::kMillisecond);

// The strip shown alone at a width (side panel, wide), redrawn after each check: the hazards
// come anew and the course of the check moves by the second argument's tenths of a degree to
// and fro (half a degree of jitter, as from fix to fix; a whole degree, which moves the scale on
// every frame). The time from the model's signals to the frame on screen; the counters split it
// into the GUI thread's preparation (the scale's canvas among it) and the render thread's drawing.
void BM_PanelFrame(benchmark::State& state)
{
    if (g_app == nullptr || !g_app->ready) {
        state.SkipWithError("no application");
        return;
    }
    auto* model = App::GetInstance()->GetGui()->m_groundCheckWidgetModel;
    g_app->fix(0);
    // The check being done does not mean that the model has its hazards yet, so the event loop
    // gets up to 10 s to deliver them.
    if (model == nullptr || !runUntil([model] { return !model->hazards().empty(); }, 10000)) {
        state.SkipWithError("no hazards");
        return;
    }
    // Width 0: the strip where it is, in the main window, whose every frame the strip's
    // changes cost; else the strip alone in a window of that width, the main window hidden.
    QQuickWindow* main = App::GetInstance()->GetGui()->getQuickWindow(0);
    // Owns the separate window when there is one; window below only points to it or to the main
    // window.
    std::unique_ptr<QQuickView> alone;
    QQuickWindow* window = main;
    if (state.range(0) > 0) {
        alone = std::make_unique<QQuickView>();
        // Set before the source is loaded, because the strip's bindings look the name up as soon
        // as its QML is created.
        alone->rootContext()->setContextProperty("GroundCheckModel", model);
        alone->setResizeMode(QQuickView::SizeRootObjectToView);
        alone->setSource(QUrl("qrc:/common/qml/GroundCheck/GroundCheckWidget.qml"));
        // A qrc source is loaded synchronously, so the status is already final here.
        if (alone->status() != QQuickView::Ready) {
            state.SkipWithError("the strip did not load");
            return;
        }
        alone->resize(static_cast<int>(state.range(0)), 35);
        if (main != nullptr) {
            // Hidden so that its own redrawing, set off by the same model, does not add to the
            // time measured.
            main->hide();
        }
        alone->show();
        window = alone.get();
    } else if (main == nullptr) {
        state.SkipWithError("no main window");
        return;
    } else {
        main->show();
    }
    QQuickWindow& view = *window;
    using Clock = std::chrono::steady_clock;
    bool swapped = false;
    Clock::time_point renderStart;
    double rendering = 0.0, preparing = 0.0;
    Clock::time_point animated;
    // Direct connections run each lambda in the emitting thread at that very moment. Rendering
    // signals may come from the render thread, and a queued call would record when the GUI thread
    // got round to it, not when the step happened.
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] { animated = Clock::now(); }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] {
        // Counts from the end of the animations to the start of synchronisation, the span in which
        // items are polished on the GUI thread.
        preparing += std::chrono::duration<double, std::milli>(Clock::now() - animated).count();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::beforeRendering, &view, [&] { renderStart = Clock::now(); },
                     Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterRendering, &view, [&] {
        rendering += std::chrono::duration<double, std::milli>(Clock::now() - renderStart).count();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; }, Qt::DirectConnection);
    // Forces a first frame and then lets the window settle, so that loading and first-time drawing
    // stay out of the measurement.
    view.update();
    runUntil([&] { return swapped; }, 10000);
    bench_support::idleFor(200);
    const double course = model->currentCourse();
    int i = 0;
    size_t frames = 0;
    // Frames drawn while settling have already added to these sums, so they start again from zero.
    rendering = preparing = 0.0;
    for (auto _ : state) {
        // Cleared before the model changes, so that the wait below ends with a frame swapped after
        // this point.
        swapped = false;
        const auto start = Clock::now();
        // An argument of 5 alternates between course + 0.5 and the course itself, and 10 between +
        // 1.0 and the course. Every iteration therefore brings a change.
        model->setCurrentCourse(course + (++i % 2) * state.range(1) / 10.0);
        emit model->newHazards();
        if (!runUntil([&] { return swapped; }, 10000)) {
            state.SkipWithError("no frame");
            return;
        }
        // Given in seconds, as the library expects. UseManualTime() makes this the reported time.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ++frames;
    }
    // The model is shared by all runs, so the next one must find the original course.
    model->setCurrentCourse(course);
    // The lambdas refer to locals of this function, while the main window lives on and will draw
    // again, so they must be disconnected before returning.
    QObject::disconnect(&view, nullptr, &view, nullptr);
    if (alone && main != nullptr) {
        alone->hide();
        main->show();
    }
    state.counters["window_width"] = view.width();
    state.counters["marks"] = static_cast<double>(model->hazards().size());
    // The sum covers every frame drawn during the loop and is divided by the iterations, so it is
    // a mean per iteration.
    state.counters["render_ms"] = frames > 0 ? rendering / frames : 0.0;
    state.counters["prepare_ms"] = frames > 0 ? preparing / frames : 0.0;
}
// Each pair is a window width and a course change in tenths of a degree; width 0 stands for the
// main window.
BENCHMARK(BM_PanelFrame)
    ->Args({0, 5})
    ->Args({0, 10})
    ->Args({480, 5})
    ->Args({480, 10})
    ->Args({1200, 5})
    ->Args({1200, 10})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after the QGuiApplication it needs and deleted explicitly before that goes away,
    // which a static object would not guarantee. The library reads its flags first, so asking for
    // help exits without starting the application.
    g_app = new Application;
    benchmark::RunSpecifiedBenchmarks();
    delete g_app;
    benchmark::Shutdown();
    return 0;
}
