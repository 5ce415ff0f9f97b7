#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "routes/RouteRecords.h"

class IChartCell;

namespace platform {

class ChartFixture;

// The chart cells along a route: every cell of the fixture whose bounding box a leg crosses,
// sailed as the leg's geometry says, and that is issued and not withdrawn at the given
// instant. Grouped by dataset, in the fixture's dataset and cell order.
class RouteCoverage {
public:
    static void find(const ChartFixture& fixture, const Route& route, int64_t atMs,
                     std::vector<std::vector<std::shared_ptr<IChartCell>>>& out);
    // Whether the short straight piece from (lat1, lon1) to (lat2, lon2), in degrees, meets
    // the box; a piece across the antimeridian is taken the short way round.
    static bool segmentMeetsBox(double lat1, double lon1, double lat2, double lon2, double south, double west,
                                double north, double east);
};

} // namespace platform
