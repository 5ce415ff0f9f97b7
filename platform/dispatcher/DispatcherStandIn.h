#pragma once

#include <any>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dispatcher/RingBuffer.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/ILogger.h"

namespace velmora::sensors {
struct SensorDataEvent;
}

namespace platform {

class PeerLink;

// The console's event dispatcher on a small scale: one delivery thread ("Dispatcher") with a
// FIFO queue, weak subscribers, listeners for the events the module sends, and a test API.
//
// The queue is bounded as a real dispatcher's is: past kQueueBound waiting events, a sensor
// datum (event 14) replaces the waiting datum of the same sensor and data type instead of
// queueing behind it, so that a flood of sensor lines delays nothing by more than the bound and
// the newest value always arrives. Every other event (alerts, routes, settings) is always
// queued. What was coalesced is counted in one WARNING when the queue has drained.
class DispatcherStandIn : public velmora::event_dispatch::IEventDispatcher {
public:
    using EventIdentity = velmora::event_dispatch::EventIdentity;
    using Listener = std::function<void(int, const EventIdentity&, const std::any&)>;

    struct SentEvent {
        int id;
        EventIdentity sender;
        std::any payload;
    };

    explicit DispatcherStandIn(std::weak_ptr<velmora::logger::ILogger> logger = {});
    ~DispatcherStandIn() override;

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    void subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler> handler, int priority) override;
    // Recorded; handed to the listeners of the id; delivered to subscribers when the id is one
    // that the platform publishes, or is in the echo set.
    void sendEvent(int id, std::any payload, EventIdentity sender) override;
    // A payload as the dispatcher shares it between its queue and its record of sent events.
    using SharedPayload = std::shared_ptr<const std::any>;
    struct OutgoingEvent {
        int id;
        std::any payload;
        // When set, the payload as it is to be shared, and `payload` is not used.
        SharedPayload shared = nullptr;
    };
    // Events of one sender in their order, each as sendEvent would take it (record, queueing or
    // coalescing, listeners, peers), a few at a time under one taking of the lock and with one
    // time stamp: the way of a stand-in that sends a flood. The payloads are moved out; the
    // events stay in the vector. When `unusedData` is given, the payloads of sensor data that
    // leave the record of sent events, and that nothing else holds, are put there for the
    // sender to fill again.
    void sendEvents(std::vector<OutgoingEvent>& events, const std::string& senderName,
                    std::vector<SharedPayload>* unusedData = nullptr);

    // Test control.
    void inject(int id, std::any payload, EventIdentity sender = EventIdentity::now("test"));
    std::vector<SentEvent> sent() const;
    std::vector<SentEvent> sent(int id) const;
    bool waitForSent(int id, int timeoutMs);
    void clearSent();
    void setEchoIds(std::set<int> ids);
    void setFilterByAcceptable(bool on);
    void addListener(int id, Listener listener);
    // Waits until everything queued so far has been delivered; the default bound is for a loaded machine.
    bool flush(int timeoutMs = 30000);
    size_t subscriberCount() const;
    // How many times subscribers were handed an event of that id.
    int deliveredCount(int id) const;
    std::thread::id deliveryThreadId() const { return m_thread.get_id(); }
    // Sensor data replaced by a newer datum while waiting, since the start.
    uint64_t coalescedCount() const;

    static constexpr size_t kQueueBound = 2000;
    // The record of sent events keeps the newest ones only, so that a long voyage does not
    // keep every event it ever sent.
    static constexpr size_t kSentRecordBound = 10000;

    // The link to the dispatchers of other consoles in other processes. The ids of the peer
    // set that the module sends go to every connected peer as well, whose own queue delivers
    // them to its module with the sender name "peer console".
    static constexpr const char* kPeerSenderName = "peer console";
    bool listenForPeers(const std::string& socketPath);
    void connectPeer(const std::string& address);
    void setPeerIds(std::set<int> ids);
    int receivedFromPeers(int id) const;
    // The text an event travels as, and back; false for an id or payload the link cannot carry.
    static bool encodeForPeer(int id, const std::any& payload, std::string& text);
    static bool decodeFromPeer(const std::string& text, int& id, std::any& payload);

private:
    // The payload is shared with the record of sent events: a flood of sensor data is not
    // copied once more for the record.
    using Payload = SharedPayload;
    struct Item {
        int id;
        EventIdentity sender;
        Payload payload;
        bool toSubscribers;
        bool toListeners;
        bool toPeers = false;
        // The entry of m_waitingData of its sensor and data type, for a sensor datum; -1 for others.
        int waitingSlot = -1;
    };
    struct SentRecord {
        int id;
        EventIdentity sender;
        Payload payload;
    };
    struct Subscriber {
        std::weak_ptr<velmora::event_dispatch::IEventHandler> handler;
        int priority;
    };

    struct WaitingDatum {
        std::string sensorId;
        int dataType;
        bool waiting; // whether a datum of that sensor and type waits in the queue
        uint64_t sequence; // the waiting one's, counted from the first item ever queued
    };
    // What the delivery thread hands an item to, taken under the lock with the item.
    struct Recipients {
        std::vector<std::shared_ptr<velmora::event_dispatch::IEventHandler>> handlers;
        // Listeners are never removed: the map's nodes stay where they are.
        std::vector<const Listener*> listeners;
        std::vector<std::string> peers;
        bool filter = false;
    };

    void run();
    // Answers how many subscribers were handed the item.
    int deliver(const Item& item, Recipients& recipients);
    // With the lock held.
    void recipientsLocked(const Item& item, Recipients& recipients);
    // With the lock held: records a sent event and queues it.
    void sendLocked(int id, Payload payload, EventIdentity sender, Payload& dropped);
    void logError(const std::string& text);
    void logWarning(const std::string& text);
    // With the lock held: queues the item, or folds a sensor datum into the waiting one.
    void queueLocked(Item item);
    // With the lock held: the item at the front goes out of the queue.
    Item takeFrontLocked();
    // Events sent under one taking of the lock.
    static constexpr size_t kSendBatch = 16;
    // With the lock held: fetches ahead what the handlers of the next items will read.
    void prefetchNextLocked() const;
    // With the lock held, before `count` sends: fetches ahead the oldest records they let go.
    void prefetchOldestLocked(size_t count);
    // The sensor datum an event of that id carries, or null for other events.
    static const velmora::sensors::SensorDataEvent* datumOf(int id, const Payload& payload);
    void forwardToPeers(const Item& item, const std::vector<std::string>& peers);

    std::weak_ptr<velmora::logger::ILogger> m_logger;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::condition_variable m_sentCondition;
    // Those in waitForSent: the sends of a flood notify the condition only when someone waits.
    int m_sentWaiters = 0;
    RingBuffer<Item> m_queue;
    // The sequence number of the item at the front of m_queue.
    uint64_t m_frontSequence = 0;
    // The waiting sensor datum of each sensor and data type: a few sensors and types, looked at
    // with every datum, so a short list and no allocation per datum.
    std::vector<WaitingDatum> m_waitingData;
    uint64_t m_coalesced = 0;
    uint64_t m_coalescedUnreported = 0;
    bool m_delivering = false;
    bool m_stop = false;
    std::vector<Subscriber> m_subscribers;
    std::multimap<int, Listener> m_listeners;
    RingBuffer<SentRecord> m_sent;
    std::map<int, int> m_deliveredCounts;
    std::set<int> m_echoIds{61};
    bool m_filterByAcceptable = false;
    std::set<int> m_peerIds{61, 65};
    std::vector<std::string> m_peers;
    std::map<int, int> m_fromPeers;
    std::unique_ptr<PeerLink> m_link;
    std::thread m_thread;
};

} // namespace platform
