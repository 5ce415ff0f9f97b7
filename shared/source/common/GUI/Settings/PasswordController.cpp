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
    return QString::fromStdString(root->getAppPaths()[3]) + QLatin1Char('/') + hashFile;
}

bool PasswordController::writeHashFile(const QString& path, const QString& password,
                                       const utils::WholeFile::Writer& writer)
{
    const QByteArray digest = passwordHash(password);
    // A short or failed write must not replace the old file: with a digest that matches no
    // password the administrator could never change it again.
    QString error;
    QString movedAside;
    const bool written =
        utils::WholeFile::write(path, digest, error, &movedAside, writer) == utils::WholeFile::WriteResult::Written;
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
    return stored == passwordHash(passValue) ? 1 : 0;
}

} // namespace velmora::ecs::gui
