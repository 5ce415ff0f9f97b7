#pragma once

#include <vector>

#include "logbook/LogRecords.h"
#include "sdk/ILayer.h"

// Layer 4: the logbook track.
class ILogbookTrackLayer : public ILayer {
public:
    // An empty vector removes the track.
    virtual bool setTrack(const std::vector<LogRecordTrack>& records, bool timeMarks) = 0;
};
