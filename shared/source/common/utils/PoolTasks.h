#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace velmora::ecs::utils {

// Jobs of one owner on the global thread pool, which the owner waits for before it goes. A job
// hands its result back by a queued call to its owner; it never touches the owner itself.
//
// What the starting thread prepared for a job (copies, captures) is handed over through a mutex
// of our own: the pool's own queue is invisible to the thread sanitizer.
class PoolTasks {
public:
    PoolTasks() = default;
    ~PoolTasks();
    PoolTasks(const PoolTasks&) = delete;
    PoolTasks& operator=(const PoolTasks&) = delete;

    void start(std::function<void()> job);
    // Blocks until every started job has returned.
    void waitForAll();
    int running() const;

private:
    class Task;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
};

} // namespace velmora::ecs::utils
