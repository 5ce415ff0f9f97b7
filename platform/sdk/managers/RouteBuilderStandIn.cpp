#include "RouteBuilderStandIn.h"

#include <algorithm>
#include <atomic>

#include "../chart/SegmentMeetsRect.h"

namespace platform {

namespace {

bool contains(const QRectF& rect, const QGeoCoordinate& p)
{
    return p.isValid() && p.longitude() >= rect.left() && p.longitude() <= rect.right() && p.latitude() >= rect.top()
        && p.latitude() <= rect.bottom();
}

// Mark ids stay unique across every builder of the process, as the engine's do: a mark kept
// from one edit never meets a new mark of another under the same id.
std::atomic<uint64_t> g_nextEventMarkId{1};

uint64_t takeEventMarkId()
{
    return g_nextEventMarkId.fetch_add(1);
}

// A route opened again brings the ids its marks were stored with; new marks must not take
// them, or a move or deletion on the chart would reach the wrong mark.
void keepEventMarkIdsAbove(const Route& route)
{
    uint64_t highest = 0;
    for (const Waypoint& waypoint : route.waypoints) {
        for (const RouteEventMark& mark : waypoint.eventMarks) {
            highest = std::max(highest, mark.id);
        }
    }
    uint64_t next = g_nextEventMarkId.load();
    while (next <= highest && !g_nextEventMarkId.compare_exchange_weak(next, highest + 1)) {
    }
}

} // namespace

RouteBuilderStandIn::RouteBuilderStandIn(std::shared_ptr<Route> workingCopy)
    // The engine draws its own copy: the editor's working copy changes only through the
    // builder's calls, as it does with the real engine.
    : m_route(std::make_shared<Route>(workingCopy ? *workingCopy : Route()))
{
    keepEventMarkIdsAbove(*m_route);
}

bool RouteBuilderStandIn::insertWaypoint(unsigned index, const Waypoint& wp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index > m_route->waypoints.size()) {
        return false;
    }
    m_route->waypoints.insert(m_route->waypoints.begin() + index, wp);
    m_selected = static_cast<int>(index);
    notifyChanged();
    return true;
}

bool RouteBuilderStandIn::removeWaypoint(uint32_t waypointId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (waypointId >= m_route->waypoints.size()) {
        return false;
    }
    m_route->waypoints.erase(m_route->waypoints.begin() + waypointId);
    const int removed = static_cast<int>(waypointId);
    m_selected = m_selected == removed ? -1 : (m_selected > removed ? m_selected - 1 : m_selected);
    notifyChanged();
    return true;
}

bool RouteBuilderStandIn::moveWaypoint(uint32_t waypointId, const QGeoCoordinate& p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (waypointId >= m_route->waypoints.size() || !p.isValid()) {
        return false;
    }
    m_route->waypoints[waypointId].position = p;
    m_selected = static_cast<int>(waypointId);
    notifyChanged();
    return true;
}

bool RouteBuilderStandIn::updateWaypoint(unsigned row, int attributeCode, const QVariant& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_updates.push_back({row, attributeCode, value});
    if (row >= m_route->waypoints.size()) {
        return false;
    }
    Waypoint& wp = m_route->waypoints[row];
    switch (attributeCode) {
    case kTurnRadiusCode:
        wp.turnRadius = value.toDouble();
        break;
    case kRhumbLineCode:
        wp.legGeometry = value.toBool() ? 0 : 1;
        break;
    case kXtdStbdCode:
        wp.xtdStbd = value.toDouble();
        break;
    case kXtdPortCode:
        wp.xtdPort = value.toDouble();
        break;
    case kPlannedSpeedCode:
        wp.plannedSpeed = value.toDouble();
        break;
    default:
        return false;
    }
    notifyChanged();
    return true;
}

std::vector<RouteBuilderStandIn::Update> RouteBuilderStandIn::updates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_updates;
}

bool RouteBuilderStandIn::addEventMark(unsigned waypointRow, const QGeoCoordinate& p, uint64_t& newId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (waypointRow >= m_route->waypoints.size() || !p.isValid()) {
        return false;
    }
    RouteEventMark mark;
    mark.position = p;
    mark.id = takeEventMarkId();
    newId = mark.id;
    m_route->waypoints[waypointRow].eventMarks.push_back(mark);
    notifyChanged();
    return true;
}

bool RouteBuilderStandIn::removeEventMark(uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Waypoint& wp : m_route->waypoints) {
        auto it = std::find_if(wp.eventMarks.begin(), wp.eventMarks.end(),
                               [id](const RouteEventMark& mark) { return mark.id == id; });
        if (it != wp.eventMarks.end()) {
            wp.eventMarks.erase(it);
            notifyChanged();
            return true;
        }
    }
    return false;
}

bool RouteBuilderStandIn::moveEventMark(uint64_t id, const QGeoCoordinate& p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!p.isValid()) {
        return false;
    }
    for (Waypoint& wp : m_route->waypoints) {
        for (RouteEventMark& mark : wp.eventMarks) {
            if (mark.id == id) {
                mark.position = p;
                notifyChanged();
                return true;
            }
        }
    }
    return false;
}

bool RouteBuilderStandIn::findElement(int typeFilter, const QRectF& geoRect,
                                      std::vector<std::shared_ptr<RouteElement>>& out)
{
    const QRectF rect = geoRect.normalized();
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<Waypoint>& wps = m_route->waypoints;
    const size_t before = out.size();
    for (uint32_t i = 0; i < wps.size(); ++i) {
        if ((typeFilter & 1) != 0 && contains(rect, wps[i].position)) {
            out.push_back(std::make_shared<RouteElement>(RouteElement{1, wps[i].position, i, 0}));
        }
        if ((typeFilter & 4) != 0) {
            for (const RouteEventMark& mark : wps[i].eventMarks) {
                if (contains(rect, mark.position)) {
                    out.push_back(std::make_shared<RouteElement>(RouteElement{4, mark.position, i, mark.id}));
                }
            }
        }
    }
    if ((typeFilter & 2) != 0) {
        for (uint32_t i = 0; i + 1 < wps.size(); ++i) {
            if (wps[i].position.isValid() && wps[i + 1].position.isValid()
                && segmentMeetsRect(wps[i].position.longitude(), wps[i].position.latitude(), wps[i + 1].position.longitude(),
                                    wps[i + 1].position.latitude(), rect.left(), rect.top(), rect.right(),
                                    rect.bottom())) {
                const QGeoCoordinate centre((rect.top() + rect.bottom()) / 2, (rect.left() + rect.right()) / 2);
                out.push_back(std::make_shared<RouteElement>(RouteElement{2, centre, i, 0}));
            }
        }
    }
    return out.size() > before;
}

void RouteBuilderStandIn::setHoveredPoint(const QGeoCoordinate& p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hovered = p;
    ++m_hoverSets;
    notifyChanged();
}

void RouteBuilderStandIn::clearHoveredPoint()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hovered = QGeoCoordinate();
    ++m_hoverClears;
    notifyChanged();
}

bool RouteBuilderStandIn::getNewWaypointIndex(unsigned& index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_placesNewWaypoints) {
        return false;
    }
    index = static_cast<unsigned>(m_route->waypoints.size());
    return true;
}

Route RouteBuilderStandIn::route() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return *m_route;
}

QGeoCoordinate RouteBuilderStandIn::selectedPoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selected >= 0 && m_selected < static_cast<int>(m_route->waypoints.size())
               ? m_route->waypoints[static_cast<size_t>(m_selected)].position
               : QGeoCoordinate();
}

QGeoCoordinate RouteBuilderStandIn::hoveredPoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hovered;
}

unsigned RouteBuilderStandIn::hoverSets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hoverSets;
}

unsigned RouteBuilderStandIn::hoverClears() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hoverClears;
}

void RouteBuilderStandIn::setChangeObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed = std::move(observer);
}

void RouteBuilderStandIn::notifyChanged() const
{
    if (m_changed) {
        m_changed();
    }
}

void RouteBuilderStandIn::setPlacesNewWaypoints(bool places)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_placesNewWaypoints = places;
}

} // namespace platform
