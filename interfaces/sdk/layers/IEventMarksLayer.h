#pragma once

#include <vector>

#include "logbook/LogRecords.h"
#include "sdk/ILayer.h"

// Layer 7: operational (event) marks.
class IEventMarksLayer : public ILayer {
public:
    virtual bool addMark(const LogRecordOperationalMark& mark) = 0;
    // Replaces all marks; may be empty.
    virtual bool setMarks(const std::vector<LogRecordOperationalMark>& marks) = 0;
    // Found by number.
    virtual bool updateMark(const LogRecordOperationalMark& mark) = 0;
};
