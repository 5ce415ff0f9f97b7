#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimeZone>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Voyage/VoyageWidgetModel.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Voyage/VoyageProcessor.h"
#include "managers/VoyageParametersStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::VoyageWidgetModel;
using ES = velmora::ecs::settings::EcsSettings;
using Roles = VoyageWidgetModel::Roles;
using Values = platform::VoyageParametersStandIn::Values;

namespace {

// Both waypoint 0 and the own ship are placed here, so a bearing taken from the ship equals the
// course of leg 0.
const QGeoCoordinate kStart(59.80, 10.60);

// Builds legs of 1852 m, one nautical mile, with leg i on azimuth 30 * i: four waypoints give
// courses 0, 30 and 60. Limits and stay times grow with the index, so a value read from the wrong
// waypoint shows up; waypoint 1 has limits 0.2 and 0.4 and a stay of 60.
Route voyageRoute(int waypoints)
{
    Route route;
    // The uid depends on the waypoint count alone, so two routes of the same length share it even
    // when their positions differ.
    route.uid = L"v" + std::to_wstring(waypoints);
    route.name = L"Harbour run";
    QGeoCoordinate p = kStart;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.position = p;
        waypoint.name = L"WP" + std::to_wstring(i);
        waypoint.xtdPort = 0.1 * (i + 1);
        waypoint.xtdStbd = 0.2 * (i + 1);
        waypoint.plannedSpeed = 6.0;
        waypoint.stayTime = 60 * i;
        route.waypoints.push_back(waypoint);
        // Moves on after the push, so azimuth 30 * i belongs to the leg leaving waypoint i. The
        // point computed in the last round is not used.
        p = p.atDistanceAndAzimuth(1852.0, 30.0 * i);
    }
    return route;
}

// Wraps parameter values keyed by number, and milliseconds to a waypoint keyed by waypoint index.
// An entry left out is how a test expresses "not known".
std::shared_ptr<IVoyageParameters> state(std::map<int, QVariant> parameters, std::map<int, int64_t> times = {})
{
    Values values;
    values.parameters = std::move(parameters);
    values.timesToWaypointMs = std::move(times);
    return std::make_shared<platform::VoyageParametersStandIn>(values);
}

class VoyageWidgetModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = ecs_test::FakeRoutesDb::create();
        road = new ecs_test::SensorRoad;
        // The fake is handed over before start, so that the application comes up with it. The
        // tester follows start because model() goes through the running GUI.
        App::GetInstance()->setRoutesDatabaseManager(db);
        road->app.start();
        tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    static void TearDownTestSuite()
    {
        // The tester watches a model that belongs to the application inside road, so it has to go
        // first.
        delete tester;
        tester = nullptr;
        delete road;
        road = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        road->app.logger->clear();
        road->engineOwnShip()->setPosition(kStart);
        // The clock is a member of the fixture and dies with the test while the model lives on,
        // which is why TearDown has to hand the system source back.
        model()->setTimeSource(clock);
    }
    void TearDown() override
    {
        // Ending a voyage is asynchronous. Without the wait the next test could begin while this
        // one is still being wound down.
        if (processor()->isVoyageActivated()) {
            processor()->deactivateVoyage();
            ecs_test::waitUntil([] { return !processor()->isVoyageActivated(); });
        }
        model()->setTimeSource(velmora::ecs::utils::TimeSource::system());
    }

    static VoyageWidgetModel* model() { return App::GetInstance()->GetGui()->m_voyageWidgetModel; }
    static velmora::ecs::voyage::VoyageProcessor* processor() { return App::GetInstance()->GetVoyageProcessor(); }
    static ES* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    // Activates from index 0 and returns true once the processor reports the voyage and the depths
    // have landed. The depths come later than the activation, so waiting for the processor alone
    // would let a test read rows that have none yet. A refused activation returns false without
    // waiting.
    static bool activate(const Route& route)
    {
        return processor()->activateVoyage(std::make_shared<Route>(route), 0) &&
               ecs_test::waitUntil([] { return processor()->isVoyageActivated(); }) &&
               ecs_test::waitUntil([] { return !model()->depths().empty(); });
    }
    static QVariant cell(int row, int role) { return model()->data(model()->index(row), role); }

    // Noon local time, made anew for a test; the arrival times expected below are counted from it.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2024, 3, 5), QTime(12, 0))};
    static std::shared_ptr<ecs_test::FakeRoutesDb> db;
    static ecs_test::SensorRoad* road;
    static QAbstractItemModelTester* tester;
};

std::shared_ptr<ecs_test::FakeRoutesDb> VoyageWidgetModelTest::db;
ecs_test::SensorRoad* VoyageWidgetModelTest::road = nullptr;
QAbstractItemModelTester* VoyageWidgetModelTest::tester = nullptr;

TEST_F(VoyageWidgetModelTest, WithoutAVoyageEverythingFallsBack)
{
    // The fallbacks differ by kind: texts read "N/D" or "Unknown", the distance to the end, the
    // limit and the bearing are NaN, while sums, indices and the cross-track value are zero.
    model()->onVoyageActivated(false);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(model()->etaTime(), "N/D");
    EXPECT_EQ(model()->etaDate(), "N/D");
    EXPECT_TRUE(std::isnan(model()->distanceToEnd()));
    EXPECT_EQ(model()->xtd(), 0.0);
    EXPECT_EQ(model()->secsToEnd(), 0);
    EXPECT_EQ(model()->wpIndex(), 0);
    EXPECT_EQ(model()->nextWpIndex(), 0);
    EXPECT_TRUE(std::isnan(model()->xtdPort()));
    EXPECT_TRUE(std::isnan(model()->bearingToNextWp()));
    EXPECT_EQ(model()->voyageDistance(), 0.0);
    EXPECT_EQ(model()->maxDepth(), 0.0);
    EXPECT_EQ(model()->voyageName(), "Unknown");
    EXPECT_EQ(model()->destination(), "Unknown");
    EXPECT_TRUE(model()->getWpList().isEmpty());
    // With no voyage the choice is refused with a log line. SetUp clears the logger, so the
    // message cannot stem from an earlier test.
    model()->newWaypointSelected(3);
    EXPECT_TRUE(road->app.logger->contains("voyage is not active"));
}

TEST_F(VoyageWidgetModelTest, TwoWaypointRoute)
{
    // The spy exists before the activation, because the reset happens during it.
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(activate(voyageRoute(2)));
    EXPECT_GE(reset.count(), 1);
    ASSERT_EQ(model()->rowCount(), 2);
    // A leg's length and course sit on the row where the leg starts, so the last row returns an
    // invalid QVariant rather than zero.
    EXPECT_NEAR(cell(0, Roles::DistanceRole).toDouble(), 1.0, 1e-6);
    EXPECT_FALSE(cell(1, Roles::DistanceRole).isValid());
    EXPECT_FALSE(cell(1, Roles::CourseRole).isValid());
    for (int row : {0, 1}) {
        // The ends of the route report -1 even though waypoint 1 carries a stay of 60; a middle
        // waypoint reports its own value.
        EXPECT_EQ(cell(row, Roles::StayTimeRole).toInt(), -1);
        EXPECT_EQ(cell(row, Roles::DiffCourseRole).toDouble(), 0.0);
        // The harbour fixture's depth area (DRVAL1 20 m) lies under both.
        EXPECT_EQ(cell(row, Roles::DepthRole).toDouble(), 20.0);
    }
    EXPECT_EQ(model()->maxDepth(), 20.0);
    EXPECT_NEAR(cell(1, Roles::StartDistanceRole).toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(model()->voyageDistance(), 1.0, 1e-6);
    EXPECT_EQ(model()->voyageName(), "Harbour run");
    EXPECT_EQ(model()->destination(), "WP1");
}

// The distances along the route are those of the route monitored now, not of an earlier one.
TEST_F(VoyageWidgetModelTest, DistancesAlongTheRouteFollowEachActivation)
{
    Route stretched = voyageRoute(3);
    for (size_t i = 0; i < stretched.waypoints.size(); ++i) {
        // Replaces the one-mile legs with two-mile ones due north, giving starts of 0, 2 and 4.
        stretched.waypoints[i].position = kStart.atDistanceAndAzimuth(2.0 * 1852.0 * static_cast<double>(i), 0.0);
    }
    // Count and spacing change from case to case, so sums kept from the previous route would fail:
    // row 1 starts at 1, then 2, then 1 again.
    const struct {
        Route route;
        std::vector<double> starts;
    } cases[] = {{voyageRoute(4), {0.0, 1.0, 2.0, 3.0}}, {stretched, {0.0, 2.0, 4.0}}, {voyageRoute(2), {0.0, 1.0}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(activate(c.route));
        ASSERT_EQ(model()->rowCount(), static_cast<int>(c.starts.size()));
        for (size_t row = 0; row < c.starts.size(); ++row) {
            EXPECT_NEAR(cell(static_cast<int>(row), Roles::StartDistanceRole).toDouble(), c.starts[row], 1e-6) << row;
        }
        EXPECT_NEAR(model()->voyageDistance(), c.starts.back(), 1e-6);
        // The loop has to end the voyage itself, since TearDown runs once, after the last case.
        ASSERT_TRUE(processor()->deactivateVoyage());
        ASSERT_TRUE(ecs_test::waitUntil([] { return !processor()->isVoyageActivated(); }));
    }
}

TEST_F(VoyageWidgetModelTest, CurrentLegAndItsLimits)
{
    ASSERT_TRUE(activate(voyageRoute(4)));
    // Parameter 0 names the waypoint being approached: 1 means leg 0 to 1, hence index 0 and next
    // index 1, with the limits of waypoint 0. Directions are brought into the circle: -10 becomes
    // 350 and 370 becomes 10.
    model()->onVoyageParametersChanged(state({{0, 1}, {2, -0.05}, {11, -10.0}, {29, 370.0}}));
    EXPECT_EQ(model()->wpIndex(), 0);
    EXPECT_EQ(model()->nextWpIndex(), 1);
    EXPECT_NEAR(model()->xtdPort(), 0.1, 1e-9);
    EXPECT_NEAR(model()->xtdStbd(), 0.2, 1e-9);
    EXPECT_NEAR(model()->xtd(), -0.05, 1e-9);
    EXPECT_NEAR(model()->currentLagDirection(), 350.0, 1e-9);
    EXPECT_NEAR(model()->nextLagDirection(), 10.0, 1e-9);
    EXPECT_NEAR(model()->bearingToNextWp(), 0.0, 1e-6);
    // Approaching waypoint 0 means there is no leg behind it to take limits from, hence NaN. With
    // the parameter absent altogether the index drops to -1.
    model()->onVoyageParametersChanged(state({{0, 0}}));
    EXPECT_TRUE(std::isnan(model()->xtdPort()));
    EXPECT_TRUE(std::isnan(model()->xtdStbd()));
    model()->onVoyageParametersChanged(state({}));
    EXPECT_EQ(model()->wpIndex(), -1);
    // The course change at a middle waypoint, not normalised.
    EXPECT_NEAR(cell(1, Roles::DiffCourseRole).toDouble(), 30.0, 0.05);
    EXPECT_EQ(cell(1, Roles::StayTimeRole).toInt(), 60);
}

TEST_F(VoyageWidgetModelTest, ArrivalTimesFollowEveryPoll)
{
    ES* settings = ecs();
    // The settings are shared by the suite, so the old format is kept and written back at the end.
    const QVariant before = settings->getSetting(ES::UNITS_DATE_FORMAT);
    settings->setSetting(ES::UNITS_DATE_FORMAT, 2, false);
    ASSERT_TRUE(activate(voyageRoute(3)));
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    const qint64 arrival = QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toMSecsSinceEpoch();
    // Waypoint 1 gets 3600000 ms, one hour, and waypoint 2 gets no entry. Parameter 25 is in
    // milliseconds too: 7200000 reads as 7200 seconds.
    model()->onVoyageParametersChanged(state({{6, qulonglong(arrival)}, {25, 7200000}}, {{1, 3600000}}));
    EXPECT_EQ(model()->etaDate(), "03.05.2024");
    EXPECT_EQ(model()->etaTime(), "14:07");
    EXPECT_EQ(model()->secsToEnd(), 7200);
    // One poll gives a single signal spanning rows 0 to 2, not one signal for a row.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(cell(0, Roles::EtaRole).toString(), "N/D");
    // Noon plus one hour is 13:00, and the stay of 60 seconds makes the departure 13:01. The rows
    // keep day before month here, while etaDate with format 2 puts the month first.
    EXPECT_EQ(cell(1, Roles::EtaRole).toString(), "05.03.2024 13:00");
    EXPECT_EQ(cell(1, Roles::EtdRole).toString(), "05.03.2024 13:01");
    EXPECT_EQ(cell(2, Roles::EtaRole).toString(), "N/D");
    // The date format changes the text, not the rows.
    settings->setSetting(ES::UNITS_DATE_FORMAT, 1, false);
    EXPECT_EQ(model()->etaDate(), "2024.03.05");
    EXPECT_EQ(reset.count(), 0);
    // Writing the depth unit resets the rows even when the value is the one already set.
    settings->setSetting(ES::UNITS_DEPTH, settings->getSetting(ES::UNITS_DEPTH), false);
    EXPECT_EQ(reset.count(), 1);
    settings->setSetting(ES::UNITS_DATE_FORMAT, before, false);
}

// An arrival after the clocks go forward is shown in the local time it will then be.
TEST_F(VoyageWidgetModelTest, ArrivalTimesAcrossAChangeOfClockStayLocal)
{
    // TZ belongs to the whole process, so the test has to tell an unset variable from an empty one
    // to restore it exactly.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Oslo");
    // Makes the C library read TZ again; changing the variable alone does not guarantee that.
    tzset();
    ASSERT_TRUE(activate(voyageRoute(3)));
    // Half past one in winter time; the clocks go from two to three the same night.
    clock.setNow(QDateTime(QDate(2024, 3, 31), QTime(1, 30), QTimeZone("Europe/Oslo")));
    model()->onVoyageParametersChanged(state({}, {{1, 3600000}, {2, 7200000}}));
    // One elapsed hour after 01:30 would be 02:30, which does not exist that night, so it reads
    // 03:30; two hours read 04:30.
    EXPECT_EQ(cell(1, Roles::EtaRole).toString(), "31.03.2024 03:30");
    EXPECT_EQ(cell(1, Roles::EtdRole).toString(), "31.03.2024 03:31");
    EXPECT_EQ(cell(2, Roles::EtaRole).toString(), "31.03.2024 04:30");
    if (hadZone) {
        qputenv("TZ", zone);
    } else {
        qunsetenv("TZ");
    }
    tzset();
    // Replaces the times that were worked out under the Oslo zone.
    model()->onVoyageParametersChanged(state({}));
}

TEST_F(VoyageWidgetModelTest, SpeedScaleAndWaypointList)
{
    Route route = voyageRoute(3);
    // The scale comes from auxValue1, whose largest value is 12, while the row's speed is the
    // planned 6: 6 / 12 = 0.5.
    route.waypoints[0].auxValue1 = 5.0;
    route.waypoints[1].auxValue1 = 12.0;
    route.waypoints[2].auxValue1 = 8.0;
    route.waypoints[1].name.clear();
    ASSERT_TRUE(activate(route));
    EXPECT_EQ(model()->maxSpeed(), 12.0);
    EXPECT_EQ(cell(0, Roles::SpeedRole).toDouble() / model()->maxSpeed(), 0.5);
    // A waypoint without a name is listed by its one-based number, so index 1 becomes "2".
    EXPECT_EQ(model()->getWpList(), (QStringList{"WP0", "2", "WP2"}));
}

TEST_F(VoyageWidgetModelTest, ChoosingAWaypointRestartsTheVoyage)
{
    ASSERT_TRUE(activate(voyageRoute(4)));
    model()->newWaypointSelected(2);
    // The restart is under way as soon as the call returns, so this check comes before the wait;
    // afterwards the voyage has to be active again.
    EXPECT_TRUE(processor()->isVoyageStatusProcessing());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !processor()->isVoyageStatusProcessing(); }));
    EXPECT_TRUE(processor()->isVoyageActivated());
}

// The depths of an activation that has ended by the time they land are not shown.
TEST_F(VoyageWidgetModelTest, DepthsOfAnEndedActivationAreDropped)
{
    ASSERT_TRUE(activate(voyageRoute(3)));
    // Counts depth calculations in the SDK's call log, which shows that one really ran.
    auto calls = [] { return road->app.sdk->callLog()->entriesStartingWith("RoutesManager::calculateWaypointDepths").size(); };
    const size_t before = calls();
    // Activated and ended again before the event loop turns: the calculation is under way.
    model()->onVoyageActivated(true);
    model()->onVoyageActivated(false);
    EXPECT_TRUE(model()->depths().empty());
    // The calculation still reaches the SDK once. Without this wait the final check would pass
    // merely because nothing had been computed yet.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return calls() == before + 1; }));
    // The condition never holds, so this just lets the event loop run for the given time and gives
    // a late result the chance to arrive.
    ecs_test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(model()->depths().empty());
}

} // namespace
