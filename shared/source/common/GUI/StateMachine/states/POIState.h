#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// Drops a point of interest at each left click on the main chart; everything else is the
// viewing state's.
class POIState : public ViewingState {
    Q_OBJECT
public:
    explicit POIState(QObject* parent = nullptr);

    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void addPOI(IScene* scene, QPointF point);
};

} // namespace velmora::ecs::gui
