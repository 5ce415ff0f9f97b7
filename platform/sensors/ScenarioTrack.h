#pragma once

#include <vector>

#include "sensors/Scenario.h"

namespace platform {

// Dead reckoning of one vessel along its legs on the WGS-84 ellipsoid. After the last leg the
// vessel lies stopped where it got to, on its last course.
class ScenarioTrack {
public:
    ScenarioTrack(double lat, double lon, std::vector<ScenarioLeg> legs);

    void advance(double seconds);

    double lat() const { return m_lat; }
    double lon() const { return m_lon; }
    double course() const { return m_course; }
    double speedKn() const { return m_speedKn; }
    double rateOfTurn() const { return m_rateOfTurn; }
    bool finished() const { return m_leg >= m_legs.size(); }

    // The point `distance` metres from (lat, lon) on the bearing `azimuth`.
    static void direct(double lat, double lon, double azimuth, double distance, double& outLat, double& outLon);

private:
    void enterLeg();

    std::vector<ScenarioLeg> m_legs;
    size_t m_leg = 0;
    double m_legElapsed = 0.0;
    double m_lat;
    double m_lon;
    double m_course = 0.0;
    double m_speedKn = 0.0;
    double m_rateOfTurn = 0.0;
};

} // namespace platform
