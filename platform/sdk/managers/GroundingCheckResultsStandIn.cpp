/*
 * Holds the hits of one grounding check, each with its hazard kind, and narrows them on request.
 * One mutex covers the entries and the filter table, and readers receive copies, so a later filter
 * does not disturb a list already handed out.
 */
#include "GroundingCheckResultsStandIn.h"

#include <algorithm>

namespace platform {

GroundingCheckResultsStandIn::GroundingCheckResultsStandIn(std::vector<Entry> entries,
                                                           std::vector<QGeoCoordinate> checkArea)
    : m_entries(std::move(entries)), m_checkArea(std::move(checkArea))
{
}

// Filtering removes entries for good: a kind dropped by one table does not come back with a later,
// wider one.
void GroundingCheckResultsStandIn::applyFilters(const QHash<GroundCheckFilters, bool>& filters)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filters = filters;
    // A kind the table does not switch on is left out.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&filters](const Entry& e) { return !filters.value(e.second, false); }),
                    m_entries.end());
}

bool GroundingCheckResultsStandIn::getObjects(std::vector<std::shared_ptr<IChartObject>>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Earlier contents of the caller's vector are discarded. An empty vector with a true result
    // means that no hit is left.
    out.clear();
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) {
        out.push_back(e.first);
    }
    return true;
}

std::vector<GroundingCheckResultsStandIn::Entry> GroundingCheckResultsStandIn::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

QHash<GroundCheckFilters, bool> GroundingCheckResultsStandIn::appliedFilters() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filters;
}

} // namespace platform
