#include "GUI/StateMachine/states/EditGeometryState.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTouchEvent>
#include <QVariant>

#include <cmath>

#include "Clients/IManualUpdateGeometryClient.h"
#include "Clients/ISarGeometryClient.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/IGeometryEditLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kGeometryEditLayer = 11;

QPointF integerPoint(const QPointF& p) { return QPointF(std::round(p.x()), std::round(p.y())); }

} // namespace

double minDistance(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> p)
{
    const double dx = b.first - a.first;
    const double dy = b.second - a.second;
    if (dx == 0.0 && dy == 0.0) {
        return std::hypot(p.first - a.first, p.second - a.second);
    }
    if (dx * (p.first - b.first) + dy * (p.second - b.second) > 0.0) {
        return std::hypot(p.first - b.first, p.second - b.second);
    }
    if (dx * (p.first - a.first) + dy * (p.second - a.second) < 0.0) {
        return std::hypot(p.first - a.first, p.second - a.second);
    }
    return std::abs(dx * (p.second - a.second) - dy * (p.first - a.first)) / std::hypot(dx, dy);
}

EditGeometryState::EditGeometryState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = EditGeometryStateType;
    ILayer* layer = mainSceneLayer(kGeometryEditLayer);
    if (layer == nullptr) {
        return;
    }
    m_layer = dynamic_cast<IGeometryEditLayer*>(layer);
    if (m_layer == nullptr) {
        ECS_LOG(ERROR) << "edit layer nullptr";
    }
}

EditGeometryState::~EditGeometryState() { QObject::disconnect(m_deleteConnection); }

bool EditGeometryState::activate() { return ViewingState::activate(); }

void EditGeometryState::deactivate()
{
    // A "Delete" still bound after the end would remove a point of whatever the layer holds next.
    withdrawDeleteButton();
    m_grabbed.reset();
    ViewingState::deactivate();
    if (m_layer != nullptr) {
        m_layer->reset();
    }
}

void EditGeometryState::withdrawDeleteButton()
{
    const bool bound = static_cast<bool>(m_deleteConnection);
    QObject::disconnect(m_deleteConnection);
    m_deleteConnection = {};
    m_deleteHandle.reset();
    if (bound && m_window != nullptr) {
        emit m_window->hideCustomButton();
    }
}

bool EditGeometryState::handleIndex(const std::shared_ptr<IChartObject>& handle, unsigned& index)
{
    QVariant value;
    if (!handle || !handle->getAttribute(kHandleIndexAttribute, value)) {
        return false;
    }
    const QVariantList list = value.toList();
    if (list.isEmpty()) {
        return false;
    }
    index = list.first().toUInt();
    return true;
}

std::shared_ptr<IChartObject> EditGeometryState::pointUnderCursor(IScene* scene, const QPointF& point) const
{
    if (scene == nullptr) {
        return {};
    }
    if (scene->getSDKScene() == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return {};
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(scene, point, objects)) {
        return {};
    }
    for (const std::shared_ptr<IChartObject>& object : objects) {
        int group = 0;
        int code = 0;
        if (!object || !object->getGroup(group)) {
            continue;
        }
        if (!object->getCode(code)) {
            return {};
        }
        if (group == kHandleGroup && code == kHandleCode) {
            return object;
        }
    }
    return {};
}

void EditGeometryState::processSelector(IScene* scene, const QPointF& point)
{
    if (m_layer == nullptr || scene == nullptr) {
        return;
    }
    m_layer->setCursorPosition(scene, point);
    if (scene->getSDKScene() == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!getObjectsFromScene(scene, point, objects)) {
        return;
    }
    for (const std::shared_ptr<IChartObject>& object : objects) {
        int group = 0;
        int code = 0;
        if (!object || !object->getGroup(group)) {
            continue;
        }
        if (!object->getCode(code)) {
            return;
        }
        if (group != kHandleGroup || code != kHandleCode) {
            continue;
        }
        std::vector<QGeoCoordinate> coordinates;
        if (object->getCoordinates(coordinates) && !coordinates.empty()) {
            m_layer->setSelection(coordinates.front());
            return;
        }
    }
}

void EditGeometryState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr || !isMainScene(scene)) {
        return;
    }
    if (button == Qt::RightButton) {
        m_deleteHandle = pointUnderCursor(scene, point);
        if (m_deleteHandle) {
            showDeleteButton(scene, point);
        }
        return;
    }
    if (button != Qt::LeftButton || m_layer == nullptr || pointUnderCursor(scene, point)) {
        return;
    }
    QGeoCoordinate c;
    if (!scenePosToGeoCoordinate(scene, point, c)) {
        return;
    }
    const int mode = m_layer->getEditMode();
    std::vector<QGeoCoordinate> points;
    m_layer->getPoints(points);
    const bool admitted = m_layer->getBoundary().empty() || isWithinBorder(c);
    switch (mode) {
    case 0:
        if (admitted) {
            if (!points.empty()) {
                m_layer->reset();
            }
            m_layer->insertPoint(0, c);
        }
        break;
    case 1:
    case 2:
    case 3:
        if (admitted) {
            m_layer->insertPoint(points.size() > 1 ? static_cast<size_t>(caclNearestPoint(points, c)) : points.size(),
                                 c);
        }
        break;
    case 4:
        if (points.size() > 1) {
            m_layer->movePoint(1, c);
        } else if (admitted) {
            m_layer->insertPoint(points.size(), c);
        }
        break;
    default:
        break;
    }
    sendPoints();
}

void EditGeometryState::showDeleteButton(IScene* scene, const QPointF& point)
{
    if (scene == nullptr || !m_deleteHandle || m_window == nullptr) {
        return;
    }
    QObject::disconnect(m_deleteConnection);
    m_deleteConnection =
        connect(m_window, &VLMWindow::customButtonClicked, this, &EditGeometryState::onDeleteButtonClicked);
    emit m_window->showCustomButton(point, tr("Delete"));
}

void EditGeometryState::onDeleteButtonClicked()
{
    unsigned index = 0;
    if (m_layer == nullptr || !handleIndex(m_deleteHandle, index)) {
        return;
    }
    std::vector<QGeoCoordinate> points;
    m_layer->getPoints(points);
    QObject::disconnect(m_deleteConnection);
    m_deleteConnection = {};
    m_deleteHandle.reset();
    // The layer may have changed since the handle was picked.
    if (index >= points.size()) {
        ECS_LOG(ERROR) << "no point " << index;
        return;
    }
    m_layer->removePoint(index);
    sendPoints();
}

void EditGeometryState::onMousePress(IScene* scene, QMouseEvent* event)
{
    ViewingState::onMousePress(scene, event);
    if (scene != nullptr && event != nullptr && isMainScene(scene)) {
        m_grabbed = pointUnderCursor(scene, integerPoint(event->localPos()));
    }
}

void EditGeometryState::onMouseMove(IScene* scene, QMouseEvent* event)
{
    if (isSceneNamed(scene, QLatin1String("overview")) || !m_grabbed || event == nullptr) {
        ViewingState::onMouseMove(scene, event);
        return;
    }
    moveDragPoint(scene, integerPoint(event->localPos()));
}

void EditGeometryState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (m_grabbed && button == Qt::LeftButton) {
        moveDragPoint(scene, point);
        return;
    }
    ViewingState::buttonDrag(scene, button, point);
}

void EditGeometryState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    m_grabbed.reset();
    ViewingState::onMouseRelease(scene, event);
}

void EditGeometryState::moveDragPoint(IScene* scene, const QPointF& point)
{
    unsigned index = 0;
    if (m_layer == nullptr || scene == nullptr || !handleIndex(m_grabbed, index)) {
        return;
    }
    QGeoCoordinate c;
    if (!scenePosToGeoCoordinate(scene, point, c)) {
        return;
    }
    fitPointIntoBoundary(c);
    m_layer->movePoint(index, c);
    // The client may end this state inside the hand-over.
    const QPointer<EditGeometryState> self(this);
    sendPoints();
    if (self) {
        processSelector(scene, point);
    }
}

void EditGeometryState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (event == nullptr) {
        return;
    }
    processSelector(scene, integerPoint(event->posF()));
    ViewingState::onHoverEvent(scene, event);
}

void EditGeometryState::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    ViewingState::onTouchEvent(scene, event);
    if (scene == nullptr || event == nullptr || event->touchPoints().size() != 1) {
        return;
    }
    const QPointF p = event->touchPoints().first().pos();
    processSelector(scene, p);
    if (event->type() == QEvent::TouchBegin) {
        m_grabbed = pointUnderCursor(scene, p);
    } else if (event->type() == QEvent::TouchEnd) {
        m_grabbed.reset();
    }
}

void EditGeometryState::sendPoints()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    if (m_layer == nullptr) {
        return;
    }
    std::vector<QGeoCoordinate> raw;
    m_layer->getPoints(raw);
    const QList<QGeoCoordinate> points(raw.begin(), raw.end());
    // The search-and-rescue model may end this state from inside the call; only locals and
    // the GUI root are used after it.
    if (ISarGeometryClient* sar = gui->sarGeometryClient()) {
        sar->setChangedGeometry(points);
    }
    if (IManualUpdateGeometryClient* editor = gui->manualUpdateGeometryClient()) {
        editor->setGeometryPoints(points);
    }
}

int EditGeometryState::caclNearestPoint(const std::vector<QGeoCoordinate>& points, const QGeoCoordinate& c)
{
    const size_t n = points.size();
    if (n == 0) {
        return -1;
    }
    if (n == 1) {
        return 0;
    }
    const auto plane = [](const QGeoCoordinate& g) {
        return std::make_pair(static_cast<double>(ecsUtils::degreesToGeoInt(g.longitude())),
                              static_cast<double>(ecsUtils::degreesToGeoInt(g.latitude())));
    };
    const auto p = plane(c);
    size_t best = 0;
    double bestDistance = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double d = minDistance(plane(points[i]), plane(points[(i + 1) % n]), p);
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<int>(best + 1);
}

bool EditGeometryState::isWithinBorder(const QGeoCoordinate& c) const
{
    if (m_layer == nullptr) {
        return false;
    }
    const std::vector<QGeoCoordinate>& b = m_layer->getBoundary();
    if (b.size() != 2) {
        return false;
    }
    return b[0].latitude() < c.latitude() && c.latitude() < b[1].latitude() && b[0].longitude() < c.longitude()
        && c.longitude() < b[1].longitude();
}

void EditGeometryState::fitPointIntoBoundary(QGeoCoordinate& c) const
{
    if (m_layer == nullptr) {
        return;
    }
    const std::vector<QGeoCoordinate>& b = m_layer->getBoundary();
    if (b.size() != 2) {
        return;
    }
    if (c.latitude() >= b[1].latitude()) {
        c.setLatitude(b[1].latitude());
    }
    if (c.latitude() <= b[0].latitude()) {
        c.setLatitude(b[0].latitude());
    }
    if (c.longitude() >= b[1].longitude()) {
        c.setLongitude(b[1].longitude());
    }
    if (c.longitude() <= b[0].longitude()) {
        c.setLongitude(b[0].longitude());
    }
}

} // namespace velmora::ecs::gui
