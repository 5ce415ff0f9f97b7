#pragma once

#include "Mode/AppModeManager.h"

namespace velmora::ecs {

// A mode object of the application mode switch. Chart mode has none: it is what remains
// while no mode object is active. Mode objects are Qt children of the manager and are never
// deleted through this interface.
class IAppMode {
public:
    virtual AppModeManager::AppModeEnum type() const = 0;
    // True when the mode is in force.
    virtual bool activate() = 0;
    // True when the mode was left.
    virtual bool deactivate() = 0;

protected:
    ~IAppMode() = default;
};

} // namespace velmora::ecs
