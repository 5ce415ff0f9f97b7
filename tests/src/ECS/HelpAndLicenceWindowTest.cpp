#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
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

// The menu's node type as its methods name it; the module's classes stay inside the module.
const char* const kNodeType = "velmora::ecs::gui::SettingsNode*";

// Opens the settings page of the child named `path[0]` of the root, then its child `path[1]`, ...
bool openSettingsPage(const QStringList& path)
{
    QMetaObject::invokeMethod(mainWindow(), "showBasementWidget", Q_ARG(QVariant, QString("Settings")),
                              Q_ARG(QVariant, true));
    QQmlContext* context = QQmlEngine::contextForObject(mainWindow());
    QObject* model = context != nullptr ? context->contextProperty("SettingsModel").value<QObject*>() : nullptr;
    if (model == nullptr) {
        ADD_FAILURE() << "no SettingsModel";
        return false;
    }
    QMetaObject::invokeMethod(model, "goStart");
    for (const QString& name : path) {
        QObject* node = nullptr;
        QMetaObject::invokeMethod(model, "getCurrentNode", QGenericReturnArgument(kNodeType, &node));
        uint count = 0;
        QMetaObject::invokeMethod(node, "getChildrenCount", Q_RETURN_ARG(uint, count));
        QObject* next = nullptr;
        for (uint i = 0; i < count && next == nullptr; ++i) {
            QObject* child = nullptr;
            QMetaObject::invokeMethod(node, "getChild", QGenericReturnArgument(kNodeType, &child), Q_ARG(uint, i));
            if (child != nullptr && child->property("name").toString() == name) {
                next = child;
            }
        }
        if (next == nullptr) {
            ADD_FAILURE() << "no settings node " << name.toStdString();
            return false;
        }
        QMetaObject::invokeMethod(model, "changeNode", QGenericArgument(kNodeType, &next));
    }
    return true;
}

void setText(const char* field, const QString& text)
{
    QObject* object = windowObject(field);
    ASSERT_NE(object, nullptr) << field;
    object->setProperty("text", text);
}

QString textOf(const char* name)
{
    QObject* object = windowObject(name);
    return object != nullptr ? object->property("text").toString() : QString("<no ") + name + ">";
}

TEST_F(HelpAndLicenceWindowTest, CalculatorSolvesBothProblemsAlongARhumbLine)
{
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    ASSERT_TRUE(openSettingsPage({"Tools"}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return windowObject("rhumbLineButton") != nullptr; }, 10000));
    windowObject("rhumbLineButton")->setProperty("checked", true);

    setText("directLat", "59.5");
    setText("directLon", "10.75");
    setText("directDirection", "45");
    setText("directDistance", "60");
    click("solveDirectButton");
    // RhumbSolve: 59.5 10.75 45 111120 gives 60.205267625 12.151962337.
    EXPECT_EQ(textOf("directResult"), "60°12.316'N   012°09.118'E");

    setText("inverseLat1", "59.5");
    setText("inverseLon1", "10.75");
    setText("inverseLat2", "60.25");
    setText("inverseLon2", "10.75");
    click("solveInverseButton");
    EXPECT_EQ(textOf("inverseDistance"), "Distance: 45.1 NM");
    EXPECT_EQ(textOf("inverseDirection1"), "Direction 1: 0.0°");
    EXPECT_EQ(textOf("inverseDirection2"), "Direction 2: 180.0°");
    windowObject("basement")->setProperty("height", 420.0);
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("calculator.png");
    host.stop();
}

TEST_F(HelpAndLicenceWindowTest, LicencePageShowsTheChosenDocument)
{
    const QString dir = share() + "/licenses/" + QGuiApplication::applicationDisplayName();
    write(dir + QString::fromUtf8("/01Лицензия BOOST"), "Boost Software License - Version 1.0");
    write(dir + QString::fromUtf8("/02Лицензия Qt"), "Qt is licensed under the LGPL.");
    write(dir + QString::fromUtf8("/03Лицензия BSD-3-Clause"), "Redistribution and use in source and binary forms");
    options.configRoot = root.path();
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    QObject* dialog = windowObject("licenseDialog");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return dialog->property("visible").toBool(); }, 10000));
    click("licenceAgreeButton");

    ASSERT_TRUE(openSettingsPage({"System", "Software licenses"}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return windowObject("licensesBox") != nullptr; }, 10000));
    QObject* box = windowObject("licensesBox");
    EXPECT_EQ(box->property("count").toInt(), 3);
    EXPECT_EQ(box->property("currentText").toString(), "License BOOST");
    EXPECT_EQ(textOf("licensePageText"), "Boost Software License - Version 1.0");
    box->setProperty("currentIndex", 1);
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 1));
    EXPECT_EQ(textOf("licensePageText"), "Qt is licensed under the LGPL.");
    windowObject("basement")->setProperty("height", 420.0);
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("licences-page.png");
    host.stop();
}

TEST_F(HelpAndLicenceWindowTest, PixelsOfOneMileComeFromTheNamedScene)
{
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    QObject* common = QQmlEngine::contextForObject(mainWindow())->contextProperty("CommonModel").value<QObject*>();
    ASSERT_NE(common, nullptr);
    double pixels = -1;
    QMetaObject::invokeMethod(common, "getOneNmInPixels", Q_RETURN_ARG(double, pixels), Q_ARG(QString, "main"));
    EXPECT_GT(pixels, 0.0);
    QMetaObject::invokeMethod(common, "getOneNmInPixels", Q_RETURN_ARG(double, pixels), Q_ARG(QString, "no such scene"));
    EXPECT_EQ(pixels, 0.0);
    EXPECT_TRUE(host.logger()->contains("getOneNmInPixels() scene is nullptr"));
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
