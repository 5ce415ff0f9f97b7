#include "RouteBuilderStandIn.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

bool contains(const QRectF& rect, const QGeoCoordinate& p)
{
    return p.isValid() && p.longitude() >= rect.left() && p.longitude() <= rect.right() && p.latitude() >= rect.top()
        && p.latitude() <= rect.bottom();
}

// Cohen-Sutherland outcode of a point against the rectangle.
int outcode(const QRectF& rect, double x, double y)
{
    int code = 0;
    if (x < rect.left()) {
        code |= 1;
    } else if (x > rect.right()) {
        code |= 2;
    }
    if (y < rect.top()) {
        code |= 4;
    } else if (y > rect.bottom()) {
        code |= 8;
    }
    return code;
}

bool segmentMeetsRect(const QRectF& rect, const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    double x0 = a.longitude();
    double y0 = a.latitude();
    double x1 = b.longitude();
    double y1 = b.latitude();
    int c0 = outcode(rect, x0, y0);
    int c1 = outcode(rect, x1, y1);
    for (int step = 0; step < 8; ++step) {
        if ((c0 | c1) == 0) {
            return true;
        }
        if ((c0 & c1) != 0) {
            return false;
        }
        const int out = c0 != 0 ? c0 : c1;
        double x = 0.0;
        double y = 0.0;
        if ((out & 8) != 0) {
            x = x0 + (x1 - x0) * (rect.bottom() - y0) / (y1 - y0);
            y = rect.bottom();
        } else if ((out & 4) != 0) {
            x = x0 + (x1 - x0) * (rect.top() - y0) / (y1 - y0);
            y = rect.top();
        } else if ((out & 2) != 0) {
            y = y0 + (y1 - y0) * (rect.right() - x0) / (x1 - x0);
            x = rect.right();
        } else {
            y = y0 + (y1 - y0) * (rect.left() - x0) / (x1 - x0);
            x = rect.left();
        }
        if (out == c0) {
            x0 = x;
            y0 = y;
            c0 = outcode(rect, x0, y0);
        } else {
            x1 = x;
            y1 = y;
            c1 = outcode(rect, x1, y1);
        }
    }
    return false;
}

// Mark ids stay unique across every builder of the process, as the engine's do: a mark kept
// from one edit never meets a new mark of another under the same id.
uint64_t takeEventMarkId()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

} // namespace

RouteBuilderStandIn::RouteBuilderStandIn(std::shared_ptr<Route> workingCopy)
    // The engine draws its own copy: the editor's working copy changes only through the
    // builder's calls, as it does with the real engine.
    : m_route(std::make_shared<Route>(workingCopy ? *workingCopy : Route()))
{
}

bool RouteBuilderStandIn::insertWaypoint(unsigned index, const Waypoint& wp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index > m_route->waypoints.size()) {
        return false;
    }
    m_route->waypoints.insert(m_route->waypoints.begin() + index, wp);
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
    notifyChanged();
    return true;
}

bool RouteBuilderStandIn::updateWaypoint(unsigned, int, const QVariant&) { return false; }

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
                && segmentMeetsRect(rect, wps[i].position, wps[i + 1].position)) {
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
