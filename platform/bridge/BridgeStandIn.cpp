/*
 * Plays the bridge around one console: it keeps the peers, the holder of the master role and a
 * peer's pending request, and answers the console's events. listen() subscribes to the dispatcher,
 * onModuleEvent() records an event and chooses the reaction, and publish() posts the answer to
 * m_worker, which injects it into the dispatcher. m_mutex guards this state and is released before
 * publish() is called. An empty m_master means that nobody holds the role. A shared_ptr must own
 * the object before listen(), since the callbacks rely on shared_from_this().
 */
#include "bridge/BridgeStandIn.h"

#include <algorithm>

#include "event_dispatch/EventIds.h"
#include "host/InterfaceIds.h"

namespace platform {

namespace {
int64_t bridgeNowNs()
{
    // The steady clock does not jump with the system time, but its epoch is unspecified, so these
    // stamps can be compared with each other and not read as dates.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

BridgeStandIn::BridgeStandIn(std::shared_ptr<DispatcherStandIn> dispatcher) : m_dispatcher(std::move(dispatcher))
{
    m_own.id = kOwnId;
}

BridgeStandIn::~BridgeStandIn() = default;

InterfaceInfo BridgeStandIn::interfaceInfo() const
{
    return {"bridge", interface_ids::kBridge, "IBridgeModule", "v0.0.1", "Bridge module stand-in", {}};
}

void BridgeStandIn::listen()
{
    // The object owns the dispatcher, so a strong pointer in the listener would form a cycle and
    // neither would be destroyed.
    std::weak_ptr<BridgeStandIn> weak = shared_from_this();
    m_dispatcher->addListener(velmora::event_dispatch::BridgeEventId,
                              [weak](int, const DispatcherStandIn::EventIdentity&, const std::any& payload) {
                                  // The pointer form of any_cast yields null for a payload of
                                  // another type instead of throwing, so such events are ignored.
                                  const auto* event = std::any_cast<BridgeEvent>(&payload);
                                  auto self = weak.lock();
                                  if (event != nullptr && self) {
                                      self->onModuleEvent(*event);
                                  }
                              });
}

bool BridgeStandIn::getOnlineNodes(std::map<std::string, NodeInfo>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const NodeInfo& node : peersLocked()) {
        out.emplace(node.id, node);
    }
    return true;
}

std::vector<NodeInfo> BridgeStandIn::peersLocked() const
{
    std::vector<NodeInfo> nodes;
    for (const auto& entry : m_peers) {
        NodeInfo node = entry.second;
        // The role is derived from m_master on reading, so the flag stored with a peer has no
        // effect and cannot go stale.
        node.master = node.id == m_master;
        node.timestamp = bridgeNowNs();
        nodes.push_back(node);
    }
    return nodes;
}

// Requires m_mutex. The own node keeps the timestamp from its last NodeInfo event, while a peer is
// stamped now. An unknown id still yields a node, with default fields apart from id, master and
// timestamp.
NodeInfo BridgeStandIn::nodeLocked(const std::string& id) const
{
    if (id == m_own.id) {
        NodeInfo own = m_own;
        own.master = id == m_master;
        return own;
    }
    const auto it = m_peers.find(id);
    NodeInfo node = it != m_peers.end() ? it->second : NodeInfo{};
    node.id = id;
    node.master = id == m_master;
    node.timestamp = bridgeNowNs();
    return node;
}

void BridgeStandIn::publish(BridgeEvent event)
{
    // The task holds its own copy of the event and a weak dispatcher, so a task still queued does
    // not prolong the dispatcher's life.
    std::weak_ptr<DispatcherStandIn> dispatcher = m_dispatcher;
    m_worker.post([dispatcher, event]() {
        if (auto target = dispatcher.lock()) {
            target->inject(velmora::event_dispatch::BridgeEventId, event,
                           DispatcherStandIn::EventIdentity::now("bridge"));
        }
    });
}

void BridgeStandIn::publishMasterAssigned(const std::string& id)
{
    BridgeEvent event;
    event.type = static_cast<int32_t>(BridgeEventType::MasterAssigned);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Must precede nodeLocked(), which compares the id with m_master; otherwise the new
        // master's node would go out with master false. The flag tells the console whether it is
        // the new master itself.
        m_master = id;
        event.node = nodeLocked(id);
        event.flag = id == m_own.id;
    }
    publish(std::move(event));
}

void BridgeStandIn::onModuleEvent(const BridgeEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the switch, so types without a case also show up in received() and wake
        // waitForReceived().
        m_received.push_back(event);
    }
    m_receivedCondition.notify_all();

    switch (static_cast<BridgeEventType>(event.type)) {
    case BridgeEventType::NodeInfo: {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The id in the event is not taken over: m_own.id stays kOwnId, which the role checks
        // compare with.
        m_own.sfi = event.node.sfi;
        m_own.name = event.node.name;
        m_own.location = event.node.location;
        m_own.timestamp = event.node.timestamp;
        break;
    }
    case BridgeEventType::TakeMaster: {
        bool free = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            free = m_master.empty();
        }
        // A role that somebody holds is not taken away; the request then gets no answer.
        if (free) {
            publishMasterAssigned(kOwnId);
        }
        break;
    }
    case BridgeEventType::GiveMaster: {
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The console can hand over only a role it holds, and only to a known peer. Otherwise
            // nothing is published.
            known = m_master == m_own.id && m_peers.count(event.node.id) != 0;
        }
        if (known) {
            publishMasterAssigned(event.node.id);
        }
        break;
    }
    case BridgeEventType::MasterRequest: {
        std::string master;
        AutoReply reply;
        std::chrono::milliseconds timeout;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            master = m_master;
            reply = m_autoReply;
            timeout = m_requestTimeout;
        }
        // A console that is already master has nobody to ask, so no answer follows.
        if (master == kOwnId) {
            break;
        }
        BridgeEvent answer;
        // With no master there is no one to reply, so even AutoReply::Accept ends in a timeout
        // here, sent after the configured delay.
        if (master.empty() || reply == AutoReply::Silent) {
            answer.type = static_cast<int32_t>(BridgeEventType::MasterRequestTimeout);
            std::weak_ptr<BridgeStandIn> weak = shared_from_this();
            m_worker.post(
                [weak, answer]() {
                    if (auto self = weak.lock()) {
                        self->publish(answer);
                    }
                },
                timeout);
            break;
        }
        answer.type = static_cast<int32_t>(BridgeEventType::MasterRequestReply);
        answer.flag = reply == AutoReply::Accept;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Built before publishMasterAssigned() moves the role, so the answering node still has
            // master set.
            answer.node = nodeLocked(master);
        }
        publish(answer);
        // The reply is posted first and the assignment second; a refusal leaves m_master as it
        // was.
        if (reply == AutoReply::Accept) {
            publishMasterAssigned(kOwnId);
        }
        break;
    }
    case BridgeEventType::MasterRequestReply: {
        std::string requester;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The swap takes the requester and clears it in one step, so a repeated reply, or one
            // after the timeout, finds an empty name and assigns nothing.
            requester.swap(m_pendingPeerRequest);
            // Zero means no timer is pending. Cancelling keeps an answered request from also
            // reporting a timeout.
            if (m_pendingTimeout != 0) {
                m_worker.cancel(m_pendingTimeout);
                m_pendingTimeout = 0;
            }
        }
        // A refusal has already cleared the request above and changes no role.
        if (!requester.empty() && event.flag) {
            publishMasterAssigned(requester);
        }
        break;
    }
    default:
        break;
    }
}

void BridgeStandIn::addNode(NodeInfo node)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // std::move is only a cast, so node.id is still intact when the key is looked up. A node
        // with a known id replaces the earlier one.
        m_peers[node.id] = std::move(node);
    }
    beat();
}

void BridgeStandIn::dropNode(const std::string& id)
{
    BridgeEvent event;
    event.type = static_cast<int32_t>(BridgeEventType::NodeOffline);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The order matters: the leaving node is read while its details are still stored, and the
        // remaining list is built after the erase, so it no longer contains it.
        event.node = nodeLocked(id);
        m_peers.erase(id);
        event.nodes = peersLocked();
    }
    publish(std::move(event));
}

void BridgeStandIn::setMaster(const std::string& id)
{
    // The id is not checked against the peers; an unknown one becomes master with a bare node. An
    // empty id clears the role and sends NoMaster instead.
    if (!id.empty()) {
        publishMasterAssigned(id);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_master.clear();
    }
    BridgeEvent event;
    event.type = static_cast<int32_t>(BridgeEventType::NoMaster);
    publish(std::move(event));
}

void BridgeStandIn::waitForMaster()
{
    BridgeEvent event;
    event.type = static_cast<int32_t>(BridgeEventType::WaitForMaster);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the node is built, so the own node goes out with master false.
        m_master.clear();
        event.node = nodeLocked(m_own.id);
    }
    publish(std::move(event));
}

void BridgeStandIn::setAutoReply(AutoReply reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_autoReply = reply;
}

void BridgeStandIn::setRequestTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestTimeout = timeout;
}

void BridgeStandIn::peerRequestsMaster(const std::string& id)
{
    BridgeEvent request;
    request.type = static_cast<int32_t>(BridgeEventType::MasterRequest);
    std::chrono::milliseconds timeout;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        request.node = nodeLocked(id);
        // Stored before the request is published, so that a quick reply already finds whom to
        // assign.
        m_pendingPeerRequest = id;
        timeout = m_requestTimeout;
    }
    publish(request);
    std::weak_ptr<BridgeStandIn> weak = shared_from_this();
    const uint64_t key = m_worker.post(
        [weak]() {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            {
                // Forgetting the requester under the lock makes a late reply harmless. The lock
                // ends before publish() sends the timeout event.
                std::lock_guard<std::mutex> lock(self->m_mutex);
                self->m_pendingPeerRequest.clear();
                self->m_pendingTimeout = 0;
            }
            BridgeEvent timedOut;
            timedOut.type = static_cast<int32_t>(BridgeEventType::MasterRequestTimeout);
            self->publish(timedOut);
        },
        timeout);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingTimeout = key;
}

void BridgeStandIn::beat()
{
    BridgeEvent event;
    event.type = static_cast<int32_t>(BridgeEventType::NodeHeartbeat);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        event.nodes = peersLocked();
        // The list carries the peers; the single node is the first of them, or the console's own
        // node when there are none.
        event.node = event.nodes.empty() ? nodeLocked(m_own.id) : event.nodes.front();
    }
    publish(std::move(event));
}

void BridgeStandIn::startHeartbeats(std::chrono::milliseconds period)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heartbeatPeriod = period;
        // A new generation retires the previous chain of beats, which would otherwise run on
        // beside the new one. With generation 1 running, a restart makes it 2: the beat already
        // posted for 1 still goes out, then scheduleBeat(1) returns without posting another. A
        // period of zero or less starts no new chain and so stops the beats.
        generation = ++m_heartbeatGeneration;
    }
    if (period.count() > 0) {
        scheduleBeat(generation);
    }
}

void BridgeStandIn::scheduleBeat(uint64_t generation)
{
    std::chrono::milliseconds period;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_heartbeatGeneration || m_heartbeatPeriod.count() <= 0) {
            return;
        }
        period = m_heartbeatPeriod;
    }
    std::weak_ptr<BridgeStandIn> weak = shared_from_this();
    // The first beat comes one period after the start, and each beat posts its successor. The
    // period is read afresh under the lock each time.
    m_worker.post(
        [weak, generation]() {
            if (auto self = weak.lock()) {
                self->beat();
                self->scheduleBeat(generation);
            }
        },
        period);
}

std::string BridgeStandIn::master() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_master;
}

NodeInfo BridgeStandIn::ownNode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_own;
}

std::vector<BridgeEvent> BridgeStandIn::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool BridgeStandIn::waitForReceived(int32_t type, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An event recorded earlier satisfies the wait at once; call clearReceived() first to wait for
    // a new one. Returns false when the time runs out.
    return m_receivedCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(m_received.begin(), m_received.end(),
                           [type](const BridgeEvent& event) { return event.type == type; });
    });
}

void BridgeStandIn::clearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

bool BridgeStandIn::flush()
{
    // The order follows an event's path: the first flush lets the console's events reach
    // onModuleEvent(), the worker then injects the answers, and the last flush delivers them. A
    // failing step skips the rest and returns false.
    return m_dispatcher->flush() && m_worker.flush() && m_dispatcher->flush();
}

} // namespace platform
