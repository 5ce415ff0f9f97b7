#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "TestUtils.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/payloads/MobEvent.h"

using platform::DispatcherStandIn;

namespace {

// onEvent may run on a delivery thread while the test polls, so both sides take the mutex and
// received() hands out a copy.
class Recorder : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({id, sender.name, payload});
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }
    struct Event {
        int id;
        std::string sender;
        std::any payload;
    };
    std::vector<Event> received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<Event> events;
};

class DispatcherPeerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed listen ends the set-up here, before a test can wait on a link that never forms.
        ASSERT_TRUE(b.listenForPeers((dir.path() + "/b.events").toStdString()));
        a.connectPeer((dir.path() + "/b.events").toStdString());
        a.subscribe(onA, 1);
        b.subscribe(onB, 1);
    }
    // Declared first, so it is destroyed last and outlives both dispatchers.
    QTemporaryDir dir;
    DispatcherStandIn a;
    DispatcherStandIn b;
    std::shared_ptr<Recorder> onA = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> onB = std::make_shared<Recorder>();
};

TEST_F(DispatcherPeerLinkTest, PersonOverboardReachesThePeersQueueFieldByField)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Coordinates are compared exactly: written with six digits, 59.853012345678901 would come
    // back as 59.853 and fail.
    const MobEvent cases[] = {{59.853012345678901, 10.694000000000001, true}, {-0.0, -179.99999999999997, false},
                              {nan, 10.0, true}};
    for (const MobEvent& mob : cases) {
        a.sendEvent(65, std::any(mob), velmora::event_dispatch::EventIdentity::now(""));
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return onB->received().size() == 3; }));
    const auto got = onB->received();
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(got[i].id, 65);
        EXPECT_EQ(got[i].sender, DispatcherStandIn::kPeerSenderName);
        const auto* mob = std::any_cast<MobEvent>(&got[i].payload);
        ASSERT_NE(mob, nullptr);
        if (std::isnan(cases[i].latitude)) {
            EXPECT_TRUE(std::isnan(mob->latitude)) << "passed on as it is, for the receiver to refuse";
        } else {
            EXPECT_EQ(mob->latitude, cases[i].latitude);
        }
        EXPECT_EQ(mob->longitude, cases[i].longitude);
        EXPECT_EQ(mob->active, cases[i].active);
    }
    EXPECT_EQ(b.receivedFromPeers(65), 3);
    ASSERT_TRUE(a.flush());
    EXPECT_TRUE(onA->received().empty()) << "the sender's own module is not given its event back";
}

TEST_F(DispatcherPeerLinkTest, OnlyThePeerIdsGoAndOnlyReadableTextComesIn)
{
    a.sendEvent(67, std::any(std::pair<uint64_t, bool>(1, true)), velmora::event_dispatch::EventIdentity::now(""));
    a.setPeerIds({});
    a.sendEvent(65, std::any(MobEvent{1.0, 2.0, true}), velmora::event_dispatch::EventIdentity::now(""));
    // a is flushed before b, so that anything a did send would be counted before the zero is read.
    ASSERT_TRUE(a.flush());
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(b.receivedFromPeers(65), 0);
    EXPECT_TRUE(onB->received().empty());

    int id = 0;
    std::any payload;
    // In turn: no text, a missing flag, a surplus word, an id other than 65, a latitude that is no
    // number, a flag of 2, and a number out of range with a bad flag.
    for (const char* text : {"", "65 1 2", "65 1 2 1 extra", "66 1 2 1", "65 x 2 1", "65 1 2 2", "65 1e400000 2 1x"}) {
        EXPECT_FALSE(DispatcherStandIn::decodeFromPeer(text, id, payload)) << text;
    }
    std::string encoded;
    EXPECT_FALSE(DispatcherStandIn::encodeForPeer(61, std::any(42), encoded));
    ASSERT_TRUE(DispatcherStandIn::encodeForPeer(65, std::any(MobEvent{1.5, -2.25, true}), encoded));
    ASSERT_TRUE(DispatcherStandIn::decodeFromPeer(encoded, id, payload));
    EXPECT_EQ(std::any_cast<MobEvent>(payload).longitude, -2.25);
}

} // namespace
