#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// Picks, with one left click on the main chart, where relative motion holds the own ship: the
// click is stored as an offset from the chart's centre and the chart returns to viewing.
class FixingPositionState : public ViewingState {
    Q_OBJECT
public:
    explicit FixingPositionState(QObject* parent = nullptr);

    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
};

} // namespace velmora::ecs::gui
