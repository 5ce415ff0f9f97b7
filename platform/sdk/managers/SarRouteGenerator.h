#pragma once

#include <QDateTime>

#include <functional>

struct Route;
struct SarRouteParams;

namespace platform {

// The chart engine's search patterns, as routes of rhumb legs at the search speed.
//
// - Square, the IAMSAR expanding square: leg k (from 1) starts where leg k - 1 ended, the CSP
//   for the first, is ceil(k / 2) * S long, on the leg bearing turned (k - 1) * 90 degrees to
//   the side (Right clockwise); 2 * ceil(2R / S) legs, so the square reaches R from the CSP.
// - Sector: three triangles of side R through the CSP: out on the bearing, 120 degrees to the
//   side, back to the CSP and straight on into the next; 10 waypoints, the CSP at 0, 3, 6, 9.
// - Parallel track: over the convex hull of the area, in an azimuthal equidistant projection
//   about its centroid. The tracks run parallel to the hull's longest edge, the first S / 2
//   inside it, then every S, each cut to the hull (exact for a convex ring), alternating in
//   direction and joined end to start; the first track has the area on its `side`.
//
// Refused, with nothing filled in: a pattern or side out of range, a speed not above 0, a
// radius or track spacing not above 0 where the pattern uses it, a missing commence point or
// a bearing outside [0, 360] for square and sector, an area with no extent, and more than
// kMaxWaypoints waypoints. The route is named "SAR <pattern> <UTC yyyy-MM-dd hh-mm-ss>" (no
// colon, which FAT file systems refuse); `option` is not used.
class SarRouteGenerator {
public:
    static constexpr int kMaxWaypoints = 500;
    using Clock = std::function<QDateTime()>;

    explicit SarRouteGenerator(Clock clock = {});

    bool generate(const SarRouteParams& params, Route& out) const;

private:
    Clock m_clock;
};

} // namespace platform
