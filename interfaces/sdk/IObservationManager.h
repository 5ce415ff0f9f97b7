#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <vector>

#include "sdk/ObservationRecords.h"

class IObservationManager {
public:
    virtual ~IObservationManager() = default;
    // type 0 bearings, 1 distances, 2 distance and bearing to one point.
    // 0 ok, 1 not enough lines, 2 no vessel speed or course, 3 no intersection, 4 internal error
    virtual int calculatePosition(int type, const std::vector<LopPoint>& lines, QGeoCoordinate& fix,
                                  int64_t& fixTimeSec) = 0;
};
