#include <ostream>

#include "AlertsManagerFixture.h"
#include "bam/AlertStateFilter.h"

using namespace velmora::bam;

namespace {

enum class Action { RaiseCaution, RaiseWarning, RaiseWarningOtherText, RaiseAlarm, Rectify, Acknowledge, Silence, Remove };

struct Transition {
    const char* name;
    std::vector<Action> actions;
    int finalState; // Normal: the manager no longer holds the alert
    int finalPriority;
    std::vector<int32_t> reasons;
};

std::ostream& operator<<(std::ostream& os, const Transition& t)
{
    return os << t.name;
}

constexpr int32_t kRaised = 0, kRefreshed = 1, kRemoved = 2, kRectified = 3, kAcknowledged = 5, kSilenced = 6,
                  kStateChanged = 7;

const Transition kTransitions[] = {
    {"raise", {Action::RaiseWarning}, ActiveUnacknowledged, Warning, {kRaised}},
    {"re-raise unchanged is silent", {Action::RaiseWarning, Action::RaiseWarning}, ActiveUnacknowledged, Warning, {kRaised}},
    {"re-raise with another text refreshes", {Action::RaiseWarning, Action::RaiseWarningOtherText},
     ActiveUnacknowledged, Warning, {kRaised, kRefreshed}},
    {"re-raise with a lower priority refreshes", {Action::RaiseAlarm, Action::RaiseWarning}, ActiveUnacknowledged,
     Warning, {kRaised, kRefreshed}},
    {"re-raise of an acknowledged alert keeps it acknowledged",
     {Action::RaiseWarning, Action::Acknowledge, Action::RaiseWarning}, Acknowledged, Warning, {kRaised, kAcknowledged}},
    {"acknowledged alert raised graver asks again", {Action::RaiseWarning, Action::Acknowledge, Action::RaiseAlarm},
     ActiveUnacknowledged, Alarm, {kRaised, kAcknowledged, kStateChanged}},
    {"silenced alert raised graver sounds again", {Action::RaiseWarning, Action::Silence, Action::RaiseAlarm},
     ActiveUnacknowledged, Alarm, {kRaised, kSilenced, kStateChanged}},
    {"re-raise of a silenced alert keeps it silenced", {Action::RaiseWarning, Action::Silence, Action::RaiseWarning},
     Silenced, Warning, {kRaised, kSilenced}},
    {"rectify active", {Action::RaiseWarning, Action::Rectify}, RectifiedUnacknowledged, Warning, {kRaised, kRectified}},
    {"rectify acknowledged ends it", {Action::RaiseWarning, Action::Acknowledge, Action::Rectify}, Normal, Warning,
     {kRaised, kAcknowledged, kRectified}},
    {"rectify silenced", {Action::RaiseWarning, Action::Silence, Action::Rectify}, RectifiedUnacknowledged, Warning,
     {kRaised, kSilenced, kRectified}},
    {"rectify rectified is silent", {Action::RaiseWarning, Action::Rectify, Action::Rectify}, RectifiedUnacknowledged,
     Warning, {kRaised, kRectified}},
    {"rectify caution ends it", {Action::RaiseCaution, Action::Rectify}, Normal, Caution, {kRaised, kRectified}},
    {"condition back before acknowledgement", {Action::RaiseWarning, Action::Rectify, Action::RaiseWarning},
     ActiveUnacknowledged, Warning, {kRaised, kRectified, kStateChanged}},
    {"acknowledge active", {Action::RaiseAlarm, Action::Acknowledge}, Acknowledged, Alarm, {kRaised, kAcknowledged}},
    {"acknowledge silenced", {Action::RaiseAlarm, Action::Silence, Action::Acknowledge}, Acknowledged, Alarm,
     {kRaised, kSilenced, kAcknowledged}},
    {"acknowledge rectified ends it", {Action::RaiseAlarm, Action::Rectify, Action::Acknowledge}, Normal, Alarm,
     {kRaised, kRectified, kAcknowledged}},
    {"acknowledge acknowledged is silent", {Action::RaiseAlarm, Action::Acknowledge, Action::Acknowledge}, Acknowledged,
     Alarm, {kRaised, kAcknowledged}},
    {"silence leaves cautions", {Action::RaiseCaution, Action::Silence}, ActiveUnacknowledged, Caution, {kRaised}},
    {"silence leaves acknowledged alerts", {Action::RaiseAlarm, Action::Acknowledge, Action::Silence}, Acknowledged,
     Alarm, {kRaised, kAcknowledged}},
    {"remove active", {Action::RaiseAlarm, Action::Remove}, Normal, Alarm, {kRaised, kRemoved}},
    {"remove acknowledged", {Action::RaiseAlarm, Action::Acknowledge, Action::Remove}, Normal, Alarm,
     {kRaised, kAcknowledged, kRemoved}},
    {"remove rectified", {Action::RaiseAlarm, Action::Rectify, Action::Remove}, Normal, Alarm,
     {kRaised, kRectified, kRemoved}},
    {"remove silenced", {Action::RaiseAlarm, Action::Silence, Action::Remove}, Normal, Alarm,
     {kRaised, kSilenced, kRemoved}},
    {"raise after removal starts afresh", {Action::RaiseAlarm, Action::Acknowledge, Action::Remove, Action::RaiseAlarm},
     ActiveUnacknowledged, Alarm, {kRaised, kAcknowledged, kRemoved, kRaised}},
};

class AlertTransitionTest : public ecs_test::AlertsManagerFixture,
                            public ::testing::WithParamInterface<Transition> {
};

TEST_P(AlertTransitionTest, EndsInStateWithReasons)
{
    const Transition& t = GetParam();
    const auto k = key("XTDError", 3024);
    int lastPriority = Caution;
    for (Action action : t.actions) {
        switch (action) {
        case Action::RaiseCaution:
            EXPECT_TRUE(raise(k, Caution));
            break;
        case Action::RaiseWarning:
            EXPECT_TRUE(raise(k, Warning));
            break;
        case Action::RaiseWarningOtherText:
            EXPECT_TRUE(raise(k, Warning, L"other text"));
            break;
        case Action::RaiseAlarm:
            EXPECT_TRUE(raise(k, Alarm));
            break;
        case Action::Rectify:
            EXPECT_TRUE(manager->rectifyAlert(k));
            break;
        case Action::Acknowledge:
            EXPECT_TRUE(manager->acknowledgeAlert(k));
            break;
        case Action::Silence:
            EXPECT_TRUE(manager->silenceAll());
            break;
        case Action::Remove:
            EXPECT_TRUE(manager->removeAlert(k));
            break;
        }
        if (auto alert = manager->getAlert(k)) {
            lastPriority = alert->priority();
        }
    }
    EXPECT_EQ(stateOf(k), t.finalState);
    if (t.finalState != Normal) {
        EXPECT_EQ(lastPriority, t.finalPriority);
        ASSERT_EQ(manager->snapshot().size(), 1u);
    } else {
        EXPECT_TRUE(manager->snapshot().empty());
        EXPECT_TRUE(manager->getAlerts(nullptr).empty());
    }
    EXPECT_EQ(reasons(), t.reasons);
    // The system is silenced exactly while an alert is.
    EXPECT_EQ(manager->getSystemState()->isSilenced(), t.finalState == Silenced);
}

INSTANTIATE_TEST_SUITE_P(StateMachine, AlertTransitionTest, ::testing::ValuesIn(kTransitions));

using AlertsManagerStateTest = ecs_test::AlertsManagerFixture;

TEST_F(AlertsManagerStateTest, ReRaiseKeepsRaiseTimeAndOneAlert)
{
    const auto k = key("Navigational hazard", 3035);
    ASSERT_TRUE(raise(k, Warning));
    const auto first = manager->getAlert(k);
    now += 10000;
    ASSERT_TRUE(raise(k, Alarm, L"graver"));
    const auto again = manager->getAlert(k);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->raisedTime(), kStartMs / 1000);
    EXPECT_EQ(again->message(), L"graver");
    EXPECT_EQ(manager->getAlerts(nullptr).size(), 1u);
}

TEST_F(AlertsManagerStateTest, AlertsAreKeyedByNameAndId)
{
    // One id serves several names; each (name, id) is its own alert.
    const auto xtd = key("XTDError", 3024);
    const auto echo = key("EchoSounder_depth", 3024);
    const auto xtdAgain = key("XTDError", 3024);
    EXPECT_TRUE(xtd->isEqual(xtdAgain));
    EXPECT_FALSE(xtd->isEqual(echo));
    EXPECT_FALSE(xtd->isEqual(key("XTDError", 3026)));
    EXPECT_FALSE(xtd->isEqual(nullptr));

    ASSERT_TRUE(raise(xtd, Warning));
    ASSERT_TRUE(raise(echo, Alarm));
    EXPECT_EQ(manager->getAlerts(nullptr).size(), 2u);
    ASSERT_TRUE(manager->acknowledgeAlert(xtdAgain));
    EXPECT_EQ(stateOf(xtd), Acknowledged);
    EXPECT_EQ(stateOf(echo), ActiveUnacknowledged);
    EXPECT_EQ(manager->getAlert(xtdAgain)->name(), "XTDError");
    EXPECT_EQ(manager->getAlert(xtdAgain)->key()->alertId(), 3024);
}

TEST_F(AlertsManagerStateTest, UnknownAndNullKeysAreHarmless)
{
    const auto unknown = key("HDOP", 3056);
    EXPECT_FALSE(manager->rectifyAlert(unknown));
    EXPECT_FALSE(manager->removeAlert(unknown));
    EXPECT_FALSE(manager->acknowledgeAlert(unknown));
    EXPECT_FALSE(manager->rectifyAlert(nullptr));
    EXPECT_FALSE(manager->removeAlert(nullptr));
    EXPECT_FALSE(manager->acknowledgeAlert(nullptr));
    EXPECT_FALSE(manager->raiseAlert(nullptr, Warning, 0, L"", L"", L""));
    EXPECT_EQ(manager->getAlert(unknown), nullptr);
    EXPECT_EQ(manager->getAlert(nullptr), nullptr);
    EXPECT_TRUE(manager->published().empty());
}

TEST_F(AlertsManagerStateTest, RefusesPriorityOrCategoryOutOfRange)
{
    const auto k = key("POB", 3097);
    EXPECT_FALSE(manager->raiseAlert(k, 4, 0, L"", L"", L""));
    EXPECT_FALSE(manager->raiseAlert(k, -1, 0, L"", L"", L""));
    EXPECT_FALSE(manager->raiseAlert(k, Alarm, 2, L"", L"", L""));
    EXPECT_EQ(manager->getAlert(k), nullptr);
}

TEST_F(AlertsManagerStateTest, RemovedAlertObjectEndsNormalAndANewRaiseIsANewAlert)
{
    const auto k = key("lostVDR", 3002);
    ASSERT_TRUE(raise(k, Warning));
    const auto old = manager->getAlert(k);
    old->setProperty(std::any(true));
    ASSERT_TRUE(manager->removeAlert(k));
    EXPECT_EQ(old->state(), Normal);
    EXPECT_FALSE(old->isActive());
    now += 5000;
    ASSERT_TRUE(raise(k, Warning));
    const auto fresh = manager->getAlert(k);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->getProperty().has_value());
    EXPECT_EQ(fresh->raisedTime(), (kStartMs + 5000) / 1000);
}

TEST_F(AlertsManagerStateTest, GetAlertsMostDangerousFirst)
{
    const auto caution = key("dr", 3119);
    const auto warning = key("HDOP", 3056);
    const auto ackedAlarm = key("Anchor watch", 3031);
    const auto oldAlarm = key("POB", 3097);
    const auto newAlarm = key("Cross fasety contour", 3031);
    const auto rectifiedAlarm = key("Special area", 3035);
    const auto emergency = key("Navigational hazard", 3036);

    ASSERT_TRUE(raise(emergency, Emergency));
    now += 1000;
    ASSERT_TRUE(raise(oldAlarm, Alarm));
    now += 1000;
    ASSERT_TRUE(raise(caution, Caution));
    now += 1000;
    ASSERT_TRUE(raise(ackedAlarm, Alarm));
    ASSERT_TRUE(manager->acknowledgeAlert(ackedAlarm));
    now += 1000;
    ASSERT_TRUE(raise(warning, Warning));
    now += 1000;
    ASSERT_TRUE(raise(rectifiedAlarm, Alarm));
    ASSERT_TRUE(manager->rectifyAlert(rectifiedAlarm));
    now += 1000;
    ASSERT_TRUE(raise(newAlarm, Alarm));

    std::vector<std::string> names;
    for (const auto& alert : manager->getAlerts(nullptr)) {
        names.push_back(alert->name());
    }
    // Priority first; among alarms the unacknowledged (rectified ones too) newest first, then
    // the acknowledged one.
    EXPECT_EQ(names, (std::vector<std::string>{"Navigational hazard", "Cross fasety contour", "Special area", "POB",
                                               "Anchor watch", "HDOP", "dr"}));
    ASSERT_EQ(manager->snapshot().size(), names.size());
    EXPECT_EQ(manager->snapshot()[0].name, "Navigational hazard");
}

TEST_F(AlertsManagerStateTest, SameSecondRaisesStillNewestFirst)
{
    const auto first = key("ais100_12", 3042);
    const auto second = key("ais100_13", 3042);
    ASSERT_TRUE(raise(first, Warning));
    ASSERT_TRUE(raise(second, Warning));
    const auto alerts = manager->getAlerts(nullptr);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->name(), "ais100_13");
}

TEST_F(AlertsManagerStateTest, StateFilterExcludesOrIncludesTheGivenState)
{
    const auto a = key("XTDError", 3024);
    const auto b = key("XTDPredictError", 3026);
    ASSERT_TRUE(raise(a, Warning));
    ASSERT_TRUE(raise(b, Warning));
    ASSERT_TRUE(manager->acknowledgeAlert(b));

    const auto exclude = manager->createFilter(1, 1);
    ASSERT_NE(exclude, nullptr);
    // As the alert list sets it: everything but normal alerts.
    ASSERT_TRUE(exclude->setProperty(3, std::any(Normal)));
    EXPECT_EQ(manager->getAlerts(exclude).size(), 2u);
    std::any stored;
    ASSERT_TRUE(exclude->getProperty(3, stored));
    EXPECT_EQ(std::any_cast<AlertState>(stored), Normal);

    ASSERT_TRUE(exclude->setProperty(3, std::any(Acknowledged)));
    auto admitted = manager->getAlerts(exclude);
    ASSERT_EQ(admitted.size(), 1u);
    EXPECT_EQ(admitted[0]->name(), "XTDError");

    const auto include = manager->createFilter(1, 0);
    ASSERT_NE(include, nullptr);
    ASSERT_TRUE(include->setProperty(3, std::any(static_cast<int>(Acknowledged))));
    admitted = manager->getAlerts(include);
    ASSERT_EQ(admitted.size(), 1u);
    EXPECT_EQ(admitted[0]->name(), "XTDPredictError");
}

TEST_F(AlertsManagerStateTest, FilterRefusesWhatItDoesNotKnow)
{
    EXPECT_EQ(manager->createFilter(2, 1), nullptr);
    EXPECT_EQ(manager->createFilter(1, 7), nullptr);
    const auto filter = manager->createFilter(1, 1);
    EXPECT_FALSE(filter->setProperty(4, std::any(Normal)));
    EXPECT_FALSE(filter->setProperty(3, std::any(std::string("0"))));
    EXPECT_FALSE(filter->setProperty(3, std::any(9)));
    std::any value;
    EXPECT_FALSE(filter->getProperty(3, value));
    EXPECT_FALSE(filter->isAllowed(nullptr));
}

TEST_F(AlertsManagerStateTest, FailNextFailsOnceAndChangesNothing)
{
    const auto k = key("POB", 3097);
    manager->failNext(platform::AlertsManagerStandIn::Operation::Raise);
    EXPECT_FALSE(raise(k, Alarm));
    EXPECT_EQ(manager->getAlert(k), nullptr);
    EXPECT_TRUE(manager->published().empty());
    EXPECT_TRUE(raise(k, Alarm));

    manager->failNext(platform::AlertsManagerStandIn::Operation::Acknowledge);
    EXPECT_FALSE(manager->acknowledgeAlert(k));
    EXPECT_EQ(stateOf(k), ActiveUnacknowledged);

    manager->failNext(platform::AlertsManagerStandIn::Operation::CreateAlertKey);
    EXPECT_EQ(key("x", 1), nullptr);
    EXPECT_NE(key("x", 1), nullptr);
}

TEST_F(AlertsManagerStateTest, PropertyIsSharedByEveryHolderOfTheAlert)
{
    const auto k = key("dr", 3119);
    ASSERT_TRUE(raise(k, Caution));
    manager->getAlert(k)->setProperty(std::any(true));
    const auto listed = manager->getAlerts(nullptr);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(std::any_cast<bool>(listed[0]->getProperty()));
}

TEST_F(AlertsManagerStateTest, HiddenAlertIsReportedAndStillListed)
{
    const auto k = key("USW123", 3097);
    ASSERT_TRUE(raise(k, Warning));
    ASSERT_TRUE(manager->setHidden("USW123", 3097, true));
    EXPECT_TRUE(manager->getAlert(k)->isHidden());
    EXPECT_EQ(manager->getAlerts(nullptr).size(), 1u);
    EXPECT_FALSE(manager->setHidden("absent", 1, true));
}

} // namespace
