#include "GUI/StateMachine/states/LOPState.h"

#include <set>

#include "Clients/IObservationClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

LOPState::LOPState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = LOPStateType;
    m_cursorFileName = QStringLiteral("cursor_frame.png");
}

bool LOPState::isLandmarkClass(int code)
{
    // BUISGL, CTRPNT, DAYMAR, LNDMRK, LIGHTS, RADRFL, RTPBCN, RETRFL, TOPMAR.
    static const std::set<int> landmarks{12, 33, 39, 74, 75, 101, 103, 113, 144};
    return landmarks.count(code) > 0;
}

void LOPState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (isMainScene(scene) && button == Qt::LeftButton) {
        findInfo(scene, point);
        return;
    }
    ViewingState::buttonClicked(scene, button, point);
}

void LOPState::findInfo(IScene* scene, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IObservationClient* model = gui->observationClient();
    if (model == nullptr) {
        ECS_LOG(ERROR) << "model nullptr";
        return;
    }
    QGeoCoordinate position;
    if (!scenePosToGeoCoordinate(scene, point, position)) {
        ECS_LOG(ERROR) << "failed to convert coordinates";
        return;
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(scene, point, objects)) {
        return;
    }
    std::vector<std::shared_ptr<IChartObject>> landmarks;
    for (const auto& object : objects) {
        int code = 0;
        if (object != nullptr && object->getCode(code) && isLandmarkClass(code)) {
            landmarks.push_back(object);
        }
    }
    // Also an empty list: the model learns the reference point and ends the picking.
    model->setObjectInfo(position, landmarks);
}

} // namespace velmora::ecs::gui
