/*
 * Keeps a table of the store's routes for the views and runs the commands given on a row. Rows
 * enter through onRouteAdded, at start-up and on each store notice, and leave through
 * onRouteDeleted; the cells are made in data() from the route and the row's cached length and
 * arrival. Slow work runs on the task pool over a copy of the route and posts its result back,
 * where the row is looked up again by uid. A separate thread searches media for route files; it
 * shares a path list, guarded by a mutex, and an atomic running flag with the timer tick that
 * collects it.
 */
#include "GUI/Routes/RoutesListModel.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "GUI/GuiBase.h"
#include "GUI/Other/commonmodel.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesEncsModel.h"
#include "GUI/SceneControls/MainScene.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Voyage/Routes.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "routes/IRoutes.h"
#include "utils/SystemPaths.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/QueuedCall.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

// Stands in for a departure or arrival of 0. It has the shape of the default date format followed
// by " hh:mm", so the column keeps its width.
const QString RoutesListModel::kNoTime = QStringLiteral("--.--.---- --:--");

namespace {

// Text for the start and end columns: the waypoint's name if it has one, otherwise latitude and
// longitude with a space between.
QString pointText(const Waypoint& waypoint)
{
    if (!waypoint.name.empty()) {
        return QString::fromStdWString(waypoint.name);
    }
    return ecsUtils::latToStr(waypoint.position.latitude()) + QLatin1Char(' ') +
           ecsUtils::lonToStr(waypoint.position.longitude());
}

// Carries one computeDistanceEta result from the pool thread to the GUI thread. With valid false
// the other two fields hold nothing to use.
struct DistanceEta {
    bool valid = false;
    double distance = 0.0;
    int64_t eta = 0;
};

// Walks from the application to the routes manager and logs the link that is missing. The result
// may be null, so callers test it before use.
std::shared_ptr<IRoutesManager> routesManager()
{
    App* app = App::GetInstance();
    const auto sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk manager is nullptr";
        return nullptr;
    }
    auto manager = sdk->getRoutesManager();
    if (!manager) {
        ECS_LOG(ERROR) << "route Manager is nullptr";
    }
    return manager;
}

// The route editor the list hands a route to; null with the missing link logged.
RoutesEditModel* routesEditModel()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return nullptr;
    }
    if (gui->m_routesEditModel == nullptr) {
        ECS_LOG(ERROR) << "route edit model nullptr";
    }
    return gui->m_routesEditModel;
}

} // namespace

// The pointer is returned by value, so the caller's route stays alive even if its row is erased
// while the caller still works with it.
std::shared_ptr<Route> RoutesListModel::routeAt(int row, const char* badRowLine) const
{
    if (!validRow(row)) {
        ECS_LOG(ERROR) << badRowLine;
        return nullptr;
    }
    const auto& route = m_rows[static_cast<size_t>(row)].route;
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
    }
    return route;
}

// The returned pointer points into m_rows, so it holds only until a row is inserted or removed.
// The manager is handed out through the reference, and is set only once the row number has passed
// the check.
RoutesListModel::WidgetRoute* RoutesListModel::chartRow(int row, std::shared_ptr<IRoutesManager>& manager)
{
    if (!validRow(row)) {
        ECS_LOG(ERROR) << "index invalid";
        return nullptr;
    }
    manager = routesManager();
    if (!manager) {
        return nullptr;
    }
    WidgetRoute& target = m_rows[static_cast<size_t>(row)];
    if (!target.route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return nullptr;
    }
    return &target;
}

RoutesListModel::RoutesListModel(QObject* parent)
    : QAbstractTableModel(parent), m_time(&utils::TimeSource::system()), m_encsModel(new RoutesEncsModel(this))
{
    // Called in the body because it needs m_encsModel to exist: it creates the search timer and
    // passes the same time source on to that model.
    setTimeSource(*m_time);
}

RoutesListModel::~RoutesListModel()
{
    // Joins the search thread first. It writes to members of this object, and destroying a
    // std::thread that is still joinable ends the program.
    stopSearch();
    // The jobs work on copies, but they must not outlive the module that started them; what they
    // still post to this model is dropped with it.
    m_tasks.waitForAll();
}

// Called once the application objects exist. Each of them may be missing: the part that depends on
// it is then left out and the rest is still set up.
void RoutesListModel::initialize()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    EcsSettings* ecs = app != nullptr ? app->ecsSettings() : nullptr;
    if (gui != nullptr && gui->m_commonModel != nullptr && ecs != nullptr) {
        // From the setting itself: the common model is initialised after this model and
        // follows the same change only after it.
        m_dateFormat = CommonModel::dateFormatFor(ecs->getSetting(EcsSettings::UNITS_DATE_FORMAT).toInt());
        // The signal covers every setting, so the key is compared before the value is read as a
        // date format.
        connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant& value) {
            if (key == EcsSettings::UNITS_DATE_FORMAT) {
                onDateFormatChanged(value.toInt());
            }
        });
    }
    m_routes = app != nullptr ? app->GetRoutes() : nullptr;
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
    } else {
        // Only the uids are collected here. Each route is fetched again by onRouteAdded when its
        // turn comes, which may be several event loop turns later.
        QStringList uids;
        for (const RouteSP& route : m_routes->getRoutes()) {
            if (route) {
                uids << QString::fromStdWString(route->uid);
            }
        }
        // The first share is listed directly, before the store's notices are connected. The
        // remaining shares come in later turns, alongside whatever the notices bring.
        addInTurns(uids);
        connect(m_routes, &Routes::routeAdded, this, &RoutesListModel::onRouteAdded);
        connect(m_routes, &Routes::routeDeleted, this, &RoutesListModel::onRouteDeleted);
        connect(m_routes, &Routes::allRoutesCheckStatusReseted, this, [this]() { announceAll({DangerRole}); });
    }
    if (gui != nullptr && gui->m_routesEditModel != nullptr) {
        // The editor drives the page number: a cancelled edit goes back to page 0, a loaded route
        // opens page 1.
        connect(gui->m_routesEditModel, &RoutesEditModel::cancelEditRouteSignal, this, [this] { setWidgetMode(0); });
        connect(gui->m_routesEditModel, &RoutesEditModel::routeLoaded, this, [this] { setWidgetMode(1); });
    }
    setIsRoute450TransferLogicEnabled(false);
}

// Lists the first kRowsPerTurn uids and queues itself with the rest. With 120 uids the turns take
// 50, 50 and 20. A uid the store no longer gives when its turn comes is skipped by onRouteAdded.
void RoutesListModel::addInTurns(QStringList uids)
{
    // A store that already holds many routes is listed a share per turn of the event loop, so
    // that the window keeps drawing meanwhile.
    const int count = std::min<int>(kRowsPerTurn, uids.size());
    for (int i = 0; i < count; ++i) {
        onRouteAdded(uids.at(i));
    }
    if (count < uids.size()) {
        // The queued call has this model as its context object, so Qt drops it if the model is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this, rest = uids.mid(count)]() { addInTurns(rest); }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------
// Table

int RoutesListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a view asks for children of a cell. A flat table must answer 0 there,
    // or tree-aware views would repeat the rows below each cell.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RoutesListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// QML delegates read the roles by these names, so a new role needs an entry here as well as a case
// in data().
QHash<int, QByteArray> RoutesListModel::roleNames() const
{
    return {{NameRole, "NameRole"},       {DistanceRole, "DistanceRole"}, {TimeRole, "TimeRole"},
            {FromRole, "FromRole"},       {ToRole, "ToRole"},             {UidRole, "UidRole"},
            {ShowRole, "ShowRole"},       {DangerRole, "DangerRole"},     {EtaRole, "EtaRole"},
            {EtdRole, "EtdRole"},         {VersionRole, "VersionRole"},   {TimeChangedRole, "TimeChangedRole"}};
}

// Turns epoch seconds into local time in the user's date format. Zero is not special here: it
// would print as a date in 1970 or late 1969, so callers test for it first.
QString RoutesListModel::timeText(int64_t secs) const
{
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(m_dateFormat + QStringLiteral(" hh:mm"));
}

// The value depends on the row and the role only; the column is not looked at. An unknown role, a
// bad row or a row without a route gives an empty QVariant.
QVariant RoutesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validRow(index.row())) {
        return {};
    }
    const WidgetRoute& row = m_rows[static_cast<size_t>(index.row())];
    if (!row.route) {
        return {};
    }
    const Route& route = *row.route;
    switch (role) {
    case NameRole:
        return QString::fromStdWString(route.name);
    case DistanceRole:
        return row.distance;
    case TimeRole:
        return 0;
    case FromRole:
        // front() and back() are undefined on an empty vector, hence the test. A route with one
        // waypoint shows the same text as start and end.
        return route.waypoints.empty() ? QVariant() : QVariant(pointText(route.waypoints.front()));
    case ToRole:
        return route.waypoints.empty() ? QVariant() : QVariant(pointText(route.waypoints.back()));
    case UidRole:
        return QString::fromStdWString(route.uid);
    case ShowRole:
        return row.isShown;
    case DangerRole:
        // The raw status of the route. getRouteCheckStatus hands out a different numbering, so the
        // two must not be compared.
        return route.checkStatus;
    case EtaRole:
        return row.eta == 0 ? kNoTime : timeText(row.eta);
    case EtdRole:
        return route.etd == 0 ? kNoTime : timeText(route.etd);
    case VersionRole:
        return route.version;
    case TimeChangedRole:
        return route.timeChanged == 0 ? tr("N/D") : timeText(route.timeChanged);
    default:
        return {};
    }
}

// Covers all columns of the row, since the roles apply to the row as a whole. A row number that is
// no longer valid is ignored.
void RoutesListModel::announce(int row, const QVector<int>& roles)
{
    if (validRow(row)) {
        emit dataChanged(index(row, 0), index(row, kColumns - 1), roles);
    }
}

void RoutesListModel::announceAll(const QVector<int>& roles)
{
    // With no rows the last index would be row -1, which is not a valid index for dataChanged.
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, kColumns - 1), roles);
    }
}

// Linear search, -1 when no row has the uid. The number holds only until rows are next inserted or
// removed, so use it at once and keep the uid for later.
int RoutesListModel::rowOf(const std::wstring& uid) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].route && m_rows[i].route->uid == uid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Store notices

void RoutesListModel::onRouteAdded(QString uid)
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    RouteSP route;
    // The uid may name a route that has gone from the store since it was announced or queued; such
    // a uid adds no row.
    if (!m_routes->getRoute(uid, route) || !route) {
        return;
    }
    if (uid.contains(QStringLiteral("EditableRoute"))) {
        // A working copy of the route editor: its own while it edits (it ignores it then), or one
        // left by an interrupted edit, which it opens again.
        if (RoutesEditModel* editor = routesEditModel()) {
            editor->setEditRoute(route);
        }
        return;
    }
    const int64_t created = route->timeCreated;
    // Keeps the rows sorted by creation time, oldest first. A route goes before the rows with an
    // equal time: with rows at 100, 200 and 200, a new route of 200 lands at position 1. The
    // binary search relies on each insertion going through here, and a row without a route counts
    // as time 0.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), created, [](const WidgetRoute& row, int64_t value) {
        return (row.route ? row.route->timeCreated : 0) < value;
    });
    // Taken before the insertion, which invalidates the iterator; beginInsertRows and the
    // calculation below both need the number.
    const int position = static_cast<int>(at - m_rows.begin());
    beginInsertRows(QModelIndex(), position, position);
    // The row starts hidden, with length and arrival 0. The views show those values until the
    // calculation started below posts its result.
    m_rows.insert(at, WidgetRoute{route, false, 0.0, 0});
    endInsertRows();
    calculateRouteDistanceEta(position);
}

void RoutesListModel::onRouteDeleted(QString uid)
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    const int row = rowOf(uid.toStdWString());
    if (row < 0) {
        return;
    }
    // Must come before the row is erased, since hiding finds the route through its row. If hiding
    // fails, that is logged and the row is removed all the same.
    btnHideRouteClicked(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// Rows keep times as seconds and data() formats them on reading, so a new format needs no
// recalculation, only a notice to read again.
void RoutesListModel::onDateFormatChanged(int setting)
{
    m_dateFormat = CommonModel::dateFormatFor(setting);
    announceAll({EtdRole, EtaRole});
}

void RoutesListModel::resetAllRoutesCheckStatus()
{
    // The statuses change between begin and end of a model reset, so attached views discard what
    // they hold and read the table anew. Views also lose their selection by this.
    beginResetModel();
    for (WidgetRoute& row : m_rows) {
        if (row.route) {
            row.route->checkStatus = 0;
        }
    }
    endResetModel();
}

// ---------------------------------------------------------------------------------------
// Distance and arrival

bool RoutesListModel::computeDistanceEta(const Route& route, double& distance, int64_t& eta)
{
    // Static and free of shared state, so the pool can run it on a copy. Example: departure 1000,
    // a leg of 10 nm at 10 knots, a stay of 600, then 5 nm at 10 knots. The first arrival is 1000
    // + 3600 = 4600, the next start 5200, and the final arrival 5200 + 1800 = 7000.
    const auto& points = route.waypoints;
    if (points.empty()) {
        return false;
    }
    distance = 0.0;
    // Writing i + 1 < size() rather than i < size() - 1 states the leg count plainly: n waypoints
    // make n - 1 legs, and a single waypoint gives length 0 and still returns true.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        distance += ecsUtils::convertMetersToNm(points[i].position.distanceTo(points[i + 1].position));
    }
    eta = 0;
    // Without a departure there is nothing to count from. The length is still valid, so this is a
    // success with an arrival of 0.
    if (route.etd == 0) {
        return true;
    }
    int64_t t = route.etd;
    int64_t arrival = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double speed = points[i].plannedSpeed;
        // Guards the division below. If the first leg already has no speed, the arrival stays 0,
        // which the table shows as no time.
        if (speed == 0.0) {
            break;
        }
        const double legNm = ecsUtils::convertMetersToNm(points[i].position.distanceTo(points[i + 1].position));
        // Whole seconds, truncated; a microsecond is added first so that a leg of exactly an
        // hour measured as 3599.9999999 s stays an hour.
        arrival = t + static_cast<int64_t>(std::trunc(legNm / speed * 3600.0 + 1e-6));
        // The stay moves the start of the next leg, not the arrival just computed. A stay at the
        // last waypoint therefore has no effect on the result.
        t = arrival + points[i + 1].stayTime;
    }
    eta = arrival;
    return true;
}

// Starts computeDistanceEta on the pool and returns at once. Call it on the GUI thread, where the
// route is copied, after any change to waypoints, speeds, stays or departure.
void RoutesListModel::calculateRouteDistanceEta(int row)
{
    if (!validRow(row) || !m_rows[static_cast<size_t>(row)].route) {
        return;
    }
    // The job reads its own copy; the row may have moved by the time it is done, so the result
    // goes to the row that holds the uid then.
    auto copy = std::make_shared<const Route>(*m_rows[static_cast<size_t>(row)].route);
    m_tasks.start([this, copy = std::move(copy)]() {
        DistanceEta result;
        result.valid = computeDistanceEta(*copy, result.distance, result.eta);
        // A route without waypoints posts nothing, so the row keeps the values it had.
        if (!result.valid) {
            return;
        }
        utils::QueuedCall::post(
            this,
            [this, uid = copy->uid, result]() {
                // Runs on the GUI thread, where the rows may be touched. The route may have been
                // deleted during the calculation, and its result is then dropped.
                const int at = rowOf(uid);
                if (at < 0) {
                    return;
                }
                WidgetRoute& target = m_rows[static_cast<size_t>(at)];
                target.distance = result.distance;
                target.eta = result.eta;
                announce(at, {EtaRole, DistanceRole});
            });
    });
}

// ---------------------------------------------------------------------------------------
// Chart

void RoutesListModel::btnShowRouteClicked(int row)
{
    // Shows the row's route on the chart and moves the view to its first waypoint. A missing scene
    // only leaves out the centring; the route still counts as shown.
    std::shared_ptr<IRoutesManager> manager;
    WidgetRoute* const found = chartRow(row, manager);
    if (found == nullptr) {
        return;
    }
    WidgetRoute& target = *found;
    if (!manager->showRoute(target.route)) {
        ECS_LOG(ERROR) << "failed to add showed route";
        return;
    }
    // Set only after the manager has accepted the route, so that ShowRole does not claim a route
    // that failed to appear.
    target.isShown = true;
    announce(row, {ShowRole});
    if (target.route->waypoints.empty()) {
        return;
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    sdkScene->setSceneCenter(target.route->waypoints.front().position);
}

// The counterpart of btnShowRouteClicked, also called by onRouteDeleted before the row goes. On
// failure isShown keeps its value.
void RoutesListModel::btnHideRouteClicked(int row)
{
    std::shared_ptr<IRoutesManager> manager;
    WidgetRoute* const found = chartRow(row, manager);
    if (found == nullptr) {
        return;
    }
    WidgetRoute& target = *found;
    if (!manager->hideRoute(target.route.get())) {
        ECS_LOG(ERROR) << "failed to hide route";
        return;
    }
    target.isShown = false;
    announce(row, {ShowRole});
}

// ---------------------------------------------------------------------------------------
// Voyage

bool RoutesListModel::btnActivateRouteClicked(int row)
{
    if (!validRow(row)) {
        ECS_LOG(ERROR) << "index invalid";
        return false;
    }
    App* app = App::GetInstance();
    voyage::VoyageProcessor* processor = app != nullptr ? app->GetVoyageProcessor() : nullptr;
    if (processor == nullptr) {
        ECS_LOG(ERROR) << "voyage processor is nullptr";
        return false;
    }
    // The processor decides whether the voyage starts, and its answer is passed on unchanged. The
    // table itself keeps no mark of the active route.
    return processor->activateVoyage(m_rows[static_cast<size_t>(row)].route, 0);
}

bool RoutesListModel::btnDeactivateRouteClicked()
{
    App* app = App::GetInstance();
    voyage::VoyageProcessor* processor = app != nullptr ? app->GetVoyageProcessor() : nullptr;
    if (processor == nullptr) {
        ECS_LOG(ERROR) << "voyageProcessor is nullptr";
        return false;
    }
    return processor->deactivateVoyage();
}

// ---------------------------------------------------------------------------------------
// Create, edit, delete

void RoutesListModel::btnCreateRouteClicked()
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes nullptr";
        return;
    }
    RoutesEditModel* editor = routesEditModel();
    if (editor == nullptr) {
        return;
    }
    // The new route is handed to the editor only and gets no row here. A row appears when the
    // store announces the route through onRouteAdded.
    auto route = std::make_shared<Route>();
    route->name = tr("New route").toStdWString();
    editor->setEditRoute(route);
}

// Opens the row's route in the editor. The page does not change here but when the editor reports
// routeLoaded, which sets mode 1.
void RoutesListModel::btnEditRouteClicked(int row)
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes nullptr";
        return;
    }
    if (!validRow(row)) {
        ECS_LOG(ERROR) << "invalid index";
        return;
    }
    if (RoutesEditModel* editor = routesEditModel()) {
        editor->setEditRoute(m_rows[static_cast<size_t>(row)].route);
    }
}

void RoutesListModel::btnDeleteRouteClicked(int row)
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    // This shared pointer keeps the route alive during the deletion, since the store's notice may
    // erase the row that also holds it.
    const auto route = routeAt(row, "route index invalid");
    if (!route) {
        return;
    }
    // The row goes when the store announces the deletion.
    if (!m_routes->deleteRoute(QString::fromStdWString(route->uid))) {
        ECS_LOG(ERROR) << "routesDb delete failed";
    }
}

void RoutesListModel::btnChartsByRouteClicked(int row)
{
    if (!validRow(row)) {
        ECS_LOG(ERROR) << "invalid index";
        return;
    }
    if (m_encsModel == nullptr) {
        ECS_LOG(ERROR) << "encs model nullptr";
        return;
    }
    // The route is set before the page is switched, so that whoever reacts to the mode change
    // finds the list already given this route.
    m_encsModel->setRoute(m_rows[static_cast<size_t>(row)].route);
    setWidgetMode(4);
}

// ---------------------------------------------------------------------------------------
// Check

QStringList RoutesListModel::getOffCheckSettings(int index) const
{
    // Names the checks that are switched off for a route, in the order of kGroundCheckFilterKeys,
    // with the buoy check last. An empty list means that none is off or that the row is bad.
    QStringList off;
    const auto route = routeAt(index, "route index invalid");
    if (!route) {
        return off;
    }
    for (const GroundCheckFilterKey& key : kGroundCheckFilterKeys) {
        // A kind missing from the filters is not reported: only an entry that is present and false
        // counts as switched off.
        const auto it = route->checkSettings.filters.constFind(key.kind);
        if (it != route->checkSettings.filters.constEnd() && !it.value()) {
            off << Routes::getTrStringFromHazard(key.kind);
        }
    }
    if (!route->checkSettings.isNeedBuoyCheck) {
        off << tr("Safe Water Buoys");
    }
    return off;
}

// Runs the check on the pool over a copy. startCheckRoute is emitted here and stopCheckRoute by
// the posted result, so a page can show progress between the two.
void RoutesListModel::btnCheckRouteClicked(int row)
{
    if (!validRow(row) || !m_rows[static_cast<size_t>(row)].route) {
        ECS_LOG(ERROR) << "bad index";
        return;
    }
    emit startCheckRoute();
    auto copy = std::make_shared<Route>(*m_rows[static_cast<size_t>(row)].route);
    m_tasks.start([this, copy = std::move(copy)]() {
        bool checked = false;
        // A std::exception is caught here so that the call below is still posted. Without it
        // stopCheckRoute would not be emitted and the page would go on waiting.
        try {
            std::vector<std::shared_ptr<WaypointCheckResult>> results;
            checked = Routes::checkRoute(copy, false, results);
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "route check failed: " << error.what();
        }
        // The uid and name are taken from the copy, so the message can name the route even if its
        // row has gone by then.
        utils::QueuedCall::post(
            this,
            [this, uid = copy->uid, name = QString::fromStdWString(copy->name), checked]() {
                QString message;
                if (checked) {
                    message = tr("Route") + QStringLiteral(" \"") + name + QStringLiteral("\" ") + tr("checked.");
                    const int at = rowOf(uid);
                    if (at >= 0) {
                        emit dataChanged(index(0, 0), index(at, kColumns - 1), {DangerRole});
                    }
                } else {
                    message = tr("An error occurred while checking the route.");
                }
                emit showInfo(message);
                emit stopCheckRoute();
            });
    });
}

// Status for the pages: a stored 0 becomes 1, a stored 1 becomes 0 and any other value becomes 2.
// A bad row gives -1, and a row without a route gives 0.
int RoutesListModel::getRouteCheckStatus(int index) const
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "route index invalid";
        return -1;
    }
    const auto& route = m_rows[static_cast<size_t>(index)].route;
    if (!route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return 0;
    }
    switch (route->checkStatus) {
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return 2;
    }
}

// A bad row gives an empty uid and no log line, and getRouteIndexByUid turns an empty uid back
// into -1, so the two can be chained without a test in between.
QString RoutesListModel::getRouteUidByIndex(int index) const
{
    if (!validRow(index) || !m_rows[static_cast<size_t>(index)].route) {
        return {};
    }
    return QString::fromStdWString(m_rows[static_cast<size_t>(index)].route->uid);
}

int RoutesListModel::getRouteIndexByUid(const QString& uid) const
{
    // An empty uid is refused before the search, as it could otherwise match a route that has no
    // uid.
    return uid.isEmpty() ? -1 : rowOf(uid.toStdWString());
}

QString RoutesListModel::getRouteNameByIndex(int index) const
{
    const auto route = routeAt(index, "invalid index");
    if (!route) {
        return tr("N/D");
    }
    return QString::fromStdWString(route->name);
}

bool RoutesListModel::isValidRouteNameByIndex(int index) const
{
    const auto route = routeAt(index, "route index invalid");
    if (!route) {
        return false;
    }
    // Anchored, so the whole name must be made of ASCII letters, digits and underscores. "Kiel_01"
    // passes; "New route" fails on the space, and an empty name fails because at least one
    // character is needed. Being static, the pattern is built only once.
    static const QRegularExpression kName(QRegularExpression::anchoredPattern(QStringLiteral("([a-zA-Z0-9_]+)")));
    return kName.match(QString::fromStdWString(route->name)).hasMatch();
}

// True says only that the row exists; the route handed out may still be null. On false the
// caller's pointer is left untouched.
bool RoutesListModel::getRouteByIndex(int index, std::shared_ptr<Route>& route) const
{
    if (!validRow(index)) {
        ECS_LOG(ERROR) << "invalid index";
        return false;
    }
    route = m_rows[static_cast<size_t>(index)].route;
    return true;
}

// Name, version and change time must all match. A route with the same name but another version
// counts as a different one.
QString RoutesListModel::checkIfRouteExist(const QString& name, int version, int64_t timeChanged) const
{
    const std::wstring wanted = name.toStdWString();
    for (const WidgetRoute& row : m_rows) {
        if (row.route && row.route->name == wanted && row.route->version == version &&
            row.route->timeChanged == timeChanged) {
            return QString::fromStdWString(row.route->uid);
        }
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// Departure, page, properties

void RoutesListModel::setRouteEtd(int index, QVariant time)
{
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    const auto route = routeAt(index, "route index invalid");
    if (!route) {
        return;
    }
    // A value that cannot be converted gives 0, which means no departure: the table then shows
    // kNoTime and the arrival is recalculated to 0.
    route->etd = static_cast<int64_t>(time.toULongLong());
    if (!m_routes->saveRoute(QString::fromStdWString(route->uid))) {
        ECS_LOG(ERROR) << "failed to save route";
        return;
    }
    // The new departure is shown at once, while the arrival follows when the pool has finished.
    // Until then the row shows the arrival for the previous departure.
    announce(index, {EtdRole});
    calculateRouteDistanceEta(index);
}

// The comparison stops a property bound in both directions from signalling itself in a loop; the
// setters below do the same.
void RoutesListModel::setWidgetMode(int newWidgetMode)
{
    if (m_widgetMode == newWidgetMode) {
        return;
    }
    m_widgetMode = newWidgetMode;
    emit widgetModeChanged(m_widgetMode);
}

void RoutesListModel::selectedRouteChanged(int row) { Q_UNUSED(row) }

void RoutesListModel::setExportRouteId(int exportRouteId)
{
    if (m_exportRouteId == exportRouteId) {
        return;
    }
    m_exportRouteId = exportRouteId;
    emit exportRouteIdChanged(m_exportRouteId);
}

void RoutesListModel::setIsRoute450TransferLogicEnabled(bool enabled)
{
    if (m_isRoute450TransferLogicEnabled == enabled) {
        return;
    }
    m_isRoute450TransferLogicEnabled = enabled;
    emit isRoute450TransferLogicEnabledChanged(m_isRoute450TransferLogicEnabled);
}

// ---------------------------------------------------------------------------------------
// Route files on media

const char* const RoutesListModel::kSearchThreadName = "RoutesListM search";

// Only the address is kept, so the time source must outlive this model. Replacing the timer
// destroys the previous one.
void RoutesListModel::setTimeSource(utils::TimeSource& time)
{
    m_time = &time;
    const bool running = m_searchTimer && m_searchTimer->isActive();
    m_searchTimer = m_time->createTimer();
    m_searchTimer->setTimeout([this] { onSearchTick(); });
    // Carries a running poll over to the new timer with a full interval. Without this a search
    // under way would not be collected.
    if (running) {
        m_searchTimer->start(kSearchPollMs);
    }
    if (m_encsModel != nullptr) {
        m_encsModel->setTimeSource(time);
    }
}

// Returns a copy made under the lock, since the search thread may append to the list at any
// moment.
QStringList RoutesListModel::importRoutePathes() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_importRoutePathes;
}

void RoutesListModel::setImportRoutePathes(const QStringList& importRoutePathes)
{
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (m_importRoutePathes == importRoutePathes) {
            return;
        }
        m_importRoutePathes = importRoutePathes;
    }
    // Emitted after the lock is released. A slot connected directly may call importRoutePathes(),
    // and locking the same std::mutex twice on one thread would deadlock.
    emit importRoutePathesChanged(importRoutePathes);
}

void RoutesListModel::setMediaDirs(const QStringList& mediaDirs)
{
    if (m_mediaDirs == mediaDirs) {
        return;
    }
    m_mediaDirs = mediaDirs;
    emit mediaDirsChanged();
}

// Refreshes the media list whose positions btnExportRouteClicked takes as its row.
void RoutesListModel::btnScanMedia() { setMediaDirs(ecsUtils::getAvaliableFlashes()); }

void RoutesListModel::btnScanRoutesClicked()
{
    if (m_searchThread) {
        // A search runs, or its thread waits to be collected by the next tick.
        return;
    }
    setImportRoutePathes({});
    // Set before the thread starts, as the search tests the flag first and would return at once if
    // it were still false.
    m_isSearching = true;
    try {
        // std::thread copies its arguments, so std::ref is needed to let the search append to the
        // member itself. That member must outlive the thread, which the join in the destructor
        // ensures.
        m_searchThread = std::make_unique<std::thread>(&RoutesListModel::searchFile, this,
                                                       QStringList{systemPath(QStringLiteral("/media"))},
                                                       QStringLiteral(".rtz"), std::ref(m_importRoutePathes));
    } catch (const std::exception& error) {
        m_isSearching = false;
        ECS_LOG(ERROR) << "cannot start the route search: " << error.what();
        return;
    }
    m_searchTimer->start(kSearchPollMs);
    emit startImportRoutesSearching();
}

void RoutesListModel::searchFile(QStringList roots, QString pattern, QStringList& found)
{
    // Names the calling thread for system tools. Linux keeps 15 characters of a thread name, so it
    // appears there as "RoutesListM sea".
    prctl(PR_SET_NAME, kSearchThreadName, 0, 0, 0);
    namespace fs = std::filesystem;
    // Memory cards are mounted under the media root too, but hold no route files for us.
    const QString memoryCards = systemRoot() + QStringLiteral("/media/mmcblk");
    const auto options = fs::directory_options::skip_permission_denied;
    try {
        for (const QString& root : roots) {
            if (!m_isSearching) {
                return;
            }
            // The open directories from the root down to the one being read. A directory that
            // cannot be opened or read any more (a medium pulled out meanwhile) is passed over
            // and the walk goes on with the rest, as the other media still hold their routes.
            std::vector<fs::directory_iterator> open;
            std::error_code error;
            // The overload with an error code reports a failed open without throwing, so one
            // missing root does not end the search of the others.
            open.emplace_back(QFile::encodeName(root).toStdString(), options, error);
            if (error) {
                ECS_LOG(DEBUG) << "route search passes over " << root.toStdString() << ": " << error.message();
                continue;
            }
            while (!open.empty()) {
                // A default-constructed iterator is the end marker. When the innermost directory
                // is used up it is removed and the walk resumes in its parent, which already
                // stands on its next entry.
                if (open.back() == fs::directory_iterator()) {
                    open.pop_back();
                    continue;
                }
                if (!m_isSearching) {
                    return;
                }
                // Copied because increment() invalidates what the iterator refers to. Advancing
                // before the entry is handled lets every continue below go on without repeating
                // it.
                const fs::directory_entry entry = *open.back();
                open.back().increment(error);
                if (error) {
                    ECS_LOG(DEBUG) << "route search passes over the rest of " << entry.path().parent_path().string()
                                   << ": " << error.message();
                    // Marks this directory as finished, so the next round removes it. The entry
                    // already read is still handled.
                    open.back() = fs::directory_iterator();
                    error.clear();
                }
                const QString name = QFile::decodeName(entry.path().filename().c_str());
                // Leaves out hidden files and, with them, whole hidden directories.
                if (name.startsWith(QLatin1Char('.'))) {
                    continue;
                }
                std::error_code statusError;
                // is_directory follows links, so a link to a directory also comes in here and is
                // dropped by the test below. If the status cannot be read the result is false, and
                // the entry is judged by its name as a file.
                if (entry.is_directory(statusError)) {
                    // Symbolic links to directories are not followed: a link may close a loop.
                    if (!entry.is_symlink(statusError)) {
                        fs::directory_iterator below(entry.path(), options, error);
                        if (error) {
                            ECS_LOG(DEBUG) << "route search passes over " << entry.path().string() << ": "
                                           << error.message();
                            error.clear();
                        } else {
                            open.push_back(std::move(below));
                        }
                    }
                    // Reached for directories too, so a directory whose name holds the pattern is
                    // searched but not listed itself.
                    continue;
                }
                // Tests for the pattern anywhere in the name: with ".rtz", the names "a.RTZ",
                // "a.rtzp" and "a.rtz.bak" are all taken.
                if (!name.contains(pattern, Qt::CaseInsensitive)) {
                    continue;
                }
                const QString path = QFile::decodeName(entry.path().c_str());
                // The test is on files, so memory cards are still walked and only their finds are
                // left out.
                if (path.contains(memoryCards)) {
                    continue;
                }
                // Held for a single append, so the GUI thread never waits for disk access when it
                // copies the list.
                std::lock_guard<std::mutex> lock(m_dataMutex);
                found.append(path);
            }
        }
    } catch (const std::exception& error) {
        // An exception leaving a thread's function would end the program, so it stops here. The
        // paths found so far are kept.
        ECS_LOG(ERROR) << "route search failed: " << error.what();
    }
    // Cleared last, after the final append, since the tick takes a false flag as the sign that the
    // thread can be joined.
    m_isSearching = false;
}

// Runs on the GUI thread while the timer is active. It collects a finished search and publishes
// the paths found so far, so the page fills while the walk goes on.
void RoutesListModel::onSearchTick()
{
    m_searchTimer->start(kSearchPollMs);
    // The flag is tested before the list is copied, so the tick that reports the end also
    // publishes the complete list. If the walk ends just after this test, the next tick collects
    // it.
    if (!m_isSearching && m_searchThread) {
        m_searchThread->join();
        m_searchThread.reset();
        emit stopImportRoutesSearching();
        emit showInfo(tr("Route Search Succeeded"));
    }
    QStringList copy;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        copy = m_importRoutePathes;
    }
    // Sent from the copy with the lock released, so slots may read the list and the search thread
    // is not held up.
    emit importRoutePathesChanged(copy);
}

// Shared by the cancel button and the destructor, and does no harm when no search runs. Paths
// already found stay in the list and can still be imported.
void RoutesListModel::stopSearch()
{
    if (m_searchTimer) {
        // Stopped first, so no later tick looks for the thread collected here.
        m_searchTimer->stop();
    }
    m_isSearching = false;
    if (m_searchThread) {
        // The thread tests the flag before each entry, so this waits for one entry at most.
        m_searchThread->join();
        m_searchThread.reset();
    }
}

void RoutesListModel::btnCancelScanRoutesClicked() { stopSearch(); }

void RoutesListModel::btnImportRouteClicked(int row)
{
    // The path is copied under the lock, which is released before the import. The import can take
    // long, and a search may want to append meanwhile.
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (row < 0 || row >= m_importRoutePathes.size()) {
            return;
        }
        path = m_importRoutePathes.at(row);
    }
    if (m_routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    // The search takes every name holding ".rtz"; only a package is opened as a zip.
    const bool zipped = path.endsWith(QStringLiteral(".rtzp"), Qt::CaseInsensitive);
    // The second argument follows from the ending: "a.RTZP" is passed as zipped, while "a.rtz" and
    // "a.rtz.bak" are not.
    if (m_routes->importRoute(path, zipped, QString())) {
        emit showInfo(tr("Import succeeded"));
    } else {
        emit showInfo(tr("Import failure"));
    }
}

// Here row is a position in the media list and routeIndex a row of the table; they are checked
// separately because the two lists are unrelated.
void RoutesListModel::btnExportRouteClicked(int row, int routeIndex)
{
    if (row < 0 || row >= m_mediaDirs.size()) {
        ECS_LOG(ERROR) << "media dirs index invalid";
        return;
    }
    if (!validRow(routeIndex) || !m_rows[static_cast<size_t>(routeIndex)].route) {
        ECS_LOG(ERROR) << "route index invalid";
        return;
    }
    App* app = App::GetInstance();
    const std::shared_ptr<IRoutesDatabaseManager> manager = app != nullptr ? app->getRoutesDatabaseManager() : nullptr;
    if (!manager) {
        ECS_LOG(ERROR) << "routes db manager invalid";
        return;
    }
    const Route& route = *m_rows[static_cast<size_t>(routeIndex)].route;
    // The media list dates from the last scan, so the medium is tested again right before writing.
    // If it is gone, the user gets the same message as for a failed export.
    if (!ecsUtils::isAvailableFlash(m_mediaDirs.at(row))) {
        ECS_LOG(ERROR) << "medium gone: " << m_mediaDirs.at(row).toStdString();
        emit showInfo(tr("Export failed."));
        return;
    }
    if (manager->exportRouteToMedia(m_mediaDirs.at(row).toStdWString(), route, false)) {
        emit showInfo(tr("Export succeeded."));
    } else {
        emit showInfo(tr("Export failed."));
    }
}

} // namespace velmora::ecs::gui
