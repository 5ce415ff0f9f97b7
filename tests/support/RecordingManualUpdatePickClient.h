#pragma once

#include <vector>

#include "Clients/IManualUpdatePickClient.h"
#include "sdk/ManualUpdateRecords.h"

namespace ecs_test {

// Stands in for the manual-update history tree: records each list of objects it is handed.
class RecordingManualUpdatePickClient : public velmora::ecs::IManualUpdatePickClient {
public:
    bool setObjects(const std::vector<MU::MasterObject>& objects) override
    {
        calls.push_back(objects);
        return answer;
    }

    bool answer = true;
    std::vector<std::vector<MU::MasterObject>> calls;
};

} // namespace ecs_test
