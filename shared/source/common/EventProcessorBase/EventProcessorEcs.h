/*
 * Adds a fixed choice of accepted event ids to the base processor.
 */
#pragma once

#include "EventProcessorBase/EventProcessorBase.h"

namespace velmora::ecs {

class EventProcessorEcs : public EventProcessorBase {
public:
    bool isEventAcceptable(int id) const override;
};

} // namespace velmora::ecs
