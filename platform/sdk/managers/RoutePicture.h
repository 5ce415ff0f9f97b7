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
};

} // namespace platform
