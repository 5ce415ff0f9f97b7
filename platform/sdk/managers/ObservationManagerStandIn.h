#pragma once

#include <memory>

#include "sdk/IObservationManager.h"

namespace platform {

class OwnShipManagerStandIn;

// Position fixing from lines of position on the WGS-84 ellipsoid.
//
// Type 0 (two or more bearing lines): least-squares intersection in a gnomonic projection,
// re-centred on each estimate (geodesics through the centre are straight there, so it
// converges on the geodesic intersection). Type 1 (two or more distance circles): the
// intersection of the first two in an azimuthal-equidistant plane, the candidate nearer the
// own ship, refined by Gauss-Newton over every circle in a plane centred on the estimate.
// Type 2 (distance and bearing to one point): the direct geodesic from the reference point.
// The fix time is the latest line's; earlier lines are carried along the own ship's COG at
// its SOG; an instrument offset (posX along, posY across, starboard positive) is taken off
// with the heading when the heading is known.
//
// Answers: 0 fix; 1 too few lines; 2 a carry is needed and COG or SOG is unknown; 3 no
// intersection (lines within 5 degrees of parallel, a fix behind a reference point, circles
// that do not meet); 4 a needed value is not a number. Never a NaN fix.
class ObservationManagerStandIn : public IObservationManager {
public:
    ObservationManagerStandIn() = default;
    // The own ship's COG, SOG, heading and position come from object 0 of the manager.
    explicit ObservationManagerStandIn(std::weak_ptr<OwnShipManagerStandIn> ownShip);

    int calculatePosition(int type, const std::vector<LopPoint>& lines, QGeoCoordinate& fix,
                          int64_t& fixTimeSec) override;

private:
    std::weak_ptr<OwnShipManagerStandIn> m_ownShip;
};

} // namespace platform
