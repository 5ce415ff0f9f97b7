#pragma once

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "SdkWrapperStandIn.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "item/SceneFBO.h"
#include "item/SdkQmlTypes.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "scene/SdkScene.h"
#include "TestUtils.h"

namespace ecs_test {

// A GUI root over the test's own QML engine.
class ChartWindowGui : public velmora::ecs::gui::GuiBase {
public:
    explicit ChartWindowGui(QQmlApplicationEngine* engine) { m_engine = engine; }
    bool initializeWindow(QQmlApplicationEngine*) override { return true; }
};

// The chart window alone: a QML window of 800 x 600 with the "main" scene filling it and the
// "overview" scene in its lower right corner, over the chart-engine stand-in, with settings
// in a private directory. The window has run its start sequence when a test begins.
class ChartWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kWindowQml = R"(
import QtQuick 2.15
import VLMWindow 1.0
import SDKQMLGL 1.0
%2
VLMWindow {
    width: 800; height: 600; visible: true
    SceneFBO { objectName: "main"; anchors.fill: parent }
    SceneFBO { objectName: "overview"; x: 600; y: 400; width: 200; height: 200 }
    %1
}
)";

    void SetUp() override
    {
        velmora::logger::LOG::setLogger(logger);
        velmora::ecs::App::GetInstance()->setEventDispatcher(dispatcher);
        velmora::ecs::App::GetInstance()->setSdkManager(sdk->getSdkManager());
        platform::registerSdkQmlTypes();
        paths[4] = root.path().toStdString() + "/config";
        paths[5] = root.path().toStdString() + "/share";
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        settings = std::make_unique<velmora::ecs::settings::Settings>(paths);
        ASSERT_TRUE(settings->loadSettings());
        velmora::ecs::SceneServices::replace([this] { return gui.get(); }, [this] { return settings.get(); });
        engine = std::make_unique<QQmlApplicationEngine>();
        gui = std::make_unique<ChartWindowGui>(engine.get());
        QSignalSpy ready(gui.get(), &velmora::ecs::gui::GuiBase::scenesReady);
        engine->loadData(QString::fromLatin1(kWindowQml).arg(extraQml(), extraImports()).toUtf8());
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<velmora::ecs::gui::VLMWindow*>(engine->rootObjects().first());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return ready.count() > 0; }, 20000));
        mainItem = item("main");
        overviewItem = item("overview");
        ASSERT_TRUE(mainItem != nullptr && overviewItem != nullptr);
        ASSERT_TRUE(waitUntil([&] { return mainItem->width() == 800 && mainItem->framesRendered() > 0; }, 20000));
    }

    void TearDown() override
    {
        // The window goes with whatever state is active.
        engine.reset();
        gui.reset();
        settings.reset();
        velmora::ecs::SceneServices::restore();
        velmora::ecs::App::GetInstance()->setSdkManager({});
        velmora::ecs::App::GetInstance()->setEventDispatcher({});
        velmora::logger::LOG::setLogger({});
    }

    // Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
    void screenshot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        // The scenes ask for their redraw through the event loop: without it the grab shows the
        // frame before the last change.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
    }

    // More QML inside the window.
    virtual QString extraQml() const { return {}; }
    virtual QString extraImports() const { return {}; }

    platform::SceneFBO* item(const char* name) const
    {
        for (QQuickItem* child : window->contentItem()->childItems()) {
            if (child->objectName() == QLatin1String(name)) {
                return qobject_cast<platform::SceneFBO*>(child);
            }
        }
        return nullptr;
    }
    std::shared_ptr<platform::SdkScene> scene(const char* name) { return sdk->scene(name); }

    // The geographic position under a point of an item, as (longitude, latitude).
    static QPointF geoAt(platform::SdkScene& scene, const QPointF& point)
    {
        QPointF geo;
        EXPECT_TRUE(scene.convertCoordinate(4, point, geo));
        return geo;
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    QTemporaryDir root;
    velmora::application_settings::ApplicationPaths paths;
    std::unique_ptr<velmora::ecs::settings::Settings> settings;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<ChartWindowGui> gui;
    velmora::ecs::gui::VLMWindow* window = nullptr;
    platform::SceneFBO* mainItem = nullptr;
    platform::SceneFBO* overviewItem = nullptr;
};

} // namespace ecs_test
