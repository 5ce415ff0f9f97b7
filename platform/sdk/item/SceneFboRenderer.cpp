#include "SceneFboRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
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
    // Painted by the raster engine and uploaded once: the GL paint engine tessellates every
    // path on the CPU and is many times slower under a software GL such as llvmpipe.
    if (m_image.size() != fbo->size()) {
        m_image = QImage(fbo->size(), QImage::Format_RGBA8888_Premultiplied);
    }
    const QSizeF itemSize = m_snapshot.projection.itemSize();
    if (!m_snapshot.projection.hasSize()) {
        m_image.fill(Qt::transparent);
    }
    {
        // With a size the renderer covers the whole item with opaque pixels: nothing to clear first.
        QPainter painter(&m_image);
        if (itemSize.width() > 0 && itemSize.height() > 0) {
            painter.scale(fbo->width() / itemSize.width(), fbo->height() / itemSize.height());
        }
        m_renderer.paint(painter, m_snapshot);
    }
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glBindTexture(GL_TEXTURE_2D, fbo->texture());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_image.width(), m_image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        m_image.constBits());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (m_window) {
        // The upload leaves GL state behind that the scene graph does not expect.
        m_window->resetOpenGLState();
    }
    if (m_item) {
        m_item->chartPicturesPainted(m_renderer.chartPicturePaints());
        m_item->frameRendered();
    }
}

} // namespace platform
