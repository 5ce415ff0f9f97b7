#include "TiledPictureNode.h"

#include <QPainter>
#include <QRegion>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Whether any pixel of the tile has ink (a transparent pixel is all zero), word by word.
bool tileInked(const QImage& image, const QRect& rect)
{
    // Rows of whole pixels; a tile of odd width ends on a half word that is read alone.
    const int words = rect.width() / 2;
    const bool odd = rect.width() % 2 != 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + rect.left();
        quint64 ink = odd ? row[rect.width() - 1] : 0;
        for (int x = 0; x < words; ++x) {
            quint64 word;
            std::memcpy(&word, row + 2 * x, sizeof word);
            ink |= word;
        }
        if (ink != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TiledPictureNode::TiledPictureNode() = default;

TiledPictureNode::~TiledPictureNode()
{
    // The tile nodes go with this node after the texture: none is drawn in between.
    m_texture.reset();
}

void TiledPictureNode::clear()
{
    for (auto& tile : m_tiles) {
        if (tile.node != nullptr) {
            removeChildNode(tile.node);
            delete tile.node;
        }
    }
    m_tiles.clear();
}

int TiledPictureNode::tilesShown() const
{
    return static_cast<int>(std::count_if(m_tiles.begin(), m_tiles.end(), [](const Tile& t) { return t.node != nullptr; }));
}

bool TiledPictureNode::update(QQuickWindow* window, Canvas& canvas, qreal pixelRatio, const QByteArray& key,
                              const std::vector<QRectF>& reach, const std::function<void(QPainter&)>& paint)
{
    if (window == nullptr || canvas.image.isNull()) {
        return false;
    }
    const QSize size = canvas.image.size();
    if (size == m_size && key == m_key) {
        return false;
    }
    const int columns = (size.width() + kTile - 1) / kTile;
    const int rows = (size.height() + kTile - 1) / kTile;
    if (size != m_size) {
        clear();
        m_tiles.resize(static_cast<size_t>(columns * rows));
        m_size = size;
    }
    m_key = key;
    auto tileRect = [&](int index) {
        const int x = (index % columns) * kTile;
        const int y = (index / columns) * kTile;
        return QRect(x, y, std::min(kTile, size.width() - x), std::min(kTile, size.height() - y));
    };

    // Only the tiles the last painting inked hold anything to clear.
    for (const int index : canvas.inked) {
        const QRect rect = tileRect(index);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            std::memset(canvas.image.scanLine(y) + rect.left() * 4, 0, static_cast<size_t>(rect.width()) * 4);
        }
    }
    canvas.inked.clear();

    // The tiles the picture may reach: only those are painted (the painter is clipped to them)
    // and looked at; the others stay empty.
    std::vector<char> reached(m_tiles.size(), reach.empty() ? 1 : 0);
    QRegion clip;
    const QRect whole(QPoint(0, 0), size);
    for (const QRectF& area : reach) {
        const QRect pixels = QRectF(area.topLeft() * pixelRatio, area.size() * pixelRatio).toAlignedRect() & whole;
        if (pixels.isEmpty()) {
            continue;
        }
        for (int row = pixels.top() / kTile; row <= pixels.bottom() / kTile; ++row) {
            for (int column = pixels.left() / kTile; column <= pixels.right() / kTile; ++column) {
                const int index = row * columns + column;
                if (reached[static_cast<size_t>(index)] == 0) {
                    reached[static_cast<size_t>(index)] = 1;
                    clip += tileRect(index);
                }
            }
        }
    }
    if (reach.empty() || !clip.isEmpty()) {
        QPainter painter(&canvas.image);
        if (!reach.empty()) {
            painter.setClipRegion(clip);
        }
        painter.scale(pixelRatio, pixelRatio);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        paint(painter);
    }
    // A new key draws anew: the picture's texture is made again from the tiles with ink.
    std::vector<int> inkedTiles;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        Tile& tile = m_tiles[i];
        if (reached[i] != 0 && tileInked(canvas.image, tileRect(static_cast<int>(i)))) {
            inkedTiles.push_back(static_cast<int>(i));
            canvas.inked.push_back(static_cast<int>(i));
        } else if (tile.node != nullptr) {
            removeChildNode(tile.node);
            delete tile.node;
            tile.node = nullptr;
        }
    }
    // The nodes still show the old texture until each has the new one: it goes last.
    const std::unique_ptr<QSGTexture> previous = std::move(m_texture);
    if (inkedTiles.empty()) {
        return true;
    }
    // The inked tiles side by side in one new texture: one upload for the picture, into a
    // texture no frame in flight uses, and one draw call for all its tiles.
    const int across = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(inkedTiles.size()))));
    const int down = (static_cast<int>(inkedTiles.size()) + across - 1) / across;
    QImage packed(across * kTile, down * kTile, QImage::Format_ARGB32_Premultiplied);
    packed.fill(Qt::transparent);
    std::vector<QRect> places;
    places.reserve(inkedTiles.size());
    for (size_t n = 0; n < inkedTiles.size(); ++n) {
        const QRect rect = tileRect(inkedTiles[n]);
        const QPoint at(static_cast<int>(n % across) * kTile, static_cast<int>(n / across) * kTile);
        for (int y = 0; y < rect.height(); ++y) {
            std::memcpy(packed.scanLine(at.y() + y) + at.x() * 4, canvas.image.constScanLine(rect.top() + y) + rect.left() * 4,
                        static_cast<size_t>(rect.width()) * 4);
        }
        places.emplace_back(at, rect.size());
    }
    m_texture.reset(window->createTextureFromImage(packed, QQuickWindow::TextureHasAlphaChannel));
    if (!m_texture) {
        // No texture to show them with: the tiles go until the next painting.
        for (const int index : inkedTiles) {
            Tile& tile = m_tiles[static_cast<size_t>(index)];
            if (tile.node != nullptr) {
                removeChildNode(tile.node);
                delete tile.node;
                tile.node = nullptr;
            }
        }
        return true;
    }
    m_texture->setFiltering(QSGTexture::Nearest);
    for (size_t n = 0; n < inkedTiles.size(); ++n) {
        Tile& tile = m_tiles[static_cast<size_t>(inkedTiles[n])];
        const QRect rect = tileRect(inkedTiles[n]);
        if (tile.node == nullptr) {
            tile.node = new QSGSimpleTextureNode();
            tile.node->setFiltering(QSGTexture::Nearest);
            tile.node->setRect(QRectF(QPointF(rect.topLeft()) / pixelRatio, QSizeF(rect.size()) / pixelRatio));
            tile.node->setTexture(m_texture.get());
            tile.node->setSourceRect(places[n]);
            appendChildNode(tile.node);
        } else {
            tile.node->setTexture(m_texture.get());
            tile.node->setSourceRect(places[n]);
        }
    }
    return true;
}

} // namespace platform
