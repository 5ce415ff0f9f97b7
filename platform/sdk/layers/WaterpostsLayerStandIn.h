/*
 * Declares a layer that swaps in whole lists of water-level posts and draws them; the inherited
 * mutex guards the list, so posts() returns a copy.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IWaterpostsLayer.h"

namespace platform {

// Layer 8: water-level posts.
class WaterpostsLayerStandIn : public LayerStandIn<IWaterpostsLayer> {
public:
    explicit WaterpostsLayerStandIn(int id);

    void setPosts(const std::vector<WaterPost>& posts) override;

    std::vector<WaterPost> posts() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    std::vector<WaterPost> m_posts;
};

} // namespace platform
