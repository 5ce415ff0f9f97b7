#include <gtest/gtest.h>

#include <atomic>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "host/ModuleHost.h"
#include "item/SdkQmlTypes.h"
#include "HostedWindow.h"
#include "QmlWarnings.h"
#include "TestUtils.h"

namespace {

using ecs_test::mainWindow;
using ecs_test::startAndWait;
using ecs_test::windowObject;


platform::HostOptions optionsFor(const QTemporaryDir& root)
{
    platform::HostOptions options;
    options.configRoot = root.path();
    options.logToStderr = false;
    return options;
}

class MainWindowStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each host puts the fixed system paths below its own configuration root.
        qunsetenv("ECS_SYSTEM_ROOT");
        // The chart engine's QML module, as the engine registers it in the console's process.
        platform::registerSdkQmlTypes();
        ecs_test::QmlWarnings::take();
        ecs_test::QmlWarnings::install();
    }
    void TearDown() override { ecs_test::QmlWarnings::remove(); }
};

TEST_F(MainWindowStartupTest, StartsFullScreenWithoutAnyQmlWarning)
{
    QTemporaryDir root;
    platform::ModuleHost host(optionsFor(root));
    ASSERT_TRUE(startAndWait(host));

    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    for (const char* name : {"main", "overview", "menuWidget", "singleActionWidget", "buttonMenu", "buttonMOB",
                             "rightLayout", "basement", "columnMessages", "offDialog", "adminPassDialog"}) {
        EXPECT_NE(windowObject(name), nullptr) << name;
    }
    EXPECT_FALSE(host.logger()->contains("Failed to load main component to engine"));
    EXPECT_FALSE(host.logger()->contains("Qml rootObjects is empty"));

    // Every menu entry opens its page, each a page and never an error.
    QObject* basement = windowObject("basement");
    ASSERT_NE(basement, nullptr);
    for (const char* page : {"SAR", "alertsWidget", "Logbook", "Routes", "SencWidget", "Radar", "ManualUpdateRoot",
                             "Markers", "ObservationWidget", "Help", "TargetsTableWidget", "navtexWidget", "Settings",
                             "OperationalSettings", "ObjectInfo"}) {
        QMetaObject::invokeMethod(window, "showBasementWidget", Q_ARG(QVariant, QString(page)), Q_ARG(QVariant, true));
        EXPECT_EQ(basement->property("currentName").toString(), page);
    }
    QMetaObject::invokeMethod(basement, "close");
    QObject* menu = windowObject("menuWidget");
    QMetaObject::invokeMethod(menu, "open");
    ecs_test::waitUntil([&] { return menu->property("opacity").toDouble() >= 1.0; }, 2000);
    QMetaObject::invokeMethod(menu, "close");
    ecs_test::waitUntil([&] { return !menu->property("visible").toBool(); }, 2000);

    const QStringList warnings = ecs_test::QmlWarnings::take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(MainWindowStartupTest, BasementPageAndHeightSurviveARestart)
{
    QTemporaryDir root;
    // Wherever the host puts the configuration root below its own directory.
    auto stored = [&] {
        QDirIterator it(root.path(), {"common_data.json"}, QDir::Files, QDirIterator::Subdirectories);
        QFile file(it.hasNext() ? it.next() : QString());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    {
        platform::ModuleHost host(optionsFor(root));
        ASSERT_TRUE(startAndWait(host));
        QQuickWindow* window = mainWindow();
        QObject* basement = windowObject("basement");
        ASSERT_NE(basement, nullptr);
        QMetaObject::invokeMethod(window, "showBasementWidget", Q_ARG(QVariant, QString("Routes")), Q_ARG(QVariant, false));
        basement->setProperty("height", 321.0);
        // Common data writes itself every second.
        EXPECT_TRUE(ecs_test::waitUntil(
            [&] {
                const QJsonObject object = stored();
                return object.value("OPENED_BASEMENT_WIDGET").toString() == "Routes" &&
                       object.value("BASEMENT_WIDGET_HEIGHT").toDouble() == 321.0;
            },
            10000))
            << QJsonDocument(stored()).toJson().toStdString();
        host.stop();
    }
    ASSERT_EQ(mainWindow(), nullptr);
    {
        platform::ModuleHost host(optionsFor(root));
        ASSERT_TRUE(startAndWait(host));
        QObject* basement = windowObject("basement");
        ASSERT_NE(basement, nullptr);
        EXPECT_TRUE(ecs_test::waitUntil([&] { return basement->property("visible").toBool(); }));
        EXPECT_EQ(basement->property("currentName").toString(), "Routes");
        EXPECT_DOUBLE_EQ(basement->property("height").toDouble(), 321.0);
        host.stop();
    }
    const QStringList warnings = ecs_test::QmlWarnings::take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

} // namespace
