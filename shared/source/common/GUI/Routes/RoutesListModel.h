#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class IRoutesManager;

namespace velmora::ecs {
class Routes;
}

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
}

namespace velmora::ecs::gui {

class RoutesEncsModel;

// The route table: every route of the routes store with its length and estimated arrival,
// and the whole-route operations of the table page (show, hide, activate, check, delete, set
// the departure). Also holds the page number of the routes widget.
//
// Threads: rows live on the GUI thread only. Length, arrival and the check run on the global
// pool over a deep copy of the route taken on the GUI thread; their results come back to the
// GUI thread and land on the row that holds the route's uid then, whatever rows were inserted
// or removed meanwhile.
class RoutesListModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int widgetMode READ getWidgetMode WRITE setWidgetMode NOTIFY widgetModeChanged)
    Q_PROPERTY(int exportRouteId READ getExportRouteId WRITE setExportRouteId NOTIFY exportRouteIdChanged)
    Q_PROPERTY(bool isRoute450TransferLogicEnabled READ getIsRoute450TransferLogicEnabled WRITE
                   setIsRoute450TransferLogicEnabled NOTIFY isRoute450TransferLogicEnabledChanged)
    Q_PROPERTY(QStringList importRoutePathes READ importRoutePathes WRITE setImportRoutePathes NOTIFY
                   importRoutePathesChanged)
    Q_PROPERTY(QStringList mediaDirs READ mediaDirs WRITE setMediaDirs NOTIFY mediaDirsChanged)
public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        DistanceRole,
        TimeRole,
        FromRole,
        ToRole,
        UidRole,
        ShowRole,
        DangerRole,
        EtaRole,
        EtdRole,
        VersionRole,
        TimeChangedRole,
    };
    Q_ENUM(Roles)

    struct WidgetRoute {
        std::shared_ptr<Route> route;
        bool isShown = false;
        double distance = 0.0; // nautical miles
        int64_t eta = 0;       // seconds since the epoch; 0 none
    };

    static constexpr int kColumns = 10;
    static constexpr int kRowsPerTurn = 50;
    static const QString kNoTime;

    explicit RoutesListModel(QObject* parent = nullptr);
    ~RoutesListModel() override;

    void initialize();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int getWidgetMode() const { return m_widgetMode; }
    int getExportRouteId() const { return m_exportRouteId; }
    bool getIsRoute450TransferLogicEnabled() const { return m_isRoute450TransferLogicEnabled; }

    bool getRouteByIndex(int index, std::shared_ptr<Route>& route) const;
    // The uid of the first row whose route has exactly this name, version and change time
    // (seconds); empty when none. What the route exchange compares of a transfer.
    QString checkIfRouteExist(const QString& name, int version, int64_t timeChanged) const;
    RoutesEncsModel* getEncsModel() const { return m_encsModel; }
    const std::vector<WidgetRoute>& rows() const { return m_rows; }

    // The route's length in nautical miles and its arrival (seconds since the epoch, 0 when
    // there is none): legs at their first waypoint's planned speed from the departure, with
    // the stay times of the waypoints between. False for a route without waypoints.
    static bool computeDistanceEta(const Route& route, double& distance, int64_t& eta);

    Q_INVOKABLE void btnChartsByRouteClicked(int row);

    // Route files on removable media and the media themselves.
    static constexpr int kSearchPollMs = 500;
    static const char* const kSearchThreadName;
    QStringList importRoutePathes() const;
    QStringList mediaDirs() const { return m_mediaDirs; }
    // True from the start of a search until its walk ends or is cancelled.
    bool isSearchRunning() const { return m_isSearching; }
    // Where the media search's poll gets its timer (tests drive it by hand), also handed to
    // the ENC list for its dates.
    void setTimeSource(utils::TimeSource& time);
    // The search thread's body: every file under the roots whose name holds `pattern` in any
    // letter case, appended to `found` under the data mutex.
    void searchFile(QStringList roots, QString pattern, QStringList& found);

public slots:
    void btnShowRouteClicked(int row);
    void btnHideRouteClicked(int row);
    bool btnActivateRouteClicked(int row);
    bool btnDeactivateRouteClicked();
    void btnCreateRouteClicked();
    void btnEditRouteClicked(int row);
    void btnDeleteRouteClicked(int row);
    void btnCheckRouteClicked(int row);
    QStringList getOffCheckSettings(int index) const;
    int getRouteCheckStatus(int index) const;
    QString getRouteNameByIndex(int index) const;
    // A route's uid and back: pages that act on a route later hold its uid, as rows move.
    QString getRouteUidByIndex(int index) const;
    int getRouteIndexByUid(const QString& uid) const;
    bool isValidRouteNameByIndex(int index) const;
    void setRouteEtd(int index, QVariant time);
    void setWidgetMode(int newWidgetMode);
    int getPrevWidgetMode() const { return m_prevWidgetMode; }
    void setPrevWidgetMode(int prevWidgetMode) { m_prevWidgetMode = prevWidgetMode; }
    void selectedRouteChanged(int row);
    void resetAllRoutesCheckStatus();
    void setExportRouteId(int exportRouteId);
    void setIsRoute450TransferLogicEnabled(bool enabled);
    void onRouteAdded(QString uid);
    void onRouteDeleted(QString uid);

    void btnScanRoutesClicked();
    void btnCancelScanRoutesClicked();
    void btnImportRouteClicked(int row);
    void btnScanMedia();
    void btnExportRouteClicked(int row, int routeIndex);
    void setImportRoutePathes(const QStringList& importRoutePathes);
    void setMediaDirs(const QStringList& mediaDirs);

signals:
    void widgetModeChanged(int widgetMode);
    void exportRouteIdChanged(int exportRouteId);
    void isRoute450TransferLogicEnabledChanged(bool enabled);
    void showInfo(QString info);
    void startCheckRoute();
    void stopCheckRoute();
    void importRoutePathesChanged(QStringList importRoutePathes);
    void mediaDirsChanged();
    void startImportRoutesSearching();
    void stopImportRoutesSearching();

private:
    bool validRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
    // The row's route, or null with `badRowLine` (no such row) or "route is nullptr" logged.
    std::shared_ptr<Route> routeAt(int row, const char* badRowLine) const;
    // The row the chart buttons act on, with the routes manager they act through; null with
    // the missing link logged.
    WidgetRoute* chartRow(int row, std::shared_ptr<IRoutesManager>& manager);
    int rowOf(const std::wstring& uid) const;
    QString timeText(int64_t secs) const;
    void calculateRouteDistanceEta(int row);
    void announce(int row, const QVector<int>& roles);
    void announceAll(const QVector<int>& roles);
    void onDateFormatChanged(int setting);
    void addInTurns(QStringList uids);

    Routes* m_routes = nullptr;
    std::vector<WidgetRoute> m_rows;
    QString m_dateFormat = QStringLiteral("dd.MM.yyyy");
    int m_widgetMode = 0;
    int m_prevWidgetMode = 0;
    int m_exportRouteId = -1;
    bool m_isRoute450TransferLogicEnabled = false;
    utils::PoolTasks m_tasks;

    // Media search and the ENC list.
    void onSearchTick();
    void stopSearch();
    QStringList m_importRoutePathes;
    QStringList m_mediaDirs;
    std::unique_ptr<std::thread> m_searchThread;
    std::atomic<bool> m_isSearching{false};
    mutable std::mutex m_dataMutex;
    utils::TimeSource* m_time;
    std::unique_ptr<utils::Timer> m_searchTimer;
    RoutesEncsModel* m_encsModel = nullptr;
};

} // namespace velmora::ecs::gui
