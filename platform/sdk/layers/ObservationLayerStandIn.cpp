/*
 * Holds three separate lists, of observations, lines of position and fixes, and draws them
 * together. Observations and lines are replaced whole, while fixes are added and removed one at a
 * time and addressed by their place in the list. Changes are made and recorded under m_mutex, and
 * listeners are notified after it is released.
 */
#include "ObservationLayerStandIn.h"

#include <cmath>

namespace platform {

ObservationLayerStandIn::ObservationLayerStandIn(int id)
    : LayerStandIn(id)
{
}

bool ObservationLayerStandIn::setObservations(const std::vector<Observation>& observations)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_observations = observations;
        record("setObservations(" + std::to_string(observations.size()) + ")");
    }
    notifyChanged();
    return true;
}

bool ObservationLayerStandIn::setLops(const std::vector<LopPoint>& lines)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lops = lines;
        record("setLops(" + std::to_string(lines.size()) + ")");
    }
    notifyChanged();
    return true;
}

void ObservationLayerStandIn::addFix(const ObservationPoint& fix)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new fix goes last, so its index is the old fixCount().
        m_fixes.push_back(fix);
        record("addFix()");
    }
    notifyChanged();
}

void ObservationLayerStandIn::removeFix(int64_t index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An index outside the list removes nothing, though the call is still recorded. Removing
        // fix 1 of three turns fix 2 into fix 1, so indexes kept by a caller go stale.
        if (index >= 0 && static_cast<size_t>(index) < m_fixes.size()) {
            m_fixes.erase(m_fixes.begin() + index);
        }
        record("removeFix(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

bool ObservationLayerStandIn::getFix(int64_t index, ObservationPoint& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // On failure out is left untouched. The negative test must come before the cast to size_t.
    if (index < 0 || static_cast<size_t>(index) >= m_fixes.size()) {
        return false;
    }
    out = m_fixes[static_cast<size_t>(index)];
    return true;
}

int64_t ObservationLayerStandIn::fixCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int64_t>(m_fixes.size());
}

size_t ObservationLayerStandIn::observationCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_observations.size();
}

size_t ObservationLayerStandIn::lopCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lops.size();
}

void ObservationLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& lop : m_lops) {
        const QGeoCoordinate reference(lop.lat, lop.lon);
        // Both shapes of a line of position start from the reference point, so without a valid one
        // the entry is skipped whole.
        if (!reference.isValid()) {
            continue;
        }
        picture.marks.push_back({reference, GeoPicture::Shape::Circle, GeoPicture::Role::Observation, 6.0, lop.name});
        // A NaN or infinite bearing means no bearing line. For 40 degrees the ends lie at azimuths
        // 220 and 40. The distance is tested separately, so one entry can give both a line and a
        // circle.
        if (std::isfinite(lop.bearing)) {
            // A bearing line through the reference point, 3 NM each way.
            picture.lines.push_back({{reference.atDistanceAndAzimuth(3 * 1852.0, lop.bearing + 180.0),
                                      reference.atDistanceAndAzimuth(3 * 1852.0, lop.bearing)},
                                     GeoPicture::Role::Observation, 1.5, false, false});
        }
        if (std::isfinite(lop.distance) && lop.distance > 0.0f) {
            std::vector<QGeoCoordinate> circle;
            for (int a = 0; a < 360; a += 10) {
                // The distance is in nautical miles and Qt takes metres: 2 becomes 3704. The 36
                // points are joined into a ring by the closed flag.
                circle.push_back(reference.atDistanceAndAzimuth(lop.distance * 1852.0, a));
            }
            picture.lines.push_back({circle, GeoPicture::Role::Observation, 1.5, false, true});
        }
    }
    for (const auto& fix : m_fixes) {
        // Invalid fixes are not drawn but stay in the list, so they still count in fixCount().
        if (fix.fixPosition.isValid()) {
            picture.marks.push_back({fix.fixPosition, GeoPicture::Shape::Triangle, GeoPicture::Role::Observation, 12.0, {}});
        }
    }
    for (const auto& observation : m_observations) {
        const QGeoCoordinate observed(observation.observedLat, observation.observedLon);
        if (observed.isValid()) {
            picture.marks.push_back({observed, GeoPicture::Shape::Triangle, GeoPicture::Role::Observation, 10.0, {}});
        }
    }
}

} // namespace platform
