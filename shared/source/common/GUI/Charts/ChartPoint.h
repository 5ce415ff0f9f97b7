#pragma once

#include <QColor>

#include <vector>

// One plotted point, in the plot's own units; a NaN y marks a gap in its series.
class ChartPoint {
public:
    ChartPoint() = default;
    ChartPoint(double x, double y, bool connected, QColor pointColor, QColor lineColor)
        : m_x(x), m_y(y), m_connected(connected), m_pointColor(pointColor), m_lineColor(lineColor)
    {
    }

    double x() const { return m_x; }
    double y() const { return m_y; }
    // Joined by a line to the point before it, and part of the series' area.
    bool connected() const { return m_connected; }
    // Carried with the point; the painting does not use it.
    QColor pointColor() const { return m_pointColor; }
    // The colour of the line that ends at this point.
    QColor lineColor() const { return m_lineColor; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    bool m_connected = false;
    QColor m_pointColor;
    QColor m_lineColor;
};

using ChartSeries = std::vector<ChartPoint>;
using ChartSeriesList = std::vector<ChartSeries>;
