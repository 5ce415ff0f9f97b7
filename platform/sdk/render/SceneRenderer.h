#pragma once

#include <QPainterPath>

#include "../scene/SceneSnapshot.h"
#include "Palette.h"

class QPainter;

namespace platform {

// Draws one frame of a scene with QPainter, in item pixels: background by palette, chart
// features, the layers' pictures, grounding-check hazards, the highlight, the targets, the own ship at
// scene parameter 43 and a graticule. Works on any paint device (the scene item's
// framebuffer, or an image in tests and benchmarks).
class SceneRenderer {
public:
    void paint(QPainter& painter, const SceneSnapshot& snapshot) const;

private:
    void paintFeatures(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    // A synthetic radar picture: echoes of the land, the shore and the buoys around the own ship.
    void paintRadarEcho(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintArea(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintLine(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintPoint(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const ChartObjectStandIn& f) const;
    void paintPicture(QPainter& painter, const SceneSnapshot& s, const Palette& palette, const GeoPicture& picture) const;
    void paintHazards(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintOwnShip(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintAnchorCircle(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintGraticule(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const;
    void paintMark(QPainter& painter, const QPointF& at, GeoPicture::Shape shape, const QColor& colour, double size) const;

    static QPainterPath ringsPath(const SceneProjection& projection, const std::vector<std::vector<QGeoCoordinate>>& rings,
                                  bool close);
};

} // namespace platform
