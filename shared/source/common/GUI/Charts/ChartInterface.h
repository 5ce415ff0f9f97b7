#pragma once

#include <QStringList>

#include "GUI/Charts/ChartPoint.h"

// The data of one plot, as its fillers write it. Intervals, gradations, axes positions and
// labels are only stored; the point lists come last and ask for a repaint.
class ChartInterface {
public:
    virtual ~ChartInterface();

    // Schedules a repaint; nothing here, the plot item repaints.
    virtual void redraw();

    void setIntervalX(double min, double max);
    void setIntervalY(double min, double max);
    void setGradationX(double step, double origin, bool normalStart);
    void setGradationY(double step, double origin, bool normalStart);
    // Arguments in the order the models hand them out: the y of the horizontal axis, then the
    // x of the vertical one.
    void setAxesPosition(double horizontalAxisY, double verticalAxisX);
    void setPointList(const ChartSeriesList& lists);
    void setLabelsX(const QStringList& labels);
    void setLabelsY(const QStringList& labels);

    double minX() const { return m_minX; }
    double maxX() const { return m_maxX; }
    double minY() const { return m_minY; }
    double maxY() const { return m_maxY; }
    double stepX() const { return m_stepX; }
    double stepY() const { return m_stepY; }
    double originX() const { return m_originX; }
    double originY() const { return m_originY; }
    bool normalStartX() const { return m_normalStartX; }
    bool normalStartY() const { return m_normalStartY; }
    double verticalAxisX() const { return m_verticalAxisX; }
    double horizontalAxisY() const { return m_horizontalAxisY; }
    const ChartSeriesList& pointLists() const { return m_pointLists; }
    const QStringList& labelsX() const { return m_labelsX; }
    const QStringList& labelsY() const { return m_labelsY; }

protected:
    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    double m_originX = 0.0;
    double m_stepX = 0.0;
    double m_originY = 0.0;
    double m_stepY = 0.0;
    double m_verticalAxisX = 0.0;
    double m_horizontalAxisY = 0.0;
    bool m_normalStartX = true;
    bool m_normalStartY = true;
    ChartSeriesList m_pointLists;
    QStringList m_labelsX;
    QStringList m_labelsY;
};
