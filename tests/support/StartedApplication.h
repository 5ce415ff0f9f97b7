#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ECS/Gui.h"
#include "GUI/GuiBase.h"
#include "SdkWrapperStandIn.h"
#include "TestUtils.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

namespace ecs_test {

// The application started as the host starts it, for a whole suite: every application path
// and the system root in a private directory, a logger that captures every line, the
// dispatcher and chart-engine stand-ins, and the main window on screen. Released, logger
// and all, when destroyed.
//
// What the start should find (configuration files, presets, other modules given to App) is
// put in place between construction and start().
class StartedApplication {
public:
    StartedApplication() { qputenv("ECS_SYSTEM_ROOT", systemRoot().toUtf8()); }
    ~StartedApplication()
    {
        velmora::ecs::App::Release();
        waitUntil([] { return false; }, 200);
        velmora::logger::LOG::setLogger({});
    }

    StartedApplication(const StartedApplication&) = delete;
    StartedApplication& operator=(const StartedApplication&) = delete;

    QString systemRoot() const { return root.path() + "/system"; }
    QString configDir() const { return root.path() + "/application-ecs/current_config/"; }

    // Starts the application and waits until its scenes are ready and `alsoReady` holds;
    // a fatal failure of the calling test (suite) when it does not get there.
    void start(const std::function<bool()>& alsoReady = [] { return true; })
    {
        velmora::logger::LOG::setLogger(logger);
        platform::registerSdkQmlTypes();
        sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
        velmora::ecs::App* app = velmora::ecs::App::GetInstance();
        app->setEventDispatcher(dispatcher);
        app->setSdkManager(sdk->getSdkManager());

        velmora::application_settings::ApplicationPaths paths;
        for (auto& path : paths) {
            path = root.path().toStdString();
        }
        velmora::ecs::gui::Gui::registerAsGuiRoot();
        app->Initialize(velmora::ecs::App::Tarne_Plover, paths);
        ASSERT_NE(app->GetGui(), nullptr);
        QObject::connect(app->GetGui(), &velmora::ecs::gui::GuiBase::scenesReady, [this] { m_scenesReady = true; });
        ASSERT_TRUE(waitUntil([this, &alsoReady] { return m_scenesReady && alsoReady(); }, 30000));
    }

    QTemporaryDir root;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk;

private:
    bool m_scenesReady = false;
};

} // namespace ecs_test
