#pragma once

#include <any>

#include "event_dispatch/EventIdentity.h"

namespace velmora::event_dispatch {

class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual void onEvent(int id, const EventIdentity& sender, const std::any& payload) = 0;
    virtual std::any getSynchronizationContext() const = 0;
    virtual bool isEventAcceptable(int id) const = 0;
};

} // namespace velmora::event_dispatch
