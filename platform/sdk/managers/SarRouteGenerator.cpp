/*
 * Computes the waypoints of a search pattern on the WGS84 ellipsoid and writes them into a route.
 * generate checks the parameters, collects the positions of one of three patterns in a local list,
 * and touches the caller's route only once the whole list has been accepted. The square and sector
 * patterns step from point to point along rhumb lines. The parallel track goes through a plane
 * projection, a convex hull and a cut of each track to that hull, then back to latitude and
 * longitude. Distances come in as nautical miles and are converted to metres for the geometry.
 */
#include "SarRouteGenerator.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Rhumb.hpp>

#include <QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "routes/RouteRecords.h"
#include "sdk/SarRouteParams.h"

namespace platform {

// A named namespace: the stand-in's sources are compiled together, one unit for many files.
namespace sar_geometry {

constexpr double kMetresPerNm = 1852.0;

// A point or a vector in the projection plane, in metres.
struct XY {
    double x = 0.0;
    double y = 0.0;
};

XY operator-(XY a, XY b) { return {a.x - b.x, a.y - b.y}; }
XY operator+(XY a, XY b) { return {a.x + b.x, a.y + b.y}; }
XY operator*(XY a, double k) { return {a.x * k, a.y * k}; }
// Positive when b points to the left of a, negative when it points to the right, 0 when they are
// parallel. The hull and the clipping both rest on this sign.
double cross(XY a, XY b) { return a.x * b.y - a.y * b.x; }
double dot(XY a, XY b) { return a.x * b.x + a.y * b.y; }

// The finite test also turns down infinity, which a comparison with 0 alone would let through.
bool positive(double value) { return std::isfinite(value) && value > 0.0; }

bool validPoint(const QGeoCoordinate& p)
{
    return p.isValid() && std::isfinite(p.latitude()) && std::isfinite(p.longitude());
}

QGeoCoordinate rhumbDirect(const QGeoCoordinate& from, double bearing, double nm)
{
    double lat = 0.0;
    double lon = 0.0;
    GeographicLib::Rhumb::WGS84().Direct(from.latitude(), from.longitude(), bearing, nm * kMetresPerNm, lat, lon);
    // Brings the longitude back into -180 to 180: a leg that crosses the antimeridian and ends at
    // 181 gives -179.
    return QGeoCoordinate(lat, std::remainder(lon, 360.0));
}

// Andrew's monotone chain, counter-clockwise, without collinear points.
std::vector<XY> convexHull(std::vector<XY> points)
{
    std::sort(points.begin(), points.end(), [](XY a, XY b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Fewer than three points come back as they are; parallelTrack refuses a hull with fewer than
    // three corners.
    if (points.size() < 3) {
        return points;
    }
    std::vector<XY> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Builds the lower chain from left to right. The last corner is dropped unless the new
        // point makes a strict left turn, which also removes duplicates and points in the middle
        // of an edge.
        while (k >= 2 && cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The upper chain runs back from right to left, and t keeps it from eating into the finished
    // lower chain. It ends on the starting point again, hence k - 1 below. Points on one line
    // shrink to two: (0,0), (1,0), (2,0) leave the first and the last.
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 1] - hull[k - 2], points[i - 1] - hull[k - 2]) <= 0) {
            --k;
        }
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// The part of the line {p : dot(p, n) = c} inside the convex counter-clockwise ring, as
// parameters along d (d perpendicular to n); false when the line misses it.
bool clipToHull(const std::vector<XY>& hull, XY d, XY n, double c, double& tMin, double& tMax)
{
    tMin = -1e300;
    tMax = 1e300;
    // This lies on the wanted line only if n has length 1, as the inward normal of parallelTrack
    // has.
    const XY origin = n * c;
    for (size_t i = 0; i < hull.size(); ++i) {
        const XY a = hull[i];
        const XY b = hull[(i + 1) % hull.size()];
        const XY edge = b - a;
        // Inside is to the left of every edge: cross(edge, p - a) >= 0 with p = origin + t d.
        const double base = cross(edge, origin - a);
        const double slope = cross(edge, d);
        if (std::abs(slope) < 1e-12) {
            if (base < 0) {
                return false;
            }
            continue;
        }
        // The line enters the half-plane of an edge where slope is positive and leaves it where
        // slope is negative. For a square from (0,0) to (10,10) with d = (1,0) and c = 5, the left
        // edge gives tMin = 0 and the right edge gives tMax = -100 / -10 = 10.
        const double t = -base / slope;
        if (slope > 0) {
            tMin = std::max(tMin, t);
        } else {
            tMax = std::min(tMax, t);
        }
    }
    // Strictly greater, so a line that only touches a corner counts as a miss.
    return tMax > tMin;
}

bool parallelTrack(const SarRouteParams& params, std::vector<QGeoCoordinate>& out)
{
    const double spacing = params.trackSpacing * kMetresPerNm;
    double latSum = 0.0;
    double x = 0.0;
    double y = 0.0;
    for (const QGeoCoordinate& p : params.searchArea) {
        if (!validPoint(p)) {
            return false;
        }
        latSum += p.latitude();
        // Longitudes are averaged as unit vectors: 179 and -179 give 180, where a plain mean would
        // give 0, on the other side of the globe.
        const double r = p.longitude() * M_PI / 180.0;
        x += std::cos(r);
        y += std::sin(r);
    }
    const double lat0 = latSum / params.searchArea.size();
    const double lon0 = std::atan2(y, x) * 180.0 / M_PI;
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    std::vector<XY> plane;
    for (const QGeoCoordinate& p : params.searchArea) {
        XY q;
        double azi = 0.0;
        double scale = 0.0;
        projection.Forward(lat0, lon0, p.latitude(), p.longitude(), q.x, q.y, azi, scale);
        plane.push_back(q);
    }
    const std::vector<XY> hull = convexHull(plane);
    if (hull.size() < 3) {
        return false;
    }
    size_t longest = 0;
    double longestLength = 0.0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const XY e = hull[(i + 1) % hull.size()] - hull[i];
        const double length = std::hypot(e.x, e.y);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    const XY along = (hull[(longest + 1) % hull.size()] - hull[longest]) * (1.0 / longestLength);
    // Counter-clockwise: the inside is to the left of the edge.
    const XY inward{-along.y, along.x};
    const double c0 = dot(hull[longest], inward);
    double depth = 0.0;
    for (const XY& p : hull) {
        depth = std::max(depth, dot(p, inward) - c0);
    }
    if (!(depth > 0.0)) {
        return false;
    }
    // Two waypoints a track: refused before the tracks are made.
    if (depth / spacing > SarRouteGenerator::kMaxWaypoints / 2.0 + 1.0) {
        return false;
    }
    // The first track has the area on its side: Right, the inward normal is its right hand.
    XY direction = params.side == 0 ? XY{-inward.y, inward.x} : XY{inward.y, -inward.x};
    std::vector<XY> track;
    // Tracks run along the middle of strips one spacing wide. A depth of 10 with a spacing of 3
    // puts them at 1.5, 4.5 and 7.5, six waypoints in all. An area no deeper than half a spacing
    // gets no track and is refused below.
    for (double offset = spacing / 2.0; offset < depth; offset += spacing) {
        double tMin = 0.0;
        double tMax = 0.0;
        if (!clipToHull(hull, along, inward, c0 + offset, tMin, tMax)) {
            continue;
        }
        const XY base = inward * (c0 + offset);
        XY start = base + along * tMin;
        XY end = base + along * tMax;
        if (dot(end - start, direction) < 0) {
            std::swap(start, end);
        }
        track.push_back(start);
        track.push_back(end);
        if (track.size() > static_cast<size_t>(SarRouteGenerator::kMaxWaypoints)) {
            return false;
        }
        // Turned only after a track was kept, so two consecutive tracks in the list always run in
        // opposite directions.
        direction = direction * -1.0;
    }
    if (track.empty()) {
        return false;
    }
    for (const XY& q : track) {
        double lat = 0.0;
        double lon = 0.0;
        double azi = 0.0;
        double scale = 0.0;
        projection.Reverse(lat0, lon0, q.x, q.y, lat, lon, azi, scale);
        out.emplace_back(lat, lon);
    }
    return true;
}

} // namespace sar_geometry

SarRouteGenerator::SarRouteGenerator(Clock clock) : m_clock(std::move(clock)) {}

bool SarRouteGenerator::generate(const SarRouteParams& params, Route& out) const
{
    if (params.pattern < 0 || params.pattern > 2 || params.side < 0 || params.side > 1 || !sar_geometry::positive(params.speed)) {
        return false;
    }
    const double turn = params.side == 0 ? 1.0 : -1.0;
    std::vector<QGeoCoordinate> points;
    if (params.pattern == 0 || params.pattern == 1) {
        if (!sar_geometry::validPoint(params.commencePoint) || std::abs(params.commencePoint.latitude()) > 90.0
            || std::abs(params.commencePoint.longitude()) > 180.0 || !std::isfinite(params.legBearing)
            || params.legBearing < 0.0 || params.legBearing > 360.0 || !sar_geometry::positive(params.radius)) {
            return false;
        }
    }
    if (params.pattern == 0) {
        if (!sar_geometry::positive(params.trackSpacing)) {
            return false;
        }
        const double legsHalf = std::ceil(2.0 * params.radius / params.trackSpacing);
        // Tested as a double before the cast, because a tiny spacing can give a value that no int
        // holds. A radius of 5 and a spacing of 2 give 5 here, so 10 legs and 11 waypoints.
        if (!std::isfinite(legsHalf) || 2.0 * legsHalf + 1.0 > kMaxWaypoints) {
            return false;
        }
        const int legs = 2 * static_cast<int>(legsHalf);
        points.push_back(params.commencePoint);
        for (int k = 1; k <= legs; ++k) {
            // The length grows on every second leg: with a spacing of 2 the legs are 2, 2, 4, 4,
            // 6, 6 and so on.
            const double length = std::ceil(k / 2.0) * params.trackSpacing;
            const double bearing = std::fmod(params.legBearing + turn * (k - 1) * 90.0 + 3600.0, 360.0);
            points.push_back(sar_geometry::rhumbDirect(points.back(), bearing, length));
        }
    } else if (params.pattern == 1) {
        double bearing = params.legBearing;
        points.push_back(params.commencePoint);
        for (int triangle = 0; triangle < 3; ++triangle) {
            const QGeoCoordinate out1 = sar_geometry::rhumbDirect(params.commencePoint, bearing, params.radius);
            const QGeoCoordinate out2 = sar_geometry::rhumbDirect(out1, std::fmod(bearing + turn * 120.0 + 720.0, 360.0), params.radius);
            points.push_back(out1);
            points.push_back(out2);
            // The start point itself closes the triangle instead of a third computed leg, so the
            // three triangles meet exactly. From bearing 0 with a turn to the right, the outward
            // legs run at 0, 240 and 120 degrees.
            points.push_back(params.commencePoint);
            // Straight on through the CSP into the next triangle.
            bearing = std::fmod(bearing + turn * 240.0 + 720.0, 360.0);
        }
    } else {
        if (!sar_geometry::positive(params.trackSpacing) || params.searchArea.size() < 3 || !sar_geometry::parallelTrack(params, points)) {
            return false;
        }
    }
    if (points.size() > static_cast<size_t>(kMaxWaypoints)) {
        return false;
    }

    // Indexing this with the pattern relies on the first test of the method, which limits it to 0,
    // 1 or 2.
    static const char* const kNames[] = {"Square", "Sector", "Parallel track"};
    const QDateTime now = (m_clock ? m_clock() : QDateTime::currentDateTimeUtc()).toUTC();
    out.name = (QStringLiteral("SAR ") + QString::fromLatin1(kNames[params.pattern]) + QLatin1Char(' ')
                + now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")))
                   .toStdWString();
    // Nothing can refuse the route any more. Its name and waypoints are replaced, while its other
    // fields keep what the caller had in them.
    out.waypoints.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        Waypoint waypoint;
        waypoint.position = points[i];
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.name = i == 0 ? std::wstring(L"CSP") : L"WP " + std::to_wstring(i);
        waypoint.plannedSpeed = params.speed;
        waypoint.legGeometry = 0;
        out.waypoints.push_back(std::move(waypoint));
    }
    return true;
}

} // namespace platform
