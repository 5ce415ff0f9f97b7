#include <gtest/gtest.h>

#include <QHoverEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "Clients/IUswRadioStationHandlerClient.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ARPAState.h"
#include "RecordingRadarPlugin.h"
#include "RecordingUswRadioStationClient.h"
#include "SensorRoad.h"
#include "Settings/Settings.h"
#include "Settings/TargetsSettings.h"
#include "Vessel/TargetCapacityAlerts.h"
#include "Vessel/TargetId.h"
#include "Vessel/Targets.h"
#include "managers/AisManagerStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "managers/ArpaTargetStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::vessel::TargetId;
using velmora::ecs::vessel::Targets;
using TS = velmora::ecs::settings::TargetsSettings;
using Capacity = velmora::ecs::vessel::Targets::TargetCapacityAlerts;
namespace codes = ::sdk_codes;

namespace {

// The own ship is put back here before each test. Distances and bearings in the tracker tests are
// measured from this point.
const QGeoCoordinate kOwn(54.0, 10.0);

// A target whose id cannot be read.
class Nameless : public ecs_test::FakeStation {
public:
    // The type 0 is what isTargetSelected() reports while this target is selected, the same as for
    // an AIS target, so only the failing getId() sets it apart.
    Nameless() : FakeStation(0) {}
    int getType() const override { return 0; }
    bool getId(uint64_t&) const override { return false; }
};

// The application, its settings and its alert list live as long as the suite, so whatever a test
// changes carries over unless SetUp() or TearDown() resets it. A test that touches something else,
// such as the radar plugin or the capacity alerts, has to put it back itself.
class TargetsTest : public ::testing::Test {
protected:
    // gtest calls this once per suite, also for a derived fixture that inherits it, so the chart
    // tool tests run in a second application, created after the first has been deleted.
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetTargets() != nullptr; });
        App::GetInstance()->setUswRadioStationHandlerClient(&usw);
        App::GetInstance()->setRadarPlugin(radar);
    }
    // The client is detached before the application is deleted, and road is set to null so that
    // the next suite starts from a clear pointer.
    static void TearDownTestSuite()
    {
        App::GetInstance()->setUswRadioStationHandlerClient(nullptr);
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(targets(), nullptr);
        settings()->setSetting(TS::AIS_ATON_ALERT, true, false);
        settings()->setSetting(TS::AIS_SART_ALERT, true, false);
        // The distance cases of the lost-target tests are built around this value: 3.0 is still
        // alerted, 3.0001 is not.
        settings()->setSetting(TS::AIS_ATON_SART_ALERT_DISTANCE, 3.0, false);
        // With a limit of 1000 the caution starts at 950 targets, far more than the tests add, so
        // capacity alerts stay out of tests that do not lower a limit.
        for (auto key : {TS::AIS_MAX_CAPACITY_AIS, TS::AIS_MAX_CAPACITY_AIS_SYNTH, TS::AIS_MAX_CAPACITY_ASM}) {
            settings()->setSetting(key, 1000, false);
        }
        // Drops a selection left by the test before. It has to happen here, before a test attaches
        // its spies, or the deselection would be counted there.
        targets()->selectTarget(nullptr);
        radar->clear();
        road->ownShip()->SetPosition(kOwn.latitude(), kOwn.longitude(), 0, 0, 0, 0);
        // A heading of 30 degrees turns a true bearing of 75 into a relative bearing of 45 in the
        // tracker test.
        road->ownShip()->setHdg(30.0, 0.0);
    }
    void TearDown() override
    {
        // The AIS targets are found by listing, so a test may add any id; a target whose id cannot
        // be read is passed over.
        std::vector<std::shared_ptr<ITarget>> all;
        ais()->getTargets(all);
        for (const auto& target : all) {
            uint64_t id = 0;
            if (target->getId(id)) {
                ais()->removeTarget(id);
            }
        }
        // These are the two ids the tests give to radar targets. A test that adds another one must
        // extend this list.
        for (uint64_t id : {7u, 8u}) {
            arpa()->removeTarget(id);
        }
        // The worker withdraws lost-target alerts only when it sees that their targets have gone.
        // Without this cycle they would remain for the next test, and some tests compare the whole
        // alert map.
        runCycle();
        std::lock_guard<std::mutex> lock(usw.mutex);
        usw.stations.clear();
        usw.selections.clear();
    }

    static Targets* targets() { return App::GetInstance()->GetTargets(); }
    static TS* settings() { return App::GetInstance()->GetSettings()->targetsSettings(); }
    static std::shared_ptr<platform::AisManagerStandIn> ais() { return road->app.sdk->sdkManager()->aisManager(); }
    static std::shared_ptr<platform::ArpaManagerStandIn> arpa() { return road->app.sdk->sdkManager()->arpaManager(); }
    // Counts the entries equal to the given text. The fixture does not empty the log between
    // tests, so tests that expect an exact count use ids no other test logs.
    static size_t logged(const std::string& entry) { return road->app.sdk->callLog()->count(entry); }
    static void runCycle()
    {
        // processNow() returns the number that cyclesDone() must reach. The comparison is >=
        // because further cycles may finish while waiting. The assertion inside ends only this
        // helper on a timeout; the calling test goes on.
        const uint64_t done = targets()->processNow();
        ASSERT_TRUE(ecs_test::waitUntil([done] { return targets()->cyclesDone() >= done; }));
    }
    // Looks the target up anew on each call, so two calls can stand for two separate handles of
    // one target. The lookup result is not checked, and a pointer the manager leaves unset comes
    // back empty.
    static std::shared_ptr<ITarget> aisTarget(uint64_t id)
    {
        std::shared_ptr<ITarget> target;
        ais()->getTargetById(id, target);
        return target;
    }
    static void addVessel(uint64_t id, std::map<int, QVariant> attributes = {})
    {
        // emplace() keeps an MMSI the caller has already supplied. Otherwise the MMSI is the low
        // 32 bits of the id, so the id with bit 63 and the number 3 gets the MMSI 3.
        attributes.emplace(codes::TargetMmsi, static_cast<uint>(id & 0xffffffffu));
        ais()->addTarget(2, id, attributes, QGeoCoordinate(54.05, 10.05));
    }
    // The MMSI doubles as the target id, so a test can remove the target by the same number that
    // appears in the name of its alert.
    static void addLost(int kind, uint mmsi, double distance)
    {
        ais()->addTarget(kind, mmsi,
                         {{codes::TargetMmsi, mmsi}, {codes::TargetLost, true}, {codes::TargetDistance, distance}},
                         QGeoCoordinate(54.05, 10.05));
    }
    // The lost-target alerts in the alert manager, by MMSI.
    static std::map<std::string, int> lostAlerts()
    {
        // Counting instead of collecting names lets a comparison of the whole map notice an alert
        // that is listed twice.
        std::map<std::string, int> found;
        for (const auto& alert : road->alerts->snapshot()) {
            if (alert.alertId == 3052) {
                ++found[alert.name];
            }
        }
        return found;
    }
    // Returns a copy of the first entry with this name, so the result still shows the state at the
    // time of the call after later cycles have changed the list.
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(const std::string& name)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.name == name) {
                return a;
            }
        }
        return std::nullopt;
    }

    static ecs_test::SensorRoad* road;
    // Static, so that they outlive the applications they are installed in. Their recordings
    // therefore persist from test to test, and the fixture clears them.
    static ecs_test::RecordingUswRadioStationClient usw;
    static std::shared_ptr<ecs_test::RecordingRadarPlugin> radar;
};

ecs_test::SensorRoad* TargetsTest::road = nullptr;
ecs_test::RecordingUswRadioStationClient TargetsTest::usw;
std::shared_ptr<ecs_test::RecordingRadarPlugin> TargetsTest::radar = std::make_shared<ecs_test::RecordingRadarPlugin>();

TEST(TargetIdTest, TheMarkBitsClassifyAnId)
{
    struct Case {
        uint64_t id;
        TargetId::Kind kind;
    };
    // The ASM mark outranks the synthetic one when both are set, a number without marks is an AIS
    // id, and bit 63 alone belongs to no kind.
    const Case cases[] = {
        {244660274, TargetId::Ais},
        {TargetId::kSyntheticBit | 244660274, TargetId::Synthetic},
        {TargetId::kAsmBit | 5, TargetId::Asm},
        {TargetId::kAsmBit | TargetId::kSyntheticBit | 5, TargetId::Asm},
        {uint64_t{1} << 63, TargetId::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetId::classify(c.id), c.kind) << c.id;
    }
    // The overload for targets has to answer Unknown both for an id that cannot be read and for an
    // empty pointer.
    EXPECT_EQ(TargetId::classify(std::make_shared<Nameless>()), TargetId::Unknown);
    EXPECT_EQ(TargetId::classify(std::shared_ptr<ITarget>()), TargetId::Unknown);
}

TEST_F(TargetsTest, IsPublishedUnderItsName)
{
    EXPECT_EQ(App::GetInstance()->GetRootContext()->contextProperty("Targets").value<QObject*>(), targets());
}

TEST_F(TargetsTest, SelectingTheSelectedTargetAgainDeselectsIt)
{
    addVessel(244660274);
    QSignalSpy selected(targets(), &Targets::targetSelected);
    QSignalSpy activation(targets(), &Targets::setAISActivateVisible);
    EXPECT_EQ(targets()->isTargetSelected(), -1);

    targets()->selectTarget(aisTarget(244660274));
    ASSERT_EQ(selected.count(), 1);
    // The arguments are the kind and the id. The kind matches isTargetSelected(): 0 for AIS, 1 for
    // ARPA, 2 for a radio station, and -1 with id 0 when nothing is selected.
    EXPECT_EQ(selected.at(0), (QList<QVariant>{0, 244660274}));
    EXPECT_EQ(activation.count(), 1);
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660274,true)"), 1u);
    EXPECT_EQ(logged("AisManager::showTargetInfo(244660274)"), 1u);
    EXPECT_EQ(targets()->isTargetSelected(), 0);

    // A fresh handle of the same target.
    targets()->selectTarget(aisTarget(244660274));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1), (QList<QVariant>{-1, 0}));
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660274,false)"), 1u);
    // Still one: the second call must only clear the mark, not clear it and set it again.
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660274,true)"), 1u);
    EXPECT_EQ(targets()->getSelectedTarget(), nullptr);
    EXPECT_EQ(targets()->isTargetSelected(), -1);
}

TEST_F(TargetsTest, ChoosingAnotherKindMovesTheMarkBetweenSources)
{
    addVessel(244660275);
    arpa()->addTarget(7, QGeoCoordinate(54.02, 10.02));
    {
        // The braces release the mutex before selectTarget() runs, since that call ends in the
        // same client, which records it in selections.
        std::lock_guard<std::mutex> lock(usw.mutex);
        usw.stations.push_back(std::make_shared<ecs_test::FakeStation>(273123456));
    }
    QSignalSpy selected(targets(), &Targets::targetSelected);
    targets()->selectTarget(aisTarget(244660275));
    std::shared_ptr<ITarget> radarTarget;
    ASSERT_TRUE(arpa()->getTargetById(7, radarTarget));
    targets()->selectTarget(radarTarget);
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660275,false)"), 1u);
    EXPECT_EQ(logged("ArpaManager::setTargetSelected(7,true)"), 1u);
    EXPECT_EQ(logged("ArpaManager::showTargetInfo(7)"), 1u);
    EXPECT_EQ(targets()->isTargetSelected(), 1);

    // A new object with the id of the listed station, not the listed object itself.
    targets()->selectTarget(std::make_shared<ecs_test::FakeStation>(273123456));
    EXPECT_EQ(logged("ArpaManager::setTargetSelected(7,false)"), 1u);
    EXPECT_EQ(targets()->isTargetSelected(), 2);
    {
        std::lock_guard<std::mutex> lock(usw.mutex);
        EXPECT_EQ(usw.selections, (std::vector<std::pair<uint64_t, bool>>{{273123456, true}}));
    }
    // Each change announced once, the deselections between them included.
    const QList<QList<QVariant>> expected{{0, 244660275}, {-1, 0}, {1, 7}, {-1, 0}, {2, 273123456}};
    EXPECT_EQ(QList<QList<QVariant>>(selected.begin(), selected.end()), expected);
}

TEST_F(TargetsTest, AnEmptyPointerForgetsTheTargetAndLeavesTheSourcesMark)
{
    addVessel(244660276);
    targets()->selectTarget(aisTarget(244660276));
    // Attached after the selection, so that they see only what the empty pointer causes.
    QSignalSpy selected(targets(), &Targets::targetSelected);
    QSignalSpy activation(targets(), &Targets::setAISActivateVisible);
    targets()->selectTarget(nullptr);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0), (QList<QVariant>{-1, 0}));
    EXPECT_EQ(activation.count(), 0);
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660276,false)"), 0u);
    EXPECT_EQ(targets()->isTargetSelected(), -1);
}

TEST_F(TargetsTest, ATargetWhoseIdCannotBeReadIsKeptButNotAnnouncedOrMarked)
{
    // Counted as it is emitted: the worker emits from its own thread.
    std::atomic<int> selected{0};
    // The direct connection runs the lambda in the emitting thread without waiting for the test's
    // event loop, which is why the counter is atomic.
    const auto connection = QObject::connect(
        targets(), &Targets::targetSelected, targets(), [&](int, int) { ++selected; }, Qt::DirectConnection);
    targets()->selectTarget(std::make_shared<Nameless>());
    EXPECT_EQ(selected.load(), 0);
    // The target is held and its kind reported, although no signal announced it.
    EXPECT_EQ(targets()->isTargetSelected(), 0);
    // Unknown to its source: the next cycle drops it.
    runCycle();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return selected.load() == 1; }));
    // The lambda refers to a local counter, so it must be disconnected before the test returns;
    // the component goes on emitting afterwards.
    QObject::disconnect(connection);
    EXPECT_EQ(targets()->isTargetSelected(), -1);
}

TEST_F(TargetsTest, ADroppedTargetIsDeselectedByTheWorkerWithinOneCycle)
{
    addVessel(244660277);
    targets()->selectTarget(aisTarget(244660277));
    std::atomic<QThread*> emitter{nullptr};
    std::atomic<int> deselections{0};
    const auto connection = QObject::connect(
        targets(), &Targets::targetSelected, targets(),
        [&](int type, int) {
            if (type == -1) {
                // The thread is stored before the counter rises, so once the test sees the count
                // of 1 it can read the emitter.
                emitter = QThread::currentThread();
                ++deselections;
            }
        },
        Qt::DirectConnection);
    // A cycle with the target still present comes first, to show that the later deselection is due
    // to the removal and not to the cycle as such.
    runCycle();
    EXPECT_EQ(deselections.load(), 0) << "the target still exists";
    EXPECT_EQ(targets()->isTargetSelected(), 0);

    ais()->removeTarget(244660277);
    runCycle();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return deselections.load() == 1; }));
    QObject::disconnect(connection);
    EXPECT_NE(emitter.load(), QThread::currentThread());
    EXPECT_EQ(targets()->getSelectedTarget(), nullptr);
    // Gone from the source: nothing is asked of it.
    EXPECT_EQ(logged("AisManager::setTargetSelected(244660277,false)"), 0u);
}

TEST_F(TargetsTest, LostAidsToNavigationAndSartsAreAlertedWithinTheDistance)
{
    struct Case {
        int kind;
        uint mmsi;
        double distance;
        bool alerted;
        const char* what;
    };
    // The limit is inclusive: 3.0 is alerted and 3.0001 is not. The last three entries are well
    // within it at 0.5, so only their kind keeps them from being alerted.
    const Case cases[] = {
        {7, 992111001, 3.0, true, "AtoN exactly at the distance"},
        {8, 992111002, 3.0001, false, "virtual AtoN beyond it"},
        {6, 970111003, 0.5, true, "SART"},
        {2, 244111004, 0.5, false, "vessel"},
        {3, 244111005, 0.5, false, "class B vessel"},
        {11, 244111006, 0.5, false, "high-speed craft"},
    };
    for (const Case& c : cases) {
        addLost(c.kind, c.mmsi, c.distance);
    }
    // A lost AtoN without a distance is not alerted either.
    ais()->addTarget(7, 992111007, {{codes::TargetMmsi, 992111007u}, {codes::TargetLost, true}}, kOwn);
    runCycle();
    // An alert has to survive a further cycle in which its target has not changed.
    runCycle();
    const auto found = lostAlerts();
    for (const Case& c : cases) {
        const std::string name = "Lost" + std::to_string(c.mmsi);
        EXPECT_EQ(found.count(name), c.alerted ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(found.count("Lost992111007"), 0u);
    const auto raised = alert("Lost992111001");
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->priority, 1);
    EXPECT_EQ(raised->category, 1);
    EXPECT_EQ(raised->shortText, L"Lost target");
    EXPECT_EQ(raised->title, L"Lost target 992111001");
    EXPECT_EQ(raised->description, L"Lost target 992111001");

    // The alert is withdrawn when the target disappears.
    ais()->removeTarget(992111001);
    runCycle();
    EXPECT_EQ(lostAlerts().count("Lost992111001"), 0u);
    // Removing one target must leave the alert of another in place.
    EXPECT_EQ(lostAlerts().count("Lost970111003"), 1u);
}

TEST_F(TargetsTest, TheAtonSwitchLeavesSartsAlerted)
{
    settings()->setSetting(TS::AIS_ATON_ALERT, false, false);
    addLost(7, 992222001, 1.0);
    addLost(6, 972222002, 1.0);
    runCycle();
    // Compares the whole map, so it also fails on a lost-target alert left behind by another test.
    EXPECT_EQ(lostAlerts(), (std::map<std::string, int>{{"Lost972222002", 1}}));

    settings()->setSetting(TS::AIS_ATON_ALERT, true, false);
    settings()->setSetting(TS::AIS_SART_ALERT, false, false);
    addLost(6, 974222003, 1.0);
    runCycle();
    // With the switches reversed, the AtoN that was already there is now alerted and the new SART
    // is not. The first SART keeps its alert, because the switch decides about raising an alert
    // and does not withdraw one.
    EXPECT_EQ(lostAlerts(), (std::map<std::string, int>{{"Lost972222002", 1}, {"Lost992222001", 1}}));
}

TEST_F(TargetsTest, AnAlertRemovedElsewhereIsNotRaisedAgainUntilTheTargetHasGone)
{
    addLost(7, 992333001, 1.0);
    runCycle();
    ASSERT_EQ(lostAlerts().count("Lost992333001"), 1u);
    // The standard display withdraws every lost-target alert.
    road->alerts->removeAlert(road->alerts->createAlertKey("", "Lost992333001", 3052));
    // The target is still lost and within the distance, so the component has to remember that it
    // already raised this alert.
    runCycle();
    runCycle();
    EXPECT_EQ(lostAlerts().count("Lost992333001"), 0u);

    ais()->removeTarget(992333001);
    // This cycle between removal and return is essential: in it the worker notices that the target
    // has gone and forgets the earlier alert. Without it, the target would look as if it had been
    // there throughout.
    runCycle();
    addLost(7, 992333001, 1.0);
    runCycle();
    EXPECT_EQ(lostAlerts().count("Lost992333001"), 1u);
}

// The comparison of one processor with its limit, cycle after cycle.
TEST_F(TargetsTest, CapacityAlertsFollowTheCountAgainstTheLimit)
{
    struct Step {
        int limit;
        uint64_t count;
        bool warning;
        bool caution;
        const char* what;
    };
    // The warning starts at the limit, the caution at 95 % of it rounded down, and the warning
    // replaces the caution. For 1000 that gives 950 and 1000. A limit of 0 is reached by 0
    // targets, 95 % of 1 truncates to 0, and a negative limit turns the comparison off.
    const Step steps[] = {
        {1000, 949, false, false, "949 of 1000"},
        {1000, 950, false, true, "950 of 1000"},
        {1000, 1000, true, false, "1000 of 1000"},
        {1000, 999, false, true, "back at 999"},
        {0, 0, true, false, "a limit of 0 with no targets"},
        {-5, 0, false, false, "a negative limit"},
        {-5, 1000000, false, false, "a negative limit with many targets"},
        {1, 0, false, true, "the caution of a limit of 1 starts at no target"},
    };
    // An instance apart from the application's, driven by hand. The steps run on one processor in
    // order, so each starts from the alerts the step before left behind; "back at 999" depends on
    // that.
    Capacity capacity;
    Capacity::Processor* processor = capacity.processor(Capacity::SyntheticTargets);
    ASSERT_NE(processor, nullptr);
    const std::shared_ptr<velmora::bam::IAlertsManager> alerts = road->alerts;
    for (const Step& s : steps) {
        settings()->setSetting(TS::AIS_MAX_CAPACITY_AIS_SYNTH, s.limit, false);
        processor->m_count = s.count;
        processor->process(alerts, settings());
        const auto warning = alert("ais100_13");
        const auto caution = alert("ais95_13");
        // A rectified warning stays listed until acknowledged; only an active one counts here.
        EXPECT_EQ(warning.has_value() && warning->state == velmora::bam::ActiveUnacknowledged, s.warning) << s.what;
        EXPECT_EQ(caution.has_value(), s.caution) << s.what;
    }
    const auto warning = alert("ais100_13");
    // The last step no longer warrants a warning, yet the entry is still listed because nobody has
    // acknowledged it.
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->alertId, 3042);
    EXPECT_EQ(warning->title, L"AIS synth targets capacity has been exceeded - 100%");
    EXPECT_EQ(warning->shortText, L"Targets limit");
    road->alerts->removeAlert(road->alerts->createAlertKey("", "ais100_13", 3042));
    road->alerts->removeAlert(road->alerts->createAlertKey("", "ais95_13", 3043));
    // Without the alert manager or the settings nothing is compared.
    processor->m_count = 5000;
    processor->process(nullptr, settings());
    processor->process(alerts, nullptr);
    EXPECT_FALSE(alert("ais100_13").has_value());
}

TEST_F(TargetsTest, TheWorkerCountsEachKindAndKeepsTheAlertsWhenTheListFails)
{
    // The limits are matched to the targets below: 2 AIS of 2 and 1 synthetic of 1 reach the
    // warning, while 2 ASM of 3 reach only the caution.
    settings()->setSetting(TS::AIS_MAX_CAPACITY_AIS, 2, false);
    settings()->setSetting(TS::AIS_MAX_CAPACITY_AIS_SYNTH, 1, false);
    settings()->setSetting(TS::AIS_MAX_CAPACITY_ASM, 3, false);
    addVessel(244444001);
    addVessel(244444002);
    addVessel(TargetId::kSyntheticBit | 244444003);
    addVessel(TargetId::kAsmBit | 1);
    addVessel(TargetId::kAsmBit | TargetId::kSyntheticBit | 2);
    // Neither an AIS target nor a mark: not counted.
    addVessel(uint64_t{1} << 63 | 3);
    runCycle();
    // value_or() supplies a default snapshot when the alert is not listed, so reading the state
    // never touches an empty optional.
    EXPECT_EQ(alert("ais100_12").value_or(platform::AlertsManagerStandIn::Snapshot{}).state,
              velmora::bam::ActiveUnacknowledged);
    EXPECT_EQ(alert("ais100_13").value_or(platform::AlertsManagerStandIn::Snapshot{}).state,
              velmora::bam::ActiveUnacknowledged);
    EXPECT_FALSE(alert("ais100_14").has_value()) << "two ASM objects of three";
    EXPECT_TRUE(alert("ais95_14").has_value()) << "95 % of 3 truncates to 2";

    // One AIS target of two is left, which would end the warning if this cycle compared. The
    // failing fetch must leave it active, and only the next cycle, whose fetch succeeds, may
    // change it.
    ais()->removeTarget(244444002);
    ais()->failNextGetTargets();
    runCycle();
    EXPECT_TRUE(road->app.logger->contains("failed to get targets"));
    EXPECT_EQ(alert("ais100_12").value_or(platform::AlertsManagerStandIn::Snapshot{}).state,
              velmora::bam::ActiveUnacknowledged)
        << "a failed fetch compares nothing";
    runCycle();
    EXPECT_NE(alert("ais100_12").value_or(platform::AlertsManagerStandIn::Snapshot{}).state,
              velmora::bam::ActiveUnacknowledged);
    // The fixture removes targets, not capacity alerts, so they are taken out here. The fourth
    // character tells the two apart: '1' in "ais100_12" selects 3042, '9' in "ais95_12" selects
    // 3043.
    for (const char* name : {"ais100_12", "ais95_12", "ais100_13", "ais95_13", "ais100_14", "ais95_14"}) {
        road->alerts->removeAlert(road->alerts->createAlertKey("", name, name[3] == '1' ? 3042 : 3043));
    }
}

TEST_F(TargetsTest, ATrackerRequestCarriesTheClickAsSeenFromTheOwnShip)
{
    // Two nautical miles of 1852 m at a true bearing of 75 degrees, which the heading of 30 turns
    // into a relative bearing of 45.
    const QGeoCoordinate click = kOwn.atDistanceAndAzimuth(2.0 * 1852.0, 75.0);
    EXPECT_TRUE(targets()->aquireTrackerTarget(click, 0.25));
    EXPECT_TRUE(targets()->cancelTrackerTarget(click, 0.5));
    const auto requests = radar->requests();
    ASSERT_EQ(requests.size(), 2u);
    double scale = 0.0;
    // The request has to carry the scale of the main scene, so the expected value is read from
    // there instead of being fixed.
    ASSERT_TRUE(App::GetInstance()->GetGui()->getScene("main")->getSDKScene()->getScale(scale));
    for (const auto& r : requests) {
        EXPECT_EQ(r.radarId, -1);
        EXPECT_DOUBLE_EQ(r.where.lat, click.latitude());
        EXPECT_DOUBLE_EQ(r.where.lon, click.longitude());
        EXPECT_NEAR(r.where.distanceNm, 2.0, 0.01);
        EXPECT_NEAR(r.where.trueBearing, 75.0, 0.1);
        EXPECT_NEAR(r.where.relativeBearing, 45.0, 0.1);
        EXPECT_DOUBLE_EQ(r.where.scale, scale);
    }
    EXPECT_FALSE(requests[0].cancel);
    EXPECT_DOUBLE_EQ(requests[0].where.radiusNm, 0.25);
    EXPECT_TRUE(requests[1].cancel);
    EXPECT_DOUBLE_EQ(requests[1].where.radiusNm, 0.5);

    // Behind the bow to port: the relative bearing wraps into [0, 360).
    radar->clear();
    road->ownShip()->setHdg(350.0, 0.0);
    EXPECT_TRUE(targets()->aquireTrackerTarget(kOwn.atDistanceAndAzimuth(1852.0, 10.0), 0.1));
    ASSERT_EQ(radar->requests().size(), 1u);
    // 10 - 350 gives -340, and adding 360 gives 20.
    EXPECT_NEAR(radar->requests()[0].where.relativeBearing, 20.0, 0.1);
}

TEST_F(TargetsTest, ATrackerRequestWithoutHeadingOrRadarSendsNothing)
{
    // Not a number stands for a missing heading. Without one no relative bearing can be formed, so
    // both requests are refused.
    road->ownShip()->setHdg(std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_FALSE(targets()->aquireTrackerTarget(kOwn.atDistanceAndAzimuth(1852.0, 10.0), 0.1));
    EXPECT_FALSE(targets()->cancelTrackerTarget(kOwn.atDistanceAndAzimuth(1852.0, 10.0), 0.1));
    EXPECT_TRUE(road->app.logger->contains("hdg is not valid"));
    EXPECT_TRUE(radar->requests().empty());

    road->ownShip()->setHdg(10.0, 0.0);
    App::GetInstance()->setRadarPlugin({});
    EXPECT_FALSE(targets()->aquireTrackerTarget(kOwn.atDistanceAndAzimuth(1852.0, 10.0), 0.1));
    // The plugin is installed once per suite, not in SetUp(), so it must be put back here for the
    // tests that follow. The check before it is an EXPECT, which does not leave the test early.
    App::GetInstance()->setRadarPlugin(radar);
    EXPECT_TRUE(road->app.logger->contains("radarPlugin in nullptr"));
    EXPECT_TRUE(radar->requests().empty());
}

TEST_F(TargetsTest, ActivationAndPastTracksReachTheManagers)
{
    targets()->setTargetActive(244555001, true);
    // Sign extension turns -2 into 2^64 - 2, which is the number expected in the log below.
    targets()->setTargetActive(-2, false);
    EXPECT_EQ(logged("AisManager::setTargetActive(244555001,true)"), 1u);
    // The id is widened with its sign.
    EXPECT_EQ(logged("AisManager::setTargetActive(18446744073709551614,false)"), 1u);
    EXPECT_TRUE(targets()->resetTargetsPastTrack());
}

// The chart tools hand their clicks to the targets component.
class TargetsChartToolsTest : public TargetsTest {
protected:
    void SetUp() override
    {
        TargetsTest::SetUp();
        window = App::GetInstance()->GetGui()->getWindow(0);
        ASSERT_NE(window, nullptr);
        mainItem = window->findChild<QQuickItem*>("main");
        ASSERT_NE(mainItem, nullptr);
        scene = App::GetInstance()->GetGui()->getScene("main");
        ASSERT_NE(scene, nullptr);
        sdkScene = dynamic_cast<platform::SdkScene*>(scene->getSDKScene());
        ASSERT_NE(sdkScene, nullptr);
        // Centres the chart on the own ship, so middle() corresponds to kOwn and the test points
        // lie at small offsets around it.
        ASSERT_TRUE(sdkScene->setSceneCenter(kOwn));
    }
    void TearDown() override
    {
        // The window is shared by the suite, so a tool activated by one test must not receive the
        // clicks of the next.
        window->activateState(static_cast<int>(velmora::ecs::gui::VLMWindow::ViewingState));
        TargetsTest::TearDown();
    }
    // Turns a point in the main item into a position, so that a target can be placed exactly under
    // a later click. The scene returns longitude in x and latitude in y, while QGeoCoordinate
    // takes latitude first.
    QGeoCoordinate geo(const QPointF& point) const
    {
        QPointF lonLat;
        EXPECT_TRUE(sdkScene->convertCoordinate(4, point, lonLat));
        return QGeoCoordinate(lonLat.y(), lonLat.x());
    }
    QPointF middle() const { return QPointF(mainItem->width() / 2, mainItem->height() / 2); }
    void click(const QPointF& inItem)
    {
        // The event goes to the window, so the item's point is mapped to scene coordinates and
        // rounded to whole pixels.
        QTest::mouseClick(window, Qt::LeftButton, {}, mainItem->mapToScene(inItem).toPoint());
    }
    // Searches the window's own state machine, so the test works on the tool instance the window
    // uses. The result is null if there is none, and the caller checks it.
    velmora::ecs::gui::ARPAState* arpaState() const
    {
        for (auto* state : window->stateMachine()->states()) {
            if (auto* found = qobject_cast<velmora::ecs::gui::ARPAState*>(state)) {
                return found;
            }
        }
        return nullptr;
    }

    velmora::ecs::gui::VLMWindow* window = nullptr;
    QQuickItem* mainItem = nullptr;
    IScene* scene = nullptr;
    platform::SdkScene* sdkScene = nullptr;
};

TEST_F(TargetsChartToolsTest, AClickOnAnAisTargetSelectsItAndASecondOneDeselects)
{
    const QPointF at = middle() + QPointF(-60, 40);
    ais()->addTarget(2, 244666001, {{codes::TargetMmsi, 244666001u}}, geo(at));
    click(at);
    ASSERT_TRUE(ecs_test::waitUntil([] { return targets()->isTargetSelected() == 0; }));
    uint64_t id = 0;
    ASSERT_TRUE(targets()->getSelectedTarget()->getId(id));
    EXPECT_EQ(id, 244666001u);
    // Lets pending events be handled before the second click.
    QTest::qWait(0);
    // Two pixels beside the target must still hit it; a miss would not count as choosing the same
    // target again.
    click(at + QPointF(2, 0));
    EXPECT_TRUE(ecs_test::waitUntil([] { return targets()->isTargetSelected() == -1; }));
    EXPECT_EQ(logged("AisManager::setTargetSelected(244666001,false)"), 1u);
}

TEST_F(TargetsChartToolsTest, AnArpaClickAcquiresWithTheToolsRadiusAndCancelsOverATrackedTarget)
{
    window->activateState(static_cast<int>(velmora::ecs::gui::VLMWindow::ARPAState));
    velmora::ecs::gui::ARPAState* arpaTool = arpaState();
    ASSERT_NE(arpaTool, nullptr);
    double radius = 0.0;
    // The radius is asked of the tool, so the test holds whatever the scale of the scene makes of
    // it.
    ASSERT_TRUE(arpaTool->acquireRadius(scene, radius));

    const QPointF open = middle() + QPointF(80, -50);
    arpaTool->processClick(scene, open);
    ASSERT_EQ(radar->requests().size(), 1u);
    EXPECT_FALSE(radar->requests()[0].cancel);
    EXPECT_DOUBLE_EQ(radar->requests()[0].where.radiusNm, radius);
    // distanceTo() gives metres, so the request may be at most one metre away from the clicked
    // position.
    EXPECT_NEAR(QGeoCoordinate(radar->requests()[0].where.lat, radar->requests()[0].where.lon).distanceTo(geo(open)),
                0.0, 1.0);

    const QPointF tracked = middle() + QPointF(-80, 50);
    arpa()->addTarget(8, geo(tracked));
    QHoverEvent hover(QEvent::HoverMove, tracked, tracked + QPointF(1, 0));
    // The hover has to precede the click: it is what makes the tool report a target under the
    // pointer, and the click there is then expected to cancel instead of acquire.
    arpaTool->onHoverEvent(scene, &hover);
    ASSERT_TRUE(arpaTool->hoversArpaTarget());
    arpaTool->processClick(scene, tracked);
    ASSERT_EQ(radar->requests().size(), 2u);
    EXPECT_TRUE(radar->requests()[1].cancel);
    EXPECT_DOUBLE_EQ(radar->requests()[1].where.radiusNm, radius);
}

} // namespace

namespace {

// A component of its own, destroyed while its worker is asked for cycle after cycle: the
// destruction waits for the running cycle and starts no other.
TEST_F(TargetsTest, DestroyedInMidCycleItStopsItsWorkerCleanly)
{
    // Adds 49 lost targets, 244777001 to 244777049, to give each cycle some work.
    for (uint mmsi = 244777001; mmsi < 244777050; ++mmsi) {
        addLost(7, mmsi, 1.0);
    }
    for (int round = 0; round < 20; ++round) {
        // Works beside the application's own component, on the same managers and alert list.
        auto* alone = new Targets(App::GetInstance());
        alone->selectTarget(aisTarget(244777001));
        alone->processNow();
        // Even rounds delete after at least one finished cycle or a timeout. Odd rounds delete
        // straight after the request, when the cycle may not have started or may still be running.
        if (round % 2 == 0) {
            ecs_test::waitUntil([alone] { return alone->cyclesDone() > 0; }, 1000);
        }
        delete alone;
    }
    // The application's own component still works.
    runCycle();
    EXPECT_EQ(lostAlerts().count("Lost244777001"), 1u);
}

} // namespace
