/*
 * Presents the route held by the voyage processor as list rows and single values. initialize()
 * must run first, as it fetches the processor and connects its signals. Each parameters signal
 * replaces m_parameters and refreshes the time roles; an activation resets the rows and starts a
 * depth calculation on the thread pool, whose result enters m_depths only while its activation is
 * still the current one. The single-value getters read m_parameters by number or the route
 * directly, and fall back to NaN, 0, -1 or a fixed text when the value is missing.
 */
#include "GUI/Voyage/VoyageWidgetModel.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "GUI/Other/commonmodel.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISdkManager.h"
#include "utils/TimeSource.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

namespace {

// Means "no value" in the getters below. NaN is not equal even to itself, so test it with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");

// The result is in nautical miles. The waypoint after from must exist, so from may be at most size
// - 2; legCourse has the same condition.
double legLength(const Route& route, size_t from)
{
    return ecsUtils::convertMetersToNm(
        route.waypoints[from].position.distanceTo(route.waypoints[from + 1].position));
}

double legCourse(const Route& route, size_t from)
{
    return route.waypoints[from].position.azimuthTo(route.waypoints[from + 1].position);
}

struct Depths {
    uint64_t activation = 0;
    // Stays false when the engine is gone, throws or reports failure, so that empty values are not
    // taken for a result.
    bool valid = false;
    std::vector<double> values;
};

} // namespace

VoyageWidgetModel::VoyageWidgetModel(QObject* parent)
    : QAbstractListModel(parent), m_time(&utils::TimeSource::system()), m_zone(QTimeZone::systemTimeZone())
{
}

VoyageWidgetModel::~VoyageWidgetModel()
{
    // Blocks until the pool tasks end, so no depth calculation outlives the model. The tasks
    // themselves do not use this object.
    for (QFuture<void>& task : m_tasks) {
        task.waitForFinished();
    }
}

void VoyageWidgetModel::initialize()
{
    // A missing processor does not stop the settings part below. Call this once: a second call
    // would connect the slots again and start two calculations per activation.
    App* app = App::GetInstance();
    m_processor = app != nullptr ? app->GetVoyageProcessor() : nullptr;
    if (m_processor != nullptr) {
        connect(m_processor, &voyage::VoyageProcessor::voyageParametersChanged, this,
                &VoyageWidgetModel::onVoyageParametersChanged);
        connect(m_processor, &voyage::VoyageProcessor::isVoyageActivatedChanged, this,
                &VoyageWidgetModel::onVoyageActivated);
    } else {
        ECS_LOG(ERROR) << "voyage processor is nullptr";
    }
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant& value) {
        switch (key) {
        case EcsSettings::UNITS_DISTANCE:
        case EcsSettings::UNITS_DEPTH:
        case EcsSettings::UNITS_VESSEL_SPEED:
            // The delegates format their units when they are made again.
            beginResetModel();
            endResetModel();
            break;
        case EcsSettings::UNITS_DATE_FORMAT:
            m_dateFormat = value.toInt();
            break;
        default:
            break;
        }
    });
    // The signal reports later changes only, so the current value is read here.
    m_dateFormat = ecs->getSetting(EcsSettings::UNITS_DATE_FORMAT).toInt();
}

std::shared_ptr<Route> VoyageWidgetModel::voyage() const
{
    // Can be null, so callers check it, and they hold the shared pointer while they read the
    // route.
    return m_processor != nullptr ? m_processor->getVoyage() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Rows

int VoyageWidgetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    const auto route = voyage();
    return route ? static_cast<int>(route->waypoints.size()) : 0;
}

QHash<int, QByteArray> VoyageWidgetModel::roleNames() const
{
    return {{StartDistanceRole, "StartDistanceRole"}, {DistanceRole, "DistanceRole"}, {SpeedRole, "SpeedRole"},
            {DepthRole, "DepthRole"},                 {CourseRole, "CourseRole"},     {NameRole, "NameRole"},
            {EtdRole, "EtdRole"},                     {EtaRole, "EtaRole"},           {StayTimeRole, "StayTimeRole"},
            {DiffCourseRole, "DiffCourseRole"}};
}

QVariant VoyageWidgetModel::timeText(int row, bool departure) const
{
    int64_t ms = 0;
    // ms is the time from now to the waypoint. The first row gets no time, neither arrival nor
    // departure.
    if (row == 0 || !m_parameters || !m_parameters->getTimeToWaypoint(row, ms)) {
        return tr("N/D");
    }
    // Added up on the instant and shown in the system's zone as the last poll found it: each
    // local-time step of a QDateTime asks the C library for the zone again, and every poll
    // restates every row.
    if (departure) {
        // Departure is arrival plus the stay in seconds: 3600000 ms and a stay of 600 give 4200000
        // ms, 70 minutes from now. The cast comes first so that the multiplication is done in 64
        // bits. data() has already checked the row.
        ms += static_cast<int64_t>(voyage()->waypoints[static_cast<size_t>(row)].stayTime) * 1000;
    }
    const qint64 at = m_time->nowMs() + ms;
    const QDateTime shown =
        m_zone.isValid() ? QDateTime::fromMSecsSinceEpoch(at, m_zone) : QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime);
    return shown.toString(kTimeFormat);
}

// The route must not be null. Legs of 10 and 5 miles give 0, 10, 15. The cache holds the route
// weakly, so it does not keep an old one alive, and an expired pointer compares unequal and forces
// a rebuild. The returned reference holds its values until the next rebuild.
const std::vector<double>& VoyageWidgetModel::startDistances(const std::shared_ptr<Route>& route) const
{
    // The processor's copy of a route never changes; a new activation brings a new copy.
    if (m_distancesRoute.lock() != route || m_startDistances.size() != route->waypoints.size()) {
        m_distancesRoute = route;
        m_startDistances.assign(route->waypoints.size(), 0.0);
        for (size_t i = 1; i < route->waypoints.size(); ++i) {
            m_startDistances[i] = m_startDistances[i - 1] + legLength(*route, i - 1);
        }
    }
    return m_startDistances;
}

QVariant VoyageWidgetModel::data(const QModelIndex& index, int role) const
{
    const auto route = voyage();
    // Past this check the route has at least one waypoint, so size() - 1 below cannot wrap.
    if (!route || !index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(route->waypoints.size())) {
        return {};
    }
    const auto r = static_cast<size_t>(index.row());
    const size_t last = route->waypoints.size() - 1;
    const Waypoint& waypoint = route->waypoints[r];
    switch (role) {
    case StartDistanceRole:
        return startDistances(route)[r];
    case DistanceRole:
        // Distance and course belong to the leg that starts at this row, so the last row has none.
        return r < last ? QVariant(legLength(*route, r)) : QVariant();
    case SpeedRole:
        return waypoint.plannedSpeed;
    case DepthRole:
        // Depths arrive later than the rows; until then each row shows 0.0.
        return r < m_depths.size() ? m_depths[r] : 0.0;
    case CourseRole:
        return r < last ? QVariant(legCourse(*route, r)) : QVariant();
    case NameRole:
        return QString::fromStdWString(waypoint.name);
    case EtdRole:
        return timeText(index.row(), true);
    case EtaRole:
        return timeText(index.row(), false);
    case StayTimeRole:
        return (r == 0 || r == last) ? -1 : waypoint.stayTime;
    case DiffCourseRole:
        // The turn at this waypoint is the outgoing course minus the incoming one: 40 then 70
        // gives 30. The first and last rows lack one of the two legs.
        return (r == 0 || r == last) ? 0.0 : legCourse(*route, r) - legCourse(*route, r - 1);
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------
// Voyage state

void VoyageWidgetModel::onVoyageParametersChanged(IVoyageParametersSP parameters)
{
    m_parameters = std::move(parameters);
    // Taken before the signals, so that the rows they refresh use the new zone.
    m_zone = QTimeZone::systemTimeZone();
    emit voyageParametersChanged();
    const int rows = rowCount();
    if (rows > 0) {
        // The times count from now, so all rows are refreshed; the other roles do not read the
        // parameters.
        emit dataChanged(index(0), index(rows - 1), {EtdRole, EtaRole});
    }
}

void VoyageWidgetModel::onVoyageActivated(bool activated)
{
    // Whatever an earlier activation's depth calculation still brings is not for this one.
    const uint64_t activation = ++m_activation;
    if (!activated) {
        m_parameters.reset();
        m_depths.clear();
        return;
    }
    beginResetModel();
    // Cleared inside the reset, so views that read the rows again get 0.0 and not the last
    // voyage's depths.
    m_depths.clear();
    endResetModel();
    const auto route = voyage();
    if (!route) {
        return;
    }
    // The task gets its own route, so the engine's work on it cannot disturb the one the GUI
    // reads.
    const auto copy = std::make_shared<Route>(*route);
    auto* watcher = new QFutureWatcher<Depths>(this);
    // Connected before setFuture, so a task that ends at once is still reported. With this as
    // context the lambda runs on the model's thread and not after its destruction.
    connect(watcher, &QFutureWatcher<Depths>::finished, this, [this, watcher]() {
        Depths result = watcher->result();
        watcher->deleteLater();
        // If the voyage is activated again while task 1 runs, m_activation is 2 and result 1 is
        // dropped.
        if (!result.valid || result.activation != m_activation) {
            return;
        }
        m_depths = std::move(result.values);
        const int rows = rowCount();
        if (rows > 0) {
            emit dataChanged(index(0), index(rows - 1), {DepthRole});
        }
    });
    // The engine is taken here: the task must not look for the application object.
    App* app = App::GetInstance();
    // A weak pointer keeps a waiting task from holding the engine alive; lock() in the task holds
    // it only while the task runs.
    const std::weak_ptr<ISdkManager> engine = app != nullptr ? app->getSDKManager() : nullptr;
    const QFuture<Depths> future = QtConcurrent::run([engine, copy, activation]() {
        Depths result;
        result.activation = activation;
        // An exception leaving the task would be thrown again by watcher->result() on the GUI
        // thread.
        try {
            const auto sdk = engine.lock();
            const auto manager = sdk ? sdk->getRoutesManager() : nullptr;
            if (manager) {
                result.valid = manager->calculateWaypointDepths(copy, result.values);
            }
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "waypoint depths failed: " << error.what();
        }
        return result;
    });
    watcher->setFuture(future);
    // Finished futures are dropped so the list does not grow with each activation; the destructor
    // waits on the rest.
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](const QFuture<void>& t) { return t.isFinished(); }),
                  m_tasks.end());
    m_tasks.append(QFuture<void>(future));
}

// Writes out only on success. False covers no parameters, a failed lookup and a value that is no
// number, so callers need one fallback for all three. readInt works the same way.
bool VoyageWidgetModel::readDouble(int id, double& out) const
{
    QVariant value;
    if (!m_parameters || !m_parameters->getParameter(id, value)) {
        return false;
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (ok) {
        out = result;
    }
    return ok;
}

bool VoyageWidgetModel::readInt(int id, int& out) const
{
    QVariant value;
    if (!m_parameters || !m_parameters->getParameter(id, value)) {
        return false;
    }
    bool ok = false;
    const int result = value.toInt(&ok);
    if (ok) {
        out = result;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Getters

double VoyageWidgetModel::distanceToEnd() const
{
    double value = kNaN;
    return readDouble(3, value) ? value : kNaN;
}

int VoyageWidgetModel::wpIndex() const
{
    // Parameter 0 is the waypoint steered for, and the leg starts one before it: a value of 3
    // gives 2 here and 3 in nextWpIndex. No parameters give 0, an unreadable value gives -1.
    if (!m_parameters) {
        return 0;
    }
    int value = 0;
    return readInt(0, value) ? value - 1 : -1;
}

int VoyageWidgetModel::nextWpIndex() const
{
    int value = 0;
    return readInt(0, value) ? value : 0;
}

double VoyageWidgetModel::xtd() const
{
    double value = 0.0;
    return readDouble(2, value) ? value : 0.0;
}

double VoyageWidgetModel::xtdPort() const
{
    const auto route = voyage();
    int steered = 0;
    if (!m_parameters || !route || !readInt(0, steered)) {
        return kNaN;
    }
    // The limits are stored at the leg's first waypoint: steering for 3 reads waypoints[2].
    // Steering for 0 gives -1, so there is no leg and the result is NaN.
    const int start = steered - 1;
    if (start < 0 || start >= static_cast<int>(route->waypoints.size())) {
        return kNaN;
    }
    return route->waypoints[static_cast<size_t>(start)].xtdPort;
}

double VoyageWidgetModel::xtdStbd() const
{
    const auto route = voyage();
    int steered = 0;
    if (!m_parameters || !route || !readInt(0, steered)) {
        return kNaN;
    }
    // Same leg and same bounds as in xtdPort; change the two together.
    const int start = steered - 1;
    if (start < 0 || start >= static_cast<int>(route->waypoints.size())) {
        return kNaN;
    }
    return route->waypoints[static_cast<size_t>(start)].xtdStbd;
}

double VoyageWidgetModel::currentLagDirection() const
{
    double value = 0.0;
    return readDouble(11, value) ? ecsUtils::normalizeAngle(value) : kNaN;
}

double VoyageWidgetModel::nextLagDirection() const
{
    double value = 0.0;
    return readDouble(29, value) ? ecsUtils::normalizeAngle(value) : kNaN;
}

double VoyageWidgetModel::bearingToNextWp() const
{
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    const auto route = voyage();
    int steered = 0;
    // The waypoint steered for is used itself, without the - 1 of xtdPort, so the index must be
    // below the size.
    if (!m_parameters || ownShip == nullptr || !route || !readInt(0, steered) || steered < 0 ||
        steered >= static_cast<int>(route->waypoints.size())) {
        return kNaN;
    }
    const QGeoCoordinate position = ownShip->position();
    // Without a valid position azimuthTo would return 0, which reads as due north.
    if (!position.isValid()) {
        return kNaN;
    }
    return position.azimuthTo(route->waypoints[static_cast<size_t>(steered)].position);
}

double VoyageWidgetModel::distanceToWOL() const
{
    double value = 0.0;
    return readDouble(7, value) ? value : kNaN;
}

int VoyageWidgetModel::secsToNextPoint() const
{
    double value = 0.0;
    // Milliseconds become whole seconds with the fraction dropped: 90500 gives 90. A missing value
    // gives 0.
    return readDouble(13, value) ? static_cast<int>(value / 1000.0) : 0;
}

int VoyageWidgetModel::secsToEnd() const
{
    double value = 0.0;
    return readDouble(25, value) ? static_cast<int>(value / 1000.0) : 0;
}

double VoyageWidgetModel::nextLegDistance() const
{
    double value = 0.0;
    return readDouble(30, value) ? value : kNaN;
}

QString VoyageWidgetModel::etaTime() const
{
    QVariant value;
    if (!m_parameters || !m_parameters->getParameter(6, value) || !value.canConvert<qulonglong>()) {
        return tr("N/D");
    }
    // Parameter 6 is an absolute time in milliseconds since the epoch, unlike the times in
    // timeText, which count from now.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.toULongLong())).toLocalTime().toString("hh:mm");
}

QString VoyageWidgetModel::etaDate() const
{
    QVariant value;
    if (!m_parameters || !m_parameters->getParameter(6, value) || !value.canConvert<qulonglong>()) {
        return tr("N/D");
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.toULongLong()))
        .toLocalTime()
        .toString(CommonModel::dateFormatFor(m_dateFormat));
}

double VoyageWidgetModel::voyageDistance() const
{
    const auto route = voyage();
    // One waypoint makes no leg; the check also keeps back() off an empty list.
    if (!route || route->waypoints.size() < 2) {
        return 0.0;
    }
    return startDistances(route).back();
}

double VoyageWidgetModel::maxSpeed() const
{
    const auto route = voyage();
    // Starting at 0.0 makes the result 0.0 with no route, no waypoints or only negative values.
    double best = 0.0;
    if (route) {
        for (const Waypoint& waypoint : route->waypoints) {
            best = std::max(best, waypoint.auxValue1);
        }
    }
    return best;
}

double VoyageWidgetModel::maxDepth() const
{
    // max_element of an empty list gives end(), which must not be read, and the depths are empty
    // until a calculation succeeds.
    if (!voyage() || m_depths.empty()) {
        return 0.0;
    }
    return *std::max_element(m_depths.begin(), m_depths.end());
}

QStringList VoyageWidgetModel::getWpList() const
{
    QStringList list;
    const auto route = voyage();
    if (!route) {
        return list;
    }
    for (size_t i = 0; i < route->waypoints.size(); ++i) {
        const std::wstring& name = route->waypoints[i].name;
        // An unnamed waypoint is listed by its position counted from 1: i = 2 gives "3".
        list << (name.empty() ? QString::number(i + 1) : QString::fromStdWString(name));
    }
    return list;
}

QString VoyageWidgetModel::voyageName() const
{
    const auto route = voyage();
    return route ? QString::fromStdWString(route->name) : tr("Unknown");
}

int VoyageWidgetModel::voyageCheckStatus() const
{
    const auto route = voyage();
    return route ? route->checkStatus : 0;
}

QString VoyageWidgetModel::destination() const
{
    const auto route = voyage();
    // The check for an empty route must come before back().
    if (!route || route->waypoints.empty() || route->waypoints.back().name.empty()) {
        return tr("Unknown");
    }
    return QString::fromStdWString(route->waypoints.back().name);
}

void VoyageWidgetModel::newWaypointSelected(unsigned int index)
{
    if (m_processor == nullptr) {
        ECS_LOG(ERROR) << "voyage processor is nullptr";
        return;
    }
    // Without an active voyage the choice is logged and dropped. The index is passed on unchanged,
    // with no range check here.
    if (!m_processor->isVoyageActivated()) {
        ECS_LOG(ERROR) << "voyage is not active";
        return;
    }
    m_processor->restartVoyage(index);
}

} // namespace velmora::ecs::gui
