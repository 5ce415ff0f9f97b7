#pragma once

#include <memory>

#include "Clients/IVoyageProcessorClient.h"
#include "ScriptedVoyageParameters.h"
#include "routes/RouteRecords.h"

namespace ecs_test {

// The voyage processor as its callers see it, with the voyage the test scripts. GUI thread.
class ScriptedVoyageProcessorClient : public velmora::ecs::IVoyageProcessorClient {
public:
    bool isVoyageActivated() const override { return active; }
    std::shared_ptr<::Route> getVoyage() const override { return route; }
    std::shared_ptr<IVoyageParameters> lastVoyageParameters() const override { return parameters; }

    bool active = true;
    std::shared_ptr<::Route> route;
    std::shared_ptr<ScriptedVoyageParameters> parameters = std::make_shared<ScriptedVoyageParameters>();
};

} // namespace ecs_test
