#pragma once

#include "sdk/IObservationManager.h"

namespace platform {

// Position fixing is not computed yet: every request answers "internal error" (4).
class ObservationManagerStandIn : public IObservationManager {
public:
    int calculatePosition(int type, const std::vector<LopPoint>& lines, QGeoCoordinate& fix,
                          int64_t& fixTimeSec) override;
};

} // namespace platform
