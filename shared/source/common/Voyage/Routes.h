#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class ISDKScene;

namespace velmora::ecs {

using RouteSP = std::shared_ptr<Route>;

// The module's single store of routes: every route of the routes database, kept in memory in
// the order it arrived, and the only way by which the module adds, saves, deletes, imports and
// grades routes. Every change goes to the database first and reaches the cache only when the
// database agreed.
//
// Threads: the cache, and the cached Route objects, change only on the store's own (GUI)
// thread. The load reads the database on the thread pool and hands each route over to the GUI
// thread. setRouteStatus and resetAllRoutesCheckStatus may be called from any thread (check
// tasks, the dispatcher, settings signals): they write the database on the calling thread and
// re-post the cache change and its signal to the GUI thread, in call order. The vector is also
// guarded by a small mutex, so that lookups from other threads see a whole vector.
class Routes : public QObject {
    Q_OBJECT
public:
    explicit Routes(QObject* parent = nullptr);
    ~Routes() override;

    // Connects the reset triggers and starts the load; runs once.
    void initialize();
    // A copy of the cache: the shared routes in cache order.
    std::vector<RouteSP> getRoutes() const;
    // The first cached route with that uid; false and `route` untouched when there is none.
    bool getRoute(const QString& uid, RouteSP& route) const;
    // The decimal text of `secs`, or of the next second that no cached route has as its uid.
    QString freeSecondsUid(int64_t secs) const;
    bool addRoute(RouteSP route);
    bool saveRoute(const QString& uid);
    // Puts route in place of the stored route of its uid (the database in one step), as a
    // delete and an add would: routeDeleted, then routeAdded.
    bool replaceRoute(RouteSP route);
    bool deleteRoute(const QString& uid);
    bool importRoute(const QString& path, bool zipped, const QString& newName);
    bool setRouteStatus(const QString& uid, const std::vector<std::shared_ptr<WaypointCheckResult>>& results);
    bool resetAllRoutesCheckStatus();
    void asyncLoadRoutes();

    // The main scene's engine scene as it was when the store was initialised on the GUI
    // thread; the check reads it from there when it runs on the thread pool.
    ISDKScene* mainScene() const { return m_mainScene.load(); }

    static QString getTrStringFromHazard(GroundCheckFilters kind);

    // The route safety check. `minimumDistance` in metres.
    static bool checkRoute(RouteSP route, bool flag, std::vector<std::shared_ptr<WaypointCheckResult>>& results);
    static bool processWaypointCheck(const Waypoint& waypoint, double minimumDistance,
                                     std::shared_ptr<WaypointCheckResult>& result);
    // `rms` and `accuracy` in metres, `speed` in knots, `width` in metres; false, and `width`
    // untouched, when the width cannot be computed.
    static bool getManeurZoneWidth(double rms, int accuracy, double speed, double& width);

signals:
    void routeAdded(QString uid);
    void routeDeleted(QString uid);
    void allRoutesCheckStatusReseted();

private:
    // Runs `change` now on the GUI thread, or queued to it from any other thread.
    void onOwnThread(std::function<void()> change);
    // Queues `change` to the GUI thread behind the changes queued before it.
    void queueChange(std::function<void()> change);
    void runQueuedChange();
    bool changesQueued() const;
    void appendRoute(const RouteSP& route);
    RouteSP findRoute(const std::wstring& uid) const;
    // With the cache mutex held: takes `route` out of the cache and the uid index.
    void eraseCached(std::vector<RouteSP>::iterator at);
    void onVesselSettingChanged(int key);
    // With the status order held: the change to run on return, on the GUI thread; or none,
    // when it has been queued to the GUI thread behind the changes queued before it.
    std::function<void()> inOrder(std::function<void()> change);

    mutable std::mutex m_cacheMutex;
    std::vector<RouteSP> m_cache;
    // The first cached route of each uid as it was cached, so that a lookup need not walk the
    // cache. A caller may change a uid through its pointer, so an entry is only a hint: it is
    // taken when the route still has that uid, and a miss walks the cache and repairs it.
    mutable std::unordered_map<std::wstring, std::weak_ptr<Route>> m_byUid;
    // Keeps the database writes of status changes and their re-posted cache changes in one
    // order, so that the cache and the database end on the same status.
    std::mutex m_statusOrderMutex;
    mutable std::mutex m_queueMutex;
    std::deque<std::function<void()>> m_queue;
    std::atomic<bool> m_closing{false};
    std::atomic<ISDKScene*> m_mainScene{nullptr};
    utils::PoolTasks m_tasks;
    bool m_initialized = false;
};

} // namespace velmora::ecs
