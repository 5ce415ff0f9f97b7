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

void SceneServices::restore() { replace({}, {}); }

} // namespace velmora::ecs
