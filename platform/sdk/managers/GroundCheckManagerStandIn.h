#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "sdk/IGroundCheckManager.h"

namespace platform {

class ChartFixture;
class ChartObjectStandIn;
class SdkEngine;

// The grounding-check search over the chart fixture, with Boost.Geometry (apart from the
// module's own polygon code): the features in the check polygon that are hazards for the
// request's safety values, each with its hazard kind. Zones of confidence from the fixture's
// M_QUAL areas. Any thread.
class GroundCheckManagerStandIn : public IGroundCheckManager {
public:
    explicit GroundCheckManagerStandIn(std::weak_ptr<SdkEngine> engine = {});

    bool processGroundingCheck(std::shared_ptr<GroundingCheckParameters> params,
                               std::shared_ptr<IGroundingCheckResults>& out) override;
    bool getZoneOfConfidence(const QGeoCoordinate& position, std::shared_ptr<IChartObject>& zone, int& catzoc) override;

    // The hazard kind a feature is searched as, and whether it is a hazard for these values;
    // false for features the search leaves out.
    static bool hazardKind(const ChartObjectStandIn& feature, const GroundingCheckParameters& params,
                           GroundCheckFilters& kind);

    // Test control: the next call of the named operation ("processGroundingCheck",
    // "getZoneOfConfidence") fails; counts of the calls made.
    void failNext(const std::string& operation);
    int calls(const std::string& operation) const;

private:
    // A feature's vertices in the search's plane, converted once per fixture.
    struct Shape;

    bool takeFailure(const std::string& operation);
    std::shared_ptr<const ChartFixture> fixture() const;
    std::shared_ptr<const Shape> shapeOf(const std::shared_ptr<const ChartFixture>& chart,
                                         const ChartObjectStandIn& feature);

    const std::weak_ptr<SdkEngine> m_engine;
    mutable std::mutex m_mutex;
    std::multiset<std::string> m_failNext;
    std::multiset<std::string> m_calls;
    std::mutex m_shapesMutex;
    std::weak_ptr<const ChartFixture> m_shapesFixture;
    std::unordered_map<const ChartObjectStandIn*, std::shared_ptr<const Shape>> m_shapes;
};

} // namespace platform
