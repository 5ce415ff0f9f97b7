#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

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

} // namespace
