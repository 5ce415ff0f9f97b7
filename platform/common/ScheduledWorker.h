#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// One named thread that runs jobs at their time, in time order (jobs of one time in the order
// given). The stand-ins publish from it, so that nothing they publish comes inside the call
// that caused it. Jobs still waiting when it is destroyed are dropped.
class ScheduledWorker {
public:
    using Clock = std::chrono::steady_clock;

    explicit ScheduledWorker(std::string threadName);
    ~ScheduledWorker();

    ScheduledWorker(const ScheduledWorker&) = delete;
    ScheduledWorker& operator=(const ScheduledWorker&) = delete;

    // Returns a key for cancel().
    uint64_t post(std::function<void()> job, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool cancel(uint64_t key);
    // Waits until nothing due now or earlier is waiting or running.
    bool flush(std::chrono::milliseconds bound = std::chrono::milliseconds(30000));

private:
    void run();

    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> m_jobs;
    uint64_t m_next = 1;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace platform
