#include "Dev/Methods/SceneServices.h"

#include "app/App.h"

namespace velmora::ecs {

namespace {

std::function<gui::GuiBase*()>& guiOverride()
{
    static std::function<gui::GuiBase*()> provider;
    return provider;
}

std::function<IChartScenesClient*()>& scenesOverride()
{
    static std::function<IChartScenesClient*()> provider;
    return provider;
}

std::function<IScreenMessagesClient*()>& messagesOverride()
{
    static std::function<IScreenMessagesClient*()> provider;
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

IChartScenesClient* SceneServices::scenes()
{
    if (scenesOverride()) {
        return scenesOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->chartScenesClient() : nullptr;
}

IScreenMessagesClient* SceneServices::messages()
{
    if (messagesOverride()) {
        return messagesOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->screenMessagesClient() : nullptr;
}

settings::Settings* SceneServices::settings()
{
    if (settingsOverride()) {
        return settingsOverride()();
    }
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

void SceneServices::replaceRoots(std::function<gui::GuiBase*()> gui, std::function<IChartScenesClient*()> scenes,
                                 std::function<IScreenMessagesClient*()> messages,
                                 std::function<settings::Settings*()> settings)
{
    guiOverride() = std::move(gui);
    scenesOverride() = std::move(scenes);
    messagesOverride() = std::move(messages);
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
    replaceRoots({}, {}, {}, {});
    replaceOwnShip({});
}

} // namespace velmora::ecs
