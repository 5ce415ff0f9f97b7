#pragma once

#include <QVariant>

#include <cstdint>
#include <vector>

#include "sdk/IVoyageParameters.h"

namespace ecs_test {

// Voyage parameters with the active waypoint index (parameter 0) that the test sets; an
// invalid index is a parameter that cannot be read.
class ScriptedVoyageParameters : public IVoyageParameters {
public:
    bool getParameter(int id, QVariant& value) const override
    {
        if (id != 0 || !activeIndex.isValid()) {
            return false;
        }
        value = activeIndex;
        return true;
    }
    bool getTimeToWaypoint(int, int64_t&) const override { return false; }
    void getActiveEventMarks(std::vector<uint64_t>&) const override {}

    QVariant activeIndex;
};

} // namespace ecs_test
