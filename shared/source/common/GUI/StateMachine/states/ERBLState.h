#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

class IErblLayer;

namespace velmora::ecs::gui {

// The electronic range and bearing line on the main chart. By default it starts at the own
// ship and follows it; a drag starts it at the drag's first point instead, and a click puts it
// back on the own ship. The chart engine draws the line; this state only places its ends.
class ERBLState : public ViewingState {
    Q_OBJECT
public:
    explicit ERBLState(QObject* parent = nullptr);

    bool activate() override;
    void deactivate() override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    void updateErbl(const QGeoCoordinate& end);
    bool followsOwnShip() const { return m_followOwnShip; }

public slots:
    void onOwnshipParametersChanged();

private:
    IErblLayer* m_erblLayer = nullptr;
    bool m_followOwnShip = true;
};

} // namespace velmora::ecs::gui
