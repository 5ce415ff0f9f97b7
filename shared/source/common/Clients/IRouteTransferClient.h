#pragma once

namespace velmora::sensors {
struct SensorDataEvent;
}

namespace velmora::ecs {

// What the sensor processing asks of the route-transfer model: a received RRT sentence
// (data type 22), handed on whole. Called on the dispatcher's thread.
class IRouteTransferClient {
public:
    virtual ~IRouteTransferClient() = default;
    virtual void readRrtSentention(const sensors::SensorDataEvent& event) = 0;
};

} // namespace velmora::ecs
