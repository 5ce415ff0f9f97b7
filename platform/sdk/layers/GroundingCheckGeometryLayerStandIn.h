/*
 * Declares the layer that takes beams and a sector through the engine's interface, draws them, and
 * lets them be read back as copies.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IGroundingCheckGeometryLayer.h"

namespace platform {

// Layer 17: grounding-check beams and sector.
class GroundingCheckGeometryLayerStandIn : public LayerStandIn<IGroundingCheckGeometryLayer> {
public:
    explicit GroundingCheckGeometryLayerStandIn(int id);

    void setAlertBeams(const QGeoCoordinate& portStart, const QGeoCoordinate& portEnd, const QGeoCoordinate& stbdStart,
                       const QGeoCoordinate& stbdEnd) override;
    void setSector(const std::vector<QGeoCoordinate>& sector) override;

    std::vector<QGeoCoordinate> beams() const;
    std::vector<QGeoCoordinate> sector() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    // Empty, or exactly four points: port start, port end, starboard start, starboard end.
    std::vector<QGeoCoordinate> m_beams;
    // The outline in the order given; drawing closes it.
    std::vector<QGeoCoordinate> m_sector;
};

} // namespace platform
