#pragma once

#include <cstdint>
#include <vector>

#include "sdk/ILayer.h"
#include "sdk/ObservationRecords.h"

// Layer 13: lines of position, fixes and logbook observations.
class IObservationLayer : public ILayer {
public:
    // Replaces; empty clears.
    virtual bool setObservations(const std::vector<Observation>& observations) = 0;
    // True when taken; empty clears.
    virtual bool setLops(const std::vector<LopPoint>& lines) = 0;
    virtual void addFix(const ObservationPoint& fix) = 0;
    // Out-of-range indexes, -1 included, are ignored.
    virtual void removeFix(int64_t index) = 0;
    virtual bool getFix(int64_t index, ObservationPoint& out) const = 0;
    virtual int64_t fixCount() const = 0;
};
