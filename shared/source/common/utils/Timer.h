#pragma once

#include <functional>
#include <utility>

namespace velmora::ecs::utils {

// A single-shot wait that runs its timeout function on the thread that owns it. Behaviour
// that waits seconds, hours or days waits through this, so that tests can drive it with a
// manual clock instead of sleeping.
class Timer {
public:
    virtual ~Timer() = default;

    // Starts the wait, or starts it again from now when it is running.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The interval of the last start; 0 before the first.
    virtual int interval() const = 0;

    void setTimeout(std::function<void()> timeout) { m_timeout = std::move(timeout); }

protected:
    // Runs the timeout function; the timer may be restarted or destroyed from inside it.
    void timeout() const
    {
        const std::function<void()> call = m_timeout;
        if (call) {
            call();
        }
    }

private:
    std::function<void()> m_timeout;
};

} // namespace velmora::ecs::utils
