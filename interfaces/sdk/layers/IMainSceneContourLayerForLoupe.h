#pragma once

#include <QGeoCoordinate>

#include "sdk/ILayer.h"

// Layer 6: outline of the area that the overview shows as a loupe.
class IMainSceneContourLayerForLoupe : public ILayer {
public:
    virtual void setContour(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                            const QGeoCoordinate& c4) = 0;
};
