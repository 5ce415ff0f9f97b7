/*
 * Replaces a whole directory so that after a crash either the old or the new content can still be
 * found. replace() fills a hidden sibling, syncs it, marks it complete and renames it into place;
 * the sibling's name records its target and its role. After an interruption recover() has to run
 * before removeLeftovers(): the first installs a surviving copy where the target is missing, the
 * second deletes the siblings that remain. Siblings sit in the target's parent so that a rename
 * can move them.
 */
#include "Settings/AtomicDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "logger/Log.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::settings {

namespace {

// Mode 0755. QTemporaryDir creates its directory for the owner alone, so the mode is widened
// before that directory becomes the target.
constexpr QFileDevice::Permissions kDirectoryPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther;

// Written into a staging directory once everything in it is on disk; a staging directory
// without it may be half filled.
const QString kCompleteMarker = QStringLiteral(".complete");

// These words end up in names on disk and are repeated in the pattern of parseLeftover(), so both
// have to change together.
const char* const kStaging = "staging";
const char* const kOld = "old";
const char* const kDeleted = "deleted";

std::atomic<AtomicDirectory::StepObserver> g_stepObserver{nullptr};

// The observer runs on the calling thread, so the replacement does not go on until it returns.
void reached(const char* step)
{
    if (const AtomicDirectory::StepObserver observer = g_stepObserver.load()) {
        observer(step);
    }
}

struct Location {
    QString parent;
    QString name;
    QString path() const { return parent + QLatin1Char('/') + name; }
};

// cleanPath() drops a trailing slash, without which fileName() would be empty: "/data/charts/"
// gives parent "/data" and name "charts".
Location locate(const QString& target)
{
    const QFileInfo info(QDir::cleanPath(target));
    return {info.absolutePath(), info.fileName()};
}

// For "charts" in "/data" and the purpose "old" this gives "/data/.charts.old-XXXXXX";
// QTemporaryDir replaces the six X's with random characters.
QString leftoverTemplate(const Location& where, const char* purpose)
{
    return where.parent + QStringLiteral("/.") + where.name + QLatin1Char('.') + QLatin1String(purpose) +
           QStringLiteral("-XXXXXX");
}

// A free hidden name beside the target, for a directory that is about to go.
QString asideName(const Location& where, const char* purpose)
{
    QTemporaryDir probe(leftoverTemplate(where, purpose));
    if (!probe.isValid()) {
        return {};
    }
    // Only the name is wanted: the directory goes, the rename makes it again.
    const QString path = probe.path();
    probe.remove();
    return path;
}

// What a leftover sibling is: the directory it belonged to and how it was left.
struct Leftover {
    QString path;
    QString target;
    QString kind;
};

// ".charts.old-aB3dEf" gives the target "charts" and the kind "old". The first group may hold dots
// itself, so a target named "a.b" is also read back whole.
bool parseLeftover(const QFileInfo& entry, Leftover& leftover)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.(staging|old|deleted)-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = pattern.match(entry.fileName());
    if (!match.hasMatch()) {
        return false;
    }
    leftover = {entry.absoluteFilePath(), match.captured(1), match.captured(2)};
    return true;
}

QList<Leftover> leftoversIn(const QString& parent)
{
    QList<Leftover> found;
    // Hidden is needed because each sibling's name starts with a dot. Links are left out, so only
    // real directories are ever recovered or deleted.
    const QFileInfoList entries =
        QDir(parent).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        Leftover leftover;
        if (parseLeftover(entry, leftover)) {
            found.append(leftover);
        }
    }
    return found;
}

// For a directory, fsync makes the names in it durable, which syncing the files alone does not. A
// read-only descriptor is enough for that.
bool syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Every directory below and including `path` on disk, so that the names in them survive a
// power cut (the files are synced as they are written).
bool syncTree(const QString& path)
{
    // Skipping links keeps the walk inside the tree and free of loops.
    const QFileInfoList directories =
        QDir(path).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& directory : directories) {
        if (!syncTree(directory.absoluteFilePath())) {
            return false;
        }
    }
    return syncPath(path, true);
}

// The directory is synced after the marker is written; otherwise a power cut could lose the
// marker's name and a finished copy would be discarded as half filled.
bool writeMarker(const QString& directory)
{
    QString error;
    return utils::WholeFile::write(directory + QLatin1Char('/') + kCompleteMarker, QByteArrayLiteral("complete\n"),
                                   error) == utils::WholeFile::WriteResult::Written &&
           syncPath(directory, true);
}

bool hasMarker(const QString& directory)
{
    return QFileInfo(directory + QLatin1Char('/') + kCompleteMarker).isFile();
}

void removeMarker(const QString& directory)
{
    // Syncs only if a marker was really removed, so calling this on an unmarked directory costs no
    // disk flush.
    if (QFile::remove(directory + QLatin1Char('/') + kCompleteMarker)) {
        syncPath(directory, true);
    }
}

// Deletes a directory that will never be installed. Its marker goes first, so that a removal
// cut short never leaves a half-removed directory that looks complete.
void discard(const QString& path)
{
    removeMarker(path);
    QDir(path).removeRecursively();
}

// Copies one file and has it on disk before the directory holding it is swapped in.
bool copyDurably(const QString& source, const QString& destination)
{
    QByteArray contents;
    QString error;
    if (utils::WholeFile::read(source, contents, error) != utils::WholeFile::ReadResult::Read) {
        return false;
    }
    return utils::WholeFile::write(destination, contents, error) == utils::WholeFile::WriteResult::Written;
}

bool copyFilesOf(const QString& from, const QString& to, QString& failedSource)
{
    // Without the Hidden flag dot files are not listed, so a completion marker in the source is
    // not carried into the copy.
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (AtomicDirectory::isInterruptedSaveFile(file.fileName())) {
            continue;
        }
        const QString destination = QDir(to).filePath(file.fileName());
        if (!copyDurably(file.absoluteFilePath(), destination)) {
            failedSource = file.absoluteFilePath();
            return false;
        }
        reached("file copied");
    }
    return true;
}

} // namespace

void AtomicDirectory::setStepObserver(StepObserver observer)
{
    g_stepObserver.store(observer);
}

// `fill` gets the staging path with a trailing slash and returns false to give up. On each failure
// before the swap the QTemporaryDir destructor deletes the staging copy and the target stays as it
// was.
AtomicDirectory::Result AtomicDirectory::replace(const QString& target,
                                                 const std::function<bool(const QString&)>& fill)
{
    const Location where = locate(target);
    QTemporaryDir staging(leftoverTemplate(where, kStaging));
    if (!staging.isValid()) {
        return Result::CreateFailed;
    }
    QFile::setPermissions(staging.path(), kDirectoryPermissions);
    reached("staging created");
    if (!fill(staging.path() + QLatin1Char('/'))) {
        return Result::FillFailed;
    }
    reached("staging filled");
    // The order matters: the marker vouches for the content, so all of the content has to be on
    // disk before the marker is.
    if (!syncTree(staging.path()) || !writeMarker(staging.path())) {
        return Result::FillFailed;
    }
    reached("marker written");

    const QString finalPath = where.path();
    const QByteArray stagingName = QFile::encodeName(staging.path());
    const QByteArray finalName = QFile::encodeName(finalPath);
    // The directory that goes once the new one is in: after an exchange the old content
    // sits under the staging name.
    QString goingPath;
    if (!QFileInfo::exists(finalPath)) {
        if (::rename(stagingName.constData(), finalName.constData()) != 0) {
            return Result::SwapFailed;
        }
        staging.setAutoRemove(false);
    } else if (::renameat2(AT_FDCWD, stagingName.constData(), AT_FDCWD, finalName.constData(), RENAME_EXCHANGE) ==
               0) {
        // The staging path now names the old content. Automatic removal is switched off because
        // discard() deletes it below, marker first.
        goingPath = staging.path();
        staging.setAutoRemove(false);
    } else if (errno == EINVAL || errno == ENOSYS) {
        // The file system cannot exchange: the old directory is moved aside first. A crash
        // between the two renames leaves the marked staging copy, which the next start
        // installs.
        goingPath = asideName(where, kOld);
        if (goingPath.isEmpty() || ::rename(finalName.constData(), QFile::encodeName(goingPath).constData()) != 0) {
            return Result::SwapFailed;
        }
        reached("moved aside");
        // If the new directory cannot take the name, the old one is moved back and the staging
        // copy goes when the function returns.
        if (::rename(stagingName.constData(), finalName.constData()) != 0) {
            ::rename(QFile::encodeName(goingPath).constData(), finalName.constData());
            return Result::SwapFailed;
        }
        staging.setAutoRemove(false);
    } else {
        return Result::SwapFailed;
    }
    // Makes the swap durable before the old copy is deleted; otherwise a power cut could keep the
    // deletion but lose the swap.
    syncPath(where.parent, true);
    reached("swapped");

    // The marker stays until the swap is on disk. Were it removed earlier, a power cut that undid
    // the rename would leave an unmarked staging copy, which recover() throws away.
    removeMarker(finalPath);
    reached("marker removed");
    if (!goingPath.isEmpty()) {
        discard(goingPath);
        reached("old copy removed");
    }
    return Result::Replaced;
}

// The rename takes the target away in one step, so a deletion cut short is never seen under the
// real name. What is left is a "deleted" sibling, which recover() ignores and removeLeftovers()
// clears. True means that the name is free, also when nothing was there.
bool AtomicDirectory::remove(const QString& target)
{
    const Location where = locate(target);
    const QString finalPath = where.path();
    if (!QFileInfo::exists(finalPath)) {
        return true;
    }
    const QString goingPath = asideName(where, kDeleted);
    if (goingPath.isEmpty() || !QDir().rename(finalPath, goingPath)) {
        return false;
    }
    discard(goingPath);
    return true;
}

// `to` has to exist already, while the subdirectories must not, since mkdir() fails on an existing
// one. The first failure ends the copy and puts the source path concerned in `failedSource`; what
// was copied up to then stays in `to`.
bool AtomicDirectory::copyTree(const QString& from, const QString& to, QString& failedSource)
{
    if (!copyFilesOf(from, to, failedSource)) {
        return false;
    }
    const QFileInfoList directories =
        QDir(from).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& directory : directories) {
        const QString destination = QDir(to).filePath(directory.fileName());
        if (!QDir().mkdir(destination)) {
            failedSource = directory.absoluteFilePath();
            return false;
        }
        // The mode given by mkdir() depends on the process umask, so it is set explicitly.
        QFile::setPermissions(destination, kDirectoryPermissions);
        if (!copyTree(directory.absoluteFilePath(), destination, failedSource)) {
            return false;
        }
    }
    return true;
}

// Exactly six letters or digits have to follow ".json.": "ports.json.aB3dEf" matches, "ports.json"
// and "ports.json.bak" do not.
bool AtomicDirectory::isInterruptedSaveFile(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.json\\.[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

// Works in two passes: the first picks the newest marked staging copy and the newest old copy for
// each target, the second installs one of them where the target is missing. With "charts" gone, a
// marked ".charts.staging-aaaaaa" wins over ".charts.old-bbbbbb", which stays for
// removeLeftovers(). Returns the names of the targets restored.
QStringList AtomicDirectory::recover(const QString& parent)
{
    struct Candidates {
        QString completed;
        QDateTime completedAt;
        QString previous;
        QDateTime previousAt;
    };
    QMap<QString, Candidates> byTarget;
    for (const Leftover& leftover : leftoversIn(parent)) {
        if (leftover.kind == QLatin1String(kStaging)) {
            if (!hasMarker(leftover.path)) {
                ECS_LOG(WARNING) << "Deleted " << leftover.path.toStdString()
                                 << ", left unmarked by an interrupted replacement";
                discard(leftover.path);
                continue;
            }
            // The marker is written last, so its time tells when the copy was finished.
            const QDateTime at = QFileInfo(leftover.path + QLatin1Char('/') + kCompleteMarker).lastModified();
            Candidates& candidates = byTarget[leftover.target];
            if (candidates.completed.isEmpty() || at > candidates.completedAt) {
                candidates.completed = leftover.path;
                candidates.completedAt = at;
            }
        } else if (leftover.kind == QLatin1String(kOld)) {
            const QDateTime at = QFileInfo(leftover.path).lastModified();
            Candidates& candidates = byTarget[leftover.target];
            if (candidates.previous.isEmpty() || at > candidates.previousAt) {
                candidates.previous = leftover.path;
                candidates.previousAt = at;
            }
        }
    }

    QStringList recovered;
    for (auto it = byTarget.constBegin(); it != byTarget.constEnd(); ++it) {
        const Location where{QDir::cleanPath(QFileInfo(parent).absoluteFilePath()), it.key()};
        const QString targetPath = where.path();
        // exists() follows links and is false for a dangling one, hence the second test. A name
        // that is taken in either way is left alone.
        if (QFileInfo::exists(targetPath) || QFileInfo(targetPath).isSymLink()) {
            continue;
        }
        const bool completed = !it->completed.isEmpty();
        // One of the two paths is always set, because an entry is created only when a candidate is
        // stored in it.
        const QString source = completed ? it->completed : it->previous;
        if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(targetPath).constData()) != 0) {
            ECS_LOG(ERROR) << "Cannot recover " << targetPath.toStdString() << " from " << source.toStdString()
                           << ": " << std::strerror(errno);
            continue;
        }
        syncPath(where.parent, true);
        removeMarker(targetPath);
        ECS_LOG(WARNING) << "Recovered " << targetPath.toStdString() << " after an interrupted replacement, from "
                         << (completed ? "its completed new copy " : "its previous copy ") << source.toStdString();
        recovered.append(it.key());
    }
    return recovered;
}

// Deletes siblings of every kind, marked or not, and so would destroy a copy that recover() has
// yet to install.
void AtomicDirectory::removeLeftovers(const QString& parent)
{
    for (const Leftover& leftover : leftoversIn(parent)) {
        discard(leftover.path);
    }
    // A crash right after a swap leaves the marker in the installed directory.
    const QFileInfoList directories = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& directory : directories) {
        removeMarker(directory.absoluteFilePath());
    }
}

} // namespace velmora::ecs::settings
