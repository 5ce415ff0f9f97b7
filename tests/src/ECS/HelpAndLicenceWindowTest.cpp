#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtWebEngine/qtwebengineglobal.h>

#include <atomic>

#include "host/ModuleHost.h"
#include "item/SdkQmlTypes.h"
#include "HostedWindow.h"
#include "TestUtils.h"

// The help page and the licence documents as the navigator meets them: the module started by the
// stand-in host in a real window, with a web engine started as the host starts it.

namespace {

using ecs_test::mainWindow;
using ecs_test::startAndWait;
using ecs_test::windowObject;

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Saves the window under ECS_SCREENSHOT_DIR when a developer asks for pictures.
void screenshot(const char* name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    QQuickWindow* window = mainWindow();
    if (!dir.isEmpty() && window != nullptr) {
        window->grabWindow().save(dir + "/" + name);
    }
}

class HelpAndLicenceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("ECS_SYSTEM_ROOT");
        platform::registerSdkQmlTypes();
        options.configRoot = root.path();
        options.logToStderr = false;
    }
    QString share() const { return root.path() + "/system/opt/velmora/zephra/share"; }

    void click(const char* objectName)
    {
        QObject* button = windowObject(objectName);
        ASSERT_NE(button, nullptr) << objectName;
        QMetaObject::invokeMethod(button, "clicked");
    }

    QTemporaryDir root;
    platform::HostOptions options;
};

TEST_F(HelpAndLicenceWindowTest, StartUpLicenceDialogShowsTheFirstDocumentAndItsChoices)
{
    const QString dir = share() + "/licenses/" + QGuiApplication::applicationDisplayName();
    write(dir + QString::fromUtf8("/02Лицензия Qt"), "Qt is licensed under the LGPL.");
    write(dir + QString::fromUtf8("/01Лицензия BOOST"), "Boost Software License - Version 1.0");
    write(dir + "/03readme", "not a licence");

    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    QObject* dialog = windowObject("licenseDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return dialog->property("visible").toBool(); }, 10000));
    EXPECT_EQ(dialog->property("title").toString(), "License BOOST");
    EXPECT_EQ(windowObject("licenseText")->property("text").toString(), "Boost Software License - Version 1.0");
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("licence-dialog.png");

    // Turning the console off is refused while the user asks not to see the dialog again.
    QObject* turnOff = windowObject("licenceTurnOffButton");
    QObject* doNotShow = windowObject("doNotShowCheckBox");
    ASSERT_NE(doNotShow, nullptr);
    EXPECT_TRUE(turnOff->property("enabled").toBool());
    doNotShow->setProperty("checked", true);
    QMetaObject::invokeMethod(doNotShow, "toggled");
    EXPECT_FALSE(turnOff->property("enabled").toBool());
    doNotShow->setProperty("checked", false);
    QMetaObject::invokeMethod(doNotShow, "toggled");
    EXPECT_TRUE(turnOff->property("enabled").toBool());

    click("licenceTurnOffButton");
    ASSERT_TRUE(host.dispatcher()->flush());
    EXPECT_EQ(host.exitRequests(), (std::vector<int>{2}));

    click("licenceAgreeButton");
    EXPECT_FALSE(dialog->property("visible").toBool());
    host.stop();
}

TEST_F(HelpAndLicenceWindowTest, HelpPageOpensTheDemonstrationManual)
{
    const QString source = QStringLiteral(ECS_DEMO_HELP_DIR) + "/bridge-guide";
    for (const char* file : {"meta.json", "index.html"}) {
        QFile in(source + "/" + file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        write(share() + "/help/bridge-guide/" + file, in.readAll());
    }
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    QMetaObject::invokeMethod(mainWindow(), "showBasementWidget", Q_ARG(QVariant, QString("Help")),
                              Q_ARG(QVariant, true));
    ASSERT_TRUE(ecs_test::waitUntil([] { return windowObject("manualButton0") != nullptr; }, 10000));
    EXPECT_EQ(windowObject("manualButton0")->property("text").toString(), "Demonstration console guide");
    EXPECT_EQ(windowObject("manualButton1"), nullptr);

    click("manualButton0");
    QObject* view = windowObject("helpView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("url").toUrl(), QUrl::fromLocalFile(share() + "/help/bridge-guide/index.html"));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return view->property("title").toString() == "Demonstration console guide"; },
                                    30000))
        << view->property("title").toString().toStdString() << " progress "
        << view->property("loadProgress").toInt();
    ecs_test::waitUntil([] { return false; }, 500);
    screenshot("help.png");
    host.stop();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    app.setApplicationDisplayName("Brisold");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
