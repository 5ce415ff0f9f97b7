/*
 * Links the backup page to the backup engine: page actions go to the engine with the file path of
 * the chosen row, and the engine answers through signals. The status slots turn those answers into
 * the two progress flags and pass the status on to the page, while onBackupFound() parses archive
 * names and inserts rows in order. A new search empties the list before its results are delivered.
 */
#include "GUI/Settings/BackupModel.h"

#include <QTimeZone>

#include "GUI/GuiBase.h"
#include "GUI/Other/commonmodel.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "utils/SystemPaths.h"
#include "utils/ecsUtils.h"

#include <algorithm>

namespace velmora::ecs::gui {

namespace {

// Used when the GUI or its common model is missing and no format can be asked for.
const QString kBackupDefaultDateFormat = QStringLiteral("dd/MM/yyyy");
constexpr int kBackupRebootExitCode = 1;

// Looked up on each use instead of being stored, so callers must handle null, which they get while
// there is no application object or it has no engine.
Backup* backupEngine()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetBackup() : nullptr;
}

} // namespace

BackupModel::BackupModel(QObject* parent) : QAbstractListModel(parent) {}

// Returns false without connecting anything when there is no engine. The types are registered
// before the connections because queued delivery has to copy the arguments. A blocking queued
// connection holds the emitting thread until the slot returns, so those signals must come from a
// thread other than this object's; otherwise it would deadlock.
bool BackupModel::initialize()
{
    Backup* backup = backupEngine();
    if (backup == nullptr) {
        return false;
    }
    qRegisterMetaType<QFileInfo>("QFileInfo");
    qRegisterMetaType<velmora::ecs::Backup::BackupStatus>("velmora::ecs::Backup::BackupStatus");
    connect(backup, &Backup::backupStatusChanged, this, &BackupModel::onBackupStatusChanged,
            Qt::BlockingQueuedConnection);
    connect(backup, &Backup::restoreStatusChanged, this, &BackupModel::onRestoreStatusChanged);
    connect(backup, &Backup::exportStatusChanged, this, &BackupModel::onExportStatusChanged,
            Qt::BlockingQueuedConnection);
    connect(backup, &Backup::searchStatusChanged, this, &BackupModel::onSearchStatusChanged,
            Qt::BlockingQueuedConnection);
    connect(backup, &Backup::backupFound, this, &BackupModel::onBackupFound, Qt::BlockingQueuedConnection);
    return true;
}

int BackupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_backups.size());
}

// Converts only for display, the rows staying in UTC: an archive made at 10:30 UTC reads 12:30 at
// UTC+2, followed by the date.
QString BackupModel::creationText(const QDateTime& utc) const
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    const QString dateFormat =
        gui != nullptr && gui->m_commonModel != nullptr ? gui->m_commonModel->getDateFormat() : kBackupDefaultDateFormat;
    return utc.toLocalTime().toString(QStringLiteral("hh:mm ") + dateFormat);
}

QVariant BackupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const BackupStruct& row = m_backups[static_cast<size_t>(index.row())];
    switch (role) {
    case CreationTimeRole:
        return creationText(row.creationTime);
    case FileRole:
        return row.file;
    case VersionRole:
        return row.version;
    default:
        return {};
    }
}

QHash<int, QByteArray> BackupModel::roleNames() const
{
    return {{CreationTimeRole, "CreationTimeRole"}, {FileRole, "FileRole"}, {VersionRole, "VersionRole"}};
}

// Emits only on a real change, so repeated statuses do not make the page's bindings run again.
void BackupModel::setInProgress(bool value)
{
    if (m_inProgress != value) {
        m_inProgress = value;
        emit inProgressChanged();
    }
}

void BackupModel::setSearchInProgress(bool value)
{
    if (m_searchInProgress != value) {
        m_searchInProgress = value;
        emit searchInProgressChanged();
    }
}

// The progress flag is not set here; it rises when the engine reports Started.
void BackupModel::makeBackup()
{
    if (Backup* backup = backupEngine()) {
        backup->makeBackup({Backup::Charts, Backup::Configuration, Backup::RoutesDatabase, Backup::UserCharts});
    }
}

void BackupModel::restoreBackup(int index)
{
    Backup* backup = backupEngine();
    if (backup == nullptr || index < 0 || index >= rowCount()) {
        return;
    }
    backup->restoreBackup(m_backups[static_cast<size_t>(index)].file);
}

// The row goes only after the engine has deleted the file, so a failure leaves the list unchanged.
// The change is announced as a full reset, so views drop their selection.
bool BackupModel::deleteBackup(int index)
{
    Backup* backup = backupEngine();
    if (backup == nullptr || index < 0 || index >= rowCount()) {
        return false;
    }
    if (!backup->deleteBackup(m_backups[static_cast<size_t>(index)].file)) {
        return false;
    }
    beginResetModel();
    m_backups.erase(m_backups.begin() + index);
    endResetModel();
    return true;
}

bool BackupModel::exportBackup(int index, const QString& path)
{
    Backup* backup = backupEngine();
    if (backup == nullptr || index < 0 || index >= rowCount()) {
        return false;
    }
    // A medium pulled out since it was chosen leaves its bare mount folder on the system disk.
    if (path.startsWith(systemPath(QStringLiteral("/media")) + "/") && !ecsUtils::isAvailableFlash(path)) {
        return false;
    }
    if (!backup->exportBackup(m_backups[static_cast<size_t>(index)].file, path)) {
        return false;
    }
    // Set here because onExportStatusChanged() ignores Started. The final status is queued to this
    // object's thread, so for a call from that thread it cannot clear the flag before this line
    // sets it.
    setInProgress(true);
    return true;
}

QStringList BackupModel::getExportMedia() const
{
    return ecsUtils::getAvaliableFlashes();
}

bool BackupModel::startSearchBackupOnMedia()
{
    Backup* backup = backupEngine();
    // A refused search returns before the list is cleared, so the page keeps its old rows.
    // Archives found by an accepted one are queued to this thread and arrive after the clearing
    // below.
    if (backup == nullptr || !backup->startSearchBackup()) {
        return false;
    }
    beginResetModel();
    m_backups.clear();
    endResetModel();
    setSearchInProgress(true);
    return true;
}

// Only asks the engine to stop; searchInProgress falls when the engine reports a status other than
// Started.
void BackupModel::stopSearchBackupOnMedia()
{
    if (Backup* backup = backupEngine()) {
        backup->stopSearchBackup();
    }
}

void BackupModel::onBackupStatusChanged(Backup::BackupStatus status)
{
    setInProgress(status == Backup::Started);
    emit backupStatusChangedSignal(status);
}

// A finished restore asks the application to exit through an event that carries the exit code,
// then still passes the status to the page. Other statuses only update the flag and are passed on.
void BackupModel::onRestoreStatusChanged(Backup::BackupStatus status)
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return;
    }
    setInProgress(status == Backup::Started);
    if (status == Backup::Finished) {
        if (auto dispatcher = app->getEventDispatcher()) {
            dispatcher->sendEvent(event_dispatch::ExitRequest, std::any(kBackupRebootExitCode),
                                  event_dispatch::EventIdentity::now(std::string()));
        }
    }
    emit restoreStatusChangedSignal(status);
}

void BackupModel::onExportStatusChanged(Backup::BackupStatus status)
{
    if (status == Backup::Started) {
        return;
    }
    setInProgress(false);
    emit exportStatusChangedSignal(status);
}

void BackupModel::onSearchStatusChanged(Backup::BackupStatus status)
{
    if (status == Backup::Started) {
        return;
    }
    setSearchInProgress(false);
    emit searchStatusChangedSignal(status);
}

// Accepts names of the form time_version.tar, the time written as hhmmss-ddMMyyyy, and silently
// skips others. A version of 3 is taken; 0, a non-numeric version or an extra underscore drops the
// file.
void BackupModel::onBackupFound(QFileInfo backup)
{
    QString name = backup.fileName();
    name.remove(QStringLiteral(".tar"));
    const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        return;
    }
    // The name carries UTC; the page shows local time.
    QDateTime time = QDateTime::fromString(parts.at(0), QStringLiteral("hhmmss-ddMMyyyy"));
    if (!time.isValid()) {
        return;
    }
    // Relabels the parsed time as UTC without shifting it: 14:30 stays 14:30. A conversion would
    // move it by the local offset.
    time.setTimeSpec(Qt::UTC);
    bool ok = false;
    const int version = parts.at(1).toInt(&ok);
    if (!ok || version == 0) {
        return;
    }
    // Finds the first strictly older row, which keeps the newest first: with rows at 12:00 and
    // 09:00, an archive from 10:00 becomes row 1. Equal times go after those present, and the
    // oldest goes to the end.
    auto at = std::find_if(m_backups.begin(), m_backups.end(),
                           [&time](const BackupStruct& row) { return row.creationTime < time; });
    const int row = static_cast<int>(at - m_backups.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_backups.insert(at, BackupStruct{backup.absoluteFilePath(), version, time});
    endInsertRows();
}

} // namespace velmora::ecs::gui
