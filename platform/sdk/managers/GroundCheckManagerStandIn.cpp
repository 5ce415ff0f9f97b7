#include "GroundCheckManagerStandIn.h"

namespace platform {

bool GroundCheckManagerStandIn::processGroundingCheck(std::shared_ptr<GroundingCheckParameters>,
                                                      std::shared_ptr<IGroundingCheckResults>& out)
{
    out.reset();
    return false;
}

bool GroundCheckManagerStandIn::getZoneOfConfidence(const QGeoCoordinate&, std::shared_ptr<IChartObject>& zone, int&)
{
    zone.reset();
    return false;
}

} // namespace platform
