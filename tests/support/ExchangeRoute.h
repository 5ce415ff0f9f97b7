#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <string>

#include "routes/RouteRecords.h"

namespace ecs_test {

// A stored route of three waypoints off Kiel, as the route exchange tests send it between
// consoles: created and last changed at `changed` (seconds).
inline Route exchangeRoute(const std::wstring& uid, const std::wstring& name, int version, int64_t changed)
{
    Route route;
    route.uid = uid;
    route.name = name;
    route.version = version;
    route.timeChanged = changed;
    route.timeCreated = changed;
    for (int i = 0; i < 3; ++i) {
        Waypoint waypoint;
        waypoint.position = QGeoCoordinate(54.3 + i * 0.5, 10.2 + i * 0.3);
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.name = L"wp" + std::to_wstring(i);
        waypoint.plannedSpeed = 12.0;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

} // namespace ecs_test
