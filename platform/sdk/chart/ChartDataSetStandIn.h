/*
 * Holds a name and a list of shared cells, both const after construction, so a query only fills
 * the caller's list with pointers to the same cells.
 */
#pragma once

#include <memory>
#include <vector>

#include "ChartCellStandIn.h"
#include "sdk/IChartDataSet.h"

namespace platform {

class ChartDataSetStandIn : public IChartDataSet {
public:
    ChartDataSetStandIn(QString name, std::vector<std::shared_ptr<ChartCellStandIn>> cells);

    bool getName(QString& name) const override;
    bool getCells(const std::vector<QGeoCoordinate>& area, std::vector<std::shared_ptr<IChartCell>>& out) const override;

    const QString& name() const { return m_name; }

private:
    const QString m_name;
    const std::vector<std::shared_ptr<ChartCellStandIn>> m_cells;
};

} // namespace platform
