/*
 * Supplies the system-clock defaults; nowMs() derives from now(), so a source overriding now()
 * alone moves both.
 */
#include "utils/TimeSource.h"

#include "utils/SystemTimeSource.h"
#include "utils/SystemTimer.h"

namespace velmora::ecs::utils {

QDateTime TimeSource::now() const
{
    return QDateTime::currentDateTime();
}

qint64 TimeSource::nowMs() const
{
    return now().toMSecsSinceEpoch();
}

std::unique_ptr<Timer> TimeSource::createTimer()
{
    return std::make_unique<SystemTimer>();
}

TimeSource& TimeSource::system()
{
    // Built on first use and shared by later callers.
    static SystemTimeSource source;
    return source;
}

} // namespace velmora::ecs::utils
