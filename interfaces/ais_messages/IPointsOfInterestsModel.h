#pragma once

#include <QGeoCoordinate>

// The points-of-interest model of another module: receives the points the navigator drops on the chart.
class IPointsOfInterestsModel {
public:
    virtual ~IPointsOfInterestsModel() = default;
    virtual void addPOI(const QGeoCoordinate& position) = 0;
};
