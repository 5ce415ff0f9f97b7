#pragma once

#include <cstdint>
#include <memory>

#include "bam/IAlertsManager.h"

namespace velmora::bam {
// Payload of event 11.
struct AlertEventInfo {
    int32_t reason = 0; // AlertChangedReason
    std::shared_ptr<IAlert> alert;
};
} // namespace velmora::bam
