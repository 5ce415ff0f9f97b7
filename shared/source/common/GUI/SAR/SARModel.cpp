/*
 * Runs the person overboard state and the search-and-rescue planning behind the GUI. An activation
 * passes through the chart engine first; only when it accepts the mark do the active flag, the
 * settings and the alarm follow, and ending it keeps the same chart-first order. Planning keeps a
 * saved search area beside an edited copy: setActiveState loads the geometry editor,
 * setChangedGeometry brings its points back, and saving or cancelling returns to state 0, which
 * redraws the saved geometry. Route generation reads the saved area, so an edit counts only once
 * it is saved.
 */
#include "GUI/SAR/SARModel.h"

#include <QDateTime>

#include <cmath>

#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/StateType.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "event_dispatch/payloads/MobEvent.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/SarRouteParams.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/IRoutesManager.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/IGeometryEditLayer.h"
#include "sdk/layers/ISARLayer.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

namespace {

// The layers are fetched by these ids and then cast to their interface, so an id that belongs to
// another kind of layer shows up as a null layer, not as a wrong call.
constexpr int kGeometryEditLayerId = 11;
constexpr int kSarLayerId = 12;
constexpr int kEditOnePoint = 0;
constexpr int kEditArea = 2;

// The payload travels as a std::any holding a MobEvent by value, so a receiver has to cast to
// exactly that type. Without an app or a dispatcher the event is dropped silently and the caller
// carries on.
void sendMobEvent(const MobEvent& mob)
{
    App* app = App::GetInstance();
    if (auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr) {
        dispatcher->sendEvent(event_dispatch::MobStateChanged, std::any(mob),
                              event_dispatch::EventIdentity::now(std::string()));
    }
}

ISDKScene* mainSdkSceneLogged()
{
    return MainScene::sdkScene();
}

// Accepts a null scene, so the result of a failed scene lookup can be passed straight in. A
// missing layer and a layer of another type both give null, and neither is logged here.
IGeometryEditLayer* editLayer(ISDKScene* sdkScene)
{
    return sdkScene != nullptr ? dynamic_cast<IGeometryEditLayer*>(sdkScene->getSceneLayer(kGeometryEditLayerId))
                               : nullptr;
}

// The search-and-rescue drawing of the main scene; null, with the missing link logged.
vlm_sdk::ISARLayer* sarLayer(bool logged = true)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        if (logged) {
            ECS_LOG(ERROR) << "gui is nullptr";
        }
        return nullptr;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        if (logged) {
            ECS_LOG(ERROR) << "main scene is nullptr";
        }
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        if (logged) {
            ECS_LOG(ERROR) << "sdk scene is nullptr";
        }
        return nullptr;
    }
    ILayer* layer = sdkScene->getSceneLayer(kSarLayerId);
    if (layer == nullptr) {
        if (logged) {
            ECS_LOG(ERROR) << "layer is nullptr";
        }
        return nullptr;
    }
    // A layer that exists but is not an ISARLayer becomes null here without a log entry of its
    // own; callers that log a null result cover that case.
    return dynamic_cast<vlm_sdk::ISARLayer*>(layer);
}

} // namespace

SARModel::SARModel(QObject* parent) : QObject(parent) {}

// Person overboard outlives the console's run: nothing is ended or announced here.
SARModel::~SARModel() = default;

// Runs the tail of an activation from stored values: mark, flag, alarm. It neither sends the event
// nor writes the settings, because the stored state is already what is being restored.
void SARModel::initialize()
{
    App* app = App::GetInstance();
    EcsSettings* ecs = app != nullptr ? app->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "Failed to initialize";
        return;
    }
    if (!ecs->getSetting(EcsSettings::MOB_ACTIVE).toBool()) {
        return;
    }
    const double lon = ecs->getSetting(EcsSettings::MOB_LON).toDouble();
    const double lat = ecs->getSetting(EcsSettings::MOB_LAT).toDouble();
    // Refused by the chart engine: MOB_ACTIVE stays, so the next start tries again.
    if (!addMobImpl(QGeoCoordinate(lat, lon))) {
        return;
    }
    setIsMOBActive(true);
    raiseMobAlarm();
}

// Changes the flag and notifies, nothing more: mark, alarm, settings and event belong to
// activateMOB and deactivateMOB. As this is also the property's setter, writing the property from
// the GUI does not start or end a person overboard.
void SARModel::setIsMOBActive(bool isMOBActive)
{
    if (m_mobActive == isMOBActive) {
        return;
    }
    m_mobActive = isMOBActive;
    emit isMOBActiveChanged(m_mobActive);
}

bool SARModel::isOwnShipPositionValid()
{
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    return ownShip->position().isValid();
}

// Puts the mark on the chart through the own ship manager. A missing link and a refusal by the
// engine both come back as false, and the callers change no state of their own before they have
// seen true.
bool SARModel::addMobImpl(const QGeoCoordinate& position)
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return false;
    }
    auto sdk = app->getSDKManager();
    if (!sdk) {
        return false;
    }
    auto manager = sdk->getOwnShipManager();
    if (!manager) {
        ECS_LOG(ERROR) << "ownship manager is nullptr";
        return false;
    }
    return manager->setMob(position);
}

void SARModel::raiseMobAlarm()
{
    App* app = App::GetInstance();
    auto alerts = app != nullptr ? app->getAlertsManager() : nullptr;
    if (!alerts) {
        return;
    }
    // The key is created once and kept for the life of the model, since deactivateMOB needs the
    // same key to rectify the alert, and a later person overboard raises it again under that key.
    if (!m_mobAlertKey) {
        m_mobAlertKey = alerts->createAlertKey(std::string(), "POB", kMobAlertId);
    }
    // A failed raise is only logged: the mark and the active flag stay, so the person overboard
    // goes on without its alarm rather than being undone.
    if (!alerts->raiseAlert(m_mobAlertKey, kMobAlertPriority, kMobAlertCategory, L"POB", L"Person over board",
                            tr("Person overboard").toStdWString())) {
        ECS_LOG(ERROR) << "failed to raise mob alarm";
    }
}

// Writes the three values that initialize reads at the next start. Without settings nothing is
// kept and the caller is not told, so the mark then lasts for this run only.
void SARModel::storeMob(const QGeoCoordinate& position)
{
    App* app = App::GetInstance();
    EcsSettings* ecs = app != nullptr ? app->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return;
    }
    ecs->setSetting(EcsSettings::MOB_ACTIVE, true, true);
    ecs->setSetting(EcsSettings::MOB_LAT, position.latitude(), true);
    ecs->setSetting(EcsSettings::MOB_LON, position.longitude(), true);
}

// Marks the own ship's current position and tells the other consoles. While a person overboard is
// active the call is refused, so a second press cannot move the first mark.
bool SARModel::activateMOB()
{
    if (m_mobActive) {
        return false;
    }
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    // Read once and reused: the chart, the event and the settings must carry the same point even
    // if the ship's position is updated in the meantime.
    const QGeoCoordinate position = ownShip->position();
    if (!addMobImpl(position)) {
        return false;
    }
    sendMobEvent(MobEvent{position.latitude(), position.longitude(), true});
    setIsMOBActive(true);
    storeMob(position);
    raiseMobAlarm();
    return true;
}

// Takes a given coordinate instead of the own ship's. It sends no MobStateChanged event, otherwise
// a mark received from another console would be announced back to it.
bool SARModel::activateMOB(double lat, double lon)
{
    if (m_mobActive) {
        return false;
    }
    // Another console's coordinate is not trusted blindly: a mark nowhere would be stored and
    // brought back at every start.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90.0 || std::abs(lon) > 180.0) {
        // The limits themselves are allowed: latitude 90 with longitude -180 passes, while 90.5,
        // an infinity or a NaN ends here before anything has changed.
        ECS_LOG(ERROR) << "mob position is invalid: " << lat << ", " << lon;
        return false;
    }
    const QGeoCoordinate position(lat, lon);
    if (!addMobImpl(position)) {
        return false;
    }
    setIsMOBActive(true);
    storeMob(position);
    raiseMobAlarm();
    return true;
}

// Ends the person overboard. Up to and including clearMob a failure leaves everything as it was,
// so the call can be repeated; after that the flag is already down and a repeat returns false at
// once.
bool SARModel::deactivateMOB()
{
    if (!m_mobActive) {
        return false;
    }
    App* app = App::GetInstance();
    if (app == nullptr) {
        return false;
    }
    auto sdk = app->getSDKManager();
    if (!sdk) {
        return false;
    }
    auto manager = sdk->getOwnShipManager();
    if (!manager) {
        ECS_LOG(ERROR) << "Ownship is nullptr";
        return false;
    }
    if (!manager->clearMob(1)) {
        return false;
    }
    setIsMOBActive(false);
    // The third field tells an end from a start. The two zeros are fillers, not a position.
    sendMobEvent(MobEvent{0.0, 0.0, false});

    // The mark is gone: the alarm must not stay raised whatever becomes of the settings.
    const auto rectify = [this, app] {
        // No key means no alarm was raised in this run, so there is nothing to rectify. The key is
        // kept afterwards for the next alarm.
        auto alerts = app->getAlertsManager();
        if (alerts && m_mobAlertKey && !alerts->rectifyAlert(m_mobAlertKey)) {
            ECS_LOG(ERROR) << "failed to rectify mob alarm";
        }
    };
    // From here on false no longer means that the person overboard is still active: mark, flag and
    // event are done, and only the stored setting could not be written.
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        rectify();
        return false;
    }
    EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        rectify();
        return false;
    }
    // Only the active setting is reset. The stored latitude and longitude stay, so
    // setCommenceFromMOB can still use the last mark after the end.
    ecs->setSetting(EcsSettings::MOB_ACTIVE, false, true);
    rectify();
    return true;
}

// Moves between viewing (0), editing the commence point (1) and editing the search area (2). The
// window, its state machine and the scene are all looked up first, so a missing one returns before
// anything is changed. The new number is stored last, because the branch for 0 needs the old one.
void SARModel::setActiveState(int state)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return;
    }
    StateMachine* machine = window->stateMachine();
    if (machine == nullptr) {
        ECS_LOG(ERROR) << "sm is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    if (state == 1 || state == 2) {
        IGeometryEditLayer* editor = editLayer(sdkScene);
        if (editor == nullptr) {
            return;
        }
        // The editor is filled with the saved geometry before the window enters its edit state, so
        // the user starts from what is saved. An empty search area hands over no points.
        if (state == 1) {
            editor->setEditMode(kEditOnePoint);
            editor->setPoints(0, m_commencePoint);
        } else {
            editor->setEditMode(kEditArea);
            for (size_t i = 0; i < m_searchArea.size(); ++i) {
                editor->setPoints(static_cast<int>(i), m_searchArea[i]);
            }
        }
        // When the window refuses the edit state, m_state, the edited copy and the
        // search-and-rescue drawing stay as they were.
        if (!machine->activateState(EditGeometryStateType)) {
            return;
        }
        if (state == 2) {
            // What the editor now holds: "Apply" without a click keeps the saved area rather
            // than the points of an edit cancelled earlier.
            m_editedSearchArea = m_searchArea;
        }
        // The saved drawing is taken off while the editor shows the same geometry. A missing layer
        // is logged but does not stop the edit.
        if (vlm_sdk::ISARLayer* layer = sarLayer()) {
            layer->clear();
        } else {
            ECS_LOG(ERROR) << "sar layer is nullptr";
        }
        setState(state);
        return;
    }
    if (state == 0) {
        // Only an edit has a window state to leave. State 0 is also requested just to redraw, for
        // instance when the panel is shown, and that must not end a state of the window that no
        // edit here began.
        if (m_state > 0) {
            machine->deactivateState();
        }
        if (vlm_sdk::ISARLayer* layer = sarLayer()) {
            layer->setSearchArea(m_searchArea);
            layer->setCommencePoint(m_commencePoint);
        } else {
            ECS_LOG(ERROR) << "sar layer is nullptr";
        }
        setState(0);
        return;
    }
    setState(state);
}

// The value is the vessel settings' ECONOMIC_SPEED, not a measured speed. The 0.0 returned without
// settings is refused as a speed by btnGenerateRouteClicked.
double SARModel::getSpeedFromOwnship()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return 0.0;
    }
    settings::VesselSettings* vessel = root->vesselSettings();
    if (vessel == nullptr) {
        ECS_LOG(ERROR) << "vessel_settings is nullptr";
        return 0.0;
    }
    return vessel->getSetting(settings::VesselSettings::ECONOMIC_SPEED).toDouble();
}

// An invalid own ship position leaves the present commence point untouched instead of replacing it
// with nowhere.
void SARModel::setCommenceFromOwnship()
{
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    const QGeoCoordinate position = ownShip->position();
    if (position.isValid()) {
        setCommentPointImpl(position);
    }
}

// Reads the stored mark and does not ask whether a person overboard is active, so a mark that has
// been ended still serves as a commence point.
void SARModel::setCommenceFromMOB()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs_settings is nullptr";
        return;
    }
    const QGeoCoordinate mob(ecs->getSetting(EcsSettings::MOB_LAT).toDouble(),
                             ecs->getSetting(EcsSettings::MOB_LON).toDouble());
    if (mob.isValid()) {
        setCommentPointImpl(mob);
    }
}

// Stores and notifies without drawing; setCommentPointImpl is the variant that also updates the
// chart. The comparison keeps an unchanged value from signalling again.
void SARModel::setCommencePoint(QGeoCoordinate commencePoint)
{
    if (m_commencePoint == commencePoint) {
        return;
    }
    m_commencePoint = commencePoint;
    emit commencePointChanged(m_commencePoint);
}

// Showing goes through state 0, which redraws the saved geometry and leaves an edit still running.
// Hiding only wipes the drawing: points, area and state number are kept. A missing layer is normal
// enough on hiding that it is not logged.
void SARModel::onWidgetVisibleChanged(bool visible)
{
    if (visible == m_widgetVisible) {
        return;
    }
    m_widgetVisible = visible;
    if (visible) {
        setActiveState(0);
    } else if (vlm_sdk::ISARLayer* layer = sarLayer(false)) {
        layer->clear();
    }
}

// Expects eight values in this order: radius, track spacing, leg bearing, speed, side, latitude,
// longitude, pattern. The answer is a code and a text: 0 with the route's name, 1 when the area
// pattern has fewer than three points, 5 for the other failures.
QVariantList SARModel::btnGenerateRouteClicked(QVariantList list)
{
    const QVariantList internalError{5, QString()};
    App* app = App::GetInstance();
    auto sdk = app != nullptr ? app->getSDKManager() : nullptr;
    auto manager = sdk ? sdk->getRoutesManager() : nullptr;
    if (!manager) {
        return internalError;
    }
    Routes* routes = app->GetRoutes();
    if (routes == nullptr) {
        return internalError;
    }
    if (list.size() != 8) {
        return internalError;
    }
    SarRouteParams params;
    params.radius = list.at(0).toDouble();
    params.trackSpacing = list.at(1).toDouble();
    params.legBearing = list.at(2).toDouble();
    params.speed = list.at(3).toDouble();
    // Folds the side to 0 or 1, so 2 and -1 both become 1.
    params.side = list.at(4).toInt() != 0 ? 1 : 0;
    const double lat = list.at(5).toDouble();
    const double lon = list.at(6).toDouble();
    params.commencePoint = QGeoCoordinate(lat, lon);
    params.pattern = list.at(7).toInt();
    params.searchArea = m_searchArea;
    // Pattern 2 searches the saved area, which needs three points to enclose anything. It has its
    // own code so that the panel can tell this case from an internal failure.
    if (params.pattern == 2 && params.searchArea.size() < 3) {
        return {1, QString()};
    }
    // The panel's values reach the chart engine only when they make sense for the pattern.
    const auto bad = [](const char* what, double value) {
        // Returning true lets a failed check log and fail in one expression. The chain below stops
        // at the first bad value, so one call logs one parameter.
        ECS_LOG(ERROR) << "search parameter " << what << " is invalid: " << value;
        return true;
    };
    const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
    // Pattern 2 takes its place from the area, so radius, bearing and commence point are not
    // checked for it. With pattern 0, speed 10, spacing 0.5 and radius 0, the first two checks
    // pass, the radius is logged and the answer is code 5.
    const bool aroundPoint = params.pattern != 2;
    if ((!positive(params.speed) && bad("speed", params.speed))
        || (!positive(params.trackSpacing) && bad("track spacing", params.trackSpacing))
        || (aroundPoint && params.pattern == 0 && !positive(params.radius) && bad("radius", params.radius))
        || (aroundPoint && params.pattern == 1 && !positive(params.radius) && bad("radius", params.radius))
        || (aroundPoint && !(std::isfinite(params.legBearing) && params.legBearing >= 0.0 && params.legBearing <= 360.0)
            && bad("leg bearing", params.legBearing))
        || (aroundPoint && !(std::isfinite(lat) && std::abs(lat) <= 90.0) && bad("latitude", lat))
        || (aroundPoint && !(std::isfinite(lon) && std::abs(lon) <= 180.0) && bad("longitude", lon))) {
        return internalError;
    }
    // The route belongs to this call alone until addRoute takes it, so a failed generation leaves
    // nothing behind in the stored routes.
    auto route = std::make_shared<Route>();
    // One reading of the clock serves both the uid and the creation time, so the two start from
    // the same second.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    route->uid = routes->freeSecondsUid(now).toStdWString();
    if (!manager->generateSarRoute(params, *route)) {
        return internalError;
    }
    route->timeCreated = now;
    if (!routes->addRoute(route)) {
        return internalError;
    }
    return {0, QString::fromStdWString(route->name)};
}

// Empties the editor and the edited copy together; if the editor refuses the reset, the copy is
// kept so that it still matches. The saved area changes only when saveEditSearchArea follows.
void SARModel::clearSearchArea()
{
    ISDKScene* sdkScene = mainSdkSceneLogged();
    IGeometryEditLayer* editor = editLayer(sdkScene);
    if (editor == nullptr) {
        return;
    }
    if (editor->reset()) {
        m_editedSearchArea.clear();
    }
}

// The copy has to come first, because setActiveState(0) draws m_searchArea.
void SARModel::saveEditSearchArea()
{
    m_searchArea = m_editedSearchArea;
    setActiveState(0);
}

// The edited copy is left as it is; the next area edit overwrites it with the saved area.
void SARModel::cancelEditSearchArea() { setActiveState(0); }

// Records the number and notifies. The window's state machine and the layers are moved by
// setActiveState, not by writing this property.
void SARModel::setState(int state)
{
    if (m_state == state) {
        return;
    }
    m_state = state;
    emit stateChanged(m_state);
}

// Called with the editor's points. Editing the commence point ends with the first point that
// arrives, while editing the area goes on until it is saved or cancelled; in state 0 the points
// are ignored.
void SARModel::setChangedGeometry(const QList<QGeoCoordinate>& points)
{
    if (m_state == 1) {
        if (points.isEmpty()) {
            return;
        }
        const QGeoCoordinate first = points.first();
        // Must precede setActiveState(0), which draws the stored commence point and would
        // otherwise show the old one.
        setCommencePoint(first);
        setActiveState(0);
        if (vlm_sdk::ISARLayer* layer = sarLayer()) {
            layer->setCommencePoint(first);
        } else {
            ECS_LOG(ERROR) << "sar layer is nullptr";
        }
    } else if (m_state == 2) {
        // The whole list replaces the copy, so an emptied editor gives an empty area, unlike the
        // commence point, where an empty list is ignored.
        m_editedSearchArea.assign(points.begin(), points.end());
    }
}

// Stores the point first, then draws it. With no layer the point is still kept and appears at the
// next redraw in state 0.
void SARModel::setCommentPointImpl(const QGeoCoordinate& point)
{
    setCommencePoint(point);
    if (vlm_sdk::ISARLayer* layer = sarLayer()) {
        layer->setCommencePoint(point);
    }
}

} // namespace velmora::ecs::gui
