/*
 * Picks the SdkScene objects out of a mixed scene list and registers a picture source with them.
 */
#include "ScenePictureSource.h"

#include "SdkScene.h"

namespace platform {

std::vector<std::weak_ptr<SdkScene>> ScenePictureSource::drawOn(const std::vector<ISDKScene*>& scenes,
                                                                const std::weak_ptr<const ScenePictureSource>& self)
{
    std::vector<std::weak_ptr<SdkScene>> drawing;
    for (ISDKScene* scene : scenes) {
        // A null entry also fails this cast and is skipped.
        auto* sdkScene = dynamic_cast<SdkScene*>(scene);
        if (sdkScene == nullptr) {
            continue;
        }
        drawing.push_back(sdkScene->weak_from_this());
        // An expired source is not registered, yet the scene is still returned.
        if (!self.expired()) {
            sdkScene->addPictureSource(self);
        }
    }
    return drawing;
}

} // namespace platform
