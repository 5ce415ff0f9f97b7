/*
 * Stores two beams, port and starboard, and a sector, and draws them in the hazard role. The
 * setters replace the state and record the call under m_mutex, then notify with the lock released.
 * The getters return copies, so a caller can keep them while the layer changes.
 */
#include "GroundingCheckGeometryLayerStandIn.h"

namespace platform {

GroundingCheckGeometryLayerStandIn::GroundingCheckGeometryLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void GroundingCheckGeometryLayerStandIn::setAlertBeams(const QGeoCoordinate& portStart, const QGeoCoordinate& portEnd,
                                                       const QGeoCoordinate& stbdStart, const QGeoCoordinate& stbdEnd)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only four invalid points together mean clear. One valid point is enough to store all
        // four, so m_beams holds either none or four.
        const bool clear = !portStart.isValid() && !portEnd.isValid() && !stbdStart.isValid() && !stbdEnd.isValid();
        if (clear) {
            m_beams.clear();
        } else {
            m_beams = {portStart, portEnd, stbdStart, stbdEnd};
        }
        record(std::string("setAlertBeams(") + (clear ? "clear" : "set") + ")");
    }
    notifyChanged();
}

void GroundingCheckGeometryLayerStandIn::setSector(const std::vector<QGeoCoordinate>& sector)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sector = sector;
        record("setSector(" + std::to_string(sector.size()) + ")");
    }
    notifyChanged();
}

std::vector<QGeoCoordinate> GroundingCheckGeometryLayerStandIn::beams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beams;
}

std::vector<QGeoCoordinate> GroundingCheckGeometryLayerStandIn::sector() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sector;
}

void GroundingCheckGeometryLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // Elements 0 and 1 are the port beam, 2 and 3 the starboard one. Each needs both its ends
    // valid, so one beam can show without the other.
    if (m_beams.size() == 4) {
        if (m_beams[0].isValid() && m_beams[1].isValid()) {
            picture.lines.push_back({{m_beams[0], m_beams[1]}, GeoPicture::Role::Hazard, 1.5, true, false});
        }
        if (m_beams[2].isValid() && m_beams[3].isValid()) {
            picture.lines.push_back({{m_beams[2], m_beams[3]}, GeoPicture::Role::Hazard, 1.5, true, false});
        }
    }
    // Fewer than three points enclose no area; such a sector is stored but not drawn.
    if (m_sector.size() >= 3) {
        picture.areas.push_back({{m_sector}, GeoPicture::Role::Hazard, 30});
        picture.lines.push_back({m_sector, GeoPicture::Role::Hazard, 1.0, true, true});
    }
}

} // namespace platform
