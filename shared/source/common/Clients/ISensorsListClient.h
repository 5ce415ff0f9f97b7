#pragma once

#include <vector>

#include "sensors/SensorConfig.h"
#include "sensors/SensorType.h"

namespace velmora::ecs {

// What the device watcher asks of the sensor list model: the sensors as the model last read
// them from the sensor manager. Its owner connects the model's sensorsListChanged and
// sensorSwithed to ExternalDevices::checkSensors, and sensorsListChanged to
// ObservationModel::rereadAvaliableDevices.
class ISensorsListClient {
public:
    virtual ~ISensorsListClient() = default;
    virtual const std::vector<sensors::SensorConfig>& getSensors() const = 0;
    virtual void setSensorActive(int index, bool active) = 0;
    // Copies of the sensors of that type, in the list's order.
    virtual std::vector<sensors::SensorConfig> getSpecificSensors(sensors::SensorType type) const
    {
        std::vector<sensors::SensorConfig> specific;
        for (const sensors::SensorConfig& sensor : getSensors()) {
            if (sensor.type == type) {
                specific.push_back(sensor);
            }
        }
        return specific;
    }
};

} // namespace velmora::ecs
