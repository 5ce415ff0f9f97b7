/*
 * Looks the scene up anew on each call and caches nothing, so a caller given null can ask again
 * later.
 */
#include "GUI/SceneControls/MainScene.h"

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

ISDKScene* MainScene::sdkScene()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    return gui->mainSdkScene();
}

} // namespace velmora::ecs::gui
