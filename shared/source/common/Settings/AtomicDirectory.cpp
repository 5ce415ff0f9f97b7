#include "Settings/AtomicDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

namespace velmora::ecs::settings {

namespace {

constexpr QFileDevice::Permissions kDirectoryPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther;

struct Location {
    QString parent;
    QString name;
};

Location locate(const QString& target)
{
    const QFileInfo info(QDir::cleanPath(target));
    return {info.absolutePath(), info.fileName()};
}

// A free hidden name beside the target, for a directory that is about to go.
QString asideName(const Location& where, const char* purpose)
{
    QTemporaryDir probe(where.parent + QStringLiteral("/.") + where.name + QLatin1Char('.') +
                        QLatin1String(purpose) + QStringLiteral("-XXXXXX"));
    if (!probe.isValid()) {
        return {};
    }
    // Only the name is wanted: the directory goes, the rename makes it again.
    const QString path = probe.path();
    probe.remove();
    return path;
}

// Copies one file and has it on disk before the directory holding it is swapped in.
bool copyDurably(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray contents = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        return false;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

AtomicDirectory::Result AtomicDirectory::replace(const QString& target,
                                                 const std::function<bool(const QString&)>& fill)
{
    const Location where = locate(target);
    QTemporaryDir staging(where.parent + QStringLiteral("/.") + where.name + QStringLiteral(".staging-XXXXXX"));
    if (!staging.isValid()) {
        return Result::CreateFailed;
    }
    QFile::setPermissions(staging.path(), kDirectoryPermissions);
    if (!fill(staging.path() + QLatin1Char('/'))) {
        return Result::FillFailed;
    }

    const QString finalPath = where.parent + QLatin1Char('/') + where.name;
    QString oldPath;
    if (QFileInfo::exists(finalPath)) {
        oldPath = asideName(where, "old");
        if (oldPath.isEmpty() || !QDir().rename(finalPath, oldPath)) {
            return Result::SwapFailed;
        }
    }
    if (!QDir().rename(staging.path(), finalPath)) {
        if (!oldPath.isEmpty()) {
            QDir().rename(oldPath, finalPath);
        }
        return Result::SwapFailed;
    }
    staging.setAutoRemove(false);
    if (!oldPath.isEmpty()) {
        QDir(oldPath).removeRecursively();
    }
    return Result::Replaced;
}

bool AtomicDirectory::remove(const QString& target)
{
    const Location where = locate(target);
    const QString finalPath = where.parent + QLatin1Char('/') + where.name;
    if (!QFileInfo::exists(finalPath)) {
        return true;
    }
    const QString goingPath = asideName(where, "deleted");
    if (goingPath.isEmpty() || !QDir().rename(finalPath, goingPath)) {
        return false;
    }
    QDir(goingPath).removeRecursively();
    return true;
}

bool AtomicDirectory::copyTree(const QString& from, const QString& to, QString& failedSource)
{
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (isInterruptedSaveFile(file.fileName())) {
            continue;
        }
        const QString destination = QDir(to).filePath(file.fileName());
        if (!copyDurably(file.absoluteFilePath(), destination)) {
            failedSource = file.absoluteFilePath();
            return false;
        }
    }
    const QFileInfoList directories =
        QDir(from).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& directory : directories) {
        const QString destination = QDir(to).filePath(directory.fileName());
        if (!QDir().mkdir(destination)) {
            failedSource = directory.absoluteFilePath();
            return false;
        }
        QFile::setPermissions(destination, kDirectoryPermissions);
        if (!copyTree(directory.absoluteFilePath(), destination, failedSource)) {
            return false;
        }
    }
    return true;
}

bool AtomicDirectory::isInterruptedSaveFile(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.json\\.[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

} // namespace velmora::ecs::settings
