#pragma once

#include <vector>

#include "sensors/SensorConfig.h"
#include "sensors/SensorType.h"

namespace velmora::ecs {

// What other components ask of the sensor list model: the sensors as the model last read them
// from the sensor manager, and switching one of them on or off.
class ISensorsListClient {
public:
    virtual ~ISensorsListClient() = default;
    virtual const std::vector<sensors::SensorConfig>& getSensors() const = 0;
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
    // Switches the sensor of that row on or off in the sensor manager; a refusal changes nothing.
    virtual void setSensorActive(int index, bool active) = 0;
};

} // namespace velmora::ecs
