#pragma once

#include "event_dispatch/payloads/RendezvousInfo.h"
#include "sdk/ILayer.h"

namespace velmora::vlm_sdk {

// Layer 15: AIS rendezvous information.
class IRendezvousLayer : public ILayer {
public:
    virtual void setRendezvousInfo(const RendezvousInfo& info) = 0;
};

} // namespace velmora::vlm_sdk
