/*
 * Reads and writes zip packages that carry one route, using libarchive with the results held in
 * memory. Reading walks the entries from first to last, checks each name, keeps the bytes of the
 * single top-level route entry and skips the data of the others. Writing streams a one-entry zip
 * through a callback into the caller's byte array. Both report failure by returning false with a
 * reason in error, and their other outputs may then hold partial data.
 */
#include "RtzpPackage.h"

#include <QDateTime>

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <locale.h>
#include <memory>

namespace platform {

namespace {

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString archiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown archive error");
}

// libarchive converts every entry name to the charset of the current locale and leaves out a
// name it cannot convert. Under the C locale, which a console started without LANG has, the
// route entry of a package named "Skärgård.rtz" (even one of ours) would have no name at all
// and the package no route. The names are taken as UTF-8 while a package is read, whatever the
// process's locale is; the process's own locale is left alone.
class Utf8Names {
public:
    // newlocale gives a null handle when the system has no C.UTF-8; the constructor and destructor
    // then both do nothing and names follow the thread's current locale. uselocale switches the
    // calling thread only, so the object must be destroyed on the thread that made it.
    Utf8Names() : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0)))
    {
        if (m_utf8 != static_cast<locale_t>(0)) {
            m_previous = uselocale(m_utf8);
        }
    }
    ~Utf8Names()
    {
        if (m_utf8 != static_cast<locale_t>(0)) {
            // The previous locale goes back first, because a locale must not be freed while a
            // thread still uses it.
            uselocale(m_previous);
            freelocale(m_utf8);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous = static_cast<locale_t>(0);
};

// libarchive's write callback: clientData is the QByteArray given to archive_write_open. Returning
// the full length tells libarchive that the whole block was taken.
la_ssize_t appendToBuffer(archive*, void* clientData, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(clientData)->append(static_cast<const char*>(buffer), static_cast<int>(length));
    return static_cast<la_ssize_t>(length);
}

} // namespace

bool RtzpPackage::read(const QString& path, QByteArray& routeText, QString& routeBaseName, QString& error)
{
    // Declared before the reader so that it is destroyed after it, keeping the UTF-8 locale in
    // place for every libarchive call below.
    const Utf8Names utf8Names;
    std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    const QByteArray nativePath = path.toLocal8Bit();
    if (archive_read_open_filename(reader.get(), nativePath.constData(), 64 * 1024) != ARCHIVE_OK) {
        error = QStringLiteral("not a readable RTZP package: %1").arg(archiveError(reader.get()));
        return false;
    }
    int entries = 0;
    int routeEntries = 0;
    // The loop runs on to the end of the archive even after the route is found, since a later
    // entry may still be a second route or have a refused name.
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // ARCHIVE_WARN still delivers a usable entry, so only worse results stop the read.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            error = QStringLiteral("the package is damaged: %1").arg(archiveError(reader.get()));
            return false;
        }
        // Every entry counts, directories and attachments too: the 1000th is accepted and the
        // 1001st refused.
        if (++entries > kMaxEntries) {
            error = QStringLiteral("the package has more than %1 entries").arg(kMaxEntries);
            return false;
        }
        const char* rawName = archive_entry_pathname_utf8(entry);
        if (rawName == nullptr) {
            rawName = archive_entry_pathname(entry);
        }
        // An entry without any name gets an empty one, which passes the name checks and is then
        // skipped as an attachment.
        const QString name = rawName != nullptr ? QString::fromUtf8(rawName) : QString();
        if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
            error = QStringLiteral("the package has an unsafe entry name \"%1\"").arg(name);
            return false;
        }
        // "Harbour.RTZ" qualifies, while "old/harbour.rtz" or a directory named "harbour.rtz"
        // counts as an attachment.
        const bool isRoute = archive_entry_filetype(entry) == AE_IFREG && !name.contains(QLatin1Char('/')) &&
                             name.endsWith(QLatin1String(".rtz"), Qt::CaseInsensitive);
        if (!isRoute) {
            if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) {
                error = QStringLiteral("the package is damaged: %1").arg(archiveError(reader.get()));
                return false;
            }
            continue;
        }
        // Tested before routeBaseName is overwritten, so the message can name both the new entry
        // and the earlier one.
        if (++routeEntries > 1) {
            error = QStringLiteral("the package has more than one route entry (\"%1\" and \"%2.rtz\")")
                        .arg(name, routeBaseName);
            return false;
        }
        // Drops the four characters of the extension: "harbour.rtz" has 11, leaving the 7 of
        // "harbour".
        routeBaseName = name.left(name.size() - 4);
        routeText.clear();
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (got == 0) {
                break;
            }
            if (got < 0) {
                error = QStringLiteral("the route entry \"%1\" cannot be read: %2").arg(name, archiveError(reader.get()));
                return false;
            }
            // Counts the bytes really inflated, not the size the entry declares, and does so
            // before appending, so routeText never grows past the limit. Exactly 16777216 bytes
            // still pass.
            if (routeText.size() + got > kMaxRouteBytes) {
                error = QStringLiteral("the route entry \"%1\" inflates beyond the limit of %2 bytes")
                            .arg(name)
                            .arg(kMaxRouteBytes);
                return false;
            }
            routeText.append(buffer, static_cast<int>(got));
        }
    }
    if (routeEntries == 0) {
        error = QStringLiteral("the package has no route entry (a .rtz file at its top level)");
        return false;
    }
    return true;
}

bool RtzpPackage::write(const QString& entryBaseName, const QByteArray& routeText, QByteArray& package, QString& error)
{
    package.clear();
    std::unique_ptr<archive, WriteCloser> writer(archive_write_new());
    if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_format_option(writer.get(), "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK ||
        archive_write_open(writer.get(), &package, nullptr, appendToBuffer, nullptr) != ARCHIVE_OK) {
        error = QStringLiteral("cannot start the package: %1").arg(archiveError(writer.get()));
        return false;
    }
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    const QByteArray name = (entryBaseName + QStringLiteral(".rtz")).toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), name.constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The entry's size has to be set before the header is written, as libarchive limits the
    // entry's data to it.
    archive_entry_set_size(entry.get(), routeText.size());
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    // The close writes the zip's central directory, without which the package is incomplete. It is
    // called here because the deleter would discard its result.
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), routeText.constData(), static_cast<size_t>(routeText.size())) !=
            static_cast<la_ssize_t>(routeText.size()) ||
        archive_write_close(writer.get()) != ARCHIVE_OK) {
        error = QStringLiteral("cannot write the package: %1").arg(archiveError(writer.get()));
        return false;
    }
    return true;
}

} // namespace platform
