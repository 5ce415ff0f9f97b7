/*
 * Lets a page list backup archives and run the engine's actions by row number. initialize() has to
 * succeed first, as it connects the engine's signals to the public slots; these change the rows
 * and flags and emit the matching signals for the page. A row number is a position in m_backups,
 * so it is good only until the list changes: a newer archive found during a search moves older
 * rows down.
 */
#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <vector>

#include "Backup/Backup.h"

namespace velmora::ecs::gui {

// The list behind the "Backup" settings page: the archives found by a search or made since the
// start, newest first, and the page's make, restore, delete, export and search actions on the
// backup engine.
class BackupModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool inProgress READ inProgress WRITE setInProgress NOTIFY inProgressChanged)
    Q_PROPERTY(bool searchInProgress READ searchInProgress WRITE setSearchInProgress NOTIFY searchInProgressChanged)
public:
    // Numbered above Qt::UserRole to stay clear of Qt's built-in roles.
    enum Roles { CreationTimeRole = Qt::UserRole + 1, FileRole, VersionRole };

    // Filled by onBackupFound() with the absolute path, which the engine calls take, and a version
    // that is never 0 there.
    struct BackupStruct {
        QString file;
        int version = 0;
        QDateTime creationTime; // UTC, as the name carries it
    };

    explicit BackupModel(QObject* parent = nullptr);

    bool initialize();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool inProgress() const { return m_inProgress; }
    void setInProgress(bool value);
    bool searchInProgress() const { return m_searchInProgress; }
    void setSearchInProgress(bool value);

    Q_INVOKABLE void makeBackup();
    Q_INVOKABLE void restoreBackup(int index);
    Q_INVOKABLE bool deleteBackup(int index);
    Q_INVOKABLE bool exportBackup(int index, const QString& path);
    Q_INVOKABLE QStringList getExportMedia() const;
    Q_INVOKABLE bool startSearchBackupOnMedia();
    Q_INVOKABLE void stopSearchBackupOnMedia();

public slots:
    void onBackupStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void onRestoreStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void onExportStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void onSearchStatusChanged(velmora::ecs::Backup::BackupStatus status);
    void onBackupFound(QFileInfo backup);

signals:
    void inProgressChanged();
    void searchInProgressChanged();
    // The status signals carry the engine's enum value as a plain int.
    void backupStatusChangedSignal(int status);
    void restoreStatusChangedSignal(int status);
    void exportStatusChangedSignal(int status);
    void searchStatusChangedSignal(int status);

private:
    QString creationText(const QDateTime& utc) const;

    // Kept newest first by creation time; insertions must preserve this, since the search for the
    // place relies on it.
    std::vector<BackupStruct> m_backups;
    bool m_inProgress = false;
    bool m_searchInProgress = false;
};

} // namespace velmora::ecs::gui
