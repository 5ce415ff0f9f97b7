#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace platform {

// Reads one file from a medium: a real file, or a virtual "<archive>/<entry>" whose archive is
// the longest prefix that is an existing regular file. Bounded in size, since a medium may
// hold anything.
class MediumFile {
public:
    // Unfit: there is something under the name, but not a file of a plausible size (a
    // directory, a device or a link to one, or more than the bound).
    enum Result { Read, Unreadable, ArchiveUnreadable, Unfit };

    static Result read(const QString& path, qint64 maxBytes, QByteArray& out, std::string& error);
};

} // namespace platform
