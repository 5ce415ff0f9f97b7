#pragma once

#include <QByteArray>
#include <QString>

#include "RtzVersion.h"
#include "routes/RouteRecords.h"

namespace platform {

// Writes one Route as RTZ 1.0, 1.1 or 1.2. Module waypoint k's leaving-leg values go on RTZ
// waypoint k+1's leg, where RTZ keeps the leg that arrives there; the last waypoint's, and
// everything else RTZ has no place for, go into one velmora extension, in the 1.2 form that
// 1.0 accepts as well.
//
// An export refuses what RTZ cannot hold (fewer than 2 waypoints, a radius or XTD beyond the
// version's limit, NaN, a position off the globe), naming the waypoint, value and limit. The
// database's own text holds every route, keeping in the extension what the schema cannot take.
class RtzWriter {
public:
    enum class Purpose { Export, Store };

    // False with the reason in error; out is then unspecified.
    static bool write(const Route& route, RtzVersion version, Purpose purpose, QByteArray& out, QString& error);

    // The refusals of an export, without writing.
    static bool checkExportable(const Route& route, RtzVersion version, QString& error);
};

} // namespace platform
