/*
 * Carries an alert's identity, fixed at construction and so readable without a lock.
 */
#include "bam/StandInAlertKey.h"

#include <utility>

namespace platform {

StandInAlertKey::StandInAlertKey(std::string source, std::string name, int alertId)
    : m_source(std::move(source))
    , m_name(std::move(name))
    , m_alertId(alertId)
{
}

bool StandInAlertKey::isEqual(const std::shared_ptr<velmora::bam::IAlertKey>& other) const
{
    // The source is not compared, and a null key equals nothing.
    return other && other->alertId() == m_alertId && other->name() == m_name;
}

int StandInAlertKey::alertId() const
{
    return m_alertId;
}

std::string StandInAlertKey::name() const
{
    return m_name;
}

} // namespace platform
