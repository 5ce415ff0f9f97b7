#pragma once

#include <QGeoCoordinate>

#include <vector>

#include "sdk/ILayer.h"

// Layer 17: grounding-check areas.
class IGroundingCheckGeometryLayer : public ILayer {
public:
    // Four invalid coordinates clear the beams.
    virtual void setAlertBeams(const QGeoCoordinate& portStart, const QGeoCoordinate& portEnd,
                               const QGeoCoordinate& stbdStart, const QGeoCoordinate& stbdEnd) = 0;
    // Empty clears.
    virtual void setSector(const std::vector<QGeoCoordinate>& sector) = 0;
};
