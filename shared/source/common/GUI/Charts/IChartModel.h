#pragma once

#include <QObject>
#include <QStringList>

#include "GUI/Charts/ChartPoint.h"

// What the plot item asks of the model it draws. Each signal tells which group of queries to
// read again; its argument says whether the item repaints at once. The item ignores the
// results of the out-parameter queries.
class IChartModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IChartModel() override = default;

    virtual ChartSeriesList getPointsLists() const = 0;
    virtual QStringList getLabelsX() const = 0;
    virtual QStringList getLabelsY() const = 0;
    virtual bool getIntervalX(double& min, double& max) = 0;
    virtual bool getIntervalY(double& min, double& max) = 0;
    virtual bool getGradationX(double& step, double& origin, bool& normalStart) = 0;
    virtual bool getGradationY(double& step, double& origin, bool& normalStart) = 0;
    // The y at which the horizontal axis is drawn and the x at which the vertical one is.
    virtual bool getAxesPosition(double& horizontalAxisY, double& verticalAxisX) = 0;

signals:
    void dataChanged(bool redraw);
    void intervalsChanged(bool redraw);
    void paramsChanged(bool redraw);
    void axesChanged(bool redraw);
};
