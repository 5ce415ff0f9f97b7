/*
 * Checks the table model that lists routes, inside a running application whose routes database is
 * seeded with two routes before the start. The first four tests call the static distance and
 * arrival calculation directly and need no application. The fixture tests share one application,
 * so a route added by one test is still listed in the next unless it was deleted, and rows shift;
 * rows are therefore looked up by uid. A typical test puts a route into the store, waits until its
 * row and computed distance appear, triggers a model action and reads back roles, signals, log
 * texts or the stored route.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <set>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Other/commonmodel.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Voyage/Routes.h"
#include "Voyage/VoyageProcessor.h"
#include "managers/RoutesManagerStandIn.h"
#include "scene/SdkScene.h"
#include "utils/ecsUtils.h"

using velmora::ecs::App;
using velmora::ecs::gui::RoutesListModel;
using ES = velmora::ecs::settings::EcsSettings;
using Roles = RoutesListModel::Roles;
using velmora::ecs::RouteSP;

namespace {

constexpr double kMetresPerNm = 1852.0;
// First waypoint of every route built here. The activation test puts the own ship on it, and the
// chart test expects the view to be centred on it.
const QGeoCoordinate kStart(59.80, 10.60);

// The default speed of 10 knots keeps the expected times simple: a leg of 10 nautical miles takes
// 3600 s, one of 5 takes 1800 s.
Waypoint point(const QGeoCoordinate& p, double speed = 10.0, int stay = 0, const std::wstring& name = L"wp")
{
    Waypoint waypoint;
    waypoint.position = p;
    waypoint.plannedSpeed = speed;
    waypoint.stayTime = stay;
    waypoint.name = name;
    return waypoint;
}

// Waypoints `legsNm` apart, each leg turned 90 degrees from the last; legs are spherical, as
// the table measures them.
Route routeWithLegs(const std::wstring& uid, const std::vector<double>& legsNm, int64_t etd = 0)
{
    Route route;
    route.uid = uid;
    route.name = L"route_" + uid;
    QGeoCoordinate p = kStart;
    route.waypoints.push_back(point(p));
    double azimuth = 0.0;
    // The first leg runs north, the second east, and so on. No legs give a route of one waypoint;
    // a leg of length 0 gives two waypoints at the same place.
    for (double leg : legsNm) {
        p = p.atDistanceAndAzimuth(leg * kMetresPerNm, azimuth);
        azimuth += 90.0;
        route.waypoints.push_back(point(p));
    }
    route.etd = etd;
    return route;
}

// Holds one application for the whole suite, since the state is static and set up once. Tests must
// put back what they change in settings, voyage or widget mode, because the next test sees the
// same model.
class RoutesListModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = ecs_test::FakeRoutesDb::create();
        // 10 and 5 nautical miles at 10 knots take 3600 + 1800 = 5400 s, the arrival offset that
        // later tests expect for this route.
        Route first = routeWithLegs(L"seed1", {10.0, 5.0}, 1700000000);
        first.timeChanged = 1700000000;
        first.version = 3;
        db->seed(first);
        // Has no departure and no change time, so the tests can also see the placeholder texts.
        db->seed(routeWithLegs(L"seed2", {1.0}));
        road = new ecs_test::SensorRoad;
        // The database is handed over before the start, so that the seeded routes are there when
        // the application loads its list.
        App::GetInstance()->setRoutesDatabaseManager(db);
        road->app.start([] {
            auto* gui = App::GetInstance()->GetGui();
            // Two rows alone are not enough: distances are filled in after the rows appear, and
            // tests that read them at once would see 0.
            return gui != nullptr && gui->m_routesListModel != nullptr && gui->m_routesListModel->rowCount() == 2 &&
                   value(L"seed1", Roles::DistanceRole).toDouble() > 0.0 &&
                   value(L"seed2", Roles::DistanceRole).toDouble() > 0.0;
        });
        // Attached once the seeded rows are complete. From here on it checks the model's signals
        // and indexes during every change, and in fatal mode an inconsistency aborts the whole
        // run.
        tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    static void TearDownTestSuite()
    {
        // The tester listens to the model, so it goes before the application that the model
        // belongs to.
        delete tester;
        tester = nullptr;
        delete road;
        road = nullptr;
        db.reset();
    }
    // Empties the log, so that logged() finds messages of the current test and not of an earlier
    // one.
    void SetUp() override { road->app.logger->clear(); }

    static RoutesListModel* model() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static velmora::ecs::Routes* store() { return App::GetInstance()->GetRoutes(); }
    static bool logged(const std::string& text) { return road->app.logger->contains(text); }
    // Linear search by uid, -1 if the route is not listed. The result holds until the next
    // insertion or removal, so callers that wait or add routes ask again.
    static int rowOf(const std::wstring& uid)
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->data(model()->index(row, 0), Roles::UidRole).toString() == QString::fromStdWString(uid)) {
                return row;
            }
        }
        return -1;
    }
    static QVariant value(const std::wstring& uid, int role)
    {
        const int row = rowOf(uid);
        // For an unlisted route the invalid variant converts to 0.0 or an empty text, so wait
        // conditions built on it simply stay false until the row exists.
        return row < 0 ? QVariant() : model()->data(model()->index(row, 0), role);
    }
    // Added to the store and listed, with its distance computed.
    static int add(const Route& route)
    {
        // The store gets its own copy; what happens to that object does not reach the caller's
        // route.
        const auto shared = std::make_shared<Route>(route);
        EXPECT_TRUE(store()->addRoute(shared));
        const bool listed = ecs_test::waitUntil([&route] {
            const int row = rowOf(route.uid);
            // A route with fewer than two waypoints keeps distance 0, so for it the row alone has
            // to do; waiting for a positive distance would run into the timeout.
            return row >= 0 && (route.waypoints.size() < 2 || value(route.uid, Roles::DistanceRole).toDouble() > 0.0);
        });
        EXPECT_TRUE(listed);
        // Runs what is still queued before the row number is read for the caller.
        QCoreApplication::processEvents();
        return rowOf(route.uid);
    }
    // In the date format of the user's setting.
    static QString timeText(int64_t secs, QString format = QString())
    {
        // A test that changes the setting passes the expected format itself, so that it does not
        // compare the setting with itself.
        if (format.isEmpty()) {
            format = App::GetInstance()->GetGui()->m_commonModel->getDateFormat();
        }
        // Local time in whole minutes: two times within the same minute give the same text, so
        // comparisons through this text do not notice differences of a few seconds.
        return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(format + QStringLiteral(" hh:mm"));
    }

    static std::shared_ptr<ecs_test::FakeRoutesDb> db;
    static ecs_test::SensorRoad* road;
    static QAbstractItemModelTester* tester;
};

std::shared_ptr<ecs_test::FakeRoutesDb> RoutesListModelTest::db;
ecs_test::SensorRoad* RoutesListModelTest::road = nullptr;
QAbstractItemModelTester* RoutesListModelTest::tester = nullptr;

// ---------------------------------------------------------------------------------------
// Distance and arrival

TEST(RoutesListDistanceEta, ArrivalCountsLegsAndStaysButNotTheLastStay)
{
    const int64_t t = 1700000000;
    Route route = routeWithLegs(L"x", {10.0, 5.0}, t);
    // The stay is at the middle waypoint, between the two legs, so it delays the arrival.
    route.waypoints[1].stayTime = 600;
    double distance = 0.0;
    int64_t eta = 0;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_NEAR(distance, 15.0, 1e-6);
    // 10 miles at 10 knots are 3600 s, then the stay of 600 s, then 5 miles in 1800 s: 6000 s
    // after departure.
    EXPECT_EQ(eta, t + 3600 + 600 + 1800);
    // A stay at the destination begins after the arrival, so the result remains at 6000 s.
    route.waypoints[2].stayTime = 999;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_EQ(eta, t + 6000);
}

TEST(RoutesListDistanceEta, ZeroSpeedEndsTheWalk)
{
    const int64_t t = 1700000000;
    Route route = routeWithLegs(L"x", {10.0, 5.0}, t);
    double distance = 0.0;
    int64_t eta = 0;
    // A leg is sailed at the speed of the waypoint it starts from. With none at the first waypoint
    // no leg can be timed, and the arrival is 0, meaning unknown, although the route has a
    // departure time. The call still succeeds.
    route.waypoints[0].plannedSpeed = 0.0;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_EQ(eta, 0);
    route.waypoints[0].plannedSpeed = 10.0;
    // Now the first leg counts and the second cannot: the arrival stays at the 3600 s reached so
    // far instead of falling back to 0.
    route.waypoints[1].plannedSpeed = 0.0;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_EQ(eta, t + 3600);
}

TEST(RoutesListDistanceEta, EachLegIsTruncatedToWholeSeconds)
{
    // 400.6 s per leg: 800 when each leg is truncated, 801 when only the sum is.
    const double leg = 400.6 / 3600.0 * 10.0;
    Route route = routeWithLegs(L"x", {leg, leg}, 1000);
    double distance = 0.0;
    int64_t eta = 0;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_EQ(eta, 1000 + 800);
}

TEST(RoutesListDistanceEta, OneWaypointOrNone)
{
    Route route = routeWithLegs(L"x", {}, 1000);
    // Starting from -1 shows that the call really writes both results for a single waypoint, and
    // that 0 is not left over from the initialisation.
    double distance = -1.0;
    int64_t eta = -1;
    ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(eta, 0);
    route.waypoints.clear();
    // Without waypoints the call fails, so callers have to test the return value before they use
    // the two results.
    EXPECT_FALSE(RoutesListModel::computeDistanceEta(route, distance, eta));
}

// ---------------------------------------------------------------------------------------
// Rows

TEST_F(RoutesListModelTest, ListsTheStoredRoutesWithTheirTexts)
{
    EXPECT_EQ(model()->columnCount(), 10);
    EXPECT_EQ(model()->roleNames().size(), 12);
    EXPECT_EQ(value(L"seed1", Roles::NameRole).toString(), "route_seed1");
    EXPECT_NEAR(value(L"seed1", Roles::DistanceRole).toDouble(), 15.0, 1e-6);
    // Departure plus the 5400 s of both legs; no stay is set on this route.
    EXPECT_EQ(value(L"seed1", Roles::EtaRole).toString(), timeText(1700000000 + 5400));
    EXPECT_EQ(value(L"seed1", Roles::EtdRole).toString(), timeText(1700000000));
    EXPECT_EQ(value(L"seed1", Roles::TimeChangedRole).toString(), timeText(1700000000));
    EXPECT_EQ(value(L"seed1", Roles::VersionRole).toInt(), 3);
    EXPECT_EQ(value(L"seed1", Roles::TimeRole).toInt(), 0);
    EXPECT_EQ(value(L"seed1", Roles::FromRole).toString(), "wp");
    EXPECT_FALSE(value(L"seed1", Roles::ShowRole).toBool());
    // ETD 0: no departure and no arrival, but a length.
    EXPECT_EQ(value(L"seed2", Roles::EtdRole).toString(), RoutesListModel::kNoTime);
    EXPECT_EQ(value(L"seed2", Roles::EtaRole).toString(), RoutesListModel::kNoTime);
    EXPECT_NEAR(value(L"seed2", Roles::DistanceRole).toDouble(), 1.0, 1e-6);
    EXPECT_EQ(value(L"seed2", Roles::TimeChangedRole).toString(), "N/D");
    EXPECT_FALSE(model()->data(model()->index(0, 0), Roles::TimeChangedRole + 1).isValid());
    // Row 99 has to lie outside the table. This holds as long as the test runs before the one that
    // loads 300 routes.
    EXPECT_FALSE(model()->data(model()->index(99, 0), Roles::NameRole).isValid());
}

TEST_F(RoutesListModelTest, WaypointTextsOfShortAndUnnamedRoutes)
{
    Route single = routeWithLegs(L"single", {});
    single.waypoints[0].name = L"Buoy";
    add(single);
    EXPECT_EQ(value(L"single", Roles::FromRole).toString(), "Buoy");
    // With one waypoint the start is also the destination, so both texts show the same name.
    EXPECT_EQ(value(L"single", Roles::ToRole).toString(), "Buoy");
    EXPECT_EQ(value(L"single", Roles::DistanceRole).toDouble(), 0.0);
    EXPECT_EQ(value(L"single", Roles::EtaRole).toString(), RoutesListModel::kNoTime);

    Route empty;
    empty.uid = L"empty";
    add(empty);
    // No waypoint means no text at all: the variant is invalid rather than an empty string. The
    // route is listed all the same.
    EXPECT_FALSE(value(L"empty", Roles::FromRole).isValid());
    EXPECT_FALSE(value(L"empty", Roles::ToRole).isValid());
    EXPECT_EQ(value(L"empty", Roles::DistanceRole).toDouble(), 0.0);

    Route unnamed = routeWithLegs(L"unnamed", {1.0});
    // A waypoint without a name is shown by its position, latitude first, with one space between
    // the two.
    unnamed.waypoints[1].name.clear();
    add(unnamed);
    const QGeoCoordinate p = unnamed.waypoints[1].position;
    EXPECT_EQ(value(L"unnamed", Roles::ToRole).toString(),
              velmora::ecs::ecsUtils::latToStr(p.latitude()) + " " + velmora::ecs::ecsUtils::lonToStr(p.longitude()));
}

TEST_F(RoutesListModelTest, RowsKeepTheCreationOrderWithTheNewerAboveEqualOnes)
{
    Route late = routeWithLegs(L"late", {1.0});
    // Rows go upwards in creation time. This value is above those of the other routes in the
    // suite, so the row ends up last although it is added first.
    late.timeCreated = 2000000000;
    add(late);
    add(routeWithLegs(L"older", {1.0}));
    add(routeWithLegs(L"newer", {1.0}));
    // Both have the same default creation time, so the order of adding decides: the one added last
    // stands higher.
    EXPECT_LT(rowOf(L"newer"), rowOf(L"older"));
    EXPECT_EQ(rowOf(L"late"), model()->rowCount() - 1);
}

// An editing copy left in the store opens in the route editor (the planning page) and never
// becomes a row.
TEST_F(RoutesListModelTest, EditingCopiesNeverBecomeRowsAndOpenInTheEditor)
{
    const int rows = model()->rowCount();
    auto* editor = App::GetInstance()->GetGui()->m_routesEditModel;
    ASSERT_NE(editor, nullptr);
    // Added straight to the store, not through add(), which would wait for a row that does not
    // come. Apart from its uid this is an ordinary route of one leg, so the uid is what makes it
    // an editing copy.
    ASSERT_TRUE(store()->addRoute(std::make_shared<Route>(routeWithLegs(L"EditableRoute_seed1", {1.0}))));
    ASSERT_TRUE(ecs_test::waitUntil([editor] { return editor->isEditing(); }));
    EXPECT_EQ(editor->editableRoute()->uid, L"EditableRoute_seed1");
    // The widget mode goes to 1 with the opened editor and back to 0 on cancel; the row count
    // taken beforehand shows that the table did not change.
    EXPECT_EQ(model()->getWidgetMode(), 1);
    EXPECT_EQ(model()->rowCount(), rows);
    EXPECT_EQ(rowOf(L"EditableRoute_seed1"), -1);
    ASSERT_TRUE(ecs_test::waitUntil([editor] { return !editor->isBusy(); }));
    editor->btnCancelEditRouteClicked();
    EXPECT_EQ(model()->getWidgetMode(), 0);
    EXPECT_FALSE(editor->isEditing());
    RouteSP gone;
    // Cancelling also takes the copy out of the store, so it does not open again.
    EXPECT_FALSE(store()->getRoute("EditableRoute_seed1", gone));
}

TEST_F(RoutesListModelTest, DeletingAShownRouteHidesItFirst)
{
    const int row = add(routeWithLegs(L"doomed", {1.0}));
    const auto engine = road->app.sdk->sdkManager()->routesManager();
    model()->btnShowRouteClicked(row);
    EXPECT_TRUE(value(L"doomed", Roles::ShowRole).toBool());
    // A copy of the engine's list at this moment; it has to be read again after the deletion.
    auto shown = engine->shownRoutes();
    ASSERT_NE(std::find(shown.begin(), shown.end(), L"doomed"), shown.end());
    model()->btnDeleteRouteClicked(row);
    // The row goes some time after the click, once the deletion has come back from the store.
    ASSERT_TRUE(ecs_test::waitUntil([] { return rowOf(L"doomed") < 0; }));
    shown = engine->shownRoutes();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), L"doomed"), shown.end());
}

TEST_F(RoutesListModelTest, CheckStatusForTheActivationQuestion)
{
    const int row = add(routeWithLegs(L"graded", {1.0}));
    RouteSP route;
    // The pointer leads to the object that the model itself reads: writing to it below changes the
    // model's answers without any signal or reload.
    ASSERT_TRUE(model()->getRouteByIndex(row, route));
    // The answers are not the stored numbers: 0 gives 1, 1 gives 0, and 2 to 4 all give 2. Bad
    // rows give -1, which none of these uses.
    for (const auto& [status, answer] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 2}, {3, 2}, {4, 2}}) {
        route->checkStatus = status;
        EXPECT_EQ(model()->getRouteCheckStatus(row), answer) << status;
    }
    EXPECT_EQ(model()->getRouteCheckStatus(-1), -1);
    EXPECT_EQ(model()->getRouteCheckStatus(model()->rowCount()), -1);
    EXPECT_TRUE(logged("route index invalid"));
    // The route stays in the store after this test, so its status is put back.
    route->checkStatus = 0;
}

TEST_F(RoutesListModelTest, RouteNamesForSendingAreLatinLettersDigitsAndUnderscores)
{
    const int row = add(routeWithLegs(L"named", {1.0}));
    RouteSP route;
    ASSERT_TRUE(model()->getRouteByIndex(row, route));
    // Space, hyphen, a letter outside the basic Latin alphabet and an empty name are each enough
    // to refuse a name.
    for (const auto& [name, valid] : std::vector<std::pair<std::wstring, bool>>{
             {L"Route_42", true}, {L"a b", false}, {L"a-b", false}, {L"Fjord\u00E5", false}, {L"", false}}) {
        route->name = name;
        // The row stays right through the renaming, as the creation time decides the order. The
        // last name tried is empty, and the route keeps it.
        EXPECT_EQ(model()->isValidRouteNameByIndex(row), valid) << QString::fromStdWString(name).toStdString();
    }
    EXPECT_FALSE(model()->isValidRouteNameByIndex(-1));
    EXPECT_EQ(model()->getRouteNameByIndex(-1), "N/D");
}

TEST_F(RoutesListModelTest, TransferMatchNeedsNameVersionAndChangeTime)
{
    // The full match returns the uid. Each following call differs in one value, by one second, one
    // version or the case of one letter, and finds nothing.
    EXPECT_EQ(model()->checkIfRouteExist("route_seed1", 3, 1700000000), "seed1");
    EXPECT_EQ(model()->checkIfRouteExist("route_seed1", 3, 1700000001), "");
    EXPECT_EQ(model()->checkIfRouteExist("route_seed1", 2, 1700000000), "");
    EXPECT_EQ(model()->checkIfRouteExist("Route_seed1", 3, 1700000000), "");
}

TEST_F(RoutesListModelTest, CheckOfABadRowEmitsNothing)
{
    QSignalSpy started(model(), &RoutesListModel::startCheckRoute);
    QSignalSpy stopped(model(), &RoutesListModel::stopCheckRoute);
    model()->btnCheckRouteClicked(-1);
    // The row count is the first index past the end, so both sides of the valid range are tried.
    model()->btnCheckRouteClicked(model()->rowCount());
    // Lets a signal that had been queued arrive before the counts are taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(stopped.count(), 0);
    EXPECT_TRUE(logged("bad index"));
}

TEST_F(RoutesListModelTest, CheckReportsOnTheGuiThread)
{
    const int row = add(routeWithLegs(L"checked", {1.0}));
    QSignalSpy info(model(), &RoutesListModel::showInfo);
    QSignalSpy stopped(model(), &RoutesListModel::stopCheckRoute);
    QThread* reportedOn = nullptr;
    // A lambda connected without a context object runs in the thread that emits the signal, so
    // this records where the model reports from. It writes to a local variable, hence the
    // disconnect before the test ends.
    auto connection = QObject::connect(model(), &RoutesListModel::stopCheckRoute,
                                       [&reportedOn] { reportedOn = QThread::currentThread(); });
    model()->btnCheckRouteClicked(row);
    ASSERT_TRUE(ecs_test::waitUntil([&stopped] { return stopped.count() == 1; }, 15000));
    QObject::disconnect(connection);
    EXPECT_EQ(reportedOn, model()->thread());
    ASSERT_EQ(info.count(), 1);
    const QString text = info.at(0).at(0).toString();
    // Either outcome will do: the test is about one message arriving on the right thread, not
    // about the result of the check.
    EXPECT_TRUE(text == "Route \"route_checked\" checked." || text == "An error occurred while checking the route.")
        << text.toStdString();
}

TEST_F(RoutesListModelTest, WidgetModeSignalsOnlyChanges)
{
    QSignalSpy changed(model(), &RoutesListModel::widgetModeChanged);
    model()->setWidgetMode(model()->getWidgetMode());
    EXPECT_EQ(changed.count(), 0);
    // Two real changes give two signals. Ending on 0 leaves the mode as the other tests expect it.
    model()->setWidgetMode(4);
    model()->setWidgetMode(0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RoutesListModelTest, DepartureIsSavedAndTheArrivalFollows)
{
    const int row = add(routeWithLegs(L"departing", {10.0}));
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    model()->setRouteEtd(row, QVariant(qulonglong(1800000000)));
    // The arrival is computed after the call returns: 10 miles at 10 knots put it 3600 s after the
    // new departure.
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return value(L"departing", Roles::EtaRole).toString() == timeText(1800000000 + 3600); }));
    EXPECT_EQ(value(L"departing", Roles::EtdRole).toString(), timeText(1800000000));
    Route stored;
    // Read from the database, not from the model, to show that the new departure was saved and not
    // just displayed.
    ASSERT_TRUE(db->stored(L"departing", stored));
    EXPECT_EQ(stored.etd, 1800000000);
}

TEST_F(RoutesListModelTest, DateFormatChangeRewritesTheTimes)
{
    ES* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    const QVariant before = ecs->getSetting(ES::UNITS_DATE_FORMAT);
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    // Setting 2 stands for the month-first format expected below. The texts are checked without
    // waiting, so they have to be rewritten within this call.
    ecs->setSetting(ES::UNITS_DATE_FORMAT, 2, false);
    EXPECT_EQ(value(L"seed1", Roles::EtdRole).toString(), timeText(1700000000, "MM.dd.yyyy"));
    EXPECT_EQ(value(L"seed1", Roles::EtaRole).toString(), timeText(1700000000 + 5400, "MM.dd.yyyy"));
    EXPECT_GE(changed.count(), 1);
    // Later tests compare against the format of the setting, so the former value is put back.
    ecs->setSetting(ES::UNITS_DATE_FORMAT, before, false);
}

TEST_F(RoutesListModelTest, ActivationGoesToTheVoyageProcessor)
{
    // Places the own ship on the first waypoint of the route that is activated below.
    road->engineOwnShip()->setPosition(kStart);
    EXPECT_FALSE(model()->btnActivateRouteClicked(-1));
    EXPECT_TRUE(logged("index invalid"));
    auto* processor = App::GetInstance()->GetVoyageProcessor();
    ASSERT_TRUE(model()->btnActivateRouteClicked(rowOf(L"seed1")));
    // A true result means that the request was accepted; the voyage becomes active later.
    ASSERT_TRUE(ecs_test::waitUntil([processor] { return processor->isVoyageActivated(); }));
    EXPECT_EQ(processor->getVoyage()->uid, L"seed1");
    // The application is shared, so the voyage must not stay active for the tests that follow.
    ASSERT_TRUE(model()->btnDeactivateRouteClicked());
    ASSERT_TRUE(ecs_test::waitUntil([processor] { return !processor->isVoyageActivated(); }));
}

// While many routes load and their distances are computed, each result lands on its own
// route, though rows keep moving under the tasks.
TEST_F(RoutesListModelTest, ResultsOfALoadLandOnTheirOwnRoutes)
{
    std::vector<Route> routes;
    for (int i = 0; i < 300; ++i) {
        // Lengths and speeds vary with i. For i = 10 the legs are 1.10 and 1.5 miles, sailed at 10
        // and 6 knots, about 396 + 900 s.
        Route route = routeWithLegs(L"load" + std::to_wstring(i), {1.0 + i * 0.01, 0.5 * (i % 7)}, 1700000000);
        route.waypoints[1].plannedSpeed = 5.0 + i % 3;
        // 7919 and 300 have no common factor, so the 300 times are all different: routes 1, 2 and
        // 3 get 119, 238 and 57. Route 3 is therefore inserted above route 1, and rows move while
        // distances are being computed.
        route.timeCreated = (i * 7919) % 300; // rows inserted all over the table
        routes.push_back(route);
        ASSERT_TRUE(store()->addRoute(std::make_shared<Route>(route)));
    }
    ASSERT_TRUE(ecs_test::waitUntil(
        [&routes] {
            for (const Route& route : routes) {
                // The first leg is at least 1 mile long, so 0 can only mean that the route is not
                // listed or not computed yet.
                if (value(route.uid, Roles::DistanceRole).toDouble() == 0.0) {
                    return false;
                }
            }
            return true;
        },
        30000));
    QCoreApplication::processEvents();
    for (const Route& route : routes) {
        double distance = 0.0;
        int64_t eta = 0;
        // The expected values come from the same static function, called here on the test's own
        // copy of the route, so a mismatch points to a result that reached the wrong row.
        ASSERT_TRUE(RoutesListModel::computeDistanceEta(route, distance, eta));
        EXPECT_DOUBLE_EQ(value(route.uid, Roles::DistanceRole).toDouble(), distance);
        EXPECT_EQ(value(route.uid, Roles::EtaRole).toString(), timeText(eta));
    }
}

TEST_F(RoutesListModelTest, ChecksSwitchedOffAreListedInTheSettingsOrder)
{
    Route route = routeWithLegs(L"audit", {1.0});
    // Switched off in the reverse of the expected order, so the list cannot simply follow the
    // order of these lines. The buoy check has a flag of its own and comes last.
    route.checkSettings.filters[SAFETY_CONTOUR] = false;
    route.checkSettings.filters[NAVIGATIONAL_HAZARDS] = false;
    route.checkSettings.isNeedBuoyCheck = false;
    const int row = add(route);
    EXPECT_EQ(model()->getOffCheckSettings(row),
              (QStringList{velmora::ecs::Routes::getTrStringFromHazard(NAVIGATIONAL_HAZARDS),
                           velmora::ecs::Routes::getTrStringFromHazard(SAFETY_CONTOUR), "Safe Water Buoys"}));
    EXPECT_TRUE(model()->getOffCheckSettings(-1).isEmpty());
}

TEST_F(RoutesListModelTest, ShowingARouteCentresTheChartOnItsFirstWaypoint)
{
    const int row = add(routeWithLegs(L"centred", {3.0}));
    auto scene = road->app.sdk->scene("main");
    ASSERT_NE(scene, nullptr);
    model()->btnShowRouteClicked(row);
    QGeoCoordinate centre;
    // The view has moved by the time the click returns; no waiting is needed.
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), kStart.latitude(), 1e-6);
    EXPECT_NEAR(centre.longitude(), kStart.longitude(), 1e-6);
    // Hiding leaves the view where it is.
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.9, 10.7)));
    // The view was moved away from the route first; otherwise a hide that centres on the route
    // again would go unnoticed.
    model()->btnHideRouteClicked(row);
    EXPECT_FALSE(value(L"centred", Roles::ShowRole).toBool());
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 59.9, 1e-6);
}

} // namespace
