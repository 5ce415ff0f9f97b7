/*
 * Forwards the Timer calls to one QTimer, whose timeout signal runs the inherited timeout().
 */
#include "utils/SystemTimer.h"

namespace velmora::ecs::utils {

SystemTimer::SystemTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The captured this stays valid: the connection ends with m_timer, a member.
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { timeout(); });
}

void SystemTimer::start(int intervalMs)
{
    m_timer.start(intervalMs);
}

void SystemTimer::stop()
{
    m_timer.stop();
}

bool SystemTimer::isActive() const
{
    return m_timer.isActive();
}

int SystemTimer::interval() const
{
    return m_timer.interval();
}

} // namespace velmora::ecs::utils
