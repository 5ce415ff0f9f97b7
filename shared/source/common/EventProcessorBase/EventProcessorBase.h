#pragma once

#include <any>

#include "event_dispatch/EventIdentity.h"

namespace velmora::ecs {

// Unpacks each dispatcher event by the type expected for its id and calls the receiving
// component or GUI model at once, on the calling thread. Keeps no state: receivers are looked
// up through App for every event.
class EventProcessorBase {
public:
    virtual ~EventProcessorBase() = default;
    virtual void ProcessEvent(int id, const event_dispatch::EventIdentity& sender, const std::any& payload);
    virtual bool isEventAcceptable(int id) const = 0;
};

} // namespace velmora::ecs
