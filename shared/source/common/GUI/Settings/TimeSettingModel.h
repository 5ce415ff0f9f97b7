#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Clients/ITimeSettingClient.h"

class QProcess;

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

// The time part of the units page: the time zones, the system zone and its change, the time
// last received from the GNSS, and the system clock set from it, on request or by itself when
// the clocks are more than 5 s apart. The maintenance tool does both changes under sudo.
class TimeSettingModel : public QObject, public ITimeSettingClient {
    Q_OBJECT

public:
    explicit TimeSettingModel(QObject* parent = nullptr);

    // Where "now" comes from; tests give a manual clock. Not owned; null for the system's.
    void setClock(utils::TimeSource* clock) { m_clock.store(clock); }
    // Forgets the last synchronisation attempt, which all models share.
    static void resetLastAttempt() { s_lastAttempt.store(0); }

    Q_INVOKABLE QStringList timeZoneIds() const;
    Q_INVOKABLE QString getCurrentTimeZone() const;
    Q_INVOKABLE QString getCurrentTimeZoneDescription() const;
    Q_INVOKABLE QString getTimeZoneDescription(QString timeZone) const;
    Q_INVOKABLE bool changeTimeZone(QString timeZone);
    Q_INVOKABLE QString getGnssTime() const;
    Q_INVOKABLE bool synchronizeGNSSTime();
    Q_INVOKABLE bool isSyncGnssTime5secsDiff() const;
    Q_INVOKABLE void setSyncGnssTime5secsDiff(bool sync);
    Q_INVOKABLE bool initialize();

    // On the thread that delivers sensor data.
    void setGnssTime(std::shared_ptr<sensors::GnssDatetime> time) override;

signals:
    void timeZoneChangedSignal(bool success);

private:
    QDateTime now() const;
    std::shared_ptr<sensors::GnssDatetime> gnssTime() const;

    mutable std::mutex m_gnssMutex;
    std::shared_ptr<sensors::GnssDatetime> m_gnssTime;
    QProcess* m_process = nullptr;
    std::atomic<utils::TimeSource*> m_clock{nullptr};
    // The option as last stored, for the sensor thread, which must not read the settings map.
    std::atomic<bool> m_syncOption{false};

    // Seconds since the epoch of the last attempt to set the clock; 0 = never.
    static std::atomic<int64_t> s_lastAttempt;
};

} // namespace velmora::ecs::gui
