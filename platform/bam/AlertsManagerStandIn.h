#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bam/IAlertsManager.h"
#include "bam/StandInAlert.h"
#include "event_dispatch/IEventDispatcher.h"

namespace platform {

// The alert manager on a small scale, with the state machine of bridge alert management:
//
//   raise            new -> 5 active-unacknowledged; 3 -> 5 (the condition is back);
//                    a raised alert keeps its state, raise time and acknowledgement, and a
//                    changed priority, category or text refreshes it, except that a higher
//                    priority calls again for acknowledgement (2 or 4 -> 5)
//   rectify          5 -> 3, 4 -> 3, 2 -> gone, 3 stays; a caution is gone at once
//   acknowledge      5 -> 2, 4 -> 2, 3 -> gone
//   silenceAll       warnings and alarms in 5 -> 4; back to 5 when still unacknowledged after
//                    the silence duration
//   escalation       an alert still unacknowledged when its escalation time runs out raises the
//                    escalation key's alert as an alarm with the same texts
//   remove           gone at once
//
// Alerts are keyed by (name, id). Every change is published as event 11 (AlertEventInfo)
// through the dispatcher, from the manager's own thread and never inside the call that made
// it. The manager's lock is never held while a filter, the clock's owner or the dispatcher
// is called, so callers may hold their own locks across any call.
class AlertsManagerStandIn : public velmora::bam::IAlertsManager,
                             public std::enable_shared_from_this<AlertsManagerStandIn> {
public:
    using Clock = std::function<int64_t()>; // ms since the epoch

    enum class Operation {
        CreateAlertKey,
        Raise,
        RaiseWithEscalation,
        Rectify,
        Remove,
        Acknowledge,
        SilenceAll,
        GetAlerts,
        CreateFilter,
        GetAlert,
        GetSystemState
    };

    // One alert as the test sees it.
    struct Snapshot {
        std::string name;
        int alertId = 0;
        int priority = 0;
        int category = 0;
        int state = 0;
        std::wstring shortText;
        std::wstring title;
        std::wstring description;
        int64_t raisedTime = 0; // s since the epoch
        bool hidden = false;
    };

    // One published change, recorded when the change was made.
    struct Published {
        int32_t reason = 0;
        std::string name;
        int alertId = 0;
        int state = 0;    // the alert's state right after the change
        int priority = 0; // the alert's priority right after the change
    };

    struct Call {
        Operation operation;
        std::string name; // the key's, empty without a key
        int alertId = 0;
    };

    static constexpr int64_t kDefaultSilenceMs = 30000;
    static constexpr const char* kSenderName = "bam";

    explicit AlertsManagerStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher = {});
    ~AlertsManagerStandIn() override;

    AlertsManagerStandIn(const AlertsManagerStandIn&) = delete;
    AlertsManagerStandIn& operator=(const AlertsManagerStandIn&) = delete;

    // IAlertsManager
    std::shared_ptr<velmora::bam::IAlertKey> createAlertKey(const std::string& source, const std::string& name,
                                                            int alertId) override;
    bool raiseAlert(const std::shared_ptr<velmora::bam::IAlertKey>& key, int priority, int category,
                    const std::wstring& shortText, const std::wstring& title,
                    const std::wstring& description) override;
    bool raiseAlertWithEscalation(const std::shared_ptr<velmora::bam::IAlertKey>& key, int priority, int category,
                                  const std::wstring& shortText, const std::wstring& title,
                                  const std::wstring& description, int reserved, int64_t escalationMs,
                                  const std::shared_ptr<velmora::bam::IAlertKey>& escalationKey) override;
    bool rectifyAlert(const std::shared_ptr<velmora::bam::IAlertKey>& key) override;
    bool removeAlert(const std::shared_ptr<velmora::bam::IAlertKey>& key) override;
    bool acknowledgeAlert(const std::shared_ptr<velmora::bam::IAlertKey>& key) override;
    bool silenceAll() override;
    std::deque<std::shared_ptr<velmora::bam::IAlert>>
    getAlerts(const std::shared_ptr<velmora::bam::IAlertFilter>& filter) override;
    std::shared_ptr<velmora::bam::IAlertFilter> createFilter(int kind, int mode) override;
    std::shared_ptr<velmora::bam::IAlert> getAlert(const std::shared_ptr<velmora::bam::IAlertKey>& key) override;
    std::shared_ptr<velmora::bam::IAlertSystemState> getSystemState() override;

    // True while an alert is silenced and no warning or alarm that silenceAll would silence
    // sounds: what the system state reports.
    bool soundSilenced() const;

    void setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher);

    // Test control.
    std::vector<Snapshot> snapshot() const;              // in getAlerts order
    void setClock(Clock clock);                           // empty: the system clock
    void setSilenceDuration(int64_t ms);
    void failNext(Operation operation);                   // the next such call fails, changing nothing
    void checkTimers();                                   // silence expiry and escalation at the clock's now
    bool setHidden(const std::string& name, int alertId, bool hidden);
    std::vector<Published> published() const;            // every change, in order
    bool waitUntilPublished(int timeoutMs);               // all changes handed to the dispatcher
    std::vector<Call> calls() const;

private:
    using Key = std::pair<std::string, int>;

    struct Entry {
        std::shared_ptr<StandInAlert> alert;
        StandInAlert::Data data;
        uint64_t sequence = 0;
        std::optional<int64_t> silenceEndsMs;
        std::optional<int64_t> escalationDueMs;
        std::optional<Key> escalationKey; // empty: the alert escalates itself
    };

    struct Outgoing {
        int32_t reason = 0;
        std::shared_ptr<StandInAlert> alert;
    };

    struct Escalation {
        int64_t delayMs = 0;
        std::optional<Key> key;
    };

    bool raiseLocked(const Key& key, int priority, int category, const std::wstring& shortText,
                     const std::wstring& title, const std::wstring& description,
                     const std::optional<Escalation>& escalation,
                     std::optional<velmora::bam::AlertChangedReason> reasonOverride, int64_t now);
    void eraseLocked(std::map<Key, Entry>::iterator it, velmora::bam::AlertChangedReason reason);
    void publishLocked(Entry& entry, velmora::bam::AlertChangedReason reason);
    void processTimersLocked(int64_t now);
    std::optional<int64_t> nextDeadlineLocked() const;
    std::vector<const Entry*> orderedLocked() const;
    bool takeFailureLocked(Operation operation);
    void recordCallLocked(Operation operation, const std::shared_ptr<velmora::bam::IAlertKey>& key);
    int64_t nowLocked() const;
    static void publish(const std::weak_ptr<velmora::event_dispatch::IEventDispatcher>& dispatcher,
                        const std::deque<Outgoing>& batch);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
    Clock m_clock;
    int64_t m_silenceMs = kDefaultSilenceMs;
    std::map<Key, Entry> m_entries;
    uint64_t m_nextSequence = 1;
    std::multiset<Operation> m_failures;
    std::deque<Outgoing> m_outbox;
    bool m_publishing = false;
    std::vector<Published> m_published;
    std::vector<Call> m_calls;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace platform
