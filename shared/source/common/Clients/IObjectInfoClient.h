#pragma once

struct ObjectInspectorInfo;

namespace velmora::ecs {

// What the chart's object inspector hands to the object-information tree. GUI thread.
class IObjectInfoClient {
public:
    virtual ~IObjectInfoClient() = default;
    virtual void setObjectInfo(const ObjectInspectorInfo& info) = 0;
};

} // namespace velmora::ecs
