/*
 * Lets the user drag a rectangle on the main scene and then rescales and recentres the chart from
 * it. The base class records the press in m_pressPosition, buttonDrag redraws the rectangle from
 * there to the pointer, and the mouse release or touch end hands the last point to processZoom.
 * Other scenes and buttons keep the base behaviour.
 */
#include "GUI/StateMachine/states/ZoomToolState.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QTouchEvent>

#include <cmath>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/IZoomToolLayer.h"

namespace velmora::ecs::gui {

ZoomToolState::ZoomToolState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = ZoomToolStateType;
    m_cursorFileName = QStringLiteral("cursor_zoom.png");

    // Looked up during construction, so the main scene and its layer must exist by then. Without
    // the layer no rectangle is drawn, but processZoom still works.
    ILayer* layer = mainSceneLayer(VLMWindow::ZoomToolLayer);
    if (layer == nullptr) {
        return;
    }
    m_zoomLayer = dynamic_cast<IZoomToolLayer*>(layer);
    if (m_zoomLayer == nullptr) {
        ECS_LOG(ERROR) << "zoom layer nullptr";
    }
}

bool ZoomToolState::activate() { return ViewingState::activate(); }

void ZoomToolState::deactivate() { ViewingState::deactivate(); }

void ZoomToolState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    // Replaces panning on the main scene for both mouse and touch, since the base class routes
    // both through this method.
    if (isMainScene(scene) && button == Qt::LeftButton) {
        updateZoomToolLayer(scene, m_pressPosition, point);
        return;
    }
    ViewingState::buttonDrag(scene, button, point);
}

void ZoomToolState::updateZoomToolLayer(IScene* scene, const QPointF& a, const QPointF& b)
{
    if (scene == nullptr || m_zoomLayer == nullptr) {
        return;
    }
    QGeoCoordinate c1;
    QGeoCoordinate c2;
    QGeoCoordinate c3;
    QGeoCoordinate c4;
    // The corners run around the rectangle from a. All four are converted because on a rotated
    // chart two opposite corners would not fix its sides. If one fails, the previous rectangle
    // stays.
    if (scenePosToGeoCoordinate(scene, QPointF(a.x(), a.y()), c1) && scenePosToGeoCoordinate(scene, QPointF(b.x(), a.y()), c2)
        && scenePosToGeoCoordinate(scene, QPointF(b.x(), b.y()), c3)
        && scenePosToGeoCoordinate(scene, QPointF(a.x(), b.y()), c4)) {
        m_zoomLayer->setRectangle(c1, c2, c3, c4);
    }
}

void ZoomToolState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    // Bypasses the base release for the left button, so a mouse click on the main scene picks no
    // objects here; a right click still reaches the base.
    if (scene != nullptr && event != nullptr && isMainScene(scene) && event->button() == Qt::LeftButton) {
        processZoom(scene, QPointF(std::round(event->localPos().x()), std::round(event->localPos().y())));
        m_lastDragPosition = QPointF(0, 0);
        m_pressedButton = 0;
        return;
    }
    ViewingState::onMouseRelease(scene, event);
}

void ZoomToolState::onTouchEvent(IScene* scene, QTouchEvent* event)
{
    // The base runs first because it stores the press position and feeds buttonDrag; it leaves
    // m_pressPosition intact at the touch end for processZoom.
    ViewingState::onTouchEvent(scene, event);
    if (event != nullptr && event->touchPoints().size() == 1 && event->type() == QEvent::TouchEnd && isMainScene(scene)) {
        processZoom(scene, event->touchPoints().first().pos());
    }
}

void ZoomToolState::processZoom(IScene* scene, const QPointF& end)
{
    if (scene == nullptr) {
        return;
    }
    ISDKScene* sdk = scene->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene nullptr";
        return;
    }
    const auto* item = dynamic_cast<QQuickItem*>(scene);
    const double dx = std::abs(end.x() - m_pressPosition.x());
    const double dy = std::abs(end.y() - m_pressPosition.y());
    // Both sides must reach the minimum, so a plain click or a thin strip does not zoom. The size
    // checks keep the division below from hitting zero.
    if (dx < kMinimumSide || dy < kMinimumSide || item == nullptr || item->width() <= 0 || item->height() <= 0) {
        return;
    }
    // The longer side is taken as a share of the matching item side: 200 by 100 pixels on an 800
    // wide item gives 0.25.
    const double ratio = dx > dy ? dx / item->width() : dy / item->height();
    double scale = 0.0;
    if (sdk->getScale(scale)) {
        // The vertical direction decides. With a ratio of 0.25 and a scale of 10000, dragging
        // upwards sets 40000 and dragging downwards sets 2500.
        sdk->setScale(m_pressPosition.y() > end.y() ? scale / ratio : scale * ratio);
    }
    const QPointF middle = m_pressPosition + (end - m_pressPosition) * 0.5;
    QGeoCoordinate centre;
    if (scenePosToGeoCoordinate(scene, middle, centre)) {
        sdk->setSceneCenter(centre);
        if (m_zoomLayer != nullptr) {
            m_zoomLayer->clear();
        }
    }
}

} // namespace velmora::ecs::gui
