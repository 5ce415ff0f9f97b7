#pragma once

#include <QVariant>

#include <cstdint>
#include <vector>

#include "sdk/IVoyageParameters.h"

namespace ecs_test {

// Voyage parameters with the active waypoint index (parameter 0) and the arrival time
// (parameter 26) that the test sets; an invalid value is a parameter that cannot be read.
class ScriptedVoyageParameters : public IVoyageParameters {
public:
    bool getParameter(int id, QVariant& value) const override
    {
        const QVariant& scripted = id == 0 ? activeIndex : id == 26 ? arrivalTime : none;
        if (!scripted.isValid()) {
            return false;
        }
        value = scripted;
        return true;
    }
    bool getTimeToWaypoint(int, int64_t&) const override { return false; }
    void getActiveEventMarks(std::vector<uint64_t>&) const override {}

    QVariant activeIndex;
    QVariant arrivalTime; // parameter 26, seconds since 1970 UTC

private:
    QVariant none;
};

} // namespace ecs_test
