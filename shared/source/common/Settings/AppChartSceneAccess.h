#pragma once

#include "Settings/ChartSceneAccess.h"

namespace velmora::ecs::settings {

// The chart scenes of the main window and the GUI root's messages, reached through App.
class AppChartSceneAccess : public ChartSceneAccess {
public:
    bool hasGui() const override;
    IScene* sceneItem(const QString& name) const override;
    ISDKScene* sdkScene(const QString& name) const override;
    void addPermanentMessage(const QString& key, const QString& text) override;
    void removePermanentMessage(const QString& key) override;
};

} // namespace velmora::ecs::settings
