/*
 * Keeps the routes on show and the one being edited, supplies their drawing to the scenes, and
 * answers hazard, coverage, voyage and search-pattern requests. Changes to shown routes or the
 * edited copy end in redrawScenes, and pictureForScene hands the drawing to an attached scene.
 * Hazard and coverage requests use a scripted answer once if one is set, otherwise they search the
 * engine's chart fixture. Shown routes, builder, checks, coverage and the pattern generator each
 * have their own mutex, and scenes are notified with none of them held.
 */
#include "RoutesManagerStandIn.h"

#include "../SdkEngine.h"
#include "../chart/ChartFixture.h"
#include "../scene/SdkScene.h"
#include "RouteHazardSearch.h"
#include "RouteCoverage.h"
#include "RoutePicture.h"

#include <algorithm>

namespace platform {

// m_voyage is built from the member m_engine because the parameter has been moved from by then.
// Members initialise in declaration order, so m_engine must be declared before m_voyage.
RoutesManagerStandIn::RoutesManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine)
    : m_log(log)
    , m_engine(std::move(engine))
    , m_attachments("RoutesManager", log)
    , m_voyage(log, m_engine)
{
}

void RoutesManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    // weak_from_this works only once a shared_ptr owns the manager, so this cannot be called from
    // the constructor. The new list replaces the previous scenes rather than adding to them.
    std::vector<std::weak_ptr<SdkScene>> drawing = ScenePictureSource::drawOn(scenes, weak_from_this());
    std::lock_guard<std::mutex> lock(m_shownMutex);
    m_drawingScenes = std::move(drawing);
}

bool RoutesManagerStandIn::showRoute(std::shared_ptr<Route> route)
{
    m_log->record("RoutesManager::showRoute()");
    if (!route) {
        return false;
    }
    // The picture and uid are taken now. Later changes to the route object do not appear until it
    // is shown again. Drawing before the lock is taken keeps the lock short.
    ShownRoute shown{route, route->uid, RoutePicture::draw(*route)};
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        // Routes are matched by object, not by uid, so two copies with the same uid are both
        // shown. Showing the same object again refreshes its entry and keeps its place in the
        // order.
        auto it = std::find_if(m_shown.begin(), m_shown.end(),
                               [&route](const ShownRoute& entry) { return entry.route == route; });
        if (it != m_shown.end()) {
            *it = std::move(shown);
        } else {
            m_shown.push_back(std::move(shown));
        }
    }
    redrawScenes();
    return true;
}

bool RoutesManagerStandIn::hideRoute(Route* route)
{
    m_log->record("RoutesManager::hideRoute()");
    bool hidden = false;
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        // The pointer is compared but never dereferenced. Null finds nothing, since showRoute
        // refuses null routes.
        auto it = std::find_if(m_shown.begin(), m_shown.end(),
                               [route](const ShownRoute& entry) { return entry.route.get() == route; });
        if (it != m_shown.end()) {
            m_shown.erase(it);
            hidden = true;
        }
    }
    if (hidden) {
        redrawScenes();
    }
    return hidden;
}

std::vector<std::wstring> RoutesManagerStandIn::shownRoutes() const
{
    std::lock_guard<std::mutex> lock(m_shownMutex);
    std::vector<std::wstring> uids;
    for (const ShownRoute& entry : m_shown) {
        uids.push_back(entry.uid);
    }
    return uids;
}

// Adds to out without clearing it, so what is already there stays. A scene that is not attached
// gets nothing, not even the route being edited.
void RoutesManagerStandIn::pictureForScene(const ISDKScene* scene, GeoPicture& out) const
{
    const auto append = [&out](const GeoPicture& picture) {
        out.areas.insert(out.areas.end(), picture.areas.begin(), picture.areas.end());
        out.lines.insert(out.lines.end(), picture.lines.begin(), picture.lines.end());
        out.marks.insert(out.marks.end(), picture.marks.begin(), picture.marks.end());
        out.texts.insert(out.texts.end(), picture.texts.begin(), picture.texts.end());
    };
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        const bool attached = std::any_of(m_drawingScenes.begin(), m_drawingScenes.end(),
                                          [scene](const std::weak_ptr<SdkScene>& weak) {
                                              // Locking the weak pointer keeps a destroyed scene
                                              // from matching a new one at the same address.
                                              const auto drawing = weak.lock();
                                              return drawing && drawing.get() == scene;
                                          });
        if (!attached) {
            return;
        }
        for (const ShownRoute& entry : m_shown) {
            append(entry.picture);
        }
    }
    // The working copy of the route being edited, taken after the shown routes' lock is given
    // up: the builder calls back into this manager while it holds its own lock. Only the main
    // scene shows the editing.
    const auto* sdkScene = dynamic_cast<const SdkScene*>(scene);
    const std::shared_ptr<RouteBuilderStandIn> builder = routeBuilder();
    if (builder == nullptr || sdkScene == nullptr || sdkScene->name() != QLatin1String("main")) {
        return;
    }
    append(RoutePicture::drawEditing(builder->route(), builder->hoveredPoint(), builder->selectedPoint()));
}

void RoutesManagerStandIn::redrawScenes() const
{
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        // The list is copied so the scenes are called without the lock. pictureForScene takes the
        // same mutex, and a scene asking for its picture from picturesChanged would otherwise
        // deadlock.
        scenes = m_drawingScenes;
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->picturesChanged();
        }
    }
}

std::shared_ptr<IRouteBuilder> RoutesManagerStandIn::createRouteBuilder(std::shared_ptr<Route> workingCopy)
{
    if (!workingCopy) {
        return nullptr;
    }
    auto builder = std::make_shared<RouteBuilderStandIn>(std::move(workingCopy));
    // The manager owns the builder and the builder owns the observer. A shared pointer here would
    // close that circle and keep both alive for good.
    const std::weak_ptr<const RoutesManagerStandIn> self = weak_from_this();
    builder->setChangeObserver([self] {
        if (const auto manager = self.lock()) {
            manager->redrawScenes();
        }
    });
    {
        // The observer is set before the builder is published here. An earlier builder is let go,
        // but lives on while a caller still holds it.
        std::lock_guard<std::mutex> lock(m_builderMutex);
        m_builder = builder;
    }
    redrawScenes();
    return builder;
}

std::shared_ptr<IRouteBuilder> RoutesManagerStandIn::getRouteBuilder() { return routeBuilder(); }

bool RoutesManagerStandIn::cancelRouteEdit()
{
    bool editing = false;
    {
        std::lock_guard<std::mutex> lock(m_builderMutex);
        // A refusal returns before anything changes, so the builder stays and the scenes are not
        // redrawn.
        if (m_refusesCancelRouteEdit) {
            return false;
        }
        // Remembered before the reset, so the caller learns whether there was an edit to cancel.
        editing = m_builder != nullptr;
        m_builder.reset();
    }
    redrawScenes();
    return editing;
}

std::shared_ptr<RouteBuilderStandIn> RoutesManagerStandIn::loadRoute(const Route& route)
{
    // The builder edits a copy, so the given route is not changed. The copy is never null and
    // createRouteBuilder makes this very type, which is why the static cast holds.
    return std::static_pointer_cast<RouteBuilderStandIn>(createRouteBuilder(std::make_shared<Route>(route)));
}

void RoutesManagerStandIn::setRefusesCancelRouteEdit(bool refuses)
{
    std::lock_guard<std::mutex> lock(m_builderMutex);
    m_refusesCancelRouteEdit = refuses;
}

std::shared_ptr<RouteBuilderStandIn> RoutesManagerStandIn::routeBuilder() const
{
    std::lock_guard<std::mutex> lock(m_builderMutex);
    // Returning a shared pointer keeps the builder alive for the caller even if the edit is
    // cancelled meanwhile.
    return m_builder;
}

bool RoutesManagerStandIn::checkRouteHazards(ISDKScene* mainScene, std::shared_ptr<Route> route,
                                             const QHash<GroundCheckFilters, bool>& filters,
                                             const std::vector<int>& excludedClasses, bool interactive,
                                             double safetyDepthM, double safetyContourM, double safetyHeightM,
                                             double minDistanceNm,
                                             std::vector<std::shared_ptr<WaypointCheckResult>>& results)
{
    m_log->record("RoutesManager::checkRouteHazards()");
    results.clear();
    std::optional<std::pair<bool, std::vector<std::shared_ptr<WaypointCheckResult>>>> scripted;
    {
        // The request is stored and counted before anything is validated, so a call that fails is
        // recorded too. A null route leaves the request with a default Route.
        std::lock_guard<std::mutex> lock(m_checkMutex);
        CheckRequest request;
        request.scene = mainScene;
        if (route) {
            request.route = *route;
        }
        request.filters = filters;
        request.excludedClasses = excludedClasses;
        request.interactive = interactive;
        request.safetyDepthM = safetyDepthM;
        request.safetyContourM = safetyContourM;
        request.safetyHeightM = safetyHeightM;
        request.minDistanceNm = minDistanceNm;
        request.thread = std::this_thread::get_id();
        m_lastCheck = std::move(request);
        ++m_checkCount;
        // Swapping with an empty optional takes the scripted answer and clears it in one step
        // under the lock. The next call then searches for real unless a new script is set.
        scripted.swap(m_scriptedCheck);
    }
    // A scripted answer wins even over a null route or a missing fixture, and its results are
    // handed over whether the answer is true or false.
    if (scripted) {
        results = scripted->second;
        return scripted->first;
    }
    // The locked pointer stays in scope until the search returns, which keeps the engine alive for
    // that long.
    const auto engine = m_engine.lock();
    const auto fixture = engine ? engine->fixture() : nullptr;
    if (!route || !fixture) {
        return false;
    }
    RouteHazardSearch::Parameters parameters;
    parameters.filters = filters;
    parameters.excludedClasses = excludedClasses;
    parameters.safetyDepthM = safetyDepthM;
    parameters.safetyContourM = safetyContourM;
    parameters.safetyHeightM = safetyHeightM;
    parameters.minDistanceNm = minDistanceNm;
    // The route object is the caller's; the search reads a copy of its own.
    const Route copy = *route;
    return RouteHazardSearch::search(*fixture, copy, parameters, results);
}

std::optional<RoutesManagerStandIn::CheckRequest> RoutesManagerStandIn::lastCheckRequest() const
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    return m_lastCheck;
}

int RoutesManagerStandIn::checkCount() const
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    return m_checkCount;
}

void RoutesManagerStandIn::scriptCheckResults(bool answer, std::vector<std::shared_ptr<WaypointCheckResult>> results)
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    // A script that has not been used yet is replaced, not queued.
    m_scriptedCheck.emplace(answer, std::move(results));
}

// The voyage calls are passed on without a log entry made here; m_voyage was given the log when it
// was constructed.
void RoutesManagerStandIn::activateVoyage(std::shared_ptr<Route> copy, unsigned startWaypoint)
{
    m_voyage.activate(std::move(copy), startWaypoint);
}

bool RoutesManagerStandIn::deactivateVoyage() { return m_voyage.deactivate(); }

bool RoutesManagerStandIn::getVoyageParameters(std::shared_ptr<VoyagePredictParameters> prediction,
                                               std::shared_ptr<IVoyageParameters>& out)
{
    return m_voyage.parameters(prediction, out);
}

bool RoutesManagerStandIn::calculateWaypointDepths(std::shared_ptr<Route> route, std::vector<double>& depths)
{
    m_log->record("RoutesManager::calculateWaypointDepths()");
    return m_voyage.waypointDepths(route, depths);
}

bool RoutesManagerStandIn::getRouteCoverageDatasets(std::shared_ptr<Route> route, uint64_t startSecs,
                                                    std::vector<std::vector<std::shared_ptr<IChartCell>>>& out)
{
    // Cleared first, so each failing path leaves the caller with an empty list.
    out.clear();
    m_log->record("RoutesManager::getRouteCoverageDatasets()");
    {
        std::lock_guard<std::mutex> lock(m_coverageMutex);
        if (m_scriptedCoverage) {
            auto scripted = std::move(*m_scriptedCoverage);
            // Moving the value out leaves the optional still set, so it has to be reset for the
            // script to serve one call.
            m_scriptedCoverage.reset();
            // Scripted groups are handed over only with a true answer; with false, out stays
            // empty.
            if (scripted.first) {
                out = std::move(scripted.second);
            }
            return scripted.first;
        }
    }
    const auto engine = m_engine.lock();
    const auto fixture = engine ? engine->fixture() : nullptr;
    if (!route || !fixture) {
        return false;
    }
    // Cell dates are in milliseconds, so 1700000000 seconds becomes 1700000000000. True means the
    // search ran, even if no cell was found.
    RouteCoverage::find(*fixture, *route, static_cast<int64_t>(startSecs) * 1000, out);
    return true;
}

void RoutesManagerStandIn::scriptCoverage(bool answer, std::vector<std::vector<std::shared_ptr<IChartCell>>> groups)
{
    std::lock_guard<std::mutex> lock(m_coverageMutex);
    m_scriptedCoverage.emplace(answer, std::move(groups));
}

bool RoutesManagerStandIn::generateSarRoute(const SarRouteParams& params, Route& out)
{
    m_log->record("RoutesManager::generateSarRoute()");
    SarRouteGenerator generator;
    {
        std::lock_guard<std::mutex> lock(m_sarMutex);
        // Generating from a copy keeps the lock short, and a clock set meanwhile takes effect from
        // the next call.
        generator = m_sar;
    }
    return generator.generate(params, out);
}

void RoutesManagerStandIn::setSarClock(SarRouteGenerator::Clock clock)
{
    std::lock_guard<std::mutex> lock(m_sarMutex);
    // The generator is replaced as a whole; a call already running keeps the copy it took.
    m_sar = SarRouteGenerator(std::move(clock));
}

} // namespace platform
