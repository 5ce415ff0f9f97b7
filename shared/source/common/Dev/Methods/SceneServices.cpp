#include "Dev/Methods/SceneServices.h"

#include "ECS/Gui.h"
#include "app/App.h"

namespace velmora::ecs {

namespace {

std::function<gui::GuiBase*()>& guiOverride()
{
    static std::function<gui::GuiBase*()> provider;
    return provider;
}

std::function<settings::Settings*()>& settingsOverride()
{
    static std::function<settings::Settings*()> provider;
    return provider;
}

std::function<vessel::OwnShip*()>& ownShipOverride()
{
    static std::function<vessel::OwnShip*()> provider;
    return provider;
}

} // namespace

gui::GuiBase* SceneServices::gui()
{
    if (guiOverride()) {
        return guiOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->GetGui() : nullptr;
}

settings::Settings* SceneServices::settings()
{
    if (settingsOverride()) {
        return settingsOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

void SceneServices::replace(std::function<gui::GuiBase*()> gui, std::function<settings::Settings*()> settings)
{
    guiOverride() = std::move(gui);
    settingsOverride() = std::move(settings);
}

vessel::OwnShip* SceneServices::ownShip()
{
    if (ownShipOverride()) {
        return ownShipOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->GetOwnShip() : nullptr;
}

void SceneServices::replaceOwnShip(std::function<vessel::OwnShip*()> ownShip) { ownShipOverride() = std::move(ownShip); }

void SceneServices::restore()
{
    replace({}, {});
    replaceOwnShip({});
}

} // namespace velmora::ecs
