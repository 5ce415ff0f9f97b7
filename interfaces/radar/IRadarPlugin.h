#pragma once

#include "host/IBaseInterface.h"

struct ClickedPosInfo {
    double lat = 0.0;
    double lon = 0.0;
    double distanceNm = 0.0;
    double trueBearing = 0.0;
    double relativeBearing = 0.0;
    double scale = 0.0;
    double radiusNm = 0.0;
};

class IRadarPlugin : public IBaseInterface {
public:
    virtual bool acquireTrackerTarget(int radarId, const ClickedPosInfo& where) = 0;
    virtual bool cancelTrackerTarget(int radarId, const ClickedPosInfo& where) = 0;
};
