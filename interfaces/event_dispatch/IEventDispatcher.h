#pragma once

#include <any>
#include <memory>

#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/IEventHandler.h"
#include "host/IBaseInterface.h"

namespace velmora::event_dispatch {

class IEventDispatcher : public IBaseInterface {
public:
    // Keeps only a weak reference to the handler.
    virtual void subscribe(std::weak_ptr<IEventHandler> handler, int priority) = 0;
    // Returns at once; delivery happens later on the dispatcher's own thread.
    virtual void sendEvent(int id, std::any payload, EventIdentity sender) = 0;
};

} // namespace velmora::event_dispatch
