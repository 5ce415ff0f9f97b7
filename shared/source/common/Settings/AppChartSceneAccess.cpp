#include "Settings/AppChartSceneAccess.h"

#include "Dev/Methods/SceneMethods.h"
#include "Dev/Methods/SceneServices.h"
#include "ECS/Gui.h"
#include "sdk/IScene.h"

namespace velmora::ecs::settings {

namespace {

gui::GuiBase* guiRoot() { return SceneServices::gui(); }

} // namespace

bool AppChartSceneAccess::hasGui() const { return guiRoot() != nullptr; }

IScene* AppChartSceneAccess::sceneItem(const QString& name) const
{
    gui::GuiBase* gui = guiRoot();
    return gui != nullptr ? gui->getScene(name, 0) : nullptr;
}

ISDKScene* AppChartSceneAccess::sdkScene(const QString& name) const { return getSDKScene(name); }

void AppChartSceneAccess::addPermanentMessage(const QString& key, const QString& text)
{
    if (gui::GuiBase* gui = guiRoot()) {
        gui->addPermanentMessage(key, text);
    }
}

void AppChartSceneAccess::removePermanentMessage(const QString& key)
{
    if (gui::GuiBase* gui = guiRoot()) {
        gui->removePermanentMessage(key);
    }
}

} // namespace velmora::ecs::settings
