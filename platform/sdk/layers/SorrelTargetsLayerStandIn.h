/*
 * Declares a layer that holds radio targets and draws them with speed vectors; the setters feed
 * the map that drawing and picking read, all under the inherited mutex.
 */
#pragma once

#include <map>

#include "LayerStandIn.h"
#include "sdk/layers/ISorrelTargetsLayer.h"

namespace platform {

// Layer 14: DSC radio-station targets; each is a pickable object of code 52004 whose
// getTarget gives a type-2 target.
class SorrelTargetsLayerStandIn : public LayerStandIn<velmora::vlm_sdk::ISorrelTargetsLayer> {
public:
    explicit SorrelTargetsLayerStandIn(int id);

    void setVectorParameters(bool overGround, int lengthSeconds, int markStepSeconds) override;
    void updateTarget(const velmora::vlm_sdk::SorrelTarget& target) override;
    void removeTarget(uint64_t mmsi) override;
    void setSelectedTarget(uint64_t id) override;

    std::vector<velmora::vlm_sdk::SorrelTarget> targets() const;
    uint64_t selected() const;

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    // Ordered by MMSI, which also fixes the order of targets(), marks and picks.
    std::map<uint64_t, velmora::vlm_sdk::SorrelTarget> m_targets;
    // Compared with the map's keys, so 0 selects nothing unless a target is stored under 0.
    uint64_t m_selected = 0;
    bool m_overGround = true;
    int m_vectorSeconds = 360;
};

} // namespace platform
