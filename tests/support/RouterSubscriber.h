#pragma once

#include <any>
#include <functional>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "event_dispatch/IEventHandler.h"

namespace ecs_test {

// The module's event router subscribed to the dispatcher stand-in, as the plug-in subscribes.
class RouterSubscriber : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        if (handed) {
            handed(id, payload);
        }
        router.ProcessEvent(id, sender, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int id) const override { return router.isEventAcceptable(id); }
    velmora::ecs::EventProcessorEcs router;
    // Called on the dispatcher's thread as each event reaches the router, before it is handled;
    // set before the subscription.
    std::function<void(int id, const std::any& payload)> handed;
};

} // namespace ecs_test
