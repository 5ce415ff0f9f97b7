#include "GUI/StateMachine/states/ERBLState.h"

#include <limits>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Vessel/OwnShip.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/IErblLayer.h"

namespace velmora::ecs::gui {

ERBLState::ERBLState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = ERBLStateType;
    m_cursorFileName = QStringLiteral("cursor_measure.png");

    ILayer* layer = mainSceneLayer(VLMWindow::ErblLayer);
    if (layer == nullptr) {
        return;
    }
    m_erblLayer = dynamic_cast<IErblLayer*>(layer);
    if (m_erblLayer == nullptr) {
        ECS_LOG(ERROR) << "erbl layer nullptr";
    }
}

bool ERBLState::activate()
{
    ViewingState::activate();
    if (m_erblLayer == nullptr) {
        ECS_LOG(ERROR) << "erbl layer nullptr";
        return false;
    }
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship nullptr";
        return false;
    }
    // The own ship may emit from the dispatcher's thread: automatic connections queue to us.
    connect(ownShip, &vessel::OwnShip::positionChanged, this, &ERBLState::onOwnshipParametersChanged, Qt::UniqueConnection);
    connect(ownShip, &vessel::OwnShip::hdgChanged, this, &ERBLState::onOwnshipParametersChanged, Qt::UniqueConnection);
    m_erblLayer->setOrigin(ownShip->position(), ownShip->hdg());
    m_erblLayer->setVisible(true);
    return true;
}

void ERBLState::deactivate()
{
    if (m_erblLayer != nullptr) {
        m_erblLayer->setVisible(false);
    }
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship nullptr";
        return;
    }
    disconnect(ownShip, &vessel::OwnShip::positionChanged, this, &ERBLState::onOwnshipParametersChanged);
    disconnect(ownShip, &vessel::OwnShip::hdgChanged, this, &ERBLState::onOwnshipParametersChanged);
}

void ERBLState::onOwnshipParametersChanged()
{
    if (m_erblLayer == nullptr) {
        return;
    }
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship nullptr";
        return;
    }
    if (m_followOwnShip) {
        m_erblLayer->setOrigin(ownShip->position(), ownShip->hdg());
    }
}

void ERBLState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (!isMainScene(scene) || button != Qt::LeftButton) {
        ViewingState::buttonClicked(scene, button, point);
        return;
    }
    if (m_erblLayer == nullptr) {
        return;
    }
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship nullptr";
        return;
    }
    m_followOwnShip = true;
    m_erblLayer->setOrigin(ownShip->position(), ownShip->hdg());
    QGeoCoordinate end;
    if (scenePosToGeoCoordinate(scene, point, end)) {
        updateErbl(end);
    }
}

void ERBLState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene) || button != Qt::LeftButton) {
        ViewingState::buttonDrag(scene, button, point);
        return;
    }
    m_followOwnShip = false;
    if (m_erblLayer == nullptr) {
        return;
    }
    QGeoCoordinate start;
    if (!scenePosToGeoCoordinate(scene, m_pressPosition, start)) {
        return;
    }
    // A fixed origin has no heading of its own.
    m_erblLayer->setOrigin(start, std::numeric_limits<double>::quiet_NaN());
    QGeoCoordinate end;
    if (scenePosToGeoCoordinate(scene, point, end)) {
        if (m_window != nullptr) {
            m_window->setCursorGeoPosition(end);
        }
        updateErbl(end);
    }
}

void ERBLState::updateErbl(const QGeoCoordinate& end)
{
    if (end.isValid() && m_erblLayer != nullptr) {
        m_erblLayer->updateErbl(end);
    }
}

} // namespace velmora::ecs::gui
