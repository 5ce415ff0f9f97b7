#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>

#include "GUI/GuiBase.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::vessel::OwnShip;
using Operation = platform::AlertsManagerStandIn::Operation;
using VS = velmora::ecs::settings::VesselSettings;

namespace {

constexpr double kAnchorWatchNaN = std::numeric_limits<double>::quiet_NaN();

class AnchorWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
        road->alerts->setClock([] { return nowMs; });
        IScene* scene = App::GetInstance()->GetGui()->getScene("main");
        ASSERT_NE(scene, nullptr);
        main = dynamic_cast<platform::SdkScene*>(scene->getSDKScene());
        ASSERT_NE(main, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        road->engineOwnShip()->forceAnchorWatchAlarm(false);
        vessel()->setSetting(VS::ANCHOR_X, 0.0, false);
        vessel()->setSetting(VS::ANCHOR_Y, 0.0, false);
        ownShip()->setHdg(90.0, 0.0);
        ownShip()->SetPosition(52.0, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    }
    void TearDown() override
    {
        ownShip()->deactivateAnchorWatch();
        road->engineOwnShip()->forceAnchorWatchAlarm(false);
        ownShip()->setTimeSource(nullptr);
    }

    static OwnShip* ownShip() { return road->ownShip(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    // Kept from the start: a test hides the scene from the own ship by renaming its item.
    static platform::SdkScene* mainScene() { return main; }
    static std::vector<std::pair<qint64, QVariant>> parameterCalls()
    {
        std::vector<std::pair<qint64, QVariant>> out;
        for (const auto& call : mainScene()->calls()) {
            if (call.operation == "setParameter") {
                out.emplace_back(call.id, call.value);
            }
        }
        return out;
    }
    // The anchor-watch calls made of the alert manager since `from`, as "operation id".
    static std::vector<std::string> alertCalls(size_t from)
    {
        std::vector<std::string> out;
        const auto calls = road->alerts->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].name != "Anchor watch") {
                continue;
            }
            const char* what = "";
            switch (calls[i].operation) {
            case Operation::RaiseWithEscalation: what = "raise"; break;
            case Operation::Rectify: what = "rectify"; break;
            case Operation::Remove: what = "remove"; break;
            default: continue;
            }
            out.push_back(std::string(what) + " " + std::to_string(calls[i].alertId));
        }
        return out;
    }
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(int id)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.name == "Anchor watch" && a.alertId == id) {
                return a;
            }
        }
        return std::nullopt;
    }
    static size_t logged(const std::string& text)
    {
        size_t n = 0;
        for (const auto& line : road->app.logger->lines()) {
            n += line.text.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    static inline int64_t nowMs = 1'780'000'000'000;
    static ecs_test::SensorRoad* road;
    static inline platform::SdkScene* main = nullptr;
};

ecs_test::SensorRoad* AnchorWatchTest::road = nullptr;

TEST_F(AnchorWatchTest, CentreIsTheAnchorOnBoard)
{
    struct Row {
        const char* name;
        double heading;
        double anchorX, anchorY;
        double metres;  // expected distance of the centre from the CCRP
        double azimuth; // expected direction, degrees, when metres > 0
    };
    const Row rows[] = {
        {"30 m ahead at heading 90 lies east", 90.0, 30.0, 0.0, 30.0, 90.0},
        {"10 m to starboard at heading 0 lies east", 0.0, 0.0, 10.0, 10.0, 90.0},
        {"0.7 m truncates to none", 90.0, 0.7, -0.7, 0.0, 0.0},
        {"no heading (361): the CCRP itself", 361.0, 30.0, 5.0, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vessel()->setSetting(VS::ANCHOR_X, row.anchorX, false);
        vessel()->setSetting(VS::ANCHOR_Y, row.anchorY, false);
        ownShip()->setHdg(row.heading, 0.0);
        const QGeoCoordinate ccrp = ownShip()->position();
        ASSERT_TRUE(ccrp.isValid());
        mainScene()->clearCalls();
        QSignalSpy spy(ownShip(), &OwnShip::anchorWatchEnabledChanged);
        ASSERT_TRUE(ownShip()->activateAnchorWatch(250.0));
        const double lat = vessel()->getSetting(VS::ANCHOR_WATCH_LAT).toDouble();
        const double lon = vessel()->getSetting(VS::ANCHOR_WATCH_LON).toDouble();
        EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_RADIUS).toDouble(), 250.0);
        EXPECT_TRUE(vessel()->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool());
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy[0][0].toBool());
        EXPECT_TRUE(spy[0][1].toBool());

        double s12 = 0, azi1 = 0, azi2 = 0;
        GeographicLib::Geodesic::WGS84().Inverse(ccrp.latitude(), ccrp.longitude(), lat, lon, s12, azi1, azi2);
        EXPECT_NEAR(s12, row.metres, 0.1);
        if (row.metres > 0.0) {
            EXPECT_NEAR(azi1, row.azimuth, 0.5);
        }
        const std::vector<std::pair<qint64, QVariant>> expected = {
            {1061, false}, {1042, 250.0}, {1044, lat}, {1043, lon}, {1041, true}};
        EXPECT_EQ(parameterCalls(), expected);
    }
}

TEST_F(AnchorWatchTest, NoHeadingRefusesAndStoresNothing)
{
    vessel()->setSetting(VS::ANCHOR_WATCH_LAT, 1.5, false);
    vessel()->setSetting(VS::ANCHOR_WATCH_RADIUS, 77.0, false);
    ownShip()->setHdg(kAnchorWatchNaN, 0.0);
    mainScene()->clearCalls();
    QSignalSpy spy(ownShip(), &OwnShip::anchorWatchEnabledChanged);
    EXPECT_FALSE(ownShip()->activateAnchorWatch(300.0));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_LAT).toDouble(), 1.5);
    EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_RADIUS).toDouble(), 77.0);
    EXPECT_FALSE(vessel()->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool());
    EXPECT_TRUE(parameterCalls().empty());
}

// Without a fix there is no anchor position to watch around: a circle about no position
// would never alarm, so the watch is refused rather than shown as on.
TEST_F(AnchorWatchTest, NoFixRefusesAndStoresNothing)
{
    vessel()->setSetting(VS::ANCHOR_WATCH_LAT, 1.5, false);
    vessel()->setSetting(VS::ANCHOR_WATCH_LON, 2.5, false);
    vessel()->setSetting(VS::ANCHOR_WATCH_RADIUS, 77.0, false);
    ownShip()->setNoPosition();
    ASSERT_FALSE(ownShip()->position().isValid());
    mainScene()->clearCalls();
    const size_t before = logged("ownship coordinates is invalid");
    QSignalSpy spy(ownShip(), &OwnShip::anchorWatchEnabledChanged);
    EXPECT_FALSE(ownShip()->activateAnchorWatch(300.0));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_LAT).toDouble(), 1.5);
    EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_LON).toDouble(), 2.5);
    EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_RADIUS).toDouble(), 77.0);
    EXPECT_FALSE(vessel()->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool());
    EXPECT_TRUE(parameterCalls().empty());
    EXPECT_EQ(logged("ownship coordinates is invalid"), before + 1);
}

TEST_F(AnchorWatchTest, AlarmRaisedOncePerExcursionAndEscalates)
{
    ASSERT_TRUE(ownShip()->activateAnchorWatch(200.0));
    road->engineOwnShip()->forceAnchorWatchAlarm(true);
    size_t mark = road->alerts->calls().size();
    ownShip()->SetPosition(52.01, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    ownShip()->SetPosition(52.011, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"remove 3031", "raise 3032"}));
    const auto raised = alert(3032);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->priority, 1);
    EXPECT_EQ(raised->category, 0);
    EXPECT_EQ(raised->shortText, L"Anchor watch");
    EXPECT_EQ(raised->title, L"Anchor watch");
    EXPECT_EQ(raised->description, L"Anchor watch");

    nowMs += 119999;
    road->alerts->checkTimers();
    EXPECT_FALSE(alert(3031).has_value());
    nowMs += 1;
    road->alerts->checkTimers();
    ASSERT_TRUE(alert(3031).has_value());
    // The escalation standing keeps the next fix quiet as well.
    mark = road->alerts->calls().size();
    ownShip()->SetPosition(52.012, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_TRUE(alertCalls(mark).empty());

    // Back inside: both ended; the next excursion raises again.
    road->engineOwnShip()->forceAnchorWatchAlarm(false);
    mark = road->alerts->calls().size();
    ownShip()->SetPosition(52.0, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"rectify 3032", "rectify 3031"}));
    road->engineOwnShip()->forceAnchorWatchAlarm(true);
    mark = road->alerts->calls().size();
    ownShip()->SetPosition(52.01, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"remove 3031", "raise 3032"}));
    ASSERT_TRUE(alert(3032).has_value());
    EXPECT_EQ(alert(3032)->state, 5);
}

TEST_F(AnchorWatchTest, DeactivationRemovesBothAlertsEvenWhenNoneWasRaised)
{
    ASSERT_TRUE(ownShip()->activateAnchorWatch(200.0));
    mainScene()->clearCalls();
    QSignalSpy spy(ownShip(), &OwnShip::anchorWatchEnabledChanged);
    const size_t mark = road->alerts->calls().size();
    ASSERT_TRUE(ownShip()->deactivateAnchorWatch());
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"remove 3032", "remove 3031"}));
    EXPECT_FALSE(vessel()->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool());
    EXPECT_EQ(parameterCalls(), (std::vector<std::pair<qint64, QVariant>>{{1041, false}}));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy[0][0].toBool());
    EXPECT_FALSE(spy[0][1].toBool());
}

TEST_F(AnchorWatchTest, RestartRestoresTheStoredCircleAfterFiveSeconds)
{
    struct Row {
        const char* name;
        bool hideMainScene;
        bool enabledAfter;
    };
    const Row rows[] = {
        {"the stored centre, not the present position", false, true},
        {"no main scene: the watch ends off", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vessel()->setSetting(VS::ANCHOR_WATCH_LAT, 53.125, false);
        vessel()->setSetting(VS::ANCHOR_WATCH_LON, 4.75, false);
        vessel()->setSetting(VS::ANCHOR_WATCH_RADIUS, 180.0, false);
        vessel()->setSetting(VS::ANCHOR_WATCH_ENABLED, true, false);
        ecs_test::ManualTimeSource time(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        ownShip()->setTimeSource(&time);
        ownShip()->initialize();
        ownShip()->SetPosition(52.5, 5.5, 0.0f, 0.0f, 0.0, 0.0);
        mainScene()->clearCalls();
        QSignalSpy spy(ownShip(), &OwnShip::anchorWatchEnabledChanged);

        QQuickItem* item = nullptr;
        if (row.hideMainScene) {
            item = App::GetInstance()->GetGui()->getWindow(0)->findChild<QQuickItem*>("main");
            ASSERT_NE(item, nullptr);
            item->setObjectName("hidden for the test");
        }
        const size_t before = logged("main scene is nullptr");
        time.advance(4999);
        EXPECT_TRUE(parameterCalls().empty());
        time.advance(1);
        if (item != nullptr) {
            item->setObjectName("main");
        }
        EXPECT_EQ(vessel()->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool(), row.enabledAfter);
        EXPECT_EQ(spy.count(), 0);
        if (row.enabledAfter) {
            const std::vector<std::pair<qint64, QVariant>> expected = {
                {1061, false}, {1042, 180.0}, {1044, 53.125}, {1043, 4.75}, {1041, true}};
            EXPECT_EQ(parameterCalls(), expected);
        } else {
            EXPECT_TRUE(parameterCalls().empty());
            EXPECT_EQ(logged("main scene is nullptr"), before + 1);
        }
        // Once only.
        time.advance(60000);
        EXPECT_EQ(time.runningTimers(), 0);
        ownShip()->setTimeSource(nullptr);
    }
}

TEST_F(AnchorWatchTest, TheEngineJudgesTheCircleItWasGiven)
{
    road->engineOwnShip()->forceAnchorWatchAlarm(std::nullopt);
    ownShip()->SetPosition(52.0, 5.0, 0.0f, 0.0f, 0.0, 0.0);
    ASSERT_TRUE(ownShip()->activateAnchorWatch(100.0));
    const auto at = [](double northMetres) {
        double lat = 0, lon = 0;
        GeographicLib::Geodesic::WGS84().Direct(52.0, 5.0, 0.0, northMetres, lat, lon);
        return std::make_pair(lat, lon);
    };
    size_t mark = road->alerts->calls().size();
    const auto inside = at(99.0);
    ownShip()->SetPosition(inside.first, inside.second, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"rectify 3032", "rectify 3031"}));
    mark = road->alerts->calls().size();
    const auto outside = at(101.0);
    ownShip()->SetPosition(outside.first, outside.second, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"remove 3031", "raise 3032"}));
    // Switched off, the engine reports no alarm wherever the ship is.
    ASSERT_TRUE(ownShip()->deactivateAnchorWatch());
    mark = road->alerts->calls().size();
    ownShip()->SetPosition(outside.first, outside.second, 0.0f, 0.0f, 0.0, 0.0);
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"rectify 3032", "rectify 3031"}));
}

} // namespace
