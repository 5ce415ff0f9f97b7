#pragma once

#include <vector>

#include "event_dispatch/payloads/Waterposts.h"
#include "sdk/ILayer.h"

// Layer 8: water-level posts.
class IWaterpostsLayer : public ILayer {
public:
    virtual void setPosts(const std::vector<WaterPost>& posts) = 0;
};
