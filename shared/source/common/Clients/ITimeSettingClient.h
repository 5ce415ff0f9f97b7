#pragma once

#include <memory>

namespace velmora::sensors {
struct GnssDatetime;
}

namespace velmora::ecs {

// What the sensor processing asks of the time-settings page model: the latest GNSS time.
// Called on the dispatcher's thread.
class ITimeSettingClient {
public:
    virtual ~ITimeSettingClient() = default;
    virtual void setGnssTime(std::shared_ptr<sensors::GnssDatetime> time) = 0;
};

} // namespace velmora::ecs
