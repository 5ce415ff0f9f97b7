#pragma once

#include <utility>
#include <vector>

#include "Clients/ISensorsListClient.h"

namespace ecs_test {

// A sensor list as a test sets it, recording every switch asked of it.
class RecordingSensorsListClient : public velmora::ecs::ISensorsListClient {
public:
    const std::vector<velmora::sensors::SensorConfig>& getSensors() const override { return sensors; }
    void setSensorActive(int index, bool active) override { switched.emplace_back(index, active); }

    std::vector<velmora::sensors::SensorConfig> sensors;
    std::vector<std::pair<int, bool>> switched;
};

} // namespace ecs_test
