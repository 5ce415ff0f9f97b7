#include "RouteCoverage.h"

#include <algorithm>
#include <cmath>

#include "../chart/ChartFixture.h"
#include "LegSampler.h"

namespace platform {

namespace {

// Sample spacing along a leg; the pieces between samples are tested as straight lines, so a
// cell narrower than this is still met.
constexpr double kSampleNm = 0.1;

// Liang-Barsky clipping of the piece against the box in the lon/lat plane.
bool clipMeets(double x1, double y1, double x2, double y2, double west, double south, double east, double north)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - west, east - x1, y1 - south, north - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

} // namespace

bool RouteCoverage::segmentMeetsBox(double lat1, double lon1, double lat2, double lon2, double south, double west,
                                    double north, double east)
{
    double to = lon2;
    if (to - lon1 > 180.0) {
        to -= 360.0;
    } else if (lon1 - to > 180.0) {
        to += 360.0;
    }
    for (const double shift : {0.0, -360.0, 360.0}) {
        if (clipMeets(lon1, lat1, to, lat2, west + shift, south, east + shift, north)) {
            return true;
        }
    }
    return false;
}

void RouteCoverage::find(const ChartFixture& fixture, const Route& route, int64_t atMs,
                         std::vector<std::vector<std::shared_ptr<IChartCell>>>& out)
{
    out.clear();
    // The route as pieces: each leg sampled along its own geometry; a lone waypoint is a
    // piece of no length.
    struct Piece {
        QGeoCoordinate a, b;
    };
    std::vector<Piece> pieces;
    const auto& points = route.waypoints;
    if (points.size() == 1 && points.front().position.isValid()) {
        pieces.push_back({points.front().position, points.front().position});
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto samples =
            LegSampler::sample(points[i].position, points[i + 1].position, points[i].legGeometry, kSampleNm);
        for (size_t k = 0; k + 1 < samples.size(); ++k) {
            pieces.push_back({samples[k], samples[k + 1]});
        }
    }
    auto crossed = [&pieces](const ChartCellStandIn::Data& cell) {
        return std::any_of(pieces.begin(), pieces.end(), [&cell](const Piece& piece) {
            return segmentMeetsBox(piece.a.latitude(), piece.a.longitude(), piece.b.latitude(), piece.b.longitude(),
                                   cell.south, cell.west, cell.north, cell.east);
        });
    };
    auto valid = [atMs](const ChartCellStandIn::Data& cell) {
        const bool issued = cell.issueDateMs == 0 || cell.issueDateMs <= atMs;
        const bool withdrawn = cell.withdrawnMs != 0 && atMs >= cell.withdrawnMs;
        return issued && !withdrawn;
    };
    for (const auto& dataset : fixture.datasets()) {
        std::vector<std::shared_ptr<IChartCell>> group;
        for (const auto& cell : fixture.cells()) {
            if (cell->data().dataset == dataset->name() && valid(cell->data()) && crossed(cell->data())) {
                group.push_back(cell);
            }
        }
        if (!group.empty()) {
            out.push_back(std::move(group));
        }
    }
}

} // namespace platform
