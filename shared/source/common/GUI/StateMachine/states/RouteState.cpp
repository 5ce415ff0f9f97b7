#include "GUI/StateMachine/states/RouteState.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>
#include <vector>

#include "Clients/IRoutesEditClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "app/App.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/IRouteBuilder.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kWaypoint = 1;
constexpr int kLeg = 2;
constexpr int kEventMark = 4;
constexpr int kEveryElement = 15;

QPointF rounded(const QPointF& p) { return QPointF(std::round(p.x()), std::round(p.y())); }

} // namespace

RouteState::RouteState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = RouteStateType;
    const GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
    } else if (gui->routesEditClient() == nullptr) {
        // The model may still install itself later; every use looks it up again.
        ECS_LOG(ERROR) << "routes edit model nullptr";
    }
}

RouteState::~RouteState() { QObject::disconnect(m_deleteConnection); }

IRoutesEditClient* RouteState::routesEditClient() const
{
    const GuiBase* gui = SceneServices::gui();
    return gui != nullptr ? gui->routesEditClient() : nullptr;
}

bool RouteState::activate()
{
    ViewingState::activate();
    std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk nullptr";
        return false;
    }
    std::shared_ptr<IRoutesManager> routes = sdk->getRoutesManager();
    if (!routes) {
        ECS_LOG(ERROR) << "routesManager nullptr";
        return false;
    }
    m_routeBuilder = routes->getRouteBuilder();
    return true;
}

void RouteState::deactivate()
{
    hideDeleteWPButton();
    ViewingState::deactivate();
}

bool RouteState::getGeoRect(IScene* scene, const QPointF& point, QRectF& out) const
{
    if (scene == nullptr) {
        return false;
    }
    ISDKScene* sdk = scene->getSDKScene();
    if (sdk == nullptr) {
        return false;
    }
    // 5 mm of screen, counted in whole dots per millimetre.
    const double half = static_cast<double>((sdk->getDotsPerMeter() / 1000u) * 5u);
    QGeoCoordinate p1;
    QGeoCoordinate p2;
    if (!scenePosToGeoCoordinate(scene, QPointF(point.x() - half, point.y() + half), p1)
        || !scenePosToGeoCoordinate(scene, QPointF(point.x() + half, point.y() - half), p2)) {
        return false;
    }
    out = QRectF(p1.longitude(), p1.latitude(), p2.longitude() - p1.longitude(), p2.latitude() - p1.latitude());
    return true;
}

bool RouteState::checkHoverRouteObject(IScene* scene, const QPointF& point, std::shared_ptr<RouteElement>& out)
{
    if (!m_routeBuilder || scene == nullptr) {
        return false;
    }
    QRectF rect(0, 0, 0, 0);
    getGeoRect(scene, point, rect);
    std::vector<std::shared_ptr<RouteElement>> found;
    if (m_routeBuilder->findElement(kWaypoint, rect, found) && !found.empty()) {
        out = found.front();
        return true;
    }
    found.clear();
    if (m_routeBuilder->findElement(kEveryElement, rect, found) && !found.empty()) {
        out = found.front();
        return true;
    }
    return false;
}

void RouteState::onMousePress(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    hideDeleteWPButton();
    m_grabbed.reset();
    const QPointF press = rounded(event->localPos());
    std::shared_ptr<RouteElement> element;
    if (isMainScene(scene) && event->button() == Qt::LeftButton && checkHoverRouteObject(scene, press, element)) {
        m_grabbed = element;
        m_grabbedMoved = false;
    }
    if (!m_grabbed) {
        ViewingState::onMousePress(scene, event);
        return;
    }
    m_pressedButton = event->button();
    m_pressPosition = press;
    selectPoint(m_grabbed);
}

void RouteState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (button == Qt::LeftButton && isMainScene(scene) && m_grabbed) {
        QGeoCoordinate position;
        if (scenePosToGeoCoordinate(scene, point, position)) {
            if (m_window != nullptr) {
                m_window->setCursorGeoPosition(position);
            }
            if (m_grabbed->type != 0) {
                updatePointPosition(scene, position);
            }
        }
        return;
    }
    ViewingState::buttonDrag(scene, button, point);
}

void RouteState::updatePointPosition(IScene* scene, const QGeoCoordinate& position)
{
    if (scene == nullptr || !m_grabbed) {
        return;
    }
    m_grabbed->position = position;
    m_grabbedMoved = true;
    if (m_routeBuilder) {
        m_routeBuilder->setHoveredPoint(m_grabbed->position);
    }
    movePoint(m_grabbed, false);
    redraw(scene);
}

void RouteState::releaseGrabbed()
{
    std::shared_ptr<RouteElement> grabbed = std::move(m_grabbed);
    m_grabbed.reset();
    if (grabbed && m_grabbedMoved && (grabbed->type == kWaypoint || grabbed->type == kEventMark)) {
        movePoint(grabbed, true);
    }
    m_grabbedMoved = false;
}

void RouteState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    if (isMainScene(scene) && event->button() == Qt::LeftButton && m_grabbed) {
        const QPointF release = rounded(event->localPos());
        const double d = std::abs(release.x() - m_pressPosition.x()) + std::abs(release.y() - m_pressPosition.y());
        if (d < QApplication::startDragDistance()) {
            buttonClicked(scene, event->button(), release);
        }
        m_pressedButton = 0;
        m_lastDragPosition = QPointF(0, 0);
        releaseGrabbed();
        if (m_routeBuilder) {
            m_routeBuilder->clearHoveredPoint();
        }
        return;
    }
    ViewingState::onMouseRelease(scene, event);
}

void RouteState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr || !m_routeBuilder) {
        return;
    }
    if (!isMainScene(scene)) {
        ViewingState::buttonClicked(scene, button, point);
        return;
    }
    if (button == Qt::LeftButton) {
        QGeoCoordinate position;
        if (!scenePosToGeoCoordinate(scene, point, position)) {
            return;
        }
        std::shared_ptr<RouteElement> element;
        if (checkHoverRouteObject(scene, point, element)) {
            if (element->type == kLeg) {
                insertPoint(element->waypointId + 1, position);
            } else {
                selectPoint(element);
            }
        } else {
            unsigned index = 0;
            if (m_routeBuilder->getNewWaypointIndex(index)) {
                insertPoint(index, position);
            }
        }
        redraw(scene);
    } else if (button == Qt::RightButton) {
        std::shared_ptr<RouteElement> element;
        if (checkHoverRouteObject(scene, point, element)) {
            m_deleteCandidate = element;
            if (element->type == kWaypoint || element->type == kEventMark) {
                showDeleteButton(point);
            }
        }
    }
}

void RouteState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (scene == nullptr || event == nullptr || !m_routeBuilder) {
        return;
    }
    ViewingState::onHoverEvent(scene, event);
    if (isMainScene(scene)) {
        std::shared_ptr<RouteElement> element;
        if (checkHoverRouteObject(scene, rounded(event->posF()), element)) {
            if (element->type == kWaypoint || element->type == kLeg || element->type == kEventMark) {
                m_routeBuilder->setHoveredPoint(element->position);
            }
        } else {
            m_routeBuilder->clearHoveredPoint();
        }
    }
    redraw(scene);
}

void RouteState::onWheelEvent(IScene* scene, QWheelEvent* event)
{
    if (scene == nullptr) {
        return;
    }
    if (isMainScene(scene)) {
        hideDeleteWPButton();
    }
    ViewingState::onWheelEvent(scene, event);
}

void RouteState::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    const auto& points = event->touchPoints();
    // A one-finger update reaches buttonDrag through the viewing state, so a grabbed element
    // follows the finger; two fingers zoom.
    if (event->type() == QEvent::TouchUpdate || points.size() > 1) {
        ViewingState::onTouchEvent(scene, event);
        return;
    }
    if (points.isEmpty()) {
        return;
    }
    if (event->type() != QEvent::TouchEnd) {
        hideDeleteWPButton();
    }
    const QPointF position = points.first().pos();
    switch (event->type()) {
    case QEvent::TouchBegin: {
        std::shared_ptr<RouteElement> element;
        m_grabbedMoved = false;
        if (checkHoverRouteObject(scene, position, element)) {
            m_grabbed = element;
            m_pressPosition = position;
        }
        break;
    }
    case QEvent::TouchEnd:
        selectPoint(m_grabbed);
        releaseGrabbed();
        // The next one-finger pan starts from where the finger lands, not from this touch.
        m_lastDragPosition = QPointF(0, 0);
        break;
    default:
        break;
    }
}

void RouteState::selectPoint(std::shared_ptr<RouteElement> element)
{
    if (!element || (element->type != kWaypoint && element->type != kEventMark)) {
        return;
    }
    if (IRoutesEditClient* model = routesEditClient()) {
        model->selectPoint(*element);
    }
}

void RouteState::movePoint(std::shared_ptr<RouteElement> element, bool finished)
{
    if (!element) {
        return;
    }
    if (IRoutesEditClient* model = routesEditClient()) {
        model->movePoint(*element, finished);
    }
}

void RouteState::insertPoint(unsigned index, const QGeoCoordinate& position)
{
    if (IRoutesEditClient* model = routesEditClient()) {
        model->insertWaypoint(index, position);
    }
}

void RouteState::showDeleteButton(const QPointF& point)
{
    if (m_window == nullptr) {
        return;
    }
    m_deleteConnection =
        connect(m_window, &VLMWindow::customButtonClicked, this, &RouteState::onDeleteButtonClicked);
    emit m_window->showCustomButton(point, tr("Delete"));
}

void RouteState::hideDeleteWPButton()
{
    QObject::disconnect(m_deleteConnection);
    if (m_window != nullptr) {
        emit m_window->hideCustomButton();
    }
}

void RouteState::onDeleteButtonClicked()
{
    QObject::disconnect(m_deleteConnection);
    IRoutesEditClient* model = routesEditClient();
    if (model != nullptr && m_deleteCandidate) {
        model->deletePoint(*m_deleteCandidate);
    }
    m_deleteCandidate.reset();
}

void RouteState::redraw(IScene* scene)
{
    if (scene == nullptr) {
        return;
    }
    if (ISDKScene* sdk = scene->getSDKScene()) {
        sdk->update();
    }
}

} // namespace velmora::ecs::gui
