#include "utils/PoolTasks.h"

#include <QRunnable>
#include <QThreadPool>

#include <exception>

#include "logger/Log.h"

namespace velmora::ecs::utils {

namespace {
// Taken by the starting thread once the job is built, and first thing by the job: the job's
// own fields are read only after it, so even they are visibly handed over.
std::mutex& handover()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

class PoolTasks::Task : public QRunnable {
public:
    Task(PoolTasks& owner, std::function<void()> job) : m_owner(owner), m_job(std::move(job)) { setAutoDelete(true); }

    void run() override
    {
        {
            std::lock_guard<std::mutex> lock(handover());
        }
        try {
            m_job();
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "pool job failed: " << error.what();
        } catch (...) {
            ECS_LOG(ERROR) << "pool job failed";
        }
        m_job = nullptr;
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        --m_owner.m_running;
        m_owner.m_done.notify_all();
    }

private:
    PoolTasks& m_owner;
    std::function<void()> m_job;
};

PoolTasks::~PoolTasks() { waitForAll(); }

void PoolTasks::start(std::function<void()> job)
{
    auto* task = new Task(*this, std::move(job));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    {
        std::lock_guard<std::mutex> lock(handover());
    }
    QThreadPool::globalInstance()->start(task);
}

void PoolTasks::waitForAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
}

int PoolTasks::running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

} // namespace velmora::ecs::utils
