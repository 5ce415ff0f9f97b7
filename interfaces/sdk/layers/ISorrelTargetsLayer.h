#pragma once

#include <QGeoCoordinate>

#include <cstdint>

#include "sdk/ILayer.h"

namespace velmora::vlm_sdk {

struct SorrelTarget {
    uint64_t mmsi = 0;
    QGeoCoordinate position;
    int32_t distress = 0;
    double cog = 0.0;
    double sog = 0.0;
};

// Layer 14: DSC radio-station targets.
class ISorrelTargetsLayer : public ILayer {
public:
    virtual void setVectorParameters(bool overGround, int lengthSeconds, int markStepSeconds) = 0;
    // Adds or updates by MMSI.
    virtual void updateTarget(const SorrelTarget& target) = 0;
    virtual void removeTarget(uint64_t mmsi) = 0;
    // 0: none selected.
    virtual void setSelectedTarget(uint64_t id) = 0;
};

} // namespace velmora::vlm_sdk
