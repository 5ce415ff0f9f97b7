#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "sdk/IGroundCheckManager.h"
#include "routes/RouteRecords.h"

namespace platform {

// The objects one grounding check found, each with its hazard kind; the filters keep the kinds
// switched on.
class GroundingCheckResultsStandIn : public IGroundingCheckResults {
public:
    using Entry = std::pair<std::shared_ptr<IChartObject>, GroundCheckFilters>;
    // `checkArea`: the polygon searched, which the scene draws as the check zone.
    explicit GroundingCheckResultsStandIn(std::vector<Entry> entries, std::vector<QGeoCoordinate> checkArea = {});

    void applyFilters(const QHash<GroundCheckFilters, bool>& filters) override;
    bool getObjects(std::vector<std::shared_ptr<IChartObject>>& out) const override;

    std::vector<Entry> entries() const;
    const std::vector<QGeoCoordinate>& checkArea() const { return m_checkArea; }
    // The table of the last applyFilters; empty before it.
    QHash<GroundCheckFilters, bool> appliedFilters() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    QHash<GroundCheckFilters, bool> m_filters;
    const std::vector<QGeoCoordinate> m_checkArea;
};

} // namespace platform
