#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::deviceNodes {

// One console of the bridge as the workstation list shows it; the own console's row has an
// empty id.
struct Node {
    std::string id;
    std::wstring name;
    std::wstring placement;
    std::string sfi;
    std::vector<std::string> ips;
    bool master = false;
    uint64_t syncAvailability = 0; // bit 0 chart data, bit 1 settings sets
    std::string auxText;
};

} // namespace velmora::deviceNodes
