#pragma once

#include <vector>

namespace MU {
struct MasterObject;
} // namespace MU

namespace velmora::ecs {

// What the chart's manual-update pick hands to the manual-update history tree. GUI thread.
class IManualUpdatePickClient {
public:
    virtual ~IManualUpdatePickClient() = default;
    virtual bool setObjects(const std::vector<MU::MasterObject>& objects) = 0;
};

} // namespace velmora::ecs
