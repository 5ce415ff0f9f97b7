#include "PolygonCoverIndex.h"

#include <algorithm>

namespace velmora::ecs::utils {

namespace {

constexpr size_t kMostBands = 64;

} // namespace

PolygonCoverIndex::PolygonCoverIndex(const ClipperLib::Path& polygon)
{
    // Fewer than three vertices have no inside: no band, no point is covered.
    if (polygon.size() < 3) {
        return;
    }
    m_south = m_north = polygon.front().Y;
    for (const auto& p : polygon) {
        m_south = std::min(m_south, p.Y);
        m_north = std::max(m_north, p.Y);
    }
    const size_t n = polygon.size();
    const size_t bands = std::min(kMostBands, n);
    // Unsigned: the span of two latitudes in the library's range does not fit a signed value.
    const auto span = static_cast<unsigned long long>(m_north) - static_cast<unsigned long long>(m_south);
    m_bandHeight = static_cast<ClipperLib::cInt>(span / bands + 1);
    const auto bandOf = [this](ClipperLib::cInt y) {
        return static_cast<size_t>((static_cast<unsigned long long>(y) - static_cast<unsigned long long>(m_south))
                                   / static_cast<unsigned long long>(m_bandHeight));
    };
    std::vector<std::vector<Edge>> listed(bands);
    for (size_t i = 0; i < n; ++i) {
        const Edge edge{polygon[i], polygon[(i + 1) % n]};
        const size_t first = bandOf(std::min(edge.from.Y, edge.to.Y));
        const size_t last = std::min(bandOf(std::max(edge.from.Y, edge.to.Y)), bands - 1);
        for (size_t band = first; band <= last; ++band) {
            listed[band].push_back(edge);
        }
    }
    m_bandStart.reserve(bands + 1);
    for (const auto& band : listed) {
        m_bandStart.push_back(static_cast<uint32_t>(m_edges.size()));
        m_edges.insert(m_edges.end(), band.begin(), band.end());
    }
    m_bandStart.push_back(static_cast<uint32_t>(m_edges.size()));
}

void PolygonCoverIndex::test(const Edge& edge, const ClipperLib::IntPoint& pt, bool& onEdge, bool& crosses)
{
    // Step for step the library's test of one edge (ClipperLib::PointInPolygon), arithmetic
    // included, so that the answers are the same to the last point on a boundary.
    onEdge = false;
    crosses = false;
    const ClipperLib::IntPoint& ip = edge.from;
    const ClipperLib::IntPoint& ipNext = edge.to;
    if (ipNext.Y == pt.Y) {
        if ((ipNext.X == pt.X) || (ip.Y == pt.Y && ((ipNext.X > pt.X) == (ip.X < pt.X)))) {
            onEdge = true;
            return;
        }
    }
    if ((ip.Y < pt.Y) == (ipNext.Y < pt.Y)) {
        return;
    }
    if (ip.X >= pt.X && ipNext.X > pt.X) {
        crosses = true;
        return;
    }
    if (ip.X >= pt.X || ipNext.X > pt.X) {
        const double d = static_cast<double>(ip.X - pt.X) * static_cast<double>(ipNext.Y - pt.Y)
            - static_cast<double>(ipNext.X - pt.X) * static_cast<double>(ip.Y - pt.Y);
        if (d == 0.0) {
            onEdge = true;
            return;
        }
        crosses = (d > 0) == (ipNext.Y > ip.Y);
    }
}

bool PolygonCoverIndex::covers(const ClipperLib::IntPoint& point) const
{
    // Only edges that reach the point's latitude take part in the test, and they all lie in
    // its band.
    if (m_bandStart.empty() || point.Y < m_south || point.Y > m_north) {
        return false;
    }
    const auto band = static_cast<size_t>(
        (static_cast<unsigned long long>(point.Y) - static_cast<unsigned long long>(m_south))
        / static_cast<unsigned long long>(m_bandHeight));
    const size_t last = std::min(band, m_bandStart.size() - 2);
    bool inside = false;
    for (uint32_t i = m_bandStart[last]; i < m_bandStart[last + 1]; ++i) {
        bool onEdge = false;
        bool crosses = false;
        test(m_edges[i], point, onEdge, crosses);
        if (onEdge) {
            return true;
        }
        inside = inside != crosses;
    }
    return inside;
}

} // namespace velmora::ecs::utils
