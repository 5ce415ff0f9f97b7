/*
 * Keeps a working copy of the route being edited and shows its waypoints as table rows. Chart
 * gestures and table edits change that copy, pass the change to the chart's route builder, drop
 * the last check verdict where the geometry changed, save the copy in the store and start a new
 * time calculation. Schedule, hazard check and cross-track limits are computed by background jobs
 * on their own copies of the route, and a result is applied only if its generation and session
 * numbers still match. initialize() has to run before setEditRoute() opens an edit; saving and
 * cancelling both end it through cancelEditRoute() and then delete the working copy from the
 * store.
 */
#include "GUI/Routes/RoutesEditModel.h"

#include <QDateTime>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RouteHazardsModel.h"
#include "GUI/Routes/RoutesEventModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/IRouteBuilder.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "utils/QueuedCall.h"
#include "utils/TimeSource.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

using settings::VesselSettings;

// Stands in the table wherever there is no time to show: the arrival at the first row, the
// departure from the last one, and both times while a row has no schedule entry.
const QString RoutesEditModel::kNoTime = QStringLiteral("--.--.---- --:--");
// Marks the uid of a working copy, so that it can lie in the store beside the route it was opened
// from. Saving removes the prefix again to find the uid to write to.
const QString RoutesEditModel::kEditablePrefix = QStringLiteral("EditableRoute_");

namespace {

// These two values are compared with RouteElement::type in selectPoint, deletePoint and movePoint;
// the chart and this model have to agree on them.
constexpr int kWaypointElement = 1;
constexpr int kEventMarkElement = 4;
constexpr double kMetresPerNm = 1852.0;
constexpr int kLegSamples = 10; // the leg is cut in ten: nine points between its ends
// Indexed by the zone category 0 to 2. accuracyForCatzoc takes the route's manual value for a
// higher category, so the array must not be indexed without that test.
constexpr int kCatzocAccuracy[3] = {0, 5, 20};
constexpr int kNoZoneAccuracy = 1000;
// This value and the next one lie above 2 on purpose for accuracyForCatzoc: a leg whose zones
// could not be looked up ends with the manual accuracy, not with the one for "no zone".
constexpr int kNoManagerCatzoc = 10;
constexpr int kFailedLookupCatzoc = 6;

// |a - b| x 10^12 <= min(|a|, |b|), as Qt's qFuzzyCompare, but also for a zero on one side.
bool fuzzyEqual(double a, double b) { return a == b || qFuzzyCompare(a, b); }

// Null when the application or its settings do not exist; callers test the result and go on with
// defaults.
VesselSettings* vesselSettings()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->vesselSettings() : nullptr;
}

GuiBase* guiRoot() { return App::GetInstance() != nullptr ? App::GetInstance()->GetGui() : nullptr; }

// The main scene's engine scene with each missing link logged as the editor logs it.
ISDKScene* mainEngineScene()
{
    GuiBase* gui = guiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    return gui->mainSdkScene();
}

} // namespace

// Both sub-models are children of this object, so Qt deletes them with it. Allocation does not
// throw, which is why a null sub-model is only logged here and tested at each later use. An edit
// of event marks is saved through the same saveEditableRoute() as an edit of waypoints.
RoutesEditModel::RoutesEditModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_hazardsModel(new (std::nothrow) RouteHazardsModel(this))
    , m_eventModel(new (std::nothrow) RoutesEventModel(this))
    , m_time(&utils::TimeSource::system())
{
    if (m_hazardsModel == nullptr) {
        ECS_LOG(ERROR) << "Failed create RouteHazardsModel";
    }
    if (m_eventModel == nullptr) {
        ECS_LOG(ERROR) << "Failed create RoutesEventModel";
    } else {
        connect(m_eventModel, &RoutesEventModel::marksEdited, this, [this] { saveEditableRoute(); });
    }
}

// The jobs capture this in order to post their results, so they have to end before the members are
// destroyed.
RoutesEditModel::~RoutesEditModel()
{
    // The jobs read only their copies; what they still post back is dropped with the model.
    m_tasks.waitForAll();
}

// Keeps the address only; the time source has to outlive the model or be replaced before it goes.
void RoutesEditModel::setTimeSource(utils::TimeSource& time) { m_time = &time; }

// Fetches the route store and the chart item. Without the store setEditRoute() refuses to open a
// route; without the chart item redrawScene() does nothing and the rest keeps working.
void RoutesEditModel::initialize()
{
    GuiBase* gui = guiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    m_mainSceneItem = dynamic_cast<QQuickItem*>(gui->getScene(QStringLiteral("main")));
    if (m_mainSceneItem == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
    }
    // The application instance is not tested again: guiRoot() could not have returned a GUI
    // without it.
    m_routes = App::GetInstance()->GetRoutes();
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
    }
}

// ---------------------------------------------------------------------------------------
// Table

bool RoutesEditModel::validRow(int row) const
{
    // Also false while no route is open, so after a true result m_editRoute may be dereferenced
    // and the row used as an index.
    return m_editRoute && row >= 0 && row < static_cast<int>(m_editRoute->waypoints.size());
}

int RoutesEditModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_editRoute ? 0 : static_cast<int>(m_editRoute->waypoints.size());
}

int RoutesEditModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QHash<int, QByteArray> RoutesEditModel::roleNames() const
{
    return {
        {nameRole, "nameRole"},
        {coordRole, "coordRole"},
        {dataRole, "dataRole"},
        {timeRole, "timeRole"},
        {textRole, "textRole"},
        {posiXRole, "posiXRole"},
        {latRole, "latRole"},
        {lonRole, "lonRole"},
        {turnRadiusRole, "turnRadiusRole"},
        {devPortRole, "devPortRole"},
        {devStarRole, "devStarRole"},
        {plannedSpeedRole, "plannedSpeedRole"},
        {legGeometryRole, "legGeometryRole"},
        {legDistRole, "legDistRole"},
        {legBearRole, "legBearRole"},
        {arrivalTimeRole, "arrivalTimeRole"},
        {indexRole, "indexRole"},
        {minDepthRole, "minDepthRole"},
        {isStreamUpRole, "isStreamUpRole"},
        {EtaRole, "EtaRole"},
        {EtdRole, "EtdRole"},
        {StayTimeRole, "StayTimeRole"},
        {dangerRole, "dangerRole"},
    };
}

QString RoutesEditModel::timeText(int64_t secs) const
{
    // Seconds since the epoch become local time cut to the minute, so two times within one minute
    // read the same.
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QVariant RoutesEditModel::data(const QModelIndex& index, int role) const
{
    // The role alone picks the value; the column is only checked against the limit, and the cells
    // of a row answer alike.
    if (!index.isValid() || index.parent().isValid() || !validRow(index.row()) || index.column() >= kColumns) {
        return {};
    }
    const int row = index.row();
    const std::vector<Waypoint>& waypoints = m_editRoute->waypoints;
    const Waypoint& wp = waypoints[static_cast<size_t>(row)];
    const bool last = row + 1 >= static_cast<int>(waypoints.size());
    // The schedule comes from a job and can be shorter than the table for a moment. With four rows
    // and three entries, row 2 holds the last entry and shows an arrival but no departure, and row
    // 3 shows neither.
    const bool scheduled = row < static_cast<int>(m_schedule.size());
    switch (role) {
    case nameRole:
        return QString::fromStdWString(wp.name);
    case latRole:
        return ecsUtils::latToStr(wp.position.latitude());
    case lonRole:
        return ecsUtils::lonToStr(wp.position.longitude());
    case turnRadiusRole:
        return QVariantList{wp.turnRadius, getTurnRadiusStatus(row)};
    case devPortRole:
        return wp.xtdPort;
    case devStarRole:
        return wp.xtdStbd;
    case plannedSpeedRole:
        return wp.plannedSpeed;
    case legGeometryRole:
        return wp.legGeometry;
    case legDistRole:
        // The leg belongs to the waypoint it starts from, so the last row has none and gives 0 for
        // distance and bearing.
        return last ? 0.0 : ecsUtils::convertMetersToNm(wp.position.distanceTo(waypoints[row + 1].position));
    case legBearRole:
        return last ? 0.0 : wp.position.azimuthTo(waypoints[row + 1].position);
    case indexRole:
        return row + 1;
    case isStreamUpRole:
        return wp.isStreamUp;
    case EtaRole:
        return row == 0 || !scheduled ? kNoTime : timeText(m_schedule[static_cast<size_t>(row)].eta);
    case EtdRole:
        return !scheduled || row + 1 == static_cast<int>(m_schedule.size())
                   ? kNoTime
                   : timeText(m_schedule[static_cast<size_t>(row)].etd);
    case StayTimeRole:
        return wp.stayTime;
    case dangerRole: {
        // Results stand in waypoint order. The list is empty until a check has landed and again
        // after a change, and an entry may be null; status 0 is given in these cases.
        const auto& result = row < static_cast<int>(m_checkResults.size()) ? m_checkResults[static_cast<size_t>(row)]
                                                                            : nullptr;
        return result ? result->status : 0;
    }
    default:
        return {};
    }
}

void RoutesEditModel::announceAll(const QVector<int>& roles)
{
    // An empty table has no valid corner cells to name in dataChanged, so nothing is emitted for
    // it.
    const int rows = rowCount();
    if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, kColumns - 1), roles);
    }
}

void RoutesEditModel::announceLeg(int row, const QVector<int>& roles)
{
    // A moved waypoint changes its own leg and the one arriving at it.
    for (int r : {row - 1, row}) {
        // Skips row -1 when the first waypoint changed, and a row past the end when the last one
        // was deleted; in that second case the new last row is still announced, as its leg is
        // gone.
        if (validRow(r)) {
            emit dataChanged(index(r, 0), index(r, kColumns - 1), roles);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Opening, storing, ending

std::shared_ptr<ISdkManager> RoutesEditModel::sdkManager(const char* missingText) const
{
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        ECS_LOG(ERROR) << missingText;
    }
    return sdk;
}

void RoutesEditModel::setEditRoute(std::shared_ptr<Route> route)
{
    // One edit at a time: a second route is ignored until cancelEditRoute() has released the
    // first. The conditions below are tested before the model is reset, so a refusal there leaves
    // the table as it was.
    if (m_editRoute) {
        return;
    }
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    const std::shared_ptr<ISdkManager> sdk = sdkManager("sdkManager is nullptr");
    if (!sdk) {
        return;
    }
    const std::shared_ptr<IRoutesManager> routesManager = sdk->getRoutesManager();
    if (!routesManager) {
        ECS_LOG(ERROR) << "route manager is nullptr";
        return;
    }
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    // A route with uid "17" is edited as "EditableRoute_17". A uid that already contains the mark
    // is taken as it is, so reopening a leftover copy does not add a second prefix.
    QString uid = QString::fromStdWString(route->uid);
    if (!uid.contains(QStringLiteral("EditableRoute"))) {
        uid.prepend(kEditablePrefix);
    }
    // A copy left in the store by an interrupted edit is the store's cached route of its uid:
    // the editor works on that very object, as it would on a copy it had added itself (the
    // store refuses a second route of the same uid).
    RouteSP stored;
    const bool reopened = route->uid == uid.toStdWString() && m_routes->getRoute(uid, stored) && stored;

    beginResetModel();
    if (reopened) {
        m_editRoute = stored;
    } else {
        // A deep copy, so that edits stay out of the opened route until btnSaveEditRouteClicked()
        // writes them there.
        m_editRoute = std::make_shared<Route>(*route);
        m_editRoute->uid = uid.toStdWString();
    }
    // Results of jobs started in an earlier edit carry the old number and are dropped when they
    // arrive.
    ++m_session;
    m_schedule.clear();
    m_checkResults.clear();
    endResetModel();

    if (!reopened && !m_routes->addRoute(m_editRoute)) {
        ECS_LOG(ERROR) << "failed to add route";
        return;
    }
    // A missing builder is only logged. Changes to existing waypoints still work on the table and
    // the store, since each use of the builder there is guarded; insertWaypoint() refuses without
    // one.
    m_routeBuilder = routesManager->createRouteBuilder(m_editRoute);
    if (!m_routeBuilder) {
        ECS_LOG(ERROR) << "sdk route is nullptr";
    }
    if (m_eventModel != nullptr) {
        m_eventModel->setRoute(m_routeBuilder, m_editRoute);
    }
    // Numbers the waypoints and starts the first schedule, so it has to follow the reset above,
    // which clears the old one. The chart handlers compare those numbers with the rows.
    calculateEditableRoute();
    emit routeLoaded();
}

bool RoutesEditModel::saveEditableRoute()
{
    if (!m_editRoute) {
        ECS_LOG(ERROR) << "route is nullptr";
        return false;
    }
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return false;
    }
    // Only the uid is passed: the store holds the same object as m_editRoute, so the changes are
    // already in it and just need writing.
    return m_routes->saveRoute(QString::fromStdWString(m_editRoute->uid));
}

void RoutesEditModel::resetRouteCheckStatus()
{
    if (!m_editRoute) {
        return;
    }
    // The verdict belongs to the geometry it was computed for. Callers change the waypoints first
    // and then come here, so the save below stores the new geometry together with the unchecked
    // status.
    m_editRoute->checkStatus = ROUTE_NOT_CHECKED;
    m_checkResults.clear();
    // A check still running judged the route before this change.
    ++m_checkGeneration;
    if (saveEditableRoute()) {
        announceAll({dangerRole});
    }
}

// Ends the edit in the chart engine first and clears the model only after that succeeded; on false
// the route, the builder and the table are still complete. The store is not touched. Callers that
// delete the working copy have to read its uid beforehand, because m_editRoute is empty after
// success.
bool RoutesEditModel::cancelEditRoute()
{
    const std::shared_ptr<ISdkManager> sdk = sdkManager("sdkManager is nullptr");
    if (!sdk) {
        return false;
    }
    const std::shared_ptr<IRoutesManager> routesManager = sdk->getRoutesManager();
    if (!routesManager) {
        ECS_LOG(ERROR) << "route manager is nullptr";
        return false;
    }
    if (!routesManager->cancelRouteEdit()) {
        ECS_LOG(ERROR) << "failed to stop route edit";
        return false;
    }
    beginResetModel();
    m_editRoute.reset();
    m_routeBuilder.reset();
    m_schedule.clear();
    m_checkResults.clear();
    // Schedule, check and limit jobs may still be running; the new session number keeps their
    // results out of the next edit.
    ++m_session;
    endResetModel();
    if (m_eventModel != nullptr) {
        m_eventModel->setRoute(nullptr, nullptr);
    }
    emit cancelEditRouteSignal();
    return true;
}

int64_t RoutesEditModel::nowSecs() const { return m_time->nowMs() / 1000; }

QString RoutesEditModel::freeSecondsUid() const
{
    // Uses the store without a test, so the caller has to make sure that it is there.
    return m_routes->freeSecondsUid(nowSecs());
}

void RoutesEditModel::btnSaveEditRouteClicked()
{
    if (m_routes == nullptr || !m_editRoute) {
        return;
    }
    // Kept for the way back: version and change time are raised before the copy is made, so that
    // the stored route carries them, and are put back if the store refuses it.
    const int32_t oldVersion = m_editRoute->version;
    const int64_t oldChanged = m_editRoute->timeChanged;
    m_editRoute->version += 1;
    m_editRoute->timeChanged = nowSecs();
    const QString editUid = QString::fromStdWString(m_editRoute->uid);
    // "EditableRoute_17" is saved as "17": if the store has that route it is replaced, else it is
    // added. A uid that consists of the prefix alone leaves nothing, and the route gets a free uid
    // made from the current time.
    QString uid = editUid;
    uid.remove(kEditablePrefix);

    // The opened route is replaced in one step, so that neither a refused save nor a crash
    // in the middle loses it.
    RouteSP original;
    if (uid.isEmpty()) {
        uid = freeSecondsUid();
    } else {
        m_routes->getRoute(uid, original);
    }
    // A second object is stored under the final uid, while the working copy keeps its own uid.
    // Changing the uid of m_editRoute itself would break its tie to the store entry.
    auto saved = std::make_shared<Route>(*m_editRoute);
    saved->uid = uid.toStdWString();
    const bool stored = original ? m_routes->replaceRoute(saved) : m_routes->addRoute(saved);
    if (!stored) {
        ECS_LOG(ERROR) << "failed to add route uid:" << uid.toStdString();
        // A failed replacement may have taken the old route out. It is put back only when the
        // store no longer has it, as a second route of the same uid is refused.
        if (original) {
            RouteSP still;
            if (!m_routes->getRoute(uid, still) && !m_routes->addRoute(original)) {
                ECS_LOG(ERROR) << "failed to restore route uid:" << uid.toStdString();
            }
        }
        m_editRoute->version = oldVersion;
        m_editRoute->timeChanged = oldChanged;
        emit routeLoaded();
        GuiBase* gui = guiRoot();
        if (gui != nullptr && gui->m_routesListModel != nullptr) {
            emit gui->m_routesListModel->showInfo(tr("Failed to save route"));
        }
        return;
    }
    // The working copy stays stored until the chart has let go of it, so that an edit the
    // chart engine refuses to end can still be saved.
    if (!cancelEditRoute()) {
        editingKept();
        return;
    }
    // The uid was read at the start; m_editRoute has been released by cancelEditRoute().
    if (!m_routes->deleteRoute(editUid)) {
        ECS_LOG(ERROR) << "failed to delete route uid:" << editUid.toStdString();
    }
}

void RoutesEditModel::btnCancelEditRouteClicked()
{
    if (m_routes == nullptr || !m_editRoute) {
        return;
    }
    // The stored copy goes only once the chart has ended the edit; a refused end keeps
    // the editor and its stored copy together.
    const QString editUid = QString::fromStdWString(m_editRoute->uid);
    if (cancelEditRoute()) {
        m_routes->deleteRoute(editUid);
    } else {
        editingKept();
    }
}

void RoutesEditModel::editingKept()
{
    // The page has already left for the route table: bring it back, or nothing could end
    // this edit.
    emit routeLoaded();
    GuiBase* gui = guiRoot();
    if (gui != nullptr && gui->m_routesListModel != nullptr) {
        emit gui->m_routesListModel->showInfo(tr("Failed to end route editing"));
    }
}

// ---------------------------------------------------------------------------------------
// Busy state

void RoutesEditModel::startBusy()
{
    // Jobs overlap, so they are counted and the flag changes only at the ends. With a check and a
    // schedule running the count is 2; the first to finish leaves 1 and the model stays busy until
    // the second is done. Each startBusy() needs one finishBusy(), even when the job's result is
    // dropped.
    if (m_busyCount.fetch_add(1) == 0) {
        setIsBusy(true);
    }
}

void RoutesEditModel::finishBusy()
{
    if (m_busyCount.fetch_sub(1) == 1) {
        setIsBusy(false);
    }
}

void RoutesEditModel::setIsBusy(bool busy)
{
    if (m_isBusy == busy) {
        return;
    }
    m_isBusy = busy;
    emit isBusyChanged();
}

void RoutesEditModel::setFullDistance(double distance)
{
    if (fuzzyEqual(m_fullDistance, distance)) {
        return;
    }
    m_fullDistance = distance;
    emit fullDistanceChanged();
}

void RoutesEditModel::redrawScene()
{
    if (m_mainSceneItem != nullptr) {
        m_mainSceneItem->update();
    }
}

// ---------------------------------------------------------------------------------------
// Chart operations

void RoutesEditModel::selectPoint(const RouteElement& element)
{
    // While jobs run, the chart gestures handled here and in insertWaypoint, deletePoint and
    // movePoint are ignored.
    if (m_isBusy) {
        return;
    }
    if (element.type == kWaypointElement) {
        emit selectWp(static_cast<int>(element.waypointId));
    } else if (element.type == kEventMarkElement) {
        GuiBase* gui = guiRoot();
        if (gui != nullptr && gui->m_routesListModel != nullptr) {
            gui->m_routesListModel->setWidgetMode(7);
        }
        if (m_eventModel != nullptr) {
            m_eventModel->setWaypointIndex(static_cast<int>(element.waypointId));
            m_eventModel->setSelectedEventPoint(static_cast<unsigned long>(element.eventMarkId));
        }
    }
}

void RoutesEditModel::insertWaypoint(unsigned index, const QGeoCoordinate& position)
{
    if (m_isBusy) {
        return;
    }
    if (!sdkManager("sdk manager is nullptr")) {
        return;
    }
    if (!m_editRoute || !m_routeBuilder) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    // A waypoint index other than -1 means that event marks are being edited, set by
    // startEventMarkEdit(). A position from the chart then becomes a mark of that waypoint and the
    // route keeps its points.
    if (m_eventModel != nullptr && m_eventModel->waypointIndex() != -1) {
        m_eventModel->createEventPoint(position);
        return;
    }
    // An index equal to the size is allowed and appends: with three waypoints 0 to 3 are accepted.
    // A larger one would put the insertion iterator past the end.
    if (index > m_editRoute->waypoints.size()) {
        ECS_LOG(ERROR) << "bad index";
        return;
    }
    if (!position.isValid()) {
        ECS_LOG(ERROR) << "invalid position";
        return;
    }
    // Turn radius, speed and both limits start from the vessel settings; without them the waypoint
    // keeps its default values. Leg geometry 1 is the line that is not a rhumb line, which is 0.
    Waypoint wp;
    wp.position = position;
    wp.legGeometry = 1;
    if (VesselSettings* vessel = vesselSettings()) {
        wp.turnRadius = vessel->getSetting(VesselSettings::TURN_RADIUS).toDouble();
        wp.plannedSpeed = vessel->getSetting(VesselSettings::ECONOMIC_SPEED).toDouble();
        wp.xtdPort = vessel->getSetting(VesselSettings::DEVIATION_PORT).toDouble();
        wp.xtdStbd = vessel->getSetting(VesselSettings::DEVIATION_STBD).toDouble();
    } else {
        ECS_LOG(ERROR) << "VesselSettings is nullptr";
    }
    // Each insertion moves the planned departure to the present. It also makes it non-zero,
    // without which computeSchedule() gives no times.
    m_editRoute->etd = nowSecs();

    const int row = static_cast<int>(index);
    beginInsertRows(QModelIndex(), row, row);
    m_editRoute->waypoints.insert(m_editRoute->waypoints.begin() + row, wp);
    endInsertRows();

    // The builder gets the waypoint at the same index as the table, then its values one by one
    // under their codes. The leg geometry is sent as a flag that is true for a rhumb line, the
    // reverse of the stored number.
    m_routeBuilder->insertWaypoint(index, wp);
    m_routeBuilder->updateWaypoint(index, kXtdPortCode, wp.xtdPort);
    m_routeBuilder->updateWaypoint(index, kXtdStbdCode, wp.xtdStbd);
    m_routeBuilder->updateWaypoint(index, kRhumbLineCode, wp.legGeometry == 0);
    m_routeBuilder->updateWaypoint(index, kTurnRadiusCode, wp.turnRadius);
    m_routeBuilder->updateWaypoint(index, kPlannedSpeedCode, wp.plannedSpeed);
    redrawScene();
    // The leg arriving at the new waypoint changed too.
    announceLeg(row, {legDistRole, legBearRole});
    resetRouteCheckStatus();
    // Gives the waypoints behind the new one their new ids; until then their ids are one behind
    // their rows and chart elements would not match.
    calculateEditableRoute();
}

void RoutesEditModel::btnCreateWpClicked()
{
    if (!m_editRoute) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    ISDKScene* scene = mainEngineScene();
    if (scene == nullptr) {
        return;
    }
    QGeoCoordinate centre;
    if (!scene->getSceneCenter(centre)) {
        ECS_LOG(ERROR) << "failed to get coordinate";
        return;
    }
    // Appends at the centre of the chart view. Since it goes through insertWaypoint(), it adds an
    // event mark instead while marks are being edited.
    insertWaypoint(static_cast<unsigned>(m_editRoute->waypoints.size()), centre);
    calculateEditableRoute();
}

bool RoutesEditModel::deletePoint(const RouteElement& element)
{
    if (m_isBusy || !m_editRoute) {
        return false;
    }
    if (element.type == kWaypointElement) {
        const int row = static_cast<int>(element.waypointId);
        // The id serves as row and is compared with the id of the waypoint found there. They agree
        // after calculateEditableRoute() has numbered the waypoints; an element that does not
        // match is refused before anything is removed.
        if (!validRow(row) || m_editRoute->waypoints[static_cast<size_t>(row)].id != element.waypointId) {
            return false;
        }
        beginRemoveRows(QModelIndex(), row, row);
        m_editRoute->waypoints.erase(m_editRoute->waypoints.begin() + row);
        endRemoveRows();
        if (m_routeBuilder) {
            m_routeBuilder->removeWaypoint(element.waypointId);
            redrawScene();
        }
        announceLeg(row, {legDistRole, legBearRole});
        resetRouteCheckStatus();
        calculateEditableRoute();
        // Saves once more after the waypoints have been renumbered, and the result of this save is
        // what the caller gets.
        return saveEditableRoute();
    }
    if (element.type == kEventMarkElement) {
        if (m_eventModel == nullptr) {
            return false;
        }
        m_eventModel->deleteEventPoint(static_cast<unsigned long>(element.eventMarkId));
    }
    return saveEditableRoute();
}

void RoutesEditModel::btnDeleteWpClicked(const QVariantList& list)
{
    if (!m_editRoute) {
        return;
    }
    // Highest row first, each once, so that every removal leaves the rows still to go in place
    // whatever order the page passed them in.
    std::vector<int> rows;
    for (const QVariant& value : list) {
        bool ok = false;
        const int row = value.toInt(&ok);
        if (ok) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // For 1, 3, 3 the rows become 3, 1. Going upwards, removing 1 would turn row 3 into row 2;
    // keeping the second 3 would remove the waypoint that moved up into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The rows may be scattered, so the whole model is reset instead of announcing each removal;
    // the waypoints may change only between the two reset calls.
    beginResetModel();
    for (int row : rows) {
        if (!validRow(row)) {
            continue;
        }
        m_editRoute->waypoints.erase(m_editRoute->waypoints.begin() + row);
        if (m_routeBuilder) {
            m_routeBuilder->removeWaypoint(static_cast<uint32_t>(row));
        }
    }
    endResetModel();
    redrawScene();
    resetRouteCheckStatus();
    calculateEditableRoute();
    saveEditableRoute();
}

bool RoutesEditModel::movePoint(const RouteElement& element, bool finished)
{
    // Called for each step of a drag and once more with finished set on release. True means that
    // the final state was saved; a step returns false although the waypoint has moved.
    if (m_isBusy || !m_editRoute) {
        return false;
    }
    if (element.type == kWaypointElement) {
        const int row = static_cast<int>(element.waypointId);
        if (!validRow(row) || m_editRoute->waypoints[static_cast<size_t>(row)].id != element.waypointId) {
            return false;
        }
        m_editRoute->waypoints[static_cast<size_t>(row)].position = element.position;
        if (m_routeBuilder) {
            m_routeBuilder->moveWaypoint(element.waypointId, element.position);
            redrawScene();
        }
        emit dataChanged(index(row, 0), index(row, kColumns - 1), {latRole, lonRole, legDistRole, legBearRole});
        announceLeg(row, {legDistRole, legBearRole});
        if (!finished) {
            // A route checked before the drag is no longer known to be safe: the table shows it
            // unchecked from the first step; the store learns it on the release.
            if (m_editRoute->checkStatus != ROUTE_NOT_CHECKED || !m_checkResults.empty()) {
                m_editRoute->checkStatus = ROUTE_NOT_CHECKED;
                m_checkResults.clear();
                ++m_checkGeneration;
                announceAll({dangerRole});
            }
            // Leaves without saving or starting a job. A job would set the busy state, and the
            // following steps of the same drag would be ignored.
            return false;
        }
        resetRouteCheckStatus();
        calculateEditableRoute();
        return saveEditableRoute();
    }
    if (element.type == kEventMarkElement) {
        if (m_eventModel == nullptr) {
            return false;
        }
        m_eventModel->setEventPointPosition(static_cast<unsigned long>(element.eventMarkId), element.position);
    }
    return finished ? saveEditableRoute() : false;
}

// ---------------------------------------------------------------------------------------
// Table edits

void RoutesEditModel::wpDataNewValue(const QVariantList& rows, const QString& roleString, const QVariant& data)
{
    if (!m_editRoute) {
        return;
    }
    // The page names the role by its text, so the role table is searched backwards; a name that is
    // not in it changes nothing. The value is then applied to each listed row inside the table,
    // which allows editing several waypoints at once.
    const QByteArray name = roleString.toUtf8();
    const QHash<int, QByteArray> names = roleNames();
    int role = -1;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name) {
            role = it.key();
            break;
        }
    }
    if (role < 0) {
        return;
    }
    bool geometryChanged = false;
    bool scheduleChanged = false;
    const int count = static_cast<int>(m_editRoute->waypoints.size());
    for (const QVariant& rowValue : rows) {
        const int row = rowValue.toInt();
        if (row < 0 || row >= count) {
            continue;
        }
        Waypoint& wp = m_editRoute->waypoints[static_cast<size_t>(row)];
        // Takes a value only if it really differs. Entering the same number again sends nothing to
        // the builder and leaves the flag alone, so a checked route stays checked.
        const auto updateDouble = [&](double& field, int code) {
            const double v = data.toDouble();
            if (fuzzyEqual(field, v)) {
                return;
            }
            field = v;
            if (m_routeBuilder) {
                m_routeBuilder->updateWaypoint(static_cast<unsigned>(row), code, v);
            }
            geometryChanged = true;
        };
        QVector<int> changedRoles{role};
        switch (role) {
        case nameRole: {
            const std::wstring text = data.toString().toStdWString();
            if (text != wp.name) {
                wp.name = text;
            }
            break;
        }
        case latRole:
        case lonRole: {
            const bool isLat = role == latRole;
            // The text the table shows: capped at the pole or the antimeridian, south and west
            // negative; an unreadable one leaves the coordinate as it is.
            double value = 0.0;
            const bool parsed = isLat ? ecsUtils::strToLat(data.toString(), value)
                                      : ecsUtils::strToLon(data.toString(), value);
            const double current = isLat ? wp.position.latitude() : wp.position.longitude();
            // The text the cell shows for the current position is floored to the table's
            // resolution; sent back unchanged it must not move the waypoint by that remainder.
            const QString shown = isLat ? ecsUtils::latToStr(current) : ecsUtils::lonToStr(current);
            if (parsed && data.toString() == shown) {
                value = current;
            }
            if (parsed && !fuzzyEqual(current, value)) {
                if (isLat) {
                    wp.position.setLatitude(value);
                } else {
                    wp.position.setLongitude(value);
                }
                geometryChanged = true;
                announceLeg(row, {legDistRole, legBearRole});
            }
            // A text that only restates the position moves nothing; one that does not parse still
            // gives the builder the position back.
            if (m_routeBuilder && !(parsed && fuzzyEqual(current, value))) {
                m_routeBuilder->moveWaypoint(static_cast<uint32_t>(row), wp.position);
            }
            break;
        }
        case turnRadiusRole:
            updateDouble(wp.turnRadius, kTurnRadiusCode);
            break;
        case devPortRole:
            updateDouble(wp.xtdPort, kXtdPortCode);
            break;
        case devStarRole:
            updateDouble(wp.xtdStbd, kXtdStbdCode);
            break;
        case plannedSpeedRole:
            updateDouble(wp.plannedSpeed, kPlannedSpeedCode);
            break;
        case legGeometryRole: {
            const int v = data.toInt();
            if (v != wp.legGeometry) {
                wp.legGeometry = v;
                if (m_routeBuilder) {
                    m_routeBuilder->updateWaypoint(static_cast<unsigned>(row), kRhumbLineCode, v == 0);
                }
                geometryChanged = true;
            }
            break;
        }
        case isStreamUpRole:
            wp.isStreamUp = data.toBool();
            emit dataChanged(index(row, 0), index(row, kColumns - 1), {});
            break;
        case EtdRole: {
            const int64_t etd = static_cast<int64_t>(data.toULongLong());
            // The first waypoint has no arrival and no stay; its departure is that of the whole
            // route.
            if (row == 0) {
                m_editRoute->etd = etd;
                scheduleChanged = true;
            } else if (row < static_cast<int>(m_schedule.size())) {
                // Whole minutes from the arrival, counted up to the chosen minute, in 64 bits; a
                // departure before the arrival is no stay.
                const int64_t stay = ((etd - m_schedule[static_cast<size_t>(row)].eta) / 60) * 60 + 60;
                // The clamp comes before the narrowing: a departure hours before the arrival gives
                // 0, and one too far away for 32 bits gives the largest value instead of wrapping
                // round.
                wp.stayTime = static_cast<int32_t>(
                    std::clamp<int64_t>(stay, 0, std::numeric_limits<int32_t>::max()));
                scheduleChanged = true;
            }
            // Without an arrival there is no stay to derive; the stay time stays.
            changedRoles = {EtdRole, StayTimeRole};
            break;
        }
        case StayTimeRole:
            wp.stayTime = data.toInt();
            scheduleChanged = true;
            break;
        default:
            break;
        }
        emit dataChanged(index(row, 0), index(row, kColumns - 1), changedRoles);
    }
    // Only a geometry change costs the check verdict. Departure and stay times move the schedule
    // alone, so a checked route keeps its status when they are edited.
    if (geometryChanged) {
        resetRouteCheckStatus();
    }
    if (geometryChanged || scheduleChanged) {
        redrawScene();
        saveEditableRoute();
        calculateEditableRoute();
    }
}

QString RoutesEditModel::editRouteName() const
{
    if (!m_editRoute) {
        ECS_LOG(ERROR) << "route is nullptr";
        return {};
    }
    return QString::fromStdWString(m_editRoute->name);
}

void RoutesEditModel::setEditRouteName(const QString& newEditRouteName)
{
    if (!m_editRoute) {
        return;
    }
    m_editRoute->name = newEditRouteName.toStdWString();
    saveEditableRoute();
}

QString RoutesEditModel::getWpName(int index) const
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "bad index";
        return {};
    }
    const Waypoint& wp = m_editRoute->waypoints[static_cast<size_t>(index)];
    // An unnamed waypoint is called by its row counted from one, as indexRole counts: index 2
    // gives "WP 3". The made-up name is not stored.
    return wp.name.empty() ? QStringLiteral("WP ") + QString::number(index + 1) : QString::fromStdWString(wp.name);
}

int RoutesEditModel::getXtdStatus(bool isLeft, int index) const
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "bad index";
        return 0;
    }
    const Waypoint& wp = m_editRoute->waypoints[static_cast<size_t>(index)];
    // The minimum distance is kept in metres and the cross-track limits in nautical miles, so it
    // is converted first. For 926 m the limit is 0.5: a value of 0.6 gives 1 and one of 0.4 gives
    // 0.
    const double limit = ecsUtils::convertMetersToNm(m_editRoute->checkSettings.minimumDistance);
    const double value = isLeft ? wp.xtdPort : wp.xtdStbd;
    return value > limit ? 1 : 0;
}

bool RoutesEditModel::getTurnRadiusStatus(int index) const
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "bad index";
        return false;
    }
    VesselSettings* vessel = vesselSettings();
    // Without vessel settings the limit is 0, so a waypoint with a positive radius gives false. A
    // radius equal to the setting gives true, which is how a newly inserted waypoint starts.
    const double limit = vessel != nullptr ? vessel->getSetting(VesselSettings::TURN_RADIUS).toDouble() : 0.0;
    return limit >= m_editRoute->waypoints[static_cast<size_t>(index)].turnRadius;
}

qint64 RoutesEditModel::getEtaSeconds(int index) const
{
    // Zero stands for no arrival time: it is returned for a row without a schedule entry, and the
    // first entry holds it as well.
    if (index < 0 || index >= static_cast<int>(m_schedule.size())) {
        return 0;
    }
    return m_schedule[static_cast<size_t>(index)].eta;
}

void RoutesEditModel::wpCenterMap(int index)
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "RoutesEditModel::wpCenterMap error: index is out of range";
        return;
    }
    if (ISDKScene* scene = mainEngineScene()) {
        scene->setSceneCenter(m_editRoute->waypoints[static_cast<size_t>(index)].position);
    }
}

void RoutesEditModel::startEventMarkEdit(int index)
{
    if (m_eventModel != nullptr) {
        m_eventModel->setWaypointIndex(index);
    }
}

void RoutesEditModel::stopEventMarkEdit()
{
    if (m_eventModel != nullptr) {
        // With -1 insertWaypoint() adds waypoints again instead of marks.
        m_eventModel->setWaypointIndex(-1);
    }
}

// ---------------------------------------------------------------------------------------
// Check settings and hazards

void RoutesEditModel::btnCheckRouteClicked()
{
    if (!m_editRoute) {
        return;
    }
    m_checkResults.clear();
    // The job judges a copy, so the table can still be edited meanwhile. The two numbers taken
    // below show later whether the verdict still fits: a newer check or a change of the route
    // raises the first, opening or ending an edit the second.
    const auto copy = std::make_shared<Route>(*m_editRoute);
    const uint64_t generation = ++m_checkGeneration;
    const uint64_t session = m_session;
    ++m_checksRunning;
    startBusy();
    m_tasks.start([this, copy, generation, session] {
        auto results = std::make_shared<std::vector<std::shared_ptr<WaypointCheckResult>>>();
        bool checked = false;
        // An exception must not leave the job: the call posted below lowers the check counter and
        // ends the busy state, and it has to be posted after a failure too.
        try {
            checked = Routes::checkRoute(copy, true, *results);
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "route check failed: " << error.what();
        }
        utils::QueuedCall::post(this, [this, results, checked, generation, session] {
            --m_checksRunning;
            if (!checked) {
                ECS_LOG(ERROR) << "failed to check route";
            } else if (generation == m_checkGeneration && session == m_session) {
                m_checkResults = *results;
                // Read from the edited route and not from the copy, because the store has already
                // written the verdict there. It is remembered in case an older check overwrites it
                // later.
                m_checkedStatus = m_editRoute->checkStatus;
                announceAll({dangerRole});
            } else if (session == m_session) {
                // The store has taken this outdated verdict as the route's status already, in
                // memory (queued before this call) and in the database.
                m_staleCheckStatus = true;
            }
            // Once no check is left to write, the status becomes that of the newest check when it
            // landed and nothing changed since, else unchecked, and is stored so again.
            if (m_checksRunning == 0 && m_staleCheckStatus && session == m_session && m_editRoute) {
                m_staleCheckStatus = false;
                m_editRoute->checkStatus = m_checkResults.empty() ? ROUTE_NOT_CHECKED : m_checkedStatus;
                saveEditableRoute();
            }
            // Runs for outdated and failed checks as well; otherwise the model would stay busy and
            // refuse chart gestures.
            finishBusy();
        });
    });
}

void RoutesEditModel::btnShowDangersClicked(int wp_index)
{
    if (wp_index < 0 || m_hazardsModel == nullptr || wp_index >= static_cast<int>(m_checkResults.size())) {
        return;
    }
    m_hazardsWpIndex = wp_index;
    m_hazardsModel->setWaypointCheckResults(m_checkResults[static_cast<size_t>(wp_index)]);
}

int RoutesEditModel::getHazardsWpIndex() const { return m_hazardsModel != nullptr ? m_hazardsWpIndex : -1; }

QStringList RoutesEditModel::getOffCheckSettings() const
{
    QStringList off;
    if (!m_editRoute) {
        return off;
    }
    const RouteCheckSettingsParams& settings = m_editRoute->checkSettings;
    // In the order of the check-settings page, then any further kind the route carries.
    QList<GroundCheckFilters> kinds;
    for (const GroundCheckFilterKey& key : kGroundCheckFilterKeys) {
        kinds << key.kind;
    }
    for (auto it = settings.filters.cbegin(); it != settings.filters.cend(); ++it) {
        if (!kinds.contains(it.key())) {
            kinds << it.key();
        }
    }
    for (GroundCheckFilters kind : kinds) {
        // A kind counts as off only if the route carries it with the value false; a kind missing
        // from the route's filters is not listed.
        if (settings.filters.contains(kind) && !settings.filters.value(kind)) {
            off << Routes::getTrStringFromHazard(kind);
        }
    }
    if (!settings.isNeedBuoyCheck) {
        off << tr("Safe Water Buoys");
    }
    return off;
}

QVariantMap RoutesEditModel::getRouteCheckSettings() const
{
    QVariantMap map;
    if (!m_editRoute) {
        return map;
    }
    const RouteCheckSettingsParams& settings = m_editRoute->checkSettings;
    // Filter kinds become keys in the form of their number as text, side by side with the named
    // settings. setRouteCheckSettings() turns such numeric keys back into kinds.
    for (auto it = settings.filters.cbegin(); it != settings.filters.cend(); ++it) {
        map.insert(QString::number(static_cast<int>(it.key())), it.value());
    }
    map.insert(QString::fromLatin1(RouteCheckSettingsParams::kCatzocKey), settings.catzoc);
    map.insert(QString::fromLatin1(RouteCheckSettingsParams::kMinimumDistanceKey), settings.minimumDistance);
    map.insert(QString::fromLatin1(RouteCheckSettingsParams::kSkpKey), settings.skp);
    map.insert(QString::fromLatin1(RouteCheckSettingsParams::kIsNeedBuoyCheckKey), settings.isNeedBuoyCheck);
    return map;
}

// Replaces the settings as a whole: a filter kind absent from the map is no longer carried by the
// route. Keys that are not numbers are skipped. The minimum distance is in metres. A verdict found
// under the old settings does not hold for the new ones, so status and results are dropped and a
// check still running is made outdated.
void RoutesEditModel::setRouteCheckSettings(int catzoc, int minDist, double skp, bool isBouy,
                                            const QVariantMap& checkSettings)
{
    if (!m_editRoute) {
        return;
    }
    RouteCheckSettingsParams settings;
    settings.catzoc = catzoc;
    settings.minimumDistance = minDist;
    settings.skp = skp;
    settings.isNeedBuoyCheck = isBouy;
    for (auto it = checkSettings.cbegin(); it != checkSettings.cend(); ++it) {
        bool ok = false;
        const int kind = it.key().toInt(&ok);
        if (ok) {
            settings.filters.insert(static_cast<GroundCheckFilters>(kind), it.value().toBool());
        }
    }
    m_editRoute->checkSettings = settings;
    m_editRoute->checkStatus = ROUTE_NOT_CHECKED;
    m_checkResults.clear();
    ++m_checkGeneration;
    saveEditableRoute();
}

// ---------------------------------------------------------------------------------------
// Calculations

RoutesEditModel::ScheduleResult RoutesEditModel::computeSchedule(const Route& route)
{
    // Works on its argument alone and may therefore run outside the GUI thread. The schedule ends
    // up with one entry per waypoint or with none, while the full distance is given in both cases.
    ScheduleResult result;
    const std::vector<Waypoint>& wps = route.waypoints;
    double metres = 0.0;
    for (size_t i = 0; i + 1 < wps.size(); ++i) {
        metres += wps[i].position.distanceTo(wps[i + 1].position);
    }
    result.fullDistance = ecsUtils::convertMetersToNm(metres);
    // A departure of 0 means that none is set; there is then nothing to count from.
    if (route.etd == 0 || wps.empty()) {
        return result;
    }
    result.schedule.reserve(wps.size());
    result.schedule.push_back({0, route.etd});
    for (size_t k = 0; k + 1 < wps.size(); ++k) {
        const double speed = wps[k].plannedSpeed;
        // A leg without speed would divide by zero. The whole schedule goes, not just the rest, so
        // the table does not show times for part of a route.
        if (speed == 0.0) {
            result.schedule.clear();
            break;
        }
        const double legNm = ecsUtils::convertMetersToNm(wps[k].position.distanceTo(wps[k + 1].position));
        // The speed is that of the waypoint where the leg starts. Ten miles at 10 knots give 3600
        // s after its departure; with a stay of 600 s at the next waypoint, that one is left 4200
        // s after, and the following leg counts from there.
        const int64_t eta = static_cast<int64_t>(legNm / speed * 3600.0 + static_cast<double>(result.schedule[k].etd));
        result.schedule.push_back({eta, eta + wps[k + 1].stayTime});
    }
    return result;
}

void RoutesEditModel::calculateEditableRoute()
{
    if (!m_editRoute) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    // The ids are made equal to the rows before the copy is taken. Every insertion or removal has
    // to come through here, because the chart handlers use the id as a row.
    for (size_t i = 0; i < m_editRoute->waypoints.size(); ++i) {
        m_editRoute->waypoints[i].id = static_cast<uint32_t>(i);
    }
    const auto copy = std::make_shared<const Route>(*m_editRoute);
    // Calls may follow each other quickly; only the newest result is applied, so a slow older job
    // cannot bring back times for a table of another length.
    const uint64_t generation = ++m_scheduleGeneration;
    const uint64_t session = m_session;
    startBusy();
    m_tasks.start([this, calcMutex = m_calcMutex, copy, generation, session] {
        auto result = std::make_shared<ScheduleResult>();
        {
            // Schedule and limit jobs share this mutex and run one at a time.
            std::lock_guard<std::mutex> lock(*calcMutex);
            *result = computeSchedule(*copy);
        }
        utils::QueuedCall::post(this, [this, result, generation, session] {
            if (generation == m_scheduleGeneration && session == m_session && m_editRoute) {
                setFullDistance(result->fullDistance);
                m_schedule = std::move(result->schedule);
                announceAll({indexRole, StayTimeRole, EtaRole, EtdRole});
            }
            // Stands outside the test, as a dropped result has to be counted down too.
            finishBusy();
        });
    });
}

int RoutesEditModel::accuracyForCatzoc(int index, int manualCatzoc)
{
    // Examples: -1, no zone on the leg, gives 1000; category 1 gives 5; category 4, or the 6 and
    // 10 returned for failed lookups, gives the manual value.
    if (index < 0) {
        return kNoZoneAccuracy;
    }
    return index <= 2 ? kCatzocAccuracy[index] : manualCatzoc;
}

// Samples the leg as its start, up to nine points between and its end. A 50-mile leg is sampled
// every 5 miles. A step the engine cannot solve is left out, so there may be fewer points; when
// the leg itself cannot be solved the result is false and points is left unchanged.
bool RoutesEditModel::getLegGeometry(const ISdkManager& sdk, const Waypoint& from, const Waypoint& to,
                                     std::vector<QGeoCoordinate>& points)
{
    const bool rhumb = from.legGeometry == 0;
    const QGeoCoordinate& a = from.position;
    const QGeoCoordinate& b = to.position;
    double distanceNm = 0.0;
    double azimuth = 0.0;
    double reverse = 0.0;
    // Distance and azimuth come from the B functions for a rhumb line and the A functions
    // otherwise. The steps below have to use the same pair, or the points would leave the leg.
    const bool solved =
        rhumb ? sdk.inverseGeodesicB(a.latitude(), a.longitude(), b.latitude(), b.longitude(), distanceNm, azimuth,
                                     reverse)
              : sdk.inverseGeodesicA(a.latitude(), a.longitude(), b.latitude(), b.longitude(), distanceNm, azimuth,
                                     reverse);
    if (!solved) {
        return false;
    }
    points.clear();
    points.reserve(kLegSamples + 1);
    points.push_back(a);
    // Each point from the leg's start along the leg's own line, so that long legs are sampled
    // on the leg and not beside it.
    for (int k = 1; k < kLegSamples; ++k) {
        const double along = distanceNm * k / kLegSamples;
        double lat = 0.0;
        double lon = 0.0;
        const bool stepped = rhumb ? sdk.directGeodesicB(a.latitude(), a.longitude(), azimuth, along, lat, lon)
                                   : sdk.directGeodesicA(a.latitude(), a.longitude(), azimuth, along, lat, lon);
        if (stepped) {
            points.emplace_back(lat, lon);
        }
    }
    points.push_back(b);
    return true;
}

// The highest category among the sampled points stands for the leg: 0, 2 and 1 give 2. The result
// is -1 if no point had a zone. One failed lookup ends the search, since the rest could hide a
// worse zone.
int RoutesEditModel::getLegCatzoc(const ISdkManager& sdk, const Waypoint& from, const Waypoint& to,
                                  IGroundCheckManager* manager)
{
    if (manager == nullptr) {
        ECS_LOG(ERROR) << "gc manager nullptr";
        return kNoManagerCatzoc;
    }
    std::vector<QGeoCoordinate> points;
    if (!getLegGeometry(sdk, from, to, points)) {
        ECS_LOG(ERROR) << "failed to get leg geometry";
        return kNoManagerCatzoc;
    }
    int worst = -1;
    for (const QGeoCoordinate& point : points) {
        std::shared_ptr<IChartObject> zone;
        int catzoc = -1;
        if (!manager->getZoneOfConfidence(point, zone, catzoc)) {
            return kFailedLookupCatzoc;
        }
        worst = std::max(worst, catzoc);
    }
    return worst;
}

std::vector<std::optional<double>> RoutesEditModel::computeXtd(const Route& route, const ISdkManager& sdk,
                                                               IGroundCheckManager* manager)
{
    // One entry for each leg, at the index of the waypoint it starts from, so one fewer than there
    // are waypoints. An entry without a value keeps the place of a leg whose width could not be
    // computed, and the limits of that waypoint stay as they are.
    std::vector<std::optional<double>> halves;
    const std::vector<Waypoint>& wps = route.waypoints;
    for (size_t i = 0; i + 1 < wps.size(); ++i) {
        const int catzoc = getLegCatzoc(sdk, wps[i], wps[i + 1], manager);
        const int accuracy = accuracyForCatzoc(catzoc, route.checkSettings.catzoc);
        double width = 0.0;
        if (Routes::getManeurZoneWidth(route.checkSettings.skp, accuracy, wps[i].plannedSpeed, width)) {
            // The width covers both sides of the track, so each side gets half: 1852 m are 1 mile,
            // which is 0.5 to port and 0.5 to starboard.
            halves.emplace_back(ecsUtils::convertMetersToNm(width) * 0.5);
        } else {
            halves.emplace_back(std::nullopt);
        }
    }
    return halves;
}

void RoutesEditModel::calculateXTD()
{
    if (!m_editRoute) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    const auto copy = std::make_shared<const Route>(*m_editRoute);
    // Both engine handles are taken here, so that the job needs nothing of the application.
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    std::shared_ptr<IGroundCheckManager> manager = sdk ? sdk->getGroundCheckManager() : nullptr;
    // This number counts limit calculations only. Edits of the route do not raise it, which is why
    // the positions are compared as well when the result arrives.
    const uint64_t generation = ++m_xtdGeneration;
    const uint64_t session = m_session;
    startBusy();
    m_tasks.start([this, calcMutex = m_calcMutex, copy, sdk, manager, generation, session] {
        auto halves = std::make_shared<std::vector<std::optional<double>>>();
        bool ran = false;
        {
            std::lock_guard<std::mutex> lock(*calcMutex);
            if (!sdk) {
                // Without the chart engine the job ends quietly.
            } else if (!manager) {
                ECS_LOG(ERROR) << "gc is nullptr";
            } else {
                *halves = computeXtd(*copy, *sdk, manager.get());
                ran = true;
            }
        }
        utils::QueuedCall::post(this, [this, copy, halves, ran, generation, session] {
            // Limits computed for other legs than the table's now are not applied.
            const bool sameLegs = m_editRoute && m_editRoute->waypoints.size() == copy->waypoints.size() &&
                                  std::equal(copy->waypoints.begin(), copy->waypoints.end(),
                                             m_editRoute->waypoints.begin(), [](const Waypoint& a, const Waypoint& b) {
                                                 return a.position == b.position;
                                             });
            if (ran && generation == m_xtdGeneration && session == m_session && sameLegs) {
                bool changed = false;
                // Equal waypoint counts, tested above, keep i inside the table. The last waypoint
                // starts no leg and keeps its limits.
                for (size_t i = 0; i < halves->size(); ++i) {
                    if (!(*halves)[i]) {
                        continue;
                    }
                    const double half = *(*halves)[i];
                    Waypoint& wp = m_editRoute->waypoints[i];
                    if (!fuzzyEqual(wp.xtdPort, half) || !fuzzyEqual(wp.xtdStbd, half)) {
                        changed = true;
                    }
                    wp.xtdPort = half;
                    wp.xtdStbd = half;
                    if (m_routeBuilder) {
                        m_routeBuilder->updateWaypoint(static_cast<unsigned>(i), kXtdStbdCode, half);
                        m_routeBuilder->updateWaypoint(static_cast<unsigned>(i), kXtdPortCode, half);
                    }
                }
                announceAll({devPortRole, devStarRole});
                // If the computed limits are those already set, the check verdict stays valid and
                // nothing is saved. Otherwise the corridor that was checked is no longer the one
                // in the route.
                if (changed) {
                    redrawScene();
                    resetRouteCheckStatus();
                }
            }
            finishBusy();
        });
    });
}

} // namespace velmora::ecs::gui
