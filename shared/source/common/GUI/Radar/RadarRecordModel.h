#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::gui {

// The radar recordings of the console's data directory: the radar module records the picture
// of the current radar into "*.db" files there when asked by event, and this model lists them,
// keeps a selection, deletes the selected ones and copies them to a removable medium.
//
// GUI thread only, except the two answers of the radar module, which may come from the
// dispatcher's thread and are re-posted. An export runs on a thread of its own over copies of
// the directory and the selection, reports back by queued calls, and is waited for before the
// model goes.
class RadarRecordModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording WRITE setIsRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool refreshWhenRecording READ refreshWhenRecording WRITE setRefreshWhenRecording NOTIFY
                   refreshWhenRecordingChanged)
    Q_PROPERTY(bool allSelected READ allSelected WRITE setAllSelected NOTIFY allSelectedChanged)
    Q_PROPERTY(bool isExporting READ isExporting WRITE setIsExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    enum Roles { NameRole = Qt::UserRole + 1, SizeRole, SelectedRole };

    static const QString kExportFolder;
    static constexpr int kRefreshIntervalMs = 1000;

    // Without a time source the system's clock drives the size refresh.
    explicit RadarRecordModel(QObject* parent = nullptr, utils::TimeSource* time = nullptr);
    ~RadarRecordModel() override;

    void initialize() {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isRecording() const { return m_isRecording; }
    bool refreshWhenRecording() const { return m_refreshWhenRecording; }
    bool allSelected() const { return m_allSelected; }
    bool isExporting() const { return m_isExporting; }
    bool isSelected() const { return m_isSelected; }
    QString recordsDirectory() const { return m_recordsDir; }
    QStringList selection() const { return m_selection; }

    void setIsRecording(bool recording);
    void setRefreshWhenRecording(bool refresh);
    void setAllSelected(bool all);
    void setIsExporting(bool exporting);
    void setIsSelected(bool selected);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void startRecord(bool compression);
    Q_INVOKABLE void stopRecord();
    Q_INVOKABLE void setSelection(int index, bool selection);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deleteSelectedRecords();
    Q_INVOKABLE void exportSelected(QString media);

    // The radar module's answers (events 73 and 75); callable from any thread.
    void recordingStarted(const std::string& file);
    void recordingStopped();

signals:
    void isRecordingChanged(bool isRecording);
    void refreshWhenRecordingChanged(bool refreshWhenRecording);
    void allSelectedChanged(bool allSelected);
    void isExportingChanged(bool isExporting);
    void isSelectedChanged(bool isSelected);
    void exportProcessChanged(QString text);

private:
    struct Export {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void onRefreshTimer();
    void updateSelectionFlags();
    void reapExports();
    // Runs on the export thread and gives the message for the user; touches nothing of the
    // model but the export lock.
    QString runExport(QString recordsDir, QStringList names, QString media);
    // From the export thread, after its run is marked done.
    void reportFromExport(const QString& text);

    QString m_recordsDir;
    QStringList m_files;
    QStringList m_selection;
    QString m_recordingFile;
    bool m_isRecording = false;
    bool m_refreshWhenRecording = false;
    bool m_allSelected = false;
    bool m_isExporting = false;
    bool m_isSelected = false;
    std::unique_ptr<utils::Timer> m_refreshTimer;
    std::mutex m_exportMutex;
    std::list<Export> m_exports;
};

} // namespace velmora::ecs::gui
