#include "GUI/StateMachine/StateMachine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QQuickItem>

#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/IState.h"
#include "GUI/StateMachine/states/ARPAState.h"
#include "GUI/StateMachine/states/ERBLState.h"
#include "GUI/StateMachine/states/FixingPositionState.h"
#include "GUI/StateMachine/states/LOPState.h"
#include "GUI/StateMachine/states/LensState.h"
#include "GUI/StateMachine/states/LoupeState.h"
#include "GUI/StateMachine/states/POIState.h"
#include "GUI/StateMachine/states/EditGeometryState.h"
#include "GUI/StateMachine/states/ManualUpdateSelectState.h"
#include "GUI/StateMachine/states/ObjectInspectorState.h"
#include "GUI/StateMachine/states/RouteState.h"
#include "GUI/StateMachine/states/UserMarkerState.h"
#include "GUI/StateMachine/states/ViewingState.h"
#include "GUI/StateMachine/states/ZoomToolState.h"
#include "logger/Log.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

namespace {

// The framebuffer items below the window, through the visual tree as well: items made by a
// Repeater or a page stack need not be Qt children of their page.
void collectFramebufferItems(QQuickItem* item, QList<QQuickFramebufferObject*>& out)
{
    if (item == nullptr) {
        return;
    }
    if (auto* fbo = qobject_cast<QQuickFramebufferObject*>(item); fbo != nullptr && !out.contains(fbo)) {
        out.append(fbo);
    }
    for (QQuickItem* child : item->childItems()) {
        collectFramebufferItems(child, out);
    }
}

} // namespace

StateMachine::StateMachine(QObject* parent)
    : QObject(parent)
{
    // For queued connections and signal spies.
    qRegisterMetaType<StateType>("velmora::ecs::gui::StateType");
}

StateMachine::~StateMachine()
{
    // The states die as children after this body; an event delivered meanwhile finds none.
    m_currentState = nullptr;
    m_previousState = nullptr;
    m_states.clear();
}

VLMWindow* StateMachine::getWindow() const { return qobject_cast<VLMWindow*>(parent()); }

IState* StateMachine::createState(StateType type)
{
    switch (type) {
    case ViewingStateType:
        return new ViewingState(this);
    case FixingPositionStateType:
        return new FixingPositionState(this);
    case ERBLStateType:
        return new ERBLState(this);
    case ZoomToolStateType:
        return new ZoomToolState(this);
    case LoupeStateType:
        return new LoupeState(this);
    case LensStateType:
        return new LensState(this);
    case POIStateType:
        return new POIState(this);
    case LOPStateType:
        return new LOPState(this);
    case ARPAStateType:
        return new ARPAState(this);
    case RouteStateType:
        return new RouteState(this);
    case UserMarkerStateType:
        return new UserMarkerState(this);
    case EditGeometryStateType:
        return new EditGeometryState(this);
    case ObjectInspectorStateType:
        return new ObjectInspectorState(this);
    case ManualUpdateSelectStateType:
        return new ManualUpdateSelectState(this);
    default:
        break;
    }
    ECS_LOG(WARNING) << "Unknown state";
    return nullptr;
}

bool StateMachine::initialize()
{
    VLMWindow* window = getWindow();
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return false;
    }
    const QPointer<StateMachine> self(this);
    QList<QQuickFramebufferObject*> items = window->findChildren<QQuickFramebufferObject*>();
    collectFramebufferItems(window->contentItem(), items);
    for (QQuickFramebufferObject* fbo : items) {
        // Only the chart engine's scene items are scenes; any other framebuffer item is not.
        auto* scene = dynamic_cast<IScene*>(fbo);
        if (scene == nullptr) {
            continue;
        }
        // The items may outlive the machine while the window is torn down: events then drop.
        scene->setMouseEventHandler([self](IScene* s, QMouseEvent* e) {
            if (self) {
                self->onMouseEvent(s, e);
            }
        });
        scene->setHoverEventHandler([self](IScene* s, QHoverEvent* e) {
            if (self) {
                self->onHoverEvent(s, e);
            }
        });
        scene->setWheelEventHandler([self](IScene* s, QWheelEvent* e) {
            if (self) {
                self->onWheelEvent(s, e);
            }
        });
        scene->setTouchEventHandler([self](IScene* s, QTouchEvent* e) {
            if (self) {
                self->onTouchEvent(s, e);
            }
        });
    }
    for (int type = kFirstStateType; type <= kLastStateType; ++type) {
        IState* state = createState(static_cast<StateType>(type));
        if (state == nullptr) {
            continue;
        }
        state->initialize();
        m_states.append(state);
    }
    if (m_states.isEmpty()) {
        ECS_LOG(WARNING) << "states is empty";
        return false;
    }
    return activateState(ViewingStateType);
}

bool StateMachine::activateState(StateType type)
{
    if (m_currentState != nullptr && m_currentState->getStateType() == type) {
        return true;
    }
    IState* found = nullptr;
    for (IState* state : m_states) {
        if (state->getStateType() == type) {
            found = state;
            break;
        }
    }
    if (found == nullptr) {
        ECS_LOG(ERROR) << "State not found";
        return false;
    }
    if (m_currentState != nullptr) {
        m_currentState->deactivate();
    }
    m_previousState = m_currentState;
    m_currentState = found;
    m_currentState->activate();
    emit stateChanged(m_currentState->getStateType());
    return true;
}

bool StateMachine::deactivateState()
{
    if (m_previousState == nullptr) {
        activateState(ViewingStateType);
        return true;
    }
    if (m_currentState == nullptr) {
        ECS_LOG(WARNING) << "m_currentState is nullptr";
        return false;
    }
    m_currentState->deactivate();
    std::swap(m_currentState, m_previousState);
    m_currentState->activate();
    emit stateChanged(m_currentState->getStateType());
    return true;
}

StateType StateMachine::getCurrentStateType() const
{
    return m_currentState != nullptr ? m_currentState->getStateType() : NoState;
}

void StateMachine::onMouseEvent(IScene* scene, QMouseEvent* event)
{
    if (m_currentState != nullptr) {
        m_currentState->onMouseEvent(scene, event);
    }
}

void StateMachine::onWheelEvent(IScene* scene, QWheelEvent* event)
{
    if (m_currentState != nullptr) {
        m_currentState->onWheelEvent(scene, event);
    }
}

void StateMachine::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    if (m_currentState != nullptr) {
        m_currentState->onTouchEvent(scene, event);
    }
}

void StateMachine::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (m_currentState != nullptr) {
        m_currentState->onHoverEvent(scene, event);
    }
}

} // namespace velmora::ecs::gui
