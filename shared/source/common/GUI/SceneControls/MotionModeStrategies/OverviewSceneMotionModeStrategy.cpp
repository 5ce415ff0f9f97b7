/*
 * Chooses how the overview chart follows the own ship and applies it. The constructor listens to
 * the interaction state, the tracking setting and the own ship: the first two decide which routine
 * m_currentStrategy holds, and the own ship's course, heading and position run that routine
 * through exec(). The loupe routine only turns the chart, while the tracking routine turns it and
 * then moves the centre so that the own ship lands on the fixed point that sceneResized() works
 * out. resetOverview() ends either of them.
 */
#include "GUI/SceneControls/MotionModeStrategies/OverviewSceneMotionModeStrategy.h"

#include <QQuickItem>

#include <cmath>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MotionModeStrategies/MainSceneMotionModeStrategy.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateMachine.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kDisplayMode = 0;
constexpr int kLoupeDisplayMode = 5;

// Hidden on the magnifier, in this order.
const char* const kLoupeHiddenGroups[] = {
    "viewing_group.21040", // over-scale indication
    "viewing_group.21030", // chart scale boundaries
    "viewing_group.31010", // data accuracy and quality
    "viewing_group.31011", // the low-accuracy symbol
    "viewing_group.31030", // information from INFORM attributes
    "texts.51",            // route leg bearing texts
};

// The rotation that puts the course up; north-up without a course, so that no NaN reaches
// the scene.
double courseUpRotation(double cog) { return std::isfinite(cog) && cog != 0.0 ? -cog : 0.0; }

} // namespace

// Each connection depends on the service looked up just before it, and a missing one ends the
// constructor, so the connections further down are then not made.
OverviewSceneMotionModeStrategy::OverviewSceneMotionModeStrategy(ISDKScene* scene, QObject* parent)
    : QObject(parent)
    , m_scene(scene)
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return;
    }
    StateMachine* stateMachine = window->stateMachine();
    if (stateMachine == nullptr) {
        ECS_LOG(ERROR) << "stateMachine is nullptr";
        return;
    }
    // The type is passed on as a plain int, the form in which onOverviewStateChanged() compares it
    // with kLoupeState.
    connect(stateMachine, &StateMachine::stateChanged, this,
            [this](StateType state) { onOverviewStateChanged(static_cast<int>(state)); });
    settings::Settings* root = SceneServices::settings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    settings::EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    // The stored value is applied by hand, because the connection below only delivers changes made
    // from then on.
    if (ecs->getSetting(settings::EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED).toBool()) {
        turnOnTrack();
    }
    connect(ecs, &settings::EcsSettings::settingChanged, this,
            &OverviewSceneMotionModeStrategy::onOverviewTrackSettingChanged);

    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    // The routine reads the own ship's newest state itself: what comes from the dispatcher's
    // thread runs it once per burst on this object's thread.
    const auto follow = [this] { m_ownShipBurst.callOrRequest(); };
    // A direct connection runs the lambda in the thread that emits the signal, so nothing but the
    // burst may be touched in it. With this object as context, Qt drops the connection when the
    // object is destroyed.
    connect(ownShip, &vessel::OwnShip::cogChanged, this, [follow](double) { follow(); }, Qt::DirectConnection);
    connect(ownShip, &vessel::OwnShip::hdgChanged, this, [follow](double) { follow(); }, Qt::DirectConnection);
    connect(ownShip, &vessel::OwnShip::positionChanged, this, [follow](double, double) { follow(); },
            Qt::DirectConnection);
}

void OverviewSceneMotionModeStrategy::onOverviewTrackSettingChanged(settings::EcsSettings::E_EcsSettings setting,
                                                                    QVariant value)
{
    if (setting != settings::EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED) {
        return;
    }
    if (value.toBool()) {
        turnOnTrack();
    } else {
        resetOverview();
    }
}

void OverviewSceneMotionModeStrategy::onOverviewStateChanged(int stateType)
{
    if (stateType != kLoupeState) {
        resetOverview();
        return;
    }
    if (m_scene == nullptr) {
        return;
    }
    m_scene->setDisplaySetting(kDisplayMode, kLoupeDisplayMode);
    for (const char* key : kLoupeHiddenGroups) {
        m_scene->setDisplayGroupVisibility(QString::fromLatin1(key), false);
    }
    // The routine is only installed here; the chart turns when the own ship next reports a course,
    // heading or position.
    m_currentStrategy = [this] { return loupe(); };
}

void OverviewSceneMotionModeStrategy::exec()
{
    // Having no routine is an ordinary state, so there is no log line, but calling an empty
    // std::function would throw.
    if (!m_currentStrategy) {
        return;
    }
    // loupe() and ownship_track() use m_scene without testing it and rely on this check.
    if (m_scene == nullptr) {
        ECS_LOG(ERROR) << "Failed execution motion mode strategy, scene is nullptr";
        return;
    }
    // The tracking routine may drop itself (through the tracking setting) while it runs: run
    // a copy.
    const Routine routine = m_currentStrategy;
    routine();
}

void OverviewSceneMotionModeStrategy::resetOverview()
{
    if (m_scene == nullptr) {
        ECS_LOG(ERROR) << "Failed execution motion mode strategy, scene is nullptr";
        return;
    }
    m_scene->setRotation(0.0);
    m_currentStrategy = nullptr;
}

// Turns the chart and leaves its centre alone. A course of 90 gives a rotation of -90; a course of
// NaN or 0 gives 0.
bool OverviewSceneMotionModeStrategy::loupe()
{
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    m_scene->setRotation(courseUpRotation(ownShip->cog()));
    return true;
}

// Puts the own ship in the middle at once; the shift to the fixed point follows when
// ownship_track() first runs.
void OverviewSceneMotionModeStrategy::turnOnTrack()
{
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    const QGeoCoordinate position = ownShip->position();
    // Without a valid position there is nothing to centre on: the chart and the installed routine
    // stay as they were.
    if (!position.isValid()) {
        return;
    }
    if (m_scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return;
    }
    m_scene->setSceneCenter(position);
    // Without a course the overview stays north-up; the routine then switches tracking off
    // at its first run.
    m_scene->setRotation(courseUpRotation(ownShip->cog()));
    m_currentStrategy = [this] { return ownship_track(); };
}

bool OverviewSceneMotionModeStrategy::ownship_track()
{
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    const double c = ownShip->cog();
    if (!std::isfinite(c)) {
        settings::Settings* root = SceneServices::settings();
        if (root == nullptr) {
            ECS_LOG(ERROR) << "settings is nullptr";
            return false;
        }
        settings::EcsSettings* ecs = root->ecsSettings();
        if (ecs == nullptr) {
            ECS_LOG(ERROR) << "ecs settings is nullptr";
            return false;
        }
        // The settings handler resets the overview at once and drops this routine; nothing
        // of it is touched after this call.
        ecs->setSetting(settings::EcsSettings::OVERVIEW_OWNSHIP_TRACKING_ENABLED, false, true);
        return false;
    }
    // The chart is turned before it is centred, because the projection takes the difference
    // between the course and the rotation read back. With a course of 90 and a reading of -90 it
    // gets 90 - 90 = 0.
    m_scene->setRotation(courseUpRotation(c));
    const double r = m_scene->getRotation();
    const QGeoCoordinate position = ownShip->position();
    // The new rotation stays even when the position is invalid; only the centring is left out.
    if (!position.isValid()) {
        return false;
    }
    QGeoCoordinate centre;
    // If the projection fails, the own ship is shown in the middle instead of at the fixed point,
    // so it stays in view.
    if (!getProjectionForRelativeMotion(position.latitude(), position.longitude(), c - std::fabs(r), centre)) {
        centre = position;
    }
    m_scene->setSceneCenter(centre);
    return true;
}

void OverviewSceneMotionModeStrategy::sceneResized()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    // The cast gives null both for a missing scene and for one that is not a Qt Quick item, so one
    // check covers both.
    auto* item = dynamic_cast<QQuickItem*>(gui->getScene(QStringLiteral("overview"), 0));
    if (item == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return;
    }
    m_fixedPointX = 0;
    // The offset counts upward, so a negative value lies below the centre. The fraction is cut
    // toward zero: a height of 300 gives -100 and a height of 200 gives -66.
    m_fixedPointY = static_cast<int>(std::trunc(-item->height() / 3.0));
}

// Shares the calculation of the main scene's strategy but passes this object's own scene and fixed
// point.
bool OverviewSceneMotionModeStrategy::getProjectionForRelativeMotion(double latitude, double longitude,
                                                                     double rotation, QGeoCoordinate& out)
{
    return MainSceneMotionModeStrategy::projectForRelativeMotion(m_scene, m_fixedPointX, m_fixedPointY, latitude,
                                                                 longitude, rotation, out);
}

} // namespace velmora::ecs::gui
