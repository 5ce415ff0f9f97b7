#pragma once

#include <QHash>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../render/GeoPicture.h"
#include "../scene/ScenePictureSource.h"
#include "RouteBuilderStandIn.h"
#include "SarRouteGenerator.h"
#include "VoyageSimulator.h"
#include "sdk/IRoutesManager.h"

namespace platform {

class SdkEngine;
class SdkScene;

// Records scenes and calls and keeps the route builder of the route being edited; route
// drawing, checks and the voyage come with the route work.
class RoutesManagerStandIn : public IRoutesManager,
                             public ScenePictureSource,
                             public std::enable_shared_from_this<RoutesManagerStandIn> {
public:
    RoutesManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine = {});

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool showRoute(std::shared_ptr<Route> route) override;
    bool hideRoute(Route* route) override;
    std::shared_ptr<IRouteBuilder> createRouteBuilder(std::shared_ptr<Route> workingCopy) override;
    std::shared_ptr<IRouteBuilder> getRouteBuilder() override;
    bool cancelRouteEdit() override;
    bool checkRouteHazards(ISDKScene* mainScene, std::shared_ptr<Route> route,
                           const QHash<GroundCheckFilters, bool>& filters, const std::vector<int>& excludedClasses,
                           bool interactive, double safetyDepthM, double safetyContourM, double safetyHeightM,
                           double minDistanceNm, std::vector<std::shared_ptr<WaypointCheckResult>>& results) override;
    void activateVoyage(std::shared_ptr<Route> copy, unsigned startWaypoint) override;
    bool deactivateVoyage() override;
    bool getVoyageParameters(std::shared_ptr<VoyagePredictParameters> prediction,
                             std::shared_ptr<IVoyageParameters>& out) override;
    bool calculateWaypointDepths(std::shared_ptr<Route> route, std::vector<double>& depths) override;
    bool getRouteCoverageDatasets(std::shared_ptr<Route> route, uint64_t startSecs,
                                  std::vector<std::vector<std::shared_ptr<IChartCell>>>& out) override;
    bool generateSarRoute(const SarRouteParams& params, Route& out) override;

    // The shown routes, on the scenes the manager is attached to.
    void pictureForScene(const ISDKScene* scene, GeoPicture& out) const override;

    // Test control.
    // The clock that names search routes; empty: the system clock.
    void setSarClock(SarRouteGenerator::Clock clock);
    // What the last checkRouteHazards call was given.
    struct CheckRequest {
        ISDKScene* scene = nullptr;
        Route route;
        QHash<GroundCheckFilters, bool> filters;
        std::vector<int> excludedClasses;
        bool interactive = false;
        double safetyDepthM = 0.0;
        double safetyContourM = 0.0;
        double safetyHeightM = 0.0;
        double minDistanceNm = 0.0;
        std::thread::id thread;
    };
    std::optional<CheckRequest> lastCheckRequest() const;
    int checkCount() const;
    // The next checkRouteHazards answers `answer` with these results instead of searching.
    void scriptCheckResults(bool answer, std::vector<std::shared_ptr<WaypointCheckResult>> results);
    const SceneAttachments& attachments() const { return m_attachments; }
    // The uids of the shown routes, in the order they were shown.
    std::vector<std::wstring> shownRoutes() const;
    // Opens a copy of the route for editing, as the route editor does; gives its builder.
    std::shared_ptr<RouteBuilderStandIn> loadRoute(const Route& route);
    std::shared_ptr<RouteBuilderStandIn> routeBuilder() const;
    // The next getRouteCoverageDatasets answers `answer` with these groups instead of searching.
    void scriptCoverage(bool answer, std::vector<std::vector<std::shared_ptr<IChartCell>>> groups);
    // true: cancelRouteEdit refuses, and the edit goes on.
    void setRefusesCancelRouteEdit(bool refuses);
    // The route monitoring: activation results, scripted polls, the along-track simulation.
    VoyageSimulator& voyage() { return m_voyage; }

private:
    const std::shared_ptr<SdkCallLog> m_log;
    const std::weak_ptr<SdkEngine> m_engine;
    SceneAttachments m_attachments;
    mutable std::mutex m_builderMutex;
    std::shared_ptr<RouteBuilderStandIn> m_builder;
    bool m_refusesCancelRouteEdit = false;
    struct ShownRoute {
        std::shared_ptr<Route> route; // the caller's object: the handle of hideRoute
        std::wstring uid;
        GeoPicture picture;           // drawn from a copy taken when it was shown
    };
    void redrawScenes() const;
    mutable std::mutex m_shownMutex;
    std::vector<ShownRoute> m_shown;
    std::vector<std::weak_ptr<SdkScene>> m_drawingScenes;
    mutable std::mutex m_checkMutex;
    std::optional<CheckRequest> m_lastCheck;
    int m_checkCount = 0;
    std::optional<std::pair<bool, std::vector<std::shared_ptr<WaypointCheckResult>>>> m_scriptedCheck;
    VoyageSimulator m_voyage;
    std::mutex m_coverageMutex;
    std::optional<std::pair<bool, std::vector<std::vector<std::shared_ptr<IChartCell>>>>> m_scriptedCoverage;
    mutable std::mutex m_sarMutex;
    SarRouteGenerator m_sar;
};

} // namespace platform
