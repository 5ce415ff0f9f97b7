#pragma once

#include <string>
#include <vector>

namespace velmora::deviceNodes {
struct Node;
}

namespace velmora::ecs {

// What the master/slave handler asks of the workstation list: the consoles of the network as
// the bridge reports them, the console now holding the master role (empty: none), and one
// console's changed identity (false when the list refused it).
class IDeviceNodesSettingsClient {
public:
    virtual ~IDeviceNodesSettingsClient() = default;
    virtual void setNodes(const std::vector<deviceNodes::Node>& nodes) = 0;
    virtual void setNewMaster(const std::string& masterId) = 0;
    virtual bool setNodeInfo(const deviceNodes::Node& node) = 0;
};

} // namespace velmora::ecs
