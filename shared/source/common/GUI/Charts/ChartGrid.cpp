#include "GUI/Charts/ChartGrid.h"

ChartGrid::ChartGrid(QObject* parent) : QObject(parent) {}

namespace {
template <class T, class Signal>
void store(ChartGrid* grid, T& field, const T& value, Signal signal)
{
    if (field == value) {
        return;
    }
    field = value;
    emit(grid->*signal)();
}
} // namespace

void ChartGrid::setVisible(bool value) { store(this, m_visible, value, &ChartGrid::visibleChanged); }
void ChartGrid::setColor(const QColor& value) { store(this, m_color, value, &ChartGrid::colorChanged); }
void ChartGrid::setWidth(int value) { store(this, m_width, value, &ChartGrid::widthChanged); }
void ChartGrid::setGradationHor(int value) { store(this, m_gradationHor, value, &ChartGrid::gradationHorChanged); }
void ChartGrid::setGradationVer(int value) { store(this, m_gradationVer, value, &ChartGrid::gradationVerChanged); }
void ChartGrid::setGridType(GridType value) { store(this, m_gridType, value, &ChartGrid::gridTypeChanged); }
void ChartGrid::setLineType(LineType value) { store(this, m_lineType, value, &ChartGrid::lineTypeChanged); }
