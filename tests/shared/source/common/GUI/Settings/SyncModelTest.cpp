#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/SyncModel.h"
#include "RouterSubscriber.h"
#include "StartedApplication.h"
#include "sync/SyncStandIn.h"

using velmora::deviceNodes::Node;
using velmora::ecs::App;
using velmora::ecs::gui::SyncModel;

namespace {

// The synchronisation model of a started application with its router on the dispatcher
// stand-in: reports arrive on the dispatcher's thread as they would from the plug-in.
class SyncModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = new ecs_test::StartedApplication;
        started->start();
        started->dispatcher->subscribe(subscriber, 0);
    }
    static void TearDownTestSuite()
    {
        started->dispatcher->flush();
        delete started;
        started = nullptr;
        subscriber.reset();
    }
    void SetUp() override
    {
        // A 0 ends a run left by an earlier test but keeps its last result, so no test may assume
        // a starting value of syncSuccess. The sent list is emptied afterwards, so counts of event
        // 68 start from nothing.
        report(0);
        started->dispatcher->clearSent();
    }

    static SyncModel* model() { return App::GetInstance()->GetGui()->m_syncModel; }
    // The offer outlives the test, as SetUp does not reset it; a test that depends on it has to
    // set it first.
    static void setMasterOffers(uint64_t bits)
    {
        Node master;
        master.id = "ws2";
        master.master = true;
        master.syncAvailability = bits;
        App::GetInstance()->GetGui()->m_deviceNodesSettings->setNodes({master});
    }
    // A report through the router, handled once the GUI thread has taken it.
    static void report(int32_t status)
    {
        velmora::sync::SyncProcessStatusStruct record;
        record.status = status;
        started->dispatcher->inject(59, record, velmora::event_dispatch::EventIdentity::now("sync"));
        // A failed assertion here returns from report only; the calling test carries on.
        ASSERT_TRUE(started->dispatcher->flush());
        // The condition never holds, so the wait always runs to its limit of 30. That leaves the
        // GUI thread time to take the report after the dispatcher has been flushed.
        ecs_test::waitUntil([] { return false; }, 30);
    }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline std::shared_ptr<ecs_test::RouterSubscriber> subscriber = std::make_shared<ecs_test::RouterSubscriber>();
};

TEST_F(SyncModelTest, Published)
{
    // Comparing pointers proves that QML sees the very instance the other tests drive, not a
    // second one.
    QObject* published =
        App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("SyncModel").value<QObject*>();
    EXPECT_EQ(published, model());
}

TEST_F(SyncModelTest, WhatTheMasterOffers)
{
    // Rows: the master's bits; columns: kinds 0 chart data, 1 settings sets, 2 sensors, 3 all,
    // and two kinds that do not exist.
    struct Case {
        uint64_t bits;
        bool offered[6];
    };
    const int kinds[6] = {0, 1, 2, 3, 4, -1};
    // Kind 0 needs bit 1 and kind 1 needs bit 2; kind 2 is content with either, kind 3 needs both.
    // With bits 2, for example, kinds 1 and 2 are offered while 0 and 3 are not.
    const Case cases[] = {
        {0, {false, false, false, false, false, false}},
        {1, {true, false, true, false, false, false}},
        {2, {false, true, true, false, false, false}},
        {3, {true, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        setMasterOffers(c.bits);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(model()->masterSyncAvailable(kinds[k]), c.offered[k]) << "bits " << c.bits << " kind " << kinds[k];
        }
    }
    // The loop's last row left the bits at 3, which is what All requires.
    EXPECT_TRUE(model()->masterSyncAvailable(velmora::sync::All));

    // No row marked master.
    App::GetInstance()->GetGui()->m_deviceNodesSettings->setNodes({});
    // Cleared so that the count below covers just these four calls, one message for each.
    started->logger->clear();
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_FALSE(model()->masterSyncAvailable(kind));
    }
    EXPECT_EQ(started->logger->count("cant get master node info"), 4);
}

TEST_F(SyncModelTest, RequestOnlyForWhatIsOffered)
{
    setMasterOffers(1);
    // With bits 1, kinds 1 and 3 are not offered, and 4 and -1 do not exist. The return value is
    // true even so; only the empty list of sent events shows that the request was held back.
    for (int kind : {1, 3, 4, -1}) {
        EXPECT_TRUE(model()->synchronize(kind)) << kind;
    }
    EXPECT_TRUE(started->dispatcher->sent(68).empty());
    EXPECT_TRUE(model()->synchronize(0));
    ASSERT_EQ(started->dispatcher->sent(68).size(), 1u);
    const auto request = started->dispatcher->sent(68)[0];
    EXPECT_EQ(std::any_cast<int>(request.payload), 0);
    EXPECT_TRUE(request.sender.name.empty());
    EXPECT_GT(request.sender.timestamp, 0u);
    // Sending changes no state here.
    EXPECT_FALSE(model()->syncInProgress());
}

TEST_F(SyncModelTest, ProgressReportsInOrder)
{
    QSignalSpy running(model(), &SyncModel::syncInProgressChanged);
    QSignalSpy success(model(), &SyncModel::syncSuccessChanged);
    // The page reads the result when it learns that the run ended: the result comes first.
    std::vector<std::string> order;
    auto a = QObject::connect(model(), &SyncModel::syncInProgressChanged, [&](bool on) { order.push_back(on ? "running" : "idle"); });
    auto b = QObject::connect(model(), &SyncModel::syncSuccessChanged, [&](bool ok) {
        order.push_back(std::string(ok ? "succeeded" : "failed") + (model()->syncInProgress() ? " while running" : ""));
    });
    report(1);
    // The repeated 1 emits nothing: the three reports give two changes, to running and back to
    // idle.
    report(1);
    report(2);
    EXPECT_EQ(running.count(), 2);
    ASSERT_EQ(success.count(), 1);
    EXPECT_TRUE(model()->syncSuccess());
    EXPECT_EQ(order, (std::vector<std::string>{"running", "succeeded while running", "idle"}));

    report(3);
    EXPECT_FALSE(model()->syncSuccess());
    ASSERT_EQ(success.count(), 2);
    EXPECT_FALSE(success.at(1).at(0).toBool());
    // Unlike the running state, the result is signalled for every finishing report, even when its
    // value stays the same: two more reports of 2 raise the count from 2 to 4.
    report(2);
    report(2);
    EXPECT_EQ(success.count(), 4);

    // A report of 0 while running ends the run and leaves the result.
    report(1);
    EXPECT_TRUE(model()->syncInProgress());
    report(0);
    EXPECT_FALSE(model()->syncInProgress());
    EXPECT_EQ(success.count(), 4);
    EXPECT_TRUE(model()->syncSuccess());
    // The model outlives this test, while the lambdas hold references to the local order, so they
    // must be detached before it goes.
    QObject::disconnect(a);
    QObject::disconnect(b);
}

TEST_F(SyncModelTest, ThroughTheSynchronisationPlugIn)
{
    auto plugin = std::make_shared<platform::SyncStandIn>(started->dispatcher);
    plugin->listen();
    plugin->setDuration(std::chrono::milliseconds(100));
    plugin->setSucceeds(false);
    setMasterOffers(3);
    QSignalSpy running(model(), &SyncModel::syncInProgressChanged);
    ASSERT_TRUE(model()->synchronize(3));
    // Two changes mean the run has started and ended. Since the result is set before the model
    // turns idle, syncSuccess can be read right after this wait.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return running.count() == 2; }));
    EXPECT_EQ(plugin->requests(), std::vector<int>{3});
    EXPECT_TRUE(running.at(0).at(0).toBool());
    EXPECT_FALSE(model()->syncSuccess());
    plugin->flush();
}

} // namespace
