#pragma once

#include <QFileInfo>
#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sdk/ChartDataRecords.h"

class IChartDataSet;
class ISencManager;
class SencTreeModel;
class SACertsModel;

namespace velmora::ecs::gui {
class JournalTable;
}

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

class SencUpdateListModel;

// The installation centre behind the chart-data widget: searches the removable media for
// exchange sets, permit files and SA certificates, installs what the navigator picks through
// the chart engine and turns each outcome into log lines, a summary and a logbook record.
class SencWidgetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isReportLoading READ isReportLoading NOTIFY isReportLoadingChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)

public:
    enum SearchType { SearchCharts = 0, SearchPermits = 1, SearchCertificates = 2 };
    Q_ENUM(SearchType)

    // The operation a set of results is filed under in the logbook.
    enum InstallActions : int32_t {
        InstallCharts = 0,
        DeleteCharts = 1,
        InstallPermits = 3,
        DeletePermits = 4,
        InstallCertificate = 5,
        DeleteCertificate = 6,
        RejectUpdate = 7,
    };

    explicit SencWidgetModel(QObject* parent = nullptr);
    ~SencWidgetModel() override;

    void initialize();
    // The clock a certificate's expiry is judged by; the system's when null.
    void setTimeSource(utils::TimeSource* source);

    bool isReportLoading() const { return m_isReportLoading.load(); }
    bool isSearching() const { return m_isSearching.load(); }
    bool isInstalling() const { return m_isInstalling.load(); }

    Q_INVOKABLE void btnScanEncsClicked();
    Q_INVOKABLE void btnScanPermitsClicked();
    Q_INVOKABLE void btnScanCertsClicked();
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE bool installCharts(const QString& path, const QString& dsName);
    Q_INVOKABLE void installPermit(const QString& path);
    Q_INVOKABLE bool installCertificate(const QString& path);
    Q_INVOKABLE QVariantMap getCertificateInfo(const QString& path);
    Q_INVOKABLE void loadDatasets();

    // The chart report: asked in the background, kept, shown with its style and saved as PDF.
    Q_INVOKABLE void btnReportClicked(bool full);
    Q_INVOKABLE bool isReportFull() const { return m_report.type == 0; }
    Q_INVOKABLE QString getReportHtml() const;
    // The PDF file name of the kept report on the medium at `path`.
    QString reportFileName(const QString& path) const;
    const ChartReport& report() const { return m_report; }

    // The sub-models the centre owns; the certificates, journal and update-history models are
    // null until they exist.
    SACertsModel* GetSACertsModel() const { return m_certsModel; }
    SencTreeModel* GetSencTreeModel() const { return m_treeModel; }
    JournalTable* GetJournalTable() const { return m_journalTable; }
    SencUpdateListModel* GetSencUpdateListModel() const { return m_updateListModel; }

    // The kind and encryption words of a recognised medium directory.
    static QString mediaKindText(int type);
    static QString encryptionText(int encryption);

    // Result processing.
    static bool isInstallationResultError(InstallationResult result);
    QString getInstallationMessageText(bool warnings, bool errors) const;
    void processChartInstallResult(const QString& dsName, const ChartInstallationResults& r, InstallActions action);
    void processPermitsInstallResult(const PermitInstallationResults& r, InstallActions action);
    void processCertificateInstallResult(const SACertInstallationResults& r, InstallActions action);
    static void writeInstallationResultToLogbook(InstallActions action, const QStringList& lines);

    // The datasets last read from the chart engine, on the GUI thread.
    std::vector<std::shared_ptr<IChartDataSet>> datasets() const { return m_datasets; }

public slots:
    void prepareDatasetUpdateHistory(const QModelIndex& index);
    void exportReport(QString path);

signals:
    void fileFounded(int type, QString info);
    void reportReceived(bool isValidReport);
    void showInfo(QString info);
    void isReportLoadingChanged();
    void isSearchingChanged();
    void isInstallingChanged();

private:
    void startSearch(SearchType type);
    void searchFile(SearchType type, const QStringList& roots);
    // Visits every entry below the roots until the search is stopped or `visit` answers false;
    // false when it ended early.
    bool walkRoots(const QStringList& roots, const std::function<bool(const QFileInfo& info)>& visit);
    void collectMediaFiles(SearchType type, const QString& pattern, const QStringList& roots);
    void searchCharts(const QStringList& roots);
    bool goOn() const { return m_goOn.load(); }
    void installationTask(const QString& path, const QString& dsName);
    // Reads the datasets on the calling thread; the list is applied on the GUI thread.
    bool readDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out) const;
    void applyDatasets(std::vector<std::shared_ptr<IChartDataSet>> datasets);
    // Clears a busy flag and tells QML on the GUI thread.
    void lowerFlag(std::atomic<bool>& flag, void (SencWidgetModel::*changed)());
    void raiseNotice(void (SencWidgetModel::*changed)());
    QString dateFormat() const;
    // The table text of a code with a leading blank, its ENC placeholder filled with `name`;
    // empty for a code the table does not hold.
    QString messageOf(InstallationResult result, const QString& name) const;
    void sendInstallationNotice(bool finished) const;

    // Tasks on the global pool are counted so that the model outlives every one of them.
    void taskStarted();
    void taskEnded();

    std::atomic<bool> m_isReportLoading{false};
    std::atomic<bool> m_goOn{false};
    std::atomic<bool> m_isSearching{false};
    std::atomic<bool> m_isInstalling{false};
    QHash<InstallationResult, QString> m_messages;
    SencTreeModel* m_treeModel = nullptr;
    JournalTable* m_journalTable = nullptr;
    SACertsModel* m_certsModel = nullptr;
    SencUpdateListModel* m_updateListModel = nullptr;
    utils::TimeSource* m_time = nullptr;
    std::vector<std::shared_ptr<IChartDataSet>> m_datasets;
    // GUI thread only: a report task fills its own record and hands it over by reportReceived.
    ChartReport m_report;

    std::mutex m_tasksMutex;
    std::condition_variable m_tasksDone;
    int m_tasks = 0;
};

} // namespace velmora::ecs::gui
