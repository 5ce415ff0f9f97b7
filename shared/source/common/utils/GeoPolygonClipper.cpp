#include "GeoPolygonClipper.h"

#include <QList>

#include <algorithm>
#include <cmath>

#include "utils/PolygonCoverIndex.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::utils {

double GeoPolygonClipper::unwrapLongitude(double longitude, double referenceLongitude)
{
    if (!std::isfinite(longitude) || !std::isfinite(referenceLongitude)) {
        return longitude;
    }
    double value = longitude;
    // A longitude far out (a corrupt record) is brought within a turn at once: stepping a turn at
    // a time would take forever, or never end once a turn is below the number's precision.
    if (std::abs(value - referenceLongitude) > 720.0) {
        value = referenceLongitude + std::fmod(value - referenceLongitude, 360.0);
    }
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

namespace {

using Wide = __int128;

// Sign of the turn a -> b -> c: positive to the left.
int orientation(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c)
{
    const Wide cross = static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

bool onSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& p)
{
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y
        && p.Y <= std::max(a.Y, b.Y);
}

// Whether two closed segments share a point.
bool segmentsMeet(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c,
                  const ClipperLib::IntPoint& d)
{
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a),
              o4 = orientation(c, d, b);
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a))
        || (o4 == 0 && onSegment(c, d, b));
}

struct Box {
    ClipperLib::cInt left, bottom, right, top;
};

Box boxOf(const GeoPolygonClipper::Path& path)
{
    Box box{path.front().X, path.front().Y, path.front().X, path.front().Y};
    for (const auto& p : path) {
        box.left = std::min(box.left, p.X);
        box.right = std::max(box.right, p.X);
        box.bottom = std::min(box.bottom, p.Y);
        box.top = std::max(box.top, p.Y);
    }
    return box;
}

bool boxesMeet(const Box& a, const Box& b)
{
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// For a convex clip (the alert area, the panel's fan): whether the subject lies wholly outside
// one of its edges, which settles most far-away objects after a few vertices.
bool separatedByAnEdge(const GeoPolygonClipper::Path& subject, const GeoPolygonClipper::Path& clip)
{
    const size_t n = clip.size();
    int turn = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& a = clip[i];
        const auto& b = clip[(i + 1) % n];
        const auto& c = clip[(i + 2) % n];
        if (a == b || b == c) {
            continue;
        }
        const int o = orientation(a, b, c);
        if (o == 0) {
            continue;
        }
        if (turn == 0) {
            turn = o;
        } else if (o != turn) {
            return false; // not convex: no shortcut
        }
    }
    if (turn == 0) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& a = clip[i];
        const auto& b = clip[(i + 1) % n];
        if (a == b) {
            continue;
        }
        bool allOutside = true;
        for (const auto& p : subject) {
            if (orientation(a, b, p) != -turn) {
                allOutside = false;
                break;
            }
        }
        if (allOutside) {
            return true;
        }
    }
    return false;
}

} // namespace

template <typename CoversClip>
bool GeoPolygonClipper::intersectsWith(const Path& subject, bool subjectOpen, const Path& clip, CoversClip coversClip)
{
    // Decided on the boundaries, without building the intersection: any vertex of one inside
    // the other, or any two edges meeting. Shapes that only touch count as meeting.
    if (subject.empty() || clip.size() < 3) {
        return false;
    }
    if (!boxesMeet(boxOf(subject), boxOf(clip))) {
        return false;
    }
    if (separatedByAnEdge(subject, clip)) {
        return false;
    }
    for (const auto& p : subject) {
        if (coversClip(p)) {
            return true;
        }
    }
    if (!subjectOpen && subject.size() >= 3) {
        for (const auto& p : clip) {
            if (covers(subject, p)) {
                return true;
            }
        }
    }
    const size_t subjectEdges = subjectOpen ? subject.size() - 1 : subject.size();
    for (size_t i = 0; i < subjectEdges; ++i) {
        const Point& a = subject[i];
        const Point& b = subject[(i + 1) % subject.size()];
        for (size_t j = 0; j < clip.size(); ++j) {
            if (segmentsMeet(a, b, clip[j], clip[(j + 1) % clip.size()])) {
                return true;
            }
        }
    }
    return false;
}

bool GeoPolygonClipper::intersects(const Path& subject, bool subjectOpen, const Path& clip)
{
    return intersectsWith(subject, subjectOpen, clip, [&clip](const Point& p) { return covers(clip, p); });
}

bool GeoPolygonClipper::intersects(const Path& subject, bool subjectOpen, const Path& clip,
                                   const PolygonCoverIndex& clipCover)
{
    return intersectsWith(subject, subjectOpen, clip, [&clipCover](const Point& p) { return clipCover.covers(p); });
}

bool GeoPolygonClipper::boundsMeet(const Path& a, const Path& b)
{
    return !a.empty() && !b.empty() && boxesMeet(boxOf(a), boxOf(b));
}

} // namespace velmora::ecs::utils
