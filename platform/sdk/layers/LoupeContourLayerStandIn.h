#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IMainSceneContourLayerForLoupe.h"

namespace platform {

// Layer 6: outline of the area that the overview shows as a loupe.
class LoupeContourLayerStandIn : public LayerStandIn<IMainSceneContourLayerForLoupe> {
public:
    explicit LoupeContourLayerStandIn(int id);

    void setContour(const QGeoCoordinate& c1, const QGeoCoordinate& c2, const QGeoCoordinate& c3,
                    const QGeoCoordinate& c4) override;

    std::vector<QGeoCoordinate> contour() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    std::vector<QGeoCoordinate> m_corners;
};

} // namespace platform
