#pragma once

#include <QGeoCoordinate>

#include <vector>

namespace platform {

// Points along one route leg as the chart engine sails it: a rhumb line on WGS-84 for leg
// geometry 0, the WGS-84 geodesic (great circle) otherwise.
class LegSampler {
public:
    // The leg's points from `from` to `to`, both ends included, no two more than `maxStepNm`
    // apart (and at most `maxPoints`); longitudes in [-180, 180). Empty for an invalid end.
    static std::vector<QGeoCoordinate> sample(const QGeoCoordinate& from, const QGeoCoordinate& to, int legGeometry,
                                              double maxStepNm, int maxPoints = 1024);
    // Length of the leg in nautical miles; NaN for an invalid end.
    static double lengthNm(const QGeoCoordinate& from, const QGeoCoordinate& to, int legGeometry);
};

} // namespace platform
