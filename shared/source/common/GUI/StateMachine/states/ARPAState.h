#pragma once

#include <functional>
#include <memory>

#include "GUI/StateMachine/states/ViewingState.h"

class IChartObject;

namespace velmora::ecs::gui {

// Acquires a radar target with a left click on the main chart, or cancels the tracked target
// under the pointer; the cursor tells which a click will do. Everything else is the viewing
// state's.
class ARPAState : public ViewingState {
    Q_OBJECT
public:
    // The targets component's tracker request: (cancel, position, radius in nautical miles).
    using TrackerRequest = std::function<bool(bool cancel, const QGeoCoordinate& position, double radius)>;

    explicit ARPAState(QObject* parent = nullptr);

    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void processClick(IScene* scene, const QPointF& point);

    // The radius of a tracker request about the pointer: a quarter of the pick square's side in
    // nautical miles at the scene's scale. False when the scene gives no usable scale.
    bool acquireRadius(IScene* scene, double& radius) const;

    // By default the application's targets component; without a request a click is logged
    // and goes nowhere.
    void setTrackerRequest(TrackerRequest request) { m_trackerRequest = std::move(request); }
    bool hoversArpaTarget() const { return m_hoveredArpaTarget != nullptr; }

private:
    std::shared_ptr<IChartObject> m_hoveredArpaTarget;
    TrackerRequest m_trackerRequest;
};

} // namespace velmora::ecs::gui
