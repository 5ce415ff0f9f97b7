#include "utils/TimeSource.h"

#include "utils/SystemTimer.h"

namespace velmora::ecs::utils {

QDateTime TimeSource::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> TimeSource::createTimer()
{
    return std::make_unique<SystemTimer>();
}

TimeSource& TimeSource::system()
{
    static TimeSource source;
    return source;
}

} // namespace velmora::ecs::utils
