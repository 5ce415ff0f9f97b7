/*
 * Drives a live route editor through its public operations and compares the outcome in the working
 * copy, the table model, the chart engine's route builder and the routes database. The usual path
 * is to store a route, open it (which creates a working copy whose uid starts with
 * EditableRoute_), edit it from the chart or the table, wait for the background jobs and then read
 * the results. One application, database and hand-set clock serve the whole fixture, so state
 * outlives a test and the fixture ends any edit still open. Results of background jobs have to be
 * waited for before they are read, and chart operations are ignored while such a job runs. Two
 * tests stand outside the fixture and check static helpers, one of them against external geodesic
 * programs.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "ManualTimeSource.h"
#include "SdkManagerStandIn.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "StartedApplication.h"
#include "Voyage/Routes.h"
#include "managers/GroundCheckManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "managers/RouteBuilderStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "GUI/Routes/RouteHazardsModel.h"
#include "GUI/Routes/RoutesEventModel.h"
#include "routesdb/RoutesStandIn.h"
#include "scene/SdkScene.h"
#include "utils/ecsUtils.h"

using velmora::ecs::App;
using velmora::ecs::RouteSP;
using velmora::ecs::gui::RoutesEditModel;
using velmora::ecs::gui::RoutesListModel;
using VS = velmora::ecs::settings::VesselSettings;
using R = RoutesEditModel::Roles;
using velmora::ecs::WaypointSchedule;

namespace {

// Coordinates measure distances in metres, while legs and cross-track limits are in nautical
// miles, so the tests convert with this factor: a leg of 3 becomes 5556 m.
constexpr double kMetresPerNm = 1852.0;
// Open water south of the chart's zones of confidence: every lookup there fails.
const QGeoCoordinate kOpenWater(59.80, 10.60);
// The instant the hand-set clock starts from. Expected departures, change times and the uids of
// new routes are computed from it, so a test that moves the clock sets it back before it ends.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

// Fields not set here keep the defaults of Waypoint, and some tests count on that, for example on
// a turn radius of 0.0 in rows they did not edit. The speed is in knots and applies to the leg
// that leaves the waypoint.
Waypoint point(const QGeoCoordinate& p, const std::wstring& name = L"", double speed = 10.0)
{
    Waypoint waypoint;
    waypoint.position = p;
    waypoint.name = name;
    waypoint.plannedSpeed = speed;
    return waypoint;
}

// Waypoints `legNm` apart due north (spherical, as the table measures), named A, B, C ...
Route routeOf(const std::wstring& uid, int count, double legNm = 1.0, int64_t etd = 0)
{
    // An etd of 0 stands for a route without a departure time, for which the editor computes no
    // schedule. Tests that read arrival times therefore pass or set a real one.
    Route route;
    route.uid = uid;
    route.name = L"Route " + uid;
    route.etd = etd;
    QGeoCoordinate p = kOpenWater;
    for (int i = 0; i < count; ++i) {
        route.waypoints.push_back(point(p, std::wstring(1, static_cast<wchar_t>(L'A' + i))));
        // Going due north keeps the longitude fixed, so the legs add up simply: with 1 NM legs and
        // the default 10 knots, a leg takes 360 s.
        p = p.atDistanceAndAzimuth(legNm * kMetresPerNm, 0.0);
    }
    return route;
}

// The shared objects are static because the suite set-up runs before a test instance exists.
// Routes stored by a test stay in the store unless it deletes them, so the tests use different
// uids; a loop that reuses one deletes it at the end of each pass.
class RoutesEditModelTest : public ::testing::Test {
protected:
    // The order matters: the database lives under the application's root path and uses its logger,
    // so the application object comes first, and the database is registered before the start. The
    // start is given a condition that holds once the edit model exists, since the following lines
    // use that model.
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        db = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(app->root.path()),
                                                       app->logger);
        App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
        app->start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->m_routesEditModel != nullptr;
        });
        // The model is handed a reference to this clock and not ownership of it, so the clock has
        // to live until the model has been given another time source.
        clock = new ecs_test::ManualTimeSource(kNow);
        model()->setTimeSource(*clock);
        // Checks the model's signals and indexes against Qt's model rules on each change made by
        // the tests. In Fatal mode a broken rule ends the program at once, so an unbalanced row
        // insertion shows up where it happens.
        tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Undoes the set-up from the top down: the tester watches the model and goes before it, the
    // model returns to the system clock before the clock is deleted, and the database is released
    // after the application that uses it.
    static void TearDownTestSuite()
    {
        delete tester;
        tester = nullptr;
        if (model() != nullptr) {
            model()->setTimeSource(velmora::ecs::utils::TimeSource::system());
        }
        delete app;
        app = nullptr;
        delete clock;
        clock = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        // The log is emptied so that logged() answers for the current test alone. Otherwise a
        // message from an earlier test, such as "bad index", could satisfy a later expectation.
        app->logger->clear();
        engine()->setRefusesCancelRouteEdit(false);
        list()->setWidgetMode(0);
    }
    // Leaves no edit open for the next test, because setEditRoute ignores a second route while one
    // is edited. Jobs are awaited first and the engine's refusal is lifted, since with the refusal
    // on the cancel would leave the editor open. The last line delivers events that are still
    // queued.
    void TearDown() override
    {
        idle();
        engine()->setRefusesCancelRouteEdit(false);
        if (model()->isEditing()) {
            model()->btnCancelEditRouteClicked();
        }
        EXPECT_FALSE(model()->isEditing());
        QCoreApplication::processEvents();
    }

    static RoutesEditModel* model() { return App::GetInstance()->GetGui()->m_routesEditModel; }
    static RoutesListModel* list() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static velmora::ecs::Routes* store() { return App::GetInstance()->GetRoutes(); }
    static std::shared_ptr<platform::RoutesManagerStandIn> engine()
    {
        return app->sdk->sdkManager()->routesManager();
    }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static bool logged(const std::string& text) { return app->logger->contains(text); }
    // Requires an open edit, as the pointer is dereferenced unchecked. The reference leads to the
    // model's live working copy, so writing through it changes the model's state without any
    // signal or storing. References to waypoints should not be kept across an insertion or
    // deletion.
    static Route& edited() { return *model()->editableRoute(); }
    static QVariant cell(int row, int role) { return model()->data(model()->index(row, 0), role); }
    // Waits until the background jobs have ended and their results have landed. It is needed
    // before reading a schedule or check result, and before the next chart operation. A timeout is
    // recorded as a failure, but the assertion leaves only this helper and the calling test runs
    // on.
    static void idle() { ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->isBusy(); })); }

    // Stored in the store (and the database) under its uid.
    static RouteSP stored(const Route& route)
    {
        // The route is copied into a new shared object, so later changes to the caller's local
        // route do not reach the store. The same pointer is returned so that it can be passed
        // straight to open().
        auto shared = std::make_shared<Route>(route);
        EXPECT_TRUE(store()->addRoute(shared));
        return shared;
    }
    // Call this with no edit in progress. The assertion sees that some route is open but not which
    // one, so loops end the previous edit by saving or cancelling before they open the next route.
    static void open(const RouteSP& route)
    {
        model()->setEditRoute(route);
        ASSERT_TRUE(model()->isEditing());
        // Opening starts background work of its own. Waiting here lets tests read the schedule
        // directly after open(), and keeps their first chart operation from being ignored.
        idle();
    }
    static bool inStore(const QString& uid)
    {
        RouteSP route;
        return store()->getRoute(uid, route);
    }
    // Reads the database directly and not through the in-memory store, so it shows what a restart
    // would find. When the uid is missing it returns false and leaves the out parameter untouched,
    // which is why callers that need the route assert the result.
    static bool inDatabase(const QString& uid, Route* out = nullptr)
    {
        std::vector<std::wstring> uids;
        EXPECT_TRUE(db->store()->getRouteIds(uids));
        // The uid is looked up in the list first, so an absent route is a plain false and not a
        // failed read, which the expectation below would report.
        if (std::find(uids.begin(), uids.end(), uid.toStdWString()) == uids.end()) {
            return false;
        }
        Route route;
        EXPECT_TRUE(db->store()->getRoute(uid.toStdWString(), route));
        if (out != nullptr) {
            *out = route;
        }
        return true;
    }
    // The chart's side of an edit. Its route() is compared with the working copy to see that both
    // stay in step, and its updates() lists the attribute changes it received, in order.
    static std::shared_ptr<platform::RouteBuilderStandIn> builder() { return engine()->routeBuilder(); }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<platform::RoutesStandIn> db;
    static ecs_test::ManualTimeSource* clock;
    static QAbstractItemModelTester* tester;
};

ecs_test::StartedApplication* RoutesEditModelTest::app = nullptr;
std::shared_ptr<platform::RoutesStandIn> RoutesEditModelTest::db;
ecs_test::ManualTimeSource* RoutesEditModelTest::clock = nullptr;
QAbstractItemModelTester* RoutesEditModelTest::tester = nullptr;

// ---------------------------------------------------------------------------------------
// Opening, the hand-off with the route table, saving and cancelling

TEST_F(RoutesEditModelTest, TheRouteTableOpensTheEditorAndFollowsIt)
{
    // The table opens routes through the client registered here, so the rest of the test depends
    // on that client being this editor.
    ASSERT_EQ(App::GetInstance()->GetGui()->routesEditClient(), model());
    list()->btnCreateRouteClicked();
    ASSERT_TRUE(model()->isEditing());
    EXPECT_EQ(list()->getWidgetMode(), 1);
    EXPECT_EQ(model()->editRouteName(), "New route");
    // The bare prefix marks a route with no stored original. On saving there is no own uid to go
    // back to, so one is made from the clock.
    EXPECT_EQ(edited().uid, L"EditableRoute_");
    EXPECT_TRUE(inStore("EditableRoute_"));
    ASSERT_TRUE(builder());

    // A second route is ignored while one is edited.
    model()->setEditRoute(std::make_shared<Route>(routeOf(L"other", 2)));
    EXPECT_EQ(model()->editRouteName(), "New route");
    EXPECT_EQ(model()->rowCount(), 0);

    // There is no original to fall back on, so after the cancel neither the store nor the database
    // may keep a trace of the new route.
    model()->btnCancelEditRouteClicked();
    EXPECT_FALSE(model()->isEditing());
    EXPECT_EQ(list()->getWidgetMode(), 0);
    EXPECT_FALSE(inStore("EditableRoute_"));
    EXPECT_FALSE(inDatabase("EditableRoute_"));

    // Edit from the table: the row's route, under its editing uid.
    stored(routeOf(L"tabled", 3));
    // The table may list the stored route with a delay, so the condition is polled. It has a side
    // effect: on finding the row it clicks Edit and returns true, which ends the polling, so the
    // click happens once.
    ASSERT_TRUE(ecs_test::waitUntil([] {
        for (int row = 0; row < list()->rowCount(); ++row) {
            if (list()->data(list()->index(row, 0), RoutesListModel::UidRole).toString() == "tabled") {
                list()->btnEditRouteClicked(row);
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(model()->isEditing());
    EXPECT_EQ(edited().uid, L"EditableRoute_tabled");
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(list()->getWidgetMode(), 1);

    // The event-marks table works on the opened route until editing ends.
    auto* marks = model()->eventModel();
    // Choosing a waypoint is what makes the marks table accept points. Ending the edit takes that
    // away even though the mark editing was not stopped first: the table is then empty and
    // createEventPoint returns false.
    model()->startEventMarkEdit(1);
    EXPECT_TRUE(marks->createEventPoint(kOpenWater));
    EXPECT_EQ(marks->rowCount(), 1);
    model()->btnCancelEditRouteClicked();
    EXPECT_EQ(marks->rowCount(), 0);
    EXPECT_FALSE(marks->createEventPoint(kOpenWater));
    model()->stopEventMarkEdit();
    ASSERT_TRUE(store()->deleteRoute("tabled"));
}

// abc edits as EditableRoute_abc; a copy stored as EditableRoute_abc (an interrupted edit) is
// handed over by the route table and keeps its uid. Saving either stores abc, one version up,
// and leaves no editing copy in the store or the database.
TEST_F(RoutesEditModelTest, EditingUidsAndSavingUnderTheRoutesOwnUid)
{
    // Both passes start from a stored version 4 and have to end with version 5 under abc. The
    // route name tells which source was saved: the original's in the first pass, the interrupted
    // copy's in the second.
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted);
        Route original = routeOf(L"abc", 3);
        original.version = 4;
        stored(original);
        if (interrupted) {
            Route copy = original;
            copy.uid = L"EditableRoute_abc";
            copy.name = L"Changed before the stop";
            stored(copy);
            // Nothing is opened by hand in this pass: storing a route whose uid carries the
            // editing prefix is enough for the route table to hand it to the editor. That happens
            // some time later, hence the wait.
            ASSERT_TRUE(ecs_test::waitUntil([] { return model()->isEditing(); }));
            EXPECT_EQ(list()->getWidgetMode(), 1);
        } else {
            RouteSP route;
            ASSERT_TRUE(store()->getRoute("abc", route));
            open(route);
        }
        // The prefix is added once at most. The interrupted copy already carries it, and a second
        // prefix would break the way back to abc on saving.
        EXPECT_EQ(edited().uid, L"EditableRoute_abc");
        EXPECT_TRUE(inDatabase("EditableRoute_abc"));
        idle();
        // Moving the clock by 100 s separates the time of saving from the time of opening, so the
        // stored change time has to be 1700000100 and not 1700000000.
        clock->setNow(kNow.addSecs(100));
        // The page switches to the table before it saves, and this line imitates that. A
        // successful save must leave the mode at 0; a failed one brings the planning page back.
        list()->setWidgetMode(0);
        model()->btnSaveEditRouteClicked();
        EXPECT_FALSE(model()->isEditing());
        Route saved;
        ASSERT_TRUE(inDatabase("abc", &saved));
        EXPECT_EQ(saved.version, 5);
        EXPECT_EQ(saved.timeChanged, kNow.toSecsSinceEpoch() + 100);
        EXPECT_EQ(saved.name, interrupted ? L"Changed before the stop" : L"Route abc");
        EXPECT_FALSE(inDatabase("EditableRoute_abc"));
        EXPECT_FALSE(inStore("EditableRoute_abc"));
        EXPECT_TRUE(inStore("abc"));
        EXPECT_EQ(list()->getWidgetMode(), 0);
        ASSERT_TRUE(store()->deleteRoute("abc"));
        clock->setNow(kNow);
    }
}

// A new route takes the current second as its uid. The clock stands still, so the first becomes
// 1700000000, and the second finds that taken and moves on to 1700000001. The first route must
// therefore stay stored until the second has been saved.
TEST_F(RoutesEditModelTest, NewRoutesSaveUnderFreeSecondsWithVersionOne)
{
    const QString first = QString::number(kNow.toSecsSinceEpoch());
    const QString second = QString::number(kNow.toSecsSinceEpoch() + 1);
    for (const QString& expected : {first, second}) {
        list()->btnCreateRouteClicked();
        ASSERT_TRUE(model()->isEditing());
        idle();
        model()->insertWaypoint(0, kOpenWater);
        // An insertion leaves the model busy with its recalculation, and the next insertion would
        // be ignored if it came before that ended.
        idle();
        model()->insertWaypoint(1, kOpenWater.atDistanceAndAzimuth(2000, 45));
        idle();
        model()->btnSaveEditRouteClicked();
        EXPECT_FALSE(model()->isEditing());
        Route saved;
        ASSERT_TRUE(inDatabase(expected, &saved)) << expected.toStdString();
        EXPECT_EQ(saved.version, 1);
        EXPECT_EQ(saved.name, L"New route");
        EXPECT_EQ(saved.waypoints.size(), 2u);
        EXPECT_FALSE(inDatabase("EditableRoute_"));
    }
    ASSERT_TRUE(store()->deleteRoute(first));
    ASSERT_TRUE(store()->deleteRoute(second));
}

// The replace of the route by its new version is refused: nothing is lost, the editor and its
// stored copy stay, and the planning page comes back with the message. The route is never
// deleted on its own, so that a crash in the middle of a save cannot lose it either.
TEST_F(RoutesEditModelTest, ARefusedSaveKeepsTheOriginalAndTheWorkingCopy)
{
    Route original = routeOf(L"keep", 3);
    original.version = 2;
    open(stored(original));
    model()->wpDataNewValue({1}, "nameRole", "Renamed");
    model()->setEditRouteName("Edited name");
    QSignalSpy info(list(), &RoutesListModel::showInfo);
    list()->setWidgetMode(0);
    // Just the next replace fails, so the same button works on the second try below. The refusal
    // hits the single operation that puts the new version in the place of the old one.
    db->failNext(platform::RoutesDbOperation::ReplaceRoute);
    model()->btnSaveEditRouteClicked();

    EXPECT_TRUE(logged("failed to add route uid:keep"));
    ASSERT_TRUE(model()->isEditing());
    EXPECT_EQ(edited().uid, L"EditableRoute_keep");
    // The version must not count up on a failed save. It stays 2, so the repeated save gives 3;
    // had the failure raised it, the stored route would skip to 4.
    EXPECT_EQ(edited().version, 2);
    EXPECT_EQ(list()->getWidgetMode(), 1);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Failed to save route");
    Route back;
    ASSERT_TRUE(inDatabase("keep", &back));
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.name, L"Route keep");
    EXPECT_TRUE(inStore("keep"));
    Route copy;
    ASSERT_TRUE(inDatabase("EditableRoute_keep", &copy));
    // The edited name is in the database under the editing uid, so the work would outlast a
    // restart although the save itself was refused.
    EXPECT_EQ(copy.name, L"Edited name");
    EXPECT_TRUE(inStore("EditableRoute_keep"));

    // The next save goes through.
    model()->btnSaveEditRouteClicked();
    EXPECT_FALSE(model()->isEditing());
    ASSERT_TRUE(inDatabase("keep", &back));
    EXPECT_EQ(back.version, 3);
    EXPECT_EQ(back.name, L"Edited name");
    EXPECT_EQ(back.waypoints[1].name, L"Renamed");
    EXPECT_FALSE(inDatabase("EditableRoute_keep"));
    ASSERT_TRUE(store()->deleteRoute("keep"));
}

// While the engine refuses to end the edit, removing the stored copy would leave the editor
// working on a route that the store no longer has. That the working copy can still be stored, and
// the later save completes, shows that the cancel stopped before removing anything.
TEST_F(RoutesEditModelTest, ARefusedCancelKeepsTheStoredCopySoThatALaterSaveWorks)
{
    open(stored(routeOf(L"stay", 2)));
    engine()->setRefusesCancelRouteEdit(true);
    model()->btnCancelEditRouteClicked();
    EXPECT_TRUE(logged("failed to stop route edit"));
    EXPECT_TRUE(model()->isEditing());
    EXPECT_TRUE(inStore("EditableRoute_stay"));
    EXPECT_TRUE(inDatabase("EditableRoute_stay"));
    EXPECT_TRUE(model()->saveEditableRoute());

    engine()->setRefusesCancelRouteEdit(false);
    model()->btnSaveEditRouteClicked();
    EXPECT_FALSE(model()->isEditing());
    Route saved;
    ASSERT_TRUE(inDatabase("stay", &saved));
    EXPECT_EQ(saved.version, 1);
    EXPECT_FALSE(inDatabase("EditableRoute_stay"));
    ASSERT_TRUE(store()->deleteRoute("stay"));
}

// ---------------------------------------------------------------------------------------
// Waypoints from the chart

TEST_F(RoutesEditModelTest, EveryInsertionSetsTheDepartureAndSendsTheDefaultsToTheBuilder)
{
    // The four defaults differ from one another, so a swap, such as port for starboard, shows up
    // in the waypoint and in the values sent to the builder.
    vessel()->setSetting(VS::TURN_RADIUS, 0.4, false);
    vessel()->setSetting(VS::ECONOMIC_SPEED, 12.5, false);
    vessel()->setSetting(VS::DEVIATION_PORT, 0.15, false);
    vessel()->setSetting(VS::DEVIATION_STBD, 0.25, false);
    open(stored(routeOf(L"insert", 0)));
    EXPECT_EQ(edited().etd, 0);

    model()->insertWaypoint(0, kOpenWater);
    // The route was opened without a departure, and the insertion fills in the current time. Later
    // insertions do it again: after the clock moves by 60000 ms, the departure moves by 60 s.
    EXPECT_EQ(edited().etd, kNow.toSecsSinceEpoch());
    const Waypoint& wp = edited().waypoints.at(0);
    EXPECT_EQ(wp.turnRadius, 0.4);
    EXPECT_EQ(wp.plannedSpeed, 12.5);
    EXPECT_EQ(wp.xtdPort, 0.15);
    EXPECT_EQ(wp.xtdStbd, 0.25);
    EXPECT_EQ(wp.auxValue1, 5.0);
    EXPECT_EQ(wp.auxValue2, 2.0);
    EXPECT_EQ(wp.auxValue3, 0.0);
    EXPECT_EQ(wp.legGeometry, 1);
    EXPECT_EQ(wp.stayTime, 0);
    EXPECT_FALSE(wp.isStreamUp);
    EXPECT_TRUE(wp.name.empty());
    // The stored name stays empty and the text is made up for display from the row number plus
    // one, so it follows the waypoint's position in the route.
    EXPECT_EQ(model()->getWpName(0), "WP 1");

    const auto updates = builder()->updates();
    // One insertion sends exactly five updates, and the loop below pins their order as well as
    // their codes and values. They concern row 0, where the waypoint went in.
    ASSERT_EQ(updates.size(), 5u);
    const std::vector<std::pair<int, QVariant>> expected{
        {50712, 0.15}, {50711, 0.25}, {50710, false}, {50704, 0.4}, {50713, 12.5}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(updates[i].row, 0u);
        EXPECT_EQ(updates[i].code, expected[i].first);
        EXPECT_EQ(updates[i].value, expected[i].second) << i;
    }
    ASSERT_EQ(builder()->route().waypoints.size(), 1u);
    idle();

    clock->advance(60000);
    model()->insertWaypoint(0, kOpenWater.atDistanceAndAzimuth(1000, 90));
    EXPECT_EQ(edited().etd, kNow.toSecsSinceEpoch() + 60);
    idle();
    // With two waypoints, 5 lies beyond the end, so the insertion is refused and logged. Table and
    // builder both stay at two, which shows that the index is tested before either is changed.
    model()->insertWaypoint(5, kOpenWater);
    EXPECT_TRUE(logged("bad index"));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(builder()->route().waypoints.size(), 2u);
    clock->setNow(kNow);
}

TEST_F(RoutesEditModelTest, ChartOperationsAreIgnoredWhileBusy)
{
    open(stored(routeOf(L"busy", 3)));
    QSignalSpy selected(model(), &RoutesEditModel::selectWp);
    // In these tests an element that begins with 1 addresses a waypoint and one that begins with 4
    // an event mark. The third value is the waypoint's row and the fourth the mark's id, which is
    // 0 for waypoints here.
    const RouteElement first{1, kOpenWater.atDistanceAndAzimuth(500, 90), 0, 0};
    // Holds the model busy by hand without a job, so the operations below meet the busy state for
    // certain and not by timing. finishBusy() has to balance it, or idle() would never see the
    // model free.
    model()->startBusy();
    model()->insertWaypoint(1, kOpenWater);
    model()->selectPoint(first);
    EXPECT_FALSE(model()->deletePoint(first));
    // A release normally returns true, so false tells the chart that this one was not taken, and
    // the waypoint keeps its old position.
    EXPECT_FALSE(model()->movePoint(first, true));
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(edited().waypoints[0].position, kOpenWater);
    EXPECT_EQ(selected.count(), 0);
    model()->finishBusy();

    model()->selectPoint(first);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(model()->deletePoint(first));
    EXPECT_EQ(model()->rowCount(), 2);
    // B moves up to row 0 once the first waypoint is gone. The ids follow the rows: C, now in row
    // 1, carries id 1.
    EXPECT_EQ(edited().waypoints[0].name, L"B");
    EXPECT_EQ(builder()->route().waypoints.size(), 2u);
    idle();
    EXPECT_EQ(edited().waypoints[1].id, 1u);
}

// A route checked safe is dragged: the table shows it unchecked from the first step, and the
// release stores status 0 with a recalculated schedule.
TEST_F(RoutesEditModelTest, ADragWithdrawsAnEarlierCheckFromTheFirstStep)
{
    // A departure time is given because the test compares arrival times before and after the drag,
    // and without one the schedule would be empty.
    open(stored(routeOf(L"drag", 3, 1.0, kNow.toSecsSinceEpoch())));
    model()->btnCheckRouteClicked();
    idle();
    ASSERT_EQ(edited().checkStatus, 1);
    ASSERT_EQ(cell(0, R::dangerRole).toInt(), 1);
    Route before;
    ASSERT_TRUE(inDatabase("EditableRoute_drag", &before));
    ASSERT_EQ(before.checkStatus, 1);
    const int64_t etaBefore = model()->routeWaypointSchedule()->at(1).eta;

    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    RouteElement element{1, kOpenWater.atDistanceAndAzimuth(3 * kMetresPerNm, 90), 0, 0};
    // A drag step returns false and the release true. Steps must not leave the model busy, because
    // the following steps come without a wait and a busy model would refuse them.
    EXPECT_FALSE(model()->movePoint(element, false));
    EXPECT_EQ(edited().checkStatus, 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row, R::dangerRole).toInt(), 0) << row;
    }
    // The third argument of dataChanged is the list of changed roles. The danger role has to be
    // named in it, so an emission with an empty list would not pass here.
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const QList<QVariant>& args) {
        return args.at(2).value<QVector<int>>().contains(R::dangerRole);
    }));
    ASSERT_TRUE(inDatabase("EditableRoute_drag", &before));
    EXPECT_EQ(before.checkStatus, 1); // stored on the release only
    EXPECT_EQ(builder()->route().waypoints[0].position, element.position);

    // The first waypoint ends 4 NM east of its old place while the second stays 1 NM north of it.
    // The leg grows from 1 NM to about 4.12 NM, at 10 knots from 360 s to roughly 1484 s, so the
    // arrival at row 1 must come later.
    element.position = kOpenWater.atDistanceAndAzimuth(4 * kMetresPerNm, 90);
    EXPECT_FALSE(model()->movePoint(element, false));
    EXPECT_TRUE(model()->movePoint(element, true));
    idle();
    Route after;
    ASSERT_TRUE(inDatabase("EditableRoute_drag", &after));
    EXPECT_EQ(after.checkStatus, 0);
    EXPECT_EQ(after.waypoints[0].position.longitude(), element.position.longitude());
    EXPECT_GT(model()->routeWaypointSchedule()->at(1).eta, etaBefore);
}

// An event mark picked on the chart opens the event-marks page for its waypoint; while marks
// are edited a chart click goes to the event-marks table instead of adding a waypoint.
TEST_F(RoutesEditModelTest, EventMarkEditingTakesTheChartClicks)
{
    open(stored(routeOf(L"marks", 3)));
    auto* marks = model()->eventModel();
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(model()->hazardsModel(), nullptr);
    // An index of -1 means that no waypoint is chosen for mark editing; chart clicks then add
    // waypoints.
    EXPECT_EQ(marks->waypointIndex(), -1);
    // The waypoint has no mark with this id, yet the page still opens for row 1: the row in the
    // element decides which waypoint is shown.
    model()->selectPoint(RouteElement{4, kOpenWater, 1, 9});
    EXPECT_EQ(list()->getWidgetMode(), 7);
    EXPECT_EQ(marks->waypointIndex(), 1);
    // The row count stays at 3 because the click was taken as an event mark. The same call after
    // stopEventMarkEdit() adds a fourth waypoint.
    model()->insertWaypoint(1, kOpenWater.atDistanceAndAzimuth(300, 90));
    EXPECT_EQ(model()->rowCount(), 3);
    model()->stopEventMarkEdit();
    EXPECT_EQ(marks->waypointIndex(), -1);
    model()->startEventMarkEdit(2);
    EXPECT_EQ(marks->waypointIndex(), 2);
    model()->stopEventMarkEdit();
    model()->insertWaypoint(1, kOpenWater.atDistanceAndAzimuth(300, 90));
    EXPECT_EQ(model()->rowCount(), 4);
}

// The chart's event-mark operations reach the editor's own event-marks table: a click adds a
// mark only while a waypoint's marks are edited, a drag moves the mark in the table and on the
// chart and is stored on the release, a deletion is stored at once.
TEST_F(RoutesEditModelTest, TheChartsEventMarkOperationsReachTheEventMarksTable)
{
    Route original = routeOf(L"handoff", 3);
    original.waypoints[2].eventMarks.push_back(RouteEventMark{});
    original.waypoints[2].eventMarks[0].position = kOpenWater.atDistanceAndAzimuth(2.1 * kMetresPerNm, 10);
    original.waypoints[2].eventMarks[0].description = L"Call the pilot";
    open(stored(original));
    auto* marks = model()->eventModel();
    ASSERT_NE(marks, nullptr);
    QAbstractItemModelTester marksTester(marks, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // No waypoint chosen: an empty table, no mark, and the chart click adds a waypoint.
    ASSERT_EQ(marks->waypointIndex(), -1);
    EXPECT_EQ(marks->rowCount(), 0);
    EXPECT_FALSE(marks->createEventPoint(kOpenWater));
    // Index 3 equals the row count, which is the last index allowed and appends at the end.
    // Waypoints 1 and 2 keep their rows, so the mark set up on waypoint 2 is still found there.
    model()->insertWaypoint(3, kOpenWater.atDistanceAndAzimuth(3 * kMetresPerNm, 0));
    idle();
    ASSERT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(builder()->route().waypoints.size(), 4u);

    // The table shows the working copy's marks from the opening on.
    model()->startEventMarkEdit(2);
    ASSERT_EQ(marks->rowCount(), 1);
    EXPECT_EQ(marks->data(marks->index(0, 0), marks->descriptionRole).toString(), "Call the pilot");

    // While waypoint 2's marks are edited the click adds a mark with the builder's id.
    model()->startEventMarkEdit(1);
    const QGeoCoordinate clicked = kOpenWater.atDistanceAndAzimuth(1.2 * kMetresPerNm, 20);
    model()->insertWaypoint(1, clicked);
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(builder()->route().waypoints.size(), 4u);
    ASSERT_EQ(marks->rowCount(), 1);
    ASSERT_EQ(edited().waypoints[1].eventMarks.size(), 1u);
    // Taken as a copy, so its position remains the clicked one after the drag below, and its id
    // stays usable when the mark is gone from the route.
    const RouteEventMark mark = edited().waypoints[1].eventMarks[0];
    EXPECT_EQ(mark.position, clicked);
    const auto engineMarks = builder()->route().waypoints[1].eventMarks;
    ASSERT_EQ(engineMarks.size(), 1u);
    // Table and chart find a mark by its id, so both sides must hold the same one, and it must not
    // be 0.
    EXPECT_NE(mark.id, 0u);
    EXPECT_EQ(engineMarks[0].id, mark.id);
    model()->stopEventMarkEdit();
    EXPECT_EQ(marks->waypointIndex(), -1);

    // Picked on the chart: the event-marks page for its waypoint, the mark's row selected.
    list()->setWidgetMode(1);
    QSignalSpy picked(marks, &velmora::ecs::gui::RoutesEventModel::selectPoint);
    model()->selectPoint(RouteElement{4, mark.position, 1, mark.id});
    EXPECT_EQ(list()->getWidgetMode(), 7);
    EXPECT_EQ(marks->waypointIndex(), 1);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 0);

    // Dragged: table and chart follow each step; the database learns it on the release.
    const QGeoCoordinate dragged = clicked.atDistanceAndAzimuth(200, 90);
    QSignalSpy marksChanged(marks, &QAbstractItemModel::dataChanged);
    // A step changes memory and chart and emits one dataChanged, but writes nothing: the database
    // is read right after and still has the clicked position.
    EXPECT_FALSE(model()->movePoint(RouteElement{4, dragged, 1, mark.id}, false));
    EXPECT_EQ(edited().waypoints[1].eventMarks[0].position, dragged);
    EXPECT_EQ(builder()->route().waypoints[1].eventMarks[0].position, dragged);
    EXPECT_EQ(marksChanged.count(), 1);
    Route inDb;
    ASSERT_TRUE(inDatabase("EditableRoute_handoff", &inDb));
    ASSERT_EQ(inDb.waypoints[1].eventMarks.size(), 1u);
    // Positions read back from the database are compared by distance in metres, here within a
    // centimetre, and not for equality. The drag went 200 m, so the old and new places cannot be
    // confused.
    EXPECT_LT(inDb.waypoints[1].eventMarks[0].position.distanceTo(clicked), 0.01);
    EXPECT_TRUE(model()->movePoint(RouteElement{4, dragged, 1, mark.id}, true));
    ASSERT_TRUE(inDatabase("EditableRoute_handoff", &inDb));
    ASSERT_EQ(inDb.waypoints[1].eventMarks.size(), 1u);
    EXPECT_LT(inDb.waypoints[1].eventMarks[0].position.distanceTo(dragged), 0.01);

    // A mark the table does not show is neither moved nor deleted.
    const RouteEventMark other = edited().waypoints[2].eventMarks[0];
    // The table is still showing waypoint 1, so this mark of waypoint 2 is outside its reach. Even
    // a release, which would normally store the position, leaves it where it was.
    model()->movePoint(RouteElement{4, dragged, 2, other.id}, true);
    EXPECT_EQ(edited().waypoints[2].eventMarks[0].position, other.position);
    model()->deletePoint(RouteElement{4, other.position, 2, other.id});
    EXPECT_EQ(edited().waypoints[2].eventMarks.size(), 1u);

    // Deleted on the chart: gone from the table, the chart and the database.
    EXPECT_TRUE(model()->deletePoint(RouteElement{4, dragged, 1, mark.id}));
    EXPECT_EQ(marks->rowCount(), 0);
    EXPECT_TRUE(edited().waypoints[1].eventMarks.empty());
    EXPECT_TRUE(builder()->route().waypoints[1].eventMarks.empty());
    ASSERT_TRUE(inDatabase("EditableRoute_handoff", &inDb));
    EXPECT_TRUE(inDb.waypoints[1].eventMarks.empty());

    // A refused cancel keeps the table on the route; the save then ends it, with the marks kept.
    model()->startEventMarkEdit(2);
    engine()->setRefusesCancelRouteEdit(true);
    model()->btnCancelEditRouteClicked();
    ASSERT_TRUE(model()->isEditing());
    EXPECT_EQ(marks->rowCount(), 1);
    engine()->setRefusesCancelRouteEdit(false);
    model()->btnSaveEditRouteClicked();
    ASSERT_FALSE(model()->isEditing());
    EXPECT_EQ(marks->rowCount(), 0);
    EXPECT_FALSE(marks->createEventPoint(kOpenWater));
    model()->stopEventMarkEdit();
    Route saved;
    ASSERT_TRUE(inDatabase("handoff", &saved));
    ASSERT_EQ(saved.waypoints.size(), 4u);
    EXPECT_TRUE(saved.waypoints[1].eventMarks.empty());
    ASSERT_EQ(saved.waypoints[2].eventMarks.size(), 1u);
    EXPECT_EQ(saved.waypoints[2].eventMarks[0].description, L"Call the pilot");
    ASSERT_TRUE(store()->deleteRoute("handoff"));
}

// A mark added on the chart, typed into or deleted on the page is stored at once, so that an
// edit interrupted by a crash reopens with it.
TEST_F(RoutesEditModelTest, EventMarksAreStoredAsTheyAreEdited)
{
    open(stored(routeOf(L"kept-marks", 3)));
    const QString uid = QString::fromStdWString(edited().uid);
    auto* marks = model()->eventModel();
    ASSERT_NE(marks, nullptr);
    model()->startEventMarkEdit(1);
    // Adds an event mark, since the marks of waypoint 1 are being edited. The database is read
    // straight after this call and after the two edits below, with no save and no wait between, so
    // each change has to be written within the call itself.
    model()->insertWaypoint(1, kOpenWater.atDistanceAndAzimuth(300, 90));
    ASSERT_EQ(marks->rowCount(), 1);
    Route inDb;
    ASSERT_TRUE(inDatabase(uid, &inDb));
    ASSERT_EQ(inDb.waypoints.size(), 3u);
    EXPECT_EQ(inDb.waypoints[1].eventMarks.size(), 1u);

    marks->setRouteEventData(0, "descriptionRole", "Call the pilot");
    ASSERT_TRUE(inDatabase(uid, &inDb));
    ASSERT_EQ(inDb.waypoints[1].eventMarks.size(), 1u);
    EXPECT_EQ(inDb.waypoints[1].eventMarks[0].description, L"Call the pilot");

    marks->btnDeletePointsClicked({0});
    ASSERT_TRUE(inDatabase(uid, &inDb));
    EXPECT_TRUE(inDb.waypoints[1].eventMarks.empty());
    model()->stopEventMarkEdit();
    model()->btnCancelEditRouteClicked();
}

TEST_F(RoutesEditModelTest, CentringAndCreatingAtTheChartCentre)
{
    open(stored(routeOf(L"centre", 3)));
    auto scene = app->sdk->scene("main");
    ASSERT_TRUE(scene);
    // Row 2 is the last of three waypoints and 3 is the first index outside, so the two calls test
    // both sides of the limit. The refused one is logged.
    model()->wpCenterMap(2);
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_LT(centre.distanceTo(edited().waypoints[2].position), 1.0);
    model()->wpCenterMap(3);
    EXPECT_TRUE(logged("RoutesEditModel::wpCenterMap error: index is out of range"));

    scene->setSceneCenter(QGeoCoordinate(59.86, 10.70));
    // The new waypoint goes to the end of the route, row 3 here, at the point the scene reports as
    // its centre. Comparing within 1 m allows for the detour through the scene.
    model()->btnCreateWpClicked();
    ASSERT_EQ(model()->rowCount(), 4);
    EXPECT_LT(edited().waypoints[3].position.distanceTo(QGeoCoordinate(59.86, 10.70)), 1.0);
    EXPECT_EQ(builder()->route().waypoints.size(), 4u);
}

// ---------------------------------------------------------------------------------------
// Table edits

TEST_F(RoutesEditModelTest, UnknownRolesAndRowsOutsideTheRouteChangeNothing)
{
    open(stored(routeOf(L"rows", 3)));
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    model()->wpDataNewValue({0, 1, 2}, "noSuchRole", 1.0);
    // Role names are matched with their case: this one differs from turnRadiusRole in its first
    // letter and counts as unknown. No signal and no change may follow.
    model()->wpDataNewValue({0}, "TurnRadiusRole", 1.0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(edited().waypoints[0].turnRadius, 0.0);

    // Rows that do not exist are skipped one by one, so 7 and -1 do not keep row 0 from being
    // changed. The chart gets the new radius too.
    model()->wpDataNewValue({0, 7, -1}, "turnRadiusRole", 0.7);
    EXPECT_EQ(edited().waypoints[0].turnRadius, 0.7);
    EXPECT_EQ(edited().waypoints[1].turnRadius, 0.0);
    EXPECT_EQ(edited().waypoints[2].turnRadius, 0.0);
    EXPECT_EQ(builder()->route().waypoints[0].turnRadius, 0.7);
    // This role returns a list: the radius comes first, followed by the flag that
    // getTurnRadiusStatus() reports for the row.
    EXPECT_EQ(cell(0, R::turnRadiusRole).toList().at(0).toDouble(), 0.7);
}

TEST_F(RoutesEditModelTest, CoordinateTextsParseCapAndKeepTheOldValueWhenBad)
{
    open(stored(routeOf(L"texts", 2)));
    struct Case {
        const char* role;
        const char* text;
        double expected; // NaN: unchanged
    };
    // NaN serves as the marker because no valid coordinate equals it. It does not compare equal
    // even to itself, which is why the loop asks isnan().
    const double unchanged = std::nan("");
    const Case cases[] = {
        {"latRole", "95°00.000'N", 90.0},   {"latRole", "45°30.000'S", -45.5}, {"latRole", "45°3x.000'N", unchanged},
        {"lonRole", "190°00.000'E", 180.0}, {"lonRole", "010°15.000'W", -10.25}, {"lonRole", "abc", unchanged},
        // Minutes of 60 or more, and a masked field with a digit cleared, are not read.
        {"latRole", "45°75.000'N", unchanged}, {"latRole", "45°3.000'N", unchanged},
    };
    // The cases run in order on the same waypoint, so the old value is read anew each time.
    // Degrees beyond the range are capped, 95 to 90 and 190 to 180. South and west turn negative:
    // 45°30' S is -(45 + 30/60) = -45.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const bool lat = std::string(c.role) == "latRole";
        const auto value = [lat] {
            const QGeoCoordinate& p = edited().waypoints[1].position;
            return lat ? p.latitude() : p.longitude();
        };
        const double before = value();
        model()->wpDataNewValue({1}, c.role, QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(value(), std::isnan(c.expected) ? before : c.expected);
        idle();
    }
    // The texts after the accepted -45.5 were either for the longitude or rejected, so the cell
    // must still show that latitude.
    EXPECT_EQ(cell(1, R::latRole).toString(), velmora::ecs::ecsUtils::latToStr(-45.5));
}

TEST_F(RoutesEditModelTest, NamesAreNotStoredAndAnUnchangedRadiusResetsNothing)
{
    Route route = routeOf(L"quiet", 2);
    route.waypoints[0].turnRadius = 0.3;
    route.checkStatus = 1;
    open(stored(route));
    model()->wpDataNewValue({0}, "nameRole", "Skarvholmen");
    EXPECT_EQ(edited().waypoints[0].name, L"Skarvholmen");
    Route inDb;
    ASSERT_TRUE(inDatabase("EditableRoute_quiet", &inDb));
    // Renaming changes only the working copy. The name is written along with the next edit that is
    // stored, here the new radius further down.
    EXPECT_EQ(inDb.waypoints[0].name, L"A");

    // Entering the value already there is no change and keeps the check. The step to 0.35 alters
    // the route's geometry and so resets the status to 0.
    model()->wpDataNewValue({0}, "turnRadiusRole", 0.3);
    EXPECT_EQ(edited().checkStatus, 1);
    model()->wpDataNewValue({0}, "turnRadiusRole", 0.35);
    EXPECT_EQ(edited().checkStatus, 0);
    idle();
    ASSERT_TRUE(inDatabase("EditableRoute_quiet", &inDb));
    EXPECT_EQ(inDb.waypoints[0].turnRadius, 0.35);
    EXPECT_EQ(inDb.waypoints[0].name, L"Skarvholmen"); // stored with the radius
    EXPECT_EQ(inDb.checkStatus, 0);
}

// The departure picked for a waypoint becomes whole minutes of stay up to the picked minute.
TEST_F(RoutesEditModelTest, AnEtdBecomesTheStayTime)
{
    Route route = routeOf(L"etd", 3, 1.0);
    route.waypoints[0].plannedSpeed = 12.0; // a 5 min leg
    const int64_t start = QDateTime(QDate(2026, 12, 19), QTime(10, 0, 30), Qt::UTC).toSecsSinceEpoch();
    route.etd = start;
    open(stored(route));
    const int64_t eta = model()->routeWaypointSchedule()->at(1).eta;
    // 1 NM at 12 knots takes 1/12 hour, 300 s, so a start at 10:00:30 gives an arrival at
    // 10:05:30.
    ASSERT_EQ(eta, start + 300); // 10:05:30
    const int64_t pick = QDateTime(QDate(2026, 12, 19), QTime(10, 7, 0), Qt::UTC).toSecsSinceEpoch();
    model()->wpDataNewValue({1}, "EtdRole", static_cast<qulonglong>(pick));
    // Whole minutes are counted from the arrival's minute, 10:05, to the picked 10:07, which makes
    // 120 s and a departure at 10:07:30, inside the picked minute. The plain difference of 90 s
    // cut down to a minute would give 10:06:30 and miss it.
    EXPECT_EQ(edited().waypoints[1].stayTime, 120);
    idle();
    EXPECT_EQ(model()->routeWaypointSchedule()->at(1).etd, start + 300 + 120);

    // A departure before the arrival is no stay at all.
    model()->wpDataNewValue({1}, "EtdRole", static_cast<qulonglong>(start));
    EXPECT_EQ(edited().waypoints[1].stayTime, 0);
    idle();
    // Row 0 sets the route's departure.
    model()->wpDataNewValue({0}, "EtdRole", static_cast<qulonglong>(start + 3600));
    EXPECT_EQ(edited().etd, start + 3600);
    idle();
    // Without a schedule the stay stays.
    model()->wpDataNewValue({1}, "StayTimeRole", 900);
    // A leg at speed 0 has no duration, so the whole schedule becomes empty. With no arrival to
    // measure from, the pick below cannot be turned into a stay, and the 900 s are kept.
    model()->wpDataNewValue({0}, "plannedSpeedRole", 0.0);
    idle();
    ASSERT_TRUE(model()->routeWaypointSchedule()->empty());
    model()->wpDataNewValue({1}, "EtdRole", static_cast<qulonglong>(pick));
    EXPECT_EQ(edited().waypoints[1].stayTime, 900);
    EXPECT_EQ(cell(1, R::EtaRole).toString(), RoutesEditModel::kNoTime);
}

TEST_F(RoutesEditModelTest, DeletingRowsOneAndThreeOfFive)
{
    // The rows refer to the table as it was before the deletion, in any order and with repeats. B
    // and D must go in both cases. Removing row 1 and then row 3 without allowing for the shift
    // would take E, and the repeated 3 must not remove another waypoint.
    for (const QVariantList& rows : {QVariantList{1, 3}, QVariantList{3, 1, 3}}) {
        open(stored(routeOf(L"five", 5)));
        model()->btnDeleteWpClicked(rows);
        ASSERT_EQ(model()->rowCount(), 3);
        EXPECT_EQ(model()->getWpName(0), "A");
        EXPECT_EQ(model()->getWpName(1), "C");
        EXPECT_EQ(model()->getWpName(2), "E");
        const Route drawn = builder()->route();
        ASSERT_EQ(drawn.waypoints.size(), 3u);
        EXPECT_EQ(drawn.waypoints[1].name, L"C");
        idle();
        model()->btnCancelEditRouteClicked();
        ASSERT_TRUE(store()->deleteRoute("five"));
    }
}

TEST_F(RoutesEditModelTest, StatusRulesOfTheTableColours)
{
    Route route = routeOf(L"status", 2);
    // 1852 m is 1 NM, the limit the cross-track widths are measured against. A width equal to it
    // gives status 0 and one larger by a billionth gives 1, so reaching the limit is still
    // accepted. The first argument true asks for port.
    route.checkSettings.minimumDistance = 1852;
    route.waypoints[0].xtdPort = 1.0;
    route.waypoints[0].xtdStbd = 1.0 + 1e-9;
    open(stored(route));
    EXPECT_EQ(model()->getXtdStatus(true, 0), 0);
    EXPECT_EQ(model()->getXtdStatus(false, 0), 1);
    // A row outside the route answers 0, the same as an accepted width, and leaves a log entry as
    // the sign of the wrong index.
    EXPECT_EQ(model()->getXtdStatus(true, 5), 0);
    EXPECT_TRUE(logged("bad index"));

    vessel()->setSetting(VS::TURN_RADIUS, 0.5, false);
    model()->wpDataNewValue({0}, "turnRadiusRole", 0.5);
    // A radius equal to the vessel's setting of 0.5 gives true and 0.6 gives false. The cell
    // carries the same flag as the second item of its list.
    EXPECT_TRUE(model()->getTurnRadiusStatus(0));
    EXPECT_TRUE(cell(0, R::turnRadiusRole).toList().at(1).toBool());
    model()->wpDataNewValue({0}, "turnRadiusRole", 0.6);
    EXPECT_FALSE(model()->getTurnRadiusStatus(0));
    EXPECT_EQ(model()->getWpName(1), "B");
    EXPECT_EQ(model()->getWpName(2), "");
}

TEST_F(RoutesEditModelTest, CheckSettingsAndHazardRows)
{
    open(stored(routeOf(L"settings", 3, 1.0)));
    model()->btnCheckRouteClicked();
    idle();
    ASSERT_EQ(edited().checkStatus, 1);
    EXPECT_EQ(model()->getHazardsWpIndex(), -1);
    model()->btnShowDangersClicked(-1);
    // For three waypoints 3 is the first row outside. Neither it nor -1 may change the chosen row,
    // whether none is chosen yet or, as further down, row 1 already is.
    model()->btnShowDangersClicked(3);
    EXPECT_EQ(model()->getHazardsWpIndex(), -1);
    model()->btnShowDangersClicked(1);
    EXPECT_EQ(model()->getHazardsWpIndex(), 1);
    model()->btnShowDangersClicked(-1);
    EXPECT_EQ(model()->getHazardsWpIndex(), 1);

    EXPECT_TRUE(model()->getOffCheckSettings().isEmpty());
    QVariantMap filters = model()->getRouteCheckSettings();
    EXPECT_EQ(filters.value("CATZOC").toInt(), 0);
    EXPECT_TRUE(filters.value("IS_NEED_BOUY_CHECK").toBool());
    EXPECT_EQ(filters.size(), 24);
    // These four entries are passed as separate arguments below, so they are taken out of the map.
    // Reading the settings back shows three of them joined to the filters again under the same
    // keys.
    filters.remove("CATZOC");
    filters.remove("MINIMUM_DISTANCE");
    filters.remove("SKP");
    filters.remove("IS_NEED_BOUY_CHECK");
    filters.insert("300", false);
    model()->setRouteCheckSettings(40, 250, 12.5, false, filters);
    // The earlier check was made with other settings, so its verdict no longer holds. The status
    // is reset at once, in the working copy, the table and the database.
    EXPECT_EQ(edited().checkStatus, 0);
    EXPECT_EQ(cell(0, R::dangerRole).toInt(), 0);
    const QVariantMap back = model()->getRouteCheckSettings();
    EXPECT_EQ(back.value("CATZOC").toInt(), 40);
    EXPECT_EQ(back.value("MINIMUM_DISTANCE").toInt(), 250);
    EXPECT_EQ(back.value("SKP").toDouble(), 12.5);
    EXPECT_FALSE(back.value("300").toBool());
    EXPECT_TRUE(back.value("100").toBool());
    const QStringList off = model()->getOffCheckSettings();
    // Just the switched-off items are listed: the filter "300" set to false above and the buoy
    // check passed as false.
    ASSERT_EQ(off.size(), 2);
    EXPECT_EQ(off.at(0), velmora::ecs::Routes::getTrStringFromHazard(SAFETY_CONTOUR));
    EXPECT_EQ(off.at(1), "Safe Water Buoys");
    Route inDb;
    ASSERT_TRUE(inDatabase("EditableRoute_settings", &inDb));
    EXPECT_EQ(inDb.checkStatus, 0);
    EXPECT_EQ(inDb.checkSettings.catzoc, 40);
}

// The hazard list is filled from the check result of the row the navigator opens; -1 (the
// page left) and rows without a result leave it as it is. (The row shown is kept from one
// edit to the next, so this follows the test that starts from none.)
TEST_F(RoutesEditModelTest, AWaypointsHazardsFillTheHazardList)
{
    // The leg from the first to the second waypoint passes over the harbour's wreck.
    Route route = routeOf(L"wreck", 0);
    for (const QGeoCoordinate& p : {QGeoCoordinate(59.8350, 10.6560), QGeoCoordinate(59.8510, 10.6560),
                                    QGeoCoordinate(59.8600, 10.6800)}) {
        route.waypoints.push_back(point(p));
    }
    open(stored(route));
    auto* hazards = model()->hazardsModel();
    ASSERT_NE(hazards, nullptr);
    QAbstractItemModelTester hazardsTester(hazards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model()->btnCheckRouteClicked();
    idle();
    ASSERT_EQ(model()->checkResults().size(), 3u);
    int row = -1;
    for (int r = 0; r < 3 && row < 0; ++r) {
        // The row with hazards is searched for and not assumed, so the test does not depend on
        // which end of a leg the check assigns them to. The loop stops at the first hit.
        if (!model()->checkResults()[static_cast<size_t>(r)]->hazards.empty()) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    model()->btnShowDangersClicked(row);
    EXPECT_EQ(model()->getHazardsWpIndex(), row);
    ASSERT_GE(hazards->rowCount(), 1);
    QStringList texts;
    for (int r = 0; r < hazards->rowCount(); ++r) {
        texts << hazards->data(hazards->index(r, 0), velmora::ecs::gui::RouteHazardsModel::nameRole).toString();
    }
    // For a string list, the regular expression has to match a whole entry, so the word needs .*
    // on both sides. If nothing fits, the failure prints the texts that were found.
    const int wreck = texts.indexOf(QRegularExpression(".*Wreck.*"));
    ASSERT_GE(wreck, 0) << texts.join(" | ").toStdString();
    EXPECT_TRUE(hazards->data(hazards->index(wreck, 0), velmora::ecs::gui::RouteHazardsModel::coordRole).toBool());

    const int shown = hazards->rowCount();
    // Counting resets from here on shows that the list is left alone altogether. Equal row counts
    // would not reveal a list cleared and filled again with the same rows.
    QSignalSpy resets(hazards, &QAbstractItemModel::modelReset);
    model()->btnShowDangersClicked(-1);
    EXPECT_EQ(model()->getHazardsWpIndex(), row);
    EXPECT_EQ(hazards->rowCount(), shown);
    // A changed route has no results any more.
    model()->wpDataNewValue({2}, "turnRadiusRole", 0.3);
    idle();
    ASSERT_TRUE(model()->checkResults().empty());
    model()->btnShowDangersClicked(0);
    EXPECT_EQ(model()->getHazardsWpIndex(), row);
    EXPECT_EQ(hazards->rowCount(), shown);
    EXPECT_EQ(resets.count(), 0);
}

// ---------------------------------------------------------------------------------------
// Jobs and the GUI thread

// The check, cross-track and schedule jobs run while the table is read and edited: only the
// newest result of each kind lands, on the GUI thread, and the table stays whole.
TEST_F(RoutesEditModelTest, JobsRunWhileTheTableIsReadAndEdited)
{
    open(stored(routeOf(L"jobs", 30, 0.5, kNow.toSecsSinceEpoch())));
    const QHash<int, QByteArray> roles = model()->roleNames();
    // Each round starts the three jobs without waiting for those of the previous round, so many of
    // them are overtaken. No jobs may be awaited inside the loop, or the overlap under test would
    // be lost.
    for (int round = 0; round < 20; ++round) {
        model()->calculateXTD();
        model()->btnCheckRouteClicked();
        model()->calculateEditableRoute();
        // The values are not compared. Reading each role of each row while jobs are under way is
        // the test itself, as it would meet data being replaced from another thread.
        for (int row = 0; row < model()->rowCount(); ++row) {
            for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
                cell(row, it.key());
            }
        }
        model()->wpDataNewValue({round % 30}, "StayTimeRole", 60 * round);
        model()->wpDataNewValue({(round + 1) % 30}, "nameRole", QString("N%1").arg(round));
        // Gives finished jobs the chance to land between two rounds, so results also arrive in the
        // middle of the editing and not just at the end.
        QCoreApplication::processEvents();
    }
    idle();
    EXPECT_EQ(model()->routeWaypointSchedule()->size(), 30u);
    EXPECT_EQ(model()->checkResults().size(), 30u);
    // Round 19 was the last to set a stay, in row 19, so 1140 s must survive. A job that wrote an
    // older copy of the route back would lose it.
    EXPECT_EQ(edited().waypoints[19].stayTime, 60 * 19);
    const auto& schedule = *model()->routeWaypointSchedule();
    // Starts at row 1 because the first waypoint has no arrival: its eta is 0 and its etd is the
    // route's departure, so the sum does not hold there.
    for (size_t i = 1; i < schedule.size(); ++i) {
        EXPECT_EQ(schedule[i].etd, schedule[i].eta + edited().waypoints[i].stayTime) << i;
    }
}

// An editor that goes while its jobs are still queued waits for them; what they post back is
// dropped with it.
TEST_F(RoutesEditModelTest, AnEditorDestroyedWithJobsQueuedDropsTheirResults)
{
    // Keeps the suite's editor occupied with its own route. A route is ignored while another is
    // edited, so model() does not take up the second editor's copy when that appears in the store.
    open(stored(routeOf(L"kept", 2)));
    auto* other = new RoutesEditModel;
    other->initialize();
    other->setEditRoute(std::make_shared<Route>(routeOf(L"solo", 40, 0.5, kNow.toSecsSinceEpoch())));
    ASSERT_TRUE(other->isEditing());
    for (int i = 0; i < 10; ++i) {
        other->calculateXTD();
        other->btnCheckRouteClicked();
        other->calculateEditableRoute();
    }
    // Destroyed without a save or cancel, with requests just issued and no wait before it.
    // Handling the events afterwards would reveal a result still aimed at the deleted object.
    delete other;
    QCoreApplication::processEvents();
    // The second editor's working copy stays in the store, because nothing ended that edit. It is
    // removed by hand so that it is not found later as an interrupted one.
    ASSERT_TRUE(store()->deleteRoute("EditableRoute_solo"));
    EXPECT_EQ(edited().uid, L"EditableRoute_kept");
    EXPECT_EQ(model()->rowCount(), 2);
}

// ---------------------------------------------------------------------------------------
// Length and schedule

TEST_F(RoutesEditModelTest, LengthAndSchedule)
{
    const int64_t t = kNow.toSecsSinceEpoch();
    struct Case {
        const char* name;
        int waypoints;
        int64_t etd;
        double speed;
        std::vector<WaypointSchedule> expected;
    };
    // The first waypoint has eta 0 and leaves at the route's departure, without its own stay. In
    // the third case 10 NM at 10 knots gives t + 3600, and the stay of 600 s gives t + 4200. A
    // missing departure or a zero speed on one leg empties the whole schedule.
    const Case cases[] = {
        {"one waypoint", 1, t, 10.0, {{0, t}}},
        {"no departure", 2, 0, 10.0, {}},
        {"ten miles at ten knots", 2, t, 10.0, {{0, t}, {t + 3600, t + 4200}}},
        {"a zero speed", 3, t, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Route route = routeOf(L"schedule", c.waypoints, 10.0, c.etd);
        for (Waypoint& wp : route.waypoints) {
            wp.stayTime = 600;
        }
        route.waypoints[0].plannedSpeed = 10.0;
        if (route.waypoints.size() > 2) {
            route.waypoints[1].plannedSpeed = c.speed;
        }
        open(stored(route));
        const auto& schedule = *model()->routeWaypointSchedule();
        ASSERT_EQ(schedule.size(), c.expected.size());
        for (size_t i = 0; i < schedule.size(); ++i) {
            EXPECT_EQ(schedule[i].eta, c.expected[i].eta) << i;
            EXPECT_EQ(schedule[i].etd, c.expected[i].etd) << i;
        }
        // The length needs neither a departure nor speeds, so it is right even where the schedule
        // is empty: 0 for one waypoint, 10 for two, 20 for three.
        EXPECT_NEAR(model()->fullDistance(), 10.0 * (c.waypoints - 1), 1e-6);
        EXPECT_EQ(cell(0, R::EtaRole).toString(), RoutesEditModel::kNoTime);
        if (schedule.size() == 2) {
            // The cell shows the time in the local zone, so the expected text is built without a
            // UTC argument; fixing it to UTC would fail on machines in other zones.
            EXPECT_EQ(cell(0, R::EtdRole).toString(), QDateTime::fromSecsSinceEpoch(t).toString("dd.MM.yyyy hh:mm"));
            // The schedule does hold a departure for the last waypoint, t + 4200, but the table
            // shows none there, as no leg leaves it.
            EXPECT_EQ(cell(1, R::EtdRole).toString(), RoutesEditModel::kNoTime);
            EXPECT_EQ(model()->getEtaSeconds(1), t + 3600);
        }
        model()->btnCancelEditRouteClicked();
        ASSERT_TRUE(store()->deleteRoute("schedule"));
    }
}

// ---------------------------------------------------------------------------------------
// Cross-track limits

TEST(RoutesEditAccuracy, ZoneOfConfidenceIndexToAccuracy)
{
    // The second argument, 77 here, is the fallback: it comes back for 3, 6 and 10, while 0, 1 and
    // 2 have fixed accuracies. An index of -1 gives 1000 whatever the fallback.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 5}, {2, 20}, {3, 77}, {6, 77}, {10, 77}, {-1, 1000}};
    for (const auto& [index, accuracy] : cases) {
        EXPECT_EQ(RoutesEditModel::accuracyForCatzoc(index, 77), accuracy) << index;
    }
}

TEST_F(RoutesEditModelTest, CrossTrackLimitsFromTheManoeuvreZone)
{
    auto ownShip = app->sdk->sdkManager()->ownShipManager()->object(0);
    ASSERT_TRUE(ownShip);
    // Setting these attributes to zero takes the own ship out of the sum, so the expected limits
    // depend on the route's setting alone.
    for (int code : {52030, 52031, 52032, 52033}) {
        ownShip->setAttribute(code, 0.0);
    }
    // The old value is kept and put back at the end, since the settings are shared with the tests
    // that follow.
    const QVariant drift = vessel()->getSetting(VS::MAX_DRIFT_ANGLE);
    vessel()->setSetting(VS::MAX_DRIFT_ANGLE, 0.0, false);

    // No zone of confidence along the legs: the route's own 1852 m; no speed, no ship, no RMS.
    Route route = routeOf(L"xtd", 3);
    for (Waypoint& wp : route.waypoints) {
        wp.plannedSpeed = 0.0;
        wp.xtdPort = 0.3;
        wp.xtdStbd = 0.3;
    }
    route.checkSettings.catzoc = 1852;
    route.checkStatus = 1;
    open(stored(route));
    model()->calculateXTD();
    EXPECT_TRUE(model()->isBusy());
    idle();
    for (int row : {0, 1}) {
        // The route's 1852 m is 1 NM, and half of it is expected on either side. The start value
        // of 0.3 differs, so the result must have been computed and written.
        EXPECT_NEAR(edited().waypoints[row].xtdPort, 0.5, 1e-12) << row;
        EXPECT_NEAR(edited().waypoints[row].xtdStbd, 0.5, 1e-12) << row;
        EXPECT_NEAR(cell(row, R::devPortRole).toDouble(), 0.5, 1e-12);
    }
    // The limits belong to the leg that leaves a waypoint. None leaves the last one, so it keeps
    // its 0.3.
    EXPECT_EQ(edited().waypoints[2].xtdPort, 0.3);
    EXPECT_EQ(edited().waypoints[2].xtdStbd, 0.3);
    EXPECT_EQ(edited().checkStatus, 0);
    const auto updates = builder()->updates();
    // Two legs with two limits each make the last four updates. The order of the two codes is the
    // reverse of the one used on insertion.
    ASSERT_GE(updates.size(), 4u);
    EXPECT_EQ(updates[updates.size() - 4].code, 50711);
    EXPECT_EQ(updates[updates.size() - 3].code, 50712);
    EXPECT_NEAR(builder()->route().waypoints[1].xtdPort, 0.5, 1e-12);

    // The same inputs again: nothing changes, so the check stands.
    edited().checkStatus = 1;
    model()->calculateXTD();
    idle();
    EXPECT_EQ(edited().checkStatus, 1);

    // Without the ground-check manager no leg changes and the job still ends.
    app->sdk->sdkManager()->setManagerAvailable("GroundCheckManager", false);
    // A value the job would replace with 0.5 if it could compute. Finding 0.2 afterwards shows
    // that the leg was left alone, and idle() returning shows that the job still ended.
    model()->wpDataNewValue({0}, "devPortRole", 0.2);
    idle();
    model()->calculateXTD();
    idle();
    EXPECT_TRUE(logged("gc is nullptr"));
    EXPECT_EQ(edited().waypoints[0].xtdPort, 0.2);
    app->sdk->sdkManager()->setManagerAvailable("GroundCheckManager", true);
    vessel()->setSetting(VS::MAX_DRIFT_ANGLE, drift, false);
}

TEST_F(RoutesEditModelTest, WorstZoneOfConfidenceAlongALeg)
{
    const auto sdk = app->sdk->sdkManager();
    auto* manager = sdk->groundCheckManager().get();
    const auto leg = [](double lat1, double lat2) {
        return std::make_pair(point(QGeoCoordinate(lat1, 10.7)), point(QGeoCoordinate(lat2, 10.7)));
    };
    const auto inCatzoc2 = leg(59.83, 59.88);
    // A higher number means a worse zone, and the worst met along the leg is returned: 2 within
    // one zone, 3 when the leg runs on into a poorer one, 6 when it leaves the zones to the south.
    // Without a manager the answer is 10, with a log entry.
    EXPECT_EQ(RoutesEditModel::getLegCatzoc(*sdk, inCatzoc2.first, inCatzoc2.second, manager), 2);
    const auto across = leg(59.85, 59.95);
    EXPECT_EQ(RoutesEditModel::getLegCatzoc(*sdk, across.first, across.second, manager), 3);
    const auto leaving = leg(59.85, 59.70);
    EXPECT_EQ(RoutesEditModel::getLegCatzoc(*sdk, leaving.first, leaving.second, manager), 6);
    EXPECT_EQ(RoutesEditModel::getLegCatzoc(*sdk, across.first, across.second, nullptr), 10);
    EXPECT_TRUE(logged("gc manager nullptr"));
}

// ---------------------------------------------------------------------------------------
// Leg samples against GeographicLib's own tools

std::vector<double> solve(const QString& program, const QStringList& arguments, const QString& input)
{
    // Runs a command-line program on one line of input and returns the numbers it prints. If the
    // program cannot be started, the result is empty, so callers check the size before they index.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        return {};
    }
    process.write(input.toUtf8());
    // Signals the end of the input. Without it the program would go on waiting for another line,
    // and the wait below would run into its 60 s limit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    std::vector<double> values;
    for (const QString& field : QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts)) {
        // The last field still carries the line break, which is trimmed before the conversion.
        // Text that is not a number becomes 0.
        values.push_back(field.trimmed().toDouble());
    }
    return values;
}

TEST(RoutesEditLegSamples, NineSamplesLieOnLongGreatCircleAndRhumbLineLegs)
{
    platform::SdkManagerStandIn sdk(std::make_shared<platform::SdkCallLog>(), {});
    struct Case {
        const char* program;
        int legGeometry;
    };
    // Each line type is paired with the tool that solves it: geometry 1 is the great circle and 0
    // the rhumb line. On legs this long the two paths lie far apart, so a mix-up cannot stay
    // within the tolerance.
    for (const Case& c : {Case{"GeodSolve", 1}, Case{"RhumbSolve", 0}}) {
        SCOPED_TRACE(c.program);
        const QString program = QString::fromLatin1(c.program);
        // The far end 3000 NM away at 60 degrees, by the tool itself.
        const double distanceM = 3000.0 * kMetresPerNm;
        // The input is latitude, longitude, azimuth and distance in metres, 5556000 here. The
        // first two numbers printed are the end point's latitude and longitude, asked for with
        // many decimals so that rounding does not use up the 1 m tolerance.
        const std::vector<double> end = solve(program, {"-p", "9"}, QString("10 -30 60 %1\n").arg(distanceM, 0, 'f', 3));
        ASSERT_GE(end.size(), 2u) << "is geographiclib-tools installed?";
        Waypoint from = point(QGeoCoordinate(10.0, -30.0));
        Waypoint to = point(QGeoCoordinate(end[0], end[1]));
        from.legGeometry = c.legGeometry;
        std::vector<QGeoCoordinate> points;
        ASSERT_TRUE(RoutesEditModel::getLegGeometry(sdk, from, to, points));
        // Both ends plus nine samples between them, evenly spaced at a tenth of the leg, 300 NM.
        // The ends must be the waypoints' own positions exactly, while sample k is compared with
        // the tool's point at k tenths of the distance.
        ASSERT_EQ(points.size(), 11u);
        EXPECT_EQ(points.front(), from.position);
        EXPECT_EQ(points.back(), to.position);
        for (int k = 1; k <= 9; ++k) {
            const std::vector<double> ref =
                solve(program, {"-p", "9"}, QString("10 -30 60 %1\n").arg(distanceM * k / 10.0, 0, 'f', 3));
            ASSERT_GE(ref.size(), 2u);
            const QGeoCoordinate expected(ref[0], ref[1]);
            EXPECT_LT(points[k].distanceTo(expected), 1.0) << k;
        }
    }
}

// The page leaves for the route table before it saves or cancels; when the chart engine keeps
// the edit, the planning page must come back with a message, or nothing could end the edit.
TEST_F(RoutesEditModelTest, ARefusedEndOfEditingBringsThePlanningPageBack)
{
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving);
        open(stored(routeOf(L"back", 2)));
        engine()->setRefusesCancelRouteEdit(true);
        QSignalSpy info(list(), &RoutesListModel::showInfo);
        // Imitates the page, which has already left for the table. A mode of 1 afterwards can thus
        // come only from the editor bringing the planning page back.
        list()->setWidgetMode(0);
        if (saving) {
            model()->btnSaveEditRouteClicked();
        } else {
            model()->btnCancelEditRouteClicked();
        }
        EXPECT_TRUE(model()->isEditing());
        EXPECT_EQ(list()->getWidgetMode(), 1);
        ASSERT_EQ(info.count(), 1);
        EXPECT_EQ(info.at(0).at(0).toString(), "Failed to end route editing");

        engine()->setRefusesCancelRouteEdit(false);
        // Ends the edit in both passes, also after the refused save, which shows that the refusal
        // left the editor able to finish by either way. The loop needs this before it opens the
        // same uid again.
        model()->btnCancelEditRouteClicked();
        EXPECT_FALSE(model()->isEditing());
        EXPECT_EQ(list()->getWidgetMode(), 0);
        ASSERT_TRUE(store()->deleteRoute("back"));
    }
}

// A change while the check runs makes its verdict stale: the store has already been told the
// check's status, and the route must still end up unchecked, in memory and in the database.
TEST_F(RoutesEditModelTest, ACheckOvertakenByAChangeLeavesTheRouteUnchecked)
{
    open(stored(routeOf(L"stale", 3)));
    model()->btnCheckRouteClicked();
    idle();
    ASSERT_EQ(edited().checkStatus, 1);
    ASSERT_EQ(model()->checkResults().size(), 3u);

    model()->btnCheckRouteClicked();
    // Comes directly after the check is started, without handling events in between, so the
    // check's result cannot have landed yet. When it does arrive, the route has changed and the
    // verdict must not be taken over.
    model()->setRouteCheckSettings(0, 50, 0.0, true, model()->getRouteCheckSettings());
    idle();
    EXPECT_EQ(edited().checkStatus, 0);
    EXPECT_TRUE(model()->checkResults().empty());
    EXPECT_EQ(cell(0, R::dangerRole).toInt(), 0);
    Route inDb;
    ASSERT_TRUE(inDatabase("EditableRoute_stale", &inDb));
    EXPECT_EQ(inDb.checkStatus, 0);

    // A check overtaken by a newer check only: the newer verdict stands.
    model()->btnCheckRouteClicked();
    // Nothing changes between the two requests, so the status must end at 1. Resetting it whenever
    // a check is overtaken would leave a checked route looking unchecked.
    model()->btnCheckRouteClicked();
    idle();
    EXPECT_EQ(edited().checkStatus, 1);
    EXPECT_EQ(model()->checkResults().size(), 3u);
    ASSERT_TRUE(inDatabase("EditableRoute_stale", &inDb));
    EXPECT_EQ(inDb.checkStatus, 1);
}

// Times after January 2038 do not fit 32 bits.
TEST_F(RoutesEditModelTest, TimesAfter2038KeepTheirSixtyFourBits)
{
    Route route = routeOf(L"late", 3, 1.0);
    route.waypoints[0].plannedSpeed = 12.0; // a 5 min leg
    const int64_t start = QDateTime(QDate(2040, 3, 1), QTime(10, 0, 30), Qt::UTC).toSecsSinceEpoch();
    // Guards the test's own date: 2^31 seconds is where a signed 32-bit count overflows, and an
    // earlier date would pass without proving anything.
    ASSERT_GT(start, int64_t{1} << 31);
    route.etd = start;
    open(stored(route));
    EXPECT_EQ(model()->getEtaSeconds(1), start + 300);
    const int64_t pick = QDateTime(QDate(2040, 3, 1), QTime(10, 7, 0), Qt::UTC).toSecsSinceEpoch();
    // The time goes in as a 64-bit value, as the arrival does when it comes out. The clock times
    // match those of the stay test above, so the expected 120 s has the same derivation: from
    // minute 10:05 to 10:07.
    model()->wpDataNewValue({1}, "EtdRole", static_cast<qulonglong>(pick));
    EXPECT_EQ(edited().waypoints[1].stayTime, 120);
    idle();
    EXPECT_EQ(model()->routeWaypointSchedule()->at(1).etd, start + 300 + 120);
    EXPECT_EQ(model()->getEtaSeconds(2), model()->routeWaypointSchedule()->at(2).eta);
}

// The text a cell shows for the position, sent back unchanged, moves nothing: not the
// waypoint, not the builder, and the route keeps its check. Positions off the table's
// resolution show floored; a typed position one binary step short shows as typed.
TEST_F(RoutesEditModelTest, AnUnchangedCoordinateTextDoesNotMoveTheBuilder)
{
    struct Case {
        QGeoCoordinate at;
        const char* role;
        const char* text;
        bool moves;
    };
    const QGeoCoordinate typed(59.8, 10.6); // 59°48.000'N 010°36.000'E
    // The minutes are 48.07407 and 42.05926, and the cells show 48.074 and 42.059. Sending these
    // back would shift the waypoint by the lost digits if the text were simply parsed and applied.
    const QGeoCoordinate offGrid(59.80123456789, 10.70098765432);
    // The nearest doubles below 59.8 and 10.7. Their minutes can fall a hair under 48 and 42,
    // where plain flooring would show 47.999 and 41.999, and the typed text would seem to have
    // changed.
    const QGeoCoordinate stepShort(std::nextafter(59.8, 0.0), std::nextafter(10.7, 0.0));
    const Case cases[] = {
        {typed, "latRole", "59°48.000'N", false},
        {typed, "lonRole", "010°36.000'E", false},
        {typed, "latRole", "5x°48.000'N", true},
        {typed, "latRole", "59°49.000'N", true},
        {offGrid, "latRole", "59°48.074'N", false},
        {offGrid, "lonRole", "010°42.059'E", false},
        {offGrid, "latRole", "59°48.075'N", true},
        {stepShort, "latRole", "59°48.000'N", false},
        {stepShort, "lonRole", "010°42.000'E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Route route = routeOf(L"still", 2);
        route.waypoints[0].position = c.at;
        route.checkStatus = 1;
        open(stored(route));
        ASSERT_TRUE(builder());
        // The builder's selected point starts out invalid after opening. Its becoming valid is
        // used below as the sign that an edit reached the builder.
        ASSERT_FALSE(builder()->selectedPoint().isValid());
        const QString shown = model()->data(model()->index(0, 0), QString(c.role) == "latRole"
                                                                     ? RoutesEditModel::latRole
                                                                     : RoutesEditModel::lonRole)
                                  .toString();
        EXPECT_EQ(shown == QString::fromUtf8(c.text), !c.moves) << shown.toStdString();
        model()->wpDataNewValue({0}, c.role, QString::fromUtf8(c.text));
        // Whether the text differs from the shown one decides if the builder is addressed. This
        // includes the unreadable "5x" text: it differs, so the builder's point is selected,
        // although such a text leaves the latitude at its old value.
        EXPECT_EQ(builder()->selectedPoint().isValid(), c.moves);
        if (!c.moves) {
            EXPECT_EQ(edited().waypoints[0].position, c.at);
            EXPECT_EQ(edited().checkStatus, 1);
        }
        idle();
        model()->btnCancelEditRouteClicked();
        ASSERT_TRUE(store()->deleteRoute("still"));
    }
}

// With the pool held to one thread behind a blocked job, two schedule requests wait in order:
// the older one's result is dropped, and only the newer one lands.
TEST_F(RoutesEditModelTest, OnlyTheNewerOfTwoQueuedSchedulesLands)
{
    open(stored(routeOf(L"queued", 3, 1.0, kNow.toSecsSinceEpoch())));
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its size is noted here and restored once the
    // jobs are done.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocking;
    // Occupies the single thread until it is released. The future is captured by value, so the job
    // holds its own share of it. The promise is captured by reference and stays valid because the
    // test waits for it before going on.
    pool->start([released, &blocking] {
        blocking.set_value();
        released.wait();
    });
    // Returns once the job is really running. Without this, the schedule requests could start
    // before the thread is blocked, and the older result could land legitimately.
    blocking.get_future().wait();

    model()->wpDataNewValue({1}, "StayTimeRole", 600);
    model()->wpDataNewValue({1}, "StayTimeRole", 1200);
    // Created after the two edits, so the signals they emit themselves are not counted; what
    // remains is what the jobs cause when they land.
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    // Has to come before idle(), because the schedule jobs cannot start while the thread is held
    // and the model would stay busy.
    release.set_value();
    idle();
    pool->setMaxThreadCount(threads);

    int landed = 0;
    for (const QList<QVariant>& change : changes) {
        // A change that names the arrival role is how a landed schedule shows itself. One such
        // signal means that the older result was dropped without touching the table.
        if (change.at(2).value<QVector<int>>().contains(R::EtaRole)) {
            ++landed;
        }
    }
    EXPECT_EQ(landed, 1);
    const auto& schedule = *model()->routeWaypointSchedule();
    ASSERT_EQ(schedule.size(), 3u);
    // The newer stay of 1200 s has to be in the schedule; 600 would mean that the older request
    // had won.
    EXPECT_EQ(schedule[1].etd, schedule[1].eta + 1200);
}

// Failures the operations report, and only those: without a working copy the table's buttons
// do nothing quietly, and the cross-track job without the chart engine ends quietly.
TEST_F(RoutesEditModelTest, OnlyTheNamedFailuresAreLogged)
{
    ASSERT_FALSE(model()->isEditing());
    model()->wpDataNewValue({0}, "nameRole", "X");
    model()->btnDeleteWpClicked({0});
    model()->btnCheckRouteClicked();
    EXPECT_FALSE(logged("route is nullptr"));

    open(stored(routeOf(L"quietlog", 2)));
    app->logger->clear();
    // The index is valid for two waypoints and the position is not, so just the position may be
    // reported. The next call reverses this with a valid position and a bad index.
    model()->insertWaypoint(1, QGeoCoordinate());
    EXPECT_TRUE(logged("invalid position"));
    EXPECT_FALSE(logged("bad index"));
    model()->insertWaypoint(5, kOpenWater);
    EXPECT_TRUE(logged("bad index"));
    EXPECT_EQ(model()->rowCount(), 2);

    app->logger->clear();
    App::GetInstance()->setSdkManager({});
    model()->calculateXTD();
    idle();
    // Put back before the expectations and before TearDown, which still has to cancel the edit
    // through the engine. The wait above comes first, so the job has ended while the manager was
    // absent.
    App::GetInstance()->setSdkManager(app->sdk->getSdkManager());
    EXPECT_FALSE(logged("sdk manager is nullptr"));
    EXPECT_FALSE(logged("gc is nullptr"));
}

} // namespace
