#include "GUI/StateMachine/states/ObjectInspectorState.h"

#include "Clients/IObjectInfoClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "sdk/ObjectInfoRecords.h"

namespace velmora::ecs::gui {

ObjectInspectorState::ObjectInspectorState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = ObjectInspectorStateType;
    m_cursorFileName = QStringLiteral("cursor_frame.png");
}

void ObjectInspectorState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (button == Qt::LeftButton && isMainScene(scene)) {
        findInfo(scene, point);
        return;
    }
    ViewingState::buttonClicked(scene, button, point);
}

void ObjectInspectorState::findInfo(IScene* scene, const QPointF& point)
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IObjectInfoClient* model = gui->objectInfoClient();
    if (model == nullptr) {
        ECS_LOG(ERROR) << "model nullptr";
        return;
    }
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return;
    }
    std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk nullptr";
        return;
    }
    std::shared_ptr<ISencManager> senc = sdk->getSencManager();
    if (!senc) {
        ECS_LOG(ERROR) << "senc manager nullptr";
        return;
    }
    QGeoCoordinate position;
    if (!scenePosToGeoCoordinate(scene, point, position)) {
        ECS_LOG(ERROR) << "failed to get coordinate";
        return;
    }
    QGeoCoordinate first;
    QGeoCoordinate second;
    if (!createRectangleGeometry(scene, point, first, second)) {
        ECS_LOG(ERROR) << "failed to get rectangle";
        return;
    }
    ObjectInspectorInfo info;
    if (!senc->getObjectInfo(sdkScene, first, second, info)) {
        ECS_LOG(ERROR) << "failed to get object inspector info";
        return;
    }
    info.position = position;
    model->setObjectInfo(info);
}

} // namespace velmora::ecs::gui
