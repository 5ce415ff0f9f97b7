#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <functional>

class QObject;

namespace velmora::ecs::utils {

// One call on the receiver's thread for a burst of requests from other threads. The first
// request posts the call; those that come before it begins join it, so a flood of sensor data
// costs the receiver one hop per turn of its event loop instead of one per datum. What the call
// works off (the newest value, the samples of the burst) the caller keeps under a lock of its
// own, stored before request() and taken by the call.
//
// The call runs on the receiver's thread, never after the receiver is gone. The burst call is
// a member of the receiver (or lives at least as long).
//
// A receiver that keeps up takes every datum as a burst of its own, one wake-up each. With a
// minimum interval, a call that comes sooner than that after the last one waits for the rest of
// it: a datum now and then is still taken at once, a flood at most once per interval.
class BurstCall {
public:
    BurstCall(QObject* receiver, std::function<void()> call, int minIntervalMs = 0);

    // From any thread.
    void request();
    // From any thread: on the receiver's own thread with no call waiting, the call runs at once;
    // otherwise as request().
    void callOrRequest();
    // True from a request until its call begins.
    bool isPending() const { return m_pending.load(std::memory_order_acquire); }
    // On the receiver's own thread with no call waiting: work done at once keeps its order with
    // what the burst's calls do.
    bool canCallAtOnce() const;

private:
    // On the receiver's thread.
    void callNowOrAfterInterval();
    void call();

    QObject* m_receiver;
    std::function<void()> m_call;
    const int m_minIntervalMs;
    // When the last call began; the receiver's thread's alone.
    QElapsedTimer m_lastCall;
    std::atomic<bool> m_pending{false};
};

} // namespace velmora::ecs::utils
