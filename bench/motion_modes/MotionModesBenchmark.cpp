#include <QDir>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Dev/Methods/SceneServices.h"
#include "GUI/SceneControls/MotionModeStrategies/MainSceneMotionModeStrategy.h"
#include "GUI/SceneControls/MotionModeStrategies/OverviewSceneMotionModeStrategy.h"
#include "GUI/StateMachine/states/ARPAState.h"
#include "HarbourMainScene.h"
#include "ScriptedVoyageProcessorClient.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::SceneServices;
using velmora::ecs::gui::ARPAState;
using velmora::ecs::gui::MainSceneMotionModeStrategy;
using velmora::ecs::gui::OverviewSceneMotionModeStrategy;
using velmora::ecs::settings::EcsSettings;

namespace {

// A 1920 x 1080 main scene over the harbour fixture, an own ship with position, heading and
// course, tracking on with a fixed point a third below the centre, and an active voyage.
struct Setup {
    // The order matters: App gets its dispatcher and manager first, the settings are loaded before
    // SceneServices hands them out, and the scene exists before the strategies that take a raw
    // pointer to it.
    Setup()
    {
        App::GetInstance()->setEventDispatcher(dispatcher);
        App::GetInstance()->setSdkManager(wrapper.getSdkManager());
        velmora::application_settings::ApplicationPaths paths;
        paths[4] = root.path().toStdString() + "/config";
        paths[5] = root.path().toStdString() + "/share";
        // Both directories are created before loadSettings() runs, under the temporary root, so
        // each Setup begins with empty ones.
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        settings = std::make_unique<velmora::ecs::settings::Settings>(paths);
        settings->loadSettings();
        // The lambdas capture this, so a Setup must stay at its address, and restore() has to run
        // before settings and ownShip are destroyed.
        SceneServices::replace([] { return nullptr; }, [this] { return settings.get(); });
        SceneServices::replaceOwnShip([this] { return &ownShip; });
        ownShip.initialize();

        scene = platform::SdkScene::create(wrapper.engine());
        scene->setName("main");
        scene->setItemGeometry(QSizeF(1920, 1080), QPointF());
        scene->setScale(45000);
        scene->setSceneCenter(QGeoCoordinate(59.885, 10.70));
        // The ship lies 0.005 degrees of latitude, about 0.3 NM, south of the scene centre and a
        // little west of it. Heading 47 and course 52 differ, so routines that follow one or the
        // other turn the scene to different angles.
        ownShip.SetPosition(59.88, 10.69, 0.0f, 0.0f, 0.0, 0.0);
        ownShip.setHdg(47.0, 0.0);
        ownShip.setCog(52.0);

        voyage.route = std::make_shared<Route>();
        for (const QGeoCoordinate& p : {QGeoCoordinate(59.85, 10.68), QGeoCoordinate(59.88, 10.70), QGeoCoordinate(59.90, 10.75)}) {
            Waypoint wp;
            wp.position = p;
            voyage.route->waypoints.push_back(wp);
        }
        voyage.parameters->activeIndex = 1u;
        // App receives the address of a member, which the destructor must withdraw before voyage
        // is gone.
        App::GetInstance()->setVoyageProcessorClient(&voyage);

        strategy = std::make_unique<MainSceneMotionModeStrategy>(scene.get(), nullptr);
        EcsSettings* ecs = settings->ecsSettings();
        ecs->setSetting(EcsSettings::OWNSHIP_TRACKING_ENABLED, true, false);
        // 360 is a third of the scene's height of 1080.
        ecs->setSetting(EcsSettings::FIXING_POSITION_Y, -360.0, false);
        overview = std::make_unique<OverviewSceneMotionModeStrategy>(scene.get(), nullptr);
    }
    // Undoes the constructor from the end: the strategies go first because they work on the scene
    // and the services, then the shared entries are cleared while the objects behind them still
    // exist.
    ~Setup()
    {
        overview.reset();
        strategy.reset();
        App::GetInstance()->setVoyageProcessorClient(nullptr);
        SceneServices::restore();
        App::GetInstance()->setSdkManager({});
        App::GetInstance()->setEventDispatcher({});
    }

    QTemporaryDir root;
    // Declared before wrapper, whose initializer takes it.
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    platform::SdkWrapperStandIn wrapper{dispatcher};
    std::unique_ptr<velmora::ecs::settings::Settings> settings;
    velmora::ecs::vessel::OwnShip ownShip;
    ecs_test::ScriptedVoyageProcessorClient voyage;
    std::shared_ptr<platform::SdkScene> scene;
    std::unique_ptr<MainSceneMotionModeStrategy> strategy;
    std::unique_ptr<OverviewSceneMotionModeStrategy> overview;
};

using Routine = bool (MainSceneMotionModeStrategy::*)();

// The position in this table is the benchmark's argument: 3 runs trueMotion_LegUp and 7 runs
// relativeMotion_CourseUp. The name serves as the label in the report.
const std::pair<Routine, const char*> kRoutines[] = {
    {&MainSceneMotionModeStrategy::trueMotion_NorthUp, "trueMotion_NorthUp"},
    {&MainSceneMotionModeStrategy::trueMotion_CourseStUp, "trueMotion_CourseStUp"},
    {&MainSceneMotionModeStrategy::trueMotion_CourseUp, "trueMotion_CourseUp"},
    {&MainSceneMotionModeStrategy::trueMotion_LegUp, "trueMotion_LegUp"},
    {&MainSceneMotionModeStrategy::trueMotion_Arbitrary, "trueMotion_Arbitrary"},
    {&MainSceneMotionModeStrategy::relativeMotion_NorthUp, "relativeMotion_NorthUp"},
    {&MainSceneMotionModeStrategy::relativeMotion_CourseStUp, "relativeMotion_CourseStUp"},
    {&MainSceneMotionModeStrategy::relativeMotion_CourseUp, "relativeMotion_CourseUp"},
    {&MainSceneMotionModeStrategy::relativeMotion_LegUp, "relativeMotion_LegUp"},
    {&MainSceneMotionModeStrategy::relativeMotion_Arbitrary, "relativeMotion_Arbitrary"},
};

// One run of a main-scene routine, as one own-ship signal runs it.
void BM_MainSceneRoutine(benchmark::State& state)
{
    Setup setup;
    const auto& [routine, name] = kRoutines[state.range(0)];
    for (auto _ : state) {
        // The raw pointer is needed because unique_ptr has no ->* operator. Nothing moves the ship
        // between passes, so the routine meets the same inputs each time.
        benchmark::DoNotOptimize((setup.strategy.get()->*routine)());
    }
    state.SetLabel(name);
}
// The range has to match the ten entries of kRoutines, since the argument indexes the table
// unchecked; a new routine needs the upper bound raised.
BENCHMARK(BM_MainSceneRoutine)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// One run of the overview's tracking routine.
void BM_OverviewTrack(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.overview->ownship_track());
    }
}
BENCHMARK(BM_OverviewTrack)->Unit(benchmark::kMicrosecond);

// One run of the overview's loupe routine.
void BM_OverviewLoupe(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.overview->loupe());
    }
}
BENCHMARK(BM_OverviewLoupe)->Unit(benchmark::kMicrosecond);


// One hover of the ARPA tool over the main scene with 500 tracked targets of the stand-in
// manager within 3 NM of the centre: the pick, and the look for a radar target among what it
// found. Range 0 hovers over open water (every object looked at), 1 over a target.
void BM_ArpaHover(benchmark::State& state)
{
    HarbourMainScene main;
    auto arpa = main.wrapper.sdkManager()->arpaManager();
    arpa->attachScenes({main.scene.get()});
    for (int i = 0; i < 500; ++i) {
        // A fixed turn per target, with a radius growing as the square root of the index, spreads
        // the targets evenly over the disc. Target 0 gets radius 0, the centre; target 125 gets
        // 0.025 degrees, half of the full 0.05, which is 3 NM. The longitude offset is doubled
        // because at 60 degrees north a degree of longitude is about half as long as one of
        // latitude.
        const double angle = i * 2.399963;
        const double radius = 0.05 * std::sqrt(i / 500.0);
        arpa->addTarget(static_cast<uint64_t>(i + 1),
                        QGeoCoordinate(59.885 + radius * std::cos(angle), 10.70 + 2 * radius * std::sin(angle)));
    }
    ARPAState tool;
    // The first target sits on the scene centre.
    const QPointF at = state.range(0) == 1 ? QPointF(960, 540) : QPointF(100, 1000);
    // Old and new position are equal, and the one event serves all passes.
    QHoverEvent event(QEvent::HoverMove, at, at);
    for (auto _ : state) {
        tool.onHoverEvent(main.item.get(), &event);
    }
    // Shows in the report which case was really measured: 1 when the last hover found a target, 0
    // over open water.
    state.counters["over_target"] = tool.hoversArpaTarget() ? 1 : 0;
}
BENCHMARK(BM_ArpaHover)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is constructed, so it has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
