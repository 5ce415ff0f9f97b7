// The GUI services as the pages call them, in an application started once: a password check
// per keystroke, the column-width write at the end of a drag (and until it is on disk), building
// the settings menu and one lookup by identifier.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/TableViewManager.h"
#include "GUI/Settings/PasswordController.h"
#include "GUI/Settings/SettingsModel.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "StartedBenchApplication.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::SettingsModel;

velmora::ecs::gui::GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

void BM_PasswordCheckPerKeystroke(benchmark::State& state)
{
    auto* controller = gui()->m_passwordController;
    controller->passwordCheck(".settingsHash", "");
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller->passwordCheck(".settingsHash", "Tuvrek=5"));
    }
}
BENCHMARK(BM_PasswordCheckPerKeystroke)->Unit(benchmark::kMicrosecond);

// What the end of a drag costs the GUI thread. Drags end far apart: each call finds the
// writer idle, as a drag does, and does not get its write folded into the previous one.
void BM_ColumnWidthsWriteAtDragEnd(benchmark::State& state)
{
    auto* manager = gui()->m_tableViewManager;
    QVector<int> widths{120, 80, 200, 90, 60, 140};
    for (auto _ : state) {
        state.PauseTiming();
        manager->flush();
        ++widths[0];
        state.ResumeTiming();
        manager->setColumnsWidth("RoutesTable", widths);
    }
    manager->flush();
}
BENCHMARK(BM_ColumnWidthsWriteAtDragEnd)->Unit(benchmark::kMicrosecond);

// The same call until the file is on disk: the disk's own cost (sync and rename), which the GUI
// thread no longer waits for.
void BM_ColumnWidthsKeptOnDisk(benchmark::State& state)
{
    auto* manager = gui()->m_tableViewManager;
    QVector<int> widths{120, 80, 200, 90, 60, 140};
    for (auto _ : state) {
        ++widths[0];
        manager->setColumnsWidth("RoutesTable", widths);
        manager->flush();
    }
}
BENCHMARK(BM_ColumnWidthsKeptOnDisk)->Unit(benchmark::kMicrosecond);

void BM_SettingsTreeBuild(benchmark::State& state)
{
    for (auto _ : state) {
        SettingsModel model;
        benchmark::DoNotOptimize(model.initialize());
    }
}
BENCHMARK(BM_SettingsTreeBuild)->Unit(benchmark::kMicrosecond);

// The deepest entry, found last in the walk.
void BM_IdentifierLookup(benchmark::State& state)
{
    SettingsModel model;
    model.initialize();
    const QString identifier = QStringLiteral("Wi-Fi");
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.findSettingsNode(identifier));
    }
}
BENCHMARK(BM_IdentifierLookup)->Unit(benchmark::kMicrosecond);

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
