#pragma once

#include <memory>
#include <vector>

#include "sdk/ILayer.h"

class IChartCell;

// Layer 10: boundaries of chart cells.
class ICellBoundaryLayer : public ILayer {
public:
    // True: the cells are now drawn.
    virtual bool showCells(const std::vector<std::shared_ptr<IChartCell>>& cells) = 0;
    virtual bool hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells) = 0;
    virtual bool isCellShown(const std::shared_ptr<IChartCell>& cell) const = 0;
};
