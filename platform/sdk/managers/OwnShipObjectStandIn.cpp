#include "OwnShipObjectStandIn.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace platform {

void OwnShipObjectStandIn::setPosition(const QGeoCoordinate& p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_position = p;
}

bool OwnShipObjectStandIn::getPosition(QGeoCoordinate& p) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    p = m_position;
    return m_position.isValid();
}

bool OwnShipObjectStandIn::getAttribute(int code, QVariant& value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_attributes.find(code);
    if (it == m_attributes.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool OwnShipObjectStandIn::setAttribute(int code, const QVariant& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refused.count(code) != 0) {
        return false;
    }
    m_attributes[code] = value;
    return true;
}

void OwnShipObjectStandIn::clearPastTrack()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pastTrackClears;
}

bool OwnShipObjectStandIn::isAnchorWatchAlarm() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_forcedAnchorAlarm) {
        return *m_forcedAnchorAlarm;
    }
    if (!m_anchorOn || !m_position.isValid() || !(std::abs(m_anchorLat) <= 90.0) || !(std::abs(m_anchorLon) <= 180.0)) {
        return false;
    }
    double metres = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(m_anchorLat, m_anchorLon, m_position.latitude(), m_position.longitude(),
                                             metres);
    return metres > m_anchorRadiusM;
}

void OwnShipObjectStandIn::setAnchorCircle(bool on, double lat, double lon, double radiusM)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorOn = on;
    m_anchorLat = lat;
    m_anchorLon = lon;
    m_anchorRadiusM = radiusM;
}

void OwnShipObjectStandIn::refuseAttribute(int code, bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refuse) {
        m_refused.insert(code);
    } else {
        m_refused.erase(code);
    }
}

void OwnShipObjectStandIn::forceAnchorWatchAlarm(std::optional<bool> alarm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forcedAnchorAlarm = alarm;
}

int OwnShipObjectStandIn::pastTrackClears() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pastTrackClears;
}

} // namespace platform
