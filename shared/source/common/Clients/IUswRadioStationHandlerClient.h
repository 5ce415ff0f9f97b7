#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ITarget;

namespace velmora::ecs {

// What the targets component and the targets table ask of the distress-station handler. The
// targets worker calls getTarget on its own thread; the rest runs on the GUI thread.
class IUswRadioStationHandlerClient {
public:
    virtual ~IUswRadioStationHandlerClient() = default;
    // The station with that MMSI as a new target; false (and `out` untouched) when unknown.
    virtual bool getTarget(uint64_t id, std::shared_ptr<ITarget>& out) = 0;
    // Appends one new target per station; `out` is not cleared first.
    virtual void getAllTargets(std::vector<std::shared_ptr<ITarget>>& out) = 0;
    virtual void setTargetSelection(std::shared_ptr<ITarget> target, bool selected) = 0;
};

} // namespace velmora::ecs
