#pragma once

#include <QGeoCoordinate>

#include "sdk/ILayer.h"

// Layer 3: the zoom tool's rectangle.
class IZoomToolLayer : public ILayer {
public:
    virtual void setRectangle(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                              const QGeoCoordinate& c4) = 0;
    virtual void clear() = 0;
};
