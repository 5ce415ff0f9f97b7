/*
 * Drives the print preview and its settings page as a user would, with clicks on the items of the
 * running application. One application and one fake database with a single route serve all tests,
 * so each test opens the routes widget afresh and leaves it in mode 0, the table. Mode 9 is the
 * preview and mode 10 its settings. Results are read from three sides: the visible items, the
 * state of the print model, and the text that the web view really shows. Since pages and documents
 * appear in their own time, nearly every step waits for a condition before the next one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QtWebEngine/qtwebengineglobal.h>
#include <QtWebView/QtWebView>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutePrintModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "Voyage/Routes.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::RoutePrintModel;

// The print preview and its document settings in the routes widget of the started
// application, with the web view over the web engine.
namespace {

// Created in SetUpTestSuite and deleted in TearDownTestSuite; the tests use it to read the log.
ecs_test::StartedApplication* g_routePrintPagesApp = nullptr;
std::shared_ptr<ecs_test::FakeRoutesDb> g_db;

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}
RoutePrintModel* printModel()
{
    return gui()->m_routePrintModel;
}
QQuickWindow* window()
{
    return gui()->getQuickWindow(0);
}

using ecs_test::collectQuickItems;
// A missing item is not shown: a wait for it must not pass at once.
bool shown(const QQuickItem* it)
{
    if (it == nullptr) {
        return false;
    }
    // One hidden ancestor is enough to hide the item, so the walk goes up to the root.
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible()) {
            return false;
        }
    }
    return true;
}
// Object names are not unique: "printButton" exists on the table page and on the preview. The
// filter for visibility picks the one belonging to the current page.
QList<QQuickItem*> shownItems(const QString& name)
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), name, found);
    QList<QQuickItem*> visible;
    for (QQuickItem* it : found) {
        if (shown(it)) {
            visible << it;
        }
    }
    return visible;
}
QQuickItem* shownItem(const QString& name)
{
    const QList<QQuickItem*> found = shownItems(name);
    return found.isEmpty() ? nullptr : found.first();
}
// The item of the shown page, whether it shows itself or not.
QString textOf(const QString& name)
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), name, found);
    for (QQuickItem* it : found) {
        // Asks the parent and not the item, so the text of a line that hides itself can still be
        // read. If no such item is on a shown page, the result is an empty string.
        if (shown(it->parentItem())) {
            return it->property("text").toString();
        }
    }
    return {};
}
// For an item already at hand, such as one of several with the same name. The assertions leave
// only this helper, so the caller continues after a failed click.
void click(QQuickItem* it)
{
    ASSERT_NE(it, nullptr);
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [it] { return it; })) << it->objectName().toStdString();
}
// Looks the item up again on every attempt, so it may be called before the item has appeared.
void click(const QString& name)
{
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return shownItem(name); })) << name.toStdString();
}
int widgetMode()
{
    return gui()->m_routesListModel->getWidgetMode();
}

// The text of the page the preview shows, read through its script engine.
QString previewText()
{
    QQuickItem* web = shownItem("printPreview");
    if (web == nullptr) {
        return {};
    }
    // The script answers later through a callback, and this map is where the answer lands. Its
    // "text" starts as an invalid value, so the wait can tell an empty page from no answer. Being
    // a child of the web view, it is not collected by the script engine.
    auto* sink = new QQmlPropertyMap(web);
    sink->insert("text", QVariant());
    QJSEngine* js = gui()->engine();
    // The outer function binds the map and returns the callback that runJavaScript expects, with
    // the result as its one parameter.
    const QJSValue callback =
        js->evaluate("(function(sink) { return function(result) { sink.text = String(result) } })")
            .call({js->newQObject(sink)});
    // A page still loading may have no body; the script then gives an empty string instead of an
    // error.
    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, "document.body ? document.body.innerText : ''"),
                              Q_ARG(QJSValue, callback));
    // Without an answer within ten seconds the value stays invalid and the function returns an
    // empty string.
    ecs_test::waitUntil([&] { return sink->value("text").isValid(); }, 10000);
    const QString text = sink->value("text").toString();
    sink->deleteLater();
    return text;
}
bool previewShows(const QString& text)
{
    // Reads the page anew on each attempt, because the view may still be loading or showing the
    // previous document.
    return ecs_test::waitUntil([&] { return previewText().contains(text); }, 20000);
}

// Does nothing unless ECS_SCREENSHOT_DIR is set, so ordinary runs pay neither the waiting time nor
// the disk space.
void screenshot(const char* name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty()) {
        return;
    }
    // The web view draws in its own time: a few frames let it catch up.
    ecs_test::waitUntil([] { return false; }, 700);
    // Counts the frames that reach the window after the update request, so the picture is not
    // taken before a new frame.
    int frames = 0;
    auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    window()->update();
    ecs_test::waitUntil([&] { return frames >= 1; }, 2000);
    // The lambda refers to the local counter, so the connection must end before this function
    // returns.
    QObject::disconnect(connection);
    QDir().mkpath(directory);
    EXPECT_TRUE(window()->grabWindow().save(directory + "/" + name + ".png")) << name;
}

Waypoint point(double lat, double lon, const std::wstring& name)
{
    Waypoint w;
    w.position = QGeoCoordinate(lat, lon);
    w.name = name;
    w.plannedSpeed = 12.0;
    w.stayTime = 1800;
    return w;
}

// The third waypoint has no name and is expected as "WP 3". The name of the fourth is markup,
// which must come out in the preview as plain characters.
Route kielOslo()
{
    Route route;
    route.uid = L"kiel-oslo";
    route.name = L"Kiel Oslo";
    route.author = L"Mate";
    route.version = 3;
    route.etd = 1765375509;
    route.timeChanged = 1765375509;
    route.waypoints = {point(54.33, 10.15, L"Kiel"), point(55.50, 10.90, L"Great Belt"), point(57.70, 10.70, L""),
                       point(59.90, 10.74, L"<script>alert(1)</script>")};
    RouteEventMark mark;
    mark.position = QGeoCoordinate(54.40, 10.20);
    mark.description = L"Call pilot";
    mark.distAlarm = 1.5;
    mark.timeAlarm = 10;
    route.waypoints[0].eventMarks.push_back(mark);
    return route;
}

// The suite shares one application, because starting it is costly and it is a single instance.
// What a test changes in the models is seen by the next one, so the tests go back to the table at
// their end.
class RoutePrintPagesTest : public ::testing::Test {
public:
    // The order counts. The warning collector comes first so that messages from loading the pages
    // are caught, and the database is seeded and handed over before start(), whose condition waits
    // for the one route to appear in the list.
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        g_db = ecs_test::FakeRoutesDb::create();
        g_db->seed(kielOslo());
        g_routePrintPagesApp = new ecs_test::StartedApplication;
        // Under tests/support/with-test-media.sh the mounted test media stand for the sticks.
        if (!qEnvironmentVariableIsEmpty("ECS_TEST_MEDIA")) {
            // The system root is the directory above the media directory: for /x/root/media it
            // becomes /x/root. It has to be set before the application starts.
            qputenv("ECS_SYSTEM_ROOT", QFileInfo(qEnvironmentVariable("ECS_TEST_MEDIA")).path().toUtf8());
        }
        App::GetInstance()->setRoutesDatabaseManager(g_db);
        g_routePrintPagesApp->start([] { return gui()->m_routesListModel != nullptr && gui()->m_routesListModel->rowCount() == 1; });
    }
    static void TearDownTestSuite()
    {
        // The application goes before the last reference to its database held here, and the
        // warning collector stays until both are gone.
        delete g_routePrintPagesApp;
        g_routePrintPagesApp = nullptr;
        g_db.reset();
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        ASSERT_NE(window(), nullptr);
        // Drops the warnings collected so far, so that a test answers only for its own.
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        // Any QML warning raised during the test makes it fail, even if all its other checks
        // passed.
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
    // Brings the widget to the table whatever the previous test left behind. The mode is set
    // before the widget is shown, so it opens on the right page.
    static void openRoutes()
    {
        QList<QQuickItem*> found;
        collectQuickItems(window()->contentItem(), "basement", found);
        ASSERT_FALSE(found.isEmpty());
        QQuickItem* basement = found.first();
        gui()->m_routesListModel->setWidgetMode(0);
        // Functions written in QML take their arguments as QVariant, so the string and the flag
        // are wrapped; with plain types the call would not find the function.
        QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")),
                                  Q_ARG(QVariant, true));
        QMetaObject::invokeMethod(basement, "maximize");
        ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("routesTablePage") != nullptr; }));
    }
};

// Follows the route list from the table into the preview, through the medium dialog, and back.
TEST_F(RoutePrintPagesTest, TheTablePrintsTheRouteListInThePreviewAndGoesBack)
{
    openRoutes();
    click("printButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 9 && shownItem("routePrintPage") != nullptr; }));
    // The model remembers the mode from which printing was opened, and "Back" returns there. -1,
    // checked at the end, means that nothing is remembered.
    EXPECT_EQ(printModel()->getPrevMode(), 0);
    EXPECT_EQ(shownItem("printTitle")->property("text").toString(), "Preview");
    EXPECT_EQ(shownItem("printerBox")->property("currentText").toString(), "Save to PDF");
    EXPECT_EQ(shownItem("printButton")->property("text").toString(), "Save");
    // A list has no document settings.
    EXPECT_EQ(shownItem("printSettingsButton"), nullptr);
    ASSERT_TRUE(previewShows("ROUTE LIST"));
    EXPECT_TRUE(previewText().contains("Kiel Oslo"));
    screenshot("route-print-list-preview");

    click("updatePrintersButton");
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return textOf("printInfoLine") == "List of print devices has updated"; }));

    // "Save" asks for the medium; with none mounted there is nothing to save to.
    click("printButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("printDeviceDialog") != nullptr; }));
    // While the dialog is open, the controls behind it must not react.
    EXPECT_FALSE(shownItem("printBottomBar")->isEnabled());
    EXPECT_FALSE(shownItem("printerBox")->isEnabled());
    QMetaObject::invokeMethod(shownItem("printDeviceDialog"), "cancelled");
    QMetaObject::invokeMethod(shownItem("printDeviceDialog"), "close");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("printDeviceDialog") == nullptr; }));

    click("printBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 0 && shownItem("routesTablePage") != nullptr; }));
    EXPECT_EQ(printModel()->getPrevMode(), -1);
    // Leaving the preview also drops the document, so the next visit cannot show the old list for
    // a moment.
    EXPECT_FALSE(printModel()->getDocument().contains("ROUTE LIST"));
}

TEST_F(RoutePrintPagesTest, TheRouteDocumentShowsItsTextsAsTextAndItsSettingsApply)
{
    openRoutes();
    const Route route = kielOslo();
    // The preview is not opened from the table here, so the mode to return to is set by hand.
    // Without it "Back" at the end would have no target.
    printModel()->setPrevMode(0);
    printModel()->prepareRouteDocument(route, {});
    gui()->m_routesListModel->setWidgetMode(9);
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("routePrintPage") != nullptr; }));
    ASSERT_TRUE(previewShows("ROUTE INFORMATION"));
    const QString text = previewText();
    EXPECT_TRUE(text.contains("Route waypoints"));
    EXPECT_TRUE(text.contains("WP 3"));
    // The foreign name is shown as its characters, not run.
    EXPECT_TRUE(text.contains("<script>alert(1)</script>")) << text.toStdString();
    screenshot("route-print-route-preview");

    click("printSettingsButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 10 && shownItem("routePrintSettingsPage") != nullptr; }));
    const QList<QQuickItem*> boxes = shownItems("columnBox");
    ASSERT_EQ(boxes.size(), RoutePrintModel::kColumns);
    // The boxes come in the order of the model's columns, so position 3 in this list is column 3
    // in getColumnInclude.
    EXPECT_EQ(boxes[3]->property("text").toString(), printModel()->getRouteColumnList().at(3));
    // Only the beginning is compared, because the text continues inside the bracket.
    EXPECT_TRUE(boxes[3]->property("text").toString().startsWith("Turn radius("));
    for (QQuickItem* box : boxes) {
        EXPECT_TRUE(box->property("checked").toBool());
    }
    screenshot("route-print-settings");

    // "Back" stores nothing.
    click(boxes[3]);
    // The click changes the box on the page alone; the model still includes column 3 after "Back".
    EXPECT_FALSE(boxes[3]->property("checked").toBool());
    click("printSettingsBack");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 9; }));
    EXPECT_TRUE(printModel()->getColumnInclude(3));

    // "Apply" stores the choices and asks for the editor's route again; with no route being
    // edited it says so, and the preview keeps what it shows.
    click("printSettingsButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("routePrintSettingsPage") != nullptr; }));
    // The boxes are looked up again, because the page was closed in between and the earlier
    // pointers may no longer be valid.
    click(shownItems("columnBox")[3]);
    click("onlyNamedBox");
    click("printSettingsApply");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 9 && shownItem("routePrintPage") != nullptr; }));
    EXPECT_FALSE(printModel()->getColumnInclude(3));
    EXPECT_TRUE(printModel()->getIsOnlyNamed());
    // The route was given straight to the model and not opened in the editor, so there is none to
    // fetch again. The log entry proves that "Apply" did ask.
    EXPECT_TRUE(g_routePrintPagesApp->logger->contains("editable route is nullptr"));
    EXPECT_TRUE(printModel()->getDocument().contains("ROUTE INFORMATION"));

    click("printBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 0; }));
    // Leaving the preview puts the settings back: column 3 is included again and unnamed waypoints
    // are no longer left out.
    EXPECT_TRUE(printModel()->getColumnInclude(3));
    EXPECT_FALSE(printModel()->getIsOnlyNamed());
}

// Saves through the dialog to a mounted medium and checks the file there. It needs the media
// prepared outside the test and is skipped without them.
TEST_F(RoutePrintPagesTest, MediaSaveWritesTheListOntoTheChosenStick)
{
    if (qEnvironmentVariableIsEmpty("ECS_TEST_MEDIA")) {
        GTEST_SKIP() << "needs the test media";
    }
    openRoutes();
    click("printButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("routePrintPage") != nullptr; }));
    ASSERT_TRUE(previewShows("ROUTE LIST"));
    click("printButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItems("printMedium").size() >= 3; }));
    // Nothing is chosen yet, so there is no target to apply.
    EXPECT_FALSE(shownItem("applyButton")->isEnabled());
    QQuickItem* stick = nullptr;
    for (QQuickItem* medium : shownItems("printMedium")) {
        if (medium->property("medium").toString().endsWith("/stick")) {
            stick = medium;
        }
    }
    ASSERT_NE(stick, nullptr);
    // Read before the dialog closes, since the item may go with it.
    const QString directory = stick->property("medium").toString();
    click(stick);
    screenshot("route-print-device-dialog");
    click("applyButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("printInfoLine") == "Document sent to media"; }, 30000));
    // Hidden files are listed too, so a temporary file left by the saving would show up in the
    // count. The stick must be empty at the start for the count to be 1.
    const QStringList files = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    // The name carries date and time without a suffix, for example Route_list_10.12.25_14-05-09.
    EXPECT_TRUE(QRegularExpression("^Route_list_\\d\\d\\.\\d\\d\\.\\d\\d_\\d\\d-\\d\\d-\\d\\d$")
                    .match(files.first())
                    .hasMatch())
        << files.first().toStdString();
    // The stored index counts in the list model's media list, not in the order of the dialog's
    // items.
    EXPECT_EQ(printModel()->getMediaIndex(), gui()->m_routesListModel->mediaDirs().indexOf(directory));
    // Leaves the stick empty, as the next run expects it.
    QFile::remove(directory + "/" + files.first());
    click("printBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return widgetMode() == 0; }));
}

} // namespace

// Context sharing has an effect only if it is set before the application object exists. The web
// engine needs it to bring its drawing into the Qt Quick scene, so these calls must stay above the
// constructor.
int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QtWebView::initialize();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
