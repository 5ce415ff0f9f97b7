#include <QSignalSpy>

#include <gtest/gtest.h>

#include <any>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "AlertModelFixture.h"
#include "GUI/Alerts/AllUnackAlertsFilter.h"

using namespace velmora::bam;
using Operation = platform::AlertsManagerStandIn::Operation;
using velmora::ecs::gui::AlertModel;

namespace {

using AlertModelTest = ecs_test::AlertModelFixture;

constexpr int64_t kT = 1700000000000;

TEST_F(AlertModelTest, WithNoAlertsTheCountsAreZeroAndThereIsNoMostDangerous)
{
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->getAlertsCount(), (QVariantList{0u, 0u, 0u}));
    EXPECT_TRUE(model->getMostDangerousInfo().isEmpty());
    EXPECT_EQ(model->getMostDangerous(), nullptr);
}

TEST_F(AlertModelTest, RolesHaveTheirNamesAndNothingElseAnswers)
{
    const QHash<int, QByteArray> expected{{257, "alertDataRole"},
                                          {258, "alertIdRole"},
                                          {259, "alertTextRole"},
                                          {260, "alertRaisedTimeRole"},
                                          {261, "alertIsAcknoledgedRole"}};
    EXPECT_EQ(model->roleNames(), expected);

    raiseAt(kT, "HDOP", 3056, Warning, L"HDOP exceeded \u00fc\u2713\U0001D11E");
    settle();
    ASSERT_EQ(model->rowCount(), 1);
    // Priority 1, state 5 (active, unacknowledged), not acknowledged.
    EXPECT_EQ(cell(0, AlertModel::AlertDataRole).toString(), "150");
    EXPECT_EQ(cell(0, AlertModel::AlertIdRole).toString(), "3056");
    EXPECT_EQ(cell(0, AlertModel::AlertTextRole).toString(), QString::fromUtf8("HDOP exceeded \u00fc\u2713\U0001D11E"));
    EXPECT_EQ(cell(0, AlertModel::AlertRaisedTimeRole).toLongLong(), kT);
    EXPECT_EQ(cell(0, AlertModel::AlertIsAcknoledgedRole), QVariant(false));
    for (int role : {int(Qt::DisplayRole), int(Qt::UserRole), 262, -1}) {
        EXPECT_FALSE(cell(0, role).isValid()) << role;
    }
    EXPECT_FALSE(model->data(QModelIndex(), AlertModel::AlertIdRole).isValid());
    EXPECT_FALSE(cell(1, AlertModel::AlertIdRole).isValid());

    ASSERT_TRUE(manager->acknowledgeAlert(key("HDOP", 3056)));
    settle();
    EXPECT_EQ(cell(0, AlertModel::AlertDataRole).toString(), "121");
    EXPECT_EQ(cell(0, AlertModel::AlertIsAcknoledgedRole), QVariant(true));
}

TEST_F(AlertModelTest, TheAlertIdIsWrittenUnsigned)
{
    raiseAt(kT, "odd", -1, Caution);
    settle();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell(0, AlertModel::AlertIdRole).toString(), "4294967295");
}

TEST_F(AlertModelTest, ARaiseTimeOf17SecondsIs17000Milliseconds)
{
    raiseAt(17000, "POB", 3097, Alarm);
    settle();
    const QStringList info = model->getMostDangerousInfo();
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], "17000");
    EXPECT_EQ(cell(0, AlertModel::AlertRaisedTimeRole), QVariant(qint64(17000)));
}

TEST_F(AlertModelTest, MostDangerousInfoHoldsSevenStrings)
{
    raiseAt(kT, "Anchor watch", 3032, Warning, L"Anchor watch \u00e9");
    settle();
    EXPECT_EQ(model->getMostDangerousInfo(),
              (QStringList{QString::number(kT), QString::fromUtf8("Anchor watch \u00e9"), "Anchor watch", "1", "5",
                           "0", "0"}));
    ASSERT_TRUE(manager->silenceAll());
    settle();
    EXPECT_EQ(model->getMostDangerousInfo(),
              (QStringList{QString::number(kT), QString::fromUtf8("Anchor watch \u00e9"), "Anchor watch", "1", "4",
                           "0", "1"}));
}

TEST_F(AlertModelTest, DefaultOrderIsPriorityThenTheLaterRaiseFirst)
{
    raiseAt(kT + 1000, "emergency", 3001, Emergency);
    raiseAt(kT + 2000, "alarm early", 3002, Alarm);
    raiseAt(kT + 3000, "alarm late", 3003, Alarm);
    raiseAt(kT + 4000, "caution", 3004, Caution);
    raiseAt(kT + 5000, "warning", 3005, Warning);
    settle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3001", "3003", "3002", "3005", "3004"}));
}

TEST_F(AlertModelTest, EachSortModeOrdersTheRows)
{
    raiseAt(kT + 1000, "emergency", 3001, Emergency);
    raiseAt(kT + 2000, "alarm early", 3002, Alarm);
    raiseAt(kT + 3000, "alarm late", 3003, Alarm);
    raiseAt(kT + 4000, "caution", 3004, Caution);
    raiseAt(kT + 5000, "warning", 3005, Warning);
    ASSERT_TRUE(manager->acknowledgeAlert(key("alarm early", 3002)));
    ASSERT_TRUE(manager->acknowledgeAlert(key("warning", 3005)));
    settle();

    using Ids = std::vector<std::string>;
    using Group = std::set<std::string>;
    struct SortCase {
        const char* what;
        std::function<void()> set;
        int mode;
        // Rows in these groups, in this order; within a group any order.
        std::vector<Group> groups;
    };
    const SortCase cases[] = {
        {"time ascending", [this] { model->setSortByTime(true); }, 1,
         {{"3001"}, {"3002"}, {"3003"}, {"3004"}, {"3005"}}},
        {"time descending", [this] { model->setSortByTime(false); }, 2,
         {{"3005"}, {"3004"}, {"3003"}, {"3002"}, {"3001"}}},
        {"unacknowledged first", [this] { model->setSortByAckn(true); }, 3,
         {{"3001", "3003", "3004"}, {"3002", "3005"}}},
        {"acknowledged first", [this] { model->setSortByAckn(false); }, 4,
         {{"3002", "3005"}, {"3001", "3003", "3004"}}},
        {"default", [this] { model->setDefaultSort(); }, 0,
         {{"3001"}, {"3003"}, {"3002"}, {"3005"}, {"3004"}}},
    };
    for (const auto& c : cases) {
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        c.set();
        EXPECT_EQ(resets.count(), 1) << c.what;
        EXPECT_EQ(model->sortMode(), c.mode) << c.what;
        const Ids ids = rowIds();
        ASSERT_EQ(ids.size(), 5u) << c.what;
        size_t row = 0;
        for (const Group& group : c.groups) {
            Group seen(ids.begin() + static_cast<long>(row), ids.begin() + static_cast<long>(row + group.size()));
            EXPECT_EQ(seen, group) << c.what << " at row " << row;
            row += group.size();
        }
    }
}

TEST_F(AlertModelTest, ASortedListStaysSortedAcrossRefreshes)
{
    raiseAt(kT + 1000, "old", 3001, Caution);
    raiseAt(kT + 2000, "new", 3002, Alarm);
    model->setSortByTime(true);
    settle();
    raiseAt(kT + 3000, "newest", 3003, Warning);
    settle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3001", "3002", "3003"}));
}

TEST_F(AlertModelTest, AnAcknowledgedWarningIsNeverTheMostDangerousASilencedOneCanBe)
{
    const auto warning = raiseAt(kT, "warning", 3005, Warning);
    settle();
    ASSERT_TRUE(manager->acknowledgeAlert(warning));
    settle();
    ASSERT_EQ(manager->getAlert(warning)->state(), Acknowledged);
    EXPECT_TRUE(model->getMostDangerousInfo().isEmpty());
    EXPECT_EQ(model->rowCount(), 1);

    const auto silenced = raiseAt(kT + 1000, "silenced", 3006, Warning);
    ASSERT_TRUE(manager->silenceAll());
    settle();
    ASSERT_EQ(manager->getAlert(silenced)->state(), Silenced);
    const QStringList info = model->getMostDangerousInfo();
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[2], "silenced");
    EXPECT_EQ(info[4], "4");
}

TEST_F(AlertModelTest, ACautionMarkedReadLeavesTheMostDangerousAtOnce)
{
    const auto caution = raiseAt(kT, "Water level", 3025, Caution);
    settle();
    ASSERT_EQ(model->getMostDangerousInfo().value(2), "Water level");

    QSignalSpy changed(model.get(), &AlertModel::mostDangerousAlertChanged);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->markAsReadCaution();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->getMostDangerousInfo().isEmpty());
    // Nothing went to the manager and the list stayed as it was.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(callsOf(Operation::Acknowledge), 0);
    EXPECT_EQ(model->rowCount(), 1);
}

// Reasons 5 (acknowledged), 6 (silenced) and 8 (responsibility transferred) keep a caution
// read; any other change makes it unread, so it can be the most dangerous again.
TEST_F(AlertModelTest, AChangeEventDecidesWhetherACautionStaysRead)
{
    const auto key = raiseAt(kT, "Water level", 3025, Caution);
    settle();
    const auto alert = manager->getAlert(key);
    ASSERT_NE(alert, nullptr);
    for (int reason = 0; reason <= 8; ++reason) {
        model->markAsReadCaution();
        ASSERT_TRUE(model->getMostDangerousInfo().isEmpty()) << reason;
        QSignalSpy changed(model.get(), &AlertModel::mostDangerousAlertChanged);
        model->onAlertsChanged(AlertEventInfo{reason, alert});
        EXPECT_EQ(changed.count(), 1) << reason;
        const bool staysRead = reason == 5 || reason == 6 || reason == 8;
        EXPECT_EQ(model->getMostDangerousInfo().isEmpty(), staysRead) << reason;
        const std::any flag = alert->getProperty();
        EXPECT_NE(std::any_cast<bool>(&flag), nullptr) << reason;
    }
}

TEST_F(AlertModelTest, OnlyACautionGetsAReadFlagFromAChangeEvent)
{
    const auto k = raiseAt(kT, "POB", 3097, Alarm);
    settle();
    const auto alert = manager->getAlert(k);
    model->onAlertsChanged(AlertEventInfo{5, alert});
    EXPECT_FALSE(alert->getProperty().has_value());
}

TEST_F(AlertModelTest, AnEventWithoutAnAlertOnlyRefreshesTheList)
{
    const auto caution = raiseAt(kT, "Water level", 3025, Caution);
    settle();
    manager->getAlert(caution)->setProperty(std::any(true));
    // Further changes are not delivered to the model.
    forwarder.reset();
    raiseAt(kT + 1000, "POB", 3097, Alarm);
    ASSERT_TRUE(manager->waitUntilPublished(30000));
    ASSERT_TRUE(dispatcher->flush());
    QCoreApplication::sendPostedEvents(model.get());
    ASSERT_EQ(model->rowCount(), 1);

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->onAlertsChanged(AlertEventInfo{0, nullptr});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3097", "3025"}));
    EXPECT_EQ(std::any_cast<bool>(manager->getAlert(caution)->getProperty()), true);
}

TEST_F(AlertModelTest, AHiddenAlertIsListedButNeverTheMostDangerous)
{
    raiseAt(kT, "hidden", 3040, Alarm);
    ASSERT_TRUE(manager->setHidden("hidden", 3040, true));
    settle();
    model->updateAlertsWidgetData();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3040"}));
    EXPECT_TRUE(model->getMostDangerousInfo().isEmpty());
}

TEST_F(AlertModelTest, AcknowledgeOutsideTheRowsDoesNothing)
{
    const auto k = raiseAt(kT, "POB", 3097, Alarm);
    settle();
    for (int index : {-1, model->rowCount(), 1000}) {
        model->acknoledge(index);
    }
    EXPECT_EQ(callsOf(Operation::Acknowledge), 0);

    model->acknoledge(0);
    ASSERT_EQ(callsOf(Operation::Acknowledge), 1);
    EXPECT_EQ(manager->calls().back().name, "POB");
    EXPECT_EQ(manager->getAlert(k)->state(), Acknowledged);
}

TEST_F(AlertModelTest, AcknowledgeMostDangerousAndMuteAllGoToTheManager)
{
    const auto warning = raiseAt(kT, "warning", 3005, Warning);
    const auto alarm = raiseAt(kT + 1000, "alarm", 3002, Alarm);
    settle();
    model->acknoledgeMostDangerous();
    EXPECT_EQ(manager->getAlert(alarm)->state(), Acknowledged);
    EXPECT_EQ(manager->getAlert(warning)->state(), ActiveUnacknowledged);

    model->muteAll();
    EXPECT_EQ(callsOf(Operation::SilenceAll), 1);
    EXPECT_EQ(manager->getAlert(warning)->state(), Silenced);
}

TEST_F(AlertModelTest, AnEmergencyIsListedButInNoCounter)
{
    raiseAt(kT, "c", 1, Caution);
    raiseAt(kT, "w1", 2, Warning);
    raiseAt(kT, "w2", 3, Warning);
    raiseAt(kT, "a", 4, Alarm);
    raiseAt(kT, "e", 5, Emergency);
    settle();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->getAlertsCount(), (QVariantList{1u, 2u, 1u}));
}

TEST_F(AlertModelTest, TheListFilterIsMadeOnceAndLeavesNormalAlertsOut)
{
    EXPECT_EQ(callsOf(Operation::CreateFilter), 1);
    const auto filter = model->getFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(model->getFilter(), filter);
    model->updateAlertsWidgetData();
    EXPECT_EQ(callsOf(Operation::CreateFilter), 1);
    std::any state;
    ASSERT_TRUE(filter->getProperty(AlertModel::kFilterStateProperty, state));
    ASSERT_NE(std::any_cast<AlertState>(&state), nullptr);
    EXPECT_EQ(std::any_cast<AlertState>(state), Normal);
}

TEST_F(AlertModelTest, AFilterThatCouldNotBeMadeIsAskedForAgain)
{
    AlertModel other;
    manager->failNext(Operation::CreateFilter);
    EXPECT_EQ(other.getFilter(), nullptr);
    EXPECT_NE(other.getFilter(), nullptr);

    AlertModel withoutManager;
    App()->setAlertManager({});
    EXPECT_EQ(withoutManager.getFilter(), nullptr);
    App()->setAlertManager(manager);
    EXPECT_NE(withoutManager.getFilter(), nullptr);
}

// No grounding check runs here: the hazard list of the navigational-hazard alert is empty,
// and the log says why.
TEST_F(AlertModelTest, WithoutTheGroundingCheckTheHazardListIsEmpty)
{
    ASSERT_EQ(App()->groundingCheck(), nullptr);
    logger->clear();
    EXPECT_TRUE(model->getAlertHazards().isEmpty());
    EXPECT_TRUE(logger->contains("grounding check base is nullptr"));
}

TEST_F(AlertModelTest, WithoutTheManagerTheOldListStaysAndNothingIsSaid)
{
    raiseAt(kT, "w", 3005, Warning);
    settle();
    ASSERT_EQ(model->rowCount(), 1);
    const auto callsBefore = manager->calls().size();
    logger->clear();

    App()->setAlertManager({});
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changed(model.get(), &AlertModel::mostDangerousAlertChanged);
    model->updateAlertsWidgetData();
    model->setSortByTime(true);
    model->onAlertsChanged(AlertEventInfo{0, nullptr});
    model->acknoledge(0);
    model->acknoledgeMostDangerous();
    model->markAsReadCaution();
    model->muteAll();
    EXPECT_TRUE(model->getMostDangerousInfo().isEmpty());

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell(0, AlertModel::AlertIdRole).toString(), "3005");
    EXPECT_EQ(model->getAlertsCount(), (QVariantList{0u, 1u, 0u}));
    EXPECT_EQ(manager->calls().size(), callsBefore);
    EXPECT_TRUE(logger->lines().empty());
    App()->setAlertManager(manager);
}

// Ends the process when the guarded code has not finished in time: a deadlock would otherwise
// hold the whole run until ctest's timeout.
class DeadlockWatch {
public:
    explicit DeadlockWatch(const char* what) : m_thread([this, what] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; })) {
            std::fprintf(stderr, "%s deadlocked\n", what);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    })
    {
    }
    ~DeadlockWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// A manager that reports a change on the caller's thread from inside its own calls, as a
// manager with a synchronous dispatcher would: the report reaches the model while the model
// is still in its own call to the manager.
class ReportingInsideCalls : public IAlertsManager {
public:
    ReportingInsideCalls(std::shared_ptr<platform::AlertsManagerStandIn> inner, AlertModel* model)
        : m_inner(std::move(inner)), m_model(model)
    {
    }

    // The next getAlerts raises this alert after it has read the list and reports the change
    // before it returns the list it read.
    void raiseInsideNextGetAlerts(std::shared_ptr<IAlertKey> key) { m_pendingRaise = std::move(key); }
    bool reportInsideAcknowledge = false;

    std::shared_ptr<IAlertKey> createAlertKey(const std::string& s, const std::string& n, int id) override
    {
        return m_inner->createAlertKey(s, n, id);
    }
    bool raiseAlert(const std::shared_ptr<IAlertKey>& k, int p, int c, const std::wstring& s, const std::wstring& t,
                    const std::wstring& d) override
    {
        return m_inner->raiseAlert(k, p, c, s, t, d);
    }
    bool raiseAlertWithEscalation(const std::shared_ptr<IAlertKey>& k, int p, int c, const std::wstring& s,
                                  const std::wstring& t, const std::wstring& d, int r, int64_t ms,
                                  const std::shared_ptr<IAlertKey>& e) override
    {
        return m_inner->raiseAlertWithEscalation(k, p, c, s, t, d, r, ms, e);
    }
    bool rectifyAlert(const std::shared_ptr<IAlertKey>& k) override { return m_inner->rectifyAlert(k); }
    bool removeAlert(const std::shared_ptr<IAlertKey>& k) override { return m_inner->removeAlert(k); }
    bool acknowledgeAlert(const std::shared_ptr<IAlertKey>& k) override
    {
        const bool done = m_inner->acknowledgeAlert(k);
        if (reportInsideAcknowledge) {
            m_model->onAlertsChanged(AlertEventInfo{static_cast<int32_t>(AlertChangedReason::Acknowledged),
                                                    m_inner->getAlert(k)});
        }
        return done;
    }
    bool silenceAll() override { return m_inner->silenceAll(); }
    std::deque<std::shared_ptr<IAlert>> getAlerts(const std::shared_ptr<IAlertFilter>& filter) override
    {
        auto alerts = m_inner->getAlerts(filter);
        if (auto key = std::move(m_pendingRaise)) {
            m_pendingRaise.reset();
            m_inner->raiseAlert(key, Alarm, CategoryB, L"s", L"t", L"raised while answering");
            m_model->onAlertsChanged(AlertEventInfo{0, m_inner->getAlert(key)});
        }
        return alerts;
    }
    std::shared_ptr<IAlertFilter> createFilter(int kind, int mode) override
    {
        return m_inner->createFilter(kind, mode);
    }
    std::shared_ptr<IAlert> getAlert(const std::shared_ptr<IAlertKey>& k) override { return m_inner->getAlert(k); }
    std::shared_ptr<IAlertSystemState> getSystemState() override { return m_inner->getSystemState(); }

private:
    const std::shared_ptr<platform::AlertsManagerStandIn> m_inner;
    AlertModel* const m_model;
    std::shared_ptr<IAlertKey> m_pendingRaise;
};

TEST_F(AlertModelTest, AManagerReportingFromInsideItsCallsNeitherDeadlocksNorLeavesAStaleList)
{
    raiseAt(kT, "w", 3005, Warning);
    settle();
    auto reporting = std::make_shared<ReportingInsideCalls>(manager, model.get());
    App()->setAlertManager(reporting);
    {
        DeadlockWatch watch("a report from inside getAlerts");
        reporting->raiseInsideNextGetAlerts(key("POB", 3097));
        model->updateAlertsWidgetData();
    }
    // The list the outer call read predates the raise; the report's refresh came after it.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"3097", "3005"}));

    reporting->reportInsideAcknowledge = true;
    {
        DeadlockWatch watch("a report from inside acknowledgeAlert");
        model->acknoledge(0);
    }
    EXPECT_EQ(cell(0, AlertModel::AlertIsAcknoledgedRole), QVariant(true));
    App()->setAlertManager(manager);
}

} // namespace
