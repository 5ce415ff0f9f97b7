/*
 * Unpacks an archive by passing its entries one at a time from a libarchive reader to a libarchive
 * disk writer. Name, link type and declared size are checked before the path is rewritten to lie
 * below the target directory; the data blocks are then counted against both limits before they are
 * written. A failure fills the error text and clears the flag that drives the loop, so control
 * falls through to the release of both handles.
 */
#include "ArchiveExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

namespace platform {

namespace {

std::string errorOf(archive* a, const char* fallback)
{
    // libarchive gives null when it holds no error text, and a std::string must not be built from
    // null.
    const char* text = archive_error_string(a);
    return text != nullptr ? text : fallback;
}

// Absolute names and ".." are refused before libarchive sees the entry, so that the message
// names the fault plainly.
bool safeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
        return false;
    }
    // Whole path parts are compared: "a/../b" is refused, while "a..b" passes.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ArchiveExtractor::extract(const QString& archivePath, const QString& directory, const Limits& limits,
                               std::string& error)
{
    const std::string archiveName = QFileInfo(archivePath).fileName().toStdString();
    const QString root = QDir(directory).absolutePath();
    archive* reader = archive_read_new();
    archive* writer = archive_write_disk_new();
    if (reader == nullptr || writer == nullptr) {
        // One of the two may be null here; libarchive's free functions accept null, so the handle
        // that was made is still released.
        archive_read_free(reader);
        archive_write_free(writer);
        error = archiveName + ": out of memory";
        return false;
    }
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    // The names are made absolute below our own directory after they were checked, so the
    // no-absolute-path rule is applied to the archive's own names above.
    archive_write_disk_set_options(writer, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    bool ok = true;
    if (archive_read_open_filename(reader, QFile::encodeName(archivePath).constData(), 8192) != ARCHIVE_OK) {
        error = archiveName + ": " + errorOf(reader, "cannot be opened");
        ok = false;
    }
    qint64 total = 0;
    archive_entry* entry = nullptr;
    while (ok) {
        const int next = archive_read_next_header(reader, &entry);
        if (next == ARCHIVE_EOF) {
            break;
        }
        // ARCHIVE_WARN still delivers a usable entry, so only the other results end the run.
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
            error = archiveName + ": " + errorOf(reader, "damaged");
            ok = false;
            break;
        }
        const char* rawName = archive_entry_pathname_utf8(entry);
        // A name that cannot be had as UTF-8 becomes an empty string, which safeName refuses.
        const QString name = rawName != nullptr ? QString::fromUtf8(rawName) : QString();
        const std::string where = archiveName + ": entry " + name.toStdString() + ": ";
        const mode_t type = archive_entry_filetype(entry);
        if (!safeName(name)) {
            error = where + "the path leaves the archive";
            ok = false;
            break;
        }
        // A hard link is not reported as AE_IFLNK, so it needs a test of its own.
        if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr) {
            error = where + "links are not taken";
            ok = false;
            break;
        }
        // Devices, pipes and the like are passed over without failing the archive.
        if (type != AE_IFREG && type != AE_IFDIR) {
            archive_read_data_skip(reader);
            continue;
        }
        // Stops an entry that declares too much before a file is created for it; one that declares
        // no size is left to the count below.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes) {
            error = where + "larger than " + std::to_string(limits.maxEntryBytes) + " bytes";
            ok = false;
            break;
        }
        // The writer would resolve a relative name against the working directory of the process.
        // This must stay after the checks, which need the archive's own name.
        archive_entry_set_pathname_utf8(entry, (root + QLatin1Char('/') + name).toUtf8().constData());
        // The modes stored in the archive are replaced, so directories stay open to us for the
        // files that follow.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(writer, entry) != ARCHIVE_OK) {
            error = where + errorOf(writer, "cannot be written");
            ok = false;
            break;
        }
        qint64 written = 0;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int got = archive_read_data_block(reader, &block, &size, &offset);
            if (got == ARCHIVE_EOF) {
                break;
            }
            if (got != ARCHIVE_OK) {
                error = where + errorOf(reader, "damaged");
                ok = false;
                break;
            }
            // The header may understate what follows: the bytes themselves are counted.
            written += static_cast<qint64>(size);
            total += static_cast<qint64>(size);
            // Tested before the write, so the block that crosses a limit does not reach the disk.
            // A file of exactly maxEntryBytes passes.
            if (written > limits.maxEntryBytes) {
                error = where + "larger than " + std::to_string(limits.maxEntryBytes) + " bytes";
                ok = false;
                break;
            }
            if (total > limits.maxTotalBytes) {
                error = archiveName + ": the archive unpacks to more than " + std::to_string(limits.maxTotalBytes) +
                        " bytes";
                ok = false;
                break;
            }
            if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
                error = where + errorOf(writer, "cannot be written");
                ok = false;
                break;
            }
        }
        // The breaks above leave only the inner loop; a cleared ok skips this step and then ends
        // the outer loop.
        if (ok && archive_write_finish_entry(writer) != ARCHIVE_OK) {
            error = where + errorOf(writer, "cannot be written");
            ok = false;
        }
    }
    archive_read_free(reader);
    archive_write_free(writer);
    return ok;
}

} // namespace platform
