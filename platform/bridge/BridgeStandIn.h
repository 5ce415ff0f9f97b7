#pragma once

#include <any>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/IBridgeModule.h"
#include "common/ScheduledWorker.h"
#include "dispatcher/DispatcherStandIn.h"

namespace platform {

// The bridge module on a small scale: a scripted network of consoles around this one. It hears
// the module's bridge events through the dispatcher, keeps who is master, answers requests for
// the role as the scripted master peer would, and publishes its reports from its own thread
// under the sender name "bridge".
class BridgeStandIn : public IBridgeModule, public std::enable_shared_from_this<BridgeStandIn> {
public:
    enum class AutoReply { Accept, Refuse, Silent };
    static constexpr const char* kOwnId = "self";

    explicit BridgeStandIn(std::shared_ptr<DispatcherStandIn> dispatcher);
    ~BridgeStandIn() override;

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    // The consoles online other than this one, keyed by id.
    bool getOnlineNodes(std::map<std::string, NodeInfo>& out) override;

    // Starts hearing the module's bridge events; once, after construction.
    void listen();

    // Test control. Every report is published asynchronously.
    void addNode(NodeInfo node);
    void dropNode(const std::string& id);
    // Empty: there is no master (NoMaster).
    void setMaster(const std::string& id);
    void waitForMaster();
    void setAutoReply(AutoReply reply);
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // A peer asks this console, when master, for the role; times out unanswered.
    void peerRequestsMaster(const std::string& id);
    void beat();
    // Heartbeats at this period until stopped with 0.
    void startHeartbeats(std::chrono::milliseconds period);
    std::string master() const;
    NodeInfo ownNode() const;
    // The bridge events the module sent, in order.
    std::vector<BridgeEvent> received() const;
    bool waitForReceived(int32_t type, int timeoutMs);
    void clearReceived();
    // Waits until everything scheduled up to now was published and delivered.
    bool flush();

private:
    void onModuleEvent(const BridgeEvent& event);
    void publish(BridgeEvent event);
    void publishMasterAssigned(const std::string& id);
    std::vector<NodeInfo> peersLocked() const;
    NodeInfo nodeLocked(const std::string& id) const;
    void scheduleBeat(uint64_t generation);

    std::shared_ptr<DispatcherStandIn> m_dispatcher;
    mutable std::mutex m_mutex;
    std::condition_variable m_receivedCondition;
    std::map<std::string, NodeInfo> m_peers;
    NodeInfo m_own;
    std::string m_master;
    AutoReply m_autoReply = AutoReply::Accept;
    std::chrono::milliseconds m_requestTimeout{3000};
    std::chrono::milliseconds m_heartbeatPeriod{0};
    uint64_t m_heartbeatGeneration = 0;
    std::string m_pendingPeerRequest;
    uint64_t m_pendingTimeout = 0;
    std::vector<BridgeEvent> m_received;
    ScheduledWorker m_worker{"Bridge"};
};

} // namespace platform
