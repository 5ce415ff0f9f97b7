/*
 * Presents the event marks of one selected waypoint as a table and edits them in place inside the
 * shared route. Each access goes through marks(), which finds the list anew from the route and the
 * waypoint index, so setRoute and setWaypointIndex must both have been called before there are
 * rows. Chart-side calls name a mark by id and are turned into a row by rowOf, while page-side
 * calls pass rows directly. Adding, moving and deleting also inform the route builder if there is
 * one.
 */
#include "GUI/Routes/RoutesEventModel.h"

#include <algorithm>
#include <cmath>

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IRouteBuilder.h"
#include "sdk/ISDKScene.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

RoutesEventModel::RoutesEventModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RoutesEventModel::~RoutesEventModel() = default;

// The pointer leads into the route's own vectors, so it is good only until the route or its
// waypoints change; take it anew in each call and do not store it. A const method can hand out a
// writable list because the route is held by pointer.
std::vector<RouteEventMark>* RoutesEventModel::marks() const
{
    if (!m_route || m_waypointIndex < 0 || static_cast<size_t>(m_waypointIndex) >= m_route->waypoints.size()) {
        return nullptr;
    }
    return &m_route->waypoints[static_cast<size_t>(m_waypointIndex)].eventMarks;
}

int RoutesEventModel::rowOf(uint64_t id) const
{
    const std::vector<RouteEventMark>* list = marks();
    if (list == nullptr) {
        return -1;
    }
    // A linear scan that stops at the first match, so with equal ids the later marks cannot be
    // reached this way.
    const auto it = std::find_if(list->begin(), list->end(), [id](const RouteEventMark& mark) { return mark.id == id; });
    return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

int RoutesEventModel::rowCount(const QModelIndex& parent) const
{
    const std::vector<RouteEventMark>* list = marks();
    return parent.isValid() || list == nullptr ? 0 : static_cast<int>(list->size());
}

int RoutesEventModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

// The role alone selects the value, whatever the column. Positions come as formatted text, the
// alarms as plain numbers.
QVariant RoutesEventModel::data(const QModelIndex& index, int role) const
{
    const std::vector<RouteEventMark>* list = marks();
    if (!index.isValid() || list == nullptr || index.row() < 0 || static_cast<size_t>(index.row()) >= list->size()) {
        return {};
    }
    const RouteEventMark& mark = (*list)[static_cast<size_t>(index.row())];
    switch (role) {
    case latRole: return ecsUtils::latToStr(mark.position.latitude());
    case lonRole: return ecsUtils::lonToStr(mark.position.longitude());
    case descriptionRole: return QString::fromStdWString(mark.description);
    case distAlarmRole: return mark.distAlarm;
    case timeAlarmRole: return mark.timeAlarm;
    default: return {};
    }
}

QHash<int, QByteArray> RoutesEventModel::roleNames() const
{
    return {
        {latRole, "latRole"},
        {lonRole, "lonRole"},
        {descriptionRole, "descriptionRole"},
        {distAlarmRole, "distAlarmRole"},
        {timeAlarmRole, "timeAlarmRole"},
    };
}

void RoutesEventModel::setRoute(std::shared_ptr<IRouteBuilder> routeBuilder, std::shared_ptr<Route> route)
{
    m_routeBuilder = std::move(routeBuilder);
    m_route = std::move(route);
}

// The new index is set between the reset calls because marks() depends on it: from the assignment
// on, rowCount and data answer for another waypoint. An index outside the waypoints is accepted
// and shows an empty table.
void RoutesEventModel::setWaypointIndex(int index)
{
    if (index == m_waypointIndex) {
        return;
    }
    beginResetModel();
    m_waypointIndex = index;
    endResetModel();
    emit waypointIndexChanged();
}

bool RoutesEventModel::createEventPoint(const QGeoCoordinate& position)
{
    std::vector<RouteEventMark>* list = marks();
    if (list == nullptr) {
        return false;
    }
    RouteEventMark mark;
    mark.position = position;
    // Called before the mark is copied into the list, so that an id the builder sets in mark.id is
    // stored with it. Without a builder the id keeps its initial value.
    if (m_routeBuilder) {
        m_routeBuilder->addEventMark(static_cast<unsigned>(m_waypointIndex), position, mark.id);
    }
    // New marks go to the end, so the new row equals the old size: with three marks it is row 3.
    const int row = static_cast<int>(list->size());
    beginInsertRows(QModelIndex(), row, row);
    list->push_back(mark);
    endInsertRows();
    emit marksEdited();
    return true;
}

// Returns false and changes nothing when the shown waypoint has no mark with this id.
bool RoutesEventModel::deleteEventPoint(unsigned long id)
{
    const int row = rowOf(id);
    if (row < 0) {
        return false;
    }
    removeRow(row);
    return true;
}

void RoutesEventModel::btnDeletePointsClicked(QVector<int> indexes)
{
    const std::vector<RouteEventMark>* list = marks();
    if (list == nullptr) {
        return;
    }
    // The rows name the marks standing there now; each deletion shifts the rows after it. The
    // marks are taken by their place, not looked up by id: marks of a stored route, or made
    // without a builder, may share an id, and a lookup would delete the first of them.
    std::vector<int> taken;
    for (int row : indexes) {
        if (row < 0 || static_cast<size_t>(row) >= list->size() ||
            std::find(taken.begin(), taken.end(), row) != taken.end()) {
            continue;
        }
        // Counts the rows already deleted above this one. With rows 1 and 3 chosen from five
        // marks, 1 goes first, the mark from row 3 now stands at 2, and 3 - 1 = 2 is removed.
        const int shift = static_cast<int>(std::count_if(taken.begin(), taken.end(), [row](int t) { return t < row; }));
        taken.push_back(row);
        removeRow(row - shift);
    }
    // One signal for the whole batch, so the route is not stored once per mark.
    if (!taken.empty()) {
        emit marksEdited();
    }
}

// Does not check the row or the list: callers must have found both valid. It sends no marksEdited,
// that is left to the caller.
void RoutesEventModel::removeRow(int row)
{
    std::vector<RouteEventMark>* list = marks();
    // The builder is told first, because the id is read from the mark that the erase below
    // destroys.
    if (m_routeBuilder) {
        m_routeBuilder->removeEventMark((*list)[static_cast<size_t>(row)].id);
    }
    beginRemoveRows(QModelIndex(), row, row);
    list->erase(list->begin() + row);
    endRemoveRows();
}

bool RoutesEventModel::setEventPointPosition(unsigned long id, const QGeoCoordinate& position)
{
    const int row = rowOf(id);
    if (row < 0) {
        return false;
    }
    (*marks())[static_cast<size_t>(row)].position = position;
    // Covers the whole row but names only the two position roles, so the view need not read the
    // others again.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {latRole, lonRole});
    if (m_routeBuilder) {
        m_routeBuilder->moveEventMark(id, position);
    }
    return true;
}

bool RoutesEventModel::setSelectedEventPoint(unsigned long id)
{
    const int row = rowOf(id);
    if (row < 0) {
        return false;
    }
    // Changes nothing in the model; the page is only given the row to select.
    emit selectPoint(row);
    return true;
}

ISDKScene* RoutesEventModel::mainSdkScene()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    return gui->mainSdkScene();
}

void RoutesEventModel::btnCreatePointClicked()
{
    ISDKScene* scene = mainSdkScene();
    if (scene == nullptr) {
        return;
    }
    QGeoCoordinate centre;
    if (!scene->getSceneCenter(centre)) {
        ECS_LOG(ERROR) << "failed to get coords";
        return;
    }
    // A centre that is not a valid coordinate creates no mark.
    if (!centre.isValid()) {
        return;
    }
    createEventPoint(centre);
}

void RoutesEventModel::centerOnRouteEvent(int index)
{
    const std::vector<RouteEventMark>* list = marks();
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return;
    }
    // A copy, so the call into the scene does not depend on the list staying unchanged.
    const QGeoCoordinate position = (*list)[static_cast<size_t>(index)].position;
    if (ISDKScene* scene = mainSdkScene()) {
        scene->setSceneCenter(position);
    }
}

// Edits one field named by its QML role. A value that cannot be read returns before the signals at
// the end, so neither the view nor the stored copy is disturbed.
void RoutesEventModel::setRouteEventData(int index, QString role, QVariant data)
{
    std::vector<RouteEventMark>* list = marks();
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) {
        return;
    }
    const QByteArray name = role.toUtf8();
    const QHash<int, QByteArray> names = roleNames();
    // Reverse lookup from name to id, using the same table that QML gets its names from. An
    // unknown name gives -1, which no role has.
    const int roleId = names.key(name, -1);
    if (roleId < 0) {
        return;
    }
    RouteEventMark& mark = (*list)[static_cast<size_t>(index)];
    switch (roleId) {
    case latRole: {
        // A text that does not read leaves the latitude as it was, as the waypoint table does.
        // The shown text of the current position is floored to the table's resolution: sent back
        // unchanged it changes nothing.
        double latitude = 0.0;
        if (!ecsUtils::strToLat(data.toString(), latitude) ||
            data.toString() == ecsUtils::latToStr(mark.position.latitude())) {
            return;
        }
        mark.position.setLatitude(latitude);
        break;
    }
    case lonRole: {
        double longitude = 0.0;
        if (!ecsUtils::strToLon(data.toString(), longitude) ||
            data.toString() == ecsUtils::lonToStr(mark.position.longitude())) {
            return;
        }
        mark.position.setLongitude(longitude);
        break;
    }
    case descriptionRole: mark.description = data.toString().toStdWString(); break;
    case distAlarmRole: {
        bool ok = false;
        const double distance = data.toDouble(&ok);
        // The conversion accepts texts such as "nan" and "inf", so a successful read is not enough
        // and the number must also be finite.
        if (!ok || !std::isfinite(distance)) {
            return;
        }
        mark.distAlarm = distance;
        break;
    }
    case timeAlarmRole: {
        bool ok = false;
        // Whole numbers only for text: "15" is stored as 15, while "12.5" does not convert and
        // leaves the alarm as it was.
        const int minutes = data.toInt(&ok);
        if (!ok) {
            return;
        }
        mark.timeAlarm = minutes;
        break;
    }
    default: return;
    }
    // No roles are listed, so the view reads the whole row again. The parameter hides the model's
    // index() method, hence the "this->".
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
    emit marksEdited();
}

} // namespace velmora::ecs::gui
