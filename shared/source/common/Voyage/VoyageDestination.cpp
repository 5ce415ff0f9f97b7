/*
 * Reads the end of the active voyage from two sources in one call: the name from the last waypoint
 * of the voyage's route, the arrival time from the last voyage parameters. Either may be absent
 * while the result is still true.
 */
#include "Voyage/VoyageDestination.h"

#include <QVariant>

#include "Clients/IVoyageProcessorClient.h"
#include "routes/RouteRecords.h"
#include "sdk/IVoyageParameters.h"

namespace velmora::ecs::voyage {

namespace {

// The chart engine's voyage parameter holding the arrival time, seconds since 1970 UTC; 0
// while it has none.
constexpr int kArrivalTimeParameter = 26;

} // namespace

bool VoyageDestination::read(const IVoyageProcessorClient* voyage, QString& name, QDateTime& arrivalUtc)
{
    name.clear();
    arrivalUtc = QDateTime();
    if (voyage == nullptr || !voyage->isVoyageActivated()) {
        return false;
    }
    const std::shared_ptr<Route> route = voyage->getVoyage();
    if (route && !route->waypoints.empty()) {
        name = QString::fromStdWString(route->waypoints.back().name);
    }
    const std::shared_ptr<IVoyageParameters> parameters = voyage->lastVoyageParameters();
    QVariant value;
    if (parameters && parameters->getParameter(kArrivalTimeParameter, value)) {
        bool converted = false;
        const qint64 seconds = value.toLongLong(&converted);
        // Without the test for 0 the caller would get a valid date, 1 January 1970 00:00 UTC, in
        // place of an invalid one.
        if (converted && seconds != 0) {
            arrivalUtc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        }
    }
    return true;
}

} // namespace velmora::ecs::voyage
