#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>
#include <string>

#include "GUI/GuiBase.h"
#include "GUI/SAR/SARModel.h"
#include "SensorRoad.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Voyage/Routes.h"
#include "event_dispatch/payloads/MobEvent.h"
#include "layers/GeometryEditLayerStandIn.h"
#include "layers/SarLayerStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "routesdb/RoutesStandIn.h"
#include "scene/SdkScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::SARModel;
using AlertOperation = platform::AlertsManagerStandIn::Operation;

namespace {

// Own ship position that SetUp restores before each test. The literals 59.5 and 24.8 in the
// expectations are this point, so they have to change together.
const QGeoCoordinate kSarShip(59.5, 24.8);

class SARModelTest : public ::testing::Test {
protected:
    // googletest runs this once per suite, and a derived fixture inherits it, so each suite builds
    // its own road. The order matters: the route store needs the road's root path and logger, and
    // its manager is handed to the application before start. Start is given a condition that holds
    // once an own ship exists, which SetUp relies on when it moves the ship.
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        routesDb = std::make_shared<platform::RoutesStandIn>(
            platform::RoutesStandIn::defaultLocation(road->app.root.path()), road->app.logger);
        App::GetInstance()->setRoutesDatabaseManager(routesDb->getRoutesDatabaseManager());
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        // The road goes first, while the route store whose manager its application was given still
        // exists. The pointer is cleared because the next suite assigns it again.
        delete road;
        road = nullptr;
        routesDb.reset();
    }
    void SetUp() override
    {
        ASSERT_NE(model(), nullptr);
        road->engineOwnShip()->setPosition(kSarShip);
        // A test that stopped at a failed assertion may have left the refusal on, since such tests
        // switch it off in their last lines.
        ownShipManager()->refuseMob(false);
        if (model()->isMOBActive()) {
            model()->deactivateMOB();
        }
        // Deactivating above announces an event, so the queue is emptied before the record is
        // cleared. The other way round, that late event could be counted by the test that follows.
        // Alert calls are not cleared here, which is why tests remember the size of that list.
        ASSERT_TRUE(road->app.dispatcher->flush());
        road->app.dispatcher->clearSent();
        road->app.logger->clear();
    }

    static SARModel* model() { return App::GetInstance()->GetGui()->m_sarModel; }
    static std::shared_ptr<platform::OwnShipManagerStandIn> ownShipManager()
    {
        return road->app.sdk->sdkManager()->ownShipManager();
    }
    // The settings file as it is on disk now.
    static QJsonObject ecsFile()
    {
        QFile file(road->app.configDir() + "ecs.json");
        // An unreadable file gives an empty object, whose missing keys then read as false or 0.0
        // in the expectations.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static std::vector<MobEvent> sentMob()
    {
        std::vector<MobEvent> out;
        // Filters on event number 65. The cast throws std::bad_any_cast if such an event carries
        // another payload type, which fails the test.
        for (const auto& sent : road->app.dispatcher->sent(65)) {
            out.push_back(std::any_cast<MobEvent>(sent.payload));
        }
        return out;
    }
    // Counts calls of one kind for the POB alert, starting at index from. With a mark of 7,
    // entries 0 to 6 are skipped, so what earlier tests or steps did has no influence.
    static int count(AlertOperation operation, size_t from = 0)
    {
        int n = 0;
        const auto calls = road->alerts->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            n += calls[i].operation == operation && calls[i].name == "POB" ? 1 : 0;
        }
        return n;
    }
    // The result points into the vector passed in, so a caller that reads the alert must keep the
    // snapshot in a local variable. Null means there is no POB alert.
    static const platform::AlertsManagerStandIn::Snapshot* pob(const std::vector<platform::AlertsManagerStandIn::Snapshot>& all)
    {
        for (const auto& alert : all) {
            if (alert.name == "POB") {
                return &alert;
            }
        }
        return nullptr;
    }

    static ecs_test::SensorRoad* road;
    static inline std::shared_ptr<platform::RoutesStandIn> routesDb;
};

ecs_test::SensorRoad* SARModelTest::road = nullptr;

TEST_F(SARModelTest, TheModelIsPublishedAndHandedTheChartsGeometry)
{
    // This link is what lets a click on the chart arrive in setChangedGeometry of the same model.
    EXPECT_EQ(App::GetInstance()->GetGui()->sarGeometryClient(), model());
}

TEST_F(SARModelTest, ActivationMarksTheShipStoresAnnouncesAndRaisesThePobAlarm)
{
    QSignalSpy changed(model(), &SARModel::isMOBActiveChanged);
    ASSERT_TRUE(model()->isOwnShipPositionValid());
    ASSERT_TRUE(model()->activateMOB());
    EXPECT_TRUE(model()->isMOBActive());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ownShipManager()->mob(), kSarShip);

    const auto sent = sentMob();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].active);
    EXPECT_DOUBLE_EQ(sent[0].latitude, 59.5);
    EXPECT_DOUBLE_EQ(sent[0].longitude, 24.8);
    EXPECT_EQ(road->app.dispatcher->sent(65)[0].sender.name, "");
    // 1500000000000000 microseconds are 1.5 billion seconds, a moment in 2017. A present time in
    // milliseconds is about a thousand times too small to pass.
    EXPECT_GT(road->app.dispatcher->sent(65)[0].sender.timestamp, 1500000000000000u) << "microseconds";

    const QJsonObject file = ecsFile();
    // Going through QVariant accepts the value whether the file holds it as a JSON boolean or
    // number or as text.
    EXPECT_EQ(file.value("MOB_ACTIVE").toVariant().toBool(), true);
    EXPECT_DOUBLE_EQ(file.value("MOB_LAT").toVariant().toDouble(), 59.5);
    EXPECT_DOUBLE_EQ(file.value("MOB_LON").toVariant().toDouble(), 24.8);

    const auto alerts = road->alerts->snapshot();
    const auto* alarm = pob(alerts);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->alertId, 3097);
    EXPECT_EQ(alarm->priority, 2);
    EXPECT_EQ(alarm->category, 1);
    EXPECT_EQ(alarm->shortText, L"POB");
    EXPECT_EQ(alarm->title, L"Person over board");
    EXPECT_EQ(alarm->description, L"Person overboard");
}

TEST_F(SARModelTest, ASecondActivationDoesNothingAndDeactivationKeepsThePosition)
{
    ASSERT_TRUE(model()->activateMOB());
    // Taken after the first activation, so its own raise is not counted below.
    const size_t mark = road->alerts->calls().size();
    // The ship moves away so that a second activation that did take effect would show as a mark at
    // 60.0, 25.0.
    road->engineOwnShip()->setPosition(QGeoCoordinate(60.0, 25.0));
    EXPECT_FALSE(model()->activateMOB());
    EXPECT_FALSE(model()->activateMOB(61.0, 26.0));
    EXPECT_EQ(sentMob().size(), 1u) << "no second announcement";
    EXPECT_EQ(count(AlertOperation::Raise, mark), 0) << "no second alarm";
    EXPECT_EQ(ownShipManager()->mob(), kSarShip) << "the mark stays";

    ASSERT_TRUE(model()->deactivateMOB());
    EXPECT_FALSE(model()->isMOBActive());
    EXPECT_FALSE(ownShipManager()->mob().isValid());
    const auto sent = sentMob();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[1].active);
    // A deactivation carries zeros instead of a place, so a receiver has to look at the active
    // flag before the coordinates. The file, checked next, still holds the real position.
    EXPECT_EQ(sent[1].latitude, 0.0);
    EXPECT_EQ(sent[1].longitude, 0.0);
    const QJsonObject file = ecsFile();
    EXPECT_EQ(file.value("MOB_ACTIVE").toVariant().toBool(), false);
    EXPECT_DOUBLE_EQ(file.value("MOB_LAT").toVariant().toDouble(), 59.5) << "the last position outlives it";
    EXPECT_DOUBLE_EQ(file.value("MOB_LON").toVariant().toDouble(), 24.8);
    EXPECT_EQ(count(AlertOperation::Rectify, mark), 1);

    // The return value tells whether something changed: a repeated deactivation gives false and
    // sends no third event.
    EXPECT_FALSE(model()->deactivateMOB()) << "already off";
    EXPECT_EQ(sentMob().size(), 2u);
}

TEST_F(SARModelTest, ANewActivationReusesTheKeyAndARestoreMakesItAfresh)
{
    ASSERT_TRUE(model()->activateMOB());
    // The first activation has its alert key by now, so any key creation counted from here would
    // belong to the second one.
    const size_t mark = road->alerts->calls().size();
    ASSERT_TRUE(model()->deactivateMOB());
    ASSERT_TRUE(model()->activateMOB());
    EXPECT_EQ(count(AlertOperation::CreateAlertKey, mark), 0) << "the key of the first raise is kept";
    EXPECT_EQ(count(AlertOperation::Raise, mark), 1);

    // A console started with person overboard on: a model of its own reads the settings.
    road->app.dispatcher->clearSent();
    const size_t restoreMark = road->alerts->calls().size();
    ASSERT_TRUE(model()->deactivateMOB());
    // The deactivation above wrote the flag as off but left the position. Setting only the flag
    // back gives the settings of a console that stopped with person overboard on, at the ship's
    // position.
    App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::MOB_ACTIVE, true, true);
    ownShipManager()->refuseMob(false);
    SARModel restored;
    // Attached after the flag was set by hand, so that it sees only what initialize writes.
    QSignalSpy written(App::GetInstance()->ecsSettings(), &velmora::ecs::settings::EcsSettings::settingChanged);
    restored.initialize();
    EXPECT_TRUE(restored.isMOBActive());
    EXPECT_EQ(ownShipManager()->mob(), kSarShip);
    EXPECT_EQ(count(AlertOperation::CreateAlertKey, restoreMark), 1) << "a new key";
    EXPECT_EQ(count(AlertOperation::Raise, restoreMark), 1);
    ASSERT_TRUE(road->app.dispatcher->flush());
    // The flush makes sure an announcement by the restore would already be in the record. The
    // single event is the deactivation made after clearSent.
    EXPECT_EQ(sentMob().size(), 1u) << "only the deactivation before it; the restore announces nothing";
    EXPECT_EQ(written.count(), 0) << "the restore writes nothing";
    // The mark was set by the local model, while the console's own model is off. SetUp deactivates
    // only an active model and would leave this mark in place.
    ownShipManager()->clearMob(1);
}

TEST_F(SARModelTest, ARestoreTheChartRefusesLeavesEverythingOff)
{
    App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::MOB_ACTIVE, true, true);
    ownShipManager()->refuseMob(true);
    const size_t mark = road->alerts->calls().size();
    SARModel restored;
    restored.initialize();
    EXPECT_FALSE(restored.isMOBActive());
    EXPECT_EQ(count(AlertOperation::Raise, mark), 0);
    EXPECT_EQ(ecsFile().value("MOB_ACTIVE").toVariant().toBool(), true) << "the next start tries again";
    ownShipManager()->refuseMob(false);
    // The console's own model was off throughout, so SetUp would not write the flag back. It is
    // reset here for whatever reads the settings next.
    App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::MOB_ACTIVE, false, true);
}

TEST_F(SARModelTest, ARefusedAlarmStillActivates)
{
    // The mark and the event matter more than the alarm: activation returns true, and the failed
    // raise shows only in the log. SetUp emptied the log, so the message comes from this test.
    road->alerts->failNext(AlertOperation::Raise);
    EXPECT_TRUE(model()->activateMOB());
    EXPECT_TRUE(model()->isMOBActive());
    EXPECT_TRUE(road->app.logger->contains("failed to raise mob alarm"));
}

TEST_F(SARModelTest, ARefusedMarkChangesNothing)
{
    ownShipManager()->refuseMob(true);
    EXPECT_FALSE(model()->activateMOB());
    EXPECT_FALSE(model()->isMOBActive());
    // No event goes out when the mark is refused, so other consoles do not learn of a position
    // this one does not show.
    EXPECT_TRUE(sentMob().empty());
    ownShipManager()->refuseMob(false);
}

// Event 65 from another console, through the dispatcher's thread and the router.
TEST_F(SARModelTest, AnotherConsolesEventsAreAppliedOnTheGuiThread)
{
    QThread* applied = nullptr;
    // Context object of the connection. It is destroyed before the captured variable, which cuts
    // the connection to a model that outlives this test and would otherwise write through a
    // dangling reference.
    QObject watcher;
    // A direct connection runs the lambda in the thread that emits the signal, so it records where
    // the model changed. A queued one would run in the watcher's thread and prove nothing.
    QObject::connect(model(), &SARModel::isMOBActiveChanged, &watcher,
                     [&applied] { applied = QThread::currentThread(); }, Qt::DirectConnection);
    ASSERT_TRUE(road->feed(65, MobEvent{58.25, 11.5, true}));
    // The event crosses threads, so its effect has to be waited for. The recorded thread may be
    // read only after this.
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->isMOBActive(); }, 30000));
    EXPECT_EQ(applied, model()->thread());
    EXPECT_EQ(ownShipManager()->mob(), QGeoCoordinate(58.25, 11.5));
    EXPECT_TRUE(sentMob().empty()) << "a received activation is not passed on";
    EXPECT_DOUBLE_EQ(ecsFile().value("MOB_LAT").toVariant().toDouble(), 58.25);
    // The temporary snapshot is gone after this statement, which is fine here because the pointer
    // is compared with null and not followed.
    EXPECT_NE(pob(road->alerts->snapshot()), nullptr);

    // On already: another position is not taken over.
    ASSERT_TRUE(road->feed(65, MobEvent{10.0, 10.0, true}));
    ASSERT_TRUE(road->feed(65, MobEvent{0.0, 0.0, false}));
    // Events are handled in order, so once the model is off, the activation at 10.0, 10.0 has been
    // dealt with too. The latitude still being 58.25 shows it was ignored.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->isMOBActive(); }, 30000));
    EXPECT_DOUBLE_EQ(ecsFile().value("MOB_LAT").toVariant().toDouble(), 58.25);
    const auto sent = sentMob();
    ASSERT_EQ(sent.size(), 1u) << "the deactivation is announced once more";
    EXPECT_FALSE(sent[0].active);

    // Off already: the answer to that ends the exchange. The activation after it shows that
    // it has been handled, events keeping their order.
    ASSERT_TRUE(road->feed(65, MobEvent{0.0, 0.0, false}));
    ASSERT_TRUE(road->feed(65, MobEvent{1.0, 2.0, true}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->isMOBActive(); }, 30000));
    // Still the one event from before: a deactivation received while off is not answered, and a
    // received activation is not passed on. Without the first rule two consoles would answer each
    // other endlessly.
    EXPECT_EQ(sentMob().size(), 1u);
}

TEST_F(SARModelTest, APeerPositionOutsideTheEarthIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lat;
        double lon;
    };
    // Covers NaN in either coordinate, values half a degree beyond 90 and -180, and infinity. NaN
    // compares false with everything, so a check of the form "below minimum or above maximum"
    // alone would let it through.
    for (const Case& c : {Case{nan, 10.0}, Case{10.0, nan}, Case{90.5, 0.0}, Case{0.0, -180.5},
                          Case{std::numeric_limits<double>::infinity(), 0.0}}) {
        EXPECT_FALSE(model()->activateMOB(c.lat, c.lon)) << c.lat << ", " << c.lon;
        // Checked in each round, because an active model would refuse the next case for being
        // active and not for its position.
        EXPECT_FALSE(model()->isMOBActive());
    }
    EXPECT_TRUE(road->app.logger->contains("mob position is invalid"));
    // The limits themselves belong to the range, here the south pole and the 180 degree meridian.
    EXPECT_TRUE(model()->activateMOB(-90.0, 180.0)) << "the edges are places";
}

TEST_F(SARModelTest, WithoutAPositionTheButtonIsTold)
{
    // A default-constructed coordinate is invalid, which stands for a ship without a position fix.
    road->engineOwnShip()->setPosition(QGeoCoordinate());
    EXPECT_FALSE(model()->isOwnShipPositionValid());
}

// The search-and-rescue panel's half, on the same started console.
class SearchAndRescueTest : public SARModelTest {
protected:
    void SetUp() override
    {
        SARModelTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a console in an unknown state.
        if (HasFatalFailure()) {
            return;
        }
        main = road->app.sdk->scene("main");
        ASSERT_NE(main, nullptr);
        // The cast gives null if the layer is missing or of another type, and the assertions below
        // stop the test before either pointer is used.
        editor = dynamic_cast<platform::GeometryEditLayerStandIn*>(main->layer(11));
        sar = dynamic_cast<platform::SarLayerStandIn*>(main->layer(12));
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(sar, nullptr);
        editor->refuseReset(false);
        // The model is shared, so an earlier test may have left the panel hidden or an edit open.
        // Showing the panel and going to state 0 gives each test the same start.
        model()->onWidgetVisibleChanged(true);
        model()->setActiveState(0);
        ASSERT_EQ(model()->state(), 0);
    }
    static velmora::ecs::gui::VLMWindow* window() { return App::GetInstance()->GetGui()->getWindow(0); }
    // Counts over the whole call log, which is not cleared between tests, so callers compare the
    // number before and after a step.
    static int engineCalls() { return static_cast<int>(road->app.sdk->callLog()->entriesStartingWith("RoutesManager::generateSarRoute").size()); }
    // The panel's eight values: radius, spacing, bearing, speed, side, LAT, LON, pattern.
    static QVariantList values(double radius, double spacing, double bearing, double speed, int side, double lat,
                               double lon, int pattern)
    {
        // The model reads these by position, so the order is fixed. Pattern 0 gives a "SAR Square"
        // route and 2 a "SAR Parallel track" over the applied area.
        return {radius, spacing, bearing, speed, side, lat, lon, pattern};
    }
    static velmora::ecs::Routes* routes() { return App::GetInstance()->GetRoutes(); }

    std::shared_ptr<platform::SdkScene> main;
    // Both layers are borrowed from the scene, which the shared pointer above keeps.
    platform::GeometryEditLayerStandIn* editor = nullptr;
    platform::SarLayerStandIn* sar = nullptr;
};

TEST_F(SearchAndRescueTest, ASquareFromTheOwnShipIsGeneratedAndStoredUnderItsOwnId)
{
    model()->setCommenceFromOwnship();
    EXPECT_EQ(model()->commencePoint(), kSarShip);
    EXPECT_EQ(sar->commencePoint(), kSarShip) << "drawn";

    // Lower limit in whole seconds for the ids and creation times. The two calls below usually
    // fall within one second, which is the case where an id taken straight from the clock would
    // repeat.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QVariantList first = model()->btnGenerateRouteClicked(values(2.0, 0.5, 30.0, 8.0, 0, 59.5, 24.8, 0));
    const QVariantList second = model()->btnGenerateRouteClicked(values(2.0, 0.5, 30.0, 8.0, 1, 59.5, 24.8, 0));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0).toInt(), 0);
    EXPECT_TRUE(first.at(1).toString().startsWith("SAR Square ")) << first.at(1).toString().toStdString();
    ASSERT_EQ(second.value(0).toInt(), 0);

    // Collected by name prefix. Stored routes are not removed between tests, so the exact count of
    // two holds only while no other test of this suite stores a square before this one.
    std::vector<velmora::ecs::RouteSP> made;
    for (const velmora::ecs::RouteSP& route : routes()->getRoutes()) {
        if (QString::fromStdWString(route->name).startsWith("SAR Square")) {
            made.push_back(route);
        }
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0]->uid, made[1]->uid) << "two routes of one second get two ids";
    for (const velmora::ecs::RouteSP& route : made) {
        const qint64 uid = QString::fromStdWString(route->uid).toLongLong();
        EXPECT_GE(uid, before);
        EXPECT_GE(route->timeCreated, before);
        EXPECT_LE(route->timeCreated, QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(route->waypoints.size(), 17u);
        // The route starts at the latitude and longitude in the value list, which here equal the
        // ship's position.
        EXPECT_EQ(route->waypoints.front().position, kSarShip);
    }

    // Exported, it is RTZ of the version its namespace names.
    const QString directory = road->app.root.path() + "/sar-export";
    ASSERT_TRUE(QDir().mkpath(directory));
    ASSERT_TRUE(routesDb->exportRouteFile(*made[0], directory.toStdWString(), false));
    const QStringList files = QDir(directory).entryList({"*.rtz"}, QDir::Files);
    // The directory lies below the console's root and is used by this export alone, so the one
    // file in it must be the route.
    ASSERT_EQ(files.size(), 1);
    QFile rtz(directory + "/" + files[0]);
    ASSERT_TRUE(rtz.open(QIODevice::ReadOnly));
    const QByteArray text = rtz.readAll();
    // Used when neither of the newer namespaces occurs in the file. The version picks the schema
    // file, so a route is checked against the rules it claims to follow.
    QString version = "1_0";
    if (text.contains("http://www.cirm.org/RTZ/1/2")) {
        version = "1_2";
    } else if (text.contains("http://www.cirm.org/RTZ/1/1")) {
        version = "1_1";
    }
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "--schema", QString(ECS_RTZ_SCHEMAS) + "/RTZ Schema version " + version + ".xsd",
                              rtz.fileName()});
    // False if the program could not be started or took longer than 20 seconds, so xmllint must be
    // installed where this runs. Its exit code is 0 only for a file that fits the schema.
    ASSERT_TRUE(xmllint.waitForFinished(20000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

TEST_F(SearchAndRescueTest, BadValuesAnswerInternalErrorWithoutAskingTheChartEngine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        QVariantList list;
        int code;
        bool engineAsked;
    };
    // Code 5 stands for unusable values and 1 for a missing area, so the parallel track row needs
    // a model with no area applied yet. In the last row 1000.0 / 0.1 is a ratio of 10000: each
    // value passes the model's own checks, the engine is asked once and declines, and the answer
    // is again 5.
    const Case cases[] = {
        {"spacing 0", values(2.0, 0.0, 30.0, 8.0, 0, 59.5, 24.8, 0), 5, false},
        {"radius -1", values(-1.0, 0.5, 30.0, 8.0, 0, 59.5, 24.8, 0), 5, false},
        {"latitude NaN", values(2.0, 0.5, 30.0, 8.0, 0, nan, 24.8, 0), 5, false},
        {"latitude 91", values(2.0, 0.5, 30.0, 8.0, 0, 91.0, 24.8, 1), 5, false},
        {"bearing 400", values(2.0, 0.5, 400.0, 8.0, 0, 59.5, 24.8, 1), 5, false},
        {"speed 0", values(2.0, 0.5, 30.0, 0.0, 0, 59.5, 24.8, 0), 5, false},
        {"seven values", QVariantList{2.0, 0.5, 30.0, 8.0, 0, 59.5, 24.8}, 5, false},
        {"parallel track without an area", values(2.0, 0.5, 30.0, 8.0, 0, 59.5, 24.8, 2), 1, false},
        {"0.1 NM over 1000 NM: the engine refuses", values(1000.0, 0.1, 30.0, 8.0, 0, 59.5, 24.8, 0), 5, true},
    };
    for (const Case& c : cases) {
        const int calls = engineCalls();
        const QVariantList answer = model()->btnGenerateRouteClicked(c.list);
        // Fatal, because reading an element of a shorter list below would abort the program.
        ASSERT_EQ(answer.size(), 2) << c.what;
        EXPECT_EQ(answer.at(0).toInt(), c.code) << c.what;
        EXPECT_EQ(engineCalls() - calls, c.engineAsked ? 1 : 0) << c.what;
    }
    EXPECT_TRUE(road->app.logger->contains("search parameter latitude is invalid"));
}

TEST_F(SearchAndRescueTest, OneClickInPickingSetsTheCommencePointAndEndsThePicking)
{
    EXPECT_EQ(model()->commencePoint().isValid(), true);
    // Picking borrows the chart's current tool, and the tool found here must be back once the
    // picking ends.
    const int before = window()->getCurrentStateType();
    model()->setActiveState(1);
    ASSERT_EQ(model()->state(), 1);
    EXPECT_EQ(window()->getCurrentStateType(), 11);
    EXPECT_EQ(editor->getEditMode(), 0);

    const QGeoCoordinate picked(59.6, 24.9);
    // In state 1 one call does it all: the coordinate becomes the commence point, the state
    // returns to 0 and the window gets its earlier tool back.
    model()->setChangedGeometry({picked});
    EXPECT_EQ(model()->commencePoint(), picked);
    EXPECT_EQ(model()->state(), 0);
    EXPECT_EQ(window()->getCurrentStateType(), before);
    EXPECT_EQ(sar->commencePoint(), picked);

    model()->setChangedGeometry({QGeoCoordinate(50, 10)});
    EXPECT_EQ(model()->commencePoint(), picked) << "in state 0 the editor serves someone else";

    // A typed position goes to the route and leaves the commence point.
    const QVariantList answer = model()->btnGenerateRouteClicked(values(1.0, 0.5, 0.0, 8.0, 0, 58.0, 11.0, 1));
    ASSERT_EQ(answer.value(0).toInt(), 0);
    EXPECT_EQ(model()->commencePoint(), picked);
}

TEST_F(SearchAndRescueTest, AnAreaIsUsedOnlyOnceApplied)
{
    // A vector, as the model returns its areas in that form. Handing one in needs the conversion
    // to QList seen below.
    const std::vector<QGeoCoordinate> area{QGeoCoordinate(59.5, 24.8), QGeoCoordinate(59.5, 24.9),
                                           QGeoCoordinate(59.55, 24.9), QGeoCoordinate(59.55, 24.8)};
    model()->setActiveState(2);
    ASSERT_EQ(model()->state(), 2);
    EXPECT_EQ(editor->getEditMode(), 2);
    model()->setChangedGeometry(QList<QGeoCoordinate>(area.begin(), area.end()));
    EXPECT_EQ(model()->editedSearchArea(), area);

    // Hidden: the drawing goes, the edit stays.
    model()->onWidgetVisibleChanged(false);
    EXPECT_EQ(model()->state(), 2);
    EXPECT_EQ(window()->getCurrentStateType(), 11);
    // Shown again: the edit ends unsaved.
    model()->onWidgetVisibleChanged(true);
    EXPECT_EQ(model()->state(), 0);
    EXPECT_TRUE(model()->searchArea().empty());
    // Radius, bearing and position are 0 and still do not give code 5, so the parallel track does
    // not depend on them. The same values succeed below once an area is applied.
    EXPECT_EQ(model()->btnGenerateRouteClicked(values(0, 0.25, 0, 8.0, 0, 0, 0, 2)).value(0).toInt(), 1)
        << "the unapplied area is not used";

    // A cancelled edit is not applied later by a bare "Apply".
    model()->setActiveState(2);
    model()->setChangedGeometry(QList<QGeoCoordinate>(area.begin(), area.end()));
    model()->cancelEditSearchArea();
    model()->setActiveState(2);
    // The second edit received no geometry, so saving it must find nothing. An area here would
    // mean that the cancelled points had been kept.
    model()->saveEditSearchArea();
    EXPECT_TRUE(model()->searchArea().empty());

    // Clear, refused and granted.
    model()->setActiveState(2);
    model()->setChangedGeometry(QList<QGeoCoordinate>(area.begin(), area.end()));
    // Clearing depends on the editor layer's reset. When that is refused the edited points stay,
    // and the save below then applies exactly those.
    editor->refuseReset(true);
    model()->clearSearchArea();
    EXPECT_EQ(model()->editedSearchArea(), area);
    editor->refuseReset(false);
    model()->saveEditSearchArea();
    EXPECT_EQ(model()->searchArea(), area);
    EXPECT_EQ(sar->searchArea(), area);
    EXPECT_EQ(model()->state(), 0);

    const int calls = engineCalls();
    const QVariantList answer = model()->btnGenerateRouteClicked(values(0, 0.25, 0, 8.0, 0, 0, 0, 2));
    EXPECT_EQ(answer.value(0).toInt(), 0);
    EXPECT_TRUE(answer.value(1).toString().startsWith("SAR Parallel track"));
    EXPECT_EQ(engineCalls() - calls, 1);
}

// The chart's geometry editing hands a click on the main scene to the root's model, which ends
// the picking from inside the call.
TEST_F(SearchAndRescueTest, AClickOnTheChartReachesTheModelThroughTheEditingState)
{
    // A starting value the click should not hit, so that any other result shows the click was
    // turned into a position. The exact position depends on the chart's view and is not checked.
    model()->setCommencePoint(QGeoCoordinate(0.0, 0.0));
    const int before = window()->getCurrentStateType();
    model()->setActiveState(1);
    ASSERT_EQ(window()->getCurrentStateType(), 11);
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(300, 300));
    // No waiting is needed: the picking has already ended when mouseClick returns.
    EXPECT_EQ(model()->state(), 0);
    EXPECT_EQ(window()->getCurrentStateType(), before);
    EXPECT_NE(model()->commencePoint(), QGeoCoordinate(0.0, 0.0));
    EXPECT_EQ(sar->commencePoint(), model()->commencePoint());
}

TEST_F(SearchAndRescueTest, FromPobUsesTheLastPositionEvenAfterADeactivation)
{
    ASSERT_TRUE(model()->activateMOB());
    ASSERT_TRUE(model()->deactivateMOB());
    // The mark is gone and the ship is elsewhere, so the first position can only come from what
    // was kept of the activation.
    road->engineOwnShip()->setPosition(QGeoCoordinate(60.0, 25.0));
    model()->setCommenceFromMOB();
    EXPECT_EQ(model()->commencePoint(), kSarShip);
}

TEST_F(SearchAndRescueTest, LeavingPickingAfterAToolChangeStillLeavesTheCurrentTool)
{
    model()->setActiveState(1);
    ASSERT_EQ(window()->getCurrentStateType(), 11);
    // Replaces the picking tool behind the model's back, leaving the model in state 1 while the
    // window is in state 4.
    window()->activateState(4);
    ASSERT_EQ(window()->getCurrentStateType(), 4);
    model()->setActiveState(0);
    // Leaving state 1 ends whatever tool the window has at that moment, even one the model did not
    // start.
    EXPECT_NE(window()->getCurrentStateType(), 4);
    EXPECT_EQ(model()->state(), 0);
}

} // namespace
