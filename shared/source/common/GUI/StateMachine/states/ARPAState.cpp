#include "GUI/StateMachine/states/ARPAState.h"

#include <QHoverEvent>

#include <cmath>
#include <vector>

#include "Vessel/Targets.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ITarget.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kTargetObjectCode = 52004;
constexpr int kArpaTargetType = 1;
const QString kAddCursor = QStringLiteral("cursor_arpa_add.png");
const QString kRemoveCursor = QStringLiteral("cursor_arpa_remove.png");

bool isArpaTarget(const std::shared_ptr<IChartObject>& object)
{
    int code = 0;
    std::shared_ptr<ITarget> target;
    return object != nullptr && object->getCode(code) && code == kTargetObjectCode && object->getTarget(target)
        && target != nullptr && target->getType() == kArpaTargetType;
}

} // namespace

ARPAState::ARPAState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = ARPAStateType;
    m_cursorFileName = kAddCursor;
    m_trackerRequest = [](bool cancel, const QGeoCoordinate& position, double radius) {
        vessel::Targets* targets = App::GetInstance()->GetTargets();
        if (targets == nullptr) {
            ECS_LOG(ERROR) << "targets nullptr";
            return false;
        }
        return cancel ? targets->cancelTrackerTarget(position, radius)
                      : targets->aquireTrackerTarget(position, radius);
    };
}

void ARPAState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene) || button != Qt::LeftButton) {
        ViewingState::buttonClicked(scene, button, point);
        return;
    }
    processClick(scene, point);
}

bool ARPAState::acquireRadius(IScene* scene, double& radius) const
{
    ISDKScene* sdk = scene != nullptr ? scene->getSDKScene() : nullptr;
    double pixelsPerMile = 0.0;
    // A scale of no pixels, or not a number, would send an endless radius to the tracker.
    if (sdk == nullptr || !sdk->getOneNmInPixels(pixelsPerMile) || !std::isfinite(pixelsPerMile)
        || pixelsPerMile <= 0.0) {
        return false;
    }
    radius = static_cast<double>(m_pickHalfSize) / pixelsPerMile * 0.5;
    return true;
}

void ARPAState::processClick(IScene* scene, const QPointF& point)
{
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return;
    }
    if (scene->getSDKScene() == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return;
    }
    if (!m_trackerRequest) {
        ECS_LOG(ERROR) << "targets nullptr";
        return;
    }
    QGeoCoordinate position;
    double radius = 0.0;
    if (!scenePosToGeoCoordinate(scene, point, position) || !acquireRadius(scene, radius)) {
        return;
    }
    // Copied: the targets component may replace its request while it runs.
    const TrackerRequest request = m_trackerRequest;
    request(m_hoveredArpaTarget != nullptr, position, radius);
}

void ARPAState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    ViewingState::onHoverEvent(scene, event);
    if (scene == nullptr || event == nullptr || !isMainScene(scene)) {
        return;
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(scene, QPointF(event->pos()), objects)) {
        return;
    }
    for (const auto& object : objects) {
        if (isArpaTarget(object)) {
            m_cursorFileName = kRemoveCursor;
            setCursor(scene);
            m_hoveredArpaTarget = object;
            return;
        }
    }
    m_cursorFileName = kAddCursor;
    setCursor(scene);
    m_hoveredArpaTarget.reset();
}

} // namespace velmora::ecs::gui
