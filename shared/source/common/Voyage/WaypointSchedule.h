#pragma once

#include <cstdint>

namespace velmora::ecs {

// Planned times of one waypoint, in seconds since 1970-01-01T00:00:00Z (UTC).
struct WaypointSchedule {
    int64_t eta = 0;
    int64_t etd = 0;
};

} // namespace velmora::ecs
