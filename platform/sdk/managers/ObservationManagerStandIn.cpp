#include "ObservationManagerStandIn.h"

namespace platform {

int ObservationManagerStandIn::calculatePosition(int, const std::vector<LopPoint>&, QGeoCoordinate& fix, int64_t&)
{
    fix = QGeoCoordinate();
    return 4;
}

} // namespace platform
