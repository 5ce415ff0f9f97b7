#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "sdk/IOwnShipManager.h"

namespace platform {

// One own-ship object: position and attributes, written from the dispatcher thread and read
// from the GUI thread and the pool, so every access takes the mutex.
class OwnShipObjectStandIn : public IOwnShipObject {
public:
    void setPosition(const QGeoCoordinate& p) override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttribute(int code, QVariant& value) const override;
    bool setAttribute(int code, const QVariant& value) override;
    void clearPastTrack() override;
    bool isAnchorWatchAlarm() const override;

    // The anchor circle as the main scene holds it (its parameters 1041 to 1044): the alarm is
    // the position more than `radiusM` from the centre while the watch is on.
    void setAnchorCircle(bool on, double lat, double lon, double radiusM);

    // Test control.
    void refuseAttribute(int code, bool refuse);
    void forceAnchorWatchAlarm(std::optional<bool> alarm);
    int pastTrackClears() const;

private:
    mutable std::mutex m_mutex;
    QGeoCoordinate m_position;
    std::map<int, QVariant> m_attributes;
    std::set<int> m_refused;
    std::optional<bool> m_forcedAnchorAlarm;
    bool m_anchorOn = false;
    double m_anchorLat = 0.0;
    double m_anchorLon = 0.0;
    double m_anchorRadiusM = 0.0;
    int m_pastTrackClears = 0;
};

} // namespace platform
