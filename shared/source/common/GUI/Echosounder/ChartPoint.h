#pragma once

#include <QColor>
#include <QList>

namespace velmora::ecs::gui {

// One point of a plotted series, in the model's own coordinates.
struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    // Joined by a line to the point before it in the series.
    bool connected = false;
    QColor pointColor;
    QColor lineColor;
};

using ChartSeries = QList<ChartPoint>;

} // namespace velmora::ecs::gui
