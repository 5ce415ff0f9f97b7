#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// Picks the reference point of a line of position: one left click on the main chart hands the
// position and the landmarks there to the observation model, which then ends the picking.
class LOPState : public ViewingState {
    Q_OBJECT
public:
    explicit LOPState(QObject* parent = nullptr);

    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void findInfo(IScene* scene, const QPointF& point);

    // The S-57 classes a navigator takes bearings on.
    static bool isLandmarkClass(int code);
};

} // namespace velmora::ecs::gui
