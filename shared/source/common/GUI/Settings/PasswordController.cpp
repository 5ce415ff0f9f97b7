#include "GUI/Settings/PasswordController.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::gui {

const QString PasswordController::kDefaultPassword = QStringLiteral("Tuvrek=5");
const QString PasswordController::kHashFileName = QStringLiteral(".settingsHash");

namespace {

// The digest is as good as the password to whoever can read it: the file is its owner's only.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool PasswordController::isAcceptableFileName(const QString& hashFile)
{
    // The name comes from QML; it must name a file in the password directory and nothing
    // outside it, nor a hidden file other than the password file itself.
    if (hashFile.isEmpty() || hashFile.contains(QLatin1Char('/')) || hashFile.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : hashFile) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return !hashFile.startsWith(QLatin1Char('.')) || hashFile == kHashFileName;
}

PasswordController::PasswordController(QObject* parent) : QObject(parent) {}

QByteArray PasswordController::passwordHash(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8().toBase64(), QCryptographicHash::Sha256);
}

QString PasswordController::hashFilePath(const QString& hashFile)
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return {};
    }
    if (!isAcceptableFileName(hashFile)) {
        // The name itself is left out: it may hold control characters.
        ECS_LOG(ERROR) << "refused password file name";
        return {};
    }
    return QString::fromStdString(root->getAppPaths()[3]) + QLatin1Char('/') + hashFile;
}

bool PasswordController::writeHashFile(const QString& path, const QString& password,
                                       const utils::WholeFile::Writer& writer)
{
    const QByteArray digest = passwordHash(password);
    // A short or failed write must not replace the old file: with a digest that matches no
    // password the administrator could never change it again.
    // The temporary file becomes the password file, so it gets the final mode before the
    // digest is in it; an old file readable by others is replaced by an owner-only one.
    const utils::WholeFile::Writer ownerOnly = [&writer](QIODevice& device, const QByteArray& bytes) -> qint64 {
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (file == nullptr || !file->setPermissions(kOwnerOnly)) {
            return -1;
        }
        return writer ? writer(device, bytes) : device.write(bytes);
    };
    QString error;
    QString movedAside;
    const bool written =
        utils::WholeFile::write(path, digest, error, &movedAside, ownerOnly) == utils::WholeFile::WriteResult::Written;
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    if (!written) {
        ECS_LOG(ERROR) << "cannot write " << path.toStdString() << ": " << error.toStdString();
    }
    return written;
}

bool PasswordController::passwordChange(QString hashFile, QString passValue)
{
    const QString path = hashFilePath(hashFile);
    if (path.isEmpty()) {
        return false;
    }
    return writeHashFile(path, passValue);
}

int PasswordController::passwordCheck(QString hashFile, QString passValue)
{
    return check(hashFile, passValue, true);
}

int PasswordController::check(const QString& hashFile, const QString& passValue, bool mayCreate)
{
    const QString path = hashFilePath(hashFile);
    if (path.isEmpty()) {
        return -1;
    }
    QByteArray stored;
    QString error;
    const utils::WholeFile::ReadResult read = utils::WholeFile::read(path, stored, error);
    if (read == utils::WholeFile::ReadResult::Missing) {
        // A fresh console: the default password is stored, then checked once more. A file
        // that still cannot be read after that gives up instead of trying again.
        if (!mayCreate || !passwordChange(hashFile, kDefaultPassword)) {
            return -1;
        }
        return check(hashFile, passValue, false);
    }
    if (read != utils::WholeFile::ReadResult::Read) {
        ECS_LOG(ERROR) << "cannot read " << path.toStdString() << ": " << error.toStdString();
        return -1;
    }
    // A file left readable by others by an earlier version is closed to them.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    if ((QFile::permissions(path) & kOthers) != 0) {
        QFile::setPermissions(path, kOwnerOnly);
    }
    return stored == passwordHash(passValue) ? 1 : 0;
}

} // namespace velmora::ecs::gui
