#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

struct archive;
struct archive_entry;

namespace velmora::ecs {

// The detail of the last failure an Archiver recorded.
struct ArchiveResult {
    int code = 0;
    int subCode = 0; // an errno value or a file-system error code; 0 when only libarchive's text
    std::string message;
};

namespace Impl {

// Full paths of the entries under `directory` (not the directory itself), as the iterator type
// yields them: a recursive iterator lists a directory before its content and follows no links.
// On failure `error` is set and the answer is empty; on success `error` is left alone.
template <typename Iterator>
std::vector<std::wstring> list_t(const std::wstring& directory, std::error_code& error);

} // namespace Impl

// Access to archive files of any format and compression through libarchive. Objects are made on
// the stack for one use; their only state is the last recorded result.
//
// Result codes: 0 success; libarchive's own statuses unchanged (-20 warn, -25 failed, -30
// fatal; -25 also when a libarchive object cannot be made); kOwnFailure for what the Archiver
// finds itself: an entry refused on extraction, a size out of bounds, a name not found, a file
// that cannot be read or written.
class Archiver {
public:
    // (index, total, bytes, size, name)
    using Progress = std::function<void(unsigned long, unsigned long, unsigned long, unsigned long, const std::string&)>;

    static constexpr int kOwnFailure = -35;
    // readArchiveFile holds the whole entry in memory; a header may claim any size.
    static constexpr int64_t kMaxReadSize = 64LL * 1024 * 1024;

    // Appends the path name of every regular-file entry, in archive order, skipping each
    // entry's data; directories, links and other entries are left out. Answers a negative
    // libarchive code when the archive cannot be opened or an entry's data cannot be skipped
    // (the names read so far stay in `names`), 0 otherwise, also when a later header is
    // unreadable.
    int listArchive(const std::wstring& archivePath, std::vector<std::wstring>& names);

    // Replaces `data` by the bytes of the regular file named exactly `entryName`, followed by
    // one zero byte. A later entry of the same name wins.
    int readArchiveFile(const std::wstring& archivePath, const std::wstring& entryName, std::vector<char>& data);

    // Extracts every entry below `destination`, which must exist and should be a fresh private
    // directory. Entries that would land or point outside it (absolute names, "..", links
    // leaving it), devices, FIFOs, sockets, names that cannot be converted and entries larger
    // than the free space are refused before anything of them is written: the answer is then
    // kOwnFailure with the entry's name in lastResult, and what was extracted before stays for
    // the caller to discard. Permissions from the archive are narrowed to at most 0644 for
    // files and 0755 for directories, and the umask applies.
    int extractArchive(const std::wstring& archivePath, const std::wstring& destination, Progress progress);

    // Writes the tree below `directory` into a GNU tar archive (gzip-compressed when asked):
    // relative names, a directory before its content, directories 0755, files 0644, links as
    // links, no owner or time stamp. Sockets, FIFOs and devices are passed over.
    int archiveDirectory(const std::wstring& directory, const std::wstring& archivePath, bool gzip, Progress progress);

    ArchiveResult lastResult() const;
    int setLastResult(int code, int subCode, const std::string& message);

private:
    using EntryStep = std::function<int(archive* reader, archive_entry* entry, int running)>;

    // Opens the archive with every filter and format and hands each header to `step` while the
    // running result stays non-negative. Set-up failures are answered without being recorded;
    // `setupFailed` tells them apart from an entry's failure.
    int readEntries(const std::wstring& archivePath, const EntryStep& step, bool* setupFailed = nullptr,
                    std::string* setupText = nullptr);
    int refuse(const std::wstring& name, const std::string& why);

    ArchiveResult m_lastResult;
};

} // namespace velmora::ecs
