#pragma once

#include <QGeoCoordinate>

#include <vector>

#include "markers/IMarkers.h"
#include "sdk/ILayer.h"

// Layer 1: user markers.
class IMarkersLayer : public ILayer {
public:
    // Shows exactly these markers.
    virtual void setMarkers(const QGeoCoordinate& ownShip, const std::vector<Marker>& markers) = 0;
    // An invalid position clears the hover mark.
    virtual void setHoveredMarker(const QGeoCoordinate& position) = 0;
    virtual void moveMarker(const QGeoCoordinate& position, int index) = 0;
};
