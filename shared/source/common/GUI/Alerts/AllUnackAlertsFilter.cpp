#include "GUI/Alerts/AllUnackAlertsFilter.h"

namespace velmora::bam {

bool AllUnackAlertsFilter::isMarkedRead(const std::shared_ptr<IAlert>& alert)
{
    if (!alert) {
        return false;
    }
    const std::any value = alert->getProperty();
    const bool* read = std::any_cast<bool>(&value);
    // A value of another kind was not written as a read flag: the caution counts as unread.
    return read != nullptr && *read;
}

bool AllUnackAlertsFilter::setProperty(unsigned id, std::any value)
{
    return false;
}

bool AllUnackAlertsFilter::getProperty(unsigned id, std::any& value) const
{
    return false;
}

bool AllUnackAlertsFilter::isAllowed(const std::shared_ptr<IAlert>& alert) const
{
    if (!alert || alert->isHidden()) {
        return false;
    }
    if (alert->priority() != Caution) {
        const int state = alert->state();
        return state == RectifiedUnacknowledged || state == Silenced || state == ActiveUnacknowledged;
    }
    return !isMarkedRead(alert);
}

} // namespace velmora::bam
