#pragma once

#include "sdk/IGroundCheckManager.h"

namespace platform {

// Finds nothing until the fixture's hazards are wired in.
class GroundCheckManagerStandIn : public IGroundCheckManager {
public:
    bool processGroundingCheck(std::shared_ptr<GroundingCheckParameters> params,
                               std::shared_ptr<IGroundingCheckResults>& out) override;
    bool getZoneOfConfidence(const QGeoCoordinate& position, std::shared_ptr<IChartObject>& zone, int& catzoc) override;
};

} // namespace platform
