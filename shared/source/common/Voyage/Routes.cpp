/*
 * Keeps a cache of the stored routes in step with the routes database and grades routes against
 * chart hazards. An operation writes to the database on the calling thread; the matching cache
 * change and its signal run on this object's thread, at once or through a queue. Changes of the
 * check status also take m_statusOrderMutex, so that database and cache see them in the same
 * order. initialize connects the resets and then loads the routes in the background. checkRoute
 * has the engine collect hazards, grades each waypoint and stores the worst grade of the legs
 * through setRouteStatus.
 */
#include "Voyage/Routes.h"

#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "Dev/Methods/SceneMethods.h"
#include "Clients/IChartScenesClient.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "components/UKC/UKCManager.h"
#include "logger/Log.h"
#include "routes/IRoutes.h"
#include "sdk/IChartObject.h"
#include "sdk/IRoutesManager.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "utils/ecsUtils.h"

// Fetches the routes database for one operation, logging and returning `failed` from the
// calling operation when the manager or the database is missing.
#define ROUTES_OPEN_DATABASE(manager, db, failed)                                                             \
    App* const app_ = App::GetInstance();                                                                  \
    const std::shared_ptr<IRoutesDatabaseManager> manager = app_ != nullptr ? app_->getRoutesDatabaseManager() \
                                                                            : nullptr;                     \
    if (!manager) {                                                                                        \
        ECS_LOG(ERROR) << "routesDbManager is nullptr";                                                    \
        return failed;                                                                                     \
    }                                                                                                      \
    const std::shared_ptr<IRoutesDb> db = manager->getRoutesDb().lock();                                   \
    if (!db) {                                                                                             \
        ECS_LOG(ERROR) << "routesDb is nullptr";                                                           \
        return failed;                                                                                     \
    }

namespace velmora::ecs {

namespace {

constexpr int kRouteHazardPriorityAttribute = 56004;
constexpr int kRouteSafeWaterBuoyClass = 18;
constexpr double kRouteDriftDegreesToRadians = 0.017453292519943295;
// A nautical mile is 1852 m, so one knot is 1852 / 3600 = 0.514444 metres per second.
constexpr double kRouteKnotsToMetresPerSecond = 0.514444;

std::string routeLogText(const QString& value) { return value.toStdString(); }

} // namespace

Routes::Routes(QObject* parent) : QObject(parent) {}

Routes::~Routes()
{
    // The load hands its routes to this object; it may not outlive it. It stops at its next
    // route; what it has posted is dropped with the object's pending events.
    m_closing = true;
    m_tasks.waitForAll();
}

void Routes::initialize()
{
    // A second run would connect the resets twice and append the stored routes to the cache again.
    if (m_initialized) {
        ECS_LOG(WARNING) << "routes are already initialized";
        return;
    }
    m_initialized = true;
    App* app = App::GetInstance();
    settings::Settings* settingsRoot = app != nullptr ? app->GetSettings() : nullptr;
    if (settings::VesselSettings* vessel = settingsRoot != nullptr ? settingsRoot->vesselSettings() : nullptr) {
        // Direct: the reset runs on the thread that changed the setting, as the check status
        // must not outlive a change of the ship's dimensions by a queued hop.
        connect(
            vessel, &settings::VesselSettings::settingChanged, this,
            [this](settings::VesselSettings::E_VesselSettings key, const QVariant&) { onVesselSettingChanged(key); },
            Qt::DirectConnection);
    }
    // The safety depth is an input of checkRoute, so grades found with the old depth no longer
    // hold.
    if (UKCManager* ukc = app != nullptr ? app->ukcManager() : nullptr) {
        connect(ukc, &UKCManager::safetyDepthChanged, this, [this] { resetAllRoutesCheckStatus(); },
                Qt::DirectConnection);
    } else {
        ECS_LOG(ERROR) << "ukc manager is nullptr";
    }
    // The check runs on the thread pool, where the window's items may not be walked.
    m_mainScene = getSDKScene(QStringLiteral("main"));
    // Started last, when the resets are connected and the scene is remembered, so that a setting
    // changed during the load still resets the status.
    asyncLoadRoutes();
}

// Voids the stored grades when one of the listed ship settings changes; other settings leave them
// alone. The drift angle, for example, enters the width that getManeurZoneWidth computes.
void Routes::onVesselSettingChanged(int key)
{
    using VS = settings::VesselSettings;
    switch (key) {
    case VS::MAX_DRIFT_ANGLE:
    case VS::VESSEL_CCRP_A:
    case VS::VESSEL_CCRP_B:
    case VS::VESSEL_CCRP_C:
    case VS::VESSEL_CCRP_D:
    case VS::VESSEL_HEIGHT_MAX:
    case VS::BARGE_LENGTH:
    case VS::BARGE_WIDTH:
    case VS::BARGE_HEIGHT_MAX:
        resetAllRoutesCheckStatus();
        break;
    default:
        break;
    }
}

void Routes::asyncLoadRoutes()
{
    // The manager is taken here, so that a load still running at release never asks for the
    // application object again from the pool.
    App* app = App::GetInstance();
    std::shared_ptr<IRoutesDatabaseManager> databaseManager =
        app != nullptr ? app->getRoutesDatabaseManager() : nullptr;
    // Through the project's pool jobs, whose hand-over of the captures the race checker follows.
    m_tasks.start([this, databaseManager]() {
        if (!databaseManager) {
            ECS_LOG(ERROR) << "routesDbManager is nullptr";
            return;
        }
        const std::shared_ptr<IRoutesDb> db = databaseManager->getRoutesDb().lock();
        if (!db) {
            ECS_LOG(ERROR) << "routesDb is nullptr";
            return;
        }
        std::vector<std::wstring> uids;
        if (!db->getRouteIds(uids)) {
            ECS_LOG(ERROR) << "failed to get route ids";
            return;
        }
        // The list of uids is read once, before the loop. A route that cannot be read is skipped
        // and the load goes on with the next.
        for (const std::wstring& uid : uids) {
            if (m_closing.load()) {
                return;
            }
            auto route = std::make_shared<Route>();
            // Read and handed over in the order of status changes, so that a reset or a grade
            // between the two cannot be overtaken by the status read here.
            std::function<void()> now;
            {
                std::lock_guard<std::mutex> order(m_statusOrderMutex);
                if (!db->getRoute(uid, *route)) {
                    continue;
                }
                // Queued calls from one thread arrive in the order they were posted: the cache
                // and the routeAdded signals keep the database's list order.
                now = inOrder([this, route] { appendRoute(route); });
            }
            // On a pool thread inOrder queues the change and hands back an empty function. A
            // returned one is run only here, after the lock is released, because appendRoute emits
            // a signal.
            if (now) {
                now();
            }
        }
    });
}

// Runs the change before returning when called on this object's thread, and otherwise queues it.
// It does not look at the queue, so a direct change may run ahead of ones queued earlier; status
// changes go through inOrder instead.
void Routes::onOwnThread(std::function<void()> change)
{
    if (QThread::currentThread() == thread()) {
        change();
    } else {
        queueChange(std::move(change));
    }
}

void Routes::queueChange(std::function<void()> change)
{
    // The change itself travels through this queue under its mutex, so that its hand-over to
    // the GUI thread is ordered for every reader; the posted call only takes the next one.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(change));
    }
    // Posted after the push, so that each call finds an entry waiting. When several threads post
    // at once their calls may arrive in another order than the entries, but each takes the front
    // one, so the queue's order holds.
    QMetaObject::invokeMethod(this, [this] { runQueuedChange(); }, Qt::QueuedConnection);
}

void Routes::runQueuedChange()
{
    std::function<void()> change;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty()) {
            return;
        }
        change = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Run after the lock is released: the change emits signals, and a listener that queues another
    // change or reaches changesQueued would otherwise lock m_queueMutex a second time and
    // deadlock.
    change();
}

bool Routes::changesQueued() const
{
    // A change leaves the queue before it runs, so one that is just running is not counted.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return !m_queue.empty();
}

// To be run on this object's thread, which the callers ensure through onOwnThread or inOrder. The
// signal comes after the lock is released, so a listener can already fetch the new route by its
// uid.
void Routes::appendRoute(const RouteSP& route)
{
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_cache.push_back(route);
        // emplace keeps an existing entry, so among routes of the same uid the hint stays with the
        // earlier one; findRoute repairs an outdated entry.
        m_byUid.emplace(route->uid, route);
    }
    emit routeAdded(QString::fromStdWString(route->uid));
}

// Looks in m_byUid first and walks the cache only if that fails. The index is merely a hint: its
// weak pointer may have expired, or the route's uid may have changed since, so a hit counts only
// if the live uid still matches. The walk then records what it finds, which makes the next lookup
// short.
RouteSP Routes::findRoute(const std::wstring& uid) const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    const auto hint = m_byUid.find(uid);
    if (hint != m_byUid.end()) {
        RouteSP hinted = hint->second.lock();
        if (hinted && hinted->uid == uid) {
            return hinted;
        }
    }
    // The live uids are compared, since a caller may change one through its pointer. Each
    // route is a heap object of its own: the next ones are fetched while this one compares.
    constexpr size_t kAhead = 8;
    const size_t count = m_cache.size();
    for (size_t i = 0; i < count; ++i) {
        // At index 0 this fetches element 8, and so on; the last eight steps have nothing left to
        // fetch.
        if (i + kAhead < count) {
            __builtin_prefetch(m_cache[i + kAhead].get());
        }
        const Route* route = m_cache[i].get();
        // Comparing the lengths first spares reading the characters of uids that cannot match.
        if (route != nullptr && route->uid.size() == uid.size() && route->uid == uid) {
            m_byUid[uid] = m_cache[i];
            return m_cache[i];
        }
    }
    // No cached route bears this uid any more, so the outdated hint goes and later lookups do not
    // try it again.
    if (hint != m_byUid.end()) {
        m_byUid.erase(hint);
    }
    return nullptr;
}

// The caller holds m_cacheMutex and passes an iterator to an existing element, not the end.
void Routes::eraseCached(std::vector<RouteSP>::iterator at)
{
    // The copy is needed because erase destroys the cached pointer and invalidates the iterator,
    // while the uid is still read below.
    const RouteSP route = *at;
    m_cache.erase(at);
    if (!route) {
        return;
    }
    const auto hint = m_byUid.find(route->uid);
    // The hint may belong to another route with the same uid; that one must keep it.
    if (hint != m_byUid.end() && hint->second.lock() == route) {
        // Another route of the same uid, if any, is found again by the next lookup's walk.
        m_byUid.erase(hint);
    }
}

std::vector<RouteSP> Routes::getRoutes() const
{
    // The caller gets a copy of the list and can walk it without the lock. The routes themselves
    // are shared, so a change made through one of these pointers shows in the cache.
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_cache;
}

bool Routes::getRoute(const QString& uid, RouteSP& route) const
{
    // Looked up into a local first, so that the caller's pointer keeps its value when the uid is
    // unknown.
    RouteSP found = findRoute(uid.toStdWString());
    if (!found) {
        return false;
    }
    route = std::move(found);
    return true;
}

// Counts up from secs until no cached route has the number as its uid: with 1000 and 1001 taken,
// 1000 gives 1002. Nothing is reserved, so a second call before the route is added gives the same
// uid.
QString Routes::freeSecondsUid(int64_t secs) const
{
    RouteSP taken;
    while (getRoute(QString::number(secs), taken)) {
        ++secs;
    }
    return QString::number(secs);
}

// The database comes first: if it refuses the route, cache and listeners learn nothing of it. The
// cache takes the passed object itself and not a copy, so later changes by the caller show there
// too. From another thread, true may be returned before the route is in the cache.
bool Routes::addRoute(RouteSP route)
{
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return false;
    }
    ROUTES_OPEN_DATABASE(manager, db, false)
    if (!db->addRoute(*route)) {
        ECS_LOG(ERROR) << "failed to add route uid:" << routeLogText(QString::fromStdWString(route->uid));
        return false;
    }
    onOwnThread([this, route] { appendRoute(route); });
    return true;
}

// Writes the cached route, with whatever was changed through its pointer, back to the database.
// The cache already holds that state, so no cache change and no signal follow.
bool Routes::saveRoute(const QString& uid)
{
    const RouteSP route = findRoute(uid.toStdWString());
    if (!route) {
        ECS_LOG(ERROR) << "failed to get route";
        return false;
    }
    ROUTES_OPEN_DATABASE(manager, db, false)
    // One transaction: a crash in the middle leaves the stored route as it was.
    if (!db->replaceRoute(*route)) {
        ECS_LOG(ERROR) << "failed to save route uid:" << routeLogText(uid);
        return false;
    }
    return true;
}

// Puts a new object in the place of the stored route with the same uid. Whoever still holds the
// old pointer keeps the old object, which is then no longer the cached one.
bool Routes::replaceRoute(RouteSP route)
{
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return false;
    }
    ROUTES_OPEN_DATABASE(manager, db, false)
    const QString uid = QString::fromStdWString(route->uid);
    if (!db->replaceRoute(*route)) {
        ECS_LOG(ERROR) << "failed to replace route uid:" << routeLogText(uid);
        return false;
    }
    // Listeners see what a delete and an add would show: the old entry goes, the new one
    // comes at the end.
    onOwnThread([this, route, uid] {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            auto it = std::find_if(m_cache.begin(), m_cache.end(),
                                   [&route](const RouteSP& cached) { return cached && cached->uid == route->uid; });
            if (it != m_cache.end()) {
                eraseCached(it);
            }
        }
        // Sent even when the cache had no such route, and with the lock released, so that a
        // listener may look routes up. At this moment the new route is not yet cached.
        emit routeDeleted(uid);
        appendRoute(route);
    });
    return true;
}

bool Routes::deleteRoute(const QString& uid)
{
    ROUTES_OPEN_DATABASE(manager, db, false)
    const std::wstring key = uid.toStdWString();
    if (!db->deleteRoute(key)) {
        ECS_LOG(ERROR) << "failed to delete route";
        return false;
    }
    // The strings are captured by value because the change may run after this call has returned.
    // Code that still holds the route's pointer keeps a valid object; only the cache lets go of
    // it.
    onOwnThread([this, key, uid] {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            auto it = std::find_if(m_cache.begin(), m_cache.end(),
                                   [&key](const RouteSP& route) { return route && route->uid == key; });
            if (it != m_cache.end()) {
                eraseCached(it);
            }
        }
        emit routeDeleted(uid);
    });
    return true;
}

// The manager stores the file's route in the database and reports its uid in newUid. The route is
// then read back from there, so the cache entry is built from what was stored and not from the
// file.
bool Routes::importRoute(const QString& path, bool zipped, const QString& newName)
{
    ROUTES_OPEN_DATABASE(manager, db, false)
    std::wstring newUid;
    if (!manager->importRouteFile(path.toStdWString(), newUid, zipped, newName.toStdWString())) {
        ECS_LOG(ERROR) << "failed to import route file: " << routeLogText(path);
        return false;
    }
    auto route = std::make_shared<Route>();
    if (!db->getRoute(newUid, *route)) {
        ECS_LOG(ERROR) << "failed to get imported route uid:" << routeLogText(QString::fromStdWString(newUid));
        return false;
    }
    onOwnThread([this, route] { appendRoute(route); });
    return true;
}

// Gives the route the worst status among its legs and hands it to the cache and the database. It
// relies on the status constants growing with severity from ROUTE_CHECKED_CLEAR. With a clear, a
// warning and an alarm waypoint in that order, the alarm is the last one and the route ends as a
// warning. One result or none gives a clear route.
bool Routes::setRouteStatus(const QString& uid, const std::vector<std::shared_ptr<WaypointCheckResult>>& results)
{
    const std::wstring key = uid.toStdWString();
    const RouteSP route = findRoute(key);
    if (!route) {
        return false;
    }
    // The last waypoint starts no leg: its result does not count.
    int32_t status = ROUTE_CHECKED_CLEAR;
    // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty vector.
    for (size_t i = 0; i + 1 < results.size(); ++i) {
        if (results[i] && results[i]->status > status) {
            status = results[i]->status;
        }
    }
    auto change = [route, status] { route->checkStatus = status; };
    std::function<void()> now;
    bool result = true;
    {
        // The place in the queue and the database write are taken under one lock, so that of two
        // threads setting a status the later one is last in both the cache and the database.
        std::lock_guard<std::mutex> order(m_statusOrderMutex);
        now = inOrder(change);
        App* app = App::GetInstance();
        const std::shared_ptr<IRoutesDatabaseManager> manager =
            app != nullptr ? app->getRoutesDatabaseManager() : nullptr;
        if (!manager) {
            ECS_LOG(ERROR) << "routesDbManager is nullptr";
            result = false;
        } else if (const std::shared_ptr<IRoutesDb> db = manager->getRoutesDb().lock(); !db) {
            ECS_LOG(ERROR) << "Failed to get routes database";
        } else if (!db->setRouteCheckStatus(key, status)) {
            ECS_LOG(ERROR) << "Failed write status to database";
        }
    }
    // Running it after the lock is released keeps the order: a function is returned only on this
    // object's thread, and changes queued meanwhile cannot run there before this call is over.
    if (now) {
        now();
    }
    return result;
}

// Clears the status in the database and then in the cache. If the database is missing or refuses,
// the cache keeps its grades too, so both still agree.
bool Routes::resetAllRoutesCheckStatus()
{
    auto change = [this] {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            for (const RouteSP& route : m_cache) {
                if (route) {
                    route->checkStatus = ROUTE_NOT_CHECKED;
                }
            }
        }
        // Emitted after the cache lock is released, so that a listener may read the routes at
        // once.
        emit allRoutesCheckStatusReseted();
    };
    std::function<void()> now;
    {
        std::lock_guard<std::mutex> order(m_statusOrderMutex);
        ROUTES_OPEN_DATABASE(manager, db, false)
        if (!db->resetAllRouteCheckStatus()) {
            ECS_LOG(ERROR) << "failed to reset the check status of the routes";
            return false;
        }
        now = inOrder(change);
    }
    // Outside the lock: a listener of the signal may grade a route at once.
    if (now) {
        now();
    }
    return true;
}

// Call it with m_statusOrderMutex held. It either hands the change back, to be run by the caller
// once the mutex is released, or queues it and returns an empty function; callers therefore test
// the result before calling it.
std::function<void()> Routes::inOrder(std::function<void()> change)
{
    // A change made on the GUI thread must not overtake those still queued to it, or the
    // cache would end on another status than the database.
    if (QThread::currentThread() == thread() && !changesQueued()) {
        return change;
    }
    queueChange(std::move(change));
    return {};
}

QString Routes::getTrStringFromHazard(GroundCheckFilters kind)
{
    // There is no default branch, so a compiler can warn when a new filter has no text. A value
    // outside the enumeration falls through to the log line and N/D.
    switch (kind) {
    case NAVIGATIONAL_HAZARDS:
        return tr("Navigational hazards");
    case AREAS_SPECIAL_CONDITIONS:
        return tr("Areas for which special conditions exist");
    case ANCORAGE_AREA:
        return tr("Anchorage area");
    case CAUTION_AREA:
        return tr("Caution area");
    case MILITARY_PRACTICE_AREA:
        return tr("Military practice area");
    case MARINE_FARM_CULTURE:
        return tr("Marine farm/aquaculture");
    case SEA_PLANE_LANDING_AREA:
        return tr("Seaplane landing area");
    case INSHORE_TRAFFIC_ZONE:
        return tr("Inshore traffic zone");
    case OFFSHORE_PODUCTION_AREA:
        return tr("Offshore production area");
    case RESTRICTED_AREA:
        return tr("Restricted area");
    case AREA_STOBEAVIODED:
        return tr("Areas to be avoided");
    case PARTICULARY_SENSITIVE_SEA_AREA:
        return tr("PSSA (Particularly Sensitive Sea Area)");
    case SUBMARINE_TRANSIT_LINE:
        return tr("Submarine transit lane");
    case TRAFFIC_SEPARATION_ZONE:
        return tr("Traffic separation zone");
    case SAFETY_CONTOUR:
        return tr("Safety contour");
    case USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST:
        return tr("User defined areas to be avoided");
    case INFORMATION_AREAS:
        return tr("Anchorage area, cargo transhipment area, fishery zone");
    case PROTECTED_AREAS:
        return tr("Dumping ground, pipeline area, cable area, restricted area");
    case SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES:
        return tr("Ferry route, Deep water route centerline");
    case MISCELLANEOUS:
        return tr("Deep contour, continental shelf, exclusive economic zone");
    }
    ECS_LOG(ERROR) << "bad filter name: " << static_cast<int>(kind);
    return tr("N/D");
}

// ---------------------------------------------------------------------------------------
// The route safety check

bool Routes::checkRoute(RouteSP route, bool flag, std::vector<std::shared_ptr<WaypointCheckResult>>& results)
{
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return false;
    }
    App* app = App::GetInstance();
    UKCManager* ukc = app != nullptr ? app->ukcManager() : nullptr;
    if (ukc == nullptr) {
        ECS_LOG(ERROR) << "ukc manager is nullptr";
        return false;
    }
    // The remembered scene and the status update come from the application's own Routes object, so
    // that is the one fetched here.
    Routes* routes = app->GetRoutes();
    if (routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return false;
    }
    ISDKScene* scene = nullptr;
    // Only the object's own thread may look the scene up among the window's items; another thread
    // gets the one that initialize remembered, which is null before initialize has run.
    if (QThread::currentThread() == routes->thread()) {
        IChartScenesClient* gui = app->chartScenesClient();
        IScene* item = gui != nullptr ? gui->getScene(QStringLiteral("main")) : nullptr;
        scene = item != nullptr ? item->getSDKScene() : nullptr;
    } else {
        scene = routes->mainScene();
    }
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return false;
    }
    const std::shared_ptr<ISdkManager> sdk = app->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk manager is nullptr";
        return false;
    }
    const std::shared_ptr<IRoutesManager> routesManager = sdk->getRoutesManager();
    if (!routesManager) {
        ECS_LOG(ERROR) << "routes manager is nullptr";
        return false;
    }

    const double minimumDistance = route->checkSettings.minimumDistance;
    // The route's setting is in metres, while the engine takes nautical miles: 926 m becomes 0.5.
    const double minimumDistanceNm = ecsUtils::convertMetersToNm(minimumDistance);
    std::vector<int> excludedClasses;
    if (!route->checkSettings.isNeedBuoyCheck) {
        excludedClasses.push_back(kRouteSafeWaterBuoyClass);
    }
    const double safetyDepth = ukc->safetyDepth();
    const double safetyContour = ukc->safetyContour();
    const double safetyHeight = ukc->safetyHeight();
    if (!routesManager->checkRouteHazards(scene, route, route->checkSettings.filters, excludedClasses, flag,
                                          safetyDepth, safetyContour, safetyHeight, minimumDistanceNm, results)) {
        // Without a hazard search nothing is graded, and the route keeps the status it had.
        return false;
    }
    // Results and waypoints are paired by index, so the shorter list sets the end: 3 waypoints
    // with 2 results give 2 grades, and neither vector is read past its end.
    const size_t graded = std::min(results.size(), route->waypoints.size());
    for (size_t n = 0; n < graded; ++n) {
        processWaypointCheck(route->waypoints[n], minimumDistance, results[n]);
    }
    // Must follow the loop, as it reads the statuses the loop has written. A route that is not in
    // the cache gets its grades in results only, since setRouteStatus finds routes by uid.
    routes->setRouteStatus(QString::fromStdWString(route->uid), results);
    return true;
}

// Grades one waypoint from the hazards found and from its cross-track limits. The grades are
// assigned in rising order, geometry, warning, alarm, and a later one overwrites an earlier one,
// so the order of the tests below is what ranks them.
bool Routes::processWaypointCheck(const Waypoint& waypoint, double minimumDistance,
                                  std::shared_ptr<WaypointCheckResult>& result)
{
    if (!result) {
        return false;
    }
    // Starts from clear, so a status left over from an earlier check does not survive.
    result->status = ROUTE_CHECKED_CLEAR;
    bool alarm = false;
    bool warning = false;
    for (const std::shared_ptr<IChartObject>& hazard : result->hazards) {
        QVariant value;
        // A hazard that is missing, or has no priority that reads as an integer, has no influence
        // on the grade.
        if (!hazard || !hazard->getAttribute(kRouteHazardPriorityAttribute, value)) {
            continue;
        }
        bool isInteger = false;
        const int priority = value.toInt(&isInteger);
        if (!isInteger) {
            continue;
        }
        // Priorities 1 and 4 count as alarm and 2 as warning; other values change nothing. Hazards
        // with priorities 2 and 4 set both flags, and the alarm wins below.
        if (priority == 1 || priority == 4) {
            alarm = true;
        } else if (priority == 2) {
            warning = true;
        }
    }
    const double minimumDistanceNm = ecsUtils::convertMetersToNm(minimumDistance);
    // Both limits are compared in nautical miles: with a minimum distance of 926 m, or 0.5, a port
    // limit of 0.6 is reported as a geometry problem. A limit equal to the minimum passes.
    if (waypoint.xtdStbd > minimumDistanceNm || waypoint.xtdPort > minimumDistanceNm) {
        result->xtdGreaterThanMinDistance = true;
        result->status = ROUTE_CHECK_GEOMETRY;
    }
    if (result->incorrectGeometry) {
        result->status = ROUTE_CHECK_GEOMETRY;
    }
    if (warning || result->beyond85) {
        result->status = ROUTE_CHECK_WARNING;
    }
    if (alarm) {
        result->status = ROUTE_CHECK_ALARM;
    }
    return true;
}

// Adds a speed term, the ship's extent at the drift angle and the position error into one width in
// metres. width is written only on success, so on false the caller still has its former value.
bool Routes::getManeurZoneWidth(double rms, int accuracy, double speed, double& width)
{
    App* app = App::GetInstance();
    if (app == nullptr || !app->getSDKManager()) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    vessel::OwnShip* ownShip = app->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownshhip is nullptr";
        return false;
    }
    settings::Settings* settingsRoot = app->GetSettings();
    settings::VesselSettings* vessel = settingsRoot != nullptr ? settingsRoot->vesselSettings() : nullptr;
    if (vessel == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    const double a = ownShip->ccrpA();
    const double b = ownShip->ccrpB();
    const double c = ownShip->ccrpC();
    const double d = ownShip->ccrpD();
    // The sign of the setting is dropped, so a drift to either side gives the same width.
    const double drift =
        std::abs(vessel->getSetting(settings::VesselSettings::MAX_DRIFT_ANGLE).toDouble()) * kRouteDriftDegreesToRadians;
    // With speed 10, a + b = 100, c + d = 20, no drift, accuracy 3 and rms 4 this is 15.43 + 0 +
    // 20 + 5 = 40.43. The cast makes the square of accuracy a floating-point product, which cannot
    // overflow an int.
    const double computed = speed * 3.0 * kRouteKnotsToMetresPerSecond + (a + b) * std::sin(drift) +
                            std::abs((c + d) * std::cos(drift)) +
                            std::sqrt(static_cast<double>(accuracy) * accuracy + rms * rms);
    // An unknown ship dimension would make both cross-track limits not a number; the caller
    // keeps the leg's limits instead.
    if (!std::isfinite(computed)) {
        ECS_LOG(ERROR) << "maneuvering zone width is not finite";
        return false;
    }
    width = computed;
    return true;
}

} // namespace velmora::ecs

#undef ROUTES_OPEN_DATABASE
