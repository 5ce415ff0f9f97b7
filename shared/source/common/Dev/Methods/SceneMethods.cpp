#include "Dev/Methods/SceneMethods.h"

#include "Dev/Methods/SceneServices.h"

#include "Clients/IChartScenesClient.h"
#include "Settings/Settings.h"
#include "logger/Log.h"
#include "sdk/IScene.h"

namespace velmora::ecs {

namespace {

IChartScenesClient* guiRoot() { return SceneServices::scenes(); }

settings::ChartSettings* chartSettings()
{
    settings::Settings* root = SceneServices::settings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "setting is nullptr";
        return nullptr;
    }
    if (root->chartSettings() == nullptr) {
        ECS_LOG(ERROR) << "chartSettings is nullptr";
    }
    return root->chartSettings();
}

} // namespace

IScene* getScene(const QString& name)
{
    IChartScenesClient* gui = guiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    IScene* scene = gui->getScene(name, 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
    }
    return scene;
}

ISDKScene* getSDKScene(const QString& name)
{
    IScene* scene = getScene(name);
    if (scene == nullptr) {
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene is nullptr";
    }
    return sdkScene;
}

QVariant getChartSetting(settings::ChartSettings::E_ChartSettings setting)
{
    settings::ChartSettings* chart = chartSettings();
    return chart != nullptr ? chart->getSetting(setting) : QVariant();
}

void setChartSetting(settings::ChartSettings::E_ChartSettings setting, const QVariant& value)
{
    if (settings::ChartSettings* chart = chartSettings()) {
        chart->setSetting(setting, value, true);
    }
}

} // namespace velmora::ecs
