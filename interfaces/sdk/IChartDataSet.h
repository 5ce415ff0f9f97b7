#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <memory>
#include <vector>

class IChartCell;

class IChartDataSet {
public:
    virtual ~IChartDataSet() = default;
    virtual bool getName(QString& name) const = 0;
    // An empty area gives every cell of the dataset, else the cells covering any of the positions.
    virtual bool getCells(const std::vector<QGeoCoordinate>& area, std::vector<std::shared_ptr<IChartCell>>& out) const = 0;
};
