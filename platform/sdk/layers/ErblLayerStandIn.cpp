/*
 * Keeps an origin and an end point, which arrive through separate calls, and draws the line
 * between them with its range and bearing written at the end point. The setters store under the
 * mutex and notify after releasing it.
 */
#include "ErblLayerStandIn.h"

#include <cmath>

namespace platform {

ErblLayerStandIn::ErblLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void ErblLayerStandIn::setOrigin(const QGeoCoordinate& origin, double heading)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_origin = origin;
        m_heading = heading;
        // A heading of NaN is recorded as "fixed", any other value as "heading".
        record(std::string("setOrigin(") + (std::isnan(heading) ? "fixed" : "heading") + ")");
    }
    notifyChanged();
}

void ErblLayerStandIn::updateErbl(const QGeoCoordinate& end)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_end = end;
        record("updateErbl()");
    }
    notifyChanged();
}

QGeoCoordinate ErblLayerStandIn::origin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_origin;
}

QGeoCoordinate ErblLayerStandIn::end() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_end;
}

double ErblLayerStandIn::heading() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heading;
}

void ErblLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // A default QGeoCoordinate is invalid, so nothing is drawn until both points are set.
    if (!m_origin.isValid() || !m_end.isValid()) {
        return;
    }
    picture.lines.push_back({{m_origin, m_end}, GeoPicture::Role::Erbl, 2.0, true, false});
    // distanceTo() gives metres and a nautical mile has 1852, so 4630 m reads 2.50 NM.
    const double rangeNm = m_origin.distanceTo(m_end) / 1852.0;
    const double bearing = m_origin.azimuthTo(m_end);
    picture.texts.push_back({m_end, QString("%1 NM %2\u00b0").arg(rangeNm, 0, 'f', 2).arg(bearing, 0, 'f', 1),
                             GeoPicture::Role::Erbl});
}

} // namespace platform
