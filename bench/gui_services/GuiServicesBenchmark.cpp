// The GUI services as the pages call them, in an application started once: a password check
// per keystroke, a column-width write per drag notification, building the settings menu and
// one lookup by identifier.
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
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::SettingsModel;

// Keeps no lines, so logging costs next to nothing.
class QuietLogger : public platform::LoggerStandIn {
public:
    void log(velmora::logger::LogSeverity, const std::string&) override {}
};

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

void BM_ColumnWidthsWritePerDragNotification(benchmark::State& state)
{
    auto* manager = gui()->m_tableViewManager;
    QVector<int> widths{120, 80, 200, 90, 60, 140};
    for (auto _ : state) {
        ++widths[0];
        manager->setColumnsWidth("RoutesTable", widths);
    }
}
BENCHMARK(BM_ColumnWidthsWritePerDragNotification)->Unit(benchmark::kMicrosecond);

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

bool startApplication(QTemporaryDir& root, std::shared_ptr<platform::DispatcherStandIn> dispatcher,
                      std::shared_ptr<platform::SdkWrapperStandIn> sdk)
{
    qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
    App* app = App::GetInstance();
    app->setEventDispatcher(dispatcher);
    app->setSdkManager(sdk->getSdkManager());
    velmora::application_settings::ApplicationPaths paths;
    for (auto& path : paths) {
        path = root.path().toStdString();
    }
    app->Initialize(App::Tarne_Plover, paths);
    if (app->GetGui() == nullptr) {
        return false;
    }
    bool ready = false;
    QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [&ready] { ready = true; });
    QElapsedTimer timer;
    timer.start();
    while (!ready && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return ready && app->GetSettings() != nullptr && !app->GetSettings()->getCurrentUserDir().isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    velmora::logger::LOG::setLogger(std::make_shared<QuietLogger>());
    QTemporaryDir root;
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    if (!startApplication(root, dispatcher, sdk)) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    App::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    velmora::logger::LOG::setLogger({});
    return 0;
}
