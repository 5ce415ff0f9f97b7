#include "DispatcherStandIn.h"

#include <pthread.h>

#include "common/PeerLink.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/payloads/MobEvent.h"
#include "sensors/SensorData.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace platform {

namespace {
// Ids that only the module sends; everything else is published by the platform for the module.
const std::set<int> kModuleSentIds{1, 2, 3, 4, 43, 48, 50, 51, 58, 61, 65, 67, 68, 71, 72};

// The queue's lock is held for a few instructions at a time, by a sender and the delivery thread
// in turn with every event of a flood. A short spin takes it without either of them going to
// sleep in the kernel and being woken again for each event.
void lockSpinning(std::unique_lock<std::mutex>& lock)
{
    for (int i = 0; i < 256; ++i) {
        if (lock.try_lock()) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    lock.lock();
}
} // namespace

DispatcherStandIn::DispatcherStandIn(std::weak_ptr<velmora::logger::ILogger> logger) : m_logger(std::move(logger))
{
    m_thread = std::thread([this] { run(); });
}

DispatcherStandIn::~DispatcherStandIn()
{
    // The link injects from its own thread: it stops before anything it reaches goes.
    m_link.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

InterfaceInfo DispatcherStandIn::interfaceInfo() const
{
    return {"2", "29d4cb72-10b1-11ec-8096-0f412cea498d", "IEventDispatcher", "v0.0.1", "Event dispatcher stand-in", {}};
}

void DispatcherStandIn::subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler> handler, int priority)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscribers.push_back({std::move(handler), priority});
    std::stable_sort(m_subscribers.begin(), m_subscribers.end(),
                     [](const Subscriber& a, const Subscriber& b) { return a.priority < b.priority; });
}

void DispatcherStandIn::sendEvent(int id, std::any payload, EventIdentity sender)
{
    auto shared = std::make_shared<const std::any>(std::move(payload));
    bool wake = false;
    bool sentWaited = false;
    // The oldest record goes after the lock: its payload may be the last reference to the datum.
    Payload dropped;
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        lockSpinning(lock);
        wake = m_queue.empty();
        sentWaited = m_sentWaiters > 0;
        sendLocked(id, std::move(shared), std::move(sender), dropped);
    }
    if (sentWaited) {
        m_sentCondition.notify_all();
    }
    // The delivery thread only waits on an empty queue; behind a queued item it is awake.
    if (wake) {
        m_wake.notify_all();
    }
}

void DispatcherStandIn::sendEvents(std::vector<OutgoingEvent>& events, const std::string& senderName,
                                   std::vector<SharedPayload>* unusedData)
{
    if (events.empty()) {
        return;
    }
    // Reused from batch to batch: the payloads are wrapped, and the oldest records let go,
    // outside the lock.
    thread_local std::vector<Payload> shared;
    thread_local std::vector<Payload> dropped;
    shared.clear();
    for (auto& event : events) {
        shared.push_back(event.shared != nullptr ? std::move(event.shared)
                                                 : std::make_shared<const std::any>(std::move(event.payload)));
    }
    dropped.resize(events.size());
    // A few events per taking of the lock: the delivery thread takes its next item in between,
    // as it would between single sends, and a long batch does not fill the queue past its bound.
    for (size_t begin = 0; begin < events.size(); begin += kSendBatch) {
        const size_t end = std::min(events.size(), begin + kSendBatch);
        // The events of a batch are sent at one moment, under one taking of the lock.
        const EventIdentity sender = EventIdentity::now(senderName);
        bool wake = false;
        bool sentWaited = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
            lockSpinning(lock);
            wake = m_queue.empty();
            sentWaited = m_sentWaiters > 0;
            prefetchOldestLocked(end - begin);
            for (size_t i = begin; i < end; ++i) {
                sendLocked(events[i].id, std::move(shared[i]), sender, dropped[i]);
            }
        }
        if (sentWaited) {
            m_sentCondition.notify_all();
        }
        if (wake) {
            m_wake.notify_all();
        }
    }
    if (unusedData != nullptr) {
        for (Payload& payload : dropped) {
            // Only the record of sent events held it: the datum is no one's any more.
            if (payload != nullptr && payload.use_count() == 1 &&
                std::any_cast<velmora::sensors::SensorDataEvent>(payload.get()) != nullptr) {
                unusedData->push_back(std::move(payload));
            }
        }
    }
    dropped.clear();
    shared.clear();
}

const velmora::sensors::SensorDataEvent* DispatcherStandIn::datumOf(int id, const Payload& payload)
{
    return id == velmora::event_dispatch::SensorDatumEvent && payload != nullptr
               ? std::any_cast<velmora::sensors::SensorDataEvent>(payload.get())
               : nullptr;
}

void DispatcherStandIn::prefetchNextLocked() const
{
#if defined(__GNUC__)
    // The waiting items were made on the sending threads: their payloads, data and records are
    // in those threads' caches, and a handler reading them would wait for each in turn. Each
    // delivery fetches ahead one step of that chain for the items behind it (the slot of the
    // fourth, the payload of the third, the datum of the second, the record of the next), so
    // that by their turn everything is at hand. Only what the dispatcher itself holds is read.
    const size_t waiting = m_queue.size();
    if (waiting > 3) {
        // The slot itself, which the sender wrote last: reading it for the payload below would
        // wait for it.
        const char* slot = reinterpret_cast<const char*>(&m_queue[3]);
        __builtin_prefetch(slot);
        __builtin_prefetch(slot + sizeof(Item) - 1);
    }
    if (waiting > 2) {
        __builtin_prefetch(m_queue[2].payload.get());
    }
    if (waiting > 1) {
        if (const auto* datum = datumOf(m_queue[1].id, m_queue[1].payload)) {
            __builtin_prefetch(datum);
            __builtin_prefetch(reinterpret_cast<const char*>(datum) + 64);
        }
    }
    if (waiting > 0) {
        if (const auto* datum = datumOf(m_queue[0].id, m_queue[0].payload)) {
            if (const velmora::sensors::SensorData* data = datum->data.get()) {
                __builtin_prefetch(data);
            }
        }
    }
#endif
}

void DispatcherStandIn::prefetchOldestLocked(size_t count)
{
#if defined(__GNUC__)
    // The oldest records go with the next sends, and their payloads were last touched thousands
    // of events ago: letting them go would wait for memory at each of the objects a datum is made
    // of, one after the other. Each batch fetches ahead one step of that chain for the records
    // that go with the following batches (the payload, then the datum, then its record), so that
    // by their turn everything is at hand. Only what the record itself holds is read: the sensor
    // record is the receivers' to use. Letting go writes each of them (its counts, the
    // allocator's links), so each is fetched to be written: the delivery thread's copy goes at
    // once, not on a second trip when the write comes.
    constexpr size_t kSteps = 3;
    if (m_sent.size() + kSteps * count <= kSentRecordBound) {
        return;
    }
    for (size_t step = 0; step < kSteps; ++step) {
        for (size_t i = 0; i < count; ++i) {
            const size_t at = step * count + i;
            if (at >= m_sent.size()) {
                return;
            }
            const SentRecord& record = m_sent[at];
            if (step == 2) {
                __builtin_prefetch(record.payload.get(), 1);
                continue;
            }
            const auto* datum = datumOf(record.id, record.payload);
            if (datum == nullptr) {
                continue;
            }
            if (step == 1) {
                __builtin_prefetch(datum, 1);
            } else if (const velmora::sensors::SensorData* data = datum->data.get()) {
                // The record, and its counts just before it, where it was made together with them.
                __builtin_prefetch(reinterpret_cast<const char*>(data) - 16, 1);
                __builtin_prefetch(data, 1);
            }
        }
    }
#else
    (void)count;
#endif
}

void DispatcherStandIn::sendLocked(int id, Payload payload, EventIdentity sender, Payload& dropped)
{
    if (m_sent.size() >= kSentRecordBound) {
        dropped = std::move(m_sent.front().payload);
        m_sent.pop_front();
    }
    m_sent.push_back({id, sender, payload});
    const bool toSubscribers = kModuleSentIds.count(id) == 0 || m_echoIds.count(id) != 0;
    const bool toPeers = !m_peers.empty() && m_peerIds.count(id) != 0;
    queueLocked({id, std::move(sender), std::move(payload), toSubscribers, true, toPeers});
}

void DispatcherStandIn::inject(int id, std::any payload, EventIdentity sender)
{
    bool wake = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        lockSpinning(lock);
        wake = m_queue.empty();
        queueLocked({id, std::move(sender), std::make_shared<const std::any>(std::move(payload)), true, false});
    }
    if (wake) {
        m_wake.notify_all();
    }
}

void DispatcherStandIn::queueLocked(Item item)
{
    const auto* datum = datumOf(item.id, item.payload);
    if (datum == nullptr) {
        m_queue.push_back(std::move(item));
        return;
    }
    auto waiting = std::find_if(m_waitingData.begin(), m_waitingData.end(), [datum](const WaitingDatum& w) {
        return w.dataType == datum->dataType && w.sensorId == datum->sensorId;
    });
    if (m_queue.size() >= kQueueBound && waiting != m_waitingData.end() && waiting->waiting) {
        Item& queued = m_queue[static_cast<size_t>(waiting->sequence - m_frontSequence)];
        if (queued.toSubscribers == item.toSubscribers && queued.toListeners == item.toListeners &&
            queued.toPeers == item.toPeers) {
            // Keeps its place in the queue with the newest value.
            queued.sender = std::move(item.sender);
            queued.payload = std::move(item.payload);
            ++m_coalesced;
            ++m_coalescedUnreported;
            return;
        }
    }
    if (waiting == m_waitingData.end()) {
        waiting = m_waitingData.insert(m_waitingData.end(), {datum->sensorId, datum->dataType, false, 0});
    }
    waiting->waiting = true;
    waiting->sequence = m_frontSequence + m_queue.size();
    item.waitingSlot = static_cast<int>(waiting - m_waitingData.begin());
    m_queue.push_back(std::move(item));
}

DispatcherStandIn::Item DispatcherStandIn::takeFrontLocked()
{
    Item item = std::move(m_queue.front());
    m_queue.pop_front();
    if (item.waitingSlot >= 0) {
        WaitingDatum& waiting = m_waitingData[static_cast<size_t>(item.waitingSlot)];
        if (waiting.waiting && waiting.sequence == m_frontSequence) {
            waiting.waiting = false;
        }
    }
    ++m_frontSequence;
    return item;
}

uint64_t DispatcherStandIn::coalescedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coalesced;
}

std::vector<DispatcherStandIn::SentEvent> DispatcherStandIn::sent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SentEvent> result;
    result.reserve(m_sent.size());
    for (size_t i = 0; i < m_sent.size(); ++i) {
        const SentRecord& event = m_sent[i];
        result.push_back({event.id, event.sender, *event.payload});
    }
    return result;
}

std::vector<DispatcherStandIn::SentEvent> DispatcherStandIn::sent(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SentEvent> result;
    for (size_t i = 0; i < m_sent.size(); ++i) {
        const SentRecord& event = m_sent[i];
        if (event.id == id) {
            result.push_back({event.id, event.sender, *event.payload});
        }
    }
    return result;
}

bool DispatcherStandIn::waitForSent(int id, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_sentWaiters;
    const bool sent = m_sentCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = 0; i < m_sent.size(); ++i) {
            if (m_sent[i].id == id) {
                return true;
            }
        }
        return false;
    });
    --m_sentWaiters;
    return sent;
}

void DispatcherStandIn::clearSent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

void DispatcherStandIn::setEchoIds(std::set<int> ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echoIds = std::move(ids);
}

void DispatcherStandIn::setFilterByAcceptable(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filterByAcceptable = on;
}

void DispatcherStandIn::addListener(int id, Listener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners.emplace(id, std::move(listener));
}

bool DispatcherStandIn::flush(int timeoutMs)
{
    if (std::this_thread::get_id() == m_thread.get_id()) {
        return false; // would wait for itself
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_queue.empty() && !m_delivering; });
}

int DispatcherStandIn::deliveredCount(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_deliveredCounts.find(id);
    return it != m_deliveredCounts.end() ? it->second : 0;
}

size_t DispatcherStandIn::subscriberCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_subscribers.begin(), m_subscribers.end(),
                                             [](const Subscriber& s) { return !s.handler.expired(); }));
}

bool DispatcherStandIn::listenForPeers(const std::string& socketPath)
{
    auto link = std::make_unique<PeerLink>();
    std::string error;
    const bool listening = link->listen(
        socketPath,
        [this](const std::string& text) {
            int id = 0;
            std::any payload;
            if (!decodeFromPeer(text, id, payload)) {
                logError("peer link: an event that cannot be read: " + text.substr(0, 80));
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_fromPeers[id];
            }
            inject(id, std::move(payload), EventIdentity::now(kPeerSenderName));
        },
        error);
    if (!listening) {
        logError("peer link: " + error);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_link = std::move(link);
    return true;
}

void DispatcherStandIn::connectPeer(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers.push_back(address);
}

int DispatcherStandIn::receivedFromPeers(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_fromPeers.find(id);
    return it != m_fromPeers.end() ? it->second : 0;
}

void DispatcherStandIn::setPeerIds(std::set<int> ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peerIds = std::move(ids);
}

// "<id> <fields...>", numbers with every digit a double has, so nothing changes on the way.
bool DispatcherStandIn::encodeForPeer(int id, const std::any& payload, std::string& text)
{
    if (const auto* mob = std::any_cast<MobEvent>(&payload)) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%d %.17g %.17g %d", id, mob->latitude, mob->longitude,
                      mob->active ? 1 : 0);
        text = buffer;
        return true;
    }
    return false;
}

bool DispatcherStandIn::decodeFromPeer(const std::string& text, int& id, std::any& payload)
{
    std::istringstream in(text);
    std::string idText, latText, lonText, activeText, rest;
    if (!(in >> idText >> latText >> lonText >> activeText) || (in >> rest)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsedId = std::strtol(idText.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsedId != 65) {
        return false;
    }
    MobEvent mob;
    // A coordinate that is no number stays one: the receiver decides what to make of it.
    mob.latitude = std::strtod(latText.c_str(), &end);
    if (*end != '\0') {
        return false;
    }
    mob.longitude = std::strtod(lonText.c_str(), &end);
    if (*end != '\0') {
        return false;
    }
    if (activeText != "0" && activeText != "1") {
        return false;
    }
    mob.active = activeText == "1";
    id = static_cast<int>(parsedId);
    payload = mob;
    return true;
}

void DispatcherStandIn::forwardToPeers(const Item& item, const std::vector<std::string>& peers)
{
    std::string text;
    if (!encodeForPeer(item.id, *item.payload, text)) {
        logError("peer link: event " + std::to_string(item.id) + " has no form for the link");
        return;
    }
    for (const std::string& peer : peers) {
        std::string error;
        if (!PeerLink::send(peer, text, error)) {
            logError("peer link: " + error);
        }
    }
}

void DispatcherStandIn::run()
{
    pthread_setname_np(pthread_self(), "Dispatcher");
    Recipients recipients;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) {
            break;
        }
        Item item = takeFrontLocked();
        prefetchNextLocked();
        m_delivering = true;
        // Whom to hand it to is read with the item, under the same taking of the lock.
        recipientsLocked(item, recipients);
        lock.unlock();
        // Never under our own lock: handlers send events and call other modules from onEvent.
        const int delivered = deliver(item, recipients);
        // The payload goes here, outside the lock, when the record of sent events holds none.
        item.payload.reset();
        lockSpinning(lock);
        if (delivered > 0) {
            m_deliveredCounts[item.id] += delivered;
        }
        m_delivering = false;
        if (m_queue.empty()) {
            if (m_coalescedUnreported > 0) {
                const uint64_t coalesced = m_coalescedUnreported;
                m_coalescedUnreported = 0;
                lock.unlock();
                logWarning("queue full: " + std::to_string(coalesced) +
                           " sensor data replaced by newer data of the same sensor before delivery");
                lock.lock();
            }
            if (m_queue.empty()) {
                m_idle.notify_all();
            }
        }
    }
    m_delivering = false;
    m_idle.notify_all();
}

void DispatcherStandIn::recipientsLocked(const Item& item, Recipients& recipients)
{
    recipients.handlers.clear();
    recipients.listeners.clear();
    recipients.peers.clear();
    if (item.toPeers) {
        recipients.peers = m_peers;
    }
    recipients.filter = m_filterByAcceptable;
    if (item.toSubscribers) {
        m_subscribers.erase(std::remove_if(m_subscribers.begin(), m_subscribers.end(),
                                           [](const Subscriber& s) { return s.handler.expired(); }),
                            m_subscribers.end());
        for (const auto& subscriber : m_subscribers) {
            if (auto handler = subscriber.handler.lock()) {
                recipients.handlers.push_back(std::move(handler));
            }
        }
    }
    if (item.toListeners) {
        auto range = m_listeners.equal_range(item.id);
        for (auto it = range.first; it != range.second; ++it) {
            recipients.listeners.push_back(&it->second);
        }
    }
}

int DispatcherStandIn::deliver(const Item& item, Recipients& recipients)
{
    if (item.toPeers) {
        forwardToPeers(item, recipients.peers);
    }
    const std::any& payload = *item.payload;
    for (const Listener* listener : recipients.listeners) {
        try {
            (*listener)(item.id, item.sender, payload);
        } catch (const std::exception& e) {
            logError(std::string("listener of event ") + std::to_string(item.id) + " threw: " + e.what());
        } catch (...) {
            logError("listener of event " + std::to_string(item.id) + " threw");
        }
    }
    recipients.listeners.clear();
    int delivered = 0;
    for (auto& handler : recipients.handlers) {
        try {
            if (recipients.filter && !handler->isEventAcceptable(item.id)) {
                handler.reset();
                continue;
            }
            ++delivered;
            handler->onEvent(item.id, item.sender, payload);
        } catch (const std::exception& e) {
            logError(std::string("onEvent ") + std::to_string(item.id) + " threw: " + e.what());
        } catch (...) {
            logError("onEvent " + std::to_string(item.id) + " threw");
        }
        // The last strong reference to a handler may be this one: release it here, on this thread,
        // as a real dispatcher would.
        handler.reset();
    }
    recipients.handlers.clear();
    return delivered;
}

void DispatcherStandIn::logError(const std::string& text)
{
    if (auto logger = m_logger.lock()) {
        logger->log(velmora::logger::ERROR, "[Dispatcher] " + text);
    }
}

void DispatcherStandIn::logWarning(const std::string& text)
{
    if (auto logger = m_logger.lock()) {
        logger->log(velmora::logger::WARNING, "[Dispatcher] " + text);
    }
}

} // namespace platform
