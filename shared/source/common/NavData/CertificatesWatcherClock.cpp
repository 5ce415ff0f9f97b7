#include "NavData/CertificatesWatcherClock.h"

namespace velmora::ecs {

int64_t CertificatesWatcherClock::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void CertificatesWatcherClock::waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                                       std::chrono::milliseconds duration, const std::function<bool()>& wakeUp)
{
    // wait_for measures on the steady clock.
    condition.wait_for(lock, duration, wakeUp);
}

CertificatesWatcherClock& CertificatesWatcherClock::system()
{
    static CertificatesWatcherClock clock;
    return clock;
}

} // namespace velmora::ecs
