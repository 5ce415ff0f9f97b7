/*
 * Keeps the four corners of an outline and draws them as a closed line. setContour() replaces all
 * four under m_mutex and notifies after releasing it.
 */
#include "LoupeContourLayerStandIn.h"

namespace platform {

LoupeContourLayerStandIn::LoupeContourLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void LoupeContourLayerStandIn::setContour(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                                          const QGeoCoordinate& c4)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_corners = {c1, c2, c3, c4};
        record("setContour()");
    }
    notifyChanged();
}

std::vector<QGeoCoordinate> LoupeContourLayerStandIn::contour() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_corners;
}

void LoupeContourLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // The list is empty until the first setContour(), and one invalid corner hides the whole
    // outline rather than leaving a distorted one.
    bool valid = m_corners.size() == 4;
    for (const auto& c : m_corners) {
        valid = valid && c.isValid();
    }
    if (valid) {
        picture.lines.push_back({m_corners, GeoPicture::Role::Tool, 1.5, false, true});
    }
}

} // namespace platform
