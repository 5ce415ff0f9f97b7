#pragma once

#include <QGeoCoordinate>

#include "sdk/ILayer.h"

// Layer 2: electronic range and bearing line.
class IErblLayer : public ILayer {
public:
    // A NaN heading gives a fixed origin.
    virtual void setOrigin(const QGeoCoordinate& origin, double heading) = 0;
    virtual void updateErbl(const QGeoCoordinate& end) = 0;
};
