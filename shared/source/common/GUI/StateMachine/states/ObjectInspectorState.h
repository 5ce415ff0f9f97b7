#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// A left click on the main chart asks the chart engine what cells and features lie under it
// and hands the answer to the object-information tree.
class ObjectInspectorState : public ViewingState {
    Q_OBJECT
public:
    explicit ObjectInspectorState(QObject* parent = nullptr);

    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void findInfo(IScene* scene, const QPointF& point);
};

} // namespace velmora::ecs::gui
