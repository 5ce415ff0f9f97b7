/*
 * Declares the layer that takes the commence point and search area from the module and returns
 * copies of them.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/ISARLayer.h"

namespace platform {

// Layer 12: search-and-rescue commence point and search area.
class SarLayerStandIn : public LayerStandIn<velmora::vlm_sdk::ISARLayer> {
public:
    explicit SarLayerStandIn(int id);

    void setCommencePoint(const QGeoCoordinate& point) override;
    void setSearchArea(const std::vector<QGeoCoordinate>& area) override;
    void clear() override;

    QGeoCoordinate commencePoint() const;
    std::vector<QGeoCoordinate> searchArea() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    // Invalid until set and again after clear().
    QGeoCoordinate m_commence;
    std::vector<QGeoCoordinate> m_area;
};

} // namespace platform
