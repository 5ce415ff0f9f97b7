#include "StartedBenchApplication.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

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
    app->Initialize(App::Tarne_Plover, paths);
    QMetaObject::Connection connection;
    if (app->GetGui() != nullptr) {
        connection = QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [this] { ready = true; });
    }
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
