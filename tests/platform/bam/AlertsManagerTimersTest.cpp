#include "AlertsManagerFixture.h"

using namespace velmora::bam;

namespace {

using AlertsManagerTimersTest = ecs_test::AlertsManagerFixture;

TEST_F(AlertsManagerTimersTest, SilenceLastsItsDurationThenSoundsAgain)
{
    const auto warning = key("HDOP", 3056);
    const auto alarm = key("POB", 3097);
    const auto emergency = key("Navigational hazard", 3036);
    ASSERT_TRUE(raise(warning, Warning));
    ASSERT_TRUE(raise(alarm, Alarm));
    ASSERT_TRUE(raise(emergency, Emergency));
    const auto state = manager->getSystemState();

    ASSERT_TRUE(manager->silenceAll());
    EXPECT_EQ(stateOf(warning), Silenced);
    EXPECT_EQ(stateOf(alarm), Silenced);
    EXPECT_EQ(stateOf(emergency), ActiveUnacknowledged);
    EXPECT_TRUE(manager->getAlert(alarm)->isSilenced());
    EXPECT_TRUE(state->isSilenced());

    advance(platform::AlertsManagerStandIn::kDefaultSilenceMs - 1);
    EXPECT_EQ(stateOf(alarm), Silenced);
    EXPECT_TRUE(state->isSilenced());

    advance(1);
    EXPECT_EQ(stateOf(warning), ActiveUnacknowledged);
    EXPECT_EQ(stateOf(alarm), ActiveUnacknowledged);
    EXPECT_FALSE(state->isSilenced());
    const auto published = manager->published();
    ASSERT_GE(published.size(), 2u);
    EXPECT_EQ(published.back().reason, static_cast<int32_t>(AlertChangedReason::StateChanged));
}

// Within a silence, a new warning or alarm sounds: the state no longer reports silenced until
// that one is silenced too, so every new alarm can be silenced at once.
TEST_F(AlertsManagerTimersTest, ANewAlarmDuringASilenceSoundsUntilSilenced)
{
    struct Row {
        const char* name;
        int priority; // of the alert raised 10 s into the silence; -1: the standing alarm again
        bool silencedAfterRaise;
    };
    const Row rows[] = {
        {"a new warning", Warning, false},
        {"a new alarm", Alarm, false},
        {"a caution calls for no sound", Caution, true},
        {"the standing alarm raised again", -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto standing = key("EchoSounder_Minimal_clearance", 3024);
        const auto fresh = key("EchoSounder_Control_depth", 3005);
        ASSERT_TRUE(raise(standing, Alarm));
        const auto state = manager->getSystemState();
        EXPECT_FALSE(state->isSilenced());
        ASSERT_TRUE(manager->silenceAll());
        EXPECT_TRUE(state->isSilenced());

        advance(10000);
        ASSERT_TRUE(row.priority < 0 ? raise(standing, Alarm) : raise(fresh, row.priority));
        EXPECT_EQ(state->isSilenced(), row.silencedAfterRaise);
        ASSERT_TRUE(manager->silenceAll());
        EXPECT_TRUE(state->isSilenced());
        EXPECT_EQ(stateOf(standing), Silenced);
        if (row.priority == Warning || row.priority == Alarm) {
            EXPECT_EQ(stateOf(fresh), Silenced);
        }
        manager->removeAlert(standing);
        manager->removeAlert(fresh);
        EXPECT_FALSE(state->isSilenced());
    }
}

TEST_F(AlertsManagerTimersTest, SilenceDurationIsConfigurable)
{
    manager->setSilenceDuration(5000);
    const auto alarm = key("POB", 3097);
    ASSERT_TRUE(raise(alarm, Alarm));
    ASSERT_TRUE(manager->silenceAll());
    advance(4999);
    EXPECT_EQ(stateOf(alarm), Silenced);
    advance(1);
    EXPECT_EQ(stateOf(alarm), ActiveUnacknowledged);
}

TEST_F(AlertsManagerTimersTest, AcknowledgedOrRectifiedDuringSilenceStaysSo)
{
    const auto acked = key("HDOP", 3056);
    const auto rectified = key("POB", 3097);
    ASSERT_TRUE(raise(acked, Warning));
    ASSERT_TRUE(raise(rectified, Alarm));
    ASSERT_TRUE(manager->silenceAll());
    ASSERT_TRUE(manager->acknowledgeAlert(acked));
    ASSERT_TRUE(manager->rectifyAlert(rectified));
    advance(platform::AlertsManagerStandIn::kDefaultSilenceMs);
    EXPECT_EQ(stateOf(acked), Acknowledged);
    EXPECT_EQ(stateOf(rectified), RectifiedUnacknowledged);
}

TEST_F(AlertsManagerTimersTest, AlertRaisedDuringSilenceSounds)
{
    const auto first = key("HDOP", 3056);
    const auto later = key("POB", 3097);
    ASSERT_TRUE(raise(first, Warning));
    ASSERT_TRUE(manager->silenceAll());
    ASSERT_TRUE(raise(later, Alarm));
    EXPECT_EQ(stateOf(later), ActiveUnacknowledged);
}

TEST_F(AlertsManagerTimersTest, UnacknowledgedAlertEscalatesToTheEscalationKey)
{
    const auto watch = key("Anchor watch", 3032);
    const auto escalation = key("Anchor watch", 3031);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(watch, Warning, CategoryA, L"Anchor watch", L"Anchor watch",
                                                  L"Anchor watch!", 0, 120000, escalation));
    advance(119999);
    EXPECT_EQ(manager->getAlert(escalation), nullptr);

    advance(1);
    const auto escalated = manager->getAlert(escalation);
    ASSERT_NE(escalated, nullptr);
    EXPECT_EQ(escalated->priority(), Alarm);
    EXPECT_EQ(escalated->state(), ActiveUnacknowledged);
    EXPECT_EQ(escalated->category(), CategoryA);
    EXPECT_EQ(escalated->shortText(), L"Anchor watch");
    EXPECT_EQ(escalated->title(), L"Anchor watch");
    EXPECT_EQ(escalated->message(), L"Anchor watch!");
    EXPECT_EQ(manager->published().back().reason, static_cast<int32_t>(AlertChangedReason::Escalated));
    EXPECT_EQ(manager->published().back().alertId, 3031);
    // The original warning stays as it was, and escalation happens once.
    EXPECT_EQ(stateOf(watch), ActiveUnacknowledged);
    const auto count = manager->published().size();
    advance(240000);
    EXPECT_EQ(manager->published().size(), count);
}

TEST_F(AlertsManagerTimersTest, EscalationWaitsThroughSilence)
{
    const auto watch = key("Anchor watch", 3032);
    const auto escalation = key("Anchor watch", 3031);
    manager->setSilenceDuration(600000);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(watch, Warning, CategoryA, L"a", L"b", L"c", 0, 120000, escalation));
    ASSERT_TRUE(manager->silenceAll());
    advance(120000);
    EXPECT_NE(manager->getAlert(escalation), nullptr);
}

TEST_F(AlertsManagerTimersTest, AcknowledgementOrRectificationStopsEscalation)
{
    const auto acked = key("Anchor watch", 3032);
    const auto ackedEscalation = key("Anchor watch", 3031);
    const auto rectified = key("Other watch", 3032);
    const auto rectifiedEscalation = key("Other watch", 3031);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(acked, Warning, CategoryA, L"a", L"b", L"c", 0, 120000,
                                                  ackedEscalation));
    ASSERT_TRUE(manager->raiseAlertWithEscalation(rectified, Warning, CategoryA, L"a", L"b", L"c", 0, 120000,
                                                  rectifiedEscalation));
    advance(60000);
    ASSERT_TRUE(manager->acknowledgeAlert(acked));
    ASSERT_TRUE(manager->rectifyAlert(rectified));
    advance(60000);
    EXPECT_EQ(manager->getAlert(ackedEscalation), nullptr);
    EXPECT_EQ(manager->getAlert(rectifiedEscalation), nullptr);
}

TEST_F(AlertsManagerTimersTest, ReRaiseDoesNotRestartEscalation)
{
    const auto watch = key("Anchor watch", 3032);
    const auto escalation = key("Anchor watch", 3031);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(watch, Warning, CategoryA, L"a", L"b", L"c", 0, 120000, escalation));
    advance(100000);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(watch, Warning, CategoryA, L"a", L"b", L"c", 0, 120000, escalation));
    advance(20000);
    EXPECT_NE(manager->getAlert(escalation), nullptr);
}

TEST_F(AlertsManagerTimersTest, WithoutEscalationKeyTheAlertItselfBecomesAnAlarm)
{
    const auto watch = key("Anchor watch", 3032);
    ASSERT_TRUE(manager->raiseAlertWithEscalation(watch, Warning, CategoryA, L"a", L"b", L"c", 0, 1000, nullptr));
    advance(1000);
    EXPECT_EQ(manager->getAlert(watch)->priority(), Alarm);
    EXPECT_EQ(manager->getAlerts(nullptr).size(), 1u);
}

TEST_F(AlertsManagerTimersTest, TimersRunByThemselvesOnTheManagersThread)
{
    // checkTimers is only a shortcut for tests: the manager's own thread notices the clock too.
    const auto alarm = key("POB", 3097);
    ASSERT_TRUE(raise(alarm, Alarm));
    ASSERT_TRUE(manager->silenceAll());
    now += platform::AlertsManagerStandIn::kDefaultSilenceMs;
    EXPECT_TRUE(ecs_test::waitUntil([&] { return stateOf(alarm) == ActiveUnacknowledged; }, 10000));
}

} // namespace
