#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// RTZP packages: zip containers whose one top-level ".rtz" entry is the route; other entries
// are attachments, which are ignored. Read and written in memory with libarchive, so nothing
// of a package is ever extracted to disk.
class RtzpPackage {
public:
    static constexpr int kMaxEntries = 1000;
    static constexpr qint64 kMaxRouteBytes = 16 * 1024 * 1024;

    // The route entry's text and its base name (the entry name without ".rtz"). Refuses, with
    // the reason in error: no route entry or more than one, an entry name with "..", a leading
    // "/" or a "\", more than kMaxEntries entries, a route entry that inflates beyond
    // kMaxRouteBytes, and anything libarchive cannot read.
    static bool read(const QString& path, QByteArray& routeText, QString& routeBaseName, QString& error);

    // A package of one entry "<entryBaseName>.rtz" holding routeText, as bytes.
    static bool write(const QString& entryBaseName, const QByteArray& routeText, QByteArray& package, QString& error);
};

} // namespace platform
