#include "StartedBenchApplication.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"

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
    spinUntil([this] { return ready; }, 60000);
    QObject::disconnect(connection);
    return ready;
}

void StartedBenchApplication::release()
{
    App::Release();
    spinUntil([] { return false; }, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    velmora::logger::LOG::setLogger({});
}

void StartedBenchApplication::spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
