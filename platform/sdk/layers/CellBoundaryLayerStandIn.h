#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/ICellBoundaryLayer.h"

namespace platform {

// Layer 10: outlines of the cells it was asked to show.
class CellBoundaryLayerStandIn : public LayerStandIn<ICellBoundaryLayer> {
public:
    explicit CellBoundaryLayerStandIn(int id);

    bool showCells(const std::vector<std::shared_ptr<IChartCell>>& cells) override;
    bool hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells) override;
    bool isCellShown(const std::shared_ptr<IChartCell>& cell) const override;

    // Test control: show and hide answer false.
    void setRefuse(bool refuse);
    size_t shownCount() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    bool isShownLocked(const std::shared_ptr<IChartCell>& cell) const;
    std::vector<std::shared_ptr<IChartCell>> m_cells;
    bool m_refuse = false;
};

} // namespace platform
