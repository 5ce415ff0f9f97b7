#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Clients/IRoutesEditClient.h"
#include "Voyage/WaypointSchedule.h"
#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class IRouteBuilder;
class ISdkManager;
class IGroundCheckManager;
class QQuickItem;

namespace velmora::ecs {
class Routes;
namespace utils {
class TimeSource;
}
} // namespace velmora::ecs

namespace velmora::ecs::gui {

class RoutesEventModel;
class RouteHazardsModel;

// The route editor: the working copy of the route being planned, its waypoint table (one row
// per waypoint, the waypoint's id equal to its row), the chart engine's on-chart copy kept in
// step, and the calculations of the route's length, schedule, cross-track limits and check.
//
// Threads: everything here lives on the GUI thread. The calculations run on the global pool
// over deep copies taken on the GUI thread and hand their results back by queued calls; only
// the GUI thread changes the working copy, the schedule, the check results and the length.
// Each result carries the generation of its request: one older than the newest request of its
// kind, or made for another edit, is dropped. The editor waits for its jobs before it goes.
class RoutesEditModel : public QAbstractTableModel, public IRoutesEditClient {
    Q_OBJECT
    Q_PROPERTY(double fullDistance READ fullDistance WRITE setFullDistance NOTIFY fullDistanceChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
public:
    enum Roles {
        nameRole = 257,
        coordRole,
        dataRole,
        timeRole,
        textRole,
        posiXRole,
        latRole,
        lonRole,
        turnRadiusRole,
        devPortRole,
        devStarRole,
        plannedSpeedRole,
        legGeometryRole,
        legDistRole,
        legBearRole,
        arrivalTimeRole,
        indexRole,
        minDepthRole = 275,
        isStreamUpRole,
        EtaRole,
        EtdRole,
        StayTimeRole,
        dangerRole,
    };
    Q_ENUM(Roles)

    // The chart engine's waypoint attribute codes of the route builder.
    static constexpr int kTurnRadiusCode = 50704;
    static constexpr int kRhumbLineCode = 50710;
    static constexpr int kXtdStbdCode = 50711;
    static constexpr int kXtdPortCode = 50712;
    static constexpr int kPlannedSpeedCode = 50713;

    static constexpr int kColumns = 12;
    static const QString kNoTime;
    static const QString kEditablePrefix;

    explicit RoutesEditModel(QObject* parent = nullptr);
    ~RoutesEditModel() override;

    void initialize();
    // Where "now" comes from (new waypoints' departure, save times, new uids); the system
    // clock unless a test gives its own. Not owned; must outlive the model.
    void setTimeSource(utils::TimeSource& time);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    RoutesEventModel* eventModel() const { return m_eventModel; }
    RouteHazardsModel* hazardsModel() const { return m_hazardsModel; }

    void setEditRoute(std::shared_ptr<Route> route);

    // The chart's route editing (RouteState).
    void selectPoint(const RouteElement& element) override;
    void insertWaypoint(unsigned index, const QGeoCoordinate& position) override;
    bool deletePoint(const RouteElement& element) override;
    bool movePoint(const RouteElement& element, bool finished) override;

    // The working copy itself (not a copy); null outside editing.
    std::shared_ptr<Route> editableRoute() const { return m_editRoute; }
    // The schedule list itself; entry n belongs to waypoint n.
    const std::vector<WaypointSchedule>* routeWaypointSchedule() const { return &m_schedule; }
    const std::vector<std::shared_ptr<WaypointCheckResult>>& checkResults() const { return m_checkResults; }

    bool saveEditableRoute();
    void resetRouteCheckStatus();
    bool cancelEditRoute();
    void calculateEditableRoute();
    void startBusy();
    void finishBusy();

    double fullDistance() const { return m_fullDistance; }
    void setFullDistance(double distance);
    bool isBusy() const { return m_isBusy; }

    // The calculations' pieces, on any thread. The sample points of a leg along its own
    // geometry (rhumb line for leg geometry 0, else great circle); the worst zone of confidence
    // along it (10 without a manager or samples, 6 when a lookup fails); the position accuracy
    // in metres for that index.
    static bool getLegGeometry(const ISdkManager& sdk, const Waypoint& from, const Waypoint& to,
                               std::vector<QGeoCoordinate>& points);
    static int getLegCatzoc(const ISdkManager& sdk, const Waypoint& from, const Waypoint& to,
                            IGroundCheckManager* manager);
    static int accuracyForCatzoc(int index, int manualCatzoc);

    // What the jobs compute from their copies, without touching the model.
    struct ScheduleResult {
        double fullDistance = 0.0; // NM
        std::vector<WaypointSchedule> schedule;
    };
    static ScheduleResult computeSchedule(const Route& route);
    // The new half width (NM) of each leg's limits; empty where the width could not be had.
    static std::vector<std::optional<double>> computeXtd(const Route& route, const ISdkManager& sdk,
                                                         IGroundCheckManager* manager);

public slots:
    QString editRouteName() const;
    void setEditRouteName(const QString& newEditRouteName);
    void btnCreateWpClicked();
    void btnDeleteWpClicked(const QVariantList& list);
    void wpDataNewValue(const QVariantList& rows, const QString& roleString, const QVariant& data);
    void btnCheckRouteClicked();
    void btnShowDangersClicked(int wp_index);
    int getHazardsWpIndex() const;
    QStringList getOffCheckSettings() const;
    QVariantMap getRouteCheckSettings() const;
    void setRouteCheckSettings(int catzoc, int minDist, double skp, bool isBouy, const QVariantMap& checkSettings);
    void calculateXTD();
    QString getWpName(int index) const;
    int getXtdStatus(bool isLeft, int index) const;
    bool getTurnRadiusStatus(int index) const;
    qint64 getEtaSeconds(int index) const;
    void wpCenterMap(int index);
    void startEventMarkEdit(int index);
    void stopEventMarkEdit();
    void btnSaveEditRouteClicked();
    void btnCancelEditRouteClicked();
    bool isEditing() const { return m_editRoute != nullptr; }
    void setSelectedWp(int index) { btnShowDangersClicked(index); }

signals:
    void fullDistanceChanged();
    void isBusyChanged();
    void selectWp(int index);
    void routeLoaded();
    void cancelEditRouteSignal();

private:
    bool validRow(int row) const;
    int64_t nowSecs() const;
    QString timeText(int64_t secs) const;
    void setIsBusy(bool busy);
    void announceAll(const QVector<int>& roles);
    void announceLeg(int row, const QVector<int>& roles);
    // A uid of the seconds of now that no stored route has, or the next free second.
    QString freeSecondsUid() const;
    void redrawScene();
    // The chart engine kept the edit that save or cancel meant to end.
    void editingKept();
    std::shared_ptr<ISdkManager> sdkManager(const char* missingText) const;

    QQuickItem* m_mainSceneItem = nullptr;
    Routes* m_routes = nullptr;
    std::vector<std::shared_ptr<WaypointCheckResult>> m_checkResults;
    std::shared_ptr<Route> m_editRoute;
    std::shared_ptr<IRouteBuilder> m_routeBuilder;
    double m_fullDistance = 0.0;
    // Held by the schedule and cross-track jobs for their whole run, so they never overlap;
    // shared with them, so that a job needs nothing of the model itself.
    const std::shared_ptr<std::mutex> m_calcMutex = std::make_shared<std::mutex>();
    bool m_isBusy = false;
    std::atomic<int> m_busyCount{0};
    int m_hazardsWpIndex = -1;
    RouteHazardsModel* m_hazardsModel = nullptr;
    RoutesEventModel* m_eventModel = nullptr;
    std::vector<WaypointSchedule> m_schedule;

    utils::TimeSource* m_time = nullptr;
    // One per opened route; results of an earlier edit are dropped.
    uint64_t m_session = 0;
    uint64_t m_scheduleGeneration = 0;
    uint64_t m_xtdGeneration = 0;
    uint64_t m_checkGeneration = 0;
    // The status the store gave the route for the check whose results are shown.
    int32_t m_checkedStatus = 0;
    // Checks started and not yet handed back; whether one of them came back outdated after the
    // store had recorded its status.
    int m_checksRunning = 0;
    bool m_staleCheckStatus = false;
    utils::PoolTasks m_tasks;
};

} // namespace velmora::ecs::gui
