#pragma once

#include <QString>

#include <string>

namespace platform {

// Unpacks an archive from a medium (every format and filter libarchive reads) into a directory
// of ours. Entries that are absolute, climb with "..", or are links are refused, each entry and
// the whole archive are bounded in size, and nothing is written outside the directory.
class ArchiveExtractor {
public:
    struct Limits {
        qint64 maxEntryBytes = 256ll << 20;
        qint64 maxTotalBytes = 1ll << 30;
    };

    // False with a line naming the archive, the entry and the fault; what was written so far
    // stays in `directory` for its owner to remove.
    static bool extract(const QString& archive, const QString& directory, const Limits& limits, std::string& error);
};

} // namespace platform
