#include "StartedBenchApplication.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

#include "ECS/Gui.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "EventLoopWait.h"

using velmora::ecs::App;

StartedBenchApplication::StartedBenchApplication()
{
    qputenv("ECS_SYSTEM_ROOT", (root.path() + "/system").toUtf8());
    velmora::logger::LOG::setLogger(m_logger);
    App* app = App::GetInstance();
    app->setEventDispatcher(dispatcher);
    app->setSdkManager(sdk->getSdkManager());
}

bool StartedBenchApplication::start()
{
    App* app = App::GetInstance();
    velmora::application_settings::ApplicationPaths paths;
    for (auto& path : paths) {
        path = root.path().toStdString();
    }
    // The module's entry point names the edition's GUI root; without it App makes none and
    // the scenes never come.
    velmora::ecs::gui::Gui::registerAsGuiRoot();
    app->Initialize(App::Tarne_Plover, paths);
    if (app->GetGui() == nullptr) {
        return false;
    }
    const QMetaObject::Connection connection =
        QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [this] { ready = true; });
    bench_support::waitUntil([this] { return ready; }, 60000);
    QObject::disconnect(connection);
    return ready;
}

void StartedBenchApplication::release()
{
    App::Release();
    bench_support::idleFor(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    velmora::logger::LOG::setLogger({});
}
