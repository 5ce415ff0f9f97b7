/*
 * Keeps jobs in a map sorted by due time and then key, and one thread takes them from the front,
 * sleeping until the first is due. post(), cancel() and flush() share that map with it under one
 * mutex, which is released while a job runs, so a job may itself post or cancel.
 */
#include "common/ScheduledWorker.h"

#include <pthread.h>

namespace platform {

ScheduledWorker::ScheduledWorker(std::string threadName) : m_name(std::move(threadName))
{
    m_thread = std::thread([this] { run(); });
}

ScheduledWorker::~ScheduledWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

uint64_t ScheduledWorker::post(std::function<void()> job, std::chrono::milliseconds delay)
{
    uint64_t key = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        key = m_next++;
        m_jobs.emplace(std::make_pair(Clock::now() + delay, key), std::move(job));
    }
    m_wake.notify_all();
    return key;
}

bool ScheduledWorker::cancel(uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        // A job already taken by run() is no longer in the map, so it cannot be cancelled.
        if (it->first.second == key) {
            m_jobs.erase(it);
            return true;
        }
    }
    return false;
}

bool ScheduledWorker::flush(std::chrono::milliseconds bound)
{
    // A job that waited here would wait for its own end.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Jobs due after the call began do not count: one posted with a 50 ms delay just before does
    // not hold this up.
    return m_idle.wait_for(lock, bound, [&] {
        return !m_running && (m_jobs.empty() || m_jobs.begin()->first.first > now);
    });
}

void ScheduledWorker::run()
{
    // Linux thread names hold 15 characters and a terminator; a longer one would be rejected.
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_jobs.empty()) {
            m_idle.notify_all();
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_jobs.begin()->first.first;
        if (due > Clock::now()) {
            m_idle.notify_all();
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(m_jobs.begin()->second);
        m_jobs.erase(m_jobs.begin());
        m_running = true;
        lock.unlock();
        job();
        // Whatever the job captured is destroyed while the mutex is free and m_running still set,
        // so flush() waits for that too.
        job = nullptr;
        lock.lock();
        m_running = false;
    }
    m_idle.notify_all();
}

} // namespace platform
