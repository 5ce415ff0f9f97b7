#pragma once

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickFramebufferObject>

#include <atomic>
#include <functional>
#include <memory>

#include "sdk/IScene.h"


namespace platform {

class SdkScene;
class SceneItemLink;

// The chart engine's scene item (QML type SceneFBO, module "SDKQMLGL" 1.0): owns one engine
// scene for its life and shows it as a tree of scene-graph nodes (SceneNode): the chart's
// picture as one texture that the graph turns and moves, and small pictures over it that change
// alone. A framebuffer item to its users, as the engine's is; it renders no framebuffer itself.
class SceneFBO : public QQuickFramebufferObject, public IScene {
    Q_OBJECT
    Q_INTERFACES(IScene)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setGeoCenter NOTIFY sceneCenterChanged)

public:
    explicit SceneFBO(QQuickItem* parent = nullptr);
    ~SceneFBO() override;

    Renderer* createRenderer() const override;
    bool isTextureProvider() const override;
    QSGTextureProvider* textureProvider() const override;

    // IScene
    void setOpenGLContext(QOpenGLContext* context) override;
    ISDKScene* getSDKScene() override;
    void beforeRendering() override;
    void afterRendering() override;
    void setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)> handler) override;
    void setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)> handler) override;
    void setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)> handler) override;
    void setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)> handler) override;

    // QML side.
    Q_INVOKABLE double sceneScale() const;
    Q_INVOKABLE void setSceneScale(double denominator);
    QGeoCoordinate center() const;
    void setGeoCenter(const QGeoCoordinate& centre);

    // Test control and the renderer's access.
    std::shared_ptr<SdkScene> sdkScene() const { return m_scene; }
    // Takes the item's size and place in its window over to the scene (GUI thread, or the
    // render thread while the GUI thread waits in synchronize()).
    void syncGeometry();
    QOpenGLContext* openGLContext() const { return m_context; }
    int beforeRenderingCount() const { return m_beforeRendering; }
    int afterRenderingCount() const { return m_afterRendering; }
    int framesRendered() const { return m_frames; }
    // How many times the chart's picture was painted; a heading or rotation alone paints none.
    int chartPicturePaints() const { return m_chartPicturePaints; }

signals:
    void sceneScaleChanged(double scale);
    void sceneCenterChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void handleMouse(QMouseEvent* event);
    void handleHover(QHoverEvent* event);
    void emitViewSignals();
    void rememberView();
    // The redraw request's call on the item's thread.
    void updateAtMostEveryInterval(const std::shared_ptr<std::atomic<bool>>& updatePosted);

    std::shared_ptr<SdkScene> m_scene;
    std::shared_ptr<SceneItemLink> m_link;
    QPointer<QOpenGLContext> m_context;
    std::function<void(IScene*, QMouseEvent*)> m_mouseHandler;
    std::function<void(IScene*, QWheelEvent*)> m_wheelHandler;
    std::function<void(IScene*, QTouchEvent*)> m_touchHandler;
    std::function<void(IScene*, QHoverEvent*)> m_hoverHandler;
    std::atomic<int> m_beforeRendering{0};
    std::atomic<int> m_afterRendering{0};
    std::atomic<int> m_frames{0};
    std::atomic<int> m_chartPicturePaints{0};
    // When the redraw request last updated the item; the item's thread's alone.
    QElapsedTimer m_lastUpdate;
    double m_lastScale = 0.0;
    QGeoCoordinate m_lastCentre;
};

} // namespace platform
