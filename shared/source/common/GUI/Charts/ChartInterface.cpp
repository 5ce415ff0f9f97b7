#include "GUI/Charts/ChartInterface.h"

ChartInterface::~ChartInterface() = default;

void ChartInterface::redraw() {}

void ChartInterface::setIntervalX(double min, double max)
{
    m_minX = min;
    m_maxX = max;
}

void ChartInterface::setIntervalY(double min, double max)
{
    m_minY = min;
    m_maxY = max;
}

void ChartInterface::setGradationX(double step, double origin, bool normalStart)
{
    m_stepX = step;
    m_originX = origin;
    m_normalStartX = normalStart;
}

void ChartInterface::setGradationY(double step, double origin, bool normalStart)
{
    m_stepY = step;
    m_originY = origin;
    m_normalStartY = normalStart;
}

void ChartInterface::setAxesPosition(double horizontalAxisY, double verticalAxisX)
{
    m_horizontalAxisY = horizontalAxisY;
    m_verticalAxisX = verticalAxisX;
}

void ChartInterface::setPointList(const ChartSeriesList& lists)
{
    if (&lists != &m_pointLists) {
        m_pointLists = lists;
    }
    redraw();
}

void ChartInterface::setLabelsX(const QStringList& labels) { m_labelsX = labels; }

void ChartInterface::setLabelsY(const QStringList& labels) { m_labelsY = labels; }
