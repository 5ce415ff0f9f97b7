#include "ObservationManagerStandIn.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Gnomonic.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "sdk/Codes.h"

namespace platform {

namespace {

constexpr double kMetresPerNauticalMile = 1852.0;
constexpr double kDegToRad = M_PI / 180.0;
constexpr double kParallelLimitDeg = 5.0;
constexpr int kIterations = 8;

enum Code { Fixed = 0, TooFewLines = 1, NoMotion = 2, NoIntersection = 3, NotANumber = 4 };

const GeographicLib::Geodesic& geodesic()
{
    return GeographicLib::Geodesic::WGS84();
}

struct Point {
    double lat = 0.0;
    double lon = 0.0;
};

struct Line {
    Point reference;
    double bearing = 0.0;  // degrees, from the reference point towards the ship
    double distance = 0.0; // metres
    double run = 0.0;      // metres the ship ran along its course since the line was taken
};

struct OwnShipState {
    std::optional<double> cog;
    std::optional<double> sog; // knots
    std::optional<double> heading;
    std::optional<Point> position;
};

bool finite(double value)
{
    return std::isfinite(value);
}

Point direct(const Point& from, double azimuth, double metres)
{
    Point to;
    geodesic().Direct(from.lat, from.lon, azimuth, metres, to.lat, to.lon);
    return to;
}

double distanceBetween(const Point& a, const Point& b)
{
    double s12 = 0.0;
    geodesic().Inverse(a.lat, a.lon, b.lat, b.lon, s12);
    return s12;
}

std::optional<double> attribute(const OwnShipObjectStandIn& ship, int code)
{
    QVariant value;
    if (!ship.getAttribute(code, value)) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

OwnShipState ownShipState(const std::weak_ptr<OwnShipManagerStandIn>& manager)
{
    OwnShipState state;
    auto shared = manager.lock();
    auto ship = shared ? shared->object(0) : nullptr;
    if (!ship) {
        return state;
    }
    state.cog = attribute(*ship, sdk_codes::VesselCog);
    state.sog = attribute(*ship, sdk_codes::VesselSog);
    state.heading = attribute(*ship, sdk_codes::VesselHdg);
    QGeoCoordinate position;
    if (ship->getPosition(position) && position.isValid()) {
        state.position = Point{position.latitude(), position.longitude()};
    }
    return state;
}

// Bearing lines: the least-squares point of the lines in a gnomonic plane centred on the
// estimate, re-centred until it settles.
int intersectBearings(const std::vector<Line>& lines, double cog, Point& fix)
{
    // Lines within 5 degrees of parallel (either way round) give no usable crossing.
    double widest = 0.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t j = i + 1; j < lines.size(); ++j) {
            double angle = std::fmod(std::fabs(lines[i].bearing - lines[j].bearing), 180.0);
            angle = std::min(angle, 180.0 - angle);
            widest = std::max(widest, angle);
        }
    }
    if (widest < kParallelLimitDeg) {
        return NoIntersection;
    }
    const GeographicLib::Gnomonic gnomonic(geodesic());
    Point centre;
    for (const Line& line : lines) {
        centre.lat += line.reference.lat / static_cast<double>(lines.size());
        centre.lon += line.reference.lon / static_cast<double>(lines.size());
    }
    // A line in the plane about the centre: a point of it and its direction, carried by the
    // ship's run as the ship's own track runs through the centre.
    struct PlaneLine {
        double x = 0.0, y = 0.0, ux = 0.0, uy = 0.0;
    };
    auto planeLine = [&gnomonic](const Line& line, const Point& centre, double cog, PlaneLine& out) {
        // A point along the line as far from the reference as the estimate is: the projected
        // segment then reaches the centre, where the projection is exact.
        const double reach = std::max(100.0, distanceBetween(line.reference, centre));
        const Point along = direct(line.reference, line.bearing, reach);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        gnomonic.Forward(centre.lat, centre.lon, line.reference.lat, line.reference.lon, x0, y0);
        gnomonic.Forward(centre.lat, centre.lon, along.lat, along.lon, x1, y1);
        double vx = 0.0, vy = 0.0;
        if (line.run > 0.0) {
            const Point ahead = direct(centre, cog, line.run);
            gnomonic.Forward(centre.lat, centre.lon, ahead.lat, ahead.lon, vx, vy);
        }
        const double length = std::hypot(x1 - x0, y1 - y0);
        if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1) || !finite(vx) || !finite(vy) ||
            !(length > 0.0)) {
            return false;
        }
        out = {x0 + vx, y0 + vy, (x1 - x0) / length, (y1 - y0) / length};
        return true;
    };
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        std::array<double, 3> normal{0.0, 0.0, 0.0}; // the symmetric 2x2 sum of n n^T
        std::array<double, 2> right{0.0, 0.0};
        for (const Line& line : lines) {
            PlaneLine planar;
            if (!planeLine(line, centre, cog, planar)) {
                return NoIntersection;
            }
            const double x0 = planar.x, y0 = planar.y;
            const double nx = -planar.uy;
            const double ny = planar.ux;
            const double offset = nx * x0 + ny * y0;
            normal[0] += nx * nx;
            normal[1] += nx * ny;
            normal[2] += ny * ny;
            right[0] += nx * offset;
            right[1] += ny * offset;
        }
        const double determinant = normal[0] * normal[2] - normal[1] * normal[1];
        if (!(std::fabs(determinant) > 1e-12)) {
            return NoIntersection;
        }
        const double x = (right[0] * normal[2] - right[1] * normal[1]) / determinant;
        const double y = (normal[0] * right[1] - normal[1] * right[0]) / determinant;
        Point next;
        gnomonic.Reverse(centre.lat, centre.lon, x, y, next.lat, next.lon);
        if (!finite(next.lat) || !finite(next.lon)) {
            return NoIntersection;
        }
        const bool settled = std::hypot(x, y) < 1e-4;
        centre = next;
        if (settled) {
            break;
        }
    }
    // The fix (the centre now) lies ahead of every reference point along its line.
    for (const Line& line : lines) {
        PlaneLine planar;
        if (!planeLine(line, centre, cog, planar)) {
            return NoIntersection;
        }
        if (std::hypot(planar.x, planar.y) > 1.0 && -(planar.x * planar.ux + planar.y * planar.uy) < 0.0) {
            return NoIntersection;
        }
    }
    fix = centre;
    return Fixed;
}

// Distance circles: the meeting points of the first two, the one nearer the own ship, then
// Gauss-Newton over every circle.
int intersectCircles(const std::vector<Line>& lines, double cog, const std::optional<Point>& ownShip, Point& fix)
{
    // In an azimuthal-equidistant plane the ship's run is the vector run x (sin, cos) of the
    // course; a circle taken earlier moves by it.
    const double sinCog = std::sin(cog * kDegToRad), cosCog = std::cos(cog * kDegToRad);
    const GeographicLib::AzimuthalEquidistant plane(geodesic());
    const Line& a = lines[0];
    const Line& b = lines[1];
    double s12 = 0.0, azimuth = 0.0, reverse = 0.0;
    geodesic().Inverse(a.reference.lat, a.reference.lon, b.reference.lat, b.reference.lon, s12, azimuth, reverse);
    if (s12 <= 0.0) {
        return NoIntersection;
    }
    const Point middle = direct(a.reference, azimuth, s12 / 2.0);
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, azi = 0.0, rk = 0.0;
    plane.Forward(middle.lat, middle.lon, a.reference.lat, a.reference.lon, ax, ay, azi, rk);
    plane.Forward(middle.lat, middle.lon, b.reference.lat, b.reference.lon, bx, by, azi, rk);
    ax += a.run * sinCog;
    ay += a.run * cosCog;
    bx += b.run * sinCog;
    by += b.run * cosCog;
    const double d = std::hypot(bx - ax, by - ay);
    if (d > a.distance + b.distance || d < std::fabs(a.distance - b.distance)) {
        return NoIntersection;
    }
    const double along = (a.distance * a.distance - b.distance * b.distance + d * d) / (2.0 * d);
    const double across = std::sqrt(std::max(0.0, a.distance * a.distance - along * along));
    const double ux = (bx - ax) / d, uy = (by - ay) / d;
    const double px = ax + along * ux, py = ay + along * uy;
    std::array<Point, 2> candidates;
    plane.Reverse(middle.lat, middle.lon, px - across * uy, py + across * ux, candidates[0].lat, candidates[0].lon,
                  azi, rk);
    plane.Reverse(middle.lat, middle.lon, px + across * uy, py - across * ux, candidates[1].lat, candidates[1].lon,
                  azi, rk);
    Point estimate = candidates[0];
    if (ownShip && distanceBetween(candidates[1], *ownShip) < distanceBetween(candidates[0], *ownShip)) {
        estimate = candidates[1];
    }
    // In a plane centred on the estimate the distances from the centre are exact.
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        double jtj[3] = {0.0, 0.0, 0.0};
        double jtr[2] = {0.0, 0.0};
        for (const Line& line : lines) {
            double x = 0.0, y = 0.0;
            plane.Forward(estimate.lat, estimate.lon, line.reference.lat, line.reference.lon, x, y, azi, rk);
            x += line.run * sinCog;
            y += line.run * cosCog;
            const double range = std::hypot(x, y);
            if (range <= 0.0) {
                continue;
            }
            // Residual of moving the estimate by (dx, dy): |r - delta| - distance.
            const double jx = -x / range, jy = -y / range;
            const double residual = range - line.distance;
            jtj[0] += jx * jx;
            jtj[1] += jx * jy;
            jtj[2] += jy * jy;
            jtr[0] += jx * residual;
            jtr[1] += jy * residual;
        }
        const double determinant = jtj[0] * jtj[2] - jtj[1] * jtj[1];
        if (!(std::fabs(determinant) > 1e-12)) {
            break; // tangent circles: the estimate is the meeting point
        }
        const double dx = -(jtr[0] * jtj[2] - jtr[1] * jtj[1]) / determinant;
        const double dy = -(jtj[0] * jtr[1] - jtj[1] * jtr[0]) / determinant;
        Point next;
        plane.Reverse(estimate.lat, estimate.lon, dx, dy, next.lat, next.lon, azi, rk);
        if (!finite(next.lat) || !finite(next.lon)) {
            return NoIntersection;
        }
        estimate = next;
        if (std::hypot(dx, dy) < 1e-4) {
            break;
        }
    }
    fix = estimate;
    return Fixed;
}

} // namespace

ObservationManagerStandIn::ObservationManagerStandIn(std::weak_ptr<OwnShipManagerStandIn> ownShip)
    : m_ownShip(std::move(ownShip))
{
}

int ObservationManagerStandIn::calculatePosition(int type, const std::vector<LopPoint>& input, QGeoCoordinate& fix,
                                                 int64_t& fixTimeSec)
{
    const size_t needed = type == 2 ? 1u : 2u;
    if (type < 0 || type > 2 || input.size() < needed) {
        return TooFewLines;
    }
    const bool bearings = type == 0 || type == 2;
    const bool distances = type == 1 || type == 2;
    int64_t latest = input.front().time;
    for (const LopPoint& line : input) {
        if (!finite(line.lat) || !finite(line.lon) || std::fabs(line.lat) > 90.0 ||
            (bearings && !finite(line.bearing)) || (distances && (!finite(line.distance) || line.distance < 0.0f)) ||
            !finite(line.posX) || !finite(line.posY)) {
            return NotANumber;
        }
        latest = std::max(latest, line.time);
    }
    const OwnShipState ship = ownShipState(m_ownShip);

    std::vector<Line> lines;
    for (const LopPoint& point : input) {
        Line line;
        line.reference = Point{point.lat, point.lon};
        line.bearing = bearings ? static_cast<double>(point.bearing) : 0.0;
        line.distance = distances ? static_cast<double>(point.distance) * kMetresPerNauticalMile : 0.0;
        if (point.time < latest) {
            // A line taken earlier moves with the ship to the fix time.
            if (!ship.cog || !ship.sog) {
                return NoMotion;
            }
            line.run = *ship.sog * kMetresPerNauticalMile * static_cast<double>(latest - point.time) / 3600.0;
        }
        if (ship.heading && (point.posX != 0.0 || point.posY != 0.0)) {
            // The line passes through the instrument; moving its reference point back by the
            // instrument's offset makes it pass through the ship's reference point.
            const double offsetAzimuth = *ship.heading + std::atan2(point.posY, point.posX) / kDegToRad;
            line.reference = direct(line.reference, offsetAzimuth + 180.0, std::hypot(point.posX, point.posY));
        }
        lines.push_back(line);
    }

    Point result;
    int code = Fixed;
    if (type == 2) {
        const Line& line = lines.back();
        result = direct(line.reference, line.bearing, line.distance);
    } else if (type == 0) {
        code = intersectBearings(lines, ship.cog.value_or(0.0), result);
    } else {
        code = intersectCircles(lines, ship.cog.value_or(0.0), ship.position, result);
    }
    if (code != Fixed) {
        return code;
    }
    if (!finite(result.lat) || !finite(result.lon)) {
        return NotANumber;
    }
    fix = QGeoCoordinate(result.lat, std::remainder(result.lon, 360.0));
    fixTimeSec = latest;
    return Fixed;
}

} // namespace platform
