#pragma once

#include <QList>
#include <QObject>

#include "GUI/StateMachine/StateType.h"

class IScene;
class QHoverEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;

namespace velmora::ecs::gui {

class IState;
class VLMWindow;

// Routes the chart scene items' input to one current state and switches the states. It
// remembers the previous state, so a tool hands control back with deactivateState. GUI
// thread only.
class StateMachine : public QObject {
    Q_OBJECT
public:
    explicit StateMachine(QObject* parent = nullptr);
    ~StateMachine() override;

    VLMWindow* getWindow() const;
    // A new state of that type with this machine as parent; null for a type without a state.
    IState* createState(StateType type);
    // Installs the event handlers in the window's scene items, creates the states and
    // activates the viewing state.
    bool initialize();
    bool activateState(StateType type);
    bool deactivateState();
    StateType getCurrentStateType() const;

    void onMouseEvent(IScene* scene, QMouseEvent* event);
    void onWheelEvent(IScene* scene, QWheelEvent* event);
    void onTouchEvent(IScene* scene, QTouchEvent* event);
    void onHoverEvent(IScene* scene, QHoverEvent* event);

    // The states, in type order (not owned: they are Qt children).
    const QList<IState*>& states() const { return m_states; }

signals:
    void stateChanged(velmora::ecs::gui::StateType state);

private:
    QList<IState*> m_states;
    IState* m_currentState = nullptr;
    IState* m_previousState = nullptr;
};

} // namespace velmora::ecs::gui
