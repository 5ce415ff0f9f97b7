#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <limits>
#include <string>

#include "GUI/GuiBase.h"
#include "GUI/SAR/SARModel.h"
#include "SensorRoad.h"
#include "event_dispatch/payloads/MobEvent.h"

using velmora::ecs::App;
using velmora::ecs::gui::SARModel;
using Operation = platform::AlertsManagerStandIn::Operation;

namespace {

const QGeoCoordinate kShip(59.5, 24.8);

class SARModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(model(), nullptr);
        road->engineOwnShip()->setPosition(kShip);
        ownShipManager()->refuseMob(false);
        if (model()->isMOBActive()) {
            model()->deactivateMOB();
        }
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
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static std::vector<MobEvent> sentMob()
    {
        std::vector<MobEvent> out;
        for (const auto& sent : road->app.dispatcher->sent(65)) {
            out.push_back(std::any_cast<MobEvent>(sent.payload));
        }
        return out;
    }
    static int count(Operation operation, size_t from = 0)
    {
        int n = 0;
        const auto calls = road->alerts->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            n += calls[i].operation == operation && calls[i].name == "POB" ? 1 : 0;
        }
        return n;
    }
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
};

ecs_test::SensorRoad* SARModelTest::road = nullptr;

TEST_F(SARModelTest, TheModelIsPublishedAndHandedTheChartsGeometry)
{
    EXPECT_EQ(App::GetInstance()->GetGui()->sarGeometryClient(), model());
}

TEST_F(SARModelTest, ActivationMarksTheShipStoresAnnouncesAndRaisesThePobAlarm)
{
    QSignalSpy changed(model(), &SARModel::isMOBActiveChanged);
    ASSERT_TRUE(model()->isOwnShipPositionValid());
    ASSERT_TRUE(model()->activateMOB());
    EXPECT_TRUE(model()->isMOBActive());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ownShipManager()->mob(), kShip);

    const auto sent = sentMob();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].active);
    EXPECT_DOUBLE_EQ(sent[0].latitude, 59.5);
    EXPECT_DOUBLE_EQ(sent[0].longitude, 24.8);
    EXPECT_EQ(road->app.dispatcher->sent(65)[0].sender.name, "");
    EXPECT_GT(road->app.dispatcher->sent(65)[0].sender.timestamp, 1500000000000000u) << "microseconds";

    const QJsonObject file = ecsFile();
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
    const size_t mark = road->alerts->calls().size();
    road->engineOwnShip()->setPosition(QGeoCoordinate(60.0, 25.0));
    EXPECT_FALSE(model()->activateMOB());
    EXPECT_FALSE(model()->activateMOB(61.0, 26.0));
    EXPECT_EQ(sentMob().size(), 1u) << "no second announcement";
    EXPECT_EQ(count(Operation::Raise, mark), 0) << "no second alarm";
    EXPECT_EQ(ownShipManager()->mob(), kShip) << "the mark stays";

    ASSERT_TRUE(model()->deactivateMOB());
    EXPECT_FALSE(model()->isMOBActive());
    EXPECT_FALSE(ownShipManager()->mob().isValid());
    const auto sent = sentMob();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[1].active);
    EXPECT_EQ(sent[1].latitude, 0.0);
    EXPECT_EQ(sent[1].longitude, 0.0);
    const QJsonObject file = ecsFile();
    EXPECT_EQ(file.value("MOB_ACTIVE").toVariant().toBool(), false);
    EXPECT_DOUBLE_EQ(file.value("MOB_LAT").toVariant().toDouble(), 59.5) << "the last position outlives it";
    EXPECT_DOUBLE_EQ(file.value("MOB_LON").toVariant().toDouble(), 24.8);
    EXPECT_EQ(count(Operation::Rectify, mark), 1);

    EXPECT_FALSE(model()->deactivateMOB()) << "already off";
    EXPECT_EQ(sentMob().size(), 2u);
}

TEST_F(SARModelTest, ANewActivationReusesTheKeyAndARestoreMakesItAfresh)
{
    ASSERT_TRUE(model()->activateMOB());
    const size_t mark = road->alerts->calls().size();
    ASSERT_TRUE(model()->deactivateMOB());
    ASSERT_TRUE(model()->activateMOB());
    EXPECT_EQ(count(Operation::CreateAlertKey, mark), 0) << "the key of the first raise is kept";
    EXPECT_EQ(count(Operation::Raise, mark), 1);

    // A console started with person overboard on: a model of its own reads the settings.
    road->app.dispatcher->clearSent();
    const size_t restoreMark = road->alerts->calls().size();
    ASSERT_TRUE(model()->deactivateMOB());
    App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::MOB_ACTIVE, true, true);
    ownShipManager()->refuseMob(false);
    SARModel restored;
    QSignalSpy written(App::GetInstance()->ecsSettings(), &velmora::ecs::settings::EcsSettings::settingChanged);
    restored.initialize();
    EXPECT_TRUE(restored.isMOBActive());
    EXPECT_EQ(ownShipManager()->mob(), kShip);
    EXPECT_EQ(count(Operation::CreateAlertKey, restoreMark), 1) << "a new key";
    EXPECT_EQ(count(Operation::Raise, restoreMark), 1);
    ASSERT_TRUE(road->app.dispatcher->flush());
    EXPECT_EQ(sentMob().size(), 1u) << "only the deactivation before it; the restore announces nothing";
    EXPECT_EQ(written.count(), 0) << "the restore writes nothing";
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
    EXPECT_EQ(count(Operation::Raise, mark), 0);
    EXPECT_EQ(ecsFile().value("MOB_ACTIVE").toVariant().toBool(), true) << "the next start tries again";
    ownShipManager()->refuseMob(false);
    App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::MOB_ACTIVE, false, true);
}

TEST_F(SARModelTest, ARefusedAlarmStillActivates)
{
    road->alerts->failNext(Operation::Raise);
    EXPECT_TRUE(model()->activateMOB());
    EXPECT_TRUE(model()->isMOBActive());
    EXPECT_TRUE(road->app.logger->contains("failed to raise mob alarm"));
}

TEST_F(SARModelTest, ARefusedMarkChangesNothing)
{
    ownShipManager()->refuseMob(true);
    EXPECT_FALSE(model()->activateMOB());
    EXPECT_FALSE(model()->isMOBActive());
    EXPECT_TRUE(sentMob().empty());
    ownShipManager()->refuseMob(false);
}

// Event 65 from another console, through the dispatcher's thread and the router.
TEST_F(SARModelTest, AnotherConsolesEventsAreAppliedOnTheGuiThread)
{
    QThread* applied = nullptr;
    QObject watcher;
    QObject::connect(model(), &SARModel::isMOBActiveChanged, &watcher,
                     [&applied] { applied = QThread::currentThread(); }, Qt::DirectConnection);
    ASSERT_TRUE(road->feed(65, MobEvent{58.25, 11.5, true}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->isMOBActive(); }, 30000));
    EXPECT_EQ(applied, model()->thread());
    EXPECT_EQ(ownShipManager()->mob(), QGeoCoordinate(58.25, 11.5));
    EXPECT_TRUE(sentMob().empty()) << "a received activation is not passed on";
    EXPECT_DOUBLE_EQ(ecsFile().value("MOB_LAT").toVariant().toDouble(), 58.25);
    EXPECT_NE(pob(road->alerts->snapshot()), nullptr);

    // On already: another position is not taken over.
    ASSERT_TRUE(road->feed(65, MobEvent{10.0, 10.0, true}));
    ASSERT_TRUE(road->feed(65, MobEvent{0.0, 0.0, false}));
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
    EXPECT_EQ(sentMob().size(), 1u);
}

TEST_F(SARModelTest, APeerPositionOutsideTheEarthIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lat;
        double lon;
    };
    for (const Case& c : {Case{nan, 10.0}, Case{10.0, nan}, Case{90.5, 0.0}, Case{0.0, -180.5},
                          Case{std::numeric_limits<double>::infinity(), 0.0}}) {
        EXPECT_FALSE(model()->activateMOB(c.lat, c.lon)) << c.lat << ", " << c.lon;
        EXPECT_FALSE(model()->isMOBActive());
    }
    EXPECT_TRUE(road->app.logger->contains("mob position is invalid"));
    EXPECT_TRUE(model()->activateMOB(-90.0, 180.0)) << "the edges are places";
}

TEST_F(SARModelTest, WithoutAPositionTheButtonIsTold)
{
    road->engineOwnShip()->setPosition(QGeoCoordinate());
    EXPECT_FALSE(model()->isOwnShipPositionValid());
}

} // namespace
