#pragma once

#include <memory>

#include "bam/IAlertsManager.h"

namespace platform {

class AlertsManagerStandIn;

// The alert system's state as the manager reports it: silenced while an alert is silenced and no
// warning or alarm sounds unsilenced.
class AlertSystemState : public velmora::bam::IAlertSystemState {
public:
    explicit AlertSystemState(std::weak_ptr<const AlertsManagerStandIn> manager);

    bool isSilenced() const override;

private:
    const std::weak_ptr<const AlertsManagerStandIn> m_manager;
};

} // namespace platform
