/*
 * Lists, reads, unpacks and creates archives through libarchive. The three reading operations
 * share readEntries, which opens the archive and calls a step for each entry until one returns a
 * status below ARCHIVE_OK. Unpacking runs it twice, first to count the entries for the progress
 * report and then to check and write each one below the destination. Creating an archive walks a
 * folder and stores its files, folders and those links that stay inside the tree, which are the
 * kinds unpacking accepts. Failures travel as return codes, with details kept in m_lastResult by
 * setLastResult.
 */
#include "Backup/Archiver.h"

#include <archive.h>
#include <archive_entry.h>

#include <QString>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "logger/Log.h"

namespace fs = std::filesystem;

namespace velmora::ecs {

namespace {

// Serves both as the read size for opening an archive and as the copy buffer when storing files.
constexpr size_t kBlockSize = 8192;

std::string utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// libarchive returns null when it has no error text, and a std::string must not be built from
// null. The text belongs to the archive object, so copy it before that object is freed.
const char* textOf(archive* object)
{
    const char* text = object != nullptr ? archive_error_string(object) : nullptr;
    return text != nullptr ? text : "";
}

// Splits at "/" and drops empty parts and ".", so "a//b/./c/" gives a, b, c. A ".." is kept for
// the callers to judge.
std::vector<std::wstring> components(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find(L'/', start);
        const std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// A name that stays below the destination whatever it holds: relative, no "..".
bool isContainedName(const std::wstring& name)
{
    if (name.empty() || name.front() == L'/') {
        return false;
    }
    // A name such as "./" has no parts left and is refused. "a/../b" is refused as well, although
    // it would end up inside.
    const auto parts = components(name);
    if (parts.empty()) {
        return false;
    }
    for (const auto& part : parts) {
        if (part == L"..") {
            return false;
        }
    }
    return true;
}

// A symbolic link's target, taken from the link's own folder, may climb at most to the
// destination and only before it names anything: after a name, ".." would climb from wherever
// that name leads if it is itself a link, which no look at the text can tell.
bool isContainedLinkTarget(const std::wstring& linkName, const std::wstring& target)
{
    if (target.empty() || target.front() == L'/') {
        return false;
    }
    // Counts the folders between the destination and the link. For a link "a/b/l" it is 2:
    // "../../x" brings it down to 0 and passes, "../../../x" takes it below 0 and fails, and
    // "x/../y" fails because ".." follows a name.
    auto depth = static_cast<long>(components(linkName).size()) - 1;
    bool named = false;
    for (const auto& part : components(target)) {
        if (part == L"..") {
            if (named || --depth < 0) {
                return false;
            }
        } else {
            named = true;
        }
    }
    return true;
}

struct ReaderDeleter {
    void operator()(archive* object) const
    {
        archive_read_close(object);
        archive_read_free(object);
    }
};

// Closing a disk writer also applies the folder times and modes that libarchive holds back while
// it is still writing into those folders. As a deleter this happens on every way out of the
// extraction.
struct DiskWriterDeleter {
    void operator()(archive* object) const
    {
        archive_write_close(object);
        archive_write_free(object);
    }
};

struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Used for a file opened for reading, where the result of fclose has no unwritten data to report.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libarchive makes the folders an entry needs but the archive does not hold with 0777 less the
// umask; under a umask of 0 they would be open to everyone.
void narrowPermissions(const fs::path& root)
{
    std::error_code error;
    // Walks everything below root, including what was there before the extraction. The iterator
    // does not descend into linked folders by default.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // The status of the entry itself, not of what a link leads to: a link is neither folder
        // nor regular file here and is passed over, as changing its permissions would change its
        // target.
        const fs::file_status own = it->symlink_status(error);
        if (error) {
            break;
        }
        // Bits are only taken away, never added: a file with 0664 becomes 0644, one with 0600
        // stays as it is, and a folder with 0777 becomes 0755.
        const fs::perms allowed = fs::is_directory(own) ? fs::perms(0755) : fs::perms(0644);
        if ((fs::is_directory(own) || fs::is_regular_file(own)) && (own.permissions() & ~allowed) != fs::perms::none) {
            fs::permissions(it->path(), own.permissions() & allowed, fs::perm_options::replace, error);
        }
    }
}

} // namespace

namespace Impl {

// Uses the throwing forms of the iterators and turns the exception into an error code. On failure
// the list is emptied, so a caller gets the whole listing or none. `error` is not cleared on
// success and must come in clear.
template <typename Iterator>
std::vector<std::wstring> list_t(const std::wstring& directory, std::error_code& error)
{
    std::vector<std::wstring> paths;
    try {
        for (Iterator it{fs::path(directory)}; it != Iterator{}; ++it) {
            paths.push_back(it->path().wstring());
        }
    } catch (const fs::filesystem_error& failure) {
        error = failure.code();
        paths.clear();
    }
    return paths;
}

// The template's body is in this source file, so code elsewhere can link only against the iterator
// types instantiated here; another type needs its own line.
template std::vector<std::wstring> list_t<fs::recursive_directory_iterator>(const std::wstring&, std::error_code&);
template std::vector<std::wstring> list_t<fs::directory_iterator>(const std::wstring&, std::error_code&);

} // namespace Impl

// Success does not reset the record, so it may still describe an earlier call. Look at the
// returned code first.
ArchiveResult Archiver::lastResult() const
{
    return m_lastResult;
}

// Returns the code it was given, so a caller can record a failure and return it in one statement.
// The sub-code is an errno-style value for this class's own failures and 0 for those from
// libarchive.
int Archiver::setLastResult(int code, int subCode, const std::string& message)
{
    m_lastResult = ArchiveResult{code, subCode, message};
    return code;
}

// The returned value ends the loop in readEntries, so one refused entry stops the whole
// extraction. This relies on kOwnFailure being below ARCHIVE_OK, which is 0.
int Archiver::refuse(const std::wstring& name, const std::string& why)
{
    ECS_LOG(ERROR) << "archive entry refused: " << utf8(name) << ": " << why;
    return setLastResult(kOwnFailure, EPERM, "refused entry \"" + utf8(name) + "\": " + why);
}

// Returns the last step's status, or the status of a failed setup; setupFailed lets a caller tell
// these apart. It does not write to m_lastResult. The entry belongs to the reader and is reused
// for the next header, so a step must not keep the pointer.
int Archiver::readEntries(const std::wstring& archivePath, const EntryStep& step, bool* setupFailed,
                          std::string* setupText)
{
    // Copies the error text now, because the reader holding it is freed when the function returns.
    auto fail = [&](int code, archive* reader) {
        if (setupFailed != nullptr) {
            *setupFailed = true;
        }
        if (setupText != nullptr) {
            *setupText = textOf(reader);
        }
        return code;
    };
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader) {
        return fail(ARCHIVE_FAILED, nullptr);
    }
    int result = archive_read_support_filter_all(reader.get());
    if (result != ARCHIVE_OK) {
        return fail(result, reader.get());
    }
    result = archive_read_support_format_all(reader.get());
    if (result < ARCHIVE_OK) {
        return fail(result, reader.get());
    }
    result = archive_read_open_filename_w(reader.get(), archivePath.c_str(), kBlockSize);
    if (result < ARCHIVE_OK) {
        return fail(result, reader.get());
    }
    int running = ARCHIVE_OK;
    archive_entry* entry = nullptr;
    // The status that ends the header loop (end of archive, or a header cut off) is not a
    // failure: what was read so far is the answer.
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        if (step) {
            running = step(reader.get(), entry, running);
        }
        // ARCHIVE_WARN is negative too, so a step that returns a mere warning also ends the loop.
        if (running < ARCHIVE_OK) {
            archive_read_data_skip(reader.get());
            break;
        }
    }
    return running;
}

// Adds to `names` without clearing it first. Folders and links are left out, and so is a name that
// cannot be converted to wide characters. The status of skipping the data becomes the step's
// result, so unreadable data ends the listing.
int Archiver::listArchive(const std::wstring& archivePath, std::vector<std::wstring>& names)
{
    return readEntries(archivePath, [&names](archive* reader, archive_entry* entry, int) {
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const wchar_t* name = archive_entry_pathname_w(entry);
            if (name != nullptr) {
                names.emplace_back(name);
            }
        }
        return archive_read_data_skip(reader);
    });
}

int Archiver::readArchiveFile(const std::wstring& archivePath, const std::wstring& entryName, std::vector<char>& data)
{
    bool found = false;
    const int result = readEntries(archivePath, [&](archive* reader, archive_entry* entry, int running) {
        if (archive_entry_filetype(entry) != AE_IFREG) {
            return running;
        }
        const wchar_t* name = archive_entry_pathname_w(entry);
        // Names are compared as they stand: "./a" in the archive does not match "a".
        if (name == nullptr || entryName != name) {
            archive_read_data_skip(reader);
            return running;
        }
        // The loop does not stop at a match, so when a name occurs twice the later entry replaces
        // the data of the earlier one.
        found = true;
        const la_int64_t size = archive_entry_size(entry);
        // Checked before the buffer is allocated, as the size comes from the archive's own header.
        if (size < 0 || size > kMaxReadSize) {
            return setLastResult(kOwnFailure, EFBIG, "invalid archive data size");
        }
        // One byte more than the file, left at zero so the data can be used as a C string: a
        // 5-byte file gives a vector of 6, an empty file one of 1.
        data.assign(static_cast<size_t>(size) + 1, '\0');
        const la_ssize_t read = archive_read_data(reader, data.data(), static_cast<size_t>(size));
        if (read != size) {
            return setLastResult(kOwnFailure, EIO, "invalid archive data size");
        }
        return running;
    });
    // Only a pass that ended well can say the entry is absent; an earlier failure keeps its own
    // code.
    if (result == ARCHIVE_OK && !found) {
        return setLastResult(kOwnFailure, ENOENT, "no such file o directory");
    }
    return result;
}

int Archiver::extractArchive(const std::wstring& archivePath, const std::wstring& destination, Progress progress)
{
    std::error_code error;
    // The destination must exist. Its links are resolved first because
    // ARCHIVE_EXTRACT_SECURE_SYMLINKS looks at the whole output path and would turn entries away
    // over a link on the way to the destination itself.
    const fs::path root = fs::canonical(fs::path(destination), error);
    if (error || !fs::is_directory(root, error)) {
        return setLastResult(kOwnFailure, error ? error.value() : ENOTDIR,
                             "no destination directory " + utf8(destination) + (error ? ": " + error.message() : ""));
    }
    const std::wstring rootPath = root.wstring();

    std::unique_ptr<archive, DiskWriterDeleter> writer(archive_write_disk_new());
    if (!writer) {
        return setLastResult(ARCHIVE_FAILED, 0, "");
    }
    // Neither the archive's permissions, ACLs nor file flags are applied; names and links are
    // checked below and again by libarchive.
    int result = archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (result < ARCHIVE_OK) {
        return setLastResult(result, 0, textOf(writer.get()));
    }
    result = archive_write_disk_set_standard_lookup(writer.get());
    if (result < ARCHIVE_OK) {
        return setLastResult(result, 0, textOf(writer.get()));
    }

    unsigned long total = 0;
    bool setupFailed = false;
    std::string setupText;
    // A pass over the headers just to learn the total. If the archive cannot be opened, the text
    // is recorded here, as the second pass does not ask for it; that pass then opens the archive
    // again and its status is the one returned.
    const int counted = readEntries(
        archivePath,
        [&total](archive*, archive_entry*, int running) {
            ++total;
            return running;
        },
        &setupFailed, &setupText);
    if (setupFailed) {
        setLastResult(counted, 0, setupText);
        total = 0;
    }

    const fs::space_info space = fs::space(root, error);
    // When the free space cannot be found out, the largest value stands for no limit.
    uintmax_t freeSpace = error ? UINTMAX_MAX : space.available;
    unsigned long index = 0;
    auto report = [&progress](unsigned long at, unsigned long of, unsigned long bytes, unsigned long size,
                              const std::string& name) {
        if (progress) {
            progress(at, of, bytes, size, name);
        }
    };
    const int extracted = readEntries(archivePath, [&](archive* reader, archive_entry* entry, int) {
        ++index;
        const wchar_t* wideName = archive_entry_pathname_w(entry);
        // The name has no wide form in the current locale. The raw bytes are used only to name the
        // entry in the refusal.
        if (wideName == nullptr) {
            const char* raw = archive_entry_pathname(entry);
            return refuse(QString::fromLocal8Bit(raw != nullptr ? raw : "").toStdWString(),
                          "name cannot be converted");
        }
        const std::wstring name = wideName;
        if (!isContainedName(name)) {
            return refuse(name, "name leaves the destination");
        }
        const mode_t type = archive_entry_filetype(entry);
        const wchar_t* hardlink = archive_entry_hardlink_w(entry);
        // Without this test a hard link whose target cannot be converted would be taken for an
        // ordinary entry.
        if (hardlink == nullptr && archive_entry_hardlink(entry) != nullptr) {
            return refuse(name, "link target cannot be converted");
        }
        if (hardlink != nullptr) {
            if (!isContainedName(hardlink)) {
                return refuse(name, "hard link leaves the destination");
            }
            // libarchive resolves a hard link's target against the working directory.
            archive_entry_copy_hardlink_w(entry, (rootPath + L"/" + hardlink).c_str());
        } else if (type == AE_IFLNK) {
            // A null target means that it could not be converted.
            const wchar_t* target = archive_entry_symlink_w(entry);
            if (target == nullptr || !isContainedLinkTarget(name, target)) {
                return refuse(name, "symbolic link leaves the destination");
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return refuse(name, "not a file, directory or link");
        }
        const la_int64_t size = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
        if (size < 0) {
            return refuse(name, "negative size");
        }
        // The entries together must fit what was free when the extraction began.
        if (size > 0 && static_cast<uintmax_t>(size) > freeSpace) {
            return refuse(name, "larger than the free space");
        }
        // Charged before writing: with 100 bytes free, entries of 60 and 50 leave 40 after the
        // first, and the second is refused.
        freeSpace -= static_cast<uintmax_t>(size);
        if (type == AE_IFDIR) {
            // The owner keeps full access so that later entries can be created inside: 0555
            // becomes 0755, and so does 0777. Set-user-ID and similar bits fall away with the
            // mask.
            archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0755) | 0700);
        } else if (type == AE_IFREG) {
            // The owner can read and write whatever the archive says, and execute bits are
            // dropped: both 0444 and 0755 become 0644.
            archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0644) | 0600);
        }

        const std::wstring output = rootPath + L"/" + name;
        const std::string outputName = utf8(output);
        // From here on the entry carries its absolute output path, which is what the disk writer
        // creates.
        archive_entry_copy_pathname_w(entry, output.c_str());
        const auto entrySize = static_cast<unsigned long>(size);
        report(index, total, 0, 0, outputName);

        int running = archive_write_header(writer.get(), entry);
        if (running < ARCHIVE_OK) {
            setLastResult(running, 0, textOf(writer.get()));
        }
        // After a failed header no data is copied, but the entry is still finished below and the
        // failure kept in `running`.
        if (size > 0 && running >= ARCHIVE_OK) {
            for (;;) {
                const void* buffer = nullptr;
                size_t length = 0;
                la_int64_t offset = 0;
                // Each block comes with its offset in the file, so holes in a sparse file are kept
                // when the offset is passed on to the writer.
                const int read = archive_read_data_block(reader, &buffer, &length, &offset);
                // The third value is the length of this block, not a running sum. The report
                // before the header passes zeros, and the closing one passes the full size twice,
                // even after a failure.
                report(index, total, static_cast<unsigned long>(length), entrySize, outputName);
                // ARCHIVE_EOF is positive and marks the normal end of the data; it becomes
                // ARCHIVE_OK so that it does not leave the step as a status.
                if (read == ARCHIVE_EOF) {
                    running = ARCHIVE_OK;
                    break;
                }
                if (read < ARCHIVE_OK) {
                    running = setLastResult(read, 0, textOf(reader));
                    break;
                }
                const la_ssize_t written = archive_write_data_block(writer.get(), buffer, length, offset);
                if (written < ARCHIVE_OK) {
                    running = setLastResult(static_cast<int>(written), 0, textOf(writer.get()));
                    break;
                }
            }
        }
        const int finished = archive_write_finish_entry(writer.get());
        if (finished < ARCHIVE_OK) {
            setLastResult(finished, 0, textOf(writer.get()));
        }
        // A failed header or copy is not undone by a finish that succeeds.
        if (running >= ARCHIVE_OK) {
            running = finished;
        }
        report(index, total, entrySize, entrySize, outputName);
        return running;
    });
    narrowPermissions(root);
    // The status of the second pass. Entries written before a failure stay on the disk.
    return extracted;
}

int Archiver::archiveDirectory(const std::wstring& directory, const std::wstring& archivePath, bool gzip,
                               Progress progress)
{
    std::error_code error;
    // Taken before the archive file is created, so a new archive placed inside `directory` does
    // not list itself.
    const std::vector<std::wstring> paths = Impl::list_t<fs::recursive_directory_iterator>(directory, error);
    if (error) {
        return setLastResult(kOwnFailure, error.value(), error.message());
    }
    const fs::path base(directory);
    // Link targets are compared in resolved form, so the base needs a resolved form as well.
    const fs::path canonicalBase = fs::weakly_canonical(base, error);

    archive* writer = archive_write_new();
    if (writer == nullptr) {
        return ARCHIVE_FAILED;
    }
    // Frees the writer on the early returns below too. An archive file begun by then is not
    // removed.
    std::unique_ptr<archive, decltype(&archive_write_free)> owner(writer, &archive_write_free);
    int result = archive_write_set_format_gnutar(writer);
    // Each setup step runs only if the one before succeeded, so `result` keeps the first failure
    // for the check below.
    if (result >= ARCHIVE_OK && gzip) {
        result = archive_write_add_filter_gzip(writer);
    }
    if (result >= ARCHIVE_OK) {
        result = archive_write_open_filename_w(writer, archivePath.c_str());
    }
    if (result < ARCHIVE_OK) {
        return setLastResult(result, 0, textOf(writer));
    }

    // Counts what was listed, while `count` rises only for entries that are stored, so the last
    // progress call may stay below the total. Folders, links and empty files cause no progress
    // call.
    const auto total = static_cast<unsigned long>(paths.size());
    unsigned long count = 0;
    int running = result;
    std::vector<char> block(kBlockSize);
    for (const std::wstring& pathText : paths) {
        const fs::path path(pathText);
        // Looks at the link itself, so a link to a folder is stored as a link and not as a folder.
        const fs::file_status own = fs::symlink_status(path, error);
        const bool isLink = fs::is_symlink(own);
        const bool isDirectory = !isLink && fs::is_directory(own);
        const bool isFile = !isLink && fs::is_regular_file(own);
        // Passes over devices, pipes and sockets, which extractArchive would refuse, and entries
        // that have vanished since the listing.
        if (!isLink && !isDirectory && !isFile) {
            continue;
        }
        const std::string name = path.lexically_relative(base).u8string();
        std::string linkTarget;
        if (isLink) {
            // A link is stored relative to its own folder and only while it leads to something
            // inside the tree; a restore refuses anything else, and would then refuse the whole
            // backup.
            const fs::path target = fs::weakly_canonical(path, error);
            const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
            const fs::path inside = target.lexically_relative(canonicalBase);
            if (error || inside.empty() || *inside.begin() == "..") {
                ECS_LOG(WARNING) << "link leaving the stored tree passed over: " << utf8(pathText);
                continue;
            }
            // For a link in "a" that leads to "b/f" in the same tree this gives "../b/f": the
            // steps up come first, as isContainedLinkTarget requires.
            linkTarget = target.lexically_relative(folder).u8string();
        }
        ++count;
        unsigned long size = 0;
        if (isFile) {
            // The size is needed before the data, because a tar header comes first and states it.
            const auto fileSize = fs::file_size(path, error);
            if (error) {
                return setLastResult(kOwnFailure, error.value(), error.message());
            }
            size = static_cast<unsigned long>(fileSize);
        }

        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), name.c_str());
        if (isFile) {
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // Fixed modes, not those of the source: an executable file comes back from a restore
            // without its execute bit.
            archive_entry_set_perm(entry.get(), 0644);
        } else if (isDirectory) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
        } else {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), linkTarget.c_str());
            archive_entry_set_perm(entry.get(), 0755);
        }
        const int header = archive_write_header(writer, entry.get());
        // A warning is logged and the entry is still stored; anything worse ends the run.
        if (header == ARCHIVE_WARN) {
            ECS_LOG(WARNING) << "archive header of " << name << ": " << textOf(writer);
        } else if (header < ARCHIVE_OK) {
            return header;
        }
        if (!isFile) {
            continue;
        }
        const std::string fullPath = path.u8string();
        std::unique_ptr<FILE, FileCloser> file(std::fopen(fullPath.c_str(), "rb"));
        if (!file) {
            return setLastResult(kOwnFailure, EIO, "cant read file " + fullPath);
        }
        // The header promised `size` bytes: a file that grew since is taken up to it.
        unsigned long remaining = size;
        while (remaining > 0) {
            const size_t want = std::min<unsigned long>(remaining, kBlockSize);
            const size_t got = std::fread(block.data(), 1, want, file.get());
            if (got == 0) {
                break;
            }
            const la_ssize_t taken = archive_write_data(writer, block.data(), got);
            // archive_write_data returns the bytes taken or a negative status, so this one
            // comparison catches both a short write and a failure.
            if (taken < static_cast<la_ssize_t>(got)) {
                return setLastResult(kOwnFailure, EIO, "cant write data to archive");
            }
            remaining -= got;
            if (progress) {
                progress(count, total, static_cast<unsigned long>(got), size, name);
            }
        }
    }
    // Closing writes the end of the archive and flushes the compression: a full disk shows here.
    const int closed = archive_write_close(writer);
    if (closed < ARCHIVE_OK) {
        return setLastResult(closed, 0, textOf(writer));
    }
    return running;
}

} // namespace velmora::ecs
