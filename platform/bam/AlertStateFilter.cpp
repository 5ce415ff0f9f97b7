#include "bam/AlertStateFilter.h"

#include <utility>

namespace platform {

using namespace velmora::bam;

AlertStateFilter::AlertStateFilter(int mode)
    : m_mode(mode)
{
}

bool AlertStateFilter::setProperty(unsigned id, std::any value)
{
    if (id != kStateProperty) {
        return false;
    }
    int state = 0;
    if (const auto* asState = std::any_cast<AlertState>(&value)) {
        state = *asState;
    } else if (const auto* asInt = std::any_cast<int>(&value)) {
        state = *asInt;
    } else {
        return false;
    }
    if (state < Normal || state > ActiveUnacknowledged) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
    m_stateValue = std::move(value);
    return true;
}

bool AlertStateFilter::getProperty(unsigned id, std::any& value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id != kStateProperty || !m_state) {
        return false;
    }
    value = m_stateValue;
    return true;
}

bool AlertStateFilter::isAllowed(const std::shared_ptr<IAlert>& alert) const
{
    if (!alert) {
        return false;
    }
    std::optional<int> state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state = m_state;
    }
    if (!state) {
        return true;
    }
    const bool sameState = alert->state() == *state;
    return m_mode == kModeExclude ? !sameState : sameState;
}

} // namespace platform
