/*
 * Drives a water level source through the dispatcher as its module would: a numbered request goes
 * out, the source's answers come back on the dispatcher's thread, and a recorder keeps them for
 * the test thread. Request 1 connects, or disconnects when its payload is null, 2 asks for the
 * stored account, 3 for the posts and 4 for one post's readings. Answers 6, 7 and 8 carry the
 * account, the posts and the readings, 9 a connection status and 10 the networking flag. The queue
 * has to be flushed before the recorder is emptied, or answers would still be under way.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <any>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/IEventHandler.h"
#include "waterlevel/WaterLevelStandIn.h"

using platform::DispatcherStandIn;
using platform::WaterLevelStandIn;

namespace {

// What reaches the module: every event with the thread it came on.
class Recorder : public velmora::event_dispatch::IEventHandler {
public:
    struct Received {
        int id;
        std::any payload;
        std::thread::id thread;
    };
    void onEvent(int id, const velmora::event_dispatch::EventIdentity&, const std::any& payload) override
    {
        // Delivery runs on the dispatcher's thread while the test thread calls take(), so both
        // lock the same mutex.
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({id, payload, std::this_thread::get_id()});
    }
    std::any getSynchronizationContext() const override { return {}; }
    // Accepting every id lets an unexpected answer show up when a test compares the whole id list.
    bool isEventAcceptable(int) const override { return true; }
    std::vector<Received> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Received> out;
        // The swap also empties the store, so each request sees its own answers and not those of
        // the one before.
        out.swap(received);
        return out;
    }
    std::mutex mutex;
    std::vector<Received> received;
};

class WaterLevelStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        dispatcher->subscribe(recorder, 1);
        source = std::make_unique<WaterLevelStandIn>(dispatcher, root.path() + "/account.json");
        source->setAccount("tide.test", "mate", "pass-1");
        // The clock is read at each call, so a test can move the time after set-up; the value is
        // atomic because the source may ask from another thread.
        source->setClock([this] { return now.load(); });
    }
    // Sends as the module does and returns what came back once everything was delivered.
    std::vector<Recorder::Received> request(int id, std::any payload)
    {
        dispatcher->sendEvent(id, std::move(payload), velmora::event_dispatch::EventIdentity::now(""));
        // The answers are queued behind the request: two passes empty the queue.
        EXPECT_TRUE(dispatcher->flush());
        EXPECT_TRUE(dispatcher->flush());
        return recorder->take();
    }
    // Comparing the ids as one list checks the order of the answers and that none is extra.
    static std::vector<int> ids(const std::vector<Recorder::Received>& events)
    {
        std::vector<int> out;
        for (const auto& e : events) {
            out.push_back(e.id);
        }
        return out;
    }

    QTemporaryDir root;
    std::shared_ptr<DispatcherStandIn> dispatcher = std::make_shared<DispatcherStandIn>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<WaterLevelStandIn> source;
    // A multiple of 600, so the start time lies exactly on a ten-minute mark.
    std::atomic<int64_t> now{1797000000};
};

TEST_F(WaterLevelStandInTest, AConnectionIsJudgedByAddressLoginAndPassword)
{
    // A wrong login and a wrong password give the same status. The good row comes last because the
    // check after the loop needs the source connected.
    struct Case {
        Credentials credentials;
        WaterpostStatus status;
    };
    const Case cases[] = {
        {{"elsewhere.test", "mate", "pass-1"}, WrongAddress},
        {{"tide.test", "someone", "pass-1"}, WrongParameters},
        {{"tide.test", "mate", "pass-2"}, WrongParameters},
        {{"tide.test", "mate", "pass-1"}, Connected},
    };
    for (const Case& c : cases) {
        const auto answers = request(1, c.credentials);
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.front().id, 9);
        EXPECT_EQ(std::any_cast<WaterpostStatus>(answers.front().payload), c.status);
        // Answered from the dispatcher's thread, after the request was handed over.
        EXPECT_EQ(answers.front().thread, dispatcher->deliveryThreadId());
    }
    EXPECT_TRUE(source->isConnected());
    // The good connection brings the source's networking up.
    EXPECT_EQ(ids(request(1, Credentials{"tide.test", "mate", "pass-1"})), (std::vector<int>{9, 10}));
}

TEST_F(WaterLevelStandInTest, AScriptedStatusAnswersTheNextAttemptOnce)
{
    // The login is correct, so the timeout can come only from the script. It is used up by this
    // attempt, and the next is judged by its credentials again.
    source->scriptNextStatus(Timeout);
    auto answers = request(1, Credentials{"tide.test", "mate", "pass-1"});
    ASSERT_EQ(ids(answers), std::vector<int>{9});
    EXPECT_EQ(std::any_cast<WaterpostStatus>(answers.front().payload), Timeout);
    EXPECT_FALSE(source->isConnected());
    answers = request(1, Credentials{"tide.test", "mate", "pass-1"});
    EXPECT_EQ(std::any_cast<WaterpostStatus>(answers.front().payload), Connected);

    // The source reports the break by itself, without a request in front of it, so one flush is
    // enough here.
    source->dropConnection();
    ASSERT_TRUE(dispatcher->flush());
    answers = recorder->take();
    ASSERT_EQ(ids(answers), std::vector<int>{9});
    EXPECT_EQ(std::any_cast<WaterpostStatus>(answers.front().payload), Broken);
    EXPECT_FALSE(source->isConnected());
    // Posts and readings only for a connected user.
    EXPECT_TRUE(request(3, nullptr).empty());
    EXPECT_TRUE(request(4, std::wstring(L"TRV-01")).empty());
}

TEST_F(WaterLevelStandInTest, TheAccountOfTheLastGoodConnectionIsStoredPrivatelyAndHandedBack)
{
    // Nothing stored: a status says the source is not connected.
    auto answers = request(2, nullptr);
    ASSERT_EQ(ids(answers), std::vector<int>{9});
    EXPECT_FALSE(source->storedCredentials().has_value());

    // A failed attempt must store nothing, or a later request 2 would hand back a bad password.
    request(1, Credentials{"tide.test", "mate", "wrong"});
    EXPECT_FALSE(source->storedCredentials().has_value());
    request(1, Credentials{"tide.test", "mate", "pass-1"});
    const QFileInfo file(root.path() + "/account.json");
    ASSERT_TRUE(file.exists());
    // Qt reports the owner and the current user separately, so both pairs are masked out. Any bit
    // left, such as group read, fails the check.
    EXPECT_EQ(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_TRUE(QFileInfo(root.path()).dir().entryList({"account.json.*"}, QDir::Files).isEmpty());

    // A disconnect keeps the account; asking for it connects again.
    request(1, nullptr);
    answers = request(2, nullptr);
    // The account comes first, then the status and the networking flag of the connection that the
    // request sets off.
    ASSERT_EQ(ids(answers), (std::vector<int>{6, 9, 10}));
    const auto stored = std::any_cast<Credentials>(answers.front().payload);
    EXPECT_EQ(stored.address, "tide.test");
    EXPECT_EQ(stored.login, "mate");
    EXPECT_EQ(stored.password, "pass-1");
    EXPECT_TRUE(source->isConnected());
}

TEST_F(WaterLevelStandInTest, ReadingsFollowTheTideEveryTenMinutesOverTheLastDay)
{
    request(1, Credentials{"tide.test", "mate", "pass-1"});
    const auto posts = request(3, nullptr);
    ASSERT_EQ(ids(posts), std::vector<int>{7});
    const auto list = std::any_cast<std::vector<WaterPost>>(posts.front().payload);
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[1].name, L"Kvernes light");

    now = 1797000000 + 437; // between two readings
    const auto answers = request(4, std::wstring(L"TRV-02"));
    ASSERT_EQ(ids(answers), std::vector<int>{8});
    const auto info = std::any_cast<WaterMarkInfo>(answers.front().payload);
    EXPECT_EQ(info.postId, L"TRV-02");
    // The answer carries the exact time asked, while its marks are rounded down to ten minutes.
    EXPECT_EQ(info.time, now.load());
    ASSERT_EQ(info.marks.size(), 144U);
    const WaterLevelStandIn::TidePost tide = WaterLevelStandIn::fixturePosts()[1];
    // With 437 seconds past the mark, the division drops back to 1797000000. The first of the 144
    // marks is then 1796914200: a full day of 86400 seconds holds 144 steps of 600, counting one
    // end only.
    const int64_t last = (now.load() / 600) * 600;
    EXPECT_EQ(info.marks.back().time, last);
    EXPECT_EQ(info.marks.front().time, last - 86400 + 600);
    for (const WaterMark& mark : info.marks) {
        EXPECT_EQ(mark.time % 600, 0);
        // The curve is a cosine with a period of 12.42 hours, or 44712 seconds, around the post's
        // mean.
        const double expected = tide.mean + tide.amplitude * std::cos(2 * M_PI * mark.time / (12.42 * 3600) + tide.phase);
        EXPECT_NEAR(mark.level, expected, 1e-12);
    }
    // Within a day the curve passes through both its high and its low water.
    double high = -1e9;
    double low = 1e9;
    for (const WaterMark& mark : info.marks) {
        high = std::max(high, mark.level);
        low = std::min(low, mark.level);
    }
    // A mark lies at most 300 seconds from a peak, about 0.042 of a radian, so the sampled extreme
    // misses the true one by less than a thousandth of the amplitude.
    EXPECT_NEAR(high, tide.mean + tide.amplitude, 0.01);
    EXPECT_NEAR(low, tide.mean - tide.amplitude, 0.01);

    // An unknown post has no readings.
    const auto unknown = request(4, std::wstring(L"NOPE"));
    // While connected, an unknown post still gets an answer, with an empty list; silence is what a
    // disconnected user gets.
    ASSERT_EQ(ids(unknown), std::vector<int>{8});
    EXPECT_TRUE(std::any_cast<WaterMarkInfo>(unknown.front().payload).marks.empty());
}

TEST_F(WaterLevelStandInTest, NetworkingIsPublishedAndTheListenerOutlivesNothing)
{
    source->setNetworking(false);
    ASSERT_TRUE(dispatcher->flush());
    auto events = recorder->take();
    ASSERT_EQ(ids(events), std::vector<int>{10});
    EXPECT_FALSE(std::any_cast<bool>(events.front().payload));
    // Gone, the source answers nothing; the dispatcher's listener stays harmless.
    source.reset();
    EXPECT_TRUE(request(3, nullptr).empty());
}

} // namespace
