#pragma once

#include <any>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "event_dispatch/IEventHandler.h"

namespace ecs_test {

// The module's event router subscribed to the dispatcher stand-in, as the plug-in subscribes.
class RouterSubscriber : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        router.ProcessEvent(id, sender, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int id) const override { return router.isEventAcceptable(id); }
    velmora::ecs::EventProcessorEcs router;
};

} // namespace ecs_test
