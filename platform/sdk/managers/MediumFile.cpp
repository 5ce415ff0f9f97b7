/*
 * A path is first tried as a file on disk, and only when nothing exists there is it split into an
 * archive and an entry name, which libarchive then looks up. The size bound is checked before any
 * content is loaded, on both routes. The output holds data only when the result is Read, and the
 * error text has meaning only for the other results.
 */
#include "MediumFile.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

namespace platform {

namespace {

MediumFile::Result readEntry(const QString& archivePath, const QString& entryName, qint64 maxBytes, QByteArray& out,
                             std::string& error)
{
    archive* reader = archive_read_new();
    if (reader == nullptr) {
        error = "cannot create an archive reader";
        return MediumFile::ArchiveUnreadable;
    }
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    // These defaults stand when the loop ends without a match, so a missing entry is reported as
    // ArchiveUnreadable.
    MediumFile::Result result = MediumFile::ArchiveUnreadable;
    error = "no entry " + entryName.toStdString();
    if (archive_read_open_filename(reader, QFile::encodeName(archivePath).constData(), 8192) != ARCHIVE_OK) {
        error = archive_error_string(reader) != nullptr ? archive_error_string(reader) : "cannot open the archive";
    } else {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
            const wchar_t* name = archive_entry_pathname_w(entry);
            // Names must match exactly, and the first regular entry that matches wins; directories
            // and links are passed over.
            if (archive_entry_filetype(entry) != AE_IFREG || name == nullptr ||
                QString::fromWCharArray(name) != entryName) {
                if (archive_read_data_skip(reader) != ARCHIVE_OK) {
                    break;
                }
                continue;
            }
            if (archive_entry_size(entry) > maxBytes) {
                error = "entry " + entryName.toStdString() + " is larger than " + std::to_string(maxBytes) + " bytes";
                result = MediumFile::Unfit;
                break;
            }
            QByteArray data(static_cast<int>(archive_entry_size(entry)), '\0');
            const la_ssize_t got = archive_read_data(reader, data.data(), static_cast<size_t>(data.size()));
            // A negative error code from libarchive fails this test as well as a short read, while
            // an empty entry passes with 0 equal to 0.
            if (got != data.size()) {
                error = "entry " + entryName.toStdString() + " is cut short";
                break;
            }
            out = data;
            result = MediumFile::Read;
            error.clear();
            break;
        }
    }
    // Every path after creation ends here, which also closes the archive file.
    archive_read_free(reader);
    return result;
}

} // namespace

MediumFile::Result MediumFile::read(const QString& path, qint64 maxBytes, QByteArray& out, std::string& error)
{
    out.clear();
    const QFileInfo info(path);
    if (info.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = "cannot be read";
            return Unreadable;
        }
        if (file.size() > maxBytes) {
            error = "larger than " + std::to_string(maxBytes) + " bytes";
            return Unfit;
        }
        out = file.readAll();
        return Read;
    }
    if (info.exists()) {
        // Never read: a device such as /dev/zero has no end.
        error = "not a regular file";
        return Unfit;
    }
    // Cuts at each slash from the right: "/m/a.zip/d/x" tries "/m/a.zip/d", then "/m/a.zip" with
    // entry "d/x". A slash at index 0 ends the search, as its prefix would be empty.
    for (int slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
        const QString prefix = path.left(slash);
        if (QFileInfo(prefix).isFile()) {
            return readEntry(prefix, path.mid(slash + 1), maxBytes, out, error);
        }
    }
    error = "no such file";
    return Unreadable;
}

} // namespace platform
