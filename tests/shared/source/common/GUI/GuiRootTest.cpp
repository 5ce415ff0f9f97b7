/*
 * Drives the GUI root of one really started application and checks how its scale, messages, chart
 * scenes, side panel and basement react to files, settings, events and QML calls. The application,
 * its window, its settings store and its files live for the whole suite, so several tests put
 * changed values back at their end and others count relative to what they find. Tests act through
 * the C++ root or by name through the QML window, then read the result back from properties,
 * stored data or files. Results that arrive from another thread, a process, a frame or an
 * animation are polled with waitUntil. Rules about model creation and publication run on separate
 * windowless roots, steered by static hooks on GuiBase that have to be cleared after use.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/SyncModel.h"
#include "AisMessagesModel.h"
#include "ECS/Gui.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "StatusMessages.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "TestUtils.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logger/Log.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::MessagesModel;
using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::EcsSettings;

namespace {

// One started application for the whole suite.
ecs_test::StartedApplication* g_guiRootApp = nullptr;

QString graphicPath()
{
    return g_guiRootApp->systemRoot() + "/opt/velmora/zephra/var/graphic.json";
}

// Creates missing parent directories first, since opening a file for writing does not. The fatal
// assertion leaves only this helper, not the calling test, and is the reason why it has to return
// void.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// A file that cannot be opened reads as empty, just like one without contents. The brightness test
// relies on that: it polls a record file that does not exist until the first call has been logged.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

EcsSettings* ecs()
{
    return App::GetInstance()->GetSettings()->ecsSettings();
}

CommonData* common()
{
    return App::GetInstance()->GetSettings()->commonData();
}

QQuickWindow* guiRootWindow()
{
    return gui()->getQuickWindow(0);
}

// Searches the window's whole object tree by objectName and gives null when nothing matches, so
// callers assert on the result before they use it. Renaming an objectName in the QML breaks these
// lookups at run time, not at compile time.
QObject* qmlObject(const char* name)
{
    return guiRootWindow()->findChild<QObject*>(QString::fromLatin1(name));
}

// Functions written in QML without parameter types take and return QVariant, so the arguments and
// the result are passed as such. The expectation fails when the window has no function of that
// name with this number of parameters; the result is then an invalid QVariant.
QVariant callWindow(const char* function, const QVariant& a, const QVariant& b)
{
    QVariant result;
    EXPECT_TRUE(QMetaObject::invokeMethod(guiRootWindow(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                          Q_ARG(QVariant, b)));
    return result;
}

QVariant callWindow(const char* function, const QVariant& a)
{
    QVariant result;
    EXPECT_TRUE(QMetaObject::invokeMethod(guiRootWindow(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a)));
    return result;
}

// Lets a long fraction be compared with a short literal. For 96 / 85 * 0.8 = 0.903529... and 4
// decimals, the factor is 10000, 9035.29 rounds to 9035, and the result is 0.9035.
double rounded(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

class GuiRootTest : public ::testing::Test {
public:
    // Everything the application reads at its start has to be on disk before start() runs, while
    // the paths come from the StartedApplication object. Hence the order: construct, write the
    // files, set the creation check, start.
    static void SetUpTestSuite()
    {
        g_guiRootApp = new ecs_test::StartedApplication;
        // A DPI of 96 and the factor 0.8, as a console's display geometry file holds them.
        writeFile(graphicPath(), R"({"dpi": 96, "screenFactor": 0.8})");

        // The last run left the overview on page 1 (navigation data) and an unused basement.
        QFile defaults(":/common/defaults_settings/common_data.json");
        ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
        // Starts from the complete defaults and replaces a single key, so the other stored values
        // are those of a fresh installation.
        QJsonObject commonData = QJsonDocument::fromJson(defaults.readAll()).object();
        commonData.insert("OPENED_OVERVIEW_WIDGET_INDEX", 1);
        writeFile(g_guiRootApp->configDir() + "common_data.json", QJsonDocument(commonData).toJson());

        // The radar settings model keeps the ARPA page enabled at all times (its tracker is
        // always offered); the overview pages here follow the devices alone.
        GuiBase::setModelCreationCheck(
            [](const char* className) { return std::string(className) != "RadarSensorSettingsModel"; });
        // The creation check is consulted while the application builds its models, so it is set
        // before this call. It is static and would otherwise also apply to the roots that later
        // tests construct, so it is cleared straight afterwards.
        g_guiRootApp->start();
        GuiBase::setModelCreationCheck({});
    }

    static void TearDownTestSuite()
    {
        delete g_guiRootApp;
        g_guiRootApp = nullptr;
    }

    // A fatal failure here keeps the test body from running, which is why the tests can
    // dereference the window without a check of their own.
    void SetUp() override { ASSERT_NE(guiRootWindow(), nullptr); }
};

TEST_F(GuiRootTest, ScaleComesFromGraphicJsonWithAndWithoutTouch)
{
    EXPECT_DOUBLE_EQ(gui()->dpi(), 96.0);
    EXPECT_DOUBLE_EQ(gui()->screenFactor(), 0.8);
    // 96 / 85 * 0.8 gives 0.9035: the DPI is taken relative to 85 and then multiplied by the
    // screen factor.
    EXPECT_DOUBLE_EQ(rounded(gui()->scaleFactor(), 4), 0.9035);
    // The window lays itself out with it.
    EXPECT_DOUBLE_EQ(guiRootWindow()->property("sf").toDouble(), gui()->scaleFactor());

    // Touch enlarges the scale by about 1.15: 0.90353 * 1.15 = 1.0391. If setting the same value
    // again multiplied once more, the result would be near 1.195, which the repeated call below
    // rules out.
    ecs()->setSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN, true, false);
    EXPECT_DOUBLE_EQ(rounded(gui()->scaleFactor(), 4), 1.0391);
    // The same value again leaves the scale as it is.
    ecs()->setSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN, true, false);
    EXPECT_DOUBLE_EQ(rounded(gui()->scaleFactor(), 4), 1.0391);
    ecs()->setSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN, false, false);
    EXPECT_DOUBLE_EQ(rounded(gui()->scaleFactor(), 4), 0.9035);
}

TEST_F(GuiRootTest, GeometryValuesOutOfRangeFallBackToDefaults)
{
    struct Case {
        QByteArray contents;
        double dpi;
        double factor;
    };
    // Each field falls back on its own: a bad DPI becomes 85 and leaves the factor alone, a bad
    // factor becomes 0.8 and leaves the DPI alone. A DPI that is too small, fractional or given as
    // a string counts as bad, as does a factor of zero or below. Text that is not JSON loses both.
    // In the last row the document ends at the null byte and what follows it is ignored, so 110
    // and 1.25 are still read.
    const Case cases[] = {
        {R"({"dpi": 1, "screenFactor": 1.0})", 85.0, 1.0},
        {R"({"dpi": 0, "screenFactor": 1.0})", 85.0, 1.0},
        {R"({"dpi": 96.5, "screenFactor": 1.0})", 85.0, 1.0},
        {R"({"dpi": "96", "screenFactor": 1.0})", 85.0, 1.0},
        {R"({"dpi": 120, "screenFactor": 0})", 120.0, 0.8},
        {R"({"dpi": 120, "screenFactor": -1})", 120.0, 0.8},
        {"not json at all", 85.0, 0.8},
        {QByteArray(R"({"dpi": 110, "screenFactor": 1.25})") + '\0' + "trailing bytes", 110.0, 1.25},
    };
    for (const Case& c : cases) {
        writeFile(graphicPath(), c.contents);
        // Reads the geometry file again, so one running application can go through all the rows.
        // The expected scale has no touch enlargement in it and holds only while the touch setting
        // is off.
        gui()->initializeScreen();
        EXPECT_DOUBLE_EQ(gui()->dpi(), c.dpi) << c.contents.constData();
        EXPECT_DOUBLE_EQ(gui()->screenFactor(), c.factor) << c.contents.constData();
        EXPECT_DOUBLE_EQ(gui()->scaleFactor(), c.dpi / 85.0 * c.factor) << c.contents.constData();
    }

    // A missing file is treated differently from an unreadable one: the DPI then comes from the
    // primary screen instead of the fixed 85, while the factor is 0.8 in both cases.
    QFile::remove(graphicPath());
    gui()->initializeScreen();
    EXPECT_DOUBLE_EQ(gui()->dpi(), QGuiApplication::primaryScreen()->logicalDotsPerInch());
    EXPECT_DOUBLE_EQ(gui()->screenFactor(), 0.8);

    writeFile(graphicPath(), R"({"dpi": 85, "screenFactor": 0.8})");
    gui()->initializeScreen();
    // 4.5 mm at 85 DPI is 15.06 pixels, rounded up.
    EXPECT_EQ(gui()->scaleBarRightBorderPos(), 16);

    // Later tests expect a scale of 0.9035 and a DPI of 96, so the suite's geometry is put back
    // and loaded again.
    writeFile(graphicPath(), R"({"dpi": 96, "screenFactor": 0.8})");
    gui()->initializeScreen();
}

TEST_F(GuiRootTest, ScreenFactorRewritesTheGeometryFileOnlyWhenItChanges)
{
    // The extra key shows whether the file was rewritten. A rewrite keeps just the two known keys,
    // so the marker can survive only if setting the current factor of 0.8 does not touch the file.
    const QByteArray marker = R"({"dpi": 96, "screenFactor": 0.8, "untouched": true})";
    writeFile(graphicPath(), marker);
    gui()->setScreenFactor(0.8);
    EXPECT_EQ(readFile(graphicPath()), marker);

    QSignalSpy scaleChanged(gui(), &GuiBase::scaleFactorChanged);
    // A real change writes the file, recomputes the scale to 96 / 85 * 1.2 = 1.3553 and signals
    // once. The DPI is written along with the factor, as the file is replaced as a whole.
    gui()->setScreenFactor(1.2);
    const QJsonObject written = QJsonDocument::fromJson(readFile(graphicPath())).object();
    EXPECT_EQ(written.keys(), (QStringList{"dpi", "screenFactor"}));
    EXPECT_DOUBLE_EQ(written.value("dpi").toDouble(), 96.0);
    EXPECT_DOUBLE_EQ(written.value("screenFactor").toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(gui()->scaleFactor(), 96.0 / 85.0 * 1.2);
    EXPECT_EQ(scaleChanged.size(), 1);

    gui()->setScreenFactor(0.8);
    EXPECT_DOUBLE_EQ(rounded(gui()->scaleFactor(), 4), 0.9035);
}

TEST_F(GuiRootTest, SceneCentreAndScaleAreStoredInCommonData)
{
    // A centre is stored as text, latitude then longitude, separated by a semicolon and with three
    // decimals each: 10.12345 becomes 10.123 and -5.5 becomes -5.500. Positions and scales are
    // kept in two separate maps, each keyed by the scene's name.
    gui()->scenePositionChanged("main", QGeoCoordinate(10.12345, -5.5));
    gui()->sceneScaleChanged("overview", 350000.0);
    EXPECT_EQ(common()->getCommonData(CommonData::SCENES_POSITION).toMap().value("main").toString(), "10.123;-5.500");
    EXPECT_DOUBLE_EQ(common()->getCommonData(CommonData::SCENES_SCALES).toMap().value("overview").toDouble(), 350000.0);

    // An invalid centre would come back as 0;0; the last good one stays.
    gui()->scenePositionChanged("main", QGeoCoordinate());
    EXPECT_EQ(common()->getCommonData(CommonData::SCENES_POSITION).toMap().value("main").toString(), "10.123;-5.500");

    // The chart window reports its own moves.
    QObject* mainScene = qmlObject("main");
    ASSERT_NE(mainScene, nullptr);
    // Moves the QML item itself instead of calling the root, which covers the connection from the
    // chart window to the stored position. The new text differs from the one stored above, so the
    // old value cannot satisfy the wait.
    mainScene->setProperty("center", QVariant::fromValue(QGeoCoordinate(54.25, 12.0625)));
    EXPECT_TRUE(ecs_test::waitUntil([] {
        return common()->getCommonData(CommonData::SCENES_POSITION).toMap().value("main").toString() ==
               "54.250;12.063";
    }));
}

TEST_F(GuiRootTest, ServicePrivilegesEndAfterTheAnnouncedTenMinutes)
{
    QTimer* timer = gui()->servicePrivilegesTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    // One tick a minute, in milliseconds. The test calls servicePrivilegesTick() itself below and
    // so plays ten minutes without waiting for them.
    EXPECT_EQ(timer->interval(), 60000);
    MessagesModel* messages = gui()->m_messagesModel;
    ASSERT_NE(messages, nullptr);
    // The list is compared as a whole further down, so indications that the running application
    // has already raised would make those comparisons fail.
    ecs_test::removeStatusIndicationMessages(messages);

    QSignalSpy changed(gui(), &GuiBase::isAdminPrivilegesEnabledChanged);
    gui()->setIsAdminPrivilegesEnabled(true);
    EXPECT_TRUE(gui()->isAdminPrivilegesEnabled());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(messages->permanentMessagesList(), QStringList{"Service privileges are granted for 10 minutes"});

    // The notice is replaced on each tick, not added to: after tick 1 the list holds the single
    // text for 9 minutes, after tick 9 the one for 1 minute. The tenth tick ends the privileges,
    // stops the timer and removes the notice.
    for (int minute = 1; minute <= 9; ++minute) {
        gui()->servicePrivilegesTick();
        ASSERT_TRUE(gui()->isAdminPrivilegesEnabled()) << "minute " << minute;
        EXPECT_EQ(messages->permanentMessagesList(),
                  QStringList{QString("Service privileges are granted for %1 minutes").arg(10 - minute)});
    }
    gui()->servicePrivilegesTick();
    EXPECT_FALSE(gui()->isAdminPrivilegesEnabled());
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(messages->permanentMessagesList().isEmpty());
    // One signal for the grant and one for the expiry; the nine ticks between them do not signal.
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(GuiRootTest, GrantingTwiceKeepsTheCountdownAndRevokingAlwaysSignals)
{
    // The first grant starts at 10 and the tick takes it to 9. Were the second grant to restart
    // the countdown, 10 would be left instead of 9.
    gui()->setIsAdminPrivilegesEnabled(true);
    gui()->servicePrivilegesTick();
    gui()->setIsAdminPrivilegesEnabled(true);
    EXPECT_EQ(gui()->servicePrivilegesMinutes(), 9);

    QSignalSpy changed(gui(), &GuiBase::isAdminPrivilegesEnabledChanged);
    // The second revocation changes nothing and still signals, so a listener must not take the
    // signal as proof of a changed value. The calls also leave the privileges off for the tests
    // that follow.
    gui()->setIsAdminPrivilegesEnabled(false);
    gui()->setIsAdminPrivilegesEnabled(false);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(gui()->servicePrivilegesTimer()->isActive());
}

TEST_F(GuiRootTest, MessagesFromOtherThreadsReachTheModelOnTheGuiThread)
{
    MessagesModel* messages = gui()->m_messagesModel;
    ASSERT_NE(messages, nullptr);
    QThread* shownOn = nullptr;
    QString shownText;
    // A functor connected without a context object runs in the thread that emits the signal, so
    // currentThread() here tells where the model was really working. The lambda refers to local
    // variables, which is why the connection is cut before the test returns.
    auto connection = QObject::connect(messages, &MessagesModel::showMessage, [&](const QString& text) {
        shownOn = QThread::currentThread();
        shownText = text;
    });
    std::thread([] { gui()->addMessage("from the dispatcher"); }).join();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return shownText == "from the dispatcher"; }));
    EXPECT_EQ(shownOn, messages->thread());
    // A message added without a lifetime of its own gets 15 seconds.
    EXPECT_EQ(messages->timedMessages().back().lifeSeconds, 15);
    QObject::disconnect(connection);
}

TEST_F(GuiRootTest, RouterShowsChartUpdateAndNavtexNotices)
{
    MessagesModel* messages = gui()->m_messagesModel;
    velmora::ecs::EventProcessorEcs router;
    velmora::event_dispatch::EventIdentity sender{};
    // Both events come from one thread, so their order is fixed: the chart notice is added before
    // the NAVTEX one. The first carries no payload and the second a plain integer.
    std::thread([&] {
        router.ProcessEvent(69, sender, std::any());
        router.ProcessEvent(70, sender, std::any(42));
    }).join();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return messages->timedMessages().size() >= 2; }));
    // Indexed from the end because messages of earlier tests may still be in the list.
    const auto& timed = messages->timedMessages();
    const auto& chart = timed.at(timed.size() - 2);
    EXPECT_EQ(chart.text, "ENCs collection has been updated on the master");
    EXPECT_EQ(chart.lifeSeconds, 60);
    EXPECT_EQ(timed.back().text, "NAVTEX message received");
    EXPECT_EQ(timed.back().lifeSeconds, 15);
}

// An AtoN text message read on the AIS unit marks that message read on the console, delivered
// from the dispatcher's thread.
TEST_F(GuiRootTest, RouterMarksTheAtonMessageTheAisUnitReadAsRead)
{
    AisMessagesModel* messages = gui()->m_aisMessagesModel;
    ASSERT_NE(messages, nullptr);
    // Rows are counted from what is already there, so the test does not depend on an empty model.
    const int first = messages->rowCount();
    for (const char* text : {"LIGHT UNLIT", "BUOY OFF STATION"}) {
        velmora::sensors::AisTextMessage message;
        message.sourceMmsi = 992651234;
        message.text = text;
        messages->addNewMessage(message);
    }
    ASSERT_EQ(messages->rowCount(), first + 2);
    const int unread = messages->unreadCount();
    velmora::ecs::EventProcessorEcs router;
    // The payload is a row in the message list, here that of the second message just added.
    // std::any hands a value out only under its exact type, so the cast to unsigned is part of the
    // message format. The neighbouring row is checked too, to show that one message alone was
    // marked.
    std::thread([&] { router.ProcessEvent(38, {}, std::any(static_cast<unsigned>(first + 1))); }).join();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return messages->unreadCount() == unread - 1; }));
    EXPECT_FALSE(messages->data(messages->index(first), AisMessagesModel::ReadRole).toBool());
    EXPECT_TRUE(messages->data(messages->index(first + 1), AisMessagesModel::ReadRole).toBool());
}

TEST_F(GuiRootTest, BrightnessGoesToThePrimaryOutputThroughXrandrArguments)
{
    QTemporaryDir bin;
    const QString record = bin.path() + "/calls.txt";
    writeFile(bin.path() + "/xrandr",
              "#!/bin/sh\n"
              "printf '%s\\n' \"$*\" >> \"$XRANDR_RECORD\"\n"
              "if [ \"$1\" = \"--query\" ]; then\n"
              "  echo 'Screen 0: minimum 8 x 8, current 3840 x 1080'\n"
              "  echo 'HDMI-1 connected 1920x1080+1920+0 (normal left inverted right x axis y axis)'\n"
              "  echo 'DP-1 connected primary 1920x1080+0+0 (normal left inverted right x axis y axis) 527mm x 296mm'\n"
              "fi\n");
    QFile::setPermissions(bin.path() + "/xrandr", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // Putting the directory in front makes a program looked up by name resolve to the script,
    // while other commands are still found. The script learns the record's path from the
    // environment, which child processes inherit.
    qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
    qputenv("XRANDR_RECORD", record.toUtf8());

    auto recorded = [&] { return QString::fromUtf8(readFile(record)).split('\n', Qt::SkipEmptyParts); };
    // The brightness is set before the palette is switched, so it is already stored when palette 1
    // selects it. The value reaches the command line with six decimals, 0.5 as 0.500000.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK, 0.5, false);
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 1, false);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return recorded().contains("--output DP-1 --brightness 0.500000"); }));
    ASSERT_FALSE(recorded().isEmpty());
    // The outputs have to be queried before one can be addressed, so the query is the first call
    // on record.
    EXPECT_EQ(recorded().first(), "--query");

    // An unknown palette gives full brightness.
    QFile::remove(record);
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 5, false);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return recorded().contains("--output DP-1 --brightness 1.000000"); }));

    // Palette and search path go back to their former values, as both outlive this test while the
    // script's directory does not.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 0, false);
    qputenv("PATH", oldPath);
}

TEST_F(GuiRootTest, OffDialogOpensAloneAndUnknownPagesOpenAnEmptyBasement)
{
    QObject* basement = qmlObject("basement");
    QObject* offDialog = qmlObject("offDialog");
    ASSERT_NE(basement, nullptr);
    ASSERT_NE(offDialog, nullptr);
    // Opens a page first, so the test can tell whether the dialog replaces it. The dialog is an
    // object beside the basement: page and name stay as they were while it is shown.
    callWindow("showBasementWidget", "Routes", false);
    ASSERT_TRUE(basement->property("visible").toBool());

    emit gui()->openWidget("OffDialog");
    EXPECT_TRUE(offDialog->property("visible").toBool());
    EXPECT_TRUE(basement->property("visible").toBool());
    EXPECT_EQ(basement->property("currentName").toString(), "Routes");
    QMetaObject::invokeMethod(offDialog, "close");

    // The same entry again closes the page; the object information stays.
    callWindow("showBasementWidget", "Routes", false);
    EXPECT_FALSE(basement->property("visible").toBool());
    // Called twice because a second call closes other pages. For this one it has to leave the
    // basement open.
    callWindow("showBasementWidget", "ObjectInfo", false);
    callWindow("showBasementWidget", "ObjectInfo", false);
    EXPECT_TRUE(basement->property("visible").toBool());

    // The name is not checked against a list: the basement opens and takes over whatever it is
    // given.
    emit gui()->openWidget("NoSuchPage");
    EXPECT_TRUE(basement->property("visible").toBool());
    EXPECT_EQ(basement->property("currentName").toString(), "NoSuchPage");
    QMetaObject::invokeMethod(basement, "close");
    // Closing also clears the stored page name.
    EXPECT_EQ(common()->getCommonData(CommonData::OPENED_BASEMENT_WIDGET).toString(), QString());
}

TEST_F(GuiRootTest, ChartScaleStepsFollowTheScaleList)
{
    QObject* mainScene = qmlObject("main");
    ASSERT_NE(mainScene, nullptr);
    // Asks the item for its scale directly, so the steps can be checked at once without waiting
    // for the chart scene to draw.
    auto scaleOf = [&] {
        double scale = 0;
        QMetaObject::invokeMethod(mainScene, "sceneScale", Q_RETURN_ARG(double, scale));
        return scale;
    };
    auto setScale = [&](double scale) { QMetaObject::invokeMethod(mainScene, "setSceneScale", Q_ARG(double, scale)); };

    // Increasing raises the number, which shows a larger area: from 3000 it goes to 4000, and
    // decreasing goes to 2500. At the small end the direction turns: 400 lies below the list, so
    // decreasing lifts it to 500.
    setScale(3000);
    callWindow("increaseScale", "main");
    EXPECT_DOUBLE_EQ(scaleOf(), 4000);
    setScale(3000);
    callWindow("decreaseScale", "main");
    EXPECT_DOUBLE_EQ(scaleOf(), 2500);
    setScale(400);
    callWindow("decreaseScale", "main");
    EXPECT_DOUBLE_EQ(scaleOf(), 500);
}

TEST_F(GuiRootTest, OverviewStartsOnFirstPageWhenNoOtherPageIsEnabled)
{
    // The stored page 1 is shown, nothing lies above it, and the step back lands on page 0.
    QObject* stack = qmlObject("stackOverview");
    ASSERT_NE(stack, nullptr);
    // Depends on the page number seeded before the start and on no device being available. Tests
    // that turn pages return to page 0, so the result is the same wherever this one runs.
    EXPECT_EQ(stack->property("currentIndex").toInt(), 0);
}

TEST_F(GuiRootTest, BasementDragBarFollowsTheTouchScreenSetting)
{
    QObject* bar = qmlObject("basementDragBar");
    ASSERT_NE(bar, nullptr);
    const double sf = guiRootWindow()->property("sf").toDouble();
    EXPECT_DOUBLE_EQ(bar->property("height").toDouble(), 5 * sf);
    ecs()->setSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN, true, false);
    // The scale is read again because the same setting changes it. The bar grows for two reasons
    // at once: from 5 * 0.9035 = 4.5 pixels to 20 * 1.0391 = 20.8.
    const double touchSf = guiRootWindow()->property("sf").toDouble();
    EXPECT_DOUBLE_EQ(bar->property("height").toDouble(), 20 * touchSf);
    ecs()->setSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN, false, false);
}

// A GUI root without a window, for the publication rules alone.
class WindowlessGui : public GuiBase {
public:
    // Reports success without loading any QML, so initialize() runs through the publication of the
    // models and the engine's context can be examined afterwards. The flag shows that this step
    // was reached.
    bool initializeWindow(QQmlApplicationEngine*) override
    {
        windowLoaded = true;
        return true;
    }
    bool windowLoaded = false;
};

TEST_F(GuiRootTest, AModelThatCannotBeCreatedIsLoggedAndTheStartGoesOn)
{
    // The check matters only while the constructor runs, as that is where the models are created,
    // so it is set just before and cleared right after. The refused model's pointer stays null for
    // the life of the root.
    GuiBase::setModelCreationCheck([](const char* className) { return std::string(className) != "MessagesModel"; });
    WindowlessGui root;
    GuiBase::setModelCreationCheck({});
    EXPECT_EQ(root.m_messagesModel, nullptr);

    // Cleared after construction, so the line expected below must have been logged by
    // initialize().
    g_guiRootApp->logger->clear();
    // Declared after the root and therefore destroyed before it: the engine's context refers to
    // the root's models and must not outlive them. The later windowless tests keep the same order.
    QQmlApplicationEngine engine;
    EXPECT_TRUE(root.initialize(&engine));
    EXPECT_TRUE(root.windowLoaded);
    EXPECT_TRUE(g_guiRootApp->logger->contains("Failed create MessagesModel"));
    EXPECT_FALSE(engine.rootContext()->contextProperty("MessagesModel").isValid());
    EXPECT_TRUE(engine.rootContext()->contextProperty("Gui").isValid());

    // Messages then go nowhere, quietly.
    root.addMessage("nobody listens", 5);
    root.addPermanentMessage("key", "text");
    root.removePermanentMessage("key");
}

// The workstation list and the synchronisation model are published when they exist; missing,
// they are no fault worth a line.
TEST_F(GuiRootTest, WorkstationListAndSynchronisationArePublishedWithoutMissingLines)
{
    GuiBase::setModelCreationCheck([](const char* className) {
        const std::string name(className);
        return name != "DeviceNodesSettings" && name != "SyncModel";
    });
    WindowlessGui without;
    GuiBase::setModelCreationCheck({});
    EXPECT_EQ(without.m_deviceNodesSettings, nullptr);
    EXPECT_EQ(without.m_syncModel, nullptr);
    g_guiRootApp->logger->clear();
    QQmlApplicationEngine bare;
    EXPECT_TRUE(without.initialize(&bare));
    EXPECT_FALSE(bare.rootContext()->contextProperty("DeviceNodeSettingsModel").isValid());
    EXPECT_FALSE(bare.rootContext()->contextProperty("SyncModel").isValid());
    // This text is common to the class name and to the name used in QML, which differ, so a line
    // mentioning either one would be noticed.
    EXPECT_EQ(g_guiRootApp->logger->count("DeviceNode"), 0);
    EXPECT_EQ(g_guiRootApp->logger->count("SyncModel"), 0);

    WindowlessGui with;
    QQmlApplicationEngine engine;
    EXPECT_TRUE(with.initialize(&engine));
    ASSERT_NE(with.m_deviceNodesSettings, nullptr);
    // Comparing the pointers shows that QML gets the root's own model and not another instance.
    EXPECT_EQ(engine.rootContext()->contextProperty("DeviceNodeSettingsModel").value<QObject*>(),
              static_cast<QObject*>(with.m_deviceNodesSettings));
    EXPECT_EQ(engine.rootContext()->contextProperty("SyncModel").value<QObject*>(),
              static_cast<QObject*>(with.m_syncModel));
}

// The models are initialised in the documented order when the chart scenes are ready.
TEST_F(GuiRootTest, ModelsAreInitialisedInTheirOrder)
{
    WindowlessGui root;
    std::vector<std::string> order;
    // The observer holds a reference to the local vector and is static, so it is removed before
    // the test returns; a later postInitialize() would otherwise write to a dead object.
    GuiBase::setModelInitialisationObserver([&order](const char* className) { order.emplace_back(className); });
    root.postInitialize();
    GuiBase::setModelInitialisationObserver({});
    // The whole sequence is compared, so a model that is added, dropped or moved in
    // postInitialize() has to change here at the same position.
    EXPECT_EQ(order, (std::vector<std::string>{"SARModel", "VirtualKeyboardModel", "RoutesListModel",
                                               "RoutesEditModel", "VoyageWidgetModel", "GroundCheckWidgetModel",
                                               "NetworkDevicesModel", "NetworkConnectionsModel", "MarkersModel",
                                               "CommonModel", "AlertModel", "SencWidgetModel",
                                               "NavigationWidgetModel", "AisModel", "SensorsListModel",
                                               "EchoSounderDiagramModel", "SystemInfoModel", "SystemStatusModel",
                                               "RadarListModel", "RadarSensorSettingsModel", "BackupModel",
                                               "DeadReconingModel", "TimeSettingModel", "WindModelController", "ShortcutsModel",
                                               "SettingsModel"}));
}

// The check is the test's own code: it may set the next check from inside, which must neither
// deadlock nor destroy the check while it runs.
TEST_F(GuiRootTest, AModelCreationCheckMaySetTheNextCheckFromInside)
{
    // Makes the inherited function callable from the test, so the check can be exercised without
    // constructing a root and its models.
    struct CreationProbe : WindowlessGui {
        using GuiBase::modelCreationAllowed;
    };
    std::atomic<int> calls{0};
    // Replaces itself on its first call and then goes on to return false. That one answer has to
    // arrive although the check is already gone; the next question meets an empty check, which
    // allows everything, so the counter stays at 1.
    GuiBase::setModelCreationCheck([&calls](const char*) {
        ++calls;
        GuiBase::setModelCreationCheck({});
        return false;
    });
    // Asked on a second thread so that a deadlock shows as a timeout here instead of stopping the
    // whole run.
    auto first = std::async(std::launch::async, [] { return CreationProbe::modelCreationAllowed("MessagesModel"); });
    if (first.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // The checking thread is stuck on the check's lock; nothing after this could finish.
        std::fprintf(stderr, "model creation check deadlocked on its own lock\n");
        std::fflush(stderr);
        // A failed assertion would not end the test: the future of std::async waits in its
        // destructor for the stuck thread. _Exit skips destructors and stream buffers, hence the
        // flush before it.
        std::_Exit(EXIT_FAILURE);
    }
    EXPECT_FALSE(first.get());
    EXPECT_TRUE(CreationProbe::modelCreationAllowed("MessagesModel"));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(GuiRootTest, WindowLookupsAnswerNullOutsideTheirRange)
{
    // The suite has a single window, at index 0. The two scene names are those under which
    // positions and scales are stored.
    EXPECT_NE(gui()->getWindow(0), nullptr);
    EXPECT_EQ(gui()->getWindow(1), nullptr);
    EXPECT_NE(gui()->getScene("main"), nullptr);
    EXPECT_NE(gui()->getScene("overview"), nullptr);
    EXPECT_EQ(gui()->getScene("nothing"), nullptr);
    EXPECT_EQ(gui()->getApplicationType(), 1);
}

TEST_F(GuiRootTest, ScreenshotIsSavedInTheFormatOfItsSuffix)
{
    QTemporaryDir dir;
    EXPECT_TRUE(gui()->shootScreen(dir.path() + "/screen.png"));
    // The reader examines the contents, so a PNG saved under a .jpg name would be found out. Both
    // spellings of that suffix belong to the format reported as jpeg.
    EXPECT_EQ(QImageReader(dir.path() + "/screen.png").format(), "png");
    EXPECT_TRUE(gui()->shootScreen(dir.path() + "/screen.jpg"));
    EXPECT_EQ(QImageReader(dir.path() + "/screen.jpg").format(), "jpeg");
    // Missing directories are not created; the call reports the failure through its result.
    EXPECT_FALSE(gui()->shootScreen(dir.path() + "/missing/dir/screen.png"));
}

// The availability flags of the console's devices, as the side panel reads them.
class FakeDevices : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEchoAvailable MEMBER echo NOTIFY changed)
    Q_PROPERTY(bool isAisAvailable MEMBER ais NOTIFY changed)
    Q_PROPERTY(bool isArpaAvailable MEMBER arpa NOTIFY changed)
    Q_PROPERTY(bool isUswStationAvailable MEMBER dsc NOTIFY changed)
    Q_PROPERTY(bool isWeatherDeviceAvailable MEMBER wind NOTIFY changed)
public:
    // Assigning to these members from C++ does not emit the notify signal, so a test has to emit
    // changed() itself before the QML bindings see a new value.
    bool echo = false;
    bool ais = false;
    bool arpa = false;
    bool dsc = false;
    bool wind = false;
signals:
    // Shared by all five properties, so one emission makes the bindings on each of them evaluate
    // again.
    void changed();
};

TEST_F(GuiRootTest, AnOverviewPageThatBecomesUnavailableWhileShownGivesWayToTheFirst)
{
    FakeDevices devices;
    QQmlContext* context = App::GetInstance()->GetRootContext();
    // The context keeps just a pointer to this local object. It is replaced by null at the end of
    // the test, before the object is destroyed.
    context->setContextProperty("ExternalDevices", &devices);
    QObject* panel = qmlObject("rightLayout");
    QObject* stack = qmlObject("stackOverview");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(stack, nullptr);
    auto moveTo = [&](int index) { QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, index)); };

    struct Case {
        bool FakeDevices::*flag;
        int page;
    };
    // One device at a time, so that the page depends on its own flag alone. For the first case the
    // panel moves to page 6, which is shown and also stored; once the flag drops, the panel goes
    // to page 0 by itself.
    for (const Case& c : {Case{&FakeDevices::dsc, 6}, Case{&FakeDevices::wind, 8}}) {
        devices.*c.flag = true;
        emit devices.changed();
        moveTo(c.page);
        EXPECT_EQ(stack->property("currentIndex").toInt(), c.page);
        EXPECT_EQ(common()->getCommonData(CommonData::OPENED_OVERVIEW_WIDGET_INDEX).toInt(), c.page);

        devices.*c.flag = false;
        emit devices.changed();
        EXPECT_EQ(stack->property("currentIndex").toInt(), 0) << c.page;
    }

    // Next and previous skip the pages that cannot be shown.
    devices.ais = true;
    emit devices.changed();
    QMetaObject::invokeMethod(panel, "moveNext");
    QMetaObject::invokeMethod(panel, "moveNext");
    EXPECT_EQ(stack->property("currentIndex").toInt(), 3);
    QMetaObject::invokeMethod(panel, "moveNext");
    EXPECT_EQ(stack->property("currentIndex").toInt(), 3);
    QMetaObject::invokeMethod(panel, "movePrevious");
    EXPECT_EQ(stack->property("currentIndex").toInt(), 1);
    // The radar mode test asserts that it starts on page 0, so the panel is returned there.
    moveTo(0);

    context->setContextProperty("ExternalDevices", static_cast<QObject*>(nullptr));
    // The condition never holds, so this simply waits its full time and gives pending work a
    // chance to run before the fake devices go out of scope.
    ecs_test::waitUntil([] { return false; }, 50);
}

TEST_F(GuiRootTest, LeavingAVoyageLeavesRouteUpForNorthUp)
{
    auto voyageEnds = [] { QMetaObject::invokeMethod(gui(), "onVoyageActivatedChanged", Q_ARG(bool, false)); };
    // Orientation 2 is left alone when a voyage ends; 3 is the one that is replaced by 0. The call
    // with true in between shows that the start of a voyage does not reset it.
    ecs()->setSetting(EcsSettings::CHART_ORIENTATION, 2, false);
    voyageEnds();
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 2);

    ecs()->setSetting(EcsSettings::CHART_ORIENTATION, 3, false);
    QMetaObject::invokeMethod(gui(), "onVoyageActivatedChanged", Q_ARG(bool, true));
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 3);
    voyageEnds();
    EXPECT_EQ(ecs()->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), 0);
}

TEST_F(GuiRootTest, TheTopSlotMakesRoomOnlyForAShownIndicationMovedUp)
{
    QObject* panel = qmlObject("rightLayout");
    QObject* topSlot = qmlObject("topSlot");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(topSlot, nullptr);
    auto* groundCheck = panel->property("groundCheckWidget").value<QQuickItem*>();
    ASSERT_NE(groundCheck, nullptr);
    const double sf = guiRootWindow()->property("sf").toDouble();
    // Works as a toggle: the first call puts the indication into the top slot and the next one
    // takes it out again.
    auto moveGroundCheck = [&] { QMetaObject::invokeMethod(panel, "moveWidget", Q_ARG(QVariant, QString("gc"))); };

    EXPECT_DOUBLE_EQ(topSlot->property("height").toDouble(), 0.0);
    moveGroundCheck();
    ASSERT_EQ(groundCheck->parentItem(), topSlot);
    // The height depends on two conditions, the indication's parent and its visibility, and is 35
    // * 0.9035 = 31.6 pixels only when both hold. Hiding does not change the parent, so showing it
    // again is enough to get the room back.
    EXPECT_DOUBLE_EQ(topSlot->property("height").toDouble(), 35 * sf);

    // Up but hidden: the chart takes the room back, and gets it again when shown.
    groundCheck->setVisible(false);
    EXPECT_DOUBLE_EQ(topSlot->property("height").toDouble(), 0.0);
    groundCheck->setVisible(true);
    EXPECT_DOUBLE_EQ(topSlot->property("height").toDouble(), 35 * sf);

    moveGroundCheck();
    EXPECT_NE(groundCheck->parentItem(), topSlot);
    EXPECT_DOUBLE_EQ(topSlot->property("height").toDouble(), 0.0);
}

TEST_F(GuiRootTest, TheMenuSlidesOutFromUnderTheOneTouchColumn)
{
    auto* menu = qobject_cast<QQuickItem*>(qmlObject("menuWidget"));
    auto* column = qobject_cast<QQuickItem*>(qmlObject("singleActionWidget"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(column, nullptr);
    // Siblings in the window, the column drawn over the menu.
    ASSERT_EQ(menu->parentItem(), column->parentItem());
    EXPECT_GT(column->z(), menu->z());

    // Closed, the menu stands behind the column; open, beside it.
    const double closedX = menu->property("closedX").toDouble();
    EXPECT_LT(closedX, column->x() + column->width());
    QMetaObject::invokeMethod(menu, "open");
    // Full opacity marks the end of the opening animation; before that the position would still be
    // on its way. Closing ends when the menu turns invisible.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return menu->opacity() >= 1.0; }, 2000));
    EXPECT_DOUBLE_EQ(menu->x(), column->x() + column->width());
    QMetaObject::invokeMethod(menu, "close");
    EXPECT_TRUE(ecs_test::waitUntil([&] { return !menu->isVisible(); }, 2000));
    EXPECT_DOUBLE_EQ(menu->x(), closedX);
}

TEST_F(GuiRootTest, TheEditionRootAddsNoPropertiesSignalsOrInvokablesOfItsOwn)
{
    ASSERT_NE(qobject_cast<velmora::ecs::gui::Gui*>(gui()), nullptr);
    const QMetaObject& edition = velmora::ecs::gui::Gui::staticMetaObject;
    // The counts include what is inherited and the offsets are the index of the first member of
    // the class itself, so equal numbers mean that it adds none. Signals, slots and invokables are
    // all counted as methods.
    EXPECT_EQ(edition.methodCount(), edition.methodOffset());
    EXPECT_EQ(edition.propertyCount(), edition.propertyOffset());
}

// The radar mode switch, as the side panel follows it.
class FakeRadarMode : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRadarModeOn MEMBER on NOTIFY isRadarModeOnChanged)
public:
    // As with the fake devices, setting the member is silent and the test emits the signal
    // afterwards.
    bool on = false;
signals:
    void isRadarModeOnChanged();
};

TEST_F(GuiRootTest, RadarModeSwitchedOnShowsTheRadarModePage)
{
    FakeRadarMode radarMode;
    QQmlContext* context = App::GetInstance()->GetRootContext();
    context->setContextProperty("RadarModeMng", &radarMode);
    QObject* stack = qmlObject("stackOverview");
    ASSERT_NE(stack, nullptr);
    // Page 0 is asserted first, so the jump to page 7 can only come from the switch. No page is
    // requested here; the panel follows the signal.
    ASSERT_EQ(stack->property("currentIndex").toInt(), 0);

    radarMode.on = true;
    emit radarMode.isRadarModeOnChanged();
    EXPECT_EQ(stack->property("currentIndex").toInt(), 7);

    // Switched off, the page can no longer be shown and the overview comes back.
    radarMode.on = false;
    emit radarMode.isRadarModeOnChanged();
    EXPECT_EQ(stack->property("currentIndex").toInt(), 0);

    // The fake object is local, so the context must let go of it before the test returns.
    context->setContextProperty("RadarModeMng", static_cast<QObject*>(nullptr));
}

} // namespace

#include "GuiRootTest.moc"

namespace {

// Reads the scale from the chart scene beneath the QML item, which shows what has really arrived
// there. A failed read is recorded as a test failure and returns 0, which matches none of the
// scales waited for.
double overviewScale()
{
    double scale = 0.0;
    ISDKScene* sdk = gui()->getScene("overview")->getSDKScene();
    EXPECT_TRUE(sdk != nullptr && sdk->getScale(scale));
    return scale;
}

} // namespace

TEST_F(GuiRootTest, TheOverviewControlsShowTheScaleAndTrackingAndStepTheScale)
{
    ISDKScene* sdk = gui()->getScene("overview")->getSDKScene();
    ASSERT_NE(sdk, nullptr);
    // Set on the scene and not on the item, so the label can be right only if the scene's own
    // change finds its way back to QML.
    sdk->setScale(1500000.0);
    QObject* label = qmlObject("overviewScaleLabel");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return label->property("text").toString() == QStringLiteral("1 : 1 500 000"); }, 5000))
        << label->property("text").toString().toStdString();

    QObject* tracking = qmlObject("overviewTracking");
    ASSERT_NE(tracking, nullptr);
    ecs()->setSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, true, false);
    // Checked without waiting: the icon is bound to the setting and follows it within the same
    // call.
    EXPECT_TRUE(tracking->property("source").toString().endsWith("centre-on.svg"));
    ecs()->setSetting(EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, false, false);
    EXPECT_TRUE(tracking->property("source").toString().endsWith("centre-off.svg"));

    // Clicked as the user clicks them, with the step rules at the small end of the scale list:
    // plus leaves 500 but lifts a smaller scale to it, and every step that moves shows the
    // button acts. The side panel's page stack takes no clicks while it turns a page.
    QObject* stack = qmlObject("stackOverview");
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !stack->property("busy").toBool(); }, 5000));
    // Sends a real mouse event to the button's centre in window coordinates, so an item lying over
    // the button would take the click and the step would not happen. The assertions leave only
    // this lambda; the caller then fails on its own expectation.
    const auto click = [](const char* name) {
        auto* button = qobject_cast<QQuickItem*>(qmlObject(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseClick(guiRootWindow(), Qt::LeftButton, {}, at);
    };
    struct Case {
        const char* button;
        double from;
        double to;
    };
    // Plus goes to a smaller number and so zooms in, minus to a larger one. The list ends at 500
    // and at 100000000, where the button leaves the scale as it is; 300 lies below the list and is
    // lifted to 500.
    const Case cases[] = {
        {"overviewPlus", 22000.0, 12000.0}, {"overviewPlus", 600.0, 500.0},   {"overviewPlus", 300.0, 500.0},
        {"overviewPlus", 500.0, 500.0},     {"overviewMinus", 500.0, 1000.0}, {"overviewMinus", 22000.0, 25000.0},
        {"overviewMinus", 100000000.0, 100000000.0},
    };
    // The item hands a scale to its scene with the next frame.
    auto* item = qobject_cast<QQuickItem*>(qmlObject("overview"));
    ASSERT_NE(item, nullptr);
    // The tolerance is relative to the expected scale, about 0.00002 at 22000, since the value
    // passes through a conversion on its way to the scene and back.
    const auto near = [](double a, double b) { return std::abs(a - b) <= b * 1e-9; };
    for (const Case& c : cases) {
        ASSERT_TRUE(QMetaObject::invokeMethod(item, "setSceneScale", Q_ARG(double, c.from)));
        // The starting scale has to reach the scene before the click. The case from 600 ends at
        // 500 and the next one goes from 300 to 500: without this wait the old 500 could pass as
        // the result of a click that did nothing.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return near(overviewScale(), c.from); }, 5000)) << c.from;
        click(c.button);
        EXPECT_TRUE(ecs_test::waitUntil([&] { return near(overviewScale(), c.to); }, 5000))
            << c.button << " from " << c.from << ": " << overviewScale();
    }
}
