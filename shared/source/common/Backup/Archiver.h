#pragma once

#include <string>
#include <vector>

namespace velmora::ecs {

// Access to archive files of any format and compression through libarchive. Objects are made on
// the stack for one use and keep no state between calls.
class Archiver {
public:
    // Appends the path name of every regular-file entry, in archive order, skipping each
    // entry's data; directories, links and other entries are left out. Answers a negative
    // libarchive code when the archive cannot be opened or an entry's data cannot be skipped
    // (the names read so far stay in `names`), 0 otherwise, also when a later header is
    // unreadable.
    int listArchive(const std::wstring& archivePath, std::vector<std::wstring>& names);
};

} // namespace velmora::ecs
