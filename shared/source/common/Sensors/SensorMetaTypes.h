#pragma once

// The sensor records that travel through queued signals between the dispatcher's thread and
// the GUI thread.

#include <QMetaType>

#include <memory>

#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "sensors/SensorRecords.h"

Q_DECLARE_METATYPE(velmora::sensors::SensorDataEvent)
Q_DECLARE_METATYPE(velmora::sensors::SwitchSensor)
Q_DECLARE_METATYPE(velmora::sensors::SensorConfig)
Q_DECLARE_METATYPE(velmora::sensors::SensorStatusEvent)
Q_DECLARE_METATYPE(std::shared_ptr<velmora::sensors::GnssDatumData>)

namespace velmora::ecs::sensorsProc {

// Registers the records above under the names the signals use; safe to call repeatedly.
inline void registerSensorMetaTypes()
{
    qRegisterMetaType<sensors::SensorDataEvent>("sensors::SensorDataEvent");
    qRegisterMetaType<sensors::SensorDataEvent>("velmora::sensors::SensorDataEvent");
    qRegisterMetaType<sensors::SwitchSensor>("sensors::SwitchSensor");
    qRegisterMetaType<sensors::SwitchSensor>("velmora::sensors::SwitchSensor");
    qRegisterMetaType<sensors::SensorConfig>("sensors::SensorConfig");
    qRegisterMetaType<sensors::SensorConfig>("velmora::sensors::SensorConfig");
    qRegisterMetaType<sensors::SensorStatusEvent>("sensors::SensorStatusEvent");
    qRegisterMetaType<sensors::SensorStatusEvent>("velmora::sensors::SensorStatusEvent");
    qRegisterMetaType<std::shared_ptr<sensors::GnssDatumData>>("std::shared_ptr<sensors::GnssDatumData>");
    qRegisterMetaType<std::shared_ptr<sensors::GnssDatumData>>("std::shared_ptr<velmora::sensors::GnssDatumData>");
    qRegisterMetaType<sensors::GnssModeIndicator>("sensors::GnssModeIndicator");
    qRegisterMetaType<sensors::GnssModeIndicator>("velmora::sensors::GnssModeIndicator");
}

} // namespace velmora::ecs::sensorsProc
