/*
 * Works the QML pages with simulated clicks and compares what the items show with the list models,
 * the chart layer and the files on disk behind them. The application and a database seeded with
 * one route are shared by the tests, so a test that adds a route has to delete it again. SetUp
 * brings the widget back to the route table, and TearDown stops a scan and fails the test on QML
 * warnings. Search polling runs on a manual clock that a test has to advance, while other changes
 * come through the event loop and are waited for.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <cmath>
#include <functional>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesEncsModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "ManualTimeSource.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "StartedApplication.h"
#include "TestMedia.h"
#include "Voyage/Routes.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "routesdb/RoutesStandIn.h"
#include "scene/SdkScene.h"
#include "utils/SystemPaths.h"

using velmora::ecs::App;
using velmora::ecs::gui::RoutesListModel;

namespace {

Route mediaHarbourRoute(const std::wstring& uid, const std::wstring& name)
{
    Route route;
    route.uid = uid;
    route.name = name;
    // A fixed time, because the list order depends on it: the export test adds a route with
    // 1600000000, which sorts above this one.
    route.timeCreated = 1700000000;
    const std::vector<QGeoCoordinate> points{{59.870, 10.700}, {59.895, 10.705}, {59.905, 10.755}};
    for (size_t i = 0; i < points.size(); ++i) {
        Waypoint waypoint;
        waypoint.position = points[i];
        waypoint.id = static_cast<uint32_t>(i);
        // Names count from 1 and ids from 0, so the first waypoint has id 0 and name WP1.
        waypoint.name = L"WP" + std::to_wstring(i + 1);
        waypoint.plannedSpeed = 8.0;
        waypoint.turnRadius = 0.3;
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

using ecs_test::findQuickItem;

// The route pages of the routes widget in the main window under Xvfb: import, export and the
// ENC list, driven by clicks; pictures under ECS_SCREENSHOT_DIR.
class RouteMediaPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed before the application starts, so that it is in place when the QML is loaded.
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        db = std::make_shared<platform::RoutesStandIn>(
            platform::RoutesStandIn::defaultLocation(app->root.path() + "/routesdb"), app->logger);
        // Seeded and handed to the application before start(), whose condition waits until the
        // list model holds exactly this one route.
        db->seed(mediaHarbourRoute(L"approach", L"Harbour_approach"));
        App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
        app->start([] {
            auto* gui = App::GetInstance()->GetGui();
            // The condition can be asked before the GUI has made its list model, hence the null
            // check ahead of the row count.
            return gui->m_routesListModel != nullptr && gui->m_routesListModel->rowCount() == 1;
        });
        QQuickItem* basement = item("basement");
        ASSERT_NE(basement, nullptr);
        // The QML function is called by name and takes its arguments as QVariant. The call's own
        // result is not looked at; the wait for the route's row below shows whether the widget
        // opened.
        QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")),
                                  Q_ARG(QVariant, true));
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routeRow_approach")); }));
    }
    static void TearDownTestSuite()
    {
        // The application goes first, while the database whose manager it was given still exists.
        delete app;
        app = nullptr;
        db.reset();
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        // The result is dropped on purpose: warnings from before the test do not count against it.
        ecs_test::QmlWarnings::take();
        list()->setTimeSource(clock);
        // Mode 0 is the route table. The tests also meet 2, the import page, and 4, the ENC page.
        list()->setWidgetMode(0);
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routeRow_approach")); }));
    }
    void TearDown() override
    {
        list()->setWidgetMode(0);
        // A test that stopped early may have left a search going, which would otherwise run on
        // into the next test.
        list()->btnCancelScanRoutesClicked();
        // The list model outlives the test but the clock is a member of the fixture, so the system
        // time source has to be back before the clock is destroyed.
        list()->setTimeSource(velmora::ecs::utils::TimeSource::system());
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static RoutesListModel* list() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static velmora::ecs::gui::RoutesEncsModel* encs() { return list()->getEncsModel(); }
    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // Searches the window anew at each call, so a wait condition that calls it can find an item
    // the page creates only later.
    static QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }
    // Needed where a name occurs more than once: both dialogs have an applyButton, and each ENC
    // row has its own frameButton.
    static QQuickItem* itemIn(const QString& parent, const QString& name) { return findQuickItem(item(parent), name); }
    static bool shown(QQuickItem* it) { return ecs_test::shownOnPage(it); }
    static void clickItem(QQuickItem* it, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(it, nullptr);
        // The pointer is fixed when the call is made, unlike in clickUntil, which looks its target
        // up again for each attempt.
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [it] { return it; }, modifiers)) << it->objectName().toStdString();
    }
    static void click(const QString& name)
    {
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); })) << name.toStdString();
    }
    // Clicks until the condition holds: a click on a freshly laid out page may be lost.
    static bool clickUntil(const std::function<QQuickItem*()>& target, const std::function<bool()>& condition)
    {
        // The condition is tested only after a click, so at least one click is tried even if it
        // already holds. Five attempts of up to 5000 ms give the condition at most 25 seconds,
        // besides the time spent waiting for the target.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!ecs_test::clickWhenClickable(window(), target)) {
                // A target that did not become clickable uses up an attempt too, so a missing item
                // ends in false and not in an endless loop.
                continue;
            }
            if (ecs_test::waitUntil(condition, 5000)) {
                return true;
            }
        }
        return false;
    }
    static bool clickUntil(const QString& name, const std::function<bool()>& condition)
    {
        return clickUntil([name] { return item(name); }, condition);
    }
    static void selectRoute()
    {
        int row = -1;
        for (int r = 0; r < list()->rowCount(); ++r) {
            // Looked up by uid, because the row depends on which other routes are in the list and
            // how they sort.
            if (list()->data(list()->index(r, 0), RoutesListModel::UidRole).toString() == "approach") {
                row = r;
            }
        }
        // Still -1 if the route is not in the list; the test should fail here and not wait for a
        // selection that cannot come.
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickUntil("routeRow_approach",
                               [row] { return item("routesTablePage")->property("selectedRow").toInt() == row; }));
    }
    static QString infoText() { return item("routesInfoLine")->property("text").toString(); }
    static void screenshot(const char* name) { ecs_test::saveScreenshot(window(), name); }

    // A new clock for each test, standing at a fixed time until the test advances it. SetUp hands
    // it to the list model.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9))};
    static ecs_test::StartedApplication* app;
    static std::shared_ptr<platform::RoutesStandIn> db;
};

ecs_test::StartedApplication* RouteMediaPagesTest::app = nullptr;
std::shared_ptr<platform::RoutesStandIn> RouteMediaPagesTest::db;

TEST_F(RouteMediaPagesTest, TheEncPageListsOutlinesAndCentresTheCellsOfTheRoute)
{
    selectRoute();
    ASSERT_TRUE(clickUntil("chartsByRouteButton", [] { return shown(item("routeEncPage")); }));
    EXPECT_EQ(list()->getWidgetMode(), 4);
    EXPECT_EQ(item("encTitle")->property("text").toString(), "Charts by route: Harbour_approach");

    ASSERT_TRUE(clickUntil("findChartsButton", [] { return shown(item("encDateDialog")); }));
    // The text is set directly instead of typed, so the date does not depend on keyboard focus.
    item("encDateField")->setProperty("text", "01.06.2025 12:00");
    // Both parts are needed: the row count alone could be right while the model is still busy.
    ASSERT_TRUE(clickUntil([] { return itemIn("encDateDialog", "applyButton"); },
                           [] { return encs()->rowCount() == 3 && !encs()->isBusy(); }));
    // The model can have its rows before the page has laid them out, and the clicks below need the
    // items.
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("encRow_2")); }));

    // Extended selection: a click takes one row, Shift extends it to the clicked row, Ctrl
    // takes one out.
    const auto selected = [](const char* row) { return item(row)->property("selected").toBool(); };
    ASSERT_TRUE(clickUntil("encRow_0", [&] { return selected("encRow_0"); }));
    // Row 0 is the start of the range, so Shift on row 2 takes rows 0 to 2. That is the whole
    // list, which the button shows by changing to "Deselect All".
    clickItem(item("encRow_2"), Qt::ShiftModifier);
    EXPECT_TRUE(ecs_test::waitUntil(
        [] { return item("selectAllButton")->property("text").toString() == "Deselect All"; }));
    // Sent with clickItem because clickUntil passes no modifiers.
    clickItem(item("encRow_1"), Qt::ControlModifier);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return !selected("encRow_1"); }));
    EXPECT_TRUE(selected("encRow_0") && selected("encRow_2"));
    // A plain click drops the extended selection: rows 0 and 2 were selected along with it, and
    // row 1 alone remains.
    ASSERT_TRUE(clickUntil("encRow_1", [&] { return selected("encRow_1") && !selected("encRow_0"); }));

    // Every row selected, one frame click outlines them all.
    ASSERT_TRUE(clickUntil("selectAllButton",
                           [] { return item("selectAllButton")->property("text").toString() == "Deselect All"; }));
    auto* layer = dynamic_cast<platform::CellBoundaryLayerStandIn*>(app->sdk->scene("main")->getSceneLayer(10));
    ASSERT_NE(layer, nullptr);
    // The click is on row 0 only, yet the count goes from 0 to 3.
    ASSERT_TRUE(clickUntil([] { return itemIn("encRow_0", "frameButton"); }, [layer] { return layer->shownCount() == 3; }));
    EXPECT_EQ(itemIn("encRow_2", "frameButton")->property("text").toString(), "\u25A3");
    // A selected row's frame switches every selected row.
    ASSERT_TRUE(clickUntil([] { return itemIn("encRow_2", "frameButton"); }, [layer] { return layer->shownCount() == 0; }));
    // An unselected row's frame: the selection becomes that row alone.
    ASSERT_TRUE(clickUntil("encRow_1", [] { return item("selectAllButton")->property("text").toString() == "Select All"; }));
    // Row 1 is selected and nothing is outlined. The click on row 2's frame moves the selection
    // there and outlines one cell; had row 1 been switched as well, the count would be 2.
    ASSERT_TRUE(clickUntil([] { return itemIn("encRow_2", "frameButton"); }, [layer] { return layer->shownCount() == 1; }));
    EXPECT_TRUE(item("encRow_2")->property("selected").toBool());
    EXPECT_FALSE(item("encRow_1")->property("selected").toBool());
    EXPECT_EQ(itemIn("encRow_2", "frameButton")->property("text").toString(), "\u25A3");
    EXPECT_EQ(itemIn("encRow_1", "frameButton")->property("text").toString(), "\u25A1");
    // Row 1 is now the unselected one. Its frame adds an outline and leaves that of row 2 in
    // place: 1 + 1 = 2.
    ASSERT_TRUE(clickUntil([] { return itemIn("encRow_1", "frameButton"); }, [layer] { return layer->shownCount() == 2; }));
    // The chart may still be elsewhere right after the click, so the centre is polled. Only the
    // latitude is compared, to within 0.01 degrees of 59.89.
    ASSERT_TRUE(clickUntil([] { return itemIn("encRow_1", "locateButton"); }, [] {
        QGeoCoordinate centre;
        return app->sdk->scene("main")->getSceneCenter(centre) &&
               std::abs(centre.latitude() - 59.89) < 0.01;
    }));
    screenshot("route-enc-page");

    // The device dialog offers the media at hand; none is mounted here.
    ASSERT_TRUE(clickUntil("encShareButton", [] { return shown(item("encDeviceDialog")); }));
    // Without a medium there is nothing to choose, so the dialog can only be cancelled.
    EXPECT_FALSE(itemIn("encDeviceDialog", "applyButton")->isEnabled());
    clickItem(itemIn("encDeviceDialog", "cancelButton"));

    ASSERT_TRUE(clickUntil("encBackButton", [] { return shown(item("routesTablePage")); }));
    // Two outlines were still on the chart. Leaving the page takes them off and empties the list,
    // so nothing is carried into the next visit.
    EXPECT_EQ(layer->shownCount(), 0u);
    EXPECT_EQ(encs()->rowCount(), 0);
}

TEST_F(RouteMediaPagesTest, TheImportPageFindsAndImportsAFile)
{
    const QString stick = velmora::ecs::systemPath("/media") + "/STICK";
    // A file left from an earlier run would add a second path, and the search below expects
    // exactly one.
    QDir(stick).removeRecursively();
    QDir().mkpath(stick + "/routes");
    // The database writes the file itself, so the import reads the format the program exports.
    // This route is not in the list yet.
    ASSERT_TRUE(db->exportRouteFile(mediaHarbourRoute(L"new", L"Fjord_entry"), (stick + "/routes").toStdWString(), true));

    ASSERT_TRUE(clickUntil("importButton", [] { return shown(item("importRoutePage")); }));
    EXPECT_EQ(item("importTitle")->property("text").toString(), "Route import");
    ASSERT_TRUE(clickUntil("findRoutesButton", [] { return list()->importRoutePathes().size() == 1; }));
    // Searching: the list and the whole bar, Cancel included, wait with the busy indicator.
    EXPECT_FALSE(item("importControls")->isEnabled());
    EXPECT_FALSE(item("importRouteList")->isEnabled());
    EXPECT_TRUE(item("importBusy")->property("running").toBool());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !list()->isSearchRunning(); }));
    // Advanced only after the search has ended. A poll that came earlier would find it still
    // running and leave the controls disabled.
    clock.advance(RoutesListModel::kSearchPollMs);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("importControls")->isEnabled(); }));
    EXPECT_EQ(infoText(), "Route Search Succeeded");
    // A finished search chooses nothing by itself; a line has to be clicked before the import is
    // possible.
    EXPECT_FALSE(item("importRouteButton")->isEnabled());
    ASSERT_TRUE(clickUntil("importRouteLine_0", [] { return item("importRouteButton")->isEnabled(); }));
    // The next poll announces the same list again: the choice stays.
    clock.advance(RoutesListModel::kSearchPollMs);
    // An unchanged selection gives nothing to wait for, so pending events are handled once to let
    // an effect of the poll arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(item("importRoutePage")->property("selectedRow").toInt(), 0);
    // The seeded route and the imported one make two.
    ASSERT_TRUE(clickUntil("importRouteButton", [] { return list()->rowCount() == 2; }));
    screenshot("route-import-page");
    // A page opened again while a search runs, left without its Cancel, starts without the
    // search state.
    ASSERT_TRUE(clickUntil("findRoutesButton", [] { return !item("importControls")->isEnabled(); }));
    // The mode is set directly because the Cancel button is disabled while the search runs, and
    // because it would end the search that has to be going here.
    list()->setWidgetMode(0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routesTablePage")); }));
    list()->setWidgetMode(2);
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("importRoutePage")); }));
    // The clock was not advanced after the second search began, so it is the reopening and not a
    // poll that enables the controls.
    EXPECT_TRUE(item("importControls")->isEnabled());
    EXPECT_TRUE(item("importRouteList")->isEnabled());
    EXPECT_FALSE(item("importBusy")->property("running").toBool());
    ASSERT_TRUE(clickUntil("importCancelButton", [] { return shown(item("routesTablePage")); }));
    // Cancel must also stop the polling; a timer left over would still be tied to this test's
    // clock.
    EXPECT_EQ(clock.runningTimers(), 0);
    // The imported route goes again: the export test counts the rows.
    for (int row = 0; row < list()->rowCount(); ++row) {
        // Found by name, and the uid is then read from the same row.
        if (list()->getRouteNameByIndex(row) == "Fjord_entry") {
            EXPECT_TRUE(App::GetInstance()->GetRoutes()->deleteRoute(list()->getRouteUidByIndex(row)));
        }
    }
    // The list may follow the database later, so the test ends only when the seeded route is alone
    // again.
    ASSERT_TRUE(ecs_test::waitUntil([] { return list()->rowCount() == 1; }));
}

// The export page under tests/support/with-test-media.sh: a route is exported only onto a
// medium mounted now. The page holds the route it was opened for, also when a route added
// meanwhile takes its row.
TEST_F(RouteMediaPagesTest, MediaTheExportPageWritesTheRouteItNames)
{
    // The skip leaves the test at once, before anything is written to a medium.
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media";
    }
    const ecs_test::TestMediaSystemRoot systemRoot;
    // Emptied first because the test later expects the exported file to be the only one there.
    ecs_test::emptyTestStick();
    const QString medium = ecs_test::testStick();
    list()->btnScanMedia();
    ASSERT_TRUE(list()->mediaDirs().contains(medium));
    // The scan has shown that the medium is found. The list is then cut down to it, so that it is
    // certainly exportMedium_0 whatever else is mounted.
    list()->setMediaDirs({medium});
    selectRoute();
    ASSERT_TRUE(clickUntil("usbButton", [] { return shown(item("exportRoutePage")); }));
    EXPECT_EQ(item("exportTitle")->property("text").toString(), "Export route Harbour_approach");
    EXPECT_FALSE(item("exportRouteButton")->isEnabled());
    ASSERT_TRUE(clickUntil("exportMedium_0", [] { return item("exportRouteButton")->isEnabled(); }));
    // Another query: the choice stays on its medium, wherever the list puts it, and goes when
    // the medium is gone.
    const QString other = velmora::ecs::systemPath("/media") + "/USB0";
    // The chosen medium moves from row 0 to row 1, and the selected row has to follow it.
    list()->setMediaDirs({other, medium});
    EXPECT_EQ(item("exportRoutePage")->property("selectedRow").toInt(), 1);
    // Row 0 still exists but is another medium, so keeping the row number would export to the
    // wrong place.
    list()->setMediaDirs({other});
    EXPECT_FALSE(item("exportRouteButton")->isEnabled());
    list()->setMediaDirs({medium});
    // The choice went with the medium, so it is made again for the export below.
    ASSERT_TRUE(clickUntil("exportMedium_0", [] { return item("exportRouteButton")->isEnabled(); }));

    // Another station's route arrives meanwhile, older than this one: it takes the row above.
    const int before = list()->getRouteIndexByUid("approach");
    Route older = mediaHarbourRoute(L"older", L"Older_route");
    // Smaller than the 1700000000 of the open route, so the new route sorts in above it and moves
    // it from row before to before + 1.
    older.timeCreated = 1600000000;
    ASSERT_TRUE(App::GetInstance()->GetRoutes()->addRoute(std::make_shared<Route>(older)));
    ASSERT_TRUE(ecs_test::waitUntil([before] { return list()->getRouteIndexByUid("approach") == before + 1; }));
    // The row the page was opened from now belongs to Older_route, so a page that remembered the
    // row would show that name.
    EXPECT_EQ(item("exportTitle")->property("text").toString(), "Export route Harbour_approach");

    // The file is named after its route, so waiting for this name also shows that the right route
    // was written.
    ASSERT_TRUE(clickUntil("exportRouteButton", [medium] { return QFile::exists(medium + "/Harbour_approach.rtz"); }));
    EXPECT_EQ(infoText(), "Export succeeded.");
    // The single entry rules out a second file, such as one for Older_route.
    EXPECT_EQ(QDir(medium).entryList(QDir::Files), QStringList{"Harbour_approach.rtz"});
    screenshot("route-export-page");
    ASSERT_TRUE(clickUntil("exportCancelButton", [] { return shown(item("routesTablePage")); }));
    EXPECT_TRUE(App::GetInstance()->GetRoutes()->deleteRoute("older"));
    // A negative index means the uid is not in the list. Waiting for it leaves the shared list
    // with the seeded route alone.
    ASSERT_TRUE(ecs_test::waitUntil([] { return list()->getRouteIndexByUid("older") < 0; }));
    ecs_test::emptyTestStick();
}

} // namespace
