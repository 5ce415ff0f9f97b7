#pragma once

#include <QVariant>

#include <cstdint>
#include <map>
#include <vector>

#include "sdk/IVoyageParameters.h"

namespace platform {

// One instant of the monitored voyage, as the route manager hands it out: immutable once made,
// so the module may keep it and read it from any thread.
class VoyageParametersStandIn : public IVoyageParameters {
public:
    struct Values {
        std::map<int, QVariant> parameters;        // by parameter id; absent: not provided
        std::map<int, int64_t> timesToWaypointMs;  // by waypoint index
        std::vector<uint64_t> activeEventMarks;    // running indexes
    };

    explicit VoyageParametersStandIn(Values values) : m_values(std::move(values)) {}

    bool getParameter(int id, QVariant& value) const override
    {
        const auto it = m_values.parameters.find(id);
        if (it == m_values.parameters.end() || !it->second.isValid()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool getTimeToWaypoint(int waypointIndex, int64_t& ms) const override
    {
        const auto it = m_values.timesToWaypointMs.find(waypointIndex);
        if (it == m_values.timesToWaypointMs.end()) {
            return false;
        }
        ms = it->second;
        return true;
    }
    void getActiveEventMarks(std::vector<uint64_t>& runningIndexes) const override
    {
        runningIndexes = m_values.activeEventMarks;
    }

    const Values& values() const { return m_values; }

private:
    const Values m_values;
};

} // namespace platform
