#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QQuickWindow>

#include "../render/SceneRenderer.h"
#include "../scene/SceneSnapshot.h"

namespace platform {

class SceneFBO;

// Render-thread side of SceneFBO: takes a snapshot of the scene in synchronize() and paints
// it into the framebuffer with QPainter.
class SceneFboRenderer : public QQuickFramebufferObject::Renderer {
public:
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;
    void render() override;

private:
    SceneSnapshot m_snapshot;
    SceneRenderer m_renderer;
    QPointer<QQuickWindow> m_window;
    SceneFBO* m_item = nullptr;
};

} // namespace platform
