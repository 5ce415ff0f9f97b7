/*
 * Turns a route into short straight pieces and reports the chart cells whose boxes those pieces
 * meet. find builds the piece list once, then walks the datasets and, for each, the cells,
 * filtering by dataset name and validity dates before the costlier geometry test. segmentMeetsBox
 * does that test for one piece and deals with longitudes that wrap. No state is kept between
 * calls.
 */
#include "RouteCoverage.h"

#include <algorithm>
#include <cmath>

#include "../chart/ChartFixture.h"
#include "../chart/SegmentMeetsRect.h"
#include "LegSampler.h"

namespace platform {

namespace {

// Sample spacing along a leg; the pieces between samples are tested as straight lines, so a
// cell narrower than this is still met.
constexpr double kCoverageSampleNm = 0.1;

} // namespace

bool RouteCoverage::segmentMeetsBox(double lat1, double lon1, double lat2, double lon2, double south, double west,
                                    double north, double east)
{
    // Unwrap the end longitude so the piece takes the short way. From 179.9 to -179.9 the
    // difference is 359.8, so the end becomes 180.1.
    double to = lon2;
    if (to - lon1 > 180.0) {
        to -= 360.0;
    } else if (lon1 - to > 180.0) {
        to += 360.0;
    }
    // An unwrapped piece can lie past 180, so the box is also tried a full turn either way. A box
    // from -180 to -179 moved by 360 spans 180 to 181 and meets a piece ending at 180.1.
    for (const double shift : {0.0, -360.0, 360.0}) {
        if (segmentMeetsRect(lon1, lat1, to, lat2, west + shift, south, east + shift, north)) {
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
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // route.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto samples =
            LegSampler::sample(points[i].position, points[i + 1].position, points[i].legGeometry, kCoverageSampleNm);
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
        // A date of 0 means no limit on that side. The issue instant itself counts as valid, the
        // withdrawal instant does not.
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
        // Datasets without a match leave no empty group, so an index into out is not a dataset
        // index.
        if (!group.empty()) {
            out.push_back(std::move(group));
        }
    }
}

} // namespace platform
