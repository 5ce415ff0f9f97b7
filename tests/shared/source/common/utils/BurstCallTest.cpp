#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "TestUtils.h"
#include "utils/BurstCall.h"

using velmora::ecs::utils::BurstCall;

namespace {

// A receiver on the test's (the GUI) thread that counts its burst calls and where they ran.
class Receiver : public QObject {
public:
    explicit Receiver(std::atomic<int>& calls) : m_calls(calls) {}

    BurstCall burst{this, [this] {
                        onOwnThread = onOwnThread && QThread::currentThread() == thread();
                        ++m_calls;
                        if (requestAgainInCall) {
                            requestAgainInCall = false;
                            burst.request();
                        }
                    }};
    bool onOwnThread = true;
    bool requestAgainInCall = false;

private:
    std::atomic<int>& m_calls;
};

TEST(BurstCall, ABurstFromAnotherThreadRunsOneCallOnTheReceiversThread)
{
    std::atomic<int> calls{0};
    Receiver receiver(calls);
    // The receiver's loop does not run while the burst comes, as a busy GUI thread's does not.
    std::thread sender([&receiver] {
        for (int i = 0; i < 1000; ++i) {
            receiver.burst.request();
        }
    });
    sender.join();
    EXPECT_TRUE(receiver.burst.isPending());
    ASSERT_TRUE(ecs_test::waitUntil([&calls] { return calls.load() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(receiver.onOwnThread);
    EXPECT_FALSE(receiver.burst.isPending());

    // The next burst is a call of its own.
    std::thread(([&receiver] { receiver.burst.request(); })).join();
    ASSERT_TRUE(ecs_test::waitUntil([&calls] { return calls.load() == 2; }));
}

TEST(BurstCall, ARequestOnceTheCallBeganPostsTheNextCall)
{
    std::atomic<int> calls{0};
    Receiver receiver(calls);
    receiver.requestAgainInCall = true;
    receiver.burst.request();
    // What comes while the call takes its data is not lost in the call that is running.
    ASSERT_TRUE(ecs_test::waitUntil([&calls] { return calls.load() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 2);
}

TEST(BurstCall, NoCallAfterTheReceiverIsGone)
{
    std::atomic<int> calls{0};
    auto receiver = std::make_unique<Receiver>(calls);
    std::thread([&receiver] { receiver->burst.request(); }).join();
    receiver.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 0);
}

// On the receiver's own thread the call runs at once, unless one is already waiting: then the
// waiting call covers it, so the order of a burst is kept.
TEST(BurstCall, CallOrRequestRunsAtOnceOnTheReceiversThreadWithNothingWaiting)
{
    std::atomic<int> calls{0};
    Receiver receiver(calls);
    receiver.burst.callOrRequest();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(receiver.burst.isPending());

    std::thread([&receiver] { receiver.burst.callOrRequest(); }).join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(receiver.burst.isPending());
    receiver.burst.callOrRequest();
    EXPECT_EQ(calls.load(), 1);
    ASSERT_TRUE(ecs_test::waitUntil([&calls] { return calls.load() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(receiver.onOwnThread);
}

// With a minimum interval: a request after a quiet spell is taken on the next turn of the loop,
// one that comes sooner waits out the interval, and a flood is taken at most once per interval.
TEST(BurstCall, AMinimumIntervalSpacesTheCallsOfAFlood)
{
    constexpr int kIntervalMs = 300;
    struct Spaced : QObject {
        BurstCall burst{this, [this] {
                            began.push_back(clock.elapsed());
                            if (keepRequesting) {
                                burst.request();
                            }
                        },
                        kIntervalMs};
        QElapsedTimer clock;
        std::vector<qint64> began;
        bool keepRequesting = false;
    } receiver;
    receiver.clock.start();

    std::thread([&receiver] { receiver.burst.request(); }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.began.size(), 1u);

    // Within the interval: the posted call waits for it, still pending, and what comes meanwhile
    // joins it.
    std::thread([&receiver] { receiver.burst.request(); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.burst.isPending());
    std::thread([&receiver] { receiver.burst.request(); }).join();

    receiver.keepRequesting = true;
    ASSERT_TRUE(ecs_test::waitUntil([&receiver] { return receiver.began.size() >= 5; }));
    receiver.keepRequesting = false;
    for (size_t i = 1; i < receiver.began.size(); ++i) {
        // A timer may fire a little early; never by a large part of its interval.
        EXPECT_GE(receiver.began[i] - receiver.began[i - 1], kIntervalMs * 9 / 10) << "call " << i;
    }
}

// A call that waits out its interval is dropped with its receiver.
TEST(BurstCall, NoCallAfterTheReceiverIsGoneWhileItWaitsOutTheInterval)
{
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    auto burst = std::make_unique<BurstCall>(receiver.get(), [&calls] { ++calls; }, 100);
    burst->request();
    QCoreApplication::processEvents();
    ASSERT_EQ(calls, 1);
    burst->request();
    QCoreApplication::processEvents();
    ASSERT_TRUE(burst->isPending());
    receiver.reset();
    burst.reset();
    // Past the interval, the timer would have fired by now.
    ASSERT_FALSE(ecs_test::waitUntil([&calls] { return calls > 1; }, 500));
    EXPECT_EQ(calls, 1);
}

} // namespace
