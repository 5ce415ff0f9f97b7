#pragma once

#include <memory>

#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "FakeSensorManager.h"

namespace ecs_test {

// The other modules as the application sees them, for the life of one test: the chart engine
// and the dispatcher stand-ins and a sensor manager with a list of sensors.
class AppModules {
public:
    AppModules()
        : dispatcher(std::make_shared<platform::DispatcherStandIn>())
        , sdk(std::make_shared<platform::SdkWrapperStandIn>(dispatcher))
        , sensors(std::make_shared<FakeSensorManager>())
    {
        App()->setEventDispatcher(dispatcher);
        App()->setSdkManager(sdk->getSdkManager());
        App()->setSensorManager(sensors);
    }
    ~AppModules()
    {
        App()->setEventDispatcher({});
        App()->setSdkManager({});
        App()->setSensorManager({});
    }
    static velmora::ecs::App* App() { return velmora::ecs::App::GetInstance(); }

    // The chart-engine calls recorded so far that begin with `prefix`.
    std::vector<std::string> calls(const std::string& prefix) const
    {
        return sdk->callLog()->entriesStartingWith(prefix);
    }

    std::shared_ptr<platform::DispatcherStandIn> dispatcher;
    std::shared_ptr<platform::SdkWrapperStandIn> sdk;
    std::shared_ptr<FakeSensorManager> sensors;
};

} // namespace ecs_test
