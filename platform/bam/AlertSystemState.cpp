#include "bam/AlertSystemState.h"

#include <utility>

#include "bam/AlertsManagerStandIn.h"

namespace platform {

AlertSystemState::AlertSystemState(std::weak_ptr<const AlertsManagerStandIn> manager)
    : m_manager(std::move(manager))
{
}

bool AlertSystemState::isSilenced() const
{
    const auto manager = m_manager.lock();
    return manager && manager->soundSilenced();
}

} // namespace platform
