/*
 * Keeps the list of cells to outline and draws each as its four corners with its name. Cells are
 * compared by isEqual() and not by pointer, so two objects for the same cell count as one. The
 * mutex guards the list and the refuse switch; the methods ending in Locked take no lock
 * themselves, so their caller must hold it.
 */
#include "CellBoundaryLayerStandIn.h"

#include <algorithm>

#include "sdk/Codes.h"
#include "sdk/IChartCell.h"

namespace platform {

CellBoundaryLayerStandIn::CellBoundaryLayerStandIn(int id)
    : LayerStandIn(id)
{
}

bool CellBoundaryLayerStandIn::isShownLocked(const std::shared_ptr<IChartCell>& cell) const
{
    // A null cell is never shown. The list itself holds no null, since showCells() skips them, so
    // `shown` needs no test.
    return cell && std::any_of(m_cells.begin(), m_cells.end(), [&](const auto& shown) { return shown->isEqual(cell); });
}

bool CellBoundaryLayerStandIn::showCells(const std::vector<std::shared_ptr<IChartCell>>& cells)
{
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record("showCells(" + std::to_string(cells.size()) + ")");
        if (!m_refuse) {
            for (const auto& cell : cells) {
                // Tested against the list as it grows, so a cell given twice in one call is added
                // once.
                if (cell && !isShownLocked(cell)) {
                    m_cells.push_back(cell);
                }
            }
            done = true;
        }
    }
    // Runs after a refusal too; only the return value tells the caller that nothing was changed.
    notifyChanged();
    return done;
}

bool CellBoundaryLayerStandIn::hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells)
{
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record("hideCells(" + std::to_string(cells.size()) + ")");
        if (!m_refuse) {
            for (const auto& cell : cells) {
                // A null cell matches nothing, and hiding a cell that is not shown is no failure:
                // the answer is still true.
                m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(),
                                             [&](const auto& shown) { return cell && shown->isEqual(cell); }),
                              m_cells.end());
            }
            done = true;
        }
    }
    notifyChanged();
    return done;
}

bool CellBoundaryLayerStandIn::isCellShown(const std::shared_ptr<IChartCell>& cell) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return isShownLocked(cell);
}

void CellBoundaryLayerStandIn::setRefuse(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Affects later calls only; cells already shown stay, so there is no change to notify.
    m_refuse = refuse;
}

size_t CellBoundaryLayerStandIn::shownCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cells.size();
}

void CellBoundaryLayerStandIn::drawLocked(GeoPicture& picture) const
{
    using namespace sdk_codes;
    for (const auto& cell : m_cells) {
        double s = 0, w = 0, n = 0, e = 0;
        // All four edges are needed for an outline. A cell lacking one is not drawn, yet still
        // counts in isCellShown() and shownCount().
        if (cell->getAttributeValueT(CellSouthLatitude, s) && cell->getAttributeValueT(CellWestLongitude, w)
            && cell->getAttributeValueT(CellNorthLatitude, n) && cell->getAttributeValueT(CellEastLongitude, e)) {
            QString name;
            cell->getName(name);
            // The corners go round in order, from south-west by north-west and north-east to
            // south-east; another order would cross the lines.
            picture.lines.push_back({{QGeoCoordinate(s, w), QGeoCoordinate(n, w), QGeoCoordinate(n, e), QGeoCoordinate(s, e)},
                                     GeoPicture::Role::CellBoundary, 2.0, false, true});
            picture.texts.push_back({QGeoCoordinate(n, w), name, GeoPicture::Role::CellBoundary});
        }
    }
}

} // namespace platform
