#pragma once

#include <memory>
#include <vector>

#include "../render/GeoPicture.h"

class ISDKScene;

namespace platform {

class SdkScene;

// A manager that draws on a scene of its own accord (the routes it shows): the scene asks it,
// with no lock of its own held, to add what it draws on that scene to the frame's picture.
class ScenePictureSource {
public:
    virtual ~ScenePictureSource() = default;
    virtual void pictureForScene(const ISDKScene* scene, GeoPicture& out) const = 0;

    // Registers `self` with each of the stand-in's own scenes among `scenes` (none while `self`
    // is gone) and answers those scenes, for the manager to keep under its own lock.
    static std::vector<std::weak_ptr<SdkScene>> drawOn(const std::vector<ISDKScene*>& scenes,
                                                       const std::weak_ptr<const ScenePictureSource>& self);
};

} // namespace platform
