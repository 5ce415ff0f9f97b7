/*
 * Forwards scene and message requests to the GUI services, asking SceneServices again on every
 * call and keeping no pointer of its own. It therefore has no state and no required order of
 * calls.
 */
#include "Settings/AppChartSceneAccess.h"

#include "Dev/Methods/SceneMethods.h"
#include "Dev/Methods/SceneServices.h"
#include "Clients/IChartScenesClient.h"
#include "Clients/IScreenMessagesClient.h"
#include "sdk/IScene.h"

namespace velmora::ecs::settings {

namespace {

IChartScenesClient* guiRoot() { return SceneServices::scenes(); }

} // namespace

bool AppChartSceneAccess::hasGui() const { return SceneServices::gui() != nullptr; }

IScene* AppChartSceneAccess::sceneItem(const QString& name) const
{
    IChartScenesClient* gui = guiRoot();
    return gui != nullptr ? gui->getScene(name, 0) : nullptr;
}

ISDKScene* AppChartSceneAccess::sdkScene(const QString& name) const { return getSDKScene(name); }

// Without a messages service the text is dropped, not queued, so a caller that needs it shown has
// to add it again later.
void AppChartSceneAccess::addPermanentMessage(const QString& key, const QString& text)
{
    if (IScreenMessagesClient* gui = SceneServices::messages()) {
        gui->addPermanentMessage(key, text);
    }
}

void AppChartSceneAccess::removePermanentMessage(const QString& key)
{
    if (IScreenMessagesClient* gui = SceneServices::messages()) {
        gui->removePermanentMessage(key);
    }
}

} // namespace velmora::ecs::settings
