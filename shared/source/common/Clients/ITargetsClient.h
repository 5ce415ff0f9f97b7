#pragma once

#include <memory>

class ITarget;

namespace velmora::ecs {

// What the radar target page asks of the targets controller: the selected target.
class ITargetsClient {
public:
    virtual ~ITargetsClient() = default;
    // Empty when nothing is selected.
    virtual std::shared_ptr<ITarget> getSelectedTarget() const = 0;
};

} // namespace velmora::ecs
