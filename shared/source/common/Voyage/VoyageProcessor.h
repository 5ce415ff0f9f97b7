#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

#include "Clients/IVoyageProcessorClient.h"
#include "event_dispatch/payloads/StartVoyageResult.h"
#include "routes/RouteRecords.h"
#include "sdk/IVoyageParameters.h"
#include "sdk/VoyagePredictParameters.h"

namespace velmora::bam {
class IAlertsManager;
class IAlertKey;
} // namespace velmora::bam

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

Q_DECLARE_METATYPE(IVoyageParametersSP)

namespace velmora::ecs::voyage {

// Starts, restarts and stops the chart engine's monitoring of a route and follows it. The
// engine is handed the processor's own deep copy of the route; its answers come back only as
// dispatcher events 36 (activation result) and 37 (deactivated). The active route's uid is kept
// in the common data, so that the voyage is resumed after a restart of the console. While a
// voyage is active, a one-second poll reads the engine's voyage state, passes it on to the
// displays and turns it into the route alerts.
//
// Threads: everything runs on the GUI thread. The engine requests run on the global pool and
// touch nothing of the processor; events 36 and 37, delivered on the dispatcher's thread, are
// handed over to the GUI thread in their order of arrival. Timers come from the time source.
class VoyageProcessor : public QObject, public IVoyageProcessorClient {
    Q_OBJECT
    Q_PROPERTY(bool isVoyageActivated READ isVoyageActivated WRITE setIsVoyageActivated NOTIFY isVoyageActivatedChanged)
    Q_PROPERTY(bool isVoyageStatusProcessing READ isVoyageStatusProcessing WRITE setIsVoyageStatusProcessing NOTIFY
                   isVoyageStatusProcessingChanged)
public:
    static const std::string kTurnAlertMnemonic;
    static const std::string kTwolAlertMnemonic;
    static const std::string kXTDErrorMnemonic;
    static const std::string kXTDPredictErrorMnemonic;
    static const QString kActiveEventMarkMnemonic;
    // The prefix under which the monitoring raises the event-mark alerts.
    static const QString kActiveVoyageEventMnemonic;

    // How long an engine request may go unanswered before the processor stops waiting.
    static constexpr int kRequestTimeoutMs = 30000;
    static constexpr int kTrackingIntervalMs = 1000;
    static constexpr int kActivationAttempts = 3;
    static constexpr int kMessageSeconds = 15;

    explicit VoyageProcessor(QObject* parent = nullptr);
    VoyageProcessor(utils::TimeSource& time, QObject* parent);
    ~VoyageProcessor() override;

    void initialize();
    // Timers made from now on come from `time` (tests); the running ones are left alone.
    void setTimeSource(utils::TimeSource& time);

    bool activateVoyage(std::shared_ptr<Route> route, unsigned int startWaypoint);
    bool deactivateVoyage();
    void restartVoyage(unsigned int waypoint);
    // Events 36 and 37; any thread.
    void onVoyageActivated(StartVoyageResult result);
    void onVoyageDeactivated();

    // IVoyageProcessorClient
    bool isVoyageActivated() const override { return m_activated; }
    std::shared_ptr<Route> getVoyage() const override { return m_voyage; }
    IVoyageParametersSP lastVoyageParameters() const override { return m_lastParameters; }

    bool isVoyageStatusProcessing() const { return m_statusProcessing; }
    void startTrackingVoyage();
    void stopTrackingVoyage();
    std::shared_ptr<VoyagePredictParameters> getPredictParameters();
    bool findEventMark(unsigned int index, RouteEventMark& mark) const;

    void clearAlerts();
    void processXTDErrorAlerts(const IVoyageParametersSP& parameters);
    void processTurningAlerts(const IVoyageParametersSP& parameters);
    void processActiveEventMarks(const IVoyageParametersSP& parameters);

    // Position accuracy in metres for a CATZOC category (1 A1 .. 6 U) and the manual setting.
    static double positionAccuracy(int category, bool useManual, double manualValue);
    // The user-facing text of an activation result; empty for codes outside 0..14.
    static QString resultText(int code);

    // For tests: whether a start-up retry or the tracking poll is waiting.
    bool isTimerRunning() const;
    int activationAttempts() const { return m_activationAttempts; }

public slots:
    void activateRouteOnStart();
    void trackVoyage();
    void setIsVoyageActivated(bool activated);
    void setIsVoyageStatusProcessing(bool processing);

signals:
    void isVoyageActivatedChanged(bool activated);
    void isVoyageStatusProcessingChanged();
    void voyageParametersChanged(IVoyageParametersSP parameters);

private:
    void handleVoyageActivated(int result);
    void handleVoyageDeactivated();
    void endVoyageAlerts();
    void writeActivatedRouteId(const QString& uid);
    void retryActivation(const QString& id);
    // Processing starts waiting for an engine answer, which the time-out bounds.
    void beginRequest();
    void onRequestTimeout();
    std::shared_ptr<bam::IAlertKey> createKey(const std::string& name, int alertId) const;

    utils::TimeSource* m_time;
    std::weak_ptr<bam::IAlertsManager> m_alertsManager;
    std::shared_ptr<Route> m_voyage;
    bool m_activated = false;
    bool m_statusProcessing = false;
    std::shared_ptr<bam::IAlertKey> m_turnAlertKey;
    std::shared_ptr<bam::IAlertKey> m_twolAlertKey;
    std::shared_ptr<bam::IAlertKey> m_xtdErrorKey;
    std::shared_ptr<bam::IAlertKey> m_xtdPredictKey;
    IVoyageParametersSP m_lastParameters;
    // First the start-up retry, later the tracking poll; both repeat every second.
    std::unique_ptr<utils::Timer> m_timer;
    std::unique_ptr<utils::Timer> m_requestTimer;
    int m_timeToTurn = 300;
    bool m_turnIsWarning = true;
    int m_deviationTime = 300;
    int m_activationAttempts = kActivationAttempts;
    bool m_restarting = false;
    std::unordered_map<unsigned int, std::shared_ptr<bam::IAlertKey>> m_eventMarkKeys;
    bool m_useManualCatzoc = false;
    double m_manualCatzocValue = 1000.0;
    QList<QFuture<void>> m_tasks;
};

} // namespace velmora::ecs::voyage
