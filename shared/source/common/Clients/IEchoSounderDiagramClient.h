#pragma once

#include "sensors/SensorType.h"

namespace velmora::ecs {

// What the sensor processing hands the echo-sounder diagram model: the depth points, the water
// temperature, whether an echo sounder is active, and a sensor deleted or reconfigured. Any
// thread.
class IEchoSounderDiagramClient {
public:
    virtual ~IEchoSounderDiagramClient() = default;
    virtual void addDbtPoint(double metres, double feet, double fathoms) = 0;
    virtual void addDptPoint(double depth, double offset, double maxRange) = 0;
    virtual void setTemperature(double value) = 0;
    virtual void setIsActiveEcho(bool value) = 0;
    virtual void onSensorDeleted(sensors::SensorType type) = 0;
};

} // namespace velmora::ecs
