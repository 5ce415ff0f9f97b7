/*
 * Answers point queries about the chart by locking the scene for the length of one call and
 * searching its fixture. Cell queries count visible cells only, while names and distance marks are
 * searched directly in the fixture's lists. A query that returns false leaves its scalar, name or
 * mark output untouched, so callers must check the result first.
 */
#include "SceneInfoStandIn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "../chart/ChartFixture.h"
#include "../chart/RingContains.h"
#include "SdkScene.h"

namespace platform {

namespace {

// Shoelace sum over longitude and latitude, so the result is in square degrees and serves only to
// rank rings by size. Corners (0,0), (2,0), (2,1), (0,1) sum to 4 and give 2. The absolute value
// makes winding direction irrelevant, and an empty ring gives 0 because the loop never runs.
double ringArea(const std::vector<QGeoCoordinate>& ring)
{
    double twice = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        twice += ring[j].longitude() * ring[i].latitude() - ring[i].longitude() * ring[j].latitude();
    }
    return std::abs(twice) / 2.0;
}

} // namespace

SceneInfoStandIn::SceneInfoStandIn(std::weak_ptr<const SdkScene> scene)
    : m_scene(std::move(scene))
{
}

bool SceneInfoStandIn::getCells(const std::vector<QGeoCoordinate>& positions,
                                std::vector<std::shared_ptr<IChartCell>>& out) const
{
    out.clear();
    const auto scene = m_scene.lock();
    if (!scene) {
        return false;
    }
    // No positions means the cells in view; a list holding only invalid positions instead yields
    // true with an empty result.
    if (positions.empty()) {
        for (const auto& cell : scene->cellsInView()) {
            out.push_back(cell);
        }
        return true;
    }
    const auto fixture = scene->fixture();
    std::vector<std::shared_ptr<ChartCellStandIn>> found;
    for (const auto& position : positions) {
        if (!position.isValid()) {
            continue;
        }
        for (const auto& cell : fixture->cellsAt(position.latitude(), position.longitude())) {
            // Neighbouring positions often share a cell, so each is kept once, in the order first
            // met.
            if (cell->isVisible() && std::find(found.begin(), found.end(), cell) == found.end()) {
                found.push_back(cell);
            }
        }
    }
    // Smallest scale denominator first, so 1:10000 comes before 1:50000; the stable sort keeps
    // equal scales in the order found.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a->data().compilationScale < b->data().compilationScale;
    });
    out.assign(found.begin(), found.end());
    return true;
}

bool SceneInfoStandIn::getOverscale(const QGeoCoordinate& position, double& factor) const
{
    const auto scene = m_scene.lock();
    if (!scene || !position.isValid()) {
        return false;
    }
    for (const auto& cell : scene->fixture()->cellsAt(position.latitude(), position.longitude())) {
        // The first visible cell in the fixture's order decides; a 1:50000 cell shown at 1:25000
        // gives 50000 / 25000 = 2, and values above 1 mean enlarged beyond compilation scale.
        if (cell->isVisible()) {
            // Scales as fractions: (1 / scene denominator) / (1 / compilation denominator).
            factor = cell->data().compilationScale / scene->projection().scale();
            return true;
        }
    }
    return false;
}

bool SceneInfoStandIn::isPositionCovered(const QGeoCoordinate& position) const
{
    const auto scene = m_scene.lock();
    if (!scene || !position.isValid()) {
        return false;
    }
    for (const auto& cell : scene->fixture()->cellsAt(position.latitude(), position.longitude())) {
        if (cell->isVisible()) {
            return true;
        }
    }
    return false;
}

bool SceneInfoStandIn::getAreaName(bool, const QGeoCoordinate& position, QString& name) const
{
    const auto scene = m_scene.lock();
    if (!scene || !position.isValid()) {
        return false;
    }
    // The innermost (smallest) named area that holds the position.
    const auto fixture = scene->fixture();
    double best = std::numeric_limits<double>::infinity();
    const ChartFixture::AreaName* found = nullptr;
    for (const auto& area : fixture->areaNames()) {
        if (ringContains(area.area, position.latitude(), position.longitude())) {
            const double size = ringArea(area.area);
            // The strict comparison lets the first listed of equally large areas win.
            if (size < best) {
                best = size;
                found = &area;
            }
        }
    }
    if (!found) {
        return false;
    }
    name = found->name;
    return true;
}

bool SceneInfoStandIn::getDistanceMark(const QGeoCoordinate& position, DistanceMarkInfo& out) const
{
    const auto scene = m_scene.lock();
    if (!scene || !position.isValid()) {
        return false;
    }
    const auto fixture = scene->fixture();
    double best = std::numeric_limits<double>::infinity();
    const ChartFixture::DistanceMark* nearest = nullptr;
    for (const auto& mark : fixture->distanceMarks()) {
        // There is no distance limit: the nearest mark is returned however far away it lies.
        const double d = position.distanceTo(mark.position);
        if (d < best) {
            best = d;
            nearest = &mark;
        }
    }
    if (!nearest) {
        return false;
    }
    out = nearest->info;
    return true;
}

} // namespace platform
