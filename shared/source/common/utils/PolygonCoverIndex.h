#pragma once

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace velmora::ecs::utils {

// A polygon prepared for many "inside or on an edge" questions: the same answers as
// GeoPolygonClipper::covers for the same path, in a fraction of the time when the polygon
// has more than a few vertices (the panel's fan asks it for every vertex of every hazard).
//
// The crossing test only ever counts the edges that reach the point's latitude, so the edges
// are listed by bands of latitude and a point is tested against those of its band alone.
class PolygonCoverIndex {
public:
    explicit PolygonCoverIndex(const ClipperLib::Path& polygon);

    bool covers(const ClipperLib::IntPoint& point) const;

private:
    struct Edge {
        ClipperLib::IntPoint from, to;
    };

    // Whether the point lies on the edge (then the polygon covers it), and whether the edge
    // crosses the ray from the point towards east, as the library's crossing test decides.
    static void test(const Edge& edge, const ClipperLib::IntPoint& point, bool& onEdge, bool& crosses);

    ClipperLib::cInt m_south = 0;
    ClipperLib::cInt m_north = -1;
    ClipperLib::cInt m_bandHeight = 1;
    // The edges of each band, in one array: band i holds m_edges[m_bandStart[i], m_bandStart[i + 1]).
    std::vector<Edge> m_edges;
    std::vector<uint32_t> m_bandStart;
};

} // namespace velmora::ecs::utils
