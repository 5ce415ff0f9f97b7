/*
 * Answers name and area queries over a fixed list of cells, leaving each coverage test to the cell
 * itself.
 */
#include "ChartDataSetStandIn.h"

namespace platform {

ChartDataSetStandIn::ChartDataSetStandIn(QString name, std::vector<std::shared_ptr<ChartCellStandIn>> cells)
    : m_name(std::move(name))
    , m_cells(std::move(cells))
{
}

bool ChartDataSetStandIn::getName(QString& name) const
{
    name = m_name;
    return true;
}

bool ChartDataSetStandIn::getCells(const std::vector<QGeoCoordinate>& area,
                                   std::vector<std::shared_ptr<IChartCell>>& out) const
{
    out.clear();
    for (const auto& cell : m_cells) {
        // An empty area selects every cell. Otherwise the positions are tested one by one, not as
        // a polygon, and invalid ones match nothing.
        bool take = area.empty();
        for (const auto& position : area) {
            if (position.isValid() && cell->covers(position.latitude(), position.longitude())) {
                take = true;
                break;
            }
        }
        if (take) {
            out.push_back(cell);
        }
    }
    return true;
}

} // namespace platform
