#include "sensors/ScenarioTrack.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kMetresPerNm = 1852.0;
constexpr double kTurnStepS = 0.5;

double normalised(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}
} // namespace

ScenarioTrack::ScenarioTrack(double lat, double lon, std::vector<ScenarioLeg> legs)
    : m_legs(std::move(legs)), m_lat(lat), m_lon(lon)
{
    enterLeg();
}

void ScenarioTrack::direct(double lat, double lon, double azimuth, double distance, double& outLat, double& outLon)
{
    GeographicLib::Geodesic::WGS84().Direct(lat, lon, azimuth, distance, outLat, outLon);
}

void ScenarioTrack::enterLeg()
{
    m_legElapsed = 0.0;
    if (m_leg >= m_legs.size()) {
        m_speedKn = 0.0;
        m_rateOfTurn = 0.0;
        return;
    }
    const ScenarioLeg& leg = m_legs[m_leg];
    if (!std::isnan(leg.course)) {
        m_course = normalised(leg.course);
    }
    m_speedKn = leg.speedKn;
    m_rateOfTurn = leg.rateOfTurn;
}

void ScenarioTrack::advance(double seconds)
{
    while (seconds > 0.0 && m_leg < m_legs.size()) {
        double step = std::min(seconds, m_legs[m_leg].durationS - m_legElapsed);
        if (m_rateOfTurn != 0.0) {
            step = std::min(step, kTurnStepS); // an arc, not one chord across it
        }
        if (step > 0.0) {
            // Along the course held at the middle of the step, so that turns are followed closely.
            const double turn = m_rateOfTurn * step / 60.0;
            const double distance = m_speedKn * kMetresPerNm / 3600.0 * step;
            direct(m_lat, m_lon, normalised(m_course + turn / 2.0), distance, m_lat, m_lon);
            m_course = normalised(m_course + turn);
            m_legElapsed += step;
            seconds -= step;
        }
        if (m_legElapsed >= m_legs[m_leg].durationS) {
            ++m_leg;
            enterLeg();
        }
    }
}

} // namespace platform
