#pragma once

#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// The state of the active voyage at one instant.
class IVoyageParameters {
public:
    virtual ~IVoyageParameters() = default;
    virtual bool getParameter(int id, QVariant& value) const = 0;
    virtual bool getTimeToWaypoint(int waypointIndex, int64_t& ms) const = 0;
    // Running indexes (all marks of all waypoints counted in route order) whose alarm is reached.
    virtual void getActiveEventMarks(std::vector<uint64_t>& runningIndexes) const = 0;
};
using IVoyageParametersSP = std::shared_ptr<IVoyageParameters>;
