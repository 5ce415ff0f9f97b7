// What the shortcuts cost the console: every key press of the main window passes the filter,
// the handlers are built at start, on import and on reset, and the on-screen keyboard asks the
// X server for its group five times a second.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <memory>

#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "GUI/Shortcuts/ShortcutHandler.h"
#include "GUI/Shortcuts/ShortcutsConfigItem.h"
#include "GUI/Shortcuts/ShortcutsManager.h"
#include "GUI/VirtualKeyboard/virtualkeyboardmodel.h"

namespace {

using namespace velmora::ecs::gui;

std::unique_ptr<ShortcutsManager> factoryManager()
{
    auto builder = std::make_shared<ShortcutLarkHandlersBuilder>();
    auto manager = std::make_unique<ShortcutsManager>(nullptr, "shortcuts.json", builder);
    manager->setHandlers(builder->construct(defaultShortcutsConfig()));
    manager->m_dispatchEnabled = true;
    return manager;
}

// F4 runs the hidden person-overboard handler of the edition, which does nothing: the cost is
// the filter's own, up to and including the match.
void BM_KeyPressMatchedThroughTheFilter(benchmark::State& state)
{
    auto manager = factoryManager();
    QWindow window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->eventFilter(&window, &press));
    }
}
BENCHMARK(BM_KeyPressMatchedThroughTheFilter)->Unit(benchmark::kMicrosecond);

// A key no handler has: all 33 are compared.
void BM_KeyPressUnboundThroughTheFilter(benchmark::State& state)
{
    auto manager = factoryManager();
    QWindow window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->eventFilter(&window, &press));
    }
}
BENCHMARK(BM_KeyPressUnboundThroughTheFilter)->Unit(benchmark::kMicrosecond);

void BM_ConstructAndSetTheFactoryHandlers(benchmark::State& state)
{
    auto builder = std::make_shared<ShortcutLarkHandlersBuilder>();
    ShortcutsManager manager(nullptr, "shortcuts.json", builder);
    const ShortcutsConfig config = defaultShortcutsConfig();
    for (auto _ : state) {
        manager.setHandlers(builder->construct(config));
    }
    state.counters["handlers"] = static_cast<double>(manager.allHandlers().size());
}
BENCHMARK(BM_ConstructAndSetTheFactoryHandlers)->Unit(benchmark::kMicrosecond);

// One tick opens the display, reads the group and closes it again. At five ticks a second the
// share of one core is the tick's time times five.
void BM_KeyboardLayoutTick(benchmark::State& state)
{
    VirtualKeyboardModel model;
    for (auto _ : state) {
        QMetaObject::invokeMethod(&model, "onLayoutTick", Qt::DirectConnection);
    }
    // seconds per tick * 5 ticks a second * 100
    state.counters["core_share_at_5Hz_percent"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 500.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyboardLayoutTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
