#pragma once

class QString;
class IScene;
class ISDKScene;

namespace velmora::ecs {

namespace gui {
class VLMWindow;
}

// What the components ask of the GUI root about the chart scenes: a scene item by name, the
// chart engine's main scene, a window of the console, and a screenshot. Null answers while the
// window or the scene is missing. GUI thread.
class IChartScenesClient {
public:
    virtual ~IChartScenesClient() = default;
    virtual IScene* getScene(const QString& name, unsigned windowIndex = 0) const = 0;
    virtual ISDKScene* mainSdkScene() const = 0;
    virtual gui::VLMWindow* getWindow(unsigned index) const = 0;
    virtual bool shootScreen(const QString& fileName) = 0;
};

} // namespace velmora::ecs
