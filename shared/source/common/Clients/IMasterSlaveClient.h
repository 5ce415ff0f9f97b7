#pragma once

namespace velmora::ecs {

// What the components ask of the master/slave handler: whether this console holds the
// master role of the ship network, and to announce this console's identity (its SFI changed)
// to the other consoles. The handler announces changes by its isMasterChanged
// signal, which its owner connects to the followers' slots.
class IMasterSlaveClient {
public:
    virtual ~IMasterSlaveClient() = default;
    virtual bool isMaster() const = 0;
    virtual void sendNodeInfoToBridgeModule() = 0;
};

} // namespace velmora::ecs
