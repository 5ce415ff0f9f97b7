#include "bam/AlertsManagerStandIn.h"

#include <algorithm>
#include <any>
#include <chrono>

#include "bam/AlertEventInfo.h"
#include "bam/AlertStateFilter.h"
#include "bam/AlertSystemState.h"
#include "bam/StandInAlertKey.h"
#include "event_dispatch/EventIds.h"

namespace platform {

using namespace velmora::bam;
using velmora::event_dispatch::EventIdentity;
using velmora::event_dispatch::IEventDispatcher;

namespace {

bool isUnacknowledgedActive(int state)
{
    return state == ActiveUnacknowledged || state == Silenced;
}

bool sameContent(const StandInAlert::Data& a, const StandInAlert::Data& b)
{
    return a.priority == b.priority && a.category == b.category && a.shortText == b.shortText &&
           a.title == b.title && a.description == b.description;
}

} // namespace

AlertsManagerStandIn::AlertsManagerStandIn(std::weak_ptr<IEventDispatcher> dispatcher)
    : m_dispatcher(std::move(dispatcher))
{
    m_thread = std::thread([this] { run(); });
}

AlertsManagerStandIn::~AlertsManagerStandIn()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::shared_ptr<IAlertKey> AlertsManagerStandIn::createAlertKey(const std::string& source, const std::string& name,
                                                                int alertId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({Operation::CreateAlertKey, name, alertId});
    if (takeFailureLocked(Operation::CreateAlertKey)) {
        return nullptr;
    }
    return std::make_shared<StandInAlertKey>(source, name, alertId);
}

bool AlertsManagerStandIn::raiseAlert(const std::shared_ptr<IAlertKey>& key, int priority, int category,
                                      const std::wstring& shortText, const std::wstring& title,
                                      const std::wstring& description)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::Raise, key);
    if (takeFailureLocked(Operation::Raise) || !key || priority < Caution || priority > Emergency ||
        category < CategoryA || category > CategoryB) {
        return false;
    }
    return raiseLocked({key->name(), key->alertId()}, priority, category, shortText, title, description,
                       std::nullopt, std::nullopt, nowLocked());
}

bool AlertsManagerStandIn::raiseAlertWithEscalation(const std::shared_ptr<IAlertKey>& key, int priority,
                                                    int category, const std::wstring& shortText,
                                                    const std::wstring& title, const std::wstring& description,
                                                    int /*reserved*/, int64_t escalationMs,
                                                    const std::shared_ptr<IAlertKey>& escalationKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::RaiseWithEscalation, key);
    if (takeFailureLocked(Operation::RaiseWithEscalation) || !key || priority < Caution || priority > Emergency ||
        category < CategoryA || category > CategoryB) {
        return false;
    }
    const Key ownKey{key->name(), key->alertId()};
    std::optional<Escalation> escalation;
    if (escalationMs > 0) {
        escalation = Escalation{escalationMs, std::nullopt};
        if (escalationKey) {
            const Key target{escalationKey->name(), escalationKey->alertId()};
            if (target != ownKey) {
                escalation->key = target;
            }
        }
    }
    return raiseLocked(ownKey, priority, category, shortText, title, description, escalation, std::nullopt,
                       nowLocked());
}

bool AlertsManagerStandIn::rectifyAlert(const std::shared_ptr<IAlertKey>& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::Rectify, key);
    if (takeFailureLocked(Operation::Rectify) || !key) {
        return false;
    }
    const auto it = m_entries.find({key->name(), key->alertId()});
    if (it == m_entries.end()) {
        return false;
    }
    Entry& entry = it->second;
    // A caution calls for no acknowledgement: it ends with its condition.
    if (entry.data.priority == Caution || entry.data.state == Acknowledged ||
        entry.data.state == ResponsibilityTransferred) {
        eraseLocked(it, AlertChangedReason::Rectified);
        return true;
    }
    if (isUnacknowledgedActive(entry.data.state)) {
        entry.data.state = RectifiedUnacknowledged;
        entry.silenceEndsMs.reset();
        entry.escalationDueMs.reset();
        publishLocked(entry, AlertChangedReason::Rectified);
    }
    return true;
}

bool AlertsManagerStandIn::removeAlert(const std::shared_ptr<IAlertKey>& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::Remove, key);
    if (takeFailureLocked(Operation::Remove) || !key) {
        return false;
    }
    const auto it = m_entries.find({key->name(), key->alertId()});
    if (it == m_entries.end()) {
        return false;
    }
    eraseLocked(it, AlertChangedReason::Removed);
    return true;
}

bool AlertsManagerStandIn::acknowledgeAlert(const std::shared_ptr<IAlertKey>& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::Acknowledge, key);
    if (takeFailureLocked(Operation::Acknowledge) || !key) {
        return false;
    }
    const auto it = m_entries.find({key->name(), key->alertId()});
    if (it == m_entries.end()) {
        return false;
    }
    Entry& entry = it->second;
    if (entry.data.state == RectifiedUnacknowledged) {
        eraseLocked(it, AlertChangedReason::Acknowledged);
        return true;
    }
    if (isUnacknowledgedActive(entry.data.state)) {
        entry.data.state = Acknowledged;
        entry.silenceEndsMs.reset();
        entry.escalationDueMs.reset();
        publishLocked(entry, AlertChangedReason::Acknowledged);
    }
    return true;
}

bool AlertsManagerStandIn::silenceAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::SilenceAll, nullptr);
    if (takeFailureLocked(Operation::SilenceAll)) {
        return false;
    }
    const int64_t now = nowLocked();
    for (auto& item : m_entries) {
        Entry& entry = item.second;
        if (entry.data.state == ActiveUnacknowledged &&
            (entry.data.priority == Warning || entry.data.priority == Alarm)) {
            entry.data.state = Silenced;
            entry.silenceEndsMs = now + m_silenceMs;
            publishLocked(entry, AlertChangedReason::Silenced);
        }
    }
    return true;
}

std::deque<std::shared_ptr<IAlert>> AlertsManagerStandIn::getAlerts(const std::shared_ptr<IAlertFilter>& filter)
{
    std::deque<std::shared_ptr<IAlert>> candidates;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        recordCallLocked(Operation::GetAlerts, nullptr);
        if (takeFailureLocked(Operation::GetAlerts)) {
            return {};
        }
        for (const Entry* entry : orderedLocked()) {
            candidates.push_back(entry->alert);
        }
    }
    if (!filter) {
        return candidates;
    }
    // The filter is the caller's code: asked outside the manager's lock.
    std::deque<std::shared_ptr<IAlert>> admitted;
    for (auto& alert : candidates) {
        bool allowed = false;
        try {
            allowed = filter->isAllowed(alert);
        } catch (...) {
            allowed = false;
        }
        if (allowed) {
            admitted.push_back(std::move(alert));
        }
    }
    return admitted;
}

std::shared_ptr<IAlertFilter> AlertsManagerStandIn::createFilter(int kind, int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::CreateFilter, nullptr);
    if (takeFailureLocked(Operation::CreateFilter) || kind != AlertStateFilter::kKindByState ||
        (mode != AlertStateFilter::kModeInclude && mode != AlertStateFilter::kModeExclude)) {
        return nullptr;
    }
    return std::make_shared<AlertStateFilter>(mode);
}

std::shared_ptr<IAlert> AlertsManagerStandIn::getAlert(const std::shared_ptr<IAlertKey>& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordCallLocked(Operation::GetAlert, key);
    if (takeFailureLocked(Operation::GetAlert) || !key) {
        return nullptr;
    }
    const auto it = m_entries.find({key->name(), key->alertId()});
    return it == m_entries.end() ? nullptr : it->second.alert;
}

std::shared_ptr<IAlertSystemState> AlertsManagerStandIn::getSystemState()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        recordCallLocked(Operation::GetSystemState, nullptr);
        if (takeFailureLocked(Operation::GetSystemState)) {
            return nullptr;
        }
    }
    return std::make_shared<AlertSystemState>(weak_from_this());
}

bool AlertsManagerStandIn::soundSilenced() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A warning or alarm raised during a silence sounds: the sound is on again until it too is
    // silenced, so that the navigator can silence it at once.
    const bool sounding = std::any_of(m_entries.begin(), m_entries.end(), [](const auto& item) {
        const auto& data = item.second.data;
        return data.state == ActiveUnacknowledged && (data.priority == Warning || data.priority == Alarm);
    });
    return !sounding && std::any_of(m_entries.begin(), m_entries.end(),
                                    [](const auto& item) { return item.second.data.state == Silenced; });
}

void AlertsManagerStandIn::setDispatcher(std::weak_ptr<IEventDispatcher> dispatcher)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatcher = std::move(dispatcher);
}

std::vector<AlertsManagerStandIn::Snapshot> AlertsManagerStandIn::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Snapshot> result;
    for (const Entry* entry : orderedLocked()) {
        const auto& d = entry->data;
        result.push_back({entry->alert->name(), entry->alert->key()->alertId(), d.priority, d.category, d.state,
                          d.shortText, d.title, d.description, entry->alert->raisedTime(), d.hidden});
    }
    return result;
}

void AlertsManagerStandIn::setClock(Clock clock)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clock = std::move(clock);
    }
    m_wake.notify_all();
}

void AlertsManagerStandIn::setSilenceDuration(int64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silenceMs = std::max<int64_t>(0, ms);
}

void AlertsManagerStandIn::failNext(Operation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.insert(operation);
}

void AlertsManagerStandIn::checkTimers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    processTimersLocked(nowLocked());
}

bool AlertsManagerStandIn::setHidden(const std::string& name, int alertId, bool hidden)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find({name, alertId});
    if (it == m_entries.end()) {
        return false;
    }
    if (it->second.data.hidden != hidden) {
        it->second.data.hidden = hidden;
        publishLocked(it->second, AlertChangedReason::StateChanged);
    }
    return true;
}

std::vector<AlertsManagerStandIn::Published> AlertsManagerStandIn::published() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_published;
}

bool AlertsManagerStandIn::waitUntilPublished(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_outbox.empty() && !m_publishing; });
}

std::vector<AlertsManagerStandIn::Call> AlertsManagerStandIn::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

bool AlertsManagerStandIn::raiseLocked(const Key& key, int priority, int category, const std::wstring& shortText,
                                       const std::wstring& title, const std::wstring& description,
                                       const std::optional<Escalation>& escalation,
                                       std::optional<AlertChangedReason> reasonOverride, int64_t now)
{
    StandInAlert::Data wanted;
    wanted.priority = priority;
    wanted.category = category;
    wanted.shortText = shortText;
    wanted.title = title;
    wanted.description = description;

    const auto startEscalation = [&](Entry& entry) {
        if (escalation && !entry.escalationDueMs && isUnacknowledgedActive(entry.data.state)) {
            entry.escalationDueMs = now + escalation->delayMs;
            entry.escalationKey = escalation->key;
        }
    };

    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        Entry entry;
        entry.data = wanted;
        entry.data.state = ActiveUnacknowledged;
        entry.sequence = m_nextSequence++;
        entry.alert = std::make_shared<StandInAlert>(std::make_shared<StandInAlertKey>("", key.first, key.second),
                                                     now, entry.data);
        Entry& stored = m_entries.emplace(key, std::move(entry)).first->second;
        startEscalation(stored);
        publishLocked(stored, reasonOverride.value_or(AlertChangedReason::Raised));
        return true;
    }

    Entry& entry = it->second;
    StandInAlert::Data updated = entry.data;
    updated.priority = priority;
    updated.category = category;
    updated.shortText = shortText;
    updated.title = title;
    updated.description = description;
    const bool contentChanged = !sameContent(entry.data, updated);
    bool stateChanged = false;
    if (entry.data.state == RectifiedUnacknowledged) {
        // The condition is back before anyone acknowledged its end.
        updated.state = ActiveUnacknowledged;
        stateChanged = true;
    } else if (priority > entry.data.priority && entry.data.state != ActiveUnacknowledged) {
        // A graver condition sounds again and calls again for acknowledgement.
        updated.state = ActiveUnacknowledged;
        stateChanged = true;
    }
    if (updated.state != Silenced) {
        entry.silenceEndsMs.reset();
    }
    if (!contentChanged && !stateChanged) {
        startEscalation(entry);
        return true;
    }
    entry.data = updated;
    startEscalation(entry);
    publishLocked(entry, reasonOverride.value_or(stateChanged ? AlertChangedReason::StateChanged
                                                              : AlertChangedReason::Refreshed));
    return true;
}

void AlertsManagerStandIn::eraseLocked(std::map<Key, Entry>::iterator it, AlertChangedReason reason)
{
    it->second.data.state = Normal;
    publishLocked(it->second, reason);
    m_entries.erase(it);
}

void AlertsManagerStandIn::publishLocked(Entry& entry, AlertChangedReason reason)
{
    entry.alert->setData(entry.data);
    m_outbox.push_back({static_cast<int32_t>(reason), entry.alert});
    m_published.push_back({static_cast<int32_t>(reason), entry.alert->name(), entry.alert->key()->alertId(),
                           entry.data.state, entry.data.priority});
    m_wake.notify_all();
}

void AlertsManagerStandIn::processTimersLocked(int64_t now)
{
    std::vector<std::pair<Key, std::optional<Key>>> dueEscalations;
    for (auto& [key, entry] : m_entries) {
        if (entry.data.state == Silenced && entry.silenceEndsMs && *entry.silenceEndsMs <= now) {
            entry.silenceEndsMs.reset();
            entry.data.state = ActiveUnacknowledged;
            publishLocked(entry, AlertChangedReason::StateChanged);
        }
        if (entry.escalationDueMs && *entry.escalationDueMs <= now) {
            entry.escalationDueMs.reset();
            if (isUnacknowledgedActive(entry.data.state)) {
                dueEscalations.emplace_back(key, entry.escalationKey);
            }
        }
    }
    for (const auto& [key, escalationKey] : dueEscalations) {
        const auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            continue;
        }
        const StandInAlert::Data source = it->second.data;
        const Key target = escalationKey.value_or(key);
        const int priority = escalationKey ? Alarm : std::max<int>(source.priority, Alarm);
        raiseLocked(target, priority, source.category, source.shortText, source.title, source.description,
                    std::nullopt, AlertChangedReason::Escalated, now);
    }
}

std::optional<int64_t> AlertsManagerStandIn::nextDeadlineLocked() const
{
    std::optional<int64_t> next;
    const auto consider = [&next](const std::optional<int64_t>& deadline) {
        if (deadline && (!next || *deadline < *next)) {
            next = deadline;
        }
    };
    for (const auto& item : m_entries) {
        if (item.second.data.state == Silenced) {
            consider(item.second.silenceEndsMs);
        }
        consider(item.second.escalationDueMs);
    }
    return next;
}

std::vector<const AlertsManagerStandIn::Entry*> AlertsManagerStandIn::orderedLocked() const
{
    std::vector<const Entry*> ordered;
    for (const auto& item : m_entries) {
        if (item.second.data.state != Normal) {
            ordered.push_back(&item.second);
        }
    }
    // Most dangerous first: priority, then waiting for acknowledgement, then newest.
    std::sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        if (a->data.priority != b->data.priority) {
            return a->data.priority > b->data.priority;
        }
        const bool aAcknowledged = a->data.state == Acknowledged;
        const bool bAcknowledged = b->data.state == Acknowledged;
        if (aAcknowledged != bAcknowledged) {
            return !aAcknowledged;
        }
        if (a->alert->raisedMs() != b->alert->raisedMs()) {
            return a->alert->raisedMs() > b->alert->raisedMs();
        }
        return a->sequence > b->sequence;
    });
    return ordered;
}

bool AlertsManagerStandIn::takeFailureLocked(Operation operation)
{
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return false;
    }
    m_failures.erase(it);
    return true;
}

void AlertsManagerStandIn::recordCallLocked(Operation operation, const std::shared_ptr<IAlertKey>& key)
{
    m_calls.push_back({operation, key ? key->name() : std::string(), key ? key->alertId() : 0});
}

int64_t AlertsManagerStandIn::nowLocked() const
{
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AlertsManagerStandIn::publish(const std::weak_ptr<IEventDispatcher>& weakDispatcher,
                                   const std::deque<Outgoing>& batch)
{
    const auto dispatcher = weakDispatcher.lock();
    if (!dispatcher) {
        return;
    }
    for (const auto& outgoing : batch) {
        try {
            dispatcher->sendEvent(velmora::event_dispatch::AlertChanged,
                                  std::any(AlertEventInfo{outgoing.reason, outgoing.alert}),
                                  EventIdentity::now(kSenderName));
        } catch (...) {
            // A failing dispatcher loses this event, not the manager.
        }
    }
}

void AlertsManagerStandIn::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_outbox.empty()) {
            std::deque<Outgoing> batch;
            batch.swap(m_outbox);
            m_publishing = true;
            const auto weakDispatcher = m_dispatcher;
            lock.unlock();
            publish(weakDispatcher, batch);
            batch.clear();
            lock.lock();
            m_publishing = false;
            m_idle.notify_all();
            continue;
        }
        if (m_stopping) {
            return;
        }
        processTimersLocked(nowLocked());
        if (!m_outbox.empty()) {
            continue;
        }
        if (const auto deadline = nextDeadlineLocked()) {
            // Waits at most a second, so a clock that jumps is noticed soon.
            const int64_t waitMs = std::clamp<int64_t>(*deadline - nowLocked(), 1, 1000);
            m_wake.wait_for(lock, std::chrono::milliseconds(waitMs));
        } else {
            m_wake.wait(lock);
        }
    }
}

} // namespace platform
