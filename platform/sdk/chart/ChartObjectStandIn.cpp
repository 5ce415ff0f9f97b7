/*
 * Answers identity, attribute and geometry queries on one chart object from data fixed at
 * construction. The constructor works out the lon/lat box once. intersects() uses it to reject
 * distant rectangles cheaply, then tries vertices, then edges, and last contains(), which also
 * answers point queries. In all rectangles x is longitude and y is latitude.
 */
#include "ChartObjectStandIn.h"

#include <algorithm>

#include "RingContains.h"
#include "SegmentMeetsRect.h"

namespace platform {

ChartObjectStandIn::ChartObjectStandIn(Data data)
    : m_data(std::move(data))
{
    // The start values lie beyond any real coordinate, so the first vertex replaces all four. With
    // no vertex, west stays above east and the box stays null.
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const auto& ring : m_data.rings) {
        for (const auto& c : ring) {
            west = std::min(west, c.longitude());
            east = std::max(east, c.longitude());
            south = std::min(south, c.latitude());
            north = std::max(north, c.latitude());
        }
    }
    if (west <= east) {
        // Because y is latitude, top() is the southern edge and bottom() the northern one.
        m_bounds = QRectF(QPointF(west, south), QPointF(east, north));
    }
}

bool ChartObjectStandIn::getGroup(int& group) const
{
    group = m_data.group;
    return true;
}

bool ChartObjectStandIn::getCode(int& code) const
{
    code = m_data.code;
    return true;
}

bool ChartObjectStandIn::getClassCode(int& classCode) const
{
    if (m_data.classCode < 0) {
        return false;
    }
    classCode = m_data.classCode;
    return true;
}

bool ChartObjectStandIn::getAttribute(int code, QVariant& value) const
{
    const auto it = m_data.attributes.find(code);
    if (it == m_data.attributes.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool ChartObjectStandIn::getCoordinates(std::vector<QGeoCoordinate>& out) const
{
    // Only the first ring is returned; the holes of an area are left out.
    out = m_data.rings.empty() ? std::vector<QGeoCoordinate>{} : m_data.rings.front();
    return !out.empty();
}

bool ChartObjectStandIn::getPoints(std::vector<QGeoCoordinate>& out) const { return getCoordinates(out); }

bool ChartObjectStandIn::getTarget(std::shared_ptr<ITarget>& out) const
{
    out = m_data.target;
    return out != nullptr;
}

bool ChartObjectStandIn::getCell(std::shared_ptr<IChartCell>& out) const
{
    out = m_data.cell;
    return out != nullptr;
}

bool ChartObjectStandIn::isSameObject(const std::shared_ptr<IChartObject>& other) const
{
    const auto* object = dynamic_cast<const ChartObjectStandIn*>(other.get());
    // An identity is unique only within its source, so group and code must match too.
    return object && object->m_data.identity == m_data.identity && object->m_data.group == m_data.group
        && object->m_data.code == m_data.code;
}

int ChartObjectStandIn::getSortValue() const { return m_data.sortValue; }

int ChartObjectStandIn::getGeometryKind() const { return m_data.geometry; }

bool ChartObjectStandIn::intersects(const QRectF& r) const
{
    // A single point also has a null box, with zero width and height, so the box alone cannot show
    // that there is no geometry.
    if (m_bounds.isNull() && m_data.rings.empty()) {
        return false;
    }
    // Points and zero-size boxes: QRectF::intersects refuses empty rectangles.
    const QRectF box = m_bounds.normalized();
    if (box.right() < r.left() || box.left() > r.right() || box.bottom() < r.top() || box.top() > r.bottom()) {
        return false;
    }
    for (const auto& ring : m_data.rings) {
        for (const auto& c : ring) {
            if (r.contains(QPointF(c.longitude(), c.latitude()))) {
                return true;
            }
        }
    }
    for (const auto& ring : m_data.rings) {
        const size_t n = ring.size();
        // An area has a closing edge from its last vertex to its first: four vertices give four
        // segments, while a line of four gives three.
        const size_t segments = m_data.geometry == Area ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % n];
            // Both ends lie outside the rectangle here: the loop above returned for any vertex inside.
            if (segmentMeetsRect(a.longitude(), a.latitude(), b.longitude(), b.latitude(), r.left(), r.top(), r.right(),
                                 r.bottom())) {
                return true;
            }
        }
    }
    // A rectangle wholly inside an area.
    return m_data.geometry == Area && contains(r.center().y(), r.center().x());
}

bool ChartObjectStandIn::contains(double latitude, double longitude) const
{
    if (m_data.geometry != Area || m_data.rings.empty()) {
        return false;
    }
    if (!ringContains(m_data.rings.front(), latitude, longitude)) {
        return false;
    }
    // A position inside the outline but also inside a hole is outside the area.
    for (size_t i = 1; i < m_data.rings.size(); ++i) {
        if (ringContains(m_data.rings[i], latitude, longitude)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
