#pragma once

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

#include "../chart/ChartObjectStandIn.h"
#include "routes/RouteRecords.h"

namespace platform {

class ChartFixture;

// The chart engine's search for hazards along a route, over the fixture's features. Each leg
// is widened by the minimum distance plus its own cross-track limits (port and starboard
// apart) and tested, piece by piece in a local plane around each piece, against the features
// that are hazards for the ship's safety values. What leg n finds belongs to waypoint n, where
// the leg starts.
class RouteHazardSearch {
public:
    struct Parameters {
        QHash<GroundCheckFilters, bool> filters;
        std::vector<int> excludedClasses;
        double safetyDepthM = 0.0;
        double safetyContourM = 0.0;
        double safetyHeightM = 0.0;
        double minDistanceNm = 0.0;
    };

    // The hazard kind of a feature for these safety values, or none when it is no hazard:
    // isolated dangers shallower than the safety depth, safe-water buoys and overhead objects
    // lower than the safety height are navigational hazards; depth areas shallower than the
    // safety contour cross it; areas with special conditions by their class.
    static std::optional<GroundCheckFilters> hazardKind(const ChartObjectStandIn::Data& feature,
                                                        const Parameters& parameters);

    // One result per waypoint in waypoint order; false for a route without waypoints.
    static bool search(const ChartFixture& fixture, const Route& route, const Parameters& parameters,
                       std::vector<std::shared_ptr<WaypointCheckResult>>& results);
};

} // namespace platform
