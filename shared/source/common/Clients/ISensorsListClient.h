#pragma once

#include <vector>

#include "sensors/SensorConfig.h"

namespace velmora::ecs {

// What the device watcher asks of the sensor list model: the sensors as the model last read
// them from the sensor manager. Its owner connects the model's sensorsListChanged and
// sensorSwithed to ExternalDevices::checkSensors.
class ISensorsListClient {
public:
    virtual ~ISensorsListClient() = default;
    virtual const std::vector<sensors::SensorConfig>& getSensors() const = 0;
};

} // namespace velmora::ecs
