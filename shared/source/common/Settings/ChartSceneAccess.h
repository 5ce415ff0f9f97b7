#pragma once

#include <QString>

class IScene;
class ISDKScene;

namespace velmora::ecs::settings {

// How the chart settings reach the chart scenes and the GUI root's permanent messages. The
// module's own access (AppChartSceneAccess) goes through App and the GUI root; tests give
// their own.
class ChartSceneAccess {
public:
    virtual ~ChartSceneAccess() = default;
    virtual bool hasGui() const = 0;
    // The scene item of window 0 by name; null when missing (nothing logged).
    virtual IScene* sceneItem(const QString& name) const = 0;
    // The item's engine scene by name; null when missing, with the missing step logged.
    virtual ISDKScene* sdkScene(const QString& name) const = 0;
    virtual void addPermanentMessage(const QString& key, const QString& text) = 0;
    virtual void removePermanentMessage(const QString& key) = 0;
};

} // namespace velmora::ecs::settings
