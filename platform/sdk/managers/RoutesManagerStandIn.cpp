#include "RoutesManagerStandIn.h"

namespace platform {

RoutesManagerStandIn::RoutesManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("RoutesManager", log)
{
}

void RoutesManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

bool RoutesManagerStandIn::showRoute(std::shared_ptr<Route>)
{
    m_log->record("RoutesManager::showRoute()");
    return false;
}

bool RoutesManagerStandIn::hideRoute(Route*)
{
    m_log->record("RoutesManager::hideRoute()");
    return false;
}

std::shared_ptr<IRouteBuilder> RoutesManagerStandIn::createRouteBuilder(std::shared_ptr<Route>) { return nullptr; }
std::shared_ptr<IRouteBuilder> RoutesManagerStandIn::getRouteBuilder() { return nullptr; }
bool RoutesManagerStandIn::cancelRouteEdit() { return false; }

bool RoutesManagerStandIn::checkRouteHazards(ISDKScene*, std::shared_ptr<Route>, const QHash<GroundCheckFilters, bool>&,
                                             const std::vector<int>&, bool, double, double, double, double,
                                             std::vector<std::shared_ptr<WaypointCheckResult>>& results)
{
    results.clear();
    return false;
}

void RoutesManagerStandIn::activateVoyage(std::shared_ptr<Route>, unsigned startWaypoint)
{
    m_log->record("RoutesManager::activateVoyage(" + std::to_string(startWaypoint) + ")");
}

bool RoutesManagerStandIn::deactivateVoyage()
{
    m_log->record("RoutesManager::deactivateVoyage()");
    return false;
}

bool RoutesManagerStandIn::getVoyageParameters(std::shared_ptr<VoyagePredictParameters>,
                                               std::shared_ptr<IVoyageParameters>& out)
{
    out.reset();
    return false;
}

bool RoutesManagerStandIn::calculateWaypointDepths(std::shared_ptr<Route>, std::vector<double>& depths)
{
    depths.clear();
    return false;
}

bool RoutesManagerStandIn::getRouteCoverageDatasets(std::shared_ptr<Route>, uint64_t,
                                                    std::vector<std::vector<std::shared_ptr<IChartCell>>>& out)
{
    out.clear();
    return false;
}

bool RoutesManagerStandIn::generateSarRoute(const SarRouteParams&, Route&) { return false; }

} // namespace platform
