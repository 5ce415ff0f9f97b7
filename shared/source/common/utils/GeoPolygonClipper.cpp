#include "GeoPolygonClipper.h"

#include <QList>

#include <cmath>

#include "utils/ecsUtils.h"

namespace velmora::ecs::utils {

double GeoPolygonClipper::unwrapLongitude(double longitude, double referenceLongitude)
{
    if (!std::isfinite(longitude) || !std::isfinite(referenceLongitude)) {
        return longitude;
    }
    double value = longitude;
    while (value - referenceLongitude > 180.0) {
        value -= 360.0;
    }
    while (value - referenceLongitude < -180.0) {
        value += 360.0;
    }
    return value;
}

GeoPolygonClipper::Point GeoPolygonClipper::toPoint(const QGeoCoordinate& coordinate, double referenceLongitude)
{
    return Point(ecsUtils::degreesToGeoInt(unwrapLongitude(coordinate.longitude(), referenceLongitude)),
                 ecsUtils::degreesToGeoInt(coordinate.latitude()));
}

GeoPolygonClipper::Path GeoPolygonClipper::toPath(const std::vector<QGeoCoordinate>& coordinates,
                                                  double referenceLongitude)
{
    Path path;
    path.reserve(coordinates.size());
    for (const QGeoCoordinate& c : coordinates) {
        path.push_back(toPoint(c, referenceLongitude));
    }
    return path;
}

GeoPolygonClipper::Path GeoPolygonClipper::toPath(const QList<QGeoCoordinate>& coordinates, double referenceLongitude)
{
    Path path;
    path.reserve(static_cast<size_t>(coordinates.size()));
    for (const QGeoCoordinate& c : coordinates) {
        path.push_back(toPoint(c, referenceLongitude));
    }
    return path;
}

GeoPolygonClipper::Location GeoPolygonClipper::pointInPolygon(const Point& point, const Path& polygon)
{
    if (polygon.size() < 3) {
        return Location::Outside;
    }
    switch (ClipperLib::PointInPolygon(point, polygon)) {
    case 1:
        return Location::Inside;
    case -1:
        return Location::OnEdge;
    default:
        return Location::Outside;
    }
}

bool GeoPolygonClipper::covers(const Path& polygon, const Point& point)
{
    return pointInPolygon(point, polygon) != Location::Outside;
}

std::vector<GeoPolygonClipper::Path> GeoPolygonClipper::intersection(const Path& subject, bool subjectOpen,
                                                                     const Path& clip)
{
    std::vector<Path> out;
    if (subject.size() < 2 || clip.size() < 3) {
        return out;
    }
    try {
        ClipperLib::Clipper clipper;
        if (!clipper.AddPath(subject, ClipperLib::ptSubject, !subjectOpen)
            || !clipper.AddPath(clip, ClipperLib::ptClip, true)) {
            return out; // degenerate: no area, no length
        }
        ClipperLib::PolyTree tree;
        if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
            return out;
        }
        ClipperLib::Paths paths;
        if (subjectOpen) {
            ClipperLib::OpenPathsFromPolyTree(tree, paths);
        } else {
            ClipperLib::PolyTreeToPaths(tree, paths);
        }
        for (auto& p : paths) {
            if (!p.empty()) {
                out.push_back(std::move(p));
            }
        }
    } catch (const ClipperLib::clipperException&) {
        out.clear(); // coordinates out of the library's range
    }
    return out;
}

bool GeoPolygonClipper::intersects(const Path& subject, bool subjectOpen, const Path& clip)
{
    return !intersection(subject, subjectOpen, clip).empty();
}

} // namespace velmora::ecs::utils
