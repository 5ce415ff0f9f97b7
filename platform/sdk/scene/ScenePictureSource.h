#pragma once

#include "../render/GeoPicture.h"

class ISDKScene;

namespace platform {

// A manager that draws on a scene of its own accord (the routes it shows): the scene asks it,
// with no lock of its own held, to add what it draws on that scene to the frame's picture.
class ScenePictureSource {
public:
    virtual ~ScenePictureSource() = default;
    virtual void pictureForScene(const ISDKScene* scene, GeoPicture& out) const = 0;
};

} // namespace platform
