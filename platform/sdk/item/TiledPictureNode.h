#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSGNode>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QQuickWindow;
class QSGSimpleTextureNode;
class QSGTexture;

namespace platform {

// One transparent picture drawn over the chart (the targets, the own ship, a layer's lines) as
// square tiles: only the tiles that hold something are drawn, from one texture of them packed
// side by side. The picture is painted and uploaded again only when its key (all it depends on)
// changes. Lives on the render thread, in the scene item's node tree.
class TiledPictureNode : public QSGNode {
public:
    // The painting surface the pictures of one item share in turn: device pixels, with the tiles
    // the last painting left ink on (only those are cleared for the next).
    struct Canvas {
        QImage image;
        std::vector<int> inked;
    };

    static constexpr int kTile = 64;

    TiledPictureNode();
    ~TiledPictureNode() override;

    // Paints the picture again through `paint` (a painter in item pixels over the canvas) when
    // `key` differs from the last one or the canvas changed size; returns whether it did.
    // `reach`: the item's areas the picture may draw in (none: all of it); it is clipped to them.
    bool update(QQuickWindow* window, Canvas& canvas, qreal pixelRatio, const QByteArray& key,
                const std::vector<QRectF>& reach, const std::function<void(QPainter&)>& paint);
    // Tiles shown at present.
    int tilesShown() const;

private:
    struct Tile {
        QSGSimpleTextureNode* node = nullptr;
    };
    void clear();

    QByteArray m_key;
    QSize m_size;
    std::vector<Tile> m_tiles;
    // The inked tiles packed side by side; each tile's node shows its part.
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace platform
