#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "logger/LoggerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/EventIds.h"
#include "sensors/SensorData.h"

namespace {

namespace ev = velmora::event_dispatch;
namespace sd = velmora::sensors;

// Holds the delivery thread in its first event until let go, and records what it was handed.
class GatedSubscriber : public ev::IEventHandler {
public:
    void onEvent(int id, const ev::EventIdentity&, const std::any& payload) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open.wait(lock, [this] { return m_letGo; });
        if (const auto* datum = std::any_cast<sd::SensorDataEvent>(&payload)) {
            data.push_back({datum->sensorId, datum->timestamp});
        } else {
            others.push_back(id);
        }
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }

    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_letGo = true;
        m_open.notify_all();
    }

    std::vector<std::pair<std::string, int64_t>> data;
    std::vector<int> others;

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_letGo = false;
};

sd::SensorDataEvent datum(const std::string& sensor, int64_t stamp)
{
    sd::SensorDataEvent event;
    event.dataType = 33;
    event.sensorId = sensor;
    event.timestamp = stamp;
    return event;
}

TEST(DispatcherStandInTest, AFloodOfSensorDataIsFoldedToTheNewestAndNothingElseIsDropped)
{
    auto logger = std::make_shared<platform::LoggerStandIn>();
    auto subscriber = std::make_shared<GatedSubscriber>();
    constexpr size_t kBound = platform::DispatcherStandIn::kQueueBound;
    constexpr int kFlood = 3000;
    {
        platform::DispatcherStandIn dispatcher(logger);
        dispatcher.subscribe(subscriber, 0);
        // Fills the queue to its bound while the subscriber holds the first event.
        for (size_t i = 0; i < kBound; ++i) {
            dispatcher.inject(ev::AlertChanged, 0);
        }
        for (int i = 1; i <= kFlood; ++i) {
            dispatcher.inject(ev::SensorDatumEvent, datum("GPS1", i));
            dispatcher.inject(ev::SensorDatumEvent, datum("GPS2", -i));
            if (i % 100 == 0) {
                dispatcher.inject(ev::RoutesCheckReset, 0);
            }
        }
        subscriber->letGo();
        ASSERT_TRUE(dispatcher.flush(120000));
        EXPECT_EQ(dispatcher.coalescedCount(), static_cast<uint64_t>(2 * (kFlood - 1)));
        ASSERT_TRUE(logger->waitForLine("queue full", 30000));
    }
    // Every other event came, in its order.
    ASSERT_EQ(subscriber->others.size(), kBound + kFlood / 100);
    EXPECT_EQ(subscriber->others.back(), ev::RoutesCheckReset);
    // One datum of each sensor waited, and it carried the newest value.
    std::map<std::string, int64_t> newest;
    for (const auto& [sensor, stamp] : subscriber->data) {
        newest[sensor] = stamp;
    }
    EXPECT_EQ(subscriber->data.size(), 2u);
    EXPECT_EQ(newest["GPS1"], kFlood);
    EXPECT_EQ(newest["GPS2"], -kFlood);
    EXPECT_TRUE(logger->contains("queue full: " + std::to_string(2 * (kFlood - 1)) + " sensor data replaced"));
}

TEST(DispatcherStandInTest, BelowTheBoundEverySensorDatumIsDelivered)
{
    auto subscriber = std::make_shared<GatedSubscriber>();
    platform::DispatcherStandIn dispatcher;
    dispatcher.subscribe(subscriber, 0);
    for (int i = 1; i <= 500; ++i) {
        dispatcher.inject(ev::SensorDatumEvent, datum("GPS1", i));
    }
    subscriber->letGo();
    ASSERT_TRUE(dispatcher.flush(60000));
    ASSERT_EQ(subscriber->data.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(subscriber->data[static_cast<size_t>(i)].second, i + 1);
    }
    EXPECT_EQ(dispatcher.coalescedCount(), 0u);
}

// A sender that fills its sensor data anew gets back only the payloads that nothing holds any
// more: not one the queue still holds, and no other event.
TEST(DispatcherStandInTest, OnlySensorDataNothingHoldsComeBackToTheSender)
{
    using Outgoing = platform::DispatcherStandIn::OutgoingEvent;
    constexpr size_t kRecord = platform::DispatcherStandIn::kSentRecordBound;
    auto subscriber = std::make_shared<GatedSubscriber>();
    platform::DispatcherStandIn dispatcher;
    dispatcher.subscribe(subscriber, 0);
    std::vector<platform::DispatcherStandIn::SharedPayload> unused;
    const auto send = [&](std::vector<Outgoing> events) { dispatcher.sendEvents(events, "sensor_manager", &unused); };
    const auto switches = [](size_t count) {
        std::vector<Outgoing> events;
        for (size_t i = 0; i < count; ++i) {
            events.push_back({ev::SensorSwitchEvent, sd::SwitchSensor{}});
        }
        return events;
    };
    // The subscriber holds the first datum, and everything behind it waits in the queue.
    send({{ev::SensorDatumEvent, datum("A", 1)}});
    auto fill = switches(kRecord - 2);
    fill.push_back({ev::SensorDatumEvent, datum("B", 2)});
    send(std::move(fill));
    ASSERT_TRUE(unused.empty());
    // The record lets go of the datum the delivery holds.
    send(switches(1));
    EXPECT_TRUE(unused.empty());
    subscriber->letGo();
    ASSERT_TRUE(dispatcher.flush());
    // Events other than data do not come back.
    send(switches(kRecord - 2));
    EXPECT_TRUE(unused.empty());
    // Delivered, and held by the record alone.
    send(switches(1));
    ASSERT_EQ(unused.size(), 1u);
    const auto* back = std::any_cast<sd::SensorDataEvent>(unused.front().get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sensorId, "B");
    EXPECT_EQ(unused.front().use_count(), 1);
    EXPECT_EQ(subscriber->data.size(), 2u);
}

} // namespace
