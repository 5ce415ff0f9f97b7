#include "GUI/StateMachine/states/UserMarkerState.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QVariant>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <vector>

#include "Clients/IMarkersClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/IMarkersLayer.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kGeoToItemPixel = 5;
// A marker that is still where it was picked; anything farther has been moved or replaced.
constexpr double kSamePlaceMetres = 0.01;

QPointF markerRounded(const QPointF& p) { return QPointF(std::round(p.x()), std::round(p.y())); }

} // namespace

UserMarkerState::UserMarkerState(QObject* parent)
    : ViewingState(parent)
    , m_savedScale(std::numeric_limits<double>::quiet_NaN())
{
    m_stateType = UserMarkerStateType;
    m_cursorFileName = QStringLiteral("cursor_marker.png");
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* main = gui->getScene(QStringLiteral("main"), 0);
    ISDKScene* sdk = main != nullptr ? main->getSDKScene() : nullptr;
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return;
    }
    ILayer* layer = sdk->getSceneLayer(VLMWindow::MarkersLayer);
    if (layer == nullptr) {
        ECS_LOG(ERROR) << "layer nullptr";
        return;
    }
    m_markersLayer = dynamic_cast<IMarkersLayer*>(layer);
    if (m_markersLayer == nullptr) {
        ECS_LOG(ERROR) << "layer nullptr";
    }
}

UserMarkerState::~UserMarkerState() { QObject::disconnect(m_deleteConnection); }

IMarkersClient* UserMarkerState::markersClient()
{
    const GuiBase* gui = SceneServices::gui();
    return gui != nullptr ? gui->markersClient() : nullptr;
}

bool UserMarkerState::markerIndex(const std::shared_ptr<IChartObject>& marker, int& index)
{
    if (!marker) {
        return false;
    }
    QVariant value;
    if (!marker->getAttribute(kMarkerIndexAttribute, value)) {
        return false;
    }
    index = value.type() == QVariant::Int ? value.toInt() : value.toInt(); // unconvertible counts as 0
    return true;
}

void UserMarkerState::deactivate()
{
    // A button left bound after the panel closed could delete a marker of a later layout.
    QObject::disconnect(m_deleteConnection);
    m_deleteCandidate.reset();
    if (m_window != nullptr) {
        emit m_window->hideCustomButton();
    }
    ViewingState::deactivate();
}

bool UserMarkerState::isMarkerShown(int index, const QGeoCoordinate& position) const
{
    GuiBase* gui = SceneServices::gui();
    IScene* main = gui != nullptr ? gui->getScene(QStringLiteral("main"), 0) : nullptr;
    ISDKScene* sdk = main != nullptr ? main->getSDKScene() : nullptr;
    QPointF point;
    if (sdk == nullptr || !position.isValid() ||
        !sdk->convertCoordinate(kGeoToItemPixel, QPointF(position.longitude(), position.latitude()), point)) {
        return false;
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(main, point, objects)) {
        return false;
    }
    for (const std::shared_ptr<IChartObject>& object : objects) {
        int group = 0;
        int code = 0;
        int shownIndex = 0;
        std::vector<QGeoCoordinate> shownAt;
        if (object && object->getGroup(group) && object->getCode(code) && group == kMarkerGroup &&
            code == kMarkerCode && markerIndex(object, shownIndex) && shownIndex == index &&
            object->getCoordinates(shownAt) && !shownAt.empty() &&
            shownAt.front().distanceTo(position) < kSamePlaceMetres) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<IChartObject> UserMarkerState::checkHoverMarker(IScene* scene, const QPointF& point) const
{
    if (scene == nullptr) {
        return {};
    }
    if (scene->getSDKScene() == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return {};
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(scene, point, objects)) {
        return {};
    }
    for (const std::shared_ptr<IChartObject>& object : objects) {
        int group = 0;
        int code = 0;
        if (object && object->getGroup(group) && object->getCode(code) && group == kMarkerGroup
            && code == kMarkerCode) {
            return object;
        }
    }
    return {};
}

void UserMarkerState::onMousePress(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    hideDeleteMarkerButton(scene);
    if (isMainScene(scene) && event->button() == Qt::LeftButton) {
        m_pressedButton = event->button();
        m_pressPosition = markerRounded(event->localPos());
        m_grabbed = checkHoverMarker(scene, m_pressPosition);
        m_markerDragged = false;
        if (m_grabbed) {
            saveCoordsAndScale();
        }
        return;
    }
    ViewingState::onMousePress(scene, event);
}

void UserMarkerState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (isMainScene(scene) && m_grabbed) {
        QGeoCoordinate position;
        if (scenePosToGeoCoordinate(scene, point, position)) {
            if (m_window != nullptr) {
                m_window->setCursorGeoPosition(position);
            }
            updateDragMarkerPosition(scene, position);
        }
        return;
    }
    ViewingState::buttonDrag(scene, button, point);
}

void UserMarkerState::updateDragMarkerPosition(IScene* scene, const QGeoCoordinate& position)
{
    if (scene == nullptr || !m_grabbed || m_markersLayer == nullptr) {
        return;
    }
    if (scene->getSDKScene() == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return;
    }
    if (SceneServices::gui() == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    int index = 0;
    if (!markerIndex(m_grabbed, index)) {
        ECS_LOG(ERROR) << "failed to get index";
        return;
    }
    m_markersLayer->setHoveredMarker(position);
    m_markersLayer->moveMarker(position, index);
    m_markerDragged = true;
    if (IMarkersClient* model = markersClient()) {
        model->updateMarkerPosition(index, position);
    }
    if (ISDKScene* overview = overviewScene()) {
        double best = 0.0;
        if (overview->getBestScale(best)) {
            overview->setScale(best / kOverviewZoom);
        }
        overview->setSceneCenter(position);
    }
}

void UserMarkerState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    if (isMainScene(scene) && event->button() == Qt::LeftButton) {
        m_pressedButton = 0;
        m_grabbed.reset();
        m_lastDragPosition = QPointF(0, 0);
        const QPointF release = markerRounded(event->localPos());
        const double d = std::abs(release.x() - m_pressPosition.x()) + std::abs(release.y() - m_pressPosition.y());
        if (d < QApplication::startDragDistance()) {
            buttonClicked(scene, event->button(), release);
        } else if (m_markerDragged) {
            loadCoordsAndScale();
        }
        m_markerDragged = false;
        return;
    }
    ViewingState::onMouseRelease(scene, event);
}

void UserMarkerState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene)) {
        ViewingState::buttonClicked(scene, button, point);
        return;
    }
    if (button == Qt::LeftButton) {
        if (!checkHoverMarker(scene, point)) {
            addMarker(scene, point);
        }
    } else if (button == Qt::RightButton) {
        m_deleteCandidate = checkHoverMarker(scene, point);
        if (m_deleteCandidate) {
            showDeleteMarkerButton(scene, point);
        }
    }
}

void UserMarkerState::addMarker(IScene* scene, QPointF point)
{
    if (scene == nullptr || !isMainScene(scene)) {
        return;
    }
    if (SceneServices::gui() == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    QGeoCoordinate position;
    if (!scenePosToGeoCoordinate(scene, point, position)) {
        ECS_LOG(ERROR) << "failed to get scene coordinate";
        return;
    }
    if (IMarkersClient* model = markersClient()) {
        model->createMarker(position);
    }
}

void UserMarkerState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (m_markersLayer == nullptr || event == nullptr) {
        return;
    }
    QGeoCoordinate position;
    if (std::shared_ptr<IChartObject> marker = checkHoverMarker(scene, markerRounded(event->posF()))) {
        std::vector<QGeoCoordinate> points;
        if (marker->getCoordinates(points) && !points.empty()) {
            position = points.front();
        }
    }
    m_markersLayer->setHoveredMarker(position);
}

void UserMarkerState::onWheelEvent(IScene* scene, QWheelEvent* event)
{
    if (scene == nullptr) {
        return;
    }
    if (isMainScene(scene)) {
        hideDeleteMarkerButton(scene);
    }
    ViewingState::onWheelEvent(scene, event);
}

void UserMarkerState::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    ViewingState::onTouchEvent(scene, event);
    if (scene == nullptr || event == nullptr || event->touchPoints().size() != 1) {
        return;
    }
    const QPointF position = event->touchPoints().first().pos();
    if (event->type() == QEvent::TouchBegin) {
        m_grabbed = checkHoverMarker(scene, position);
        m_markerDragged = false;
        if (m_grabbed) {
            if (m_markersLayer != nullptr) {
                std::vector<QGeoCoordinate> points;
                m_markersLayer->setHoveredMarker(m_grabbed->getCoordinates(points) && !points.empty()
                                                     ? points.front()
                                                     : QGeoCoordinate());
            }
            saveCoordsAndScale();
        }
    } else if (event->type() == QEvent::TouchEnd) {
        m_grabbed.reset();
        if (m_markersLayer != nullptr) {
            m_markersLayer->setHoveredMarker(QGeoCoordinate());
        }
        // A finger drag gives the overview back as a mouse drag does.
        if (m_markerDragged) {
            loadCoordsAndScale();
        }
        m_markerDragged = false;
    }
}

ISDKScene* UserMarkerState::overviewScene()
{
    GuiBase* gui = SceneServices::gui();
    IScene* overview = gui != nullptr ? gui->getScene(QStringLiteral("overview"), 0) : nullptr;
    return overview != nullptr ? overview->getSDKScene() : nullptr;
}

void UserMarkerState::saveCoordsAndScale()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* overview = gui->getScene(QStringLiteral("overview"), 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ovScene nullptr";
        return;
    }
    ISDKScene* sdk = overview->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "ovSdkScene nullptr";
        return;
    }
    sdk->getScale(m_savedScale);
    sdk->getSceneCenter(m_savedCentre);
}

void UserMarkerState::loadCoordsAndScale()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* overview = gui->getScene(QStringLiteral("overview"), 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ovScene nullptr";
        return;
    }
    ISDKScene* sdk = overview->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "ovSdkScene nullptr";
        return;
    }
    if (m_savedCentre.isValid()) {
        sdk->setSceneCenter(m_savedCentre);
    }
    if (!std::isnan(m_savedScale)) {
        sdk->setScale(m_savedScale);
    }
}

void UserMarkerState::showDeleteMarkerButton(IScene* scene, const QPointF& point)
{
    if (scene == nullptr || m_window == nullptr) {
        return;
    }
    m_deleteConnection =
        connect(m_window, &VLMWindow::customButtonClicked, this, &UserMarkerState::onButtonDeleteClicked);
    emit m_window->showCustomButton(point, tr("Delete"));
}

void UserMarkerState::hideDeleteMarkerButton(IScene* scene)
{
    if (scene == nullptr) {
        return;
    }
    QObject::disconnect(m_deleteConnection);
    if (m_window != nullptr) {
        emit m_window->hideCustomButton();
    }
}

void UserMarkerState::onButtonDeleteClicked()
{
    if (!m_deleteCandidate) {
        return;
    }
    int index = 0;
    std::vector<QGeoCoordinate> picked;
    if (!markerIndex(m_deleteCandidate, index)) {
        ECS_LOG(ERROR) << "failed to get index";
    } else if (!m_deleteCandidate->getCoordinates(picked) || picked.empty() || !isMarkerShown(index, picked.front())) {
        // The marker was deleted or moved since the right click, and its index may belong to
        // another marker by now: deleting by it could remove the wrong one.
        ECS_LOG(ERROR) << "marker " << index << " is no longer where it was picked";
    } else if (SceneServices::gui() == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
    } else if (IMarkersClient* model = markersClient()) {
        model->deleteMarker(index);
    } else {
        ECS_LOG(ERROR) << "model nullptr";
    }
    QObject::disconnect(m_deleteConnection);
    m_deleteCandidate.reset();
}

} // namespace velmora::ecs::gui
