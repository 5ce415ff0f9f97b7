#include "GUI/Shortcuts/Handlers/AheadHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString AheadHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Ahead");
}

void AheadHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "Ahead";
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    GuiBase* root = gui();
    if (ownShip == nullptr || root == nullptr) {
        return;
    }
    IScene* scene = root->getScene(QStringLiteral("main"), 0);
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        return;
    }
    // An unknown position is handed on as well: the engine decides what to make of it.
    sdkScene->setSceneCenter(ownShip->position());
}

} // namespace velmora::ecs::gui
