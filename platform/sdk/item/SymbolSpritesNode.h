#pragma once

#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QSGNode>

#include <memory>
#include <unordered_map>

#include "../scene/SceneSnapshot.h"

class QQuickWindow;
class QSGSimpleTextureNode;
class QSGTexture;

namespace platform {

class Palette;
class SceneRenderer;

// The chart's upright symbols, soundings and names: each feature's drawing is painted once into
// a small texture of its own (in the scene graph's atlas, so that all draw together) and only
// moved as the view turns or pans; painted again when the palette or the display settings that
// shape it change. Lives on the render thread, in the scene item's node tree.
class SymbolSpritesNode : public QSGNode {
public:
    SymbolSpritesNode();
    ~SymbolSpritesNode() override;

    // Shows the symbols of the features of `s` within its view (none when `shown` is false).
    void update(QQuickWindow* window, const SceneSnapshot& s, const SceneRenderer& renderer, const Palette& palette,
                qreal pixelRatio, const QFont& font, bool shown);

private:
    struct Sprite {
        std::unique_ptr<QSGTexture> texture;
        // The drawing's anchor in the texture, in device pixels.
        QPoint anchor;
        QSize size;
        QSGSimpleTextureNode* node = nullptr;
        bool seen = false;
    };
    void paintSprite(QQuickWindow* window, const SceneSnapshot& s, const SceneRenderer& renderer,
                     const Palette& palette, qreal pixelRatio, const QFont& font, const ChartObjectStandIn& f,
                     const QPointF& at, Sprite& sprite) const;
    void clear();

    QByteArray m_key;
    std::unordered_map<const ChartObjectStandIn*, Sprite> m_sprites;
};

} // namespace platform
