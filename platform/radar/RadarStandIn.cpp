#include "RadarStandIn.h"

#include "host/InterfaceIds.h"

namespace platform {

InterfaceInfo RadarStandIn::interfaceInfo() const
{
    return {"radar", interface_ids::kRadar, "IRadarPlugin", "v0.0.1", "Radar stand-in", {}};
}

bool RadarStandIn::acquireTrackerTarget(int radarId, const ClickedPosInfo& where)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackerCalls.push_back({true, radarId, where});
    return true;
}

bool RadarStandIn::cancelTrackerTarget(int radarId, const ClickedPosInfo& where)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackerCalls.push_back({false, radarId, where});
    return true;
}

std::vector<RadarStandIn::TrackerCall> RadarStandIn::trackerCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trackerCalls;
}

void RadarStandIn::clearTrackerCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackerCalls.clear();
}

} // namespace platform
