#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/IBaseInterface.h"

struct NodeInfo {
    int64_t timestamp = 0; // monotonic ns; 0 = no console
    std::string sfi;
    std::string id;
    std::wstring name;
    std::wstring location;
    std::vector<std::string> ips;
    bool master = false;
    uint64_t syncAvailability = 0; // bit 0 charts, bit 1 settings sets
    std::string auxText;
};

enum class BridgeEventType : int32_t {
    WaitForMaster = 0,
    NodeHeartbeat = 1,
    NodeOffline = 2,
    MasterAssigned = 3,
    NoMaster = 4,
    MasterRequest = 5,
    MasterRequestReply = 6,
    MasterRequestTimeout = 7,
    NodeInfo = 9,
    TakeMaster = 10,
    GiveMaster = 11
};

struct BridgeEvent {
    int32_t type = 0;
    NodeInfo node;
    bool flag = true;
    std::vector<NodeInfo> nodes;
};

class IBridgeModule : public IBaseInterface {
public:
    virtual bool getOnlineNodes(std::map<std::string, NodeInfo>& out) = 0;
};
