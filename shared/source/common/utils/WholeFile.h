#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace velmora::ecs::utils {

// The one way the module and its stand-ins read and write their own files (settings, counters,
// lists, markers) under the configuration root.
//
// A file is read only when a regular file stands under its name: a symlink is never followed,
// a FIFO or a device is never opened in a way that could block or pour endless bytes, and at
// most a bound is read. A file is written whole or not at all: a temporary file beside it,
// unbuffered so that every write answers how much reached the disk, synced and renamed over
// the old one; a symlink in its place is moved aside first, never written through.
class WholeFile {
public:
    static constexpr qint64 kReadLimit = 16 * 1024 * 1024;

    enum class ReadResult {
        Read,       // bytes hold the whole file
        Missing,    // nothing under the name
        NotRegular, // a symlink, FIFO, device, socket or directory stands under the name
        TooLarge,   // a regular file longer than the bound
        Failed      // a regular file that cannot be opened or read (permissions, I/O)
    };

    // error names what stood there or why it could not be read, in words for a log line.
    static ReadResult read(const QString& path, QByteArray& bytes, QString& error, qint64 limit = kReadLimit);

    // What stands under the name when it is not a regular file ("a symlink", "a FIFO",
    // "a device", "a socket", "a directory"); empty for a regular file or nothing.
    static QString oddEntry(const QString& path);

    enum class WriteResult {
        Written,
        CannotOpen, // no temporary file could be made beside it (or a link in its place moved)
        Failed      // a write or the commit failed: the temporary file is gone
    };

    // Writes the file whole; on failure the reason is in error (and the system's error number
    // in `systemError`, where one is known) and the old file, if any, is as it was. The data is
    // synced before the rename, so that a medium refusing it late is a failure too.
    // A symlink found under the name is first moved aside as <name>.bad; `movedAside` then
    // gets a text for the WARNING the caller logs. `writer` stands in for the plain write
    // where a test needs to cut one short.
    using Writer = std::function<qint64(QIODevice&, const QByteArray&)>;
    static WriteResult write(const QString& path, const QByteArray& contents, QString& error,
                             QString* movedAside = nullptr, const Writer& writer = {}, int* systemError = nullptr);

    // Moves what stands under the name (a link itself, never its target) to <name>.bad; an
    // earlier <name>.bad goes first.
    static bool moveAside(const QString& path, QString& badPath, QString& error);
};

} // namespace velmora::ecs::utils
