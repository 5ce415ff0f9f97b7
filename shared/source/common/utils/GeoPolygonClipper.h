#pragma once

#include <QGeoCoordinate>

#include <polyclipping/clipper.hpp>

#include <vector>

namespace velmora::ecs::utils {

class PolygonCoverIndex;

// Polygon tests of the grounding check on integer geographic points (x the longitude, y the
// latitude, in units of 1/3,600,000 degree), with the even-odd rule.
//
// Longitudes are unwrapped to within ±180 degrees of a reference longitude (the own ship's)
// before conversion, so that a shape across the antimeridian does not span the globe.
class GeoPolygonClipper {
public:
    using Path = ClipperLib::Path;
    using Point = ClipperLib::IntPoint;
    enum class Location { Outside, Inside, OnEdge };

    static double unwrapLongitude(double longitude, double referenceLongitude);
    static Point toPoint(const QGeoCoordinate& coordinate, double referenceLongitude);
    static Path toPath(const std::vector<QGeoCoordinate>& coordinates, double referenceLongitude);
    static Path toPath(const QList<QGeoCoordinate>& coordinates, double referenceLongitude);

    // A polygon of fewer than three points has no inside: every point is outside it.
    static Location pointInPolygon(const Point& point, const Path& polygon);
    // Inside or on an edge.
    static bool covers(const Path& polygon, const Point& point);

    // The parts of `subject` inside `clip`: an open subject (a line) gives the pieces of the
    // line, a closed one the pieces of area.
    static std::vector<Path> intersection(const Path& subject, bool subjectOpen, const Path& clip);
    // Whether they share any point, boundaries included (a line or an area that only touches
    // counts): what a hazard check needs, and far cheaper than the intersection.
    static bool intersects(const Path& subject, bool subjectOpen, const Path& clip);
    // The same, for many subjects against one clip: `clipCover` is the clip prepared.
    static bool intersects(const Path& subject, bool subjectOpen, const Path& clip, const PolygonCoverIndex& clipCover);
    // Whether their bounding boxes overlap.
    static bool boundsMeet(const Path& a, const Path& b);

private:
    template <typename CoversClip>
    static bool intersectsWith(const Path& subject, bool subjectOpen, const Path& clip, CoversClip coversClip);
};

} // namespace velmora::ecs::utils
