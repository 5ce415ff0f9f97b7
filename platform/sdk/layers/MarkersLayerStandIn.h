/*
 * Declares the layer that receives markers from the module and gives back copies of its state.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IMarkersLayer.h"

namespace platform {

// Layer 1: user markers, each pickable (group 1000, code 100004, attribute 1000002 = index).
class MarkersLayerStandIn : public LayerStandIn<IMarkersLayer> {
public:
    explicit MarkersLayerStandIn(int id);

    void setMarkers(const QGeoCoordinate& ownShip, const std::vector<Marker>& markers) override;
    void setHoveredMarker(const QGeoCoordinate& position) override;
    // index is compared with Marker::index, so it need not be a position in the list.
    void moveMarker(const QGeoCoordinate& position, int index) override;

    std::vector<Marker> markers() const;
    QGeoCoordinate hovered() const;

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    std::vector<Marker> m_markers;
    QGeoCoordinate m_ownShip;
    // Invalid while no marker is hovered, as it is before the first call.
    QGeoCoordinate m_hovered;
};

} // namespace platform
