/*
 * Turns mouse, touch, wheel and hover input on a chart scene into panning, zooming, object picking
 * and menu requests. Mouse and touch handling meet in the virtual buttonDrag and buttonClicked, so
 * an override of either changes both kinds of input. A left click queries a square around the
 * point, filters the hits into m_pickedObjects, then selects a lone hit directly or shows a menu
 * whose answer comes back through onObjectSelected. Gestures live across events in
 * m_pressPosition, m_lastDragPosition and m_lastPinchDistance; for the last two, zero means
 * nothing is recorded yet. initialize supplies the palette and the scaled pick size.
 */
#include "GUI/StateMachine/states/ViewingState.h"

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPixmap>
#include <QQuickItem>
#include <QTimer>
#include <QTouchEvent>
#include <QTransform>
#include <QWheelEvent>

#include <cmath>

#include "Clients/ILogbookPickClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateMachine.h"
#include "Mode/AppModeManager.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ITarget.h"
#include "Vessel/Targets.h"

namespace velmora::ecs::gui {

namespace {

const QString kViewingMainScene = QStringLiteral("main");

// Conversions of the engine scene.
constexpr int kItemToGeo = 4;
// moveScene uses this pair to shift the centre in plane coordinates and convert it back.
// Geographic points pass through convertCoordinate as a QPointF with longitude in x and latitude
// in y.
constexpr int kPlaneToGeo = 6;
constexpr int kGeoToPlane = 7;

// Object groups, codes and attributes of the pick.
constexpr int kTargetCode = 52004;
constexpr int kModuleGroup = 1000;
// Both ends of the alarm range are inclusive, and kPoiCode lies below it, so the two tests in
// kindOf cannot both match.
constexpr int kFirstAlarmCode = 100010;
constexpr int kLastAlarmCode = 100046;
constexpr int kPoiCode = 100002;
constexpr int kChartGroup = 1;
constexpr int kEventMarkCode = 8197;
constexpr int kTrackPointCode = 58006;
constexpr int kRecordIndexAttribute = 56001;
constexpr int kEventNumberAttribute = 56102;
constexpr int kEventNameAttribute = 116;
constexpr int kEventTextAttribute = 158;
constexpr int kPoiNumberAttribute = 1000002;
constexpr int kPoiNameAttribute = 1000010;
constexpr int kArpaNumberAttribute = 52070;

// What a pick can act on; None marks an object that onObjectsClicked drops from the pick.
enum class PickKind { None, Target, Alarm, Poi, EventMark, TrackPoint };

// The cross-cast works because scene items are also QObjects. A null scene, or one that is no
// QObject, gives an empty name, which matches no named scene.
QString viewingSceneName(IScene* scene)
{
    const auto* object = dynamic_cast<QObject*>(scene);
    return object != nullptr ? object->objectName() : QString();
}

ISDKScene* viewingEngineScene(IScene* scene) { return scene != nullptr ? scene->getSDKScene() : nullptr; }

// The radar mode object while radar mode is in force; null in chart mode.
RadarModeManager* viewingRadarMode()
{
    App* app = App::GetInstance();
    AppModeManager* modes = app != nullptr ? app->GetAppModeManager() : nullptr;
    if (modes == nullptr || modes->mode() != AppModeManager::Radar) {
        return nullptr;
    }
    return dynamic_cast<RadarModeManager*>(modes->getManager(AppModeManager::Radar));
}

// Halves round away from zero, so 10.5 becomes 11 and -10.5 becomes -11.
QPointF roundedPoint(const QPointF& point) { return QPointF(std::round(point.x()), std::round(point.y())); }

// Tests in order and stops at the first failure, so a null object is never dereferenced. On false,
// group and code must not be used, since one of them may still hold its old value.
bool readKind(const std::shared_ptr<IChartObject>& object, int& group, int& code)
{
    return object && object->getGroup(group) && object->getCode(code);
}

PickKind kindOf(int group, int code)
{
    // Targets are recognised by code alone, whatever their group; the kinds below need both group
    // and code to match.
    if (code == kTargetCode) {
        return PickKind::Target;
    }
    if (group == kModuleGroup && code >= kFirstAlarmCode && code <= kLastAlarmCode) {
        return PickKind::Alarm;
    }
    if (group == kModuleGroup && code == kPoiCode) {
        return PickKind::Poi;
    }
    if (group == kChartGroup && code == kEventMarkCode) {
        return PickKind::EventMark;
    }
    if (group == kChartGroup && code == kTrackPointCode) {
        return PickKind::TrackPoint;
    }
    return PickKind::None;
}

// The first element of a record-index attribute; false when it is missing or empty.
bool recordIndex(const std::shared_ptr<IChartObject>& object, unsigned& index)
{
    QVariant value;
    if (!object->getAttribute(kRecordIndexAttribute, value)) {
        return false;
    }
    const QVariantList list = value.toList();
    if (list.isEmpty()) {
        return false;
    }
    // toUInt gives 0 for an element that is no number, so true means that an element exists, not
    // that it was numeric.
    index = list.first().toUInt();
    return true;
}

// A number attribute, converted; 0 when the value does not convert.
bool numberAttribute(const std::shared_ptr<IChartObject>& object, int code, qint64& number)
{
    QVariant value;
    if (!object->getAttribute(code, value)) {
        return false;
    }
    bool converted = false;
    number = value.toLongLong(&converted);
    if (!converted) {
        number = 0;
    }
    // True means that the attribute is present, even when its value did not convert and number was
    // set to 0.
    return true;
}

// A missing attribute and an empty text look the same to the caller; objectLabel relies on that to
// fall back from the name to the number.
QString textAttribute(const std::shared_ptr<IChartObject>& object, int code)
{
    QVariant value;
    if (!object->getAttribute(code, value)) {
        return {};
    }
    return value.toString();
}

} // namespace

ViewingState::ViewingState(QObject* parent)
    : IState(parent)
    , m_longTouchTimer(new QTimer(this))
{
    // Single shot, so one held finger opens the menu at most once. onTouchEvent stops the timer on
    // movement, on a second finger and on release.
    m_longTouchTimer->setSingleShot(true);
    m_longTouchTimer->setInterval(kLongTouchMs);
    connect(m_longTouchTimer, &QTimer::timeout, this, &ViewingState::touchLongClick);
    // The window comes solely from a StateMachine parent. With another parent m_window stays null,
    // activate fails, and the methods that emit through the window check it first.
    if (auto* machine = qobject_cast<StateMachine*>(parent)) {
        m_window = machine->getWindow();
    } else {
        ECS_LOG(ERROR) << "parent is nullptr";
    }
}

// Disconnecting a connection that was never made is harmless in Qt, so no check is needed here or
// in the other places that drop the menu connection.
ViewingState::~ViewingState() { disconnect(m_menuConnection); }

bool ViewingState::initialize()
{
    settings::Settings* root = SceneServices::settings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings nullptr";
        return false;
    }
    settings::EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings nullptr";
        return false;
    }
    // The palette is read once and then kept current by the signal. A change does not repaint the
    // cursor by itself; the next setCursor call, on activation or hover enter, picks it up.
    m_palette = ecs->getSetting(settings::EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt();
    connect(ecs, &settings::EcsSettings::settingChanged, this,
            [this](settings::EcsSettings::E_EcsSettings key, const QVariant& value) {
                if (key == settings::EcsSettings::SYSTEM_DISPLAY_PALETTE) {
                    m_palette = value.toInt();
                }
            });
    const GuiBase* gui = SceneServices::gui();
    // Without a gui the factor is 1.0. The scaled half size is truncated to whole pixels: 20 * 1.5
    // gives 30, and 20 * 1.33 = 26.6 gives 26.
    const double scaleFactor = gui != nullptr ? gui->scaleFactor() : 1.0;
    // A factor that is no size at all would make the square meaningless (and its conversion
    // to unsigned undefined): such a factor leaves the unscaled square.
    m_pickHalfSize = std::isfinite(scaleFactor) && scaleFactor > 0.0
                         ? static_cast<unsigned>(kPickHalfSize * scaleFactor)
                         : kPickHalfSize;
    return true;
}

bool ViewingState::activate()
{
    // A missing window is the one failure that refuses activation. Without a gui or main scene the
    // state still becomes active, just without setting its cursor.
    if (m_window == nullptr) {
        ECS_LOG(ERROR) << "window nullptr";
        return false;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return true;
    }
    IScene* main = gui->getScene(kViewingMainScene, 0);
    if (main == nullptr) {
        ECS_LOG(ERROR) << "mainScene nullptr";
        return true;
    }
    setCursor(main);
    return true;
}

void ViewingState::deactivate()
{
    if (m_window == nullptr) {
        ECS_LOG(ERROR) << "sceneControls nullptr";
        return;
    }
    // The menu is cut off before it is told to close, so a selection signalled while closing
    // cannot reach a state that is no longer active.
    disconnect(m_menuConnection);
    emit m_window->closeObjectSelectionMenu();
}

QString ViewingState::cursorPath(int palette) const
{
    // Palette 2 with the default file name gives
    // ":/common/images/CursorIcons/Night/cursor_cross.png". The file name comes from a virtual
    // getter, so a subclass with its own m_cursorFileName gets its cursor through the same path.
    const char* folder = palette == 1 ? "Dusk/" : palette == 2 ? "Night/" : "Day/";
    return QStringLiteral(":/common/images/CursorIcons/") + QLatin1String(folder) + getCursorFileName();
}

void ViewingState::setCursor(IScene* scene)
{
    // A scene that is no QQuickItem cannot carry a cursor and is left alone, as is one whose image
    // fails to load, which keeps its previous cursor.
    auto* item = dynamic_cast<QQuickItem*>(scene);
    if (item == nullptr) {
        return;
    }
    const QImage image(cursorPath(m_palette));
    if (image.isNull()) {
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(
        image.scaled(kCursorSide, kCursorSide, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // The hot spot is the middle of the scaled image, 24 by 24 in a 48 pixel square, so the
    // reported position matches the centre of the cross.
    item->setCursor(QCursor(pixmap, kCursorSide / 2, kCursorSide / 2));
}

bool ViewingState::isSceneNamed(IScene* scene, QLatin1String name)
{
    const auto* object = dynamic_cast<QObject*>(scene);
    return object != nullptr && object->objectName() == name;
}

// Subclasses call this from their constructors, so it uses no instance state. The caller must
// handle null, which is returned when the gui, scene, engine scene or layer is missing.
ILayer* ViewingState::mainSceneLayer(int layerId)
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return nullptr;
    }
    IScene* main = gui->getScene(QStringLiteral("main"), 0);
    if (main == nullptr) {
        ECS_LOG(ERROR) << "main scene nullptr";
        return nullptr;
    }
    ISDKScene* sdk = main->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return nullptr;
    }
    ILayer* layer = sdk->getSceneLayer(layerId);
    if (layer == nullptr) {
        ECS_LOG(ERROR) << "layer nullptr";
    }
    return layer;
}

void ViewingState::emitCloseSignals()
{
    if (m_window != nullptr) {
        emit m_window->closeObjectSelectionMenu();
        emit m_window->closeRadialMenu();
        emit m_window->hideCustomButton();
    }
}

void ViewingState::onMouseEvent(IScene* scene, QMouseEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // Runs before the dispatch for every mouse event type, moves included, so open menus are asked
    // to close before the handlers below can open a new one.
    emitCloseSignals();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        onMousePress(scene, event);
        break;
    case QEvent::MouseButtonRelease:
        onMouseRelease(scene, event);
        break;
    case QEvent::MouseMove:
    // A double click is handled as a move, not as a press, so m_pressPosition keeps the first
    // press and the closing release is measured against that.
    case QEvent::MouseButtonDblClick:
        onMouseMove(scene, event);
        break;
    default:
        break;
    }
}

void ViewingState::onMousePress(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr) {
        return;
    }
    if (m_window != nullptr) {
        emit m_window->closeObjectSelectionMenu();
    }
    // Rounded in the same way as the release, so the click test compares whole pixels.
    // ZoomToolState also takes this point as the first corner of its rectangle.
    m_pressPosition = roundedPoint(event->localPos());
}

void ViewingState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr) {
        return;
    }
    const QPointF release = roundedPoint(event->localPos());
    // Adds the horizontal and vertical distance instead of taking the straight line. With a drag
    // distance of 10, a release 4 right and 3 down of the press gives 7 and is a click, while 6
    // and 4 gives 10 and is not.
    const double distance = std::abs(release.x() - m_pressPosition.x()) + std::abs(release.y() - m_pressPosition.y());
    if (distance < QApplication::startDragDistance()) {
        buttonClicked(scene, event->button(), release);
    }
    m_pressedButton = 0;
    // Back to the no-drag marker, so the next drag starts with a fresh anchor instead of jumping
    // from the end of this one.
    m_lastDragPosition = QPointF(0, 0);
}

void ViewingState::onMouseMove(IScene* scene, QMouseEvent* event)
{
    // Qt reports no button in button() for a move event, so the left button is passed explicitly;
    // overrides of buttonDrag may test for it.
    buttonDrag(scene, Qt::LeftButton, roundedPoint(event->localPos()));
}

void ViewingState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    Q_UNUSED(button);
    if (scene == nullptr) {
        return;
    }
    // The point (0, 0) stands for no drag in progress. The first position of a drag just sets the
    // anchor, and panning starts with the second.
    if (m_lastDragPosition == QPointF(0, 0)) {
        m_lastDragPosition = point;
        return;
    }
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    QGeoCoordinate geo;
    // The position is converted before the scene moves, so it belongs to the chart as it stood
    // when the event arrived. A failed conversion skips the readout but not the pan.
    if (scenePosToGeoCoordinate(scene, point, geo) && m_window != nullptr) {
        m_window->setCursorGeoPosition(geo);
    }
    const double dx = point.x() - m_lastDragPosition.x();
    const double dy = point.y() - m_lastDragPosition.y();
    // The anchor advances with each step, so the next event moves the scene by its own difference
    // and not by the whole distance since the press.
    m_lastDragPosition = point;
    // Item y grows downwards, hence the sign change. A drag 10 right and 5 down calls
    // moveScene(10, -5), which shifts the plane centre by -10 in x and +5 in y, so the chart
    // follows the pointer.
    moveScene(sdk, dx, -dy);
}

// Shifts the centre against the given offset, working in plane coordinates because pixel offsets
// cannot be added to degrees. If reading the centre or either conversion fails, the scene stays
// where it is.
void ViewingState::moveScene(ISDKScene* sdk, double dx, double dy)
{
    if (sdk == nullptr) {
        return;
    }
    QGeoCoordinate centre;
    if (!sdk->getSceneCenter(centre)) {
        return;
    }
    QPointF plane;
    QPointF moved;
    if (!sdk->convertCoordinate(kGeoToPlane, QPointF(centre.longitude(), centre.latitude()), plane)
        || !sdk->convertCoordinate(kPlaneToGeo, QPointF(plane.x() - dx, plane.y() - dy), moved)) {
        qDebug() << "CoordinateTransfrom failure";
        return;
    }
    // The result comes back as longitude in x and latitude in y, while QGeoCoordinate takes
    // latitude first, so the two are swapped.
    sdk->setSceneCenter(QGeoCoordinate(moved.y(), moved.x()));
}

void ViewingState::onWheelEvent(IScene* scene, QWheelEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    emitCloseSignals();
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    const QPoint delta = event->angleDelta();
    // Both conditions must hold, so this branch needs radar mode and the scene named main. The
    // range step looks at the vertical wheel direction alone.
    if (RadarModeManager* radar = viewingRadarMode(); radar != nullptr && viewingSceneName(scene) == kViewingMainScene) {
        // In radar mode the wheel steps the radar range of the main scene instead of zooming;
        // the overview still zooms.
        radar->setRangeStep(delta.y() > 0);
        return;
    }
    // The direction alone counts, not the size of the turn: a delta of (0, 120) or (120, 0) gives
    // 1.1 and (0, -120) gives 0.9. The point under the pointer is passed as the zoom position.
    const double factor = delta.y() > 0 || delta.x() > 0 ? 1.1 : 0.9;
    sdk->zoomAt(factor, event->position().x(), event->position().y());
}

void ViewingState::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    const auto& points = event->touchPoints();
    // One finger taps, holds or drags and two fingers pinch; events with more points are ignored.
    if (points.size() == 1) {
        const QPointF p = points.first().pos();
        switch (event->type()) {
        case QEvent::TouchBegin:
            emitCloseSignals();
            // Scene and position are kept because touchLongClick runs from the timer and has no
            // event to read them from.
            m_longTouchScene = scene;
            m_pressPosition = p;
            m_longTouchTimer->start();
            break;
        case QEvent::TouchEnd:
            m_lastPinchDistance = 0.0;
            // A timer still running means the finger was lifted within 300 ms without an update or
            // a second finger, which makes it a tap. If it has fired, the right click was already
            // delivered and no left click may follow.
            if (m_longTouchTimer->isActive()) {
                buttonClicked(scene, Qt::LeftButton, p);
                m_longTouchTimer->stop();
            }
            m_lastDragPosition = QPointF(0, 0);
            break;
        case QEvent::TouchUpdate:
            // An update ends the wait for a long touch, and the release will then find the timer
            // stopped and produce no click either.
            m_longTouchTimer->stop();
            buttonDrag(scene, Qt::LeftButton, p);
            break;
        default:
            break;
        }
    } else if (points.size() == 2) {
        // A second finger rules out a long touch. Clearing the drag anchor makes a later
        // one-finger drag start afresh, so the scene does not jump by the distance covered during
        // the pinch.
        m_longTouchTimer->stop();
        m_lastDragPosition = QPointF(0, 0);
        // Radar mode keeps its radar range: no pinch zoom.
        if (viewingRadarMode() == nullptr) {
            processTouchZoom(scene, event);
        }
    }
}

void ViewingState::processTouchZoom(IScene* scene, QTouchEvent* event)
{
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return;
    }
    const auto& points = event->touchPoints();
    if (points.size() < 2) {
        return;
    }
    const QPointF p1 = points.at(0).pos();
    const QPointF p2 = points.at(1).pos();
    // When both fingers land together there is a distance but no change yet, so it is just stored.
    if (event->type() == QEvent::TouchBegin) {
        m_lastPinchDistance = QLineF(p1, p2).length();
        return;
    }
    if (event->type() != QEvent::TouchUpdate) {
        return;
    }
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    const double distance = QLineF(p1, p2).length();
    const double previous = m_lastPinchDistance;
    // Stored before the check below, so that an update without a baseline still supplies one for
    // the next update.
    m_lastPinchDistance = distance;
    // Zero means that the second finger joined without a two-finger begin. Returning here also
    // avoids dividing by zero.
    if (previous <= 0.0) {
        return;
    }
    const QPointF middle = p2 + (p1 - p2) * 0.5;
    // The factor is relative to the previous update, not to the start of the pinch: fingers going
    // from 200 to 220 pixels apart zoom by 1.1 about their midpoint.
    sdk->zoomAt(distance / previous, middle.x(), middle.y());
}

// Delivers a long touch as a right click at the point where the finger landed, so it opens the
// radial menu by the same path as the mouse.
void ViewingState::touchLongClick() { buttonClicked(m_longTouchScene, Qt::RightButton, m_pressPosition); }

void ViewingState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    // Setting the cursor on entry also brings in a palette change made since it was last set.
    if (event->type() == QEvent::HoverEnter) {
        setCursor(scene);
    }
    QGeoCoordinate geo;
    if (scenePosToGeoCoordinate(scene, roundedPoint(event->posF()), geo) && m_window != nullptr) {
        m_window->setCursorGeoPosition(geo);
    }
}

// On false, geo is left unchanged, so callers must test the result before using it.
bool ViewingState::scenePosToGeoCoordinate(IScene* scene, const QPointF& point, QGeoCoordinate& geo) const
{
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return false;
    }
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    QPointF out;
    const bool converted = sdk->convertCoordinate(kItemToGeo, point, out);
    if (converted) {
        geo.setLatitude(out.y());
        geo.setLongitude(out.x());
    }
    return converted;
}

void ViewingState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    // Clicks on any scene other than main are dropped here, so picking and the radial menu belong
    // to the main scene.
    if (scene == nullptr || viewingSceneName(scene) != kViewingMainScene) {
        return;
    }
    if (button == Qt::LeftButton) {
        std::vector<std::shared_ptr<IChartObject>> objects;
        if (getObjectsFromScene(scene, point, objects) && !objects.empty()) {
            onObjectsClicked(scene, objects, point);
        }
    } else if (button == Qt::RightButton) {
        if (m_window != nullptr) {
            emit m_window->openRadialMenu(point);
        }
    }
}

// Builds the pick square in item pixels, turns it by the scene rotation about the click and
// converts two opposite corners. first and second are written only when both conversions succeed.
bool ViewingState::createRectangleGeometry(IScene* scene, const QPointF& point, QGeoCoordinate& first,
                                           QGeoCoordinate& second) const
{
    if (scene == nullptr) {
        return false;
    }
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    const double rotation = sdk->getRotation();
    const double h = m_pickHalfSize;
    // With y growing downwards, a is the lower left corner and b the upper right. For a click at
    // (100, 200) and a half size of 20 they are (80, 220) and (120, 180).
    const QPointF a(std::trunc(point.x() - h), std::trunc(point.y() + h));
    const QPointF b(std::trunc(point.x() + h), std::trunc(point.y() - h));
    QTransform turn;
    // QTransform applies these calls to a point in reverse order: move the click to the origin,
    // rotate, move back. At a rotation of 90 the corner (80, 220) becomes (80, 180) and (120, 180)
    // becomes (120, 220).
    turn.translate(point.x(), point.y());
    turn.rotate(rotation);
    turn.translate(-point.x(), -point.y());
    const QPointF turnedA = roundedPoint(turn.map(a));
    const QPointF turnedB = roundedPoint(turn.map(b));
    QGeoCoordinate geoA;
    QGeoCoordinate geoB;
    if (!scenePosToGeoCoordinate(scene, turnedA, geoA) || !scenePosToGeoCoordinate(scene, turnedB, geoB)) {
        return false;
    }
    first = geoB;
    second = geoA;
    return true;
}

bool ViewingState::getObjectsFromScene(IScene* scene, const QPointF& point,
                                       std::vector<std::shared_ptr<IChartObject>>& out) const
{
    ISDKScene* sdk = viewingEngineScene(scene);
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return false;
    }
    QGeoCoordinate first;
    QGeoCoordinate second;
    if (!createRectangleGeometry(scene, point, first, second)) {
        return false;
    }
    return sdk->getObjectsInRect(first, second, out);
}

void ViewingState::onObjectsClicked(IScene* scene, std::vector<std::shared_ptr<IChartObject>> objects,
                                    const QPointF& point)
{
    // Drops what an earlier click left behind, for instance when its menu was closed without a
    // choice.
    m_pickedObjects.clear();
    for (const auto& object : objects) {
        int group = 0;
        int code = 0;
        if (!readKind(object, group, code)) {
            // An object that cannot say what it is spoils the whole pick.
            m_pickedObjects.clear();
            return;
        }
        const PickKind kind = kindOf(group, code);
        if (kind == PickKind::None) {
            continue;
        }
        // A track point is found again through its record index, so one lacking that attribute
        // could not be acted on and is left out of the pick.
        if (kind == PickKind::TrackPoint) {
            QVariant index;
            if (!object->getAttribute(kRecordIndexAttribute, index)) {
                continue;
            }
        }
        m_pickedObjects.push_back(object);
    }
    if (m_pickedObjects.empty()) {
        return;
    }
    // Kept as a member because the menu answer arrives later, without a position, and the edit
    // widgets open at this point.
    m_lastClickPosition = point;
    if (m_pickedObjects.size() == 1) {
        // A single hit needs no menu and takes the same route as a menu choice, with index 0.
        onObjectSelected(0);
    } else {
        showObjectSelectMenu(scene, m_pickedObjects);
    }
}

QString ViewingState::objectLabel(const std::shared_ptr<IChartObject>& object) const
{
    int group = 0;
    int code = 0;
    // This and the other unrecognised cases return a text instead of nothing, so the menu has one
    // label for each object.
    if (!readKind(object, group, code)) {
        return tr("Unknown");
    }
    switch (kindOf(group, code)) {
    case PickKind::Target: {
        std::shared_ptr<ITarget> target;
        if (!object->getTarget(target) || !target) {
            return tr("Unknown");
        }
        const int type = target->getType();
        // Types 0 and 2 are labelled with the target id, type 1 below with a number attribute. If
        // that value is missing, the label is just the kind.
        if (type == 0 || type == 2) {
            QString label = type == 0 ? tr("AIS target") : tr("USW target");
            uint64_t id = 0;
            if (target->getId(id)) {
                label += QLatin1Char(' ') + QString::number(id);
            }
            return label;
        }
        if (type == 1) {
            QString label = tr("ARPA target");
            QVariant value;
            bool converted = false;
            if (target->getAttributeValue(kArpaNumberAttribute, value)) {
                const int number = value.toInt(&converted);
                if (converted) {
                    label += QLatin1Char(' ') + QString::number(number);
                }
            }
            return label;
        }
        return tr("Unknown");
    }
    case PickKind::Alarm:
        return tr("Alert");
    case PickKind::Poi:
    case PickKind::EventMark: {
        const bool poi = kindOf(group, code) == PickKind::Poi;
        QString label = poi ? tr("POI") : tr("Event");
        const QString name = textAttribute(object, poi ? kPoiNameAttribute : kEventNameAttribute);
        qint64 number = 0;
        // The name wins over the number. A POI named Reef gives "POI Reef", an unnamed one with
        // number 7 gives "POI 7", and one with neither gives "POI".
        if (!name.isEmpty()) {
            label += QLatin1Char(' ') + name;
        } else if (numberAttribute(object, poi ? kPoiNumberAttribute : kEventNumberAttribute, number)) {
            label += QLatin1Char(' ') + QString::number(number);
        }
        return label;
    }
    case PickKind::TrackPoint: {
        QString label = tr("Track point");
        unsigned index = 0;
        if (recordIndex(object, index)) {
            label += QLatin1Char(' ') + QString::number(index);
        }
        return label;
    }
    case PickKind::None:
        break;
    }
    return tr("Unknown");
}

void ViewingState::showObjectSelectMenu(IScene* scene, std::vector<std::shared_ptr<IChartObject>>& objects)
{
    Q_UNUSED(scene);
    if (m_window == nullptr) {
        ECS_LOG(ERROR) << "sceneControls nullptr";
        return;
    }
    QStringList labels;
    // Labels keep the order of the objects, because the menu answers with a position that
    // onObjectSelected uses as an index into m_pickedObjects. Skipping an object here would shift
    // the ones after it.
    for (const auto& object : objects) {
        labels << objectLabel(object);
    }
    // Removes the link from an earlier menu first; otherwise one choice would call
    // onObjectSelected twice. The new link is made before the menu is shown, so an immediate
    // answer is not lost.
    disconnect(m_menuConnection);
    m_menuConnection = connect(m_window, &VLMWindow::objectSelectionMenuSelected, this, &ViewingState::onObjectSelected);
    emit m_window->showObjectSelectionMenu(m_lastClickPosition, labels);
}

void ViewingState::onObjectSelected(unsigned index)
{
    // The signed test rejects a negative index that arrived as unsigned, such as -1 as 4294967295.
    // An invalid index leaves the pick and the menu connection in place.
    if (static_cast<int>(index) < 0 || index >= m_pickedObjects.size()) {
        ECS_LOG(ERROR) << "index invalid";
        return;
    }
    // Copying the shared pointer keeps the object alive through the handling below, even if
    // m_pickedObjects is changed meanwhile.
    const std::shared_ptr<IChartObject> object = m_pickedObjects.at(index);
    int group = 0;
    int code = 0;
    if (!readKind(object, group, code)) {
        return;
    }
    {
        switch (kindOf(group, code)) {
        case PickKind::Target: {
            std::shared_ptr<ITarget> target;
            if (object->getTarget(target)) {
                vessel::Targets* targets = App::GetInstance()->GetTargets();
                if (targets == nullptr) {
                    ECS_LOG(ERROR) << "targets nullptr";
                } else {
                    targets->selectTarget(target);
                }
            }
            break;
        }
        case PickKind::Alarm:
        case PickKind::TrackPoint: {
            unsigned row = 0;
            if (!recordIndex(object, row)) {
                break;
            }
            GuiBase* gui = SceneServices::gui();
            if (gui == nullptr) {
                ECS_LOG(ERROR) << "gui nullptr";
                break;
            }
            ILogbookPickClient* logbook = gui->logbookPickClient();
            if (logbook == nullptr) {
                ECS_LOG(ERROR) << "logbookModel nullptr";
                break;
            }
            // Rows are highlighted just while the logbook widget is visible; otherwise the
            // selection has no effect on it.
            if (logbook->widgetVisible()) {
                if (kindOf(group, code) == PickKind::Alarm) {
                    logbook->highlightAlert(row);
                } else {
                    logbook->highlightTrackPoint(row);
                }
            }
            break;
        }
        case PickKind::Poi: {
            qint64 number = 0;
            // An attribute that is present but not numeric passes this test as number 0; a missing
            // one opens nothing.
            if (numberAttribute(object, kPoiNumberAttribute, number) && m_window != nullptr) {
                emit m_window->showPoiEditWidget(m_lastClickPosition, static_cast<int>(number));
            }
            break;
        }
        case PickKind::EventMark:
            onEventClicked(nullptr, object, m_lastClickPosition);
            break;
        case PickKind::None:
            break;
        }
    }
    // The pick is used up: the menu link, the objects and the position are dropped together, so a
    // repeated answer would find no index to match.
    disconnect(m_menuConnection);
    m_pickedObjects.clear();
    m_lastClickPosition = QPointF(0, 0);
}

void ViewingState::onEventClicked(IScene* scene, const std::shared_ptr<IChartObject>& object, const QPointF& point)
{
    Q_UNUSED(scene);
    if (m_window == nullptr) {
        ECS_LOG(ERROR) << "sceneControls nullptr";
        return;
    }
    qint64 number = 0;
    // The event number is required, while name and text may be missing and then arrive at the
    // widget as empty strings.
    if (!object || !numberAttribute(object, kEventNumberAttribute, number)) {
        return;
    }
    // The casts keep the low 32 bits of the number, so 4294967295 is passed on as -1.
    emit m_window->showEventEditWidget(point, static_cast<int>(static_cast<unsigned>(number)),
                                       textAttribute(object, kEventNameAttribute),
                                       textAttribute(object, kEventTextAttribute));
}

} // namespace velmora::ecs::gui
