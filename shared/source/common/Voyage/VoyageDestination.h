#pragma once

#include <QDateTime>
#include <QString>

namespace velmora::ecs {
class IVoyageProcessorClient;
}

namespace velmora::ecs::voyage {

// Where the active voyage ends, as the console reports it to the AIS and shows it beside the
// transponder's own values: the name of the route's last waypoint and the chart engine's
// estimated arrival there, in UTC.
class VoyageDestination {
public:
    // False, with an empty name and an invalid arrival, while no voyage is active. The name is
    // empty for a route without waypoints, the arrival invalid while the engine gives none.
    static bool read(const IVoyageProcessorClient* voyage, QString& name, QDateTime& arrivalUtc);
};

} // namespace velmora::ecs::voyage
