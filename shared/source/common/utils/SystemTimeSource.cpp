/*
 * Reads the epoch milliseconds straight from Qt, without going through now().
 */
#include "utils/SystemTimeSource.h"

namespace velmora::ecs::utils {

qint64 SystemTimeSource::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace velmora::ecs::utils
