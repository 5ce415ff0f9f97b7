#pragma once

#include <QByteArray>
#include <QString>

#include "routes/RouteRecords.h"

namespace platform {

// Reads one RTZ 1.0, 1.1 or 1.2 route (the namespace of the root element says which) into a
// Route. Waypoint ids become 0..n-1 in file order; RTZ legs arrive at their waypoint, so the
// leg of RTZ waypoint k+1 becomes the leaving leg of waypoint k. The velmora extension gives
// back what RTZ has no place for; other vendors' extensions are skipped.
//
// A file from outside is refused, with the reason, for a DOCTYPE, fewer than 2 waypoints, a
// route name other than the file's, and every value the format forbids. The database's own
// text is read without the refusals that concern files only.
class RtzReader {
public:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    struct Options {
        bool ownText = false; // the database's own text, not a file from outside
        QString fileBaseName; // compared with routeInfo@routeName, ignoring case; empty: not compared
    };

    // Fills route from its defaults; false with the reason in error, route then unspecified.
    // A route without the velmora extension has version 1 and change time 0.
    static bool read(const QByteArray& text, const Options& options, Route& route, QString& error);
};

} // namespace platform
