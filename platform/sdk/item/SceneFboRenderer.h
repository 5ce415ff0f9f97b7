#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QQuickWindow>

#include "../render/SceneRenderer.h"
#include "../scene/SceneSnapshot.h"

namespace platform {

class SceneFBO;

// Render-thread side of SceneFBO: takes a snapshot of the scene in synchronize() and paints
// it into the framebuffer: QPainter on an image of the framebuffer's size, uploaded to its texture.
class SceneFboRenderer : public QQuickFramebufferObject::Renderer {
public:
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;
    void render() override;

private:
    SceneSnapshot m_snapshot;
    SceneRenderer m_renderer;
    QImage m_image;
    QPointer<QQuickWindow> m_window;
    SceneFBO* m_item = nullptr;
};

} // namespace platform
