#pragma once

#include <QSGClipNode>

#include <array>
#include <memory>

#include "../render/SceneRenderer.h"
#include "../scene/SceneSnapshot.h"
#include "SymbolSpritesNode.h"
#include "TiledPictureNode.h"

class QQuickWindow;
class QSGOpacityNode;
class QSGSimpleRectNode;
class QSGSimpleTextureNode;
class QSGTexture;
class QSGTransformNode;

namespace platform {

// The scene item's node tree, clipped to the item: the chart's picture as one texture, uploaded
// when it is painted and turned or moved by a transform node as the view turns or pans within
// it; over it the upright chart symbols, the radar echo, the layers' pictures, the hazards, the
// targets, the own ship and the graticule, each a tiled picture of its own that is painted
// again only when what it shows changes. Lives on the render thread.
class SceneNode : public QSGClipNode {
public:
    SceneNode();
    ~SceneNode() override;

    // Brings the tree to the frame of `s` (while the GUI thread waits in the item's update).
    void update(QQuickWindow* window, const SceneSnapshot& s, qreal pixelRatio);
    // How many times the chart's picture was painted.
    int chartPicturePaints() const { return m_renderer.chartPicturePaints(); }

private:
    enum Picture { RadarEcho, Layers, Hazards, Targets, OwnShip, Graticule, GraticuleFrame, PictureCount };
    void updateChart(QQuickWindow* window, const SceneSnapshot& s, const QSizeF& pixelScale, const QFont& font);

    SceneRenderer m_renderer;
    QSGSimpleRectNode* m_background = nullptr;
    QSGOpacityNode* m_chartShown = nullptr;
    QSGTransformNode* m_chartTurn = nullptr;
    QSGSimpleTextureNode* m_chart = nullptr;
    std::unique_ptr<QSGTexture> m_chartTexture;
    SymbolSpritesNode* m_symbols = nullptr;
    TiledPictureNode::Canvas m_canvas;
    std::array<TiledPictureNode*, PictureCount> m_pictures{};
};

} // namespace platform
