#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "utils/PoolTasks.h"

class QQmlContext;
class QThread;

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::gui {

class ManualUpdatesDatasetTableModel;
class ManualUpdatesObjectEditorModel;
class ManualUpdatesHistoryTreeModel;
class UserChartImportSearcher;

// The root of manual updates and the user chart: owns the models behind their pages and
// publishes them, removes manual updates older than about three months every six hours, and
// carries the user chart to and from removable media. GUI thread; the purge runs on the
// global pool and is waited for before the controller goes.
class ManualUpdates : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList importUserChartPathes READ importUserChartPathes WRITE setImportUserChartPathes NOTIFY
                   importUserChartPathesChanged)
    Q_PROPERTY(bool importSearchInProcess READ importSearchInProcess WRITE setImportSearchInProcess NOTIFY
                   importSearchInProcessChanged)

public:
    static constexpr int kPurgeIntervalMs = 21600000;      // 6 h
    static constexpr int64_t kPurgeAgeMs = 7889400000LL;   // 91.3125 days
    static constexpr int kPurgePauseMs = 1000;
    static constexpr int kPurgeFailureLimit = 10;

    // The time source gives the purge its timer and its clock and the export its file name;
    // the system's when none is given. It must outlive the controller.
    explicit ManualUpdates(QObject* parent = nullptr, utils::TimeSource* timeSource = nullptr);
    ~ManualUpdates() override;

    void setQmlContext(QQmlContext* context);
    bool initialize();

    ManualUpdatesDatasetTableModel* getManualUpdatesDatasetTableModel() const { return m_datasetTable; }
    ManualUpdatesObjectEditorModel* getManualUpdatesObjectEditorModel() const { return m_objectEditor; }
    ManualUpdatesHistoryTreeModel* getManualUpdatesHistoryTreeModel() const { return m_history; }

    bool importSearchInProcess() const { return m_importSearchInProcess; }
    QStringList importUserChartPathes() const { return m_importUserChartPathes; }

    // One purge task on the calling thread, as the timer starts it on the pool; the number of
    // passes it made.
    int purgeOldManualUpdates();
    // The mounted volume roots the removable media are chosen from; the system's when none is
    // given. Tests give their own.
    void setMountedVolumesSource(std::function<QStringList()> source);
    // The pause between purge passes; tests shorten it.
    void setPurgePauseMs(int ms) { m_purgePauseMs = ms; }

public slots:
    bool importUserChart(int index);
    bool exportUserChart(const QString& media);
    QStringList getExportMedia() const;
    void scanUserChartsImport();
    void setImportUserChartPathes(const QStringList& pathes);
    void setImportSearchInProcess(bool inProcess);

signals:
    void showInfo(QString info);
    void startSearch();
    void stopImportSearch();
    void importUserChartPathesChanged(QStringList pathes);
    void importSearchInProcessChanged(bool inProcess);

private:
    void onPurgeTimer();
    // The passes of one purge task; the clock read at its start.
    int purge(int64_t startMs);
    void onResultFound(const QString& path);
    void onSearchFinished();
    void onSearchThreadFinished();
    // False when the pause was cut short by the controller going.
    bool pauseBetweenPasses();
    void stopSearchThread();

    utils::TimeSource& m_timeSource;
    ManualUpdatesDatasetTableModel* m_datasetTable = nullptr;
    ManualUpdatesObjectEditorModel* m_objectEditor = nullptr;
    ManualUpdatesHistoryTreeModel* m_history = nullptr;
    QStringList m_importUserChartPathes;
    QThread* m_searchThread = nullptr;
    UserChartImportSearcher* m_searcher = nullptr;
    // Tells the signals of an ended search from those of the current one.
    uint64_t m_searchGeneration = 0;
    bool m_importSearchInProcess = false;
    std::unique_ptr<utils::Timer> m_purgeTimer;
    std::function<QStringList()> m_mountedVolumes;

    std::atomic<int> m_purgePauseMs{kPurgePauseMs};
    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stopping = false;
    utils::PoolTasks m_purgeTasks;
};

} // namespace velmora::ecs::gui
