#pragma once

#include "../render/GeoPicture.h"
#include "routes/RouteRecords.h"

namespace platform {

// How the chart engine draws a shown route: each leg sampled along its own geometry (rhumb
// line or great circle), its cross-track corridor to port and starboard, and the waypoints as
// dots with their names.
class RoutePicture {
public:
    static GeoPicture draw(const Route& route);
    // The route being edited: drawn as a shown route with each waypoint numbered (1, 2, ...,
    // before its name), its event marks as flags, the hovered point ringed and the waypoint in
    // hand (`selected`) squared; an invalid point draws nothing.
    static GeoPicture drawEditing(const Route& route, const QGeoCoordinate& hovered, const QGeoCoordinate& selected);
};

} // namespace platform
