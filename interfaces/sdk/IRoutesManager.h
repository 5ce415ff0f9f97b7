#pragma once

#include <QHash>

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/IRouteBuilder.h"
#include "sdk/IVoyageParameters.h"

class ISDKScene;
class IChartCell;

// Route records; defined by the routes store's headers (routes/RouteRecords.h) and the voyage records.
struct Route;
struct WaypointCheckResult;
struct VoyagePredictParameters;
struct SarRouteParams;
enum GroundCheckFilters : int;

class IRoutesManager {
public:
    virtual ~IRoutesManager() = default;
    // main only
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    virtual bool showRoute(std::shared_ptr<Route> route) = 0;
    virtual bool hideRoute(Route* route) = 0;
    virtual std::shared_ptr<IRouteBuilder> createRouteBuilder(std::shared_ptr<Route> workingCopy) = 0;
    // Empty when no route is being edited.
    virtual std::shared_ptr<IRouteBuilder> getRouteBuilder() = 0;
    virtual bool cancelRouteEdit() = 0;
    virtual bool checkRouteHazards(ISDKScene* mainScene, std::shared_ptr<Route> route,
                                   const QHash<GroundCheckFilters, bool>& filters,
                                   const std::vector<int>& excludedClasses, bool interactive, double safetyDepthM,
                                   double safetyContourM, double safetyHeightM, double minDistanceNm,
                                   std::vector<std::shared_ptr<WaypointCheckResult>>& results) = 0;
    // The outcome arrives later as event 36.
    virtual void activateVoyage(std::shared_ptr<Route> copy, unsigned startWaypoint) = 0;
    // The outcome arrives later as event 37.
    virtual bool deactivateVoyage() = 0;
    virtual bool getVoyageParameters(std::shared_ptr<VoyagePredictParameters> prediction,
                                     std::shared_ptr<IVoyageParameters>& out) = 0;
    virtual bool calculateWaypointDepths(std::shared_ptr<Route> route, std::vector<double>& depths) = 0;
    virtual bool getRouteCoverageDatasets(std::shared_ptr<Route> route, uint64_t startSecs,
                                          std::vector<std::vector<std::shared_ptr<IChartCell>>>& out) = 0;
    virtual bool generateSarRoute(const SarRouteParams& params, Route& out) = 0;
};
