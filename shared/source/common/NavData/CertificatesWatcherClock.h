#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace velmora::ecs {

// Where the certificate watcher reads the wall clock and how it waits between its checks.
// The console uses the system clock and a steady-clock wait; tests give a simulated one, so
// that days of checks pass without sleeping.
class CertificatesWatcherClock {
public:
    virtual ~CertificatesWatcherClock() = default;

    // Milliseconds since the epoch.
    virtual int64_t nowMs() const;
    // Waits on `condition` with `lock` held until `wakeUp` holds or `duration` has passed on a
    // steady clock, so that a wall clock stepped back or forth neither stalls nor hurries it.
    virtual void waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                         std::chrono::milliseconds duration, const std::function<bool()>& wakeUp);

    static CertificatesWatcherClock& system();
};

} // namespace velmora::ecs
