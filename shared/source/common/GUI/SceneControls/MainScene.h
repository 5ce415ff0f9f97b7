#pragma once

class ISDKScene;

namespace velmora::ecs::gui {

// The main chart scene as the GUI models reach it: through the GUI root, every missing link
// logged on the way ("gui is nullptr", "main scene is nullptr", "sdk scene is nullptr").
class MainScene {
public:
    // The engine scene of the main window's "main" scene, or null.
    static ISDKScene* sdkScene();
};

} // namespace velmora::ecs::gui
