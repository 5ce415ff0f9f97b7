/*
 * Keeps a commence point and a search area, set independently, and draws whichever of them is
 * usable. Each setter replaces its value and records the call under m_mutex, then notifies after
 * releasing it.
 */
#include "SarLayerStandIn.h"

namespace platform {

SarLayerStandIn::SarLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void SarLayerStandIn::setCommencePoint(const QGeoCoordinate& point)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commence = point;
        record("setCommencePoint()");
    }
    notifyChanged();
}

void SarLayerStandIn::setSearchArea(const std::vector<QGeoCoordinate>& area)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_area = area;
        record("setSearchArea(" + std::to_string(area.size()) + ")");
    }
    notifyChanged();
}

void SarLayerStandIn::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Assigning a default, invalid coordinate removes the mark. Both values go under one lock,
        // so no reader sees only one of them cleared.
        m_commence = QGeoCoordinate();
        m_area.clear();
        record("clear()");
    }
    notifyChanged();
}

QGeoCoordinate SarLayerStandIn::commencePoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commence;
}

std::vector<QGeoCoordinate> SarLayerStandIn::searchArea() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_area;
}

void SarLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // An area needs at least three corners. A shorter list is stored and returned by searchArea()
    // but not drawn.
    if (m_area.size() >= 3) {
        picture.areas.push_back({{m_area}, GeoPicture::Role::Sar, 40});
        picture.lines.push_back({m_area, GeoPicture::Role::Sar, 2.0, true, true});
    }
    if (m_commence.isValid()) {
        picture.marks.push_back({m_commence, GeoPicture::Shape::Cross, GeoPicture::Role::Sar, 14.0, "CSP"});
    }
}

} // namespace platform
