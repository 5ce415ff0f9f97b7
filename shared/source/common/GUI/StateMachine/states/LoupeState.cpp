#include "GUI/StateMachine/states/LoupeState.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/IMainSceneContourLayerForLoupe.h"

namespace velmora::ecs::gui {

namespace {

const QString kLoupeMain = QStringLiteral("main");
const QString kLoupeOverview = QStringLiteral("overview");

QPointF wholePixelPoint(const QPointF& point) { return QPointF(point.toPoint()); }

} // namespace

LoupeState::LoupeState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = LoupeStateType;
    m_cursorFileName = QStringLiteral("cursor_lens.png");
}

bool LoupeState::activate()
{
    ViewingState::activate();
    m_centreSaved = false;
    m_scaleSaved = false;
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return false;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window nullptr";
        return false;
    }
    IScene* overview = gui->getScene(kLoupeOverview, 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ov scene nullptr";
        return false;
    }
    ISDKScene* overviewSdk = overview->getSDKScene();
    if (overviewSdk == nullptr) {
        ECS_LOG(ERROR) << "ov sdkScene nullptr";
        return false;
    }
    IScene* main = gui->getScene(kLoupeMain, 0);
    if (main == nullptr) {
        ECS_LOG(ERROR) << "main scene nullptr";
        return false;
    }
    m_centreSaved = overviewSdk->getSceneCenter(m_savedCentre) && m_savedCentre.isValid();
    m_scaleSaved = overviewSdk->getScale(m_savedScale) && m_savedScale > 0.0;
    ISDKScene* mainSdk = main->getSDKScene();
    ILayer* layer = mainSdk != nullptr ? mainSdk->getSceneLayer(VLMWindow::LoupeContourLayer) : nullptr;
    m_contourLayer = dynamic_cast<IMainSceneContourLayerForLoupe*>(layer);
    if (m_contourLayer != nullptr) {
        m_contourLayer->setVisible(true);
    }
    emit window->showMFWIndex(0);
    return true;
}

void LoupeState::deactivate()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* overview = gui->getScene(kLoupeOverview, 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ov scene nullptr";
        return;
    }
    ISDKScene* overviewSdk = overview->getSDKScene();
    if (overviewSdk == nullptr) {
        ECS_LOG(ERROR) << "ov sdkScene nullptr";
        return;
    }
    if (m_centreSaved) {
        overviewSdk->setSceneCenter(m_savedCentre);
    }
    if (m_scaleSaved) {
        overviewSdk->setScale(m_savedScale);
    }
    if (m_contourLayer != nullptr) {
        m_contourLayer->setVisible(false);
    }
    ViewingState::deactivate();
}

void LoupeState::updateLoupe(IScene* mainScene, const QPointF& point)
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    ISDKScene* mainSdk = mainScene != nullptr ? mainScene->getSDKScene() : nullptr;
    if (mainSdk == nullptr) {
        ECS_LOG(ERROR) << "mainSdkScene nullptr";
        return;
    }
    IScene* overview = gui->getScene(kLoupeOverview, 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ov scene nullptr";
        return;
    }
    ISDKScene* overviewSdk = overview->getSDKScene();
    if (overviewSdk == nullptr) {
        ECS_LOG(ERROR) << "ov sdkScene nullptr";
        return;
    }
    QGeoCoordinate centre;
    if (!scenePosToGeoCoordinate(mainScene, point, centre)) {
        return;
    }
    double best = 0.0;
    if (!overviewSdk->getBestScale(best)) {
        return;
    }
    auto* overviewItem = dynamic_cast<QQuickItem*>(overview);
    if (m_contourLayer != nullptr && overviewItem != nullptr) {
        // The overview's area before this move: the contour trails the pointer by one update.
        const double w = overviewItem->width();
        const double h = overviewItem->height();
        QGeoCoordinate c1;
        QGeoCoordinate c2;
        QGeoCoordinate c3;
        QGeoCoordinate c4;
        if (scenePosToGeoCoordinate(overview, QPointF(0, 0), c1) && scenePosToGeoCoordinate(overview, QPointF(w, 0), c2)
            && scenePosToGeoCoordinate(overview, QPointF(w, h), c3)
            && scenePosToGeoCoordinate(overview, QPointF(0, h), c4)) {
            m_contourLayer->setContour(c1, c2, c3, c4);
            mainSdk->update();
        }
    }
    overviewSdk->setScale(m_pressedButton == Qt::LeftButton ? best / kHeldMagnification : best);
    overviewSdk->setSceneCenter(centre);
    if (overviewItem != nullptr) {
        overviewItem->update();
    }
}

void LoupeState::onHoverEvent(IScene* scene, QHoverEvent* event)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene)) {
        ViewingState::onHoverEvent(scene, event);
        return;
    }
    if (event == nullptr) {
        return;
    }
    const QPointF point = wholePixelPoint(event->posF());
    updateLoupe(scene, point);
    QGeoCoordinate geo;
    if (scenePosToGeoCoordinate(scene, point, geo) && m_window != nullptr) {
        m_window->setCursorGeoPosition(geo);
    }
}

void LoupeState::onMousePress(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    if (!isMainScene(scene) || event->button() != Qt::LeftButton) {
        ViewingState::onMousePress(scene, event);
        return;
    }
    m_pressedButton = Qt::LeftButton;
    updateLoupe(scene, wholePixelPoint(event->localPos()));
}

void LoupeState::onMouseRelease(IScene* scene, QMouseEvent* event)
{
    if (scene == nullptr || event == nullptr) {
        return;
    }
    if (!isMainScene(scene) || event->button() != Qt::LeftButton) {
        ViewingState::onMouseRelease(scene, event);
        m_pressedButton = 0;
        return;
    }
    m_lastDragPosition = QPointF(0, 0);
    m_pressedButton = 0;
    updateLoupe(scene, wholePixelPoint(event->localPos()));
}

void LoupeState::buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    if (scene == nullptr) {
        return;
    }
    if (!isMainScene(scene) || button != Qt::LeftButton) {
        ViewingState::buttonDrag(scene, button, point);
        return;
    }
    updateLoupe(scene, point);
}

} // namespace velmora::ecs::gui
