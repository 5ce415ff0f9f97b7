#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Sensors/SensorMetaTypes.h"

namespace velmora::bam {
class IAlertKey;
}

namespace velmora::ecs::settings {
class VesselSettings;
}

namespace velmora::ecs::sensorsProc {

// The module's single receiver of sensor data. The event router hands it each datum (14),
// source switch (13), configuration change (20) and master availability (66) on the
// dispatcher's thread; it filters data for a slave console, re-emits every datum to the GUI
// listeners and applies it by data type to the own ship, the chart engine's target managers
// and the later-built receivers through their clients.
//
// Threads: the event entry points run on the dispatcher's thread, setNoDataFromMaster on the
// master/slave handler's, getDataFromMasetrAvaliable and initialize on the GUI thread. The
// master marks, the role flag and the HDOP key are shared by them and kept under m_mutex,
// which is never held while emitting or calling out.
class Sensors : public QObject {
    Q_OBJECT
public:
    using DataFromMaster = std::unordered_map<sensors::SensorDatatype, bool>;

    explicit Sensors(QObject* parent = nullptr);
    ~Sensors() override;

    bool initialize();

    void setData(const sensors::SensorDataEvent& event);
    void setSensorSwitched(const sensors::SwitchSensor& switchInfo);
    void setSensorConfigChanged(const sensors::SensorConfig& config);
    void setDataFromMasterAvaliable(sensors::SensorDatatype dataType, bool available);
    void setNoDataFromMaster();
    DataFromMaster getDataFromMasetrAvaliable() const;

    // True when a datum of this type from this origin may be used on a slave console.
    bool filterData(bool fromMaster, sensors::SensorDatatype dataType) const;
    static bool isCRCValid(const sensors::SensorDataEvent& event);

    bool isMaster() const;

public slots:
    // Follows the master/slave handler's isMasterChanged.
    void setIsMaster(bool isMaster);

signals:
    void sensorDataReceived(velmora::sensors::SensorDataEvent event);
    void sensorConfigChanged(velmora::sensors::SensorConfig config);
    void sensorSwitched(velmora::sensors::SwitchSensor switchInfo);
    void dataFromMasterAvaliableChanged();

private:
    bool filterLocked(bool fromMaster, sensors::SensorDatatype dataType) const;
    void apply(const sensors::SensorDataEvent& event);
    void processHdop(float hdop);
    // CURRENT_ECHOSOUNDER := the id, when it differs; "" when the sounder is lost.
    void followCurrentEchoSounder(const QString& sensorId);
    // Sets the values of a data type that lost its source to "no value" (codes up to 21).
    void resetDataType(sensors::SensorDatatype dataType);

    mutable std::mutex m_mutex;
    bool m_isMaster = false;
    DataFromMaster m_dataFromMaster;
    std::shared_ptr<bam::IAlertKey> m_hdopAlertKey;
    // Taken at initialize on the GUI thread, read for every RMS datum on the dispatcher's.
    std::atomic<settings::VesselSettings*> m_vesselSettings{nullptr};
};

} // namespace velmora::ecs::sensorsProc
