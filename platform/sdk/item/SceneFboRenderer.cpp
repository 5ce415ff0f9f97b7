#include "SceneFboRenderer.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include "../scene/SdkScene.h"
#include "SceneFBO.h"

namespace platform {

QOpenGLFramebufferObject* SceneFboRenderer::createFramebufferObject(const QSize& size)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    return new QOpenGLFramebufferObject(size, format);
}

void SceneFboRenderer::synchronize(QQuickFramebufferObject* item)
{
    // The GUI thread waits here: the item may be read.
    m_item = static_cast<SceneFBO*>(item);
    m_item->syncGeometry();
    m_snapshot = m_item->sdkScene()->snapshot();
    m_window = item->window();
}

void SceneFboRenderer::render()
{
    QOpenGLFramebufferObject* fbo = framebufferObject();
    if (!fbo) {
        return;
    }
    QOpenGLPaintDevice device(fbo->size());
    {
        QPainter painter(&device);
        const QSizeF itemSize = m_snapshot.projection.itemSize();
        if (itemSize.width() > 0 && itemSize.height() > 0) {
            painter.scale(fbo->width() / itemSize.width(), fbo->height() / itemSize.height());
        }
        m_renderer.paint(painter, m_snapshot);
    }
    if (m_window) {
        // QPainter leaves GL state behind that the scene graph does not expect.
        m_window->resetOpenGLState();
    }
    if (m_item) {
        m_item->frameRendered();
    }
}

} // namespace platform
