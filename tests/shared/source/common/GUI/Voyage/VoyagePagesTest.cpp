/*
 * Drives the route table, the voyage strip and the departure picker of the running application
 * with clicks and wheel events, and checks what they show. The suite seeds two routes into a fake
 * database and starts one application on it, which the tests share along with its settings, so
 * they put back what they change. Voyage data travels from the simulated engine through the
 * processor's poll to the pages; a manual clock triggers that poll, and sailTo() bundles the
 * steps. A test also fails if QML warnings appear while it runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <cmath>
#include <functional>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesListModel.h"
#include "GUI/Voyage/VoyageWidgetModel.h"
#include "ManualTimeSource.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Voyage/VoyageProcessor.h"
#include "managers/RoutesManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"

using velmora::ecs::App;
using ES = velmora::ecs::settings::EcsSettings;

namespace {

// Up the harbour approach and into the harbour, in open water of the bundled chart.
Route harbourRoute(const std::wstring& uid, int checkStatus)
{
    // Four points make three legs, about 3.2 NM in all. The expected bearings, XTD values and bar
    // widths in the tests come from these numbers, so changing a point changes them too.
    Route route;
    route.uid = uid;
    route.name = L"Harbour_" + uid;
    route.checkStatus = checkStatus;
    route.etd = 1700000000;
    const std::vector<QGeoCoordinate> points{{59.870, 10.700}, {59.895, 10.705}, {59.905, 10.730}, {59.905, 10.755}};
    for (size_t i = 0; i < points.size(); ++i) {
        Waypoint waypoint;
        waypoint.position = points[i];
        waypoint.id = static_cast<uint32_t>(i);
        // The third waypoint has no name, so the pages also have to cope with an empty one.
        waypoint.name = i == 2 ? L"" : L"WP" + std::to_wstring(i + 1);
        waypoint.plannedSpeed = 8.0;
        // Gives 8, 9, 10 and 11 along the route while plannedSpeed stays at 8; the speed bar check
        // relies on 11 being the largest.
        waypoint.auxValue1 = 8.0 + i;
        waypoint.turnRadius = 0.3;
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        waypoint.legGeometry = 0;
        waypoint.stayTime = i == 1 ? 600 : 0;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

using ecs_test::findQuickItem;

class VoyagePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed before the application starts, so that warnings are recorded from the first
        // QML that loads.
        ecs_test::QmlWarnings::install();
        db = ecs_test::FakeRoutesDb::create();
        // Both routes are stored before the start, and the start condition below waits for exactly
        // these two rows. Seeding another route means changing that number as well.
        db->seed(harbourRoute(L"approach", 1));
        db->seed(harbourRoute(L"unchecked", 0));
        road = new ecs_test::SensorRoad;
        App::GetInstance()->setRoutesDatabaseManager(db);
        road->app.start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->m_routesListModel != nullptr && gui->m_routesListModel->rowCount() == 2;
        });
    }
    static void TearDownTestSuite()
    {
        // The application goes first, while the database it was given still exists and warnings
        // are still recorded.
        delete road;
        road = nullptr;
        db.reset();
        ecs_test::QmlWarnings::remove();
    }
    // Discards what was recorded before the test, such as warnings from the start, so TearDown
    // judges only this test's own.
    void SetUp() override { ecs_test::QmlWarnings::take(); }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // Searched anew on each call, because pages and list rows come and go. Conditions passed to
    // waitUntil therefore call item() themselves instead of keeping a pointer.
    static QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }
    static velmora::ecs::voyage::VoyageProcessor* processor() { return App::GetInstance()->GetVoyageProcessor(); }
    static bool shown(QQuickItem* it) { return ecs_test::shownOnPage(it); }
    static void click(const QString& name)
    {
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); })) << name.toStdString();
    }
    static void screenshot(const char* name) { ecs_test::saveScreenshot(window(), name); }
    // Clicks the route's row until the page has it selected (a click may land while the list
    // still settles).
    static void select(const QString& uid)
    {
        auto* model = App::GetInstance()->GetGui()->m_routesListModel;
        int row = -1;
        // The row is looked up by uid, so the test does not depend on how the table orders the
        // routes.
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->data(model->index(r, 0), velmora::ecs::gui::RoutesListModel::UidRole).toString() == uid) {
                row = r;
            }
        }
        ASSERT_GE(row, 0);
        // Each attempt waits up to 5 s for the page to report the row, so a lost click costs time
        // but does not fail the test.
        for (int attempt = 0; attempt < 5; ++attempt) {
            click("routeRow_" + uid);
            if (ecs_test::waitUntil([row] { return item("routesTablePage")->property("selectedRow").toInt() == row; },
                                    5000)) {
                return;
            }
        }
        FAIL() << "row of " << uid.toStdString() << " not selected";
    }
    // Clicks the item until the condition holds: under load a click on the freshly laid out
    // control bar may be lost.
    static bool clickUntil(const QString& name, const std::function<bool()>& condition)
    {
        // The condition is tested only after a click, so at least one click is made even if it
        // already holds. It must also hold for any state the click can quickly lead to, or the
        // next click acts on that state.
        for (int attempt = 0; attempt < 5; ++attempt) {
            click(name);
            if (ecs_test::waitUntil(condition, 5000)) {
                return true;
            }
        }
        return false;
    }
    static QString activateText() { return item("activateButton")->property("text").toString(); }
    static platform::VoyageSimulator& engine() { return road->app.sdk->sdkManager()->routesManager()->voyage(); }
    // The ship moved to a point, sailing at 8 kn, and one poll of the voyage.
    void sailTo(const QGeoCoordinate& position)
    {
        // The engine's ship feeds the voyage calculation, while speed and course go to the
        // application's own ship. Both have to be set before the poll reads them.
        road->engineOwnShip()->setPosition(position);
        ecs_test::SensorRoad::ownShip()->setSog(8.0);
        ecs_test::SensorRoad::ownShip()->setCog(10.0);
        // Taken before the clock moves. Taken afterwards it could already be the new result, and
        // the wait for a change would run out.
        const auto before = processor()->lastVoyageParameters();
        clock.advance(1000);
        ASSERT_TRUE(ecs_test::waitUntil([before] { return processor()->lastVoyageParameters() != before; }));
        // Lets queued updates reach the QML items, so callers can read labels right after
        // sailTo().
        QCoreApplication::processEvents();
    }

    // A new clock for each test. It drives the voyage only once the test has handed it to the
    // processor.
    ecs_test::ManualTimeSource clock{QDateTime::currentDateTime()};
    static std::shared_ptr<ecs_test::FakeRoutesDb> db;
    static ecs_test::SensorRoad* road;
};

std::shared_ptr<ecs_test::FakeRoutesDb> VoyagePagesTest::db;
ecs_test::SensorRoad* VoyagePagesTest::road = nullptr;

TEST_F(VoyagePagesTest, TheRouteTableActivatesAndTheVoyagePagesFollowTheShip)
{
    // From here the processor's polls and time-outs follow the test's clock, so none of them has
    // to be sat out in real time.
    processor()->setTimeSource(clock);
    road->engineOwnShip()->setPosition(QGeoCoordinate(59.870, 10.700));
    QQuickItem* basement = item("basement");
    ASSERT_NE(basement, nullptr);
    QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")), Q_ARG(QVariant, true));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routeRow_approach")) && shown(item("routeRow_unchecked")); }));
    EXPECT_EQ(item("routesTitle")->property("text").toString(), "Routes");
    EXPECT_EQ(activateText(), "Activate");
    // Without a selected row there is nothing to activate.
    EXPECT_FALSE(item("activateButton")->isEnabled());
    select("approach");
    EXPECT_TRUE(item("activateButton")->isEnabled());
    screenshot("routes-table");

    // An engine that does not answer: the button waits, then gives the choice back.
    road->app.sdk->setManagerAvailable("RoutesManager", false);
    // Emptied so that the "route manager is nullptr" line awaited below can only come from this
    // request.
    road->app.logger->clear();
    ASSERT_TRUE(clickUntil("activateButton", [] { return activateText() == "Processing..."; }));
    EXPECT_FALSE(item("activateButton")->isEnabled());
    screenshot("routes-table-processing");
    // Moves the clock by the full time-out at once, which ends the request without a real wait.
    clock.advance(velmora::ecs::voyage::VoyageProcessor::kRequestTimeoutMs);
    ASSERT_TRUE(ecs_test::waitUntil([] { return activateText() == "Activate"; }));
    // The request's task has looked for the engine before the engine comes back: under load it
    // may run after the time-out, and would then activate the route after all.
    ASSERT_TRUE(ecs_test::waitUntil([] { return road->app.logger->contains("route manager is nullptr"); }));
    road->app.sdk->setManagerAvailable("RoutesManager", true);

    // An unchecked route asks first.
    select("unchecked");
    ASSERT_TRUE(clickUntil("activateButton", [] { return shown(item("activationQuestion")); }));
    EXPECT_EQ(item("activationQuestion")->property("title").toString(),
              "Route\"Harbour_unchecked\" not checked. Continue?");
    screenshot("routes-activation-question");
    // The question is closed without an answer, and the test goes on with the checked route.
    QMetaObject::invokeMethod(item("activationQuestion"), "close");

    select("approach");
    // Either state ends the clicking. A quick engine may have finished before the first look, and
    // waiting for "processing" alone would then click the button again when it already offers to
    // deactivate.
    ASSERT_TRUE(clickUntil("activateButton", [] {
        return processor()->isVoyageStatusProcessing() || processor()->isVoyageActivated();
    }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return processor()->isVoyageActivated(); }));
    // The button follows the processor with a delay, so it gets a wait of its own. The message
    // prints the engine's counts to show whether a voyage failed to start or was ended again.
    ASSERT_TRUE(ecs_test::waitUntil([] { return activateText() == "Deactivate"; }))
        << activateText().toStdString() << " processing " << processor()->isVoyageStatusProcessing() << " active "
        << processor()->isVoyageActivated() << " activations " << engine().activations() << " deactivations "
        << engine().deactivations();
    screenshot("routes-table-active");

    // Under way along the first leg, a little to starboard.
    sailTo(QGeoCoordinate(59.880, 10.7035));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("voyageWidget")); }));
    EXPECT_TRUE(shown(item("routeChannel")));
    EXPECT_TRUE(item("voyageShip")->isVisible());
    EXPECT_TRUE(item("xtdLabel")->property("text").toString().startsWith("XTD "));
    QMetaObject::invokeMethod(basement, "hideBasement");
    QQuickItem* panel = item("rightLayout");
    ASSERT_NE(panel, nullptr);
    QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, 5));
    // The stack is busy while its page slides in; positions measured before that ends would be
    // wrong.
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return shown(item("voyageFullInfoWidget")) && !item("stackOverview")->property("busy").toBool();
    }));
    ES* units = App::GetInstance()->GetSettings()->ecsSettings();
    units->setSetting(ES::UNITS_SMALL_DISTANCE, 1, false);
    // At latitude 59.885 the ship has done 0.6 of the leg, whose longitude there is 10.703. It is
    // 0.001 degrees further east, which at this latitude is about 56 m.
    sailTo(QGeoCoordinate(59.885, 10.7040));
    // About 56 m to starboard of the first leg: metres without decimals, cables with one.
    EXPECT_EQ(item("xtdLabel")->property("text").toString(), "XTD 56 m");
    units->setSetting(ES::UNITS_SMALL_DISTANCE, 0, false);
    // Now 0.0011 degrees east of the leg, about 61 m. With 185.2 m to a cable that is 0.33, shown
    // as 0.3.
    sailTo(QGeoCoordinate(59.885, 10.7041));
    EXPECT_EQ(item("xtdLabel")->property("text").toString(), "XTD 0.3 cbl");
    units->setSetting(ES::UNITS_SMALL_DISTANCE, 1, false);
    EXPECT_EQ(item("voyageRouteName")->property("text").toString(), "Harbour_approach");
    // Waypoints count from 0, so on the first leg the selector stands on the second one, which the
    // ship is heading for.
    EXPECT_EQ(item("waypointSelector")->property("currentIndex").toInt(), 1);
    // Everything of the route page stays inside the narrow panel.
    QQuickItem* routePage = item("voyageFullInfoWidget");
    ASSERT_NE(routePage, nullptr);
    // Right edges are compared in scene coordinates because the items have different parents. The
    // extra 0.5 below allows for rounding to pixels.
    const double pageRight = routePage->mapToScene(QPointF(routePage->width(), 0)).x();
    for (const char* name : {"voyageRouteName", "waypointSelector", "voyageEta"}) {
        QQuickItem* it = item(name);
        EXPECT_LE(it->mapToScene(QPointF(it->width(), 0)).x(), pageRight + 0.5) << name;
    }
    click("waypointDot_1");
    EXPECT_TRUE(shown(item("waypointCard")));
    screenshot("voyage-strip-route-page-channel");
    click("voyageLine");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("voyageLegTable")); }));
    EXPECT_TRUE(shown(item("legTableTitles")));
    const QStringList titles{"NAME", "DPT", "SPD", "Course", "ETA", "STAY", "ETD", "DIST"};
    for (int i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(item(QString("legTableTitle_%1").arg(i))->property("text").toString(), titles[i]);
    }
    // The titles stand left of the first leg's column.
    QQuickItem* firstTitle = item("legTableTitle_0");
    QQuickItem* firstLeg = item("legColumn_0");
    ASSERT_NE(firstLeg, nullptr);
    // The title's right edge must not pass the left edge of the first column, or the two would
    // overlap.
    EXPECT_LE(firstTitle->mapToScene(QPointF(firstTitle->width(), 0)).x(), firstLeg->mapToScene(QPointF(0, 0)).x());
    // Planned speed 8 of the largest 11: the bar spans 8/11 of the leg's column; the course
    // arrow turns by the change of course at the waypoint.
    EXPECT_NEAR(item("speedBar_0")->width() / firstLeg->width(), 8.0 / 11.0, 1e-6);
    const Route planned = harbourRoute(L"approach", 1);
    const auto& wps = planned.waypoints;
    // The first leg runs at about 6 degrees and the second at about 51, so the arrow turns by
    // roughly 46 degrees to starboard. The expected value is computed from the test's own points,
    // not read from the application.
    EXPECT_NEAR(item("legCourseArrow_1")->rotation(),
                wps[1].position.azimuthTo(wps[2].position) - wps[0].position.azimuthTo(wps[1].position), 1e-6);
    // With four waypoints the legs are 0 to 2, so there is no column for the last waypoint.
    EXPECT_FALSE(shown(item("legColumn_3")));
    screenshot("voyage-strip-expanded");
    click("voyageLine");

    // The wheel zooms the route line by halves, from 1 to 20.
    QQuickItem* strip = item("voyageWidget");
    // One step is a wheel delta of 120, a single notch, and its sign gives the direction.
    // sendEvent delivers at once, so the zoom can be read right after the call.
    auto wheel = [strip](int steps) {
        const QPointF at = strip->mapToScene(QPointF(strip->width() / 3, strip->height() / 2));
        for (int i = 0; i < std::abs(steps); ++i) {
            QWheelEvent event(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, steps > 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window(), &event);
        }
    };
    // Three notches take the zoom from 1 to 1 + 3 * 0.5 = 2.5. The whole range needs 38 notches,
    // so 60 run past either end and show that the zoom stops there.
    wheel(3);
    EXPECT_EQ(strip->property("zoom").toDouble(), 2.5);
    wheel(60);
    EXPECT_EQ(strip->property("zoom").toDouble(), 20.0);
    wheel(-60);
    EXPECT_EQ(strip->property("zoom").toDouble(), 1.0);

    // Route up turns the chart with the leg; the end of the voyage returns it to north up.
    ES* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    // The value 3 selects route up; 0, expected after the voyage, is north up.
    ecs->setSetting(ES::CHART_ORIENTATION, 3, false);
    const Route route = harbourRoute(L"approach", 1);
    const double leg = route.waypoints[0].position.azimuthTo(route.waypoints[1].position);
    auto mainScene = road->app.sdk->scene("main");
    ASSERT_NE(mainScene, nullptr);
    // The chart turns when a position fix arrives, not when the setting changes. It turns against
    // the bearing, so a leg of about 5.7 degrees gives a rotation of about -5.7.
    ecs_test::SensorRoad::ownShip()->SetPosition(59.886, 10.7042, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return std::fabs(mainScene->getRotation() + leg) < 0.01; }))
        << mainScene->getRotation() << " for a leg of " << leg;
    // Six minutes on at 8 kn the ship is round the first waypoint: the chart turns with the
    // second leg from the next fix.
    auto& simulator = road->app.sdk->sdkManager()->routesManager()->voyage();
    // The simulator moves the engine's ship by this speed, so it is set before the step.
    road->engineOwnShip()->setAttribute(sdk_codes::VesselSog, 8.0);
    // Six minutes at 8 kn are 0.8 NM, about 1480 m. From latitude 59.885 the waypoint is about
    // 1110 m away, which leaves the ship well into the second leg.
    ASSERT_TRUE(simulator.step(6 * 60000));
    QGeoCoordinate onSecondLeg;
    ASSERT_TRUE(road->engineOwnShip()->getPosition(onSecondLeg));
    const auto before = processor()->lastVoyageParameters();
    clock.advance(1000);
    ASSERT_TRUE(ecs_test::waitUntil([before] { return processor()->lastVoyageParameters() != before; }));
    QVariant steeredFor;
    // Parameter 0 is the index of the waypoint steered for. After the turn it is 2, the end of the
    // second leg.
    ASSERT_TRUE(processor()->lastVoyageParameters()->getParameter(0, steeredFor));
    EXPECT_EQ(steeredFor.toInt(), 2);
    const double secondLeg = route.waypoints[1].position.azimuthTo(route.waypoints[2].position);
    // Hands the engine's position to the application's own ship, as the fix that makes the chart
    // take up the new leg.
    ecs_test::SensorRoad::ownShip()->SetPosition(onSecondLeg.latitude(), onSecondLeg.longitude(), 0.0f, 0.0f, 0.0,
                                                 0.0);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return std::fabs(mainScene->getRotation() + secondLeg) < 0.01; }))
        << mainScene->getRotation() << " for a leg of " << secondLeg;
    ASSERT_TRUE(processor()->deactivateVoyage());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !processor()->isVoyageActivated(); }));
    // No wait here: the orientation must be back by the time the voyage counts as ended.
    EXPECT_EQ(ecs->getSetting(ES::CHART_ORIENTATION).toInt(), 0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !shown(item("voyageWidget")); }));
    // The route page keeps nothing of the ended voyage.
    EXPECT_EQ(item("voyagePassed")->property("text").toString(), "Passed: N/D / 0.0 NM");
    EXPECT_EQ(item("voyageRouteName")->property("text").toString(), "");
    // The clock ends with this test but the application goes on, so the processor returns to the
    // system time.
    processor()->setTimeSource(velmora::ecs::utils::TimeSource::system());
}

} // namespace

TEST_F(VoyagePagesTest, TheDeparturePickerSetsAndSavesTheRouteEtd)
{
    ES* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    // Format 0 puts the day first. It is set explicitly because the expected texts below depend on
    // it.
    ecs->setSetting(ES::UNITS_DATE_FORMAT, 0, false);
    QQuickItem* basement = item("basement");
    ASSERT_NE(basement, nullptr);
    QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")), Q_ARG(QVariant, true));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("etdCell_unchecked")); }));
    auto* model = App::GetInstance()->GetGui()->m_routesListModel;
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->data(model->index(r, 0), velmora::ecs::gui::RoutesListModel::UidRole).toString() == "unchecked") {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const auto etdText = [model, row] {
        return model->data(model->index(row, 0), velmora::ecs::gui::RoutesListModel::EtdRole).toString();
    };
    // Reads the database instead of the model, so it shows what was really saved. A missing route
    // gives -1, which matches no expected time.
    const auto storedEtd = [] {
        Route stored;
        return db->getRoute(L"unchecked", stored) ? static_cast<qint64>(stored.etd) : -1;
    };
    QQuickItem* dialog = item("etdDialog");
    ASSERT_NE(dialog, nullptr);
    // Searched inside the dialog, so fields elsewhere in the window are not picked up.
    QQuickItem* date = findQuickItem(dialog, "etdDate");
    QQuickItem* time = findQuickItem(dialog, "etdTime");
    const auto press = [dialog](const char* button) {
        ASSERT_NE(findQuickItem(dialog, button), nullptr);
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return findQuickItem(dialog, button); })) << button;
    };
    const auto open = [] { ASSERT_TRUE(clickUntil("etdCell_unchecked", [] { return shown(item("etdDialog")); })); };

    // Preset from the cell: the date before the blank, the time after it.
    const QDateTime seeded = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_EQ(etdText(), seeded.toString("dd.MM.yyyy hh:mm"));
    open();
    EXPECT_EQ(date->property("text").toString(), seeded.toString("dd.MM.yyyy"));
    EXPECT_EQ(time->property("text").toString(), seeded.toString("hh:mm"));
    EXPECT_EQ(date->property("placeholderText").toString(), "dd.MM.yyyy");
    screenshot("routes-etd-picker");

    // A date that does not exist keeps the dialog open and the route as it was.
    date->setProperty("text", "31.02.2024");
    time->setProperty("text", "14:07");
    press("applyButton");
    EXPECT_TRUE(shown(dialog));
    EXPECT_EQ(storedEtd(), 1700000000);

    // Accepted: local time, saved, shown, and the arrival follows.
    const QString etaBefore =
        model->data(model->index(row, 0), velmora::ecs::gui::RoutesListModel::EtaRole).toString();
    // The time field still holds 14:07 from the refused attempt, so only the date is replaced.
    date->setProperty("text", "05.03.2024");
    press("applyButton");
    EXPECT_FALSE(shown(dialog));
    const qint64 chosen = QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toSecsSinceEpoch();
    // Saving may finish after the dialog has closed, so the stored value is waited for.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return storedEtd() == chosen; })) << storedEtd();
    EXPECT_EQ(etdText(), "05.03.2024 14:07");
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return model->data(model->index(row, 0), velmora::ecs::gui::RoutesListModel::EtaRole).toString() != etaBefore;
    }));
    // At 8 kn the route takes about 24 minutes plus the stay, so an afternoon departure still
    // arrives on the same day.
    EXPECT_TRUE(model->data(model->index(row, 0), velmora::ecs::gui::RoutesListModel::EtaRole)
                    .toString()
                    .startsWith("05.03.2024 "));

    // The date format of the settings: preset and read month first.
    ecs->setSetting(ES::UNITS_DATE_FORMAT, 2, false);
    // The departure is unchanged; only its text swaps day and month, from 05.03 to 03.05.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return etdText() == "03.05.2024 14:07"; })) << etdText().toStdString();
    open();
    EXPECT_EQ(date->property("text").toString(), "03.05.2024");
    EXPECT_EQ(date->property("placeholderText").toString(), "MM.dd.yyyy");
    // Read day first this would be month 24 and be refused, so accepting it proves that the month
    // is read first.
    date->setProperty("text", "12.24.2024");
    time->setProperty("text", "08:30");
    press("applyButton");
    const qint64 christmas = QDateTime(QDate(2024, 12, 24), QTime(8, 30)).toSecsSinceEpoch();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return storedEtd() == christmas; })) << storedEtd();

    // Cancel changes nothing.
    open();
    // A valid date, so that only the cancel button can be what keeps it from being saved.
    date->setProperty("text", "01.01.2030");
    press("cancelButton");
    EXPECT_FALSE(shown(dialog));
    EXPECT_EQ(storedEtd(), christmas);

    // No departure: the picker opens empty.
    model->setRouteEtd(row, 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return etdText() == "--.--.---- --:--"; }));
    open();
    EXPECT_EQ(date->property("text").toString(), "");
    EXPECT_EQ(time->property("text").toString(), "");
    press("cancelButton");
    // The settings outlive the test, so the day-first format is put back for whatever runs next.
    ecs->setSetting(ES::UNITS_DATE_FORMAT, 0, false);
    QMetaObject::invokeMethod(basement, "hideBasement");
}
