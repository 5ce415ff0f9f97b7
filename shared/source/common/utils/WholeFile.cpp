/*
 * Reads and replaces whole files by name, using lstat to see what stands there before going on.
 * read() checks the name, opens it, checks the opened descriptor again and collects the bytes up
 * to a limit. write() has moveAside() clear a symlink away, then fills a QSaveFile, syncs it and
 * commits it. Failures come back as a result value with an error text, and the helpers at the top
 * turn file modes and errno values into such texts.
 */
#include "utils/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::ecs::utils {

namespace {

// An empty result stands for a regular file, which is how oddEntry() reports that nothing is odd.
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode)) {
        return QStringLiteral("a symlink");
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a directory");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return S_ISREG(mode) ? QString() : QStringLiteral("an entry that is not a file");
}

QString oddText(const QString& path, mode_t mode)
{
    QString text = kindOf(mode) + QStringLiteral(" is in its place");
    if (S_ISLNK(mode)) {
        text += QStringLiteral(" (to ") + QFileInfo(path).symLinkTarget() + QLatin1Char(')');
    }
    return text;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString WholeFile::oddEntry(const QString& path)
{
    struct stat status {};
    // lstat describes a link itself, not its target. When it fails for whatever reason, the answer
    // is the same empty string as for a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return kindOf(status.st_mode);
}

WholeFile::ReadResult WholeFile::read(const QString& path, QByteArray& bytes, QString& error, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        // Only a name that does not exist counts as Missing; a directory on the way that may not
        // be searched, for example, gives Failed.
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        error = errnoText(errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        error = oddText(path, status.st_mode);
        return ReadResult::NotRegular;
    }
    // The name may change between the look and the open: the open itself refuses a link, and
    // never waits for a writer on a FIFO; what it opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // With O_NOFOLLOW, open fails with ELOOP on a link in the last place of the path, so a
        // link that appeared after the lstat is still reported as NotRegular.
        if (errno == ELOOP) {
            error = QStringLiteral("a symlink is in its place");
            return ReadResult::NotRegular;
        }
        error = errnoText(errno);
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = oddText(path, status.st_mode);
        ::close(fd);
        return ReadResult::NotRegular;
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal came before any data was read, so trying again loses nothing.
            if (errno == EINTR) {
                continue;
            }
            error = errnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        // Checked before appending, so content never outgrows the limit. With a limit of 100000, a
        // first 65536 bytes are kept, and 40000 more would make 105536 and are refused; a file of
        // exactly the limit passes.
        if (content.size() + got > limit) {
            ::close(fd);
            error = QStringLiteral("longer than %1 bytes").arg(limit);
            return ReadResult::TooLarge;
        }
        content.append(buffer, static_cast<int>(got));
    }
    ::close(fd);
    // The caller's bytes are set only here, so the other results leave them untouched.
    bytes = content;
    return ReadResult::Read;
}

bool WholeFile::moveAside(const QString& path, QString& badPath, QString& error)
{
    badPath = path + QStringLiteral(".bad");
    const QByteArray bad = QFile::encodeName(badPath);
    struct stat status {};
    if (::lstat(bad.constData(), &status) == 0) {
        // rename cannot replace a directory with a file or link, so an earlier directory goes
        // first with all it holds; unlink removes a link without touching its target.
        const bool cleared = S_ISDIR(status.st_mode) ? QDir(badPath).removeRecursively()
                                                     : ::unlink(bad.constData()) == 0;
        if (!cleared) {
            error = QStringLiteral("cannot remove the earlier ") + badPath;
            return false;
        }
    }
    if (::rename(QFile::encodeName(path).constData(), bad.constData()) != 0) {
        error = QStringLiteral("cannot move it aside as ") + badPath + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    return true;
}

WholeFile::WriteResult WholeFile::write(const QString& path, const QByteArray& contents, QString& error,
                                        QString* movedAside, const Writer& writer, int* systemError)
{
    const auto fail = [&](WriteResult result, int number) {
        if (systemError != nullptr) {
            *systemError = number;
        }
        return result;
    };
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // Read before the move, since afterwards the link no longer stands under path.
        const QString target = QFileInfo(path).symLinkTarget();
        QString badPath;
        if (!moveAside(path, badPath, error)) {
            error = QStringLiteral("a symlink is in its place and ") + error;
            return fail(WriteResult::CannotOpen, errno);
        }
        if (movedAside != nullptr) {
            *movedAside = path + QStringLiteral(" was a symlink (to ") + target +
                          QStringLiteral("), not written through: moved aside as ") + badPath;
        }
    }
    QSaveFile file(path);
    // A file written in place could be left half-written; never fall back to it.
    file.setDirectWriteFallback(false);
    // Cleared so that a failure in which nothing sets errno reports 0 instead of a leftover
    // number.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return fail(WriteResult::CannotOpen, errno);
    }
    errno = 0;
    const qint64 written = writer ? writer(file, contents) : file.write(contents);
    // A short count and an error's -1 both differ from the size: 40 of 100 bytes written is a
    // failure.
    if (written != contents.size()) {
        // Saved at once, because the calls below may change errno.
        const int number = errno;
        error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the write was cut short");
        // The temporary file is given up, and the file under path keeps its old contents.
        file.cancelWriting();
        return fail(WriteResult::Failed, number);
    }
    // A medium may take the data and refuse it only when it has to keep it.
    if (::fsync(file.handle()) != 0) {
        const int number = errno;
        error = QStringLiteral("the data cannot be kept: ") + errnoText(number);
        file.cancelWriting();
        return fail(WriteResult::Failed, number);
    }
    errno = 0;
    // Only the commit gives the new contents the name, which is why the sync has to come before
    // it.
    if (!file.commit()) {
        error = file.errorString();
        return fail(WriteResult::Failed, errno);
    }
    return WriteResult::Written;
}

} // namespace velmora::ecs::utils
