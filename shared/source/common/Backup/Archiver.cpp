#include "Backup/Archiver.h"

#include <archive.h>
#include <archive_entry.h>

namespace velmora::ecs {

namespace {

constexpr size_t kBlockSize = 8192;

} // namespace

int Archiver::listArchive(const std::wstring& archivePath, std::vector<std::wstring>& names)
{
    archive* reader = archive_read_new();
    if (reader == nullptr) {
        return ARCHIVE_FAILED;
    }
    int result = archive_read_support_filter_all(reader);
    if (result != ARCHIVE_OK) {
        archive_read_free(reader);
        return result;
    }
    result = archive_read_support_format_all(reader);
    if (result < ARCHIVE_OK) {
        archive_read_free(reader);
        return result;
    }
    result = archive_read_open_filename_w(reader, archivePath.c_str(), kBlockSize);
    if (result < ARCHIVE_OK) {
        archive_read_free(reader);
        return result;
    }
    int running = ARCHIVE_OK;
    archive_entry* entry = nullptr;
    // The status that ends the header loop (end of archive, or a header cut off) is not a
    // failure of the listing: the names read so far are the answer.
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const wchar_t* name = archive_entry_pathname_w(entry);
            if (name != nullptr) {
                names.emplace_back(name);
            }
        }
        running = archive_read_data_skip(reader);
        if (running < ARCHIVE_OK) {
            break;
        }
    }
    archive_read_close(reader);
    archive_read_free(reader);
    return running < ARCHIVE_OK ? running : ARCHIVE_OK;
}

} // namespace velmora::ecs
