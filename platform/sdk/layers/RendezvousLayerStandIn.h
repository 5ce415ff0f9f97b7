/*
 * Declares the layer that holds one rendezvous at a time; info() returns a copy, whether or not it
 * was found.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IRendezvousLayer.h"

namespace platform {

// Layer 15: AIS rendezvous information.
class RendezvousLayerStandIn : public LayerStandIn<velmora::vlm_sdk::IRendezvousLayer> {
public:
    explicit RendezvousLayerStandIn(int id);

    void setRendezvousInfo(const RendezvousInfo& info) override;

    RendezvousInfo info() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    RendezvousInfo m_info;
};

} // namespace platform
