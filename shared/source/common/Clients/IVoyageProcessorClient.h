#pragma once

#include <memory>

struct Route;
class IVoyageParameters;

namespace velmora::ecs {

// What the components ask of the voyage processor: whether a route is being monitored, the
// processor's own copy of that route, and the last voyage parameters of the chart engine's
// route manager (empty before the first). GUI thread.
class IVoyageProcessorClient {
public:
    virtual ~IVoyageProcessorClient() = default;
    virtual bool isVoyageActivated() const = 0;
    virtual std::shared_ptr<::Route> getVoyage() const = 0;
    virtual std::shared_ptr<IVoyageParameters> lastVoyageParameters() const = 0;
};

} // namespace velmora::ecs
