#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

#include "AlertsManagerFixture.h"
#include "bam/AlertEventInfo.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/AnyCast.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventHandler.h"

using namespace velmora::bam;
using velmora::event_dispatch::EventIdentity;

namespace {

using AlertsManagerPublishingTest = ecs_test::AlertsManagerFixture;

TEST_F(AlertsManagerPublishingTest, PublishesFromItsOwnThreadNeverInsideTheCall)
{
    // The alert list holds a non-recursive mutex around getAlerts and refreshes under it on
    // every event 11. A manager that published inside a call would reach the listener on the
    // caller's thread, with the caller's lock held.
    std::mutex listMutex;
    const auto caller = std::this_thread::get_id();
    std::atomic<int> onCallerThread{0};
    std::atomic<int> delivered{0};
    dispatcher->setListener([&](int id, const std::any& payload) {
        EXPECT_EQ(id, velmora::event_dispatch::AlertChanged);
        AlertEventInfo info;
        EXPECT_TRUE(velmora::event_dispatch::can_any_cast(payload, info));
        if (std::this_thread::get_id() == caller) {
            ++onCallerThread;
            return;
        }
        std::lock_guard<std::mutex> lock(listMutex);
        manager->getAlerts(manager->createFilter(1, 1));
        ++delivered;
    });

    const auto k = key("POB", 3097);
    {
        std::lock_guard<std::mutex> lock(listMutex);
        ASSERT_TRUE(raise(k, Alarm));
        ASSERT_TRUE(manager->silenceAll());
        ASSERT_TRUE(manager->acknowledgeAlert(k));
        manager->getAlerts(nullptr);
        ASSERT_TRUE(manager->rectifyAlert(k));
    }
    ASSERT_TRUE(manager->waitUntilPublished(30000));
    EXPECT_EQ(onCallerThread.load(), 0);
    EXPECT_EQ(delivered.load(), 4);
    for (const auto& thread : dispatcher->senderThreads()) {
        EXPECT_NE(thread, caller);
    }
}

TEST_F(AlertsManagerPublishingTest, TimerChangesArePublishedOutsideCheckTimers)
{
    const auto caller = std::this_thread::get_id();
    std::atomic<int> onCallerThread{0};
    dispatcher->setListener([&](int, const std::any&) {
        if (std::this_thread::get_id() == caller) {
            ++onCallerThread;
        }
    });
    const auto alarm = key("POB", 3097);
    ASSERT_TRUE(raise(alarm, Alarm));
    ASSERT_TRUE(manager->silenceAll());
    advance(platform::AlertsManagerStandIn::kDefaultSilenceMs);
    ASSERT_TRUE(manager->waitUntilPublished(30000));
    EXPECT_EQ(dispatcher->senderThreads().size(), 3u);
    EXPECT_EQ(onCallerThread.load(), 0);
}

class RecordingHandler : public velmora::event_dispatch::IEventHandler {
public:
    struct Received {
        int32_t reason;
        std::shared_ptr<IAlert> alert;
        int stateAtDelivery;
    };

    void onEvent(int id, const EventIdentity&, const std::any& payload) override
    {
        AlertEventInfo info;
        if (id != velmora::event_dispatch::AlertChanged || !velmora::event_dispatch::can_any_cast(payload, info)) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({info.reason, info.alert, info.alert ? info.alert->state() : -1});
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }

    std::vector<Received> copy() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    mutable std::mutex mutex;
    std::vector<Received> received;
};

TEST(AlertsManagerThroughDispatcherTest, SubscriberGetsEveryChangeInOrderWithTheLiveAlert)
{
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto handler = std::make_shared<RecordingHandler>();
    dispatcher->subscribe(handler, 1);
    auto manager = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);

    const auto k = manager->createAlertKey("", "Lost 273456789", 3052);
    ASSERT_TRUE(manager->raiseAlert(k, Warning, CategoryB, L"Lost", L"Lost target", L"Target lost"));
    ASSERT_TRUE(manager->acknowledgeAlert(k));
    ASSERT_TRUE(manager->removeAlert(k));
    ASSERT_TRUE(manager->waitUntilPublished(30000));
    ASSERT_TRUE(dispatcher->flush(30000));

    const auto received = handler->copy();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].reason, static_cast<int32_t>(AlertChangedReason::Raised));
    EXPECT_EQ(received[1].reason, static_cast<int32_t>(AlertChangedReason::Acknowledged));
    EXPECT_EQ(received[2].reason, static_cast<int32_t>(AlertChangedReason::Removed));
    EXPECT_EQ(received[0].alert, received[2].alert);
    EXPECT_EQ(received[2].alert->name(), "Lost 273456789");
    EXPECT_EQ(received[2].stateAtDelivery, Normal);

    const auto sent = dispatcher->sent(velmora::event_dispatch::AlertChanged);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].sender.name, platform::AlertsManagerStandIn::kSenderName);
}

TEST(AlertsManagerThroughDispatcherTest, CautionReadFlagSetFromTheEventReachesTheList)
{
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto manager = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
    std::atomic<bool> marked{false};
    dispatcher->addListener(velmora::event_dispatch::AlertChanged, [&](int, const EventIdentity&, const std::any& p) {
        AlertEventInfo info;
        if (velmora::event_dispatch::can_any_cast(p, info) && info.alert) {
            info.alert->setProperty(std::any(info.reason == static_cast<int32_t>(AlertChangedReason::Acknowledged)));
            marked = true;
        }
    });
    const auto k = manager->createAlertKey("", "ep", 3119);
    ASSERT_TRUE(manager->raiseAlert(k, Caution, CategoryB, L"EP", L"EP", L"Estimated position"));
    ASSERT_TRUE(manager->waitUntilPublished(30000));
    ASSERT_TRUE(dispatcher->flush(30000));
    ASSERT_TRUE(marked.load());
    const auto listed = manager->getAlerts(nullptr);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(std::any_cast<bool>(listed[0]->getProperty()));
}

TEST(AlertsManagerThroughDispatcherTest, WithoutDispatcherChangesAreStillMade)
{
    auto manager = std::make_shared<platform::AlertsManagerStandIn>();
    const auto k = manager->createAlertKey("", "HDOP", 3056);
    ASSERT_TRUE(manager->raiseAlert(k, Caution, CategoryB, L"HDOP exceeded", L"HDOP exceeded", L"HDOP exceeded"));
    EXPECT_TRUE(manager->waitUntilPublished(30000));
    EXPECT_EQ(manager->published().size(), 1u);
}

TEST(AlertsManagerConcurrencyTest, CallsFromSeveralThreadsKeepOneConsistentList)
{
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto manager = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
    std::atomic<int> listenerCalls{0};
    dispatcher->addListener(velmora::event_dispatch::AlertChanged, [&](int, const EventIdentity&, const std::any&) {
        manager->getAlerts(nullptr);
        ++listenerCalls;
    });
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&manager, t] {
            const auto k = manager->createAlertKey("", "EchoSounder_" + std::to_string(t), 3024);
            for (int i = 0; i < kRounds; ++i) {
                manager->raiseAlert(k, Warning, CategoryA, L"s", L"t", L"d");
                manager->getAlerts(nullptr);
                if (i % 2 == 0) {
                    manager->acknowledgeAlert(k);
                }
                manager->rectifyAlert(k);
            }
            manager->raiseAlert(k, Alarm, CategoryA, L"s", L"t", L"final");
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(manager->waitUntilPublished(10000));
    ASSERT_TRUE(dispatcher->flush(10000));
    const auto alerts = manager->getAlerts(nullptr);
    ASSERT_EQ(alerts.size(), static_cast<size_t>(kThreads));
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert->state(), ActiveUnacknowledged);
        EXPECT_EQ(alert->message(), L"final");
    }
    EXPECT_EQ(static_cast<size_t>(listenerCalls.load()), manager->published().size());
}

} // namespace
