#pragma once

#include <memory>

#include "BenchSceneItem.h"
#include "SdkWrapperStandIn.h"
#include "scene/SdkScene.h"

// The main scene of a 1920 x 1080 window over the harbour fixture, centred on the harbour with
// the 18 custom layers, the engine stand-in under it and the item the states see it through.
class HarbourMainScene {
public:
    explicit HarbourMainScene(double scale = 45000);

    // Gives a scene of another engine the same window, centre, scale and layers.
    static void configure(platform::SdkScene& scene, double scale);

    platform::SdkWrapperStandIn wrapper;
    std::shared_ptr<platform::SdkScene> scene;
    std::unique_ptr<BenchSceneItem> item;
};
