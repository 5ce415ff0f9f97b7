#include "GUI/StateMachine/states/POIState.h"

#include "ais_messages/IPointsOfInterestsModel.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

POIState::POIState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = POIStateType;
    m_cursorFileName = QStringLiteral("cursor_geo.png");
}

void POIState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene) || button != Qt::LeftButton) {
        ViewingState::buttonClicked(scene, button, point);
        return;
    }
    addPOI(scene, point);
}

void POIState::addPOI(IScene* scene, QPointF point)
{
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return;
    }
    if (!isMainScene(scene)) {
        return;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IPointsOfInterestsModel* model = gui->pointsOfInterestsModel();
    if (model == nullptr) {
        ECS_LOG(ERROR) << "model nullptr";
        return;
    }
    QGeoCoordinate position;
    if (!scenePosToGeoCoordinate(scene, point, position)) {
        ECS_LOG(ERROR) << "scenePosToGeoCoordinate nullptr";
        return;
    }
    model->addPOI(position);
}

} // namespace velmora::ecs::gui
