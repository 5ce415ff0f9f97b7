/*
 * Turns and centres the main chart as the own ship moves. The chart orientation and motion mode
 * settings pick one of ten routines, which selectStrategy installs and exec runs; a change of
 * either setting, or of tracking, installs afresh. In true motion the ship wanders over the chart
 * and the centre is moved only when the ship is not found inside the reset rectangle; in relative
 * motion the centre follows the ship on each run, shifted by the fixed point. The routines read
 * the newest ship state and the stored settings themselves, so skipped updates do no harm.
 */
#include "GUI/SceneControls/MotionModeStrategies/MainSceneMotionModeStrategy.h"

#include <QPointF>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

#include "Clients/IVoyageProcessorClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/IVoyageParameters.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Selectors for ISDKScene::convertCoordinate. The first two are chained to bring a position to
// item pixels, the last two lead to the drawn plane and back. Geographic points carry the
// longitude in x and the latitude in y.
constexpr int kGeographicToPlane = 9;
constexpr int kPlaneToItemPixel = 3;
constexpr int kGeographicToDrawnPlane = 7;
constexpr int kDrawnPlaneToGeographic = 6;
constexpr int kActiveWaypointParameter = 0;

constexpr double kPi = 3.14159265358979323846;

// The scene rotation that puts direction degrees up; never -0.
double rotationFor(double degrees) { return degrees == 0.0 ? 0.0 : -degrees; }

} // namespace

// Loads the settings, then subscribes to their changes, then to the own ship. Without settings
// neither subscription is made and no routine is installed. Without an own ship the settings are
// still followed, so a later change of orientation, mode or tracking installs a routine.
MainSceneMotionModeStrategy::MainSceneMotionModeStrategy(ISDKScene* scene, QObject* parent)
    : QObject(parent)
    , m_scene(scene)
{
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
    using E = settings::EcsSettings;
    m_chartOrientation = ecs->getSetting(E::CHART_ORIENTATION).toInt();
    m_motionMode = ecs->getSetting(E::MOTION_MODE).toInt();
    m_fixedPointX = ecs->getSetting(E::FIXING_POSITION_X).toInt();
    m_fixedPointY = ecs->getSetting(E::FIXING_POSITION_Y).toInt();
    m_courseStabilisedDeviation = ecs->getSetting(E::RESET_DISPLAY_HDG_STAB_DEVIATION).toInt();
    m_resetEdgePercent = ecs->getSetting(E::RESET_DISPLAY_EDGE_PERCENT).toInt();
    if (!createResetDisplayRect()) {
        ECS_LOG(WARNING) << "failed to create reset display rect";
    }
    m_tracking = ecs->getSetting(E::OWNSHIP_TRACKING_ENABLED).toBool();
    connect(ecs, &E::settingChanged, this, &MainSceneMotionModeStrategy::onMotionSettingChanged);

    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    // The own ship is updated on the dispatcher's thread. The routine reads the own ship's newest
    // state itself: what comes from the dispatcher's thread runs it once per burst on this
    // object's thread.
    const auto follow = [this] { m_ownShipBurst.callOrRequest(); };
    // A direct connection runs the lambda on the emitting thread, so it must do no more than place
    // a request; touching the scene from it would happen on the dispatcher's thread.
    connect(ownShip, &vessel::OwnShip::cogChanged, this, [follow](double) { follow(); }, Qt::DirectConnection);
    connect(ownShip, &vessel::OwnShip::hdgChanged, this, [follow](double) { follow(); }, Qt::DirectConnection);
    connect(ownShip, &vessel::OwnShip::positionChanged, this, [follow](double, double) { follow(); },
            Qt::DirectConnection);
    selectStrategy();
}

// Orientation, mode and tracking install a routine anew. The remaining values are just stored,
// since the routines read them on their next run; the edge percentage also needs its rectangle
// rebuilt.
void MainSceneMotionModeStrategy::onMotionSettingChanged(settings::EcsSettings::E_EcsSettings setting, QVariant value)
{
    using E = settings::EcsSettings;
    switch (setting) {
    case E::CHART_ORIENTATION:
        m_chartOrientation = value.toInt();
        selectStrategy();
        break;
    case E::MOTION_MODE:
        m_motionMode = value.toInt();
        selectStrategy();
        break;
    case E::OWNSHIP_TRACKING_ENABLED:
        m_tracking = value.toBool();
        selectStrategy();
        break;
    case E::RESET_DISPLAY_EDGE_PERCENT:
        m_resetEdgePercent = value.toInt();
        if (!createResetDisplayRect()) {
            ECS_LOG(WARNING) << "failed to create reset display rect";
        }
        break;
    case E::RESET_DISPLAY_HDG_STAB_DEVIATION:
        m_courseStabilisedDeviation = value.toInt();
        break;
    case E::FIXING_POSITION_X:
        m_fixedPointX = value.toInt();
        break;
    case E::FIXING_POSITION_Y:
        m_fixedPointY = value.toInt();
        break;
    default:
        break;
    }
}

void MainSceneMotionModeStrategy::install(Routine routine, const char* name)
{
    m_currentStrategy = std::move(routine);
    ECS_LOG(DEBUG) << name;
}

// Picks the routine by orientation (row) and motion mode (column): orientation 2 with mode 1 gives
// relativeMotion_CourseUp. It installs without running, so the chart moves at the next exec. False
// is returned only when there is no scene.
bool MainSceneMotionModeStrategy::selectStrategy()
{
    if (m_scene == nullptr) {
        return false;
    }
    using Member = bool (MainSceneMotionModeStrategy::*)();
    struct Entry {
        Member routine;
        const char* name;
    };
    // The order of rows and columns is the meaning of the stored setting values; a new row also
    // needs the bounds check below widened.
    static const Entry kTable[5][2] = {
        {{&MainSceneMotionModeStrategy::trueMotion_NorthUp, "trueMotion_NorthUp"},
         {&MainSceneMotionModeStrategy::relativeMotion_NorthUp, "relativeMotion_NorthUp"}},
        {{&MainSceneMotionModeStrategy::trueMotion_CourseStUp, "trueMotion_CourseStUp"},
         {&MainSceneMotionModeStrategy::relativeMotion_CourseStUp, "relativeMotion_CourseStUp"}},
        {{&MainSceneMotionModeStrategy::trueMotion_CourseUp, "trueMotion_CourseUp"},
         {&MainSceneMotionModeStrategy::relativeMotion_CourseUp, "relativeMotion_CourseUp"}},
        {{&MainSceneMotionModeStrategy::trueMotion_LegUp, "trueMotion_LegUp"},
         {&MainSceneMotionModeStrategy::relativeMotion_LegUp, "relativeMotion_LegUp"}},
        {{&MainSceneMotionModeStrategy::trueMotion_Arbitrary, "trueMotion_Arbitrary"},
         {&MainSceneMotionModeStrategy::relativeMotion_Arbitrary, "relativeMotion_Arbitrary"}},
    };
    if (m_motionMode < 0 || m_motionMode > 1 || m_chartOrientation < 0 || m_chartOrientation > 4) {
        // An unknown stored value keeps what runs now.
        return true;
    }
    const Entry& entry = kTable[m_chartOrientation][m_motionMode];
    install([this, member = entry.routine] { return (this->*member)(); }, entry.name);
    return true;
}

// Runs the installed routine once and drops its result, so a routine that could not work, for want
// of a position for instance, is simply tried again on the next run.
void MainSceneMotionModeStrategy::exec()
{
    if (m_scene == nullptr) {
        ECS_LOG(ERROR) << "Failed execution motion mode strategy, scene is nullptr";
        return;
    }
    if (!m_currentStrategy) {
        ECS_LOG(ERROR) << "Failed execution motion mode strategy, current strategy is nullptr";
        return;
    }
    // A leg-up routine may replace itself while it runs: run a copy.
    const Routine routine = m_currentStrategy;
    routine();
}

// The rectangle is kept in item pixels and is stale after a resize. If the rebuild fails, the
// previous rectangle stays in use.
void MainSceneMotionModeStrategy::sceneResized() { createResetDisplayRect(); }

bool MainSceneMotionModeStrategy::createResetDisplayRect()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    auto* item = dynamic_cast<QQuickItem*>(gui->getScene(QStringLiteral("main"), 0));
    if (item == nullptr) {
        ECS_LOG(ERROR) << "mainScene is nullptr";
        return false;
    }
    // Takes the percentage off each side: a 1000 by 800 item at 10 percent gives x 100, y 80,
    // width 800, height 640. Above 50 percent the width and height turn negative, which
    // isOwnshipOutOfResetBorder allows for.
    const double w = item->width();
    const double h = item->height();
    const double p = m_resetEdgePercent / 100.0;
    m_resetDisplayRect = QRectF(w * p, h * p, w - 2 * w * p, h - 2 * h * p);
    return true;
}

// Returns true when the ship lies inside the reset rectangle, contrary to what the name suggests.
// False stands for outside and also for a position that is invalid or cannot be converted, and
// resetBorderCentring answers false by recentring.
bool MainSceneMotionModeStrategy::isOwnshipOutOfResetBorder(vessel::OwnShip* ownShip)
{
    if (ownShip == nullptr || m_scene == nullptr) {
        return false;
    }
    const QGeoCoordinate position = ownShip->position();
    if (!position.isValid()) {
        return false;
    }
    QPointF q;
    if (!m_scene->convertCoordinate(kGeographicToPlane, QPointF(position.longitude(), position.latitude()), q)
        || !m_scene->convertCoordinate(kPlaneToItemPixel, q, q)) {
        return false;
    }
    // The rectangle's lines at p and 1 - p of each side; beyond 50 % they swap, and at 50 %
    // they coincide and nothing is inside.
    const QRectF& r = m_resetDisplayRect;
    // Sorting the edges makes a rectangle of negative size usable: at 60 percent of a 1000 pixel
    // width the lines lie at 600 and 400, and left becomes 400.
    const double left = std::min(r.left(), r.left() + r.width());
    const double right = std::max(r.left(), r.left() + r.width());
    const double top = std::min(r.top(), r.top() + r.height());
    const double bottom = std::max(r.top(), r.top() + r.height());
    if (left == right || top == bottom) {
        return false;
    }
    // The edges belong to the inside; the conversions may miss a point on them by a rounding.
    constexpr double kEdge = 1e-6;
    return q.x() >= left - kEdge && q.x() <= right + kEdge && q.y() >= top - kEdge && q.y() <= bottom + kEdge;
}

bool MainSceneMotionModeStrategy::getProjectionForRelativeMotion(double latitude, double longitude, double rotation,
                                                                 QGeoCoordinate& out)
{
    return projectForRelativeMotion(m_scene, m_fixedPointX, m_fixedPointY, latitude, longitude, rotation, out);
}

// Finds the centre that makes the ship appear at the fixed point. The offset is taken as direction
// and length, turned by the rotation, and subtracted from the ship in the drawn plane. It uses
// only its arguments, and out is written only on success.
bool MainSceneMotionModeStrategy::projectForRelativeMotion(ISDKScene* scene, int fixedPointX, int fixedPointY,
                                                           double latitude, double longitude, double rotation,
                                                           QGeoCoordinate& out)
{
    if (scene == nullptr) {
        return false;
    }
    const double x = fixedPointX;
    const double y = fixedPointY;
    // The offset's direction clockwise from straight up, and its length.
    const double beta = ecsUtils::normalizeAngle(std::atan2(x, y) * 180.0 / kPi);
    const double d = std::sqrt(x * x + y * y);
    QPointF p;
    if (!scene->convertCoordinate(kGeographicToDrawnPlane, QPointF(longitude, latitude), p)) {
        return false;
    }
    // With a fixed point of 30, 40 the length is 50. At rotation 0 the centre is the ship minus
    // (30, 40); at rotation 90 the offset turns to (40, -30), so the centre lies 40 less in x and
    // 30 more in y.
    const double theta = (beta + rotation) * kPi / 180.0;
    const QPointF centre(p.x() - d * std::sin(theta), p.y() - d * std::cos(theta));
    QPointF g;
    if (!scene->convertCoordinate(kDrawnPlaneToGeographic, centre, g)) {
        return false;
    }
    out.setLatitude(g.y());
    out.setLongitude(g.x());
    return true;
}

// Falls back from heading to course over ground to 0, so the result is finite in each case and can
// be used as a rotation.
double MainSceneMotionModeStrategy::headingValue(const vessel::OwnShip& ownShip)
{
    const double hdg = ownShip.hdg();
    if (std::isfinite(hdg)) {
        return hdg;
    }
    const double cog = ownShip.cog();
    return std::isfinite(cog) ? cog : 0.0;
}

// Gives the direction of the active leg, or 0 when it cannot be told, which turns the chart north
// up. With no active voyage it also installs true motion north up, which stays for later runs
// until selectStrategy installs another routine.
double MainSceneMotionModeStrategy::legAzimuth()
{
    IVoyageProcessorClient* voyage = App::GetInstance()->voyageProcessorClient();
    if (voyage == nullptr || !voyage->isVoyageActivated()) {
        // Only this object's fields are touched after this: the running routine is a copy.
        install([this] { return trueMotion_NorthUp(); }, "trueMotion_NorthUp");
        return 0.0;
    }
    const std::shared_ptr<Route> route = voyage->getVoyage();
    const std::shared_ptr<IVoyageParameters> parameters = voyage->lastVoyageParameters();
    if (!route || !parameters) {
        return 0.0;
    }
    QVariant value;
    if (!parameters->getParameter(kActiveWaypointParameter, value)) {
        return 0.0;
    }
    bool converted = false;
    const uint index = value.toUInt(&converted);
    // The index names the waypoint a leg ends at, so 0 has no leg before it and an index equal to
    // the number of waypoints lies past the end.
    if (!converted || index < 1 || index >= route->waypoints.size()) {
        return 0.0;
    }
    // For index 3 the leg runs from waypoint 2 to waypoint 3, counted from 0.
    const double azimuth = route->waypoints[index - 1].position.azimuthTo(route->waypoints[index].position);
    return std::isfinite(azimuth) ? azimuth : 0.0;
}

// Decides whether the heading has drifted far enough to turn the chart, so that small yawing does
// not keep rotating it. The chart's rotation is the negated direction, hence the sum: heading 5
// with rotation -355 gives -350, which wraps to a deviation of 10. A deviation equal to the limit
// does not turn yet.
bool MainSceneMotionModeStrategy::courseStabilisedTurn(double heading, double& deviation) const
{
    // The angle between the heading and the one the chart is set for, 0 to 180: a change of
    // 10 degrees across south or north is 10 degrees, not 350.
    deviation = std::fabs(std::remainder(heading + m_scene->getRotation(), 360.0));
    return deviation > m_courseStabilisedDeviation;
}

// Jumps the centre to the ship once it is no longer found inside the rectangle; until then the
// chart stands still and the ship moves across it.
void MainSceneMotionModeStrategy::resetBorderCentring(vessel::OwnShip& ownShip)
{
    if (m_tracking && !isOwnshipOutOfResetBorder(&ownShip)) {
        m_scene->setSceneCenter(ownShip.position());
    }
}

// Centres so that the ship stays at the fixed point. A fixed point of 0, 0 means the middle of the
// chart and needs no projection; a failed projection falls back to the middle too, so the ship is
// still followed.
void MainSceneMotionModeStrategy::fixedPointCentring(vessel::OwnShip& ownShip, double rotation)
{
    const QGeoCoordinate position = ownShip.position();
    QGeoCoordinate centre = position;
    if (m_fixedPointX != 0 || m_fixedPointY != 0) {
        QGeoCoordinate projected;
        if (getProjectionForRelativeMotion(position.latitude(), position.longitude(), rotation, projected)) {
            centre = projected;
        }
    }
    m_scene->setSceneCenter(centre);
}

vessel::OwnShip* MainSceneMotionModeStrategy::requireOwnShip()
{
    vessel::OwnShip* ownShip = SceneServices::ownShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
    }
    return ownShip;
}

// Shared last step of the true motion routines that move the centre. Tracking switched off counts
// as success because there is nothing to do; only an invalid position is a failure.
bool MainSceneMotionModeStrategy::followInTrueMotion(vessel::OwnShip& ownShip)
{
    if (!m_tracking) {
        return true;
    }
    if (!ownShip.position().isValid()) {
        return false;
    }
    resetBorderCentring(ownShip);
    return true;
}

bool MainSceneMotionModeStrategy::turnAndFollowInRelativeMotion(vessel::OwnShip& ownShip, double azimuth)
{
    // The turn comes first because the offset is computed from the rotation the scene then
    // reports: azimuth 90 sets -90, and if the scene reports -90 the remainder is 0 and the fixed
    // point is not turned further.
    m_scene->setRotation(rotationFor(azimuth));
    if (!m_tracking) {
        return true;
    }
    if (!ownShip.position().isValid()) {
        return false;
    }
    // The fixed point turns with what is left between the azimuth and the chart's rotation.
    fixedPointCentring(ownShip, azimuth - std::fabs(m_scene->getRotation()));
    return true;
}

// North up needs no own ship while tracking is off, so the rotation is reset even when there is
// none.
bool MainSceneMotionModeStrategy::trueMotion_NorthUp()
{
    m_scene->setRotation(0.0);
    if (!m_tracking) {
        return true;
    }
    vessel::OwnShip* ownShip = requireOwnShip();
    return ownShip != nullptr && followInTrueMotion(*ownShip);
}

// Turns only when the heading leaves the allowed deviation; otherwise the chart keeps its last
// rotation while the centre is still looked after.
bool MainSceneMotionModeStrategy::trueMotion_CourseStUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    if (ownShip == nullptr) {
        return false;
    }
    const double h = headingValue(*ownShip);
    double deviation = 0.0;
    if (courseStabilisedTurn(h, deviation)) {
        m_scene->setRotation(rotationFor(h));
    }
    return followInTrueMotion(*ownShip);
}

// The turn needs just a heading, so it happens even when the position is invalid or tracking is
// off.
bool MainSceneMotionModeStrategy::trueMotion_CourseUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    if (ownShip == nullptr) {
        return false;
    }
    m_scene->setRotation(rotationFor(headingValue(*ownShip)));
    return followInTrueMotion(*ownShip);
}

bool MainSceneMotionModeStrategy::trueMotion_LegUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    // The position is required before the leg is looked up, so without one the chart neither turns
    // nor falls back to north up.
    if (ownShip == nullptr || !ownShip->position().isValid()) {
        return false;
    }
    m_scene->setRotation(rotationFor(legAzimuth()));
    return followInTrueMotion(*ownShip);
}

bool MainSceneMotionModeStrategy::trueMotion_Arbitrary()
{
    // The rotation and the centre stay as the user left them.
    return true;
}

// The rotation is reset before the ship is looked at, so the chart is north up even when centring
// has to fail.
bool MainSceneMotionModeStrategy::relativeMotion_NorthUp()
{
    m_scene->setRotation(0.0);
    if (!m_tracking) {
        return true;
    }
    vessel::OwnShip* ownShip = requireOwnShip();
    if (ownShip == nullptr || !ownShip->position().isValid()) {
        return false;
    }
    fixedPointCentring(*ownShip, 0.0);
    return true;
}

bool MainSceneMotionModeStrategy::relativeMotion_CourseStUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    if (ownShip == nullptr) {
        return false;
    }
    const double h = headingValue(*ownShip);
    // Checked before the turn: without a position the chart keeps its old rotation, unlike in
    // trueMotion_CourseStUp.
    if (!ownShip->position().isValid()) {
        return false;
    }
    double deviation = 0.0;
    const bool turned = courseStabilisedTurn(h, deviation);
    if (turned) {
        m_scene->setRotation(rotationFor(h));
    }
    if (!m_tracking) {
        return true;
    }
    fixedPointCentring(*ownShip, turned ? deviation : 0.0);
    return true;
}

bool MainSceneMotionModeStrategy::relativeMotion_CourseUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    return ownShip != nullptr && turnAndFollowInRelativeMotion(*ownShip, headingValue(*ownShip));
}

bool MainSceneMotionModeStrategy::relativeMotion_LegUp()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    return ownShip != nullptr && turnAndFollowInRelativeMotion(*ownShip, legAzimuth());
}

// Moves only the centre; the rotation stays as the user set it.
bool MainSceneMotionModeStrategy::relativeMotion_Arbitrary()
{
    vessel::OwnShip* ownShip = requireOwnShip();
    if (ownShip == nullptr || !ownShip->position().isValid()) {
        return false;
    }
    fixedPointCentring(*ownShip, 0.0);
    return true;
}

} // namespace velmora::ecs::gui
