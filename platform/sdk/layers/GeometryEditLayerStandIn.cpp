/*
 * Keeps an editable list of coordinates with a selection and a boundary, and turns them into lines
 * and marks for the picture and into pickable handles. An editing call changes the state and
 * records its text under m_mutex, then calls notifyChanged() after the lock is released. An index
 * out of range leaves the points alone, but the call is still recorded and announced. drawLocked()
 * and collectLocked() read the same state without locking, so m_mutex must already be held when
 * they run.
 */
#include "GeometryEditLayerStandIn.h"

#include "LayerObjects.h"
#include "sdk/Codes.h"

namespace platform {

GeometryEditLayerStandIn::GeometryEditLayerStandIn(int id)
    : LayerStandIn(id)
{
}

// Its callers already hold m_mutex, so it neither locks nor notifies; a std::mutex must not be
// locked twice by one thread.
void GeometryEditLayerStandIn::changed(std::string call)
{
    record(std::move(call));
}

int GeometryEditLayerStandIn::getEditMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

void GeometryEditLayerStandIn::setEditMode(int mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode;
        changed("setEditMode(" + std::to_string(mode) + ")");
    }
    // Called after the inner block has released the lock, so a listener that reads the layer back
    // does not lock m_mutex again on the same thread.
    notifyChanged();
}

void GeometryEditLayerStandIn::getPoints(std::vector<QGeoCoordinate>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_points;
}

void GeometryEditLayerStandIn::setPoints(int index, const QGeoCoordinate& point)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With three points, indexes 0 to 2 overwrite, 3 appends, and -1 or 4 changes nothing. The
        // sign is tested first because a negative int cast to size_t becomes a huge number.
        if (index >= 0 && static_cast<size_t>(index) < m_points.size()) {
            m_points[static_cast<size_t>(index)] = point;
        } else if (index >= 0 && static_cast<size_t>(index) == m_points.size()) {
            m_points.push_back(point);
        }
        changed("setPoints(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::setGeometryObject(const std::vector<QGeoCoordinate>& points)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces only the points; the mode and the selection stay as they were.
        m_points = points;
        changed("setGeometryObject(" + std::to_string(points.size()) + ")");
    }
    notifyChanged();
}

const std::vector<QGeoCoordinate>& GeometryEditLayerStandIn::getBoundary() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boundary;
}

void GeometryEditLayerStandIn::insertPoint(size_t index, const QGeoCoordinate& point)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An index equal to the size inserts at the end, so an empty list accepts index 0.
        if (index <= m_points.size()) {
            m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(index), point);
        }
        changed("insertPoint(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::movePoint(unsigned index, const QGeoCoordinate& point)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Unlike setPoints(), an index equal to the size does not append here.
        if (index < m_points.size()) {
            m_points[index] = point;
        }
        changed("movePoint(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::removePoint(unsigned index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // erase() needs an existing element. The points after it move down by one, and so do their
        // handle indexes.
        if (index < m_points.size()) {
            m_points.erase(m_points.begin() + index);
        }
        changed("removePoint(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::refuseReset(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseReset = refuse;
}

bool GeometryEditLayerStandIn::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A refusal returns before anything is changed, recorded or announced.
        if (m_refuseReset) {
            return false;
        }
        // The selection survives a reset; clearGeometry() drops it too.
        m_points.clear();
        changed("reset()");
    }
    notifyChanged();
    return true;
}

void GeometryEditLayerStandIn::clearGeometry()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_points.clear();
        // A default QGeoCoordinate is invalid, which drawLocked() takes as no selection.
        m_selection = QGeoCoordinate();
        changed("clearGeometry()");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::setSelection(const QGeoCoordinate& point)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_selection = point;
        changed("setSelection()");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::setCursorPosition(IScene*, const QPointF& windowPoint)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cursor = windowPoint;
        changed("setCursorPosition()");
    }
    notifyChanged();
}

void GeometryEditLayerStandIn::setBoundary(const std::vector<QGeoCoordinate>& boundary)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored whatever its size and, unlike the edits, not recorded; drawLocked() shows it only
        // when it is exactly two valid points.
        m_boundary = boundary;
    }
    notifyChanged();
}

QGeoCoordinate GeometryEditLayerStandIn::selection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selection;
}

void GeometryEditLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // If either of the first two points is invalid, mode 4 falls to the branch below and gives an
    // open line.
    if (m_mode == 4 && m_points.size() >= 2 && m_points[0].isValid() && m_points[1].isValid()) {
        // Circle: centre and a point on the rim.
        const double radius = m_points[0].distanceTo(m_points[1]);
        std::vector<QGeoCoordinate> rim;
        // Steps of 10 degrees give 36 rim points, from 0 to 350. 360 would repeat the first one;
        // the closed flag joins the ends instead.
        for (int a = 0; a < 360; a += 10) {
            rim.push_back(m_points[0].atDistanceAndAzimuth(radius, a));
        }
        picture.lines.push_back({rim, GeoPicture::Role::Edit, 2.0, false, true});
    } else if (m_points.size() >= 2) {
        // Modes 2 and 3 join the last point back to the first; other modes that get here stay
        // open.
        const bool closed = m_mode == 2 || m_mode == 3;
        picture.lines.push_back({m_points, GeoPicture::Role::Edit, 2.0, false, closed});
    }
    for (const auto& point : m_points) {
        picture.marks.push_back({point, GeoPicture::Shape::Square, GeoPicture::Role::Edit, 8.0, {}});
    }
    if (m_selection.isValid()) {
        picture.marks.push_back({m_selection, GeoPicture::Shape::Circle, GeoPicture::Role::Highlight, 14.0, {}});
    }
    if (m_boundary.size() == 2 && m_boundary[0].isValid() && m_boundary[1].isValid()) {
        const auto& sw = m_boundary[0];
        const auto& ne = m_boundary[1];
        // The two missing corners mix the given ones: from (10, 20) and (12, 25) as latitude and
        // longitude come (12, 20) and (10, 25), in order around the rectangle.
        picture.lines.push_back({{sw, QGeoCoordinate(ne.latitude(), sw.longitude()), ne,
                                  QGeoCoordinate(sw.latitude(), ne.longitude())},
                                 GeoPicture::Role::Edit, 1.0, true, true});
    }
}

void GeometryEditLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    // i also counts invalid points, so a handle carries the index that movePoint() and
    // removePoint() take. The rect has longitude as x and latitude as y.
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i].isValid() && rect.contains(m_points[i].longitude(), m_points[i].latitude())) {
            out.push_back(layerObject(objectIdentity(i), sdk_codes::GroupGeometryEdit, sdk_codes::CodeGeometryEditHandle,
                                      {{sdk_codes::AttrRowList, rowList(static_cast<qlonglong>(i))}}, {m_points[i]}));
        }
    }
}

} // namespace platform
