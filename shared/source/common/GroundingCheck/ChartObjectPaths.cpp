/*
 * Turns each chart object's points into integer geographic coordinates once and hands the stored
 * path back as long as the caller's reference longitude would shift none of its vertices. Filling
 * goes through add, which shares an entry of an earlier table instead of converting again. Reading
 * goes through pathOf, which falls back to a fresh conversion into the caller's buffer. Both look
 * entries up by raw pointer and then compare ownership.
 */
#include "GroundingCheck/ChartObjectPaths.h"

#include <cmath>

#include "sdk/IChartObject.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs {

using utils::GeoPolygonClipper;

const ChartObjectPaths::EntryPtr* ChartObjectPaths::entryOf(const std::shared_ptr<IChartObject>& object) const
{
    const auto it = m_entries.find(object.get());
    if (it == m_entries.end()) {
        return nullptr;
    }
    // The same control block: the same object, not a later one at its address.
    const std::weak_ptr<IChartObject>& stored = it->second->object;
    // Neither side ordering before the other means equal ownership. This works on an expired weak
    // pointer too, so nothing has to be locked.
    if (stored.owner_before(object) || object.owner_before(stored)) {
        return nullptr;
    }
    return &it->second;
}

ChartObjectPaths::EntryPtr ChartObjectPaths::convert(const std::shared_ptr<IChartObject>& object)
{
    auto entry = std::make_shared<Entry>();
    entry->object = object;
    std::vector<QGeoCoordinate> points;
    if (!object->getPoints(points)) {
        return entry; // no points: an empty path
    }
    entry->path.reserve(points.size());
    bool first = true;
    for (const QGeoCoordinate& c : points) {
        const double lon = c.longitude();
        if (!std::isfinite(lon)) {
            // A NaN or infinite longitude stays out of west and east, so that range cannot vouch
            // for this vertex.
            entry->convertAlways = true;
        } else if (first) {
            entry->west = entry->east = lon;
            first = false;
        } else {
            entry->west = std::min(entry->west, lon);
            entry->east = std::max(entry->east, lon);
        }
        entry->path.emplace_back(ecsUtils::degreesToGeoInt(lon), ecsUtils::degreesToGeoInt(c.latitude()));
    }
    return entry;
}

void ChartObjectPaths::add(const std::shared_ptr<IChartObject>& object, const ChartObjectPaths* previous)
{
    if (!object || entryOf(object) != nullptr) {
        return;
    }
    const EntryPtr* known = previous != nullptr ? previous->entryOf(object) : nullptr;
    // Assigned rather than inserted, so a stale entry left under a reused address is replaced.
    m_entries[object.get()] = known != nullptr ? *known : convert(object);
}

const ChartObjectPaths::Path* ChartObjectPaths::pathOf(const std::shared_ptr<IChartObject>& object,
                                                       double referenceLongitude, Path& scratch) const
{
    if (!object) {
        return nullptr;
    }
    if (const EntryPtr* found = entryOf(object)) {
        const Entry& entry = **found;
        if (entry.path.empty()) {
            return nullptr;
        }
        // Unwrapping leaves a longitude as it is within half a circle of the reference (and a
        // reference that is not a number leaves every one).
        const bool unwrapped = std::isfinite(referenceLongitude)
            && (entry.convertAlways || entry.east - referenceLongitude > 180.0
                || entry.west - referenceLongitude < -180.0);
        if (!unwrapped) {
            return &entry.path;
        }
    }
    // Example: a vertex at 179 with the reference at -179 lies 358 degrees away, so the stored
    // path does not fit.
    std::vector<QGeoCoordinate> points;
    if (!object->getPoints(points) || points.empty()) {
        return nullptr;
    }
    scratch = GeoPolygonClipper::toPath(points, referenceLongitude);
    return &scratch;
}

} // namespace velmora::ecs
