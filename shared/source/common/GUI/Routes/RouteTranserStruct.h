#pragma once

#include <cstdint>
#include <string>

namespace velmora::ecs::gui {

// One route transfer, sent to or received from another station of the ship network.
struct RouteTranserStruct {
    // -1 the file arrived, not yet announced; 0 waiting; 1 received; 2 rejected;
    // 3 not compatible; 4 error; 5 no answer in time.
    int transferStatus = -1;
    std::wstring routeName;
    int routeVersion = 1;
    int64_t changedTime = 0; // seconds since the epoch; 0 unknown
    std::string senderSfi;   // received records
    std::string pathToFile;  // the route file in a spool directory
    std::string blockId;     // received records: "N" + the block number in lower-case hex
    std::string receiverSfi; // sent records
    int64_t timeSent = 0;
    int64_t timeReceived = 0;
    bool isMonitored = false;
    bool isZipped = false;
    // Sent: the announcing RRT went out. Received: the announcement was taken in.
    bool isProcessed = false;
    // The sensor manager's number of the file write; all bits set once announced.
    uint64_t messageId = 0;
};

} // namespace velmora::ecs::gui
