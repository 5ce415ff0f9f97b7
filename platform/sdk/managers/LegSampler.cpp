/*
 * Measures and subdivides one route leg with GeographicLib on the WGS-84 ellipsoid. Both entry
 * points check the ends and then branch on the same leg geometry test, so a length and the points
 * cut from it belong to the same curve. sample takes its step count from lengthNm, then solves the
 * curve again for the positions in between.
 */
#include "LegSampler.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr double kMetresPerNm = 1852.0;

bool validEnd(const QGeoCoordinate& p)
{
    return p.isValid() && std::isfinite(p.latitude()) && std::isfinite(p.longitude());
}

// Brings a longitude into [-180, 180): 190 becomes -170, and 180 itself becomes -180. fmod keeps
// the sign of its argument, so -190 leaves -10 and needs the extra turn to end at 170.
double wrapLongitude(double lon)
{
    double r = std::fmod(lon + 180.0, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r - 180.0;
}

} // namespace

double LegSampler::lengthNm(const QGeoCoordinate& from, const QGeoCoordinate& to, int legGeometry)
{
    if (!validEnd(from) || !validEnd(to)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double s12 = 0.0;
    double azi1 = 0.0;
    double azi2 = 0.0;
    if (legGeometry == 0) {
        GeographicLib::Rhumb::WGS84().Inverse(from.latitude(), from.longitude(), to.latitude(), to.longitude(), s12,
                                              azi1);
    } else {
        GeographicLib::Geodesic::WGS84().Inverse(from.latitude(), from.longitude(), to.latitude(), to.longitude(),
                                                 s12, azi1, azi2);
    }
    return s12 / kMetresPerNm;
}

std::vector<QGeoCoordinate> LegSampler::sample(const QGeoCoordinate& from, const QGeoCoordinate& to, int legGeometry,
                                               double maxStepNm, int maxPoints)
{
    std::vector<QGeoCoordinate> points;
    if (!validEnd(from) || !validEnd(to)) {
        return points;
    }
    const double length = lengthNm(from, to, legGeometry);
    const int limit = std::max(2, maxPoints);
    int steps = 1;
    if (std::isfinite(length) && maxStepNm > 0.0) {
        // A leg of 25 nm with a step of 10 gives ceil(2.5) = 3 steps, so four points. Clamping
        // before the cast keeps a huge quotient from overflowing int, and a leg of zero length
        // still gets one step.
        steps = static_cast<int>(std::clamp(std::ceil(length / maxStepNm), 1.0, static_cast<double>(limit - 1)));
    }
    points.reserve(static_cast<size_t>(steps) + 1);
    points.emplace_back(from.latitude(), wrapLongitude(from.longitude()));
    if (legGeometry == 0) {
        const GeographicLib::Rhumb& rhumb = GeographicLib::Rhumb::WGS84();
        double s12 = 0.0;
        double azi = 0.0;
        rhumb.Inverse(from.latitude(), from.longitude(), to.latitude(), to.longitude(), s12, azi);
        for (int i = 1; i < steps; ++i) {
            double lat = 0.0;
            double lon = 0.0;
            // Measured from the start each time, not from the previous point, so rounding does not
            // add up along the leg.
            rhumb.Direct(from.latitude(), from.longitude(), azi, s12 * i / steps, lat, lon);
            points.emplace_back(lat, wrapLongitude(lon));
        }
    } else {
        const GeographicLib::GeodesicLine line = GeographicLib::Geodesic::WGS84().InverseLine(
            from.latitude(), from.longitude(), to.latitude(), to.longitude());
        for (int i = 1; i < steps; ++i) {
            double lat = 0.0;
            double lon = 0.0;
            line.Position(line.Distance() * i / steps, lat, lon);
            points.emplace_back(lat, wrapLongitude(lon));
        }
    }
    points.emplace_back(to.latitude(), wrapLongitude(to.longitude()));
    return points;
}

} // namespace platform
