#include "GUI/StateMachine/states/ManualUpdateSelectState.h"

#include <vector>

#include "Clients/IManualUpdatePickClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::gui {

ManualUpdateSelectState::ManualUpdateSelectState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = ManualUpdateSelectStateType;
    m_cursorFileName = QStringLiteral("cursor_frame.png");
}

void ManualUpdateSelectState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (button == Qt::LeftButton && isMainScene(scene)) {
        getObjects(scene, point);
    }
}

bool ManualUpdateSelectState::getObjects(IScene* scene, const QPointF& point)
{
    std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk nullptr";
        return false;
    }
    std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (!manager) {
        ECS_LOG(ERROR) << "user objects manager nullptr";
        return false;
    }
    QGeoCoordinate first;
    QGeoCoordinate second;
    if (!createRectangleGeometry(scene, point, first, second)) {
        ECS_LOG(ERROR) << "failed to get rectangle";
        return false;
    }
    std::vector<MU::MasterObject> objects;
    if (!manager->pickObjects(scene, first, second, objects)) {
        ECS_LOG(ERROR) << "failed to pick objects to update";
        return false;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return false;
    }
    IManualUpdatePickClient* model = gui->manualUpdatePickClient();
    if (model == nullptr) {
        ECS_LOG(ERROR) << "model nullptr";
        return false;
    }
    return model->setObjects(objects);
}

} // namespace velmora::ecs::gui
