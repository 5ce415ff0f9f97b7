#pragma once

#include <QMetaType>

namespace velmora::ecs::gui {

// One value per chart-interaction state; 0 stands for no state. The window's radial-menu
// enumeration reuses these values.
enum StateType : int {
    NoState = 0,
    ViewingStateType = 1,
    RouteStateType = 2,
    FixingPositionStateType = 3,
    ERBLStateType = 4,
    ZoomToolStateType = 5,
    ObjectInspectorStateType = 6,
    LoupeStateType = 7,
    UserMarkerStateType = 8,
    LensStateType = 9,
    POIStateType = 10,
    EditGeometryStateType = 11,
    LOPStateType = 12,
    ManualUpdateSelectStateType = 13,
    ARPAStateType = 14,
};

constexpr int kFirstStateType = ViewingStateType;
constexpr int kLastStateType = ARPAStateType;

} // namespace velmora::ecs::gui

Q_DECLARE_METATYPE(velmora::ecs::gui::StateType)
