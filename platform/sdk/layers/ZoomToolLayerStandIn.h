/*
 * Declares a layer for one rectangle given by its corners, which setRectangle replaces and clear
 * removes.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IZoomToolLayer.h"

namespace platform {

// Layer 3: the zoom tool's rectangle.
class ZoomToolLayerStandIn : public LayerStandIn<IZoomToolLayer> {
public:
    explicit ZoomToolLayerStandIn(int id);

    void setRectangle(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                      const QGeoCoordinate& c4) override;
    void clear() override;

    std::vector<QGeoCoordinate> rectangle() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    // Empty means no rectangle; otherwise the corners in the order given, which is the order the
    // outline follows.
    std::vector<QGeoCoordinate> m_corners;
};

} // namespace platform
