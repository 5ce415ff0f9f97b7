#pragma once

#include <map>
#include <string>

#include "sensors/SensorType.h"

namespace velmora::sensors {

// The IEC 61162-450 transmission groups by number, as the sensor pages and the sensor manager
// name them.
inline std::map<TransmissionGroup, std::string> makeTransmissionGroupNames()
{
    std::map<TransmissionGroup, std::string> names;
    const char* const fixed[] = {"MISC", "TGTD", "SATD", "NAVD", "VDRD", "RCOM", "TIME", "PROP"};
    TransmissionGroup number = 0;
    for (const char* name : fixed) {
        names[number++] = name;
    }
    const auto numbered = [&](const std::string& stem, int count) {
        for (int i = 1; i <= count; ++i) {
            names[number++] = stem + std::to_string(i);
        }
    };
    numbered("USR", 8);
    for (const char* name : {"BAM1", "BAM2", "CAM1", "CAM2", "NETA"}) {
        names[number++] = name;
    }
    numbered("PGP", 4);
    numbered("PGB", 4);
    numbered("RAUDP", 5);
    numbered("RRUDP", 5);
    return names;
}

// Built once, when the program is loaded.
inline const std::map<TransmissionGroup, std::string> kTransmissionGroupNames = makeTransmissionGroupNames();

// The group of that name, or -1.
inline TransmissionGroup transmissionGroupOf(const std::string& name)
{
    for (const auto& [group, groupName] : kTransmissionGroupNames) {
        if (groupName == name) {
            return group;
        }
    }
    return -1;
}

} // namespace velmora::sensors
