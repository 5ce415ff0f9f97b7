#pragma once

#include <QGeoCoordinate>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Clients/ITargetsClient.h"

class ITarget;
class ISdkManager;
class IAisManager;
struct ClickedPosInfo;
class IRadarPlugin;

namespace velmora::bam {
class IAlertKey;
class IAlertsManager;
} // namespace velmora::bam

namespace velmora::ecs {
class App;
}

namespace velmora::ecs::vessel {

// The one selected target of the console, whichever kind it is (AIS, ARPA or DSC radio
// station), kept consistent with its source; AIS activation, past-track resets and radar
// tracker requests; and the worker "Targets proc", which every two seconds drops a selection
// whose target vanished, raises and withdraws the lost alerts of aids to navigation and
// SART-type transmitters, and feeds the target capacity alerts.
//
// Threads: everything but the worker runs on the GUI thread. The worker holds the component's
// mutex for a whole cycle; the selection has a small mutex of its own, so that the GUI thread
// never waits for a cycle. Lock order: the component's mutex before the distress handler's.
class Targets : public QObject, public ITargetsClient {
    Q_OBJECT
public:
    class TargetCapacityAlerts;

    static constexpr int kCycleMs = 2000;

    explicit Targets(QObject* parent = nullptr);
    ~Targets() override;

    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;

    void selectTarget(std::shared_ptr<ITarget> target);
    std::shared_ptr<ITarget> getSelectedTarget() const override;
    bool clearSelection();

    // Radius in nautical miles about the clicked position.
    bool aquireTrackerTarget(const QGeoCoordinate& position, double radius);
    bool cancelTrackerTarget(const QGeoCoordinate& position, double radius);

    Q_INVOKABLE void setTargetActive(int foid, bool active);
    Q_INVOKABLE int isTargetSelected() const;
    Q_INVOKABLE bool resetTargetsPastTrack();

    // Starts a worker cycle now instead of at the end of the period, for whoever needs a prompt
    // check; answers the number that cyclesDone reaches when that cycle has finished.
    uint64_t processNow();
    uint64_t cyclesDone() const { return m_cyclesDone.load(); }

signals:
    void targetSelected(int type, int foid);
    void setAISActivateVisible(bool activate, int x, int y, int foid, bool visible);

private:
    void selectTargetInt(const std::shared_ptr<ITarget>& target);
    void emptySelection();
    bool onAISClicked(bool selected);
    bool onArpaClicked(bool selected);
    // Marks the selected AIS or ARPA target on the engine's manager that managerOf gives and
    // shows its information; missing is the log line for an absent manager.
    template <typename ManagerOf>
    bool markSelectedTarget(ManagerOf managerOf, const char* missing, bool selected);
    bool onUSWClicked(bool selected);
    bool createTrackerData(const QGeoCoordinate& position, double radius, ClickedPosInfo& info) const;
    using TrackerOrder = bool (IRadarPlugin::*)(int radarId, const ClickedPosInfo& where);
    // Sends the tracker an acquire or cancel for the clicked position.
    bool orderTracker(const QGeoCoordinate& position, double radius, TrackerOrder order);
    void asyncProcessTargets();
    // One cycle's work; true when it emptied the selection.
    bool processCycle();
    bool checkSelection(ISdkManager& sdk, IAisManager& ais);
    void raiseLostAlert(const ITarget& target, bam::IAlertsManager& alerts, bool atonAlert, bool sartAlert,
                        double alertDistance);

    // The owner, captured on construction: the worker must not ask for the instance, which a
    // release may already have dropped.
    App* const m_app;
    std::unique_ptr<TargetCapacityAlerts> m_capacityAlerts;
    // Written on the GUI thread, read and emptied by the worker.
    mutable std::mutex m_selectionMutex;
    std::shared_ptr<ITarget> m_selectedTarget;
    std::mutex m_mutex;
    std::thread m_worker;
    std::condition_variable m_condition;
    std::atomic<bool> m_running{true};
    bool m_cycleRequested = false; // under m_mutex
    std::atomic<uint64_t> m_cyclesDone{0};
    // Only the worker touches it, inside its cycle.
    std::map<int, std::shared_ptr<bam::IAlertKey>> m_lostAlerts;
};

} // namespace velmora::ecs::vessel
