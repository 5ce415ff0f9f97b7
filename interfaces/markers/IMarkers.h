#pragma once

#include <memory>
#include <vector>

#include <QGeoCoordinate>

#include "host/IBaseInterface.h"

struct Marker {
    int index = 0;
    QGeoCoordinate position;
    double distance = 0.0;
    double bearing = 0.0;
    double reverseBearing = 0.0;
};

class IMarkersDatabase {
public:
    virtual ~IMarkersDatabase() = default;
    virtual bool getAllMarkers(std::vector<Marker>& out) = 0;
    virtual bool insertMarker(const Marker& marker) = 0;
    virtual bool deleteMarker(int index) = 0;
    virtual bool updateMarker(const Marker& marker) = 0;
};

class IMarkers : public IBaseInterface {
public:
    virtual std::shared_ptr<IMarkersDatabase> getMarkersDatabase() = 0;
};
