#pragma once

#include <vector>

#include "Clients/IObjectInfoClient.h"
#include "sdk/ObjectInfoRecords.h"

namespace ecs_test {

// Stands in for the object-information tree: records each record it is handed.
class RecordingObjectInfoClient : public velmora::ecs::IObjectInfoClient {
public:
    void setObjectInfo(const ObjectInspectorInfo& info) override { infos.push_back(info); }

    std::vector<ObjectInspectorInfo> infos;
};

} // namespace ecs_test
