#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// A left click on the main chart picks the stored manual updates and user chart objects
// under it for the manual-updates history; no other click does anything in this state.
class ManualUpdateSelectState : public ViewingState {
    Q_OBJECT
public:
    explicit ManualUpdateSelectState(QObject* parent = nullptr);

    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    bool getObjects(IScene* scene, const QPointF& point);
};

} // namespace velmora::ecs::gui
