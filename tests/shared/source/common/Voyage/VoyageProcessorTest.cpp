#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "DataServer/DataServer.h"
#include "FakeRoutesDb.h"
#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "SentenceChecker.h"
#include "StatusMessages.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "components/UKC/UKCManager.h"
#include "logbook/LogbookStandIn.h"
#include "Voyage/Routes.h"
#include "Voyage/VoyageProcessor.h"
#include "event_dispatch/payloads/StartVoyageResult.h"
#include "managers/RoutesManagerStandIn.h"
#include "sensors/SensorManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::voyage::VoyageProcessor;
using CD = velmora::ecs::settings::CommonData;
using ES = velmora::ecs::settings::EcsSettings;
using Values = platform::VoyageSimulator::Values;
using Op = platform::AlertsManagerStandIn::Operation;

namespace {

// Given to setSog() to take the speed over ground away.
constexpr double kVoyageProcessorNaN = std::numeric_limits<double>::quiet_NaN();

// Waypoints lie 0.05 degrees of latitude apart on one meridian, so each leg is about 3 NM due
// north: 59.80, 59.85 and 59.90 for the default three. The first is where SetUp puts own ship.
Route makeVoyageRoute(const std::wstring& uid, int waypoints = 3)
{
    Route route;
    route.uid = uid;
    route.name = L"voyage " + uid;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint waypoint;
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.position = QGeoCoordinate(59.80 + 0.05 * i, 10.60);
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// The static members are shared by the tests of a suite, while the clock is new for each test.
// VoyageAlertsTest inherits the suite set-up and tear-down, which therefore run again for that
// suite on the same static members.
class VoyageProcessorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The route is stored and the database handed over before start(), whose condition waits
        // until exactly one route is loaded. Seeding a second route means changing that condition
        // too. The resume test relies on s1 being here.
        db = ecs_test::FakeRoutesDb::create();
        db->seed(makeVoyageRoute(L"s1"));
        road = new ecs_test::SensorRoad;
        // The alert list is not looked at here: the alert manager keeps its changes to itself.
        road->alerts->setDispatcher({});
        App::GetInstance()->setRoutesDatabaseManager(db);
        road->app.start([] {
            auto* routes = App::GetInstance()->GetRoutes();
            return routes != nullptr && routes->getRoutes().size() == 1;
        });
    }
    static void TearDownTestSuite()
    {
        // The reference to the database is held until the application is gone.
        delete road;
        road = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        // From here the processor's timers run on the test's clock: nothing is polled or times out
        // until the test calls advance().
        processor()->setTimeSource(clock);
        road->engineOwnShip()->setPosition(QGeoCoordinate(59.80, 10.60));
        // A test that stopped at a failed assertion may have left the manager switched off.
        road->app.sdk->setManagerAvailable("RoutesManager", true);
        // logged() searches the whole log, so text from an earlier test would satisfy it.
        road->app.logger->clear();
        ecs_test::removeStatusIndicationMessages(messages());
    }
    void TearDown() override
    {
        // Every test leaves the engine and the processor idle.
        if (processor()->isVoyageActivated()) {
            processor()->deactivateVoyage();
            settle();
        }
        // The clock is destroyed with the fixture after this, so the shared processor must let go
        // of it. This comes after the deactivation, which still runs on the manual clock.
        processor()->setTimeSource(velmora::ecs::utils::TimeSource::system());
    }

    static VoyageProcessor* processor() { return App::GetInstance()->GetVoyageProcessor(); }
    static platform::VoyageSimulator& engine() { return road->app.sdk->sdkManager()->routesManager()->voyage(); }
    static velmora::ecs::gui::MessagesModel* messages() { return App::GetInstance()->GetGui()->m_messagesModel; }
    static CD* common() { return App::GetInstance()->GetSettings()->commonData(); }
    // The route id kept in the common settings, from which a start-up resumes the voyage.
    // Deactivation leaves it empty.
    static QString activatedId() { return common()->getCommonData(CD::ACTIVATED_ROUTE_ID).toString(); }
    static bool logged(const std::string& text) { return road->app.logger->contains(text); }
    static std::shared_ptr<Route> route(const std::wstring& uid = L"r1") { return std::make_shared<Route>(makeVoyageRoute(uid)); }
    // Until the engine's answers have come through the dispatcher and the GUI thread.
    static bool settle()
    {
        // The order matters: the processor must have its answer, then the dispatcher is emptied,
        // then queued GUI calls are run. Otherwise an event still under way could reach its
        // receiver after the caller has looked. False means that the answer did not come or the
        // dispatcher did not drain.
        if (!ecs_test::waitUntil([] { return !processor()->isVoyageStatusProcessing(); }) ||
            !road->app.dispatcher->flush()) {
            return false;
        }
        QCoreApplication::processEvents();
        return true;
    }
    // Picks the activation (36) and deactivation (37) requests out of the events sent, in sending
    // order. Earlier requests may be among them, so callers note the size first and look at what
    // follows.
    static std::vector<int> voyageEventsSent()
    {
        std::vector<int> ids;
        for (const auto& event : road->app.dispatcher->sent()) {
            if (event.id == 36 || event.id == 37) {
                ids.push_back(event.id);
            }
        }
        return ids;
    }
    // Text and life time must both match exactly.
    static bool shown(const QString& text, int seconds)
    {
        for (const auto& message : messages()->timedMessages()) {
            if (message.text == text && message.lifeSeconds == seconds) {
                return true;
            }
        }
        return false;
    }
    // The whole way to an active voyage: the request is accepted, the answer arrives, and it is
    // positive. Returns false at the first of these that fails.
    bool activate(const std::shared_ptr<Route>& voyage)
    {
        return processor()->activateVoyage(voyage, 0) && settle() && processor()->isVoyageActivated();
    }

    ecs_test::ManualTimeSource clock{QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC)};
    static std::shared_ptr<ecs_test::FakeRoutesDb> db;
    static ecs_test::SensorRoad* road;
};

std::shared_ptr<ecs_test::FakeRoutesDb> VoyageProcessorTest::db;
ecs_test::SensorRoad* VoyageProcessorTest::road = nullptr;

// ---------------------------------------------------------------------------------------
// Lifecycle

TEST_F(VoyageProcessorTest, IsPublishedAndHandedOutAsTheVoyageClient)
{
    // The client accessor for C++ and the context property for QML must lead to the same object.
    EXPECT_EQ(App::GetInstance()->voyageProcessorClient(), processor());
    EXPECT_EQ(App::GetInstance()->getEngine()->rootContext()->contextProperty("VoyageProcessor").value<QObject*>(),
              processor());
}

TEST_F(VoyageProcessorTest, SuccessfulActivationTracksAndRemembersTheRoute)
{
    // The spy is attached before the request, so a change reported early or twice would show in
    // the count.
    QSignalSpy activated(processor(), &VoyageProcessor::isVoyageActivatedChanged);
    ASSERT_TRUE(processor()->activateVoyage(route(L"r1"), 0));
    EXPECT_TRUE(processor()->isVoyageStatusProcessing());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(processor()->isVoyageActivated());
    EXPECT_FALSE(processor()->isVoyageStatusProcessing());
    EXPECT_TRUE(processor()->isTimerRunning());
    EXPECT_EQ(activatedId(), "r1");
    ASSERT_EQ(activated.count(), 1);
    EXPECT_TRUE(activated.at(0).at(0).toBool());
    // The engine monitors a copy of its own, and so does the processor.
    EXPECT_NE(engine().activeRoute(), nullptr);
    EXPECT_EQ(engine().activeRoute(), processor()->getVoyage());
}

TEST_F(VoyageProcessorTest, RefusedActivationShowsItsTextAndAcceptsANewOne)
{
    // A default QGeoCoordinate is invalid and counts as no position. activateVoyage() still
    // returns true, because it tells that the request was accepted; the refusal comes with the
    // engine's answer.
    road->engineOwnShip()->setPosition(QGeoCoordinate());
    QSignalSpy activated(processor(), &VoyageProcessor::isVoyageActivatedChanged);
    ASSERT_TRUE(processor()->activateVoyage(route(), 0));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shown("Failed to activate route: No ship position", 15));
    // The refusal is reported as false although no voyage was active before, so listeners learn
    // how the request ended.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_FALSE(activated.at(0).at(0).toBool());
    EXPECT_FALSE(processor()->isVoyageActivated());
    EXPECT_EQ(processor()->getVoyage(), nullptr);

    road->engineOwnShip()->setPosition(QGeoCoordinate(59.80, 10.60));
    // This works because the refusal dropped the route copy; a copy still held would have the
    // request rejected at once.
    EXPECT_TRUE(activate(route()));
}

TEST_F(VoyageProcessorTest, ActivationIsRefusedWhileACopyIsHeldOrWithoutARoute)
{
    EXPECT_FALSE(processor()->activateVoyage(nullptr, 0));
    // The engine's own count shows that the rejected calls do not get as far as an activation.
    const int before = engine().activations();
    ASSERT_TRUE(processor()->activateVoyage(route(), 0));
    // Still processing the first.
    EXPECT_FALSE(processor()->activateVoyage(route(L"r2"), 0));
    ASSERT_TRUE(settle());
    // Processing is over now, but the active voyage still blocks a second route.
    EXPECT_FALSE(processor()->activateVoyage(route(L"r2"), 0));
    EXPECT_EQ(engine().activations(), before + 1);
}

TEST_F(VoyageProcessorTest, RestartSendsDeactivationThenActivationAndStaysActive)
{
    ASSERT_TRUE(activate(route(L"r1")));
    // Overwritten on purpose: the id can be r1 again at the end only if the restart writes it.
    common()->setCommonData(CD::ACTIVATED_ROUTE_ID, "stale");
    QSignalSpy activated(processor(), &VoyageProcessor::isVoyageActivatedChanged);
    const size_t before = voyageEventsSent().size();
    processor()->restartVoyage(1);
    ASSERT_TRUE(settle());
    const auto sent = voyageEventsSent();
    // Deactivation goes first, activation second. To listeners the pair is one uninterrupted
    // voyage, so no change signal may be sent.
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent[before], 37);
    EXPECT_EQ(sent[before + 1], 36);
    EXPECT_TRUE(processor()->isVoyageActivated());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(activatedId(), "r1");
    EXPECT_TRUE(processor()->isTimerRunning());
    EXPECT_NE(processor()->getVoyage(), nullptr);
}

TEST_F(VoyageProcessorTest, DeactivationForgetsTheVoyage)
{
    ASSERT_TRUE(activate(route(L"r1")));
    // Besides the state, the route copy, the last parameters, the timer and the stored id must go.
    // An id left behind would have the next start resume an ended voyage.
    ASSERT_TRUE(processor()->deactivateVoyage());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(processor()->isVoyageActivated());
    EXPECT_EQ(processor()->getVoyage(), nullptr);
    EXPECT_EQ(processor()->lastVoyageParameters(), nullptr);
    EXPECT_FALSE(processor()->isTimerRunning());
    EXPECT_EQ(activatedId(), "");
}

TEST_F(VoyageProcessorTest, ResultsArriveOnTheDispatcherThreadAndAreHandledOnTheGuiThread)
{
    QThread* handledOn = nullptr;
    // Connected without a context object, the lambda runs in the thread that emits the signal, so
    // it records where the result was handled.
    auto connection = QObject::connect(processor(), &VoyageProcessor::isVoyageActivatedChanged,
                                       [&handledOn] { handledOn = QThread::currentThread(); });
    ASSERT_TRUE(activate(route()));
    // The lambda refers to a local variable and the processor outlives the test, so the connection
    // must end here; the deactivation in TearDown would otherwise call it with a dead reference.
    QObject::disconnect(connection);
    EXPECT_EQ(handledOn, processor()->thread());
}

TEST_F(VoyageProcessorTest, WrongPayloadOfTheActivationResultIsACastError)
{
    // Event 36 is expected to carry a StartVoyageResult. A string must be logged and dropped, not
    // taken for a success.
    ASSERT_TRUE(road->feed(36, std::any(std::string("0"))));
    EXPECT_TRUE(logged("cast error"));
    EXPECT_FALSE(processor()->isVoyageActivated());
}

// An engine that never answers leaves the processor free again after the time-out.
TEST_F(VoyageProcessorTest, UnansweredRequestTimesOut)
{
    road->app.sdk->setManagerAvailable("RoutesManager", false);
    ASSERT_TRUE(processor()->activateVoyage(route(), 0));
    // The log line shows that the request has been dealt with and dropped, so no answer is under
    // way when the clock is moved.
    ASSERT_TRUE(ecs_test::waitUntil([] { return logged("route manager is nullptr"); }));
    // One millisecond short of the limit the request is still open; the next millisecond ends it.
    clock.advance(VoyageProcessor::kRequestTimeoutMs - 1);
    EXPECT_TRUE(processor()->isVoyageStatusProcessing());
    clock.advance(1);
    EXPECT_FALSE(processor()->isVoyageStatusProcessing());
    EXPECT_TRUE(logged("voyage request timed out"));
    EXPECT_EQ(processor()->getVoyage(), nullptr);
    EXPECT_FALSE(processor()->isVoyageActivated());

    road->app.sdk->setManagerAvailable("RoutesManager", true);
    EXPECT_TRUE(activate(route()));
}

// The timed-out request is carried out after all: the engine's voyage is ended, since the
// console no longer holds the route and has told the navigator that nothing is monitored.
TEST_F(VoyageProcessorTest, ActivationArrivingAfterItsTimeOutIsUndone)
{
    QSignalSpy activated(processor(), &VoyageProcessor::isVoyageActivatedChanged);
    road->app.sdk->setManagerAvailable("RoutesManager", false);
    ASSERT_TRUE(processor()->activateVoyage(route(), 0));
    ASSERT_TRUE(ecs_test::waitUntil([] { return logged("route manager is nullptr"); }));
    clock.advance(VoyageProcessor::kRequestTimeoutMs);
    ASSERT_EQ(processor()->getVoyage(), nullptr);
    road->app.sdk->setManagerAvailable("RoutesManager", true);
    const int deactivations = engine().deactivations();
    // Result 0 is a success, sent by hand as the late answer. The processor has no route copy left
    // to track, so it asks the engine to deactivate, and the next wait looks for that.
    ASSERT_TRUE(road->feed(36, std::any(static_cast<StartVoyageResult>(0))));
    ASSERT_TRUE(ecs_test::waitUntil([deactivations] { return engine().deactivations() == deactivations + 1; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(logged("voyage activated without a route copy"));
    EXPECT_FALSE(processor()->isVoyageActivated());
    EXPECT_FALSE(processor()->isTimerRunning());
    EXPECT_EQ(activatedId(), "");
    // Neither the late success nor its undoing is reported: for listeners no voyage has been
    // active.
    EXPECT_EQ(activated.count(), 0);
    EXPECT_TRUE(activate(route()));
}

TEST_F(VoyageProcessorTest, RestartWhoseDeactivationIsRefusedTimesOutAndKeepsTheVoyage)
{
    ASSERT_TRUE(activate(route(L"r1")));
    engine().refuseNextDeactivation();
    const int before = engine().deactivations();
    processor()->restartVoyage(1);
    // The engine counts a refused deactivation too. Waiting for it makes sure that this restart
    // has used up the refusal, not the deactivation further down. The restart is then ended by the
    // time-out.
    ASSERT_TRUE(ecs_test::waitUntil([before] { return engine().deactivations() == before + 1; }));
    clock.advance(VoyageProcessor::kRequestTimeoutMs);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !processor()->isVoyageStatusProcessing(); }));
    EXPECT_TRUE(processor()->isVoyageActivated());
    EXPECT_NE(processor()->getVoyage(), nullptr);
    // Not restarting any more: a deactivation now ends the voyage.
    ASSERT_TRUE(processor()->deactivateVoyage());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(processor()->isVoyageActivated());
}

// The engine has ended the voyage before it refused the new start.
TEST_F(VoyageProcessorTest, RefusedRestartEndsTheVoyage)
{
    ASSERT_TRUE(activate(route(L"r1")));
    // Raised by hand, since no poll runs here, so that the end of the voyage has an alert to
    // remove.
    road->alerts->raiseAlert(road->alerts->createAlertKey("", "XTDError", 3024), 2, 0, L"a", L"b", L"c");
    QSignalSpy activated(processor(), &VoyageProcessor::isVoyageActivatedChanged);
    // Own ship does have a position; the forced code 8 is what brings up the text about the
    // missing one.
    engine().forceNextResult(8);
    processor()->restartVoyage(1);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(processor()->isVoyageActivated());
    // Unlike a successful restart, this one owes listeners a signal, because the voyage they knew
    // as active has ended.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_FALSE(activated.at(0).at(0).toBool());
    EXPECT_FALSE(processor()->isTimerRunning());
    EXPECT_EQ(processor()->getVoyage(), nullptr);
    EXPECT_EQ(activatedId(), "");
    EXPECT_TRUE(shown("Failed to activate route: No ship position", 15));
    for (const auto& alert : road->alerts->snapshot()) {
        EXPECT_NE(alert.name, "XTDError");
    }
    EXPECT_TRUE(activate(route()));
}

// ---------------------------------------------------------------------------------------
// Resume at start-up

TEST_F(VoyageProcessorTest, ResumeOfARouteNeverLoadedGivesUpAfterThreeAttempts)
{
    common()->setCommonData(CD::ACTIVATED_ROUTE_ID, "ghost");
    // A second processor with its own clock plays the program start and leaves the shared one
    // alone. The clock is declared first and so destroyed last, since the processor has timers on
    // it.
    ecs_test::ManualTimeSource time{QDateTime::currentDateTime()};
    VoyageProcessor resuming(time, nullptr);
    resuming.initialize();
    ASSERT_TRUE(resuming.isTimerRunning());
    EXPECT_TRUE(logged("Voyage ghost is active"));
    // Attempts count down: 3 after one second, 2 after two, 1 after three. The fourth second finds
    // none left and gives up.
    for (int attempt : {3, 2, 1}) {
        time.advance(1000);
        EXPECT_TRUE(logged("Try to activate voyage ghost attempt " + std::to_string(attempt))) << attempt;
    }
    EXPECT_FALSE(logged("Failed to activate voyage ghost"));
    time.advance(1000);
    EXPECT_TRUE(logged("Failed to activate voyage ghost"));
    ASSERT_TRUE(ecs_test::waitUntil([this] { return shown("Failed to activate existing route", 15); }));
    EXPECT_FALSE(resuming.isTimerRunning());
    EXPECT_EQ(time.runningTimers(), 0);
    // The stale id stays for the next start.
    EXPECT_EQ(activatedId(), "ghost");
    // The common settings are shared, and TearDown does not touch the id when no voyage is active.
    common()->setCommonData(CD::ACTIVATED_ROUTE_ID, "");
}

TEST_F(VoyageProcessorTest, ResumeOfAStoredRouteRefusedByTheEngineTriesEverySecond)
{
    road->engineOwnShip()->setPosition(QGeoCoordinate());
    // s1 is the route seeded for the suite, so it is found and the refusal comes from the engine,
    // for want of a position.
    common()->setCommonData(CD::ACTIVATED_ROUTE_ID, "s1");
    processor()->activateRouteOnStart();
    const int before = engine().activations();
    for (int tick = 1; tick <= 3; ++tick) {
        clock.advance(1000);
        ASSERT_TRUE(settle());
        // Each second brings one more request while the attempts stay at 3: a refusal uses none
        // up, in contrast to a route that is not found.
        EXPECT_EQ(engine().activations(), before + tick);
        EXPECT_EQ(processor()->activationAttempts(), 3);
    }
    EXPECT_EQ(road->app.logger->count("Try to activate voyage s1 attempt 3"), 3);
    road->engineOwnShip()->setPosition(QGeoCoordinate(59.80, 10.60));
    clock.advance(1000);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(processor()->isVoyageActivated());
    EXPECT_EQ(processor()->getVoyage()->uid, L"s1");
    // Tracking replaced the retry.
    clock.advance(1000);
    // Three refused requests and the successful fourth make before + 4. A fifth would mean that
    // the retry is still running beside the tracking.
    EXPECT_EQ(engine().activations(), before + 4);
}

// ---------------------------------------------------------------------------------------
// Hand-off: the components that follow the voyage through the processor

TEST_F(VoyageProcessorTest, GroundCheckPanelAndAisVoyageDataFollowTheVoyage)
{
    auto* ground = App::GetInstance()->GetGui()->m_groundCheckWidgetModel;
    auto* server = App::GetInstance()->GetDataServer();
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(server, nullptr);
    // The AIS transponder's sentences go to a recording sensor manager for this test.
    auto recorder = std::make_shared<platform::SensorManagerStandIn>(
        road->app.dispatcher, road->app.logger, road->app.root.path().toStdString() + "/handoff-sm");
    velmora::sensors::SensorConfig ais;
    ais.type = velmora::sensors::SensorType::AIS;
    ais.id = "AIS1";
    ais.name = "AIS1";
    ais.enabled = true;
    recorder->setSensors({ais});
    App::GetInstance()->setSensorManager(recorder);
    // A failed ASSERT returns from the test at once, so a destructor puts the shared sensor
    // manager back.
    struct Restore {
        ~Restore() { App::GetInstance()->setSensorManager(road->sensorManager); }
    } restore;
    // Sends the AIS data and returns the fields of the first VSD sentence written by this call;
    // earlier writes are skipped by their count. Without a VSD the test fails, and the empty list
    // makes the caller's size assertion stop it before a field is indexed.
    const auto vsdFields = [&] {
        const size_t before = recorder->writes().size();
        EXPECT_TRUE(server->sendDataToAis());
        const auto writes = recorder->writes();
        for (size_t i = before; i < writes.size(); ++i) {
            // The sentence type follows the start character and the two-letter talker, hence
            // position 3.
            if (writes[i].payload.compare(3, 3, "VSD") == 0) {
                return ecs_test::checkSentences(writes[i].payload)[0];
            }
        }
        ADD_FAILURE() << "no VSD sentence";
        return std::vector<std::string>{};
    };

    // North for 3 NM, then a turn to the east.
    auto voyage = route(L"handoff");
    // Same latitude as waypoint 1, so the second leg runs almost due east and its course comes out
    // near 90, above the 80 checked below.
    voyage->waypoints[2].position = QGeoCoordinate(59.85, 10.70);
    voyage->waypoints[2].name = L"KIEL";
    ecs_test::SensorRoad::ownShip()->setSog(10.0);
    ASSERT_TRUE(activate(voyage));
    EXPECT_TRUE(ground->isVoyaging());
    const auto before = processor()->lastVoyageParameters();
    clock.advance(1000);
    // A record other than the one seen before the tick proves that the poll has been answered;
    // without this wait the checks could read old parameters.
    ASSERT_TRUE(ecs_test::waitUntil([before] {
        return processor()->lastVoyageParameters() != nullptr && processor()->lastVoyageParameters() != before;
    }));
    QCoreApplication::processEvents();
    const auto parameters = processor()->lastVoyageParameters();
    QVariant nextCourse;
    ASSERT_TRUE(parameters->getParameter(29, nextCourse));
    // Parameter 29 is the course of the next leg, which the panel must show unchanged.
    EXPECT_NEAR(ground->cts(), nextCourse.toDouble(), 1e-9);
    EXPECT_GT(ground->cts(), 80.0);
    EXPECT_FALSE(ground->isTurning());
    QVariant arrival;
    ASSERT_TRUE(parameters->getParameter(26, arrival));
    ASSERT_NE(arrival.toLongLong(), 0);
    const QDateTime eta = QDateTime::fromSecsSinceEpoch(arrival.toLongLong(), Qt::UTC);
    auto vsd = vsdFields();
    ASSERT_GE(vsd.size(), 8u);
    // The destination in field 4 is the name of the last waypoint. Fields 5 to 7 hold time, day
    // and month of the arrival from parameter 26, in UTC.
    EXPECT_EQ(vsd[4], "KIEL");
    EXPECT_EQ(vsd[5], eta.toString("hhmmss").toStdString() + ".00");
    EXPECT_EQ(vsd[6], eta.toString("dd").toStdString());
    EXPECT_EQ(vsd[7], eta.toString("MM").toStdString());

    ASSERT_TRUE(processor()->deactivateVoyage());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(ground->isVoyaging());
    // NaN stands for no course. It is unequal even to itself, so an equality check would fail
    // here.
    EXPECT_TRUE(std::isnan(ground->cts()));
    vsd = vsdFields();
    ASSERT_GE(vsd.size(), 8u);
    // The end of the voyage must reach the transponder as well: destination and time go out empty
    // instead of keeping KIEL.
    EXPECT_EQ(vsd[4], "");
    EXPECT_EQ(vsd[5], "");
}

// ---------------------------------------------------------------------------------------
// Prediction record

TEST_F(VoyageProcessorTest, PredictedDistanceFallsBackToSpeedThroughWater)
{
    auto* ownShip = ecs_test::SensorRoad::ownShip();
    // The look-ahead is 10 minutes, so the distance is speed * 10 / 60: 10 knots through the water
    // give 1.667 NM, and 6 knots over ground give 1.0 NM further down.
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(ES::ROUTE_ALERT_TIME_DEVIATION_ERROR, 10, false);
    ownShip->setSog(kVoyageProcessorNaN);
    ownShip->setStw(10.0, 0.0);
    auto record = processor()->getPredictParameters();
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->predictedDistance, 10.0 * 10.0 / 60.0, 1e-9);
    EXPECT_EQ(record->position, QGeoCoordinate(59.80, 10.60));

    // The 10 knots through the water are still set, but a valid speed over ground takes
    // precedence.
    ownShip->setSog(6.0);
    record = processor()->getPredictParameters();
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->predictedDistance, 1.0, 1e-9);

    road->app.sdk->setManagerAvailable("GroundCheckManager", false);
    EXPECT_EQ(processor()->getPredictParameters(), nullptr);
    EXPECT_TRUE(logged("gc nullptr"));
    // SetUp switches only RoutesManager back on, so this one must be restored here.
    road->app.sdk->setManagerAvailable("GroundCheckManager", true);
}

TEST(VoyagePositionAccuracy, FollowsTheZoneOfConfidence)
{
    struct Case {
        int category;
        bool manual;
        double expected;
    };
    // 77 is the manual accuracy passed in, so where it comes back it has replaced the category's
    // own value. That happens for 3, 4 and 6, but not for 0 and 2. Without the manual flag 4 gives
    // 500, while 6, 7 and -1 give 1000.
    for (const Case& c : {Case{2, true, 20.0}, Case{2, false, 20.0}, Case{4, true, 77.0}, Case{4, false, 500.0},
                          Case{6, false, 1000.0}, Case{6, true, 77.0}, Case{7, false, 1000.0}, Case{-1, false, 1000.0},
                          Case{0, true, 0.0}, Case{3, true, 77.0}}) {
        EXPECT_EQ(VoyageProcessor::positionAccuracy(c.category, c.manual, 77.0), c.expected)
            << c.category << " " << c.manual;
    }
}

// ---------------------------------------------------------------------------------------
// Route alerts of the poll, over scripted engine states on the manual clock

class VoyageAlertsTest : public VoyageProcessorTest {
protected:
    void SetUp() override
    {
        // The base goes first: the activation below needs its clock and own ship's position.
        VoyageProcessorTest::SetUp();
        // Rectified alerts of earlier tests stay listed until acknowledged.
        for (const auto& a : road->alerts->snapshot()) {
            road->alerts->removeAlert(road->alerts->createAlertKey("", a.name, a.alertId));
        }
        ES* ecs = App::GetInstance()->GetSettings()->ecsSettings();
        // Set anew for each test because the limits and texts checked below depend on them, and
        // one test switches the turn alerts to cautions.
        ecs->setSetting(ES::ROUTE_ALERT_TIME_DEVIATION_ERROR, 10, false);
        ecs->setSetting(ES::ROUTE_ALERT_TIME_TO_TURN, 300, false);
        ecs->setSetting(ES::ROUTE_ALERT_TIME_TO_TURN_IS_WARNING, true, false);
        auto voyage = route(L"marks");
        // Marks are numbered through the whole route: 11, 12 and 21 have the running indices 0, 1
        // and 2, and the engine reports those indices, not the ids.
        voyage->waypoints[0].eventMarks = {mark(11, L"first"), mark(12, L"second")};
        voyage->waypoints[1].eventMarks = {mark(21, L"bridge")};
        ASSERT_TRUE(activate(voyage));
        // Taken last, so that calls made during the activation are not counted.
        mark0 = road->alerts->calls().size();
    }

    static RouteEventMark mark(uint64_t id, const std::wstring& description)
    {
        RouteEventMark m;
        m.id = id;
        m.description = description;
        return m;
    }
    // One poll answered with this state.
    void poll(std::map<int, QVariant> parameters, std::vector<uint64_t> marks = {})
    {
        Values values;
        values.parameters = std::move(parameters);
        values.activeEventMarks = std::move(marks);
        // The state must be in place before the clock moves, because the tick asks for it.
        // Parameters left out of the map are ones the engine does not give.
        engine().scriptParameters({values});
        clock.advance(1000);
    }
    // The alert-manager calls of this kind for that alert since the last look.
    int count(Op operation, const std::string& name, int id = 0) const
    {
        int n = 0;
        const auto all = road->alerts->calls();
        for (size_t i = mark0; i < all.size(); ++i) {
            // An id of 0 matches any alert id; the name must match in full.
            if (all[i].operation == operation && all[i].name == name && (id == 0 || all[i].alertId == id)) {
                ++n;
            }
        }
        return n;
    }
    void look() { mark0 = road->alerts->calls().size(); }
    // Being listed does not prove that an alert is still in force, since rectified ones may stay
    // in the list. Tests of rectifying therefore count calls instead.
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(const std::string& name)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.name == name) {
                return a;
            }
        }
        return std::nullopt;
    }
    static std::set<std::string> voyageAlerts()
    {
        std::set<std::string> names;
        for (const auto& a : road->alerts->snapshot()) {
            if (a.alertId == 3024 || a.alertId == 3026 || a.alertId == 3028) {
                names.insert(a.name);
            }
        }
        return names;
    }
    // A state shortly before a turn: 17 says that it has not begun, 13 is the time left, 0 the
    // waypoint steered for, 21 the value 0 reaches on the final leg, and 29 the next course. Read
    // as milliseconds, 250000 is 250 s, inside the limit of 300 from SetUp.
    static std::map<int, QVariant> beforeTurn(double nextCourse, int steeredFor = 1)
    {
        return {{17, false}, {13, 250000}, {0, steeredFor}, {21, 2}, {29, nextCourse}, {11, 0.0}};
    }

    size_t mark0 = 0;
};

TEST_F(VoyageAlertsTest, OutsideTheCorridorRaisesTheAlarmEveryTick)
{
    // 36 false means outside now, 37 false outside soon. The present departure takes precedence:
    // both ticks raise the alarm and rectify the caution, although 37 is false as well.
    poll({{36, false}, {37, false}});
    poll({{36, false}, {37, false}});
    EXPECT_EQ(count(Op::Raise, "XTDError", 3024), 2);
    EXPECT_EQ(count(Op::Rectify, "XTDPredictError", 3026), 2);
    EXPECT_EQ(count(Op::Raise, "XTDPredictError"), 0);
    const auto raised = alert("XTDError");
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->priority, 2);
    EXPECT_EQ(raised->category, 0);
    EXPECT_EQ(raised->shortText, L"XTD Limit Err.");
    EXPECT_EQ(raised->title, L"XTD Limit Error");
    EXPECT_EQ(raised->description, L"XTD Limit error");
    look();
    poll({{36, true}, {37, true}});
    EXPECT_EQ(count(Op::Rectify, "XTDError", 3024), 1);
    EXPECT_EQ(count(Op::Rectify, "XTDPredictError"), 1);
}

TEST_F(VoyageAlertsTest, PredictedDepartureRaisesTheCautionOnce)
{
    poll({{36, true}, {37, false}});
    const auto raised = alert("XTDPredictError");
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->alertId, 3026);
    EXPECT_EQ(raised->priority, 0);
    EXPECT_EQ(raised->shortText, L"XTD Limit");
    EXPECT_EQ(raised->title, L"XTD Limit: 10 min.");
    EXPECT_EQ(raised->description, L"XTD Limit error in 10 min.");
    // Unlike the alarm, the caution is not raised again while the state lasts. The 10 minutes in
    // its texts come from the look-ahead setting.
    poll({{36, true}, {37, false}});
    EXPECT_EQ(count(Op::Raise, "XTDPredictError"), 1);
    // A parameter the engine does not give leaves the step alone.
    look();
    poll({{37, false}});
    EXPECT_EQ(count(Op::Raise, "XTDPredictError") + count(Op::Rectify, "XTDPredictError"), 0);
}

TEST_F(VoyageAlertsTest, WheelOverAlertGivesWayToTheTurnAlert)
{
    poll(beforeTurn(45.0));
    const auto wheelOver = alert("TwolIn");
    ASSERT_TRUE(wheelOver);
    EXPECT_EQ(wheelOver->alertId, 3028);
    EXPECT_EQ(wheelOver->priority, 1);
    EXPECT_EQ(wheelOver->shortText, L"WOL: 45.0, 5 min");
    EXPECT_EQ(wheelOver->title, L"WOL: 45.0, 5 min");
    EXPECT_EQ(wheelOver->description, L"Turn on course: 45.0\u00B0 in 5 min");
    poll(beforeTurn(45.0));
    EXPECT_EQ(count(Op::Raise, "TwolIn"), 1);

    // The turn has begun. The announcement is removed outright, not rectified, so it does not
    // linger in the list beside the turn alert, which uses the same id and takes its course from
    // parameter 11.
    poll({{17, true}, {11, 45.0}});
    EXPECT_EQ(count(Op::Remove, "TwolIn"), 1);
    EXPECT_EQ(count(Op::Rectify, "TwolIn"), 0);
    EXPECT_FALSE(alert("TwolIn"));
    const auto turn = alert("TurnCourse");
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->alertId, 3028);
    EXPECT_EQ(turn->shortText, L"WOL: 45.0");
    EXPECT_EQ(turn->description, L"Turn on course 45.0");
    poll({{17, true}, {11, 45.0}});
    EXPECT_EQ(count(Op::Raise, "TurnCourse"), 1);

    // The turn is over and 900000 is 900 s, beyond the limit of 300, so the turn alert is
    // rectified.
    poll({{17, false}, {13, 900000}, {0, 2}, {21, 2}});
    EXPECT_EQ(count(Op::Rectify, "TurnCourse"), 1);
}

TEST_F(VoyageAlertsTest, NoWheelOverAlertOnTheFinalLeg)
{
    // Parameter 0 is now 2, equal to parameter 21. No turn follows the last waypoint, so the time
    // and course given must not lead to an alert.
    poll(beforeTurn(45.0, 2));
    EXPECT_EQ(count(Op::Raise, "TwolIn"), 0);
}

TEST_F(VoyageAlertsTest, TurnAlertsAreCautionsWhenNotWarnings)
{
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(ES::ROUTE_ALERT_TIME_TO_TURN_IS_WARNING, false, false);
    // Courses are brought into the range from 0 to 360 for the text, so -10 appears as 350.0.
    poll(beforeTurn(-10.0));
    const auto wheelOver = alert("TwolIn");
    ASSERT_TRUE(wheelOver);
    EXPECT_EQ(wheelOver->alertId, 3026);
    EXPECT_EQ(wheelOver->priority, 0);
    EXPECT_EQ(wheelOver->shortText, L"WOL: 350.0, 5 min");
}

TEST_F(VoyageAlertsTest, EventMarksByRunningIndex)
{
    // Index 2 is mark 21 on waypoint 1. Index 3 lies past the last mark and must be passed over;
    // the set of alerts below shows that it added nothing.
    poll({}, {2, 3});
    EXPECT_EQ(count(Op::CreateAlertKey, "ActiveVoyageEvent_21", 3028), 1);
    const auto raised = alert("ActiveVoyageEvent_21");
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->priority, 1);
    EXPECT_EQ(raised->category, 1);
    EXPECT_EQ(raised->shortText, L"Event point");
    EXPECT_EQ(raised->title, L"Event point: bridge");
    EXPECT_EQ(raised->description, L"Event point: bridge");
    EXPECT_EQ(voyageAlerts(), (std::set<std::string>{"ActiveVoyageEvent_21"}));
    // A mark that stays reported is not raised twice. Once it is missing it is rectified and
    // forgotten, so a later report counts as new.
    poll({}, {2});
    EXPECT_EQ(count(Op::Raise, "ActiveVoyageEvent_21"), 1);
    poll({}, {});
    EXPECT_EQ(count(Op::Rectify, "ActiveVoyageEvent_21"), 1);
    // Reported again: raised again.
    poll({}, {2});
    EXPECT_EQ(count(Op::Raise, "ActiveVoyageEvent_21"), 2);
}

TEST_F(VoyageAlertsTest, FailedEventMarkRaiseIsTriedAgain)
{
    // A single raise fails. The mark must not be remembered as raised then, or the second poll
    // would take it as done.
    road->alerts->failNext(Op::Raise);
    poll({}, {0});
    EXPECT_TRUE(logged("Failed to raise voyage event mark alert"));
    EXPECT_FALSE(alert("ActiveVoyageEvent_11"));
    poll({}, {0});
    EXPECT_TRUE(alert("ActiveVoyageEvent_11"));
}

TEST_F(VoyageAlertsTest, DeactivationRemovesEveryVoyageAlert)
{
    // One state for three kinds of alert: departure, coming turn and event marks. The missing
    // parameter 37 does not hold back the XTDError alarm.
    poll({{36, false}, {17, false}, {13, 250000}, {0, 1}, {21, 2}, {29, 45.0}}, {0, 2});
    EXPECT_TRUE(alert("XTDError"));
    EXPECT_TRUE(alert("TwolIn"));
    EXPECT_TRUE(alert("ActiveVoyageEvent_11"));
    ASSERT_TRUE(processor()->deactivateVoyage());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(voyageAlerts().empty());
    // The next voyage raises its turn alert as the first did.
    ASSERT_TRUE(activate(route()));
    look();
    // What has been raised must be forgotten with the voyage; a turn alert still remembered from
    // the last one would suppress this one.
    poll({{17, true}, {11, 10.0}});
    EXPECT_EQ(count(Op::Raise, "TurnCourse"), 1);
}

TEST_F(VoyageAlertsTest, StartUpClearingTakesOnlyThisComponentsAlerts)
{
    // ActiveEvent_7_x tells a full match from a match of the beginning: it starts like one of the
    // processor's names but does not end after the number, so it must stay.
    for (const char* name : {"XTDError", "ActiveEvent_7", "ActiveVoyageEvent_7", "ActiveEvent_7_x", "Other"}) {
        road->alerts->raiseAlert(road->alerts->createAlertKey("", name, 3028), 1, 0, L"s", L"t", L"d");
    }
    processor()->clearAlerts();
    std::set<std::string> left;
    for (const auto& a : road->alerts->snapshot()) {
        left.insert(a.name);
    }
    EXPECT_EQ(left, (std::set<std::string>{"ActiveEvent_7_x", "Other"}));
    for (const char* name : {"ActiveEvent_7_x", "Other"}) {
        road->alerts->removeAlert(road->alerts->createAlertKey("", name, 3028));
    }
}

// The settings journal records the active voyage's route with its minimum distance to hazards
// (in metres, as the journal shows it) and the water level in force; the logbook's export of
// the settings table carries them.
TEST_F(VoyageProcessorTest, TheSettingsJournalRecordsTheActiveRouteAndTheWaterLevel)
{
    // Declared before the logbook, so the directory is removed after the local reference to the
    // logbook is gone.
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.filePath("db"));
    App::GetInstance()->setLogBook(logbook);
    velmora::ecs::settings::SettingsJournal* journal = App::GetInstance()->GetSettings()->journal();
    velmora::ecs::UKCManager* ukc = App::GetInstance()->ukcManager();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(ukc, nullptr);
    ukc->setWaterLevel(0.75);

    // Without a voyage the water level is still recorded, while route and distance have no value,
    // rather than an empty name or a zero.
    LogRecordSettings idle;
    journal->getCurrentSettings(&idle);
    ASSERT_TRUE(idle.waterLevelCorrection.has_value());
    EXPECT_DOUBLE_EQ(*idle.waterLevelCorrection, 0.75);
    EXPECT_FALSE(idle.activatedRoute.has_value());
    EXPECT_FALSE(idle.prohibitedAreasDistance.has_value());

    auto voyage = route(L"r7");
    // The dash and the ø lie outside ASCII, so the name also tests the conversion from wide text
    // to UTF-8 in both record and export.
    voyage->name = L"Tarnvik – Lyngør";
    voyage->checkSettings.minimumDistance = 740;
    ASSERT_TRUE(activate(voyage));
    LogRecordSettings sailing;
    journal->getCurrentSettings(&sailing);
    EXPECT_EQ(sailing.activatedRoute, std::string("Tarnvik – Lyngør"));
    ASSERT_TRUE(sailing.prohibitedAreasDistance.has_value());
    EXPECT_DOUBLE_EQ(*sailing.prohibitedAreasDistance, 740.0);

    // Must follow the activation, so that the export finds a record with the route in it.
    journal->onSettingsChanged();
    const QString out = dir.filePath("export");
    QDir().mkpath(out);
    int error = -1;
    ASSERT_TRUE(logbook->exportRecords(ExportHeader{}, {ExportCriteria{5, 0, 4000000000000ull}}, {ExportFormat::Text},
                                       out.toStdString(), error));
    QString exported;
    // Files in subdirectories are read too and joined, so the checks do not depend on the names or
    // layout of the export.
    for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        exported += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(exported.contains("Tarnvik – Lyngør")) << exported.toStdString();
    EXPECT_TRUE(exported.contains("740")) << exported.toStdString();
    EXPECT_TRUE(exported.contains("0.75")) << exported.toStdString();

    // Level and logbook belong to the shared application, so both are taken back for later tests,
    // and the logbook is let go before its directory is removed.
    ukc->setWaterLevel(0.0);
    App::GetInstance()->setLogBook({});
}

} // namespace
