#include "SceneFBO.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>

#include "../SdkEngine.h"
#include "../scene/SdkScene.h"
#include "SceneNode.h"
#include "SceneItemLink.h"

namespace platform {

SceneFBO::SceneFBO(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
    , m_scene(SdkScene::create(SdkEngine::current()))
    , m_link(std::make_shared<SceneItemLink>(this))
{
    if (!SdkEngine::current()) {
        qWarning("SceneFBO: no chart engine is current; the scene shows no chart");
    }
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
    setFlag(ItemHasContents, true);

    // The scene asks from any thread; update() is called on the item's thread.
    std::weak_ptr<SceneItemLink> link = m_link;
    // One update waits on the item's thread at a time: a burst of changes (a round of target
    // reports) posts it once. The flag outlives the item with the request that holds it.
    auto updatePosted = std::make_shared<std::atomic<bool>>(false);
    m_scene->setRedrawRequest([link, updatePosted, this] {
        if (updatePosted->exchange(true)) {
            return;
        }
        if (auto item = link.lock()) {
            item->post([updatePosted, this] { updateAtMostEveryInterval(updatePosted); });
        } else {
            updatePosted->store(false);
        }
    });
    m_scene->setViewObserver([link, this] {
        if (auto item = link.lock()) {
            item->post([this] { emitViewSignals(); });
        }
    });
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        m_scene->setName(name);
        // The scene's starting view for this name is no change of the user's: reporting it
        // would overwrite the view saved from the last run before the window restores it.
        rememberView();
    });
    rememberView();
}

SceneFBO::~SceneFBO()
{
    m_link->cut();
    m_scene->setRedrawRequest({});
    m_scene->setViewObserver({});
}

// The item builds its own nodes (updatePaintNode): no framebuffer renderer is ever asked for.
QQuickFramebufferObject::Renderer* SceneFBO::createRenderer() const { return nullptr; }

// The item's texture is no framebuffer's: only a layer of the item can provide one.
bool SceneFBO::isTextureProvider() const { return QQuickItem::isTextureProvider(); }

QSGTextureProvider* SceneFBO::textureProvider() const { return QQuickItem::textureProvider(); }

QSGNode* SceneFBO::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    // The GUI thread waits here: the item may be read.
    auto* scene = static_cast<SceneNode*>(node);
    if (scene == nullptr) {
        scene = new SceneNode();
    }
    syncGeometry();
    QQuickWindow* view = window();
    scene->update(view, m_scene->snapshot(), view != nullptr ? view->effectiveDevicePixelRatio() : 1.0);
    m_chartPicturePaints = scene->chartPicturePaints();
    ++m_frames;
    return scene;
}

void SceneFBO::updateAtMostEveryInterval(const std::shared_ptr<std::atomic<bool>>& updatePosted)
{
    // No frame is drawn more often than this: a flood of fixes, each its own burst when the item's
    // thread keeps up, would otherwise wake the thread once per fix. A change after a quiet spell
    // is drawn at once; those within the interval wait for its end, the request still pending.
    constexpr qint64 kMinUpdateIntervalMs = 8;
    if (m_lastUpdate.isValid()) {
        const qint64 left = kMinUpdateIntervalMs - m_lastUpdate.elapsed();
        if (left > 0) {
            QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, this, [updatePosted, this] {
                m_lastUpdate.start();
                updatePosted->store(false);
                update();
            });
            return;
        }
    }
    m_lastUpdate.start();
    updatePosted->store(false);
    update();
}

void SceneFBO::setOpenGLContext(QOpenGLContext* context)
{
    m_context = context;
    update();
}

ISDKScene* SceneFBO::getSDKScene() { return m_scene.get(); }

void SceneFBO::beforeRendering() { ++m_beforeRendering; }

void SceneFBO::afterRendering() { ++m_afterRendering; }

void SceneFBO::setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)> handler)
{
    m_mouseHandler = std::move(handler);
}

void SceneFBO::setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)> handler)
{
    m_wheelHandler = std::move(handler);
}

void SceneFBO::setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)> handler)
{
    m_touchHandler = std::move(handler);
}

void SceneFBO::setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)> handler)
{
    m_hoverHandler = std::move(handler);
}

double SceneFBO::sceneScale() const
{
    double scale = 0.0;
    m_scene->getScale(scale);
    return scale;
}

void SceneFBO::setSceneScale(double denominator) { m_scene->setScale(denominator); }

QGeoCoordinate SceneFBO::center() const
{
    QGeoCoordinate centre;
    m_scene->getSceneCenter(centre);
    return centre;
}

void SceneFBO::setGeoCenter(const QGeoCoordinate& centre) { m_scene->setSceneCenter(centre); }

void SceneFBO::syncGeometry()
{
    const QPointF offset = window() ? mapToScene(QPointF(0, 0)) : QPointF();
    m_scene->setItemGeometry(QSizeF(width(), height()), offset);
}

void SceneFBO::rememberView()
{
    m_scene->getScale(m_lastScale);
    m_scene->getSceneCenter(m_lastCentre);
}

void SceneFBO::emitViewSignals()
{
    double scale = 0.0;
    m_scene->getScale(scale);
    QGeoCoordinate centre;
    m_scene->getSceneCenter(centre);
    if (scale != m_lastScale) {
        m_lastScale = scale;
        emit sceneScaleChanged(scale);
    }
    if (centre != m_lastCentre) {
        m_lastCentre = centre;
        emit sceneCenterChanged();
    }
}

void SceneFBO::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickFramebufferObject::geometryChanged(newGeometry, oldGeometry);
    syncGeometry();
}

void SceneFBO::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange && value.window) {
        if (QScreen* screen = value.window->screen()) {
            m_scene->setDotsPerInch(screen->physicalDotsPerInch());
        }
        syncGeometry();
    }
}

void SceneFBO::handleMouse(QMouseEvent* event)
{
    if (!m_mouseHandler) {
        event->ignore();
        return;
    }
    m_mouseHandler(this, event);
    event->accept();
}

void SceneFBO::mousePressEvent(QMouseEvent* event) { handleMouse(event); }
void SceneFBO::mouseMoveEvent(QMouseEvent* event) { handleMouse(event); }
void SceneFBO::mouseReleaseEvent(QMouseEvent* event) { handleMouse(event); }
void SceneFBO::mouseDoubleClickEvent(QMouseEvent* event) { handleMouse(event); }

void SceneFBO::wheelEvent(QWheelEvent* event)
{
    if (!m_wheelHandler) {
        event->ignore();
        return;
    }
    m_wheelHandler(this, event);
    event->accept();
}

void SceneFBO::touchEvent(QTouchEvent* event)
{
    if (!m_touchHandler) {
        event->ignore();
        return;
    }
    m_touchHandler(this, event);
    event->accept();
}

void SceneFBO::handleHover(QHoverEvent* event)
{
    if (!m_hoverHandler) {
        event->ignore();
        return;
    }
    m_hoverHandler(this, event);
    event->accept();
}

void SceneFBO::hoverEnterEvent(QHoverEvent* event) { handleHover(event); }
void SceneFBO::hoverMoveEvent(QHoverEvent* event) { handleHover(event); }
void SceneFBO::hoverLeaveEvent(QHoverEvent* event) { handleHover(event); }

} // namespace platform
