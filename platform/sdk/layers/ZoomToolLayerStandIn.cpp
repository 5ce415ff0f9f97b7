/*
 * Stores the four corners of the zoom rectangle and draws them as one tool outline. Setting and
 * clearing both happen under the mutex and notify after it is released.
 */
#include "ZoomToolLayerStandIn.h"

namespace platform {

ZoomToolLayerStandIn::ZoomToolLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void ZoomToolLayerStandIn::setRectangle(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                                        const QGeoCoordinate& c4)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_corners = {c1, c2, c3, c4};
        record("setRectangle()");
    }
    notifyChanged();
}

void ZoomToolLayerStandIn::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_corners.clear();
        record("clear()");
    }
    notifyChanged();
}

std::vector<QGeoCoordinate> ZoomToolLayerStandIn::rectangle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_corners;
}

void ZoomToolLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // The list holds either four corners or none, so an empty one after clear() draws nothing.
    if (m_corners.size() == 4) {
        picture.lines.push_back({m_corners, GeoPicture::Role::Tool, 2.0, true, true});
    }
}

} // namespace platform
