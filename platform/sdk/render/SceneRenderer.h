#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <vector>

#include "../scene/SceneSnapshot.h"
#include "Palette.h"

class QPainter;

namespace platform {

// Draws one frame of a scene with QPainter, in item pixels: background by palette, chart
// features, the layers' pictures, grounding-check hazards, the highlight, the targets, the own ship at
// scene parameter 43 and a graticule. paint draws the whole frame on any paint device (an
// image in tests, benchmarks and printouts); the scene item draws the same parts one by one into
// its scene-graph nodes (SceneNode), in the same order.
//
// The chart's surfaces (background, areas and lines) are painted north-up into a picture that
// covers the item at any rotation and kept for the next frames: a new heading or rotation only
// turns it. It is painted again only when something it shows changes (view, palette, display
// settings, the features shown, the item's size; for the item a pan beyond its margin). Point
// symbols, soundings and names are drawn over it, so that they stay upright on the screen.
class SceneRenderer {
public:
    void paint(QPainter& painter, const SceneSnapshot& snapshot);
    // How many times this renderer painted the chart's picture.
    int chartPicturePaints() const { return m_chartPicturePaints; }

    // The chart's picture for `s` at `pixelScale` device pixels per item pixel, painted again
    // only when what it shows changed; true when it was. With `followPans` a new centre whose
    // view still lies inside the picture keeps it, moved (see chartPictureOrigin).
    bool updateChartPicture(const SceneSnapshot& s, const QSizeF& pixelScale, const QFont& font, bool followPans = false);
    // North-up, opaque, in the raster engine's own format; null before the first update.
    const QImage& chartPicture() const { return m_chartPicture; }
    // Where the picture's top-left corner lies in the item before the view's turn, in item pixels.
    QPointF chartPictureOrigin() const { return m_chartPictureOrigin; }

    // What is drawn over the chart's picture, in item pixels and in this order; symbols and
    // texts upright whatever the rotation.
    void paintChartSymbols(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    // One feature's part of paintChartSymbols, and the item point it is drawn about; false
    // when the feature draws nothing upright there.
    bool chartSymbolAnchor(const SceneSnapshot& s, const ChartObjectStandIn& f, QPointF& at) const;
    void paintChartSymbol(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    // A synthetic radar picture: echoes of the land, the shore and the buoys around the own ship.
    void paintRadarEcho(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintPicture(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const GeoPicture& picture) const;
    void paintHazards(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintAnchorCircle(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintOwnShip(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintGraticule(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    // paintGraticule's two parts: the lines with their labels, which turn with the view, and
    // the frame with the fixed scale, which does not.
    void paintGraticuleLines(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintGraticuleFrame(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    // The areas of the item (item pixels) that the paint of the same name may draw in with
    // `font`; none at all is one null area, and no list the whole item.
    std::vector<QRectF> pictureReach(const SceneSnapshot& s, const GeoPicture& picture, const QFont& font) const;
    std::vector<QRectF> ownShipReach(const SceneSnapshot& s) const;
    std::vector<QRectF> graticuleReach(const SceneSnapshot& s) const;
    std::vector<QRectF> graticuleFrameReach(const SceneSnapshot& s) const;

private:
    // Areas and lines turn with the chart; point symbols, soundings and names stay upright.
    enum class FeaturePass { Surfaces, Symbols };
    // `within`: only features whose box meets it (null: all).
    void paintFeatures(QPainter& painter, const SceneSnapshot& s, const Palette& palette, FeaturePass pass,
                       const QRectF& within = QRectF()) const;
    void paintArea(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintAreaName(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintLine(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintPoint(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintMark(QPainter& painter, const QPointF& at, GeoPicture::Shape shape, const QColor& colour, double size) const;

    // Everything the chart's picture depends on.
    struct ChartPictureKey {
        std::shared_ptr<const ChartFixture> fixture;
        std::vector<std::shared_ptr<ChartObjectStandIn>> features;
        double centreLatitude = 0.0;
        double centreLongitude = 0.0;
        double scale = 0.0;
        double dotsPerMetre = 0.0;
        QSizeF itemSize;
        QSizeF pixelScale;
        QFont font;
        int palette = 0;
        int displayMode = 0;
        int portrayalStyle = 0;
        bool twoShades = true;
        double shallowContour = 0.0;
        double safetyContour = 0.0;
        double deepContour = 0.0;
        double safetyDepth = 0.0;
        bool operator==(const ChartPictureKey& other) const;
        // Equal but for the centre and the features the view around it takes in.
        bool sameButCentre(const ChartPictureKey& other) const;
    };
    // Whether the picture painted for the view at the key's centre still serves the view of `s`:
    // the new centre as a whole-picture shift (set into `origin`), the item inside the picture at
    // its rotation, and the same features where both views meet.
    bool followsPan(const SceneSnapshot& s, const ChartPictureKey& key, QPointF& origin) const;
    void paintChart(QPainter& painter, const SceneSnapshot& s, const Palette& palette);
    // The chart's picture drawn through `toTarget` (turned) straight into the painter's image.
    void drawTurnedInBands(QImage& target, const QTransform& toTarget) const;

    static QPainterPath ringsPath(const SceneProjection& projection, const std::vector<std::vector<QGeoCoordinate>>& rings,
                                  bool close);

    QImage m_chartPicture;
    ChartPictureKey m_chartPictureKey;
    // The view the picture was painted for, and the geographic box it covers.
    SceneProjection m_chartPictureView;
    QRectF m_chartPictureBounds;
    QPointF m_chartPictureOrigin;
    int m_chartPicturePaints = 0;
};

} // namespace platform
