/*
 * Keeps one small texture for each visible chart feature that has ink, and moves its node instead
 * of painting it again. update() drops all sprites when the key of the drawing settings differs
 * from the last one, then walks the snapshot's features, has paintSprite() paint those not yet
 * cached, places them and removes those it did not meet. paintSprite() paints into a scratch
 * image, crops it to its ink and records where the anchor falls in the crop, which update() needs
 * for the placing. A node only borrows its sprite's texture, so it must not be drawn once that
 * texture is gone.
 */
#include "SymbolSpritesNode.h"

#include <QDataStream>
#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <cmath>

#include "../render/Palette.h"
#include "../render/SceneRenderer.h"

namespace platform {

namespace {

// Room around a drawing's anchor for the largest symbol with its texts, in item pixels.
constexpr int kLeft = 64;
// With the anchor at (64, 40) a drawing has 320 pixels to its right and 40 below it; ink beyond
// the image is cut off.
constexpr int kUp = 40;
constexpr int kWidth = 384;
constexpr int kHeight = 80;

// The smallest rectangle holding every inked pixel of `image` (null when none is).
QRect inkedBounds(const QImage& image)
{
    // The bounds start inside out, so the first inked pixel sets all four; `right` stays at -1
    // when there is none.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reads 32-bit pixels: the image must be in such a format, premultiplied so that a fully
        // transparent pixel is zero.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

SymbolSpritesNode::SymbolSpritesNode() = default;

SymbolSpritesNode::~SymbolSpritesNode()
{
    // The sprite nodes go with this node after their textures: none is drawn in between.
    for (auto& entry : m_sprites) {
        entry.second.texture.reset();
    }
}

void SymbolSpritesNode::clear()
{
    // The nodes go first, while their textures still exist; clearing the map then frees the
    // textures.
    for (auto& entry : m_sprites) {
        if (entry.second.node != nullptr) {
            removeChildNode(entry.second.node);
            delete entry.second.node;
        }
    }
    m_sprites.clear();
}

void SymbolSpritesNode::update(QQuickWindow* window, const SceneSnapshot& s, const SceneRenderer& renderer,
                               const Palette& palette, qreal pixelRatio, const QFont& font, bool shown)
{
    if (window == nullptr) {
        return;
    }
    // What shapes a drawing other than where it is.
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        // The fixture counts by its address, not its content. The view's position and turn are
        // left out on purpose: with them each pan would paint all sprites again.
        out << s.palette << s.namesShown << s.lightTextsShown << s.safetyContour << s.safetyDepth << pixelRatio
            << font.toString() << reinterpret_cast<quintptr>(s.fixture.get());
    }
    // Hiding empties the cache as well, so showing the symbols again paints each of them anew even
    // under the same key.
    if (key != m_key || !shown) {
        clear();
        m_key = key;
    }
    if (!shown) {
        return;
    }
    for (auto& entry : m_sprites) {
        entry.second.seen = false;
    }
    const QRectF view = s.projection.geoBounds();
    for (const auto& feature : s.features) {
        const QRectF box = feature->bounds();
        // A box without width or height still passes this test, while QRectF::intersects() would
        // reject it.
        if (box.right() < view.left() || box.left() > view.right() || box.bottom() < view.top() || box.top() > view.bottom()) {
            continue;
        }
        QPointF at;
        // A position that is not finite has no meaningful result from std::lround() below.
        if (!renderer.chartSymbolAnchor(s, *feature, at) || !std::isfinite(at.x()) || !std::isfinite(at.y())) {
            continue;
        }
        auto found = m_sprites.find(feature.get());
        if (found == m_sprites.end()) {
            found = m_sprites.emplace(feature.get(), Sprite()).first;
            paintSprite(window, s, renderer, palette, pixelRatio, font, *feature, at, found->second);
        }
        Sprite& sprite = found->second;
        sprite.seen = true;
        // The drawing had no ink or its texture could not be made. The entry stays, so it is not
        // painted again at each update.
        if (!sprite.texture) {
            continue;
        }
        // On whole device pixels, so that the drawing shows as painted.
        const QPoint device(static_cast<int>(std::lround(at.x() * pixelRatio)), static_cast<int>(std::lround(at.y() * pixelRatio)));
        // At ratio 1.5 an x of 100.3 is device pixel 150; with the sprite's anchor at 20 the left
        // edge is 130 / 1.5 = 86.67 item pixels, which is device pixel 130 exactly.
        const QRectF rect(QPointF(device - sprite.anchor) / pixelRatio, QSizeF(sprite.size) / pixelRatio);
        if (sprite.node == nullptr) {
            sprite.node = new QSGSimpleTextureNode();
            sprite.node->setFiltering(QSGTexture::Nearest);
            sprite.node->setTexture(sprite.texture.get());
            sprite.node->setRect(rect);
            appendChildNode(sprite.node);
        } else if (sprite.node->rect() != rect) {
            sprite.node->setRect(rect);
        }
    }
    // Features out of the view go with their drawing: the cache holds the view's features only.
    for (auto it = m_sprites.begin(); it != m_sprites.end();) {
        // A feature within the view but without a usable anchor is also unseen, and loses its
        // sprite here.
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.node != nullptr) {
            removeChildNode(it->second.node);
            delete it->second.node;
        }
        it = m_sprites.erase(it);
    }
}

void SymbolSpritesNode::paintSprite(QQuickWindow* window, const SceneSnapshot& s, const SceneRenderer& renderer,
                                    const Palette& palette, qreal pixelRatio, const QFont& font,
                                    const ChartObjectStandIn& f, const QPointF& at, Sprite& sprite) const
{
    // Rounded up so that a fractional ratio loses no edge: ratio 1.25 gives 480 by 100 pixels.
    QImage image(QSize(static_cast<int>(std::ceil(kWidth * pixelRatio)), static_cast<int>(std::ceil(kHeight * pixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPoint anchor(static_cast<int>(std::lround(kLeft * pixelRatio)), static_cast<int>(std::lround(kUp * pixelRatio)));
    {
        // The painter must end with this block, before the image's pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.scale(pixelRatio, pixelRatio);
        // The feature draws itself about its own point: moved so that point lands on the anchor.
        painter.translate(QPointF(anchor) / pixelRatio - at);
        painter.setFont(font);
        renderer.paintChartSymbol(painter, s, palette, f);
    }
    const QRect inked = inkedBounds(image);
    // Without ink the texture stays null, which makes update() skip the sprite.
    if (inked.isNull()) {
        return;
    }
    sprite.texture.reset(window->createTextureFromImage(
        image.copy(inked),
        QQuickWindow::CreateTextureOptions(QQuickWindow::TextureCanUseAtlas) | QQuickWindow::TextureHasAlphaChannel));
    if (sprite.texture) {
        sprite.texture->setFiltering(QSGTexture::Nearest);
    }
    // Cropping shifts the anchor: at (64, 40) with ink from (60, 35) it becomes (4, 5), so the
    // crop is placed 4 pixels left of and 5 above the feature's point.
    sprite.anchor = anchor - inked.topLeft();
    sprite.size = inked.size();
}

} // namespace platform
