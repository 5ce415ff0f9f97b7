/*
 * Builds the drawing of a route as plain lines, areas and marks, without touching a scene. draw
 * samples each leg, sets the cross-track limits off at right angles to it, and adds the waypoint
 * dots after all legs. drawEditing reuses draw on a renumbered copy and then appends the editing
 * marks. Both return a new picture and leave the given route unchanged.
 */
#include "RoutePicture.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

#include "LegSampler.h"

namespace platform {

namespace {

constexpr double kMetresPerNm = 1852.0;
constexpr double kSampleNm = 0.25;

// Zero, negative, infinite and NaN limits all count as no limit on that side.
bool usable(double nm) { return std::isfinite(nm) && nm > 0.0; }

// Moves a point the given number of miles along the WGS84 ellipsoid; Direct works in metres, hence
// the conversion.
QGeoCoordinate offset(const QGeoCoordinate& p, double azimuth, double nm)
{
    double lat = 0.0;
    double lon = 0.0;
    GeographicLib::Geodesic::WGS84().Direct(p.latitude(), p.longitude(), azimuth, nm * kMetresPerNm, lat, lon);
    return QGeoCoordinate(lat, lon);
}

} // namespace

GeoPicture RoutePicture::draw(const Route& route)
{
    GeoPicture picture;
    for (size_t n = 0; n + 1 < route.waypoints.size(); ++n) {
        const Waypoint& start = route.waypoints[n];
        const std::vector<QGeoCoordinate> points =
            LegSampler::sample(start.position, route.waypoints[n + 1].position, start.legGeometry, kSampleNm);
        // Two points are the least that make a line, and the direction step below relies on there
        // being a neighbour.
        if (points.size() < 2) {
            continue;
        }
        GeoPicture::Polyline leg;
        leg.points = points;
        leg.role = GeoPicture::Role::Route;
        leg.width = 2.0;
        picture.lines.push_back(leg);

        const bool starboard = usable(start.xtdStbd);
        const bool port = usable(start.xtdPort);
        if (!starboard && !port) {
            continue;
        }
        std::vector<QGeoCoordinate> right;
        std::vector<QGeoCoordinate> left;
        for (size_t i = 0; i < points.size(); ++i) {
            // Each point takes its direction from the piece that follows it. The last has none and
            // reuses the piece before: with three points, the indices pair as 0-1, 1-2, 1-2.
            const QGeoCoordinate& from = points[i == points.size() - 1 ? i - 1 : i];
            const QGeoCoordinate& to = points[i == points.size() - 1 ? i : i + 1];
            double distance = 0.0;
            double azimuth = 0.0;
            double reverse = 0.0;
            GeographicLib::Geodesic::WGS84().Inverse(from.latitude(), from.longitude(), to.latitude(), to.longitude(),
                                                     distance, azimuth, reverse);
            // A side without a usable limit stays on the leg itself, so the corridor can be
            // one-sided. Both lists keep one entry per sample.
            right.push_back(starboard ? offset(points[i], azimuth + 90.0, start.xtdStbd) : points[i]);
            left.push_back(port ? offset(points[i], azimuth - 90.0, start.xtdPort) : points[i]);
        }
        GeoPicture::Area corridor;
        std::vector<QGeoCoordinate> ring = right;
        // Starboard is walked forward and port backward, so the outline goes round the corridor
        // instead of jumping across it between the sides.
        ring.insert(ring.end(), left.rbegin(), left.rend());
        corridor.rings.push_back(ring);
        corridor.role = GeoPicture::Role::Route;
        corridor.fillAlpha = 30;
        picture.areas.push_back(corridor);
        for (auto* side : {&right, &left}) {
            GeoPicture::Polyline limit;
            limit.points = *side;
            limit.role = GeoPicture::Role::Route;
            limit.width = 1.0;
            limit.dashed = true;
            picture.lines.push_back(limit);
        }
    }
    for (const Waypoint& waypoint : route.waypoints) {
        if (!waypoint.position.isValid()) {
            continue;
        }
        GeoPicture::Mark dot;
        dot.position = waypoint.position;
        dot.shape = GeoPicture::Shape::Circle;
        dot.role = GeoPicture::Role::Route;
        dot.size = 8.0;
        dot.text = QString::fromStdWString(waypoint.name);
        picture.marks.push_back(dot);
    }
    return picture;
}

GeoPicture RoutePicture::drawEditing(const Route& route, const QGeoCoordinate& hovered, const QGeoCoordinate& selected)
{
    // The numbers go into a copy, since the names belong to the route being edited. The second
    // waypoint becomes "2 Buoy" if named Buoy, or just "2" if it has no name.
    Route numbered = route;
    for (size_t i = 0; i < numbered.waypoints.size(); ++i) {
        std::wstring& name = numbered.waypoints[i].name;
        name = std::to_wstring(i + 1) + (name.empty() ? std::wstring() : L" " + name);
    }
    GeoPicture picture = draw(numbered);
    // Marks are appended after those from draw, in the order flags, square, ring.
    for (const Waypoint& wp : route.waypoints) {
        for (const RouteEventMark& mark : wp.eventMarks) {
            GeoPicture::Mark flag;
            flag.position = mark.position;
            flag.shape = GeoPicture::Shape::Flag;
            flag.role = GeoPicture::Role::EventMark;
            flag.size = 12.0;
            picture.marks.push_back(flag);
        }
    }
    if (selected.isValid()) {
        GeoPicture::Mark square;
        square.position = selected;
        square.shape = GeoPicture::Shape::Square;
        square.role = GeoPicture::Role::Edit;
        square.size = 14.0;
        picture.marks.push_back(square);
    }
    // Tested apart from the selected point, so one waypoint can carry both marks.
    if (hovered.isValid()) {
        GeoPicture::Mark ring;
        ring.position = hovered;
        ring.role = GeoPicture::Role::Highlight;
        ring.size = 16.0;
        picture.marks.push_back(ring);
    }
    return picture;
}

} // namespace platform
