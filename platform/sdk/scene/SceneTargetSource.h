#pragma once

#include <vector>

#include "sdk/ITarget.h"

class ISDKScene;

namespace platform {

// A manager whose targets a scene draws: the scene asks it, with no lock of its own held,
// for the targets it shows on that scene (none when the manager is not attached to it).
class SceneTargetSource {
public:
    virtual ~SceneTargetSource() = default;
    virtual void targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const = 0;
};

} // namespace platform
