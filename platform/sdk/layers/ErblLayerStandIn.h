/*
 * Declares a layer that joins two separately set points by a line and hands out copies of its
 * state.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IErblLayer.h"

namespace platform {

// Layer 2: the ERBL line with its range and bearing.
class ErblLayerStandIn : public LayerStandIn<IErblLayer> {
public:
    explicit ErblLayerStandIn(int id);

    // `heading` may be NaN, which is recorded as a fixed origin.
    void setOrigin(const QGeoCoordinate& origin, double heading) override;
    void updateErbl(const QGeoCoordinate& end) override;

    QGeoCoordinate origin() const;
    QGeoCoordinate end() const;
    double heading() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    // Both points are invalid until set, which keeps the line undrawn.
    QGeoCoordinate m_origin;
    QGeoCoordinate m_end;
    double m_heading = 0.0;
};

} // namespace platform
