#pragma once

#include "LayerStandIn.h"
#include "sdk/ILayer.h"

namespace platform {

// Layers 0, 9 and 16: only shown or hidden.
class PlainLayerStandIn : public LayerStandIn<ILayer> {
public:
    using LayerStandIn<ILayer>::LayerStandIn;
};

} // namespace platform
