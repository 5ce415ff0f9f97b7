/*
 * Turns a scene snapshot into scene-graph nodes and decides, part by part, what has to be painted
 * again. For each tiled picture update() serializes the inputs of its painting into a byte key and
 * hands it over with the reach of the drawing and a paint callback. The chart takes another path:
 * updateChart() uploads its picture as a texture only when it was repainted, and otherwise just
 * sets a new matrix. All painting shares one canvas image and one font. An input that a paint
 * callback reads must therefore also be in its key, or a change of it can leave an old picture on
 * screen.
 */
#include "SceneNode.h"

#include <QDataStream>
#include <QPainter>
#include <QQuickWindow>
#include <QSGOpacityNode>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSGTransformNode>

#include <cmath>

#include "../managers/AisTargetStandIn.h"
#include "../render/Palette.h"
#include "../render/TargetRenderer.h"
#include "sdk/Codes.h"
#include "sdk/IChartObject.h"

namespace platform {

namespace {

void writeCoordinate(QDataStream& out, const QGeoCoordinate& c)
{
    out << c.isValid() << c.latitude() << c.longitude();
}

void writeCoordinates(QDataStream& out, const std::vector<QGeoCoordinate>& points)
{
    // The count comes before the points so that neighbouring lists cannot run together: {A}, {B,
    // C} and {A, B}, {C} hold the same coordinates but give different keys.
    out << static_cast<quint32>(points.size());
    for (const auto& c : points) {
        writeCoordinate(out, c);
    }
}

// What every picture over the chart depends on: where the view is and how it is drawn.
QByteArray viewKey(const SceneSnapshot& s, qreal pixelRatio, const QFont& font)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const SceneProjection& p = s.projection;
    // Any pan, zoom, turn or resize changes this prefix, and with it the key of every picture that
    // starts from it.
    out << p.itemSize() << p.centreLatitude() << p.centreLongitude() << p.scale() << p.rotation() << p.dotsPerMetre()
        << s.palette << pixelRatio << font.toString();
    return key;
}

// A null object still writes its place in the key: false, kind 0 and an empty list.
void writeChartObject(QDataStream& out, const std::shared_ptr<IChartObject>& object)
{
    std::vector<QGeoCoordinate> points;
    const bool shown = object && object->getCoordinates(points);
    out << shown << (object ? object->getGeometryKind() : 0);
    writeCoordinates(out, points);
}

// Writes the target's values and not its address, so that a target updated in place also changes
// the key.
void writeTarget(QDataStream& out, const ITargetSP& target)
{
    QGeoCoordinate position;
    const bool placed = target && target->getPosition(position);
    out << placed;
    if (!placed) {
        // An unplaced target adds nothing but the false above, so changes of its name or course
        // leave the key as it is.
        return;
    }
    writeCoordinate(out, position);
    for (const int code : {sdk_codes::TargetHeading, sdk_codes::TargetCog, sdk_codes::TargetSog}) {
        double value = 0.0;
        out << target->GetAttributeValueT<double>(code, value) << value;
    }
    bool selected = false;
    out << target->GetAttributeValueT<bool>(sdk_codes::TargetSelected, selected) << selected;
    QString name;
    out << target->GetAttributeValueT<QString>(sdk_codes::TargetName, name) << name;
    const auto* ais = dynamic_cast<const AisTargetStandIn*>(target.get());
    // Targets of another type than AisTargetStandIn count as active.
    out << (ais == nullptr || ais->isActive());
}

// Positions go in as geographic coordinates, which say nothing of where they land on the item; the
// key needs the view's prefix for that.
void writePicture(QDataStream& out, const GeoPicture& picture)
{
    out << static_cast<quint32>(picture.areas.size());
    for (const auto& area : picture.areas) {
        out << static_cast<int>(area.role) << area.fillAlpha << static_cast<quint32>(area.rings.size());
        for (const auto& ring : area.rings) {
            writeCoordinates(out, ring);
        }
    }
    out << static_cast<quint32>(picture.lines.size());
    for (const auto& line : picture.lines) {
        out << static_cast<int>(line.role) << line.width << line.dashed << line.closed;
        writeCoordinates(out, line.points);
    }
    out << static_cast<quint32>(picture.marks.size());
    for (const auto& mark : picture.marks) {
        writeCoordinate(out, mark.position);
        out << static_cast<int>(mark.shape) << static_cast<int>(mark.role) << mark.size << mark.text;
    }
    out << static_cast<quint32>(picture.texts.size());
    for (const auto& text : picture.texts) {
        writeCoordinate(out, text.position);
        out << text.text << static_cast<int>(text.role);
    }
}

// Tolerates rounding from the scale's division: 12.0000004 passes as whole, 12.5 does not.
bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

} // namespace

// Children are drawn in the order they are appended, so this order is the stacking: background,
// chart, symbols, then the pictures in the order of the Picture enum, with GraticuleFrame on top.
// The tree owns the appended nodes, and the raw pointers kept here only refer to them.
SceneNode::SceneNode()
{
    setIsRectangular(true);
    m_background = new QSGSimpleRectNode();
    appendChildNode(m_background);
    m_chartShown = new QSGOpacityNode();
    // Zero opacity keeps the chart's branch out of the drawing until updateChart() has a texture
    // for it.
    m_chartShown->setOpacity(0.0);
    m_chartTurn = new QSGTransformNode();
    m_chartShown->appendChildNode(m_chartTurn);
    appendChildNode(m_chartShown);
    m_symbols = new SymbolSpritesNode();
    appendChildNode(m_symbols);
    for (auto& picture : m_pictures) {
        picture = new TiledPictureNode();
        appendChildNode(picture);
    }
}

SceneNode::~SceneNode()
{
    // The chart's node goes with the tree after this body; nothing draws it in between.
    m_chartTexture.reset();
}

void SceneNode::update(QQuickWindow* window, const SceneSnapshot& s, qreal pixelRatio)
{
    const Palette palette = Palette::forIndex(s.palette);
    const QSizeF size = s.projection.itemSize();
    const QRectF bounds(QPointF(0, 0), size);
    setClipRect(bounds);
    const bool chart = s.projection.hasSize() && s.chartShown;
    // Under the opaque chart nothing of the background shows: it is drawn only without the chart.
    m_background->setRect(chart ? QRectF() : bounds);
    m_background->setColor(palette.background());
    // Everything below divides by the size or paints into an image of it, so an item without a
    // size stops here.
    if (!s.projection.hasSize()) {
        m_chartShown->setOpacity(0.0);
        return;
    }

    const QSize pixels(static_cast<int>(std::ceil(size.width() * pixelRatio)),
                       static_cast<int>(std::ceil(size.height() * pixelRatio)));
    // The canvas is kept between frames and replaced only when the pixel size changes. A new
    // QImage holds undefined pixels, hence the fill, and the inked record of the old image is
    // dropped with it.
    if (m_canvas.image.size() != pixels) {
        m_canvas.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_canvas.image.fill(Qt::transparent);
        m_canvas.inked.clear();
    }
    // Rounding up makes this differ slightly from pixelRatio: a width of 101 at ratio 1.5 gives
    // 151.5, so 152 pixels and a scale of about 1.505.
    const QSizeF pixelScale(pixels.width() / size.width(), pixels.height() / size.height());
    // The font every picture draws its texts with, as the scene renderer's paint sets it.
    QFont font = QPainter(&m_canvas.image).font();
    font.setPixelSize(11);

    if (chart) {
        updateChart(window, s, pixelScale, font);
    } else {
        m_chartShown->setOpacity(0.0);
    }

    const QByteArray view = viewKey(s, pixelRatio, font);
    // These two must not be confused: `all` holds no rectangle, `none` holds one null rectangle.
    // The hazards pass the first when there may be something to draw and the second when there is
    // not.
    const std::vector<QRectF> all;
    const std::vector<QRectF> none{QRectF()};
    auto update = [&](Picture which, const QByteArray& key, const std::vector<QRectF>& reach,
                      const std::function<void(QPainter&)>& paint) {
        // The font is set for each paint so that texts are drawn with the one named in the key and
        // used to work out the reach.
        m_pictures[which]->update(window, m_canvas, pixelRatio, key, reach, [&](QPainter& painter) {
            painter.setFont(font);
            paint(painter);
        });
    };
    m_symbols->update(window, s, m_renderer, palette, pixelRatio, font, chart);
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        out << s.radarOverlay;
        // Own ship and features count only while the overlay is on; with it off, their changes
        // leave the key alone. Features are told apart by address, not by content.
        if (s.radarOverlay) {
            writeCoordinate(out, s.ownShip);
            out << static_cast<quint32>(s.features.size());
            for (const auto& feature : s.features) {
                out << reinterpret_cast<quintptr>(feature.get());
            }
        }
        std::vector<QRectF> echo = none;
        QPointF centre(size.width() / 2, size.height() / 2);
        if (s.radarOverlay) {
            if (s.ownShip.isValid()) {
                s.projection.geoToItem(QPointF(s.ownShip.longitude(), s.ownShip.latitude()), centre);
            }
            // Without a valid own ship the square is centred on the item: at 800 x 600 the radius
            // is 306 and the square runs from (94, -6) to (706, 606).
            const double radius = std::min(size.width(), size.height()) / 2 + 6.0;
            echo = {QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius))};
        }
        update(RadarEcho, key, echo, [&](QPainter& painter) {
            if (s.radarOverlay) {
                m_renderer.paintRadarEcho(painter, s, palette);
            }
        });
    }
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        writePicture(out, s.layers);
        update(Layers, key, m_renderer.pictureReach(s, s.layers, font), [&](QPainter& painter) { m_renderer.paintPicture(painter, s, palette, s.layers); });
    }
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        writeCoordinates(out, s.checkZone);
        out << static_cast<quint32>(s.hazards.size());
        for (const auto& hazard : s.hazards) {
            writeChartObject(out, hazard);
        }
        writeChartObject(out, s.highlight);
        // One or two zone points enclose no area, so they alone do not count as something to draw.
        const bool hazards = s.checkZone.size() >= 3 || !s.hazards.empty() || s.highlight;
        update(Hazards, key, hazards ? all : none, [&](QPainter& painter) { m_renderer.paintHazards(painter, s, palette); });
    }
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        out << static_cast<quint32>(s.targets.size());
        for (const auto& target : s.targets) {
            writeTarget(out, target);
        }
        update(Targets, key, TargetRenderer().reach(s, font), [&](QPainter& painter) { TargetRenderer().paint(painter, s, palette); });
    }
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        writeCoordinate(out, s.ownShip);
        out << s.ownShipLength << s.ownShipHeading << s.anchorCircleShown << s.anchorRadiusM;
        writeCoordinate(out, s.anchorCentre);
        // Circle and ship share one picture: a change of either repaints both, the ship goes over
        // the circle, and the reach has to cover the two.
        update(OwnShip, key, m_renderer.ownShipReach(s), [&](QPainter& painter) {
            m_renderer.paintAnchorCircle(painter, s, palette);
            m_renderer.paintOwnShip(painter, s, palette);
        });
    }
    {
        QByteArray key = view;
        QDataStream out(&key, QIODevice::Append);
        out << s.fullGrid << s.fixedScale;
        const bool drawn = !s.projection.geoBounds().isNull();
        update(Graticule, key, drawn ? m_renderer.graticuleReach(s) : none, [&](QPainter& painter) {
            m_renderer.paintGraticuleLines(painter, s, palette);
        });
        // The frame stays whatever the view's centre, scale and rotation.
        QByteArray frame;
        QDataStream frameOut(&frame, QIODevice::WriteOnly);
        // `drawn` belongs in this key because the view's own values are left out: without it the
        // frame could not appear or vanish when the bounds become valid or null.
        frameOut << size << s.palette << pixelRatio << font.toString() << s.fixedScale << drawn;
        update(GraticuleFrame, frame, drawn ? m_renderer.graticuleFrameReach(s) : none, [&](QPainter& painter) {
            m_renderer.paintGraticuleFrame(painter, s, palette);
        });
    }
}

void SceneNode::updateChart(QQuickWindow* window, const SceneSnapshot& s, const QSizeF& pixelScale, const QFont& font)
{
    // updateChartPicture() stands first so that it runs on every call. The second test uploads a
    // picture that was already painted while there is no texture yet, as after a first upload that
    // failed.
    if (m_renderer.updateChartPicture(s, pixelScale, font, true) || !m_chartTexture) {
        // Uploaded once per picture: a turn or a pan only moves it.
        std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(m_renderer.chartPicture()));
        if (!texture) {
            m_chartShown->setOpacity(0.0);
            return;
        }
        // Created only once a texture exists, so that no node without one enters the tree.
        if (m_chart == nullptr) {
            m_chart = new QSGSimpleTextureNode();
            m_chart->setTexture(texture.get());
            m_chartTurn->appendChildNode(m_chart);
        } else {
            m_chart->setTexture(texture.get());
        }
        // The node does not own its texture. Assigning here frees the previous one, which is why
        // the node must already point to the new one.
        m_chartTexture = std::move(texture);
        const QImage& picture = m_renderer.chartPicture();
        // The rectangle is in item units: 3000 pixels at a scale of 1.5 cover 2000.
        m_chart->setRect(QRectF(0, 0, picture.width() / pixelScale.width(), picture.height() / pixelScale.height()));
    }
    const QSizeF size = s.projection.itemSize();
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QPointF origin = m_renderer.chartPictureOrigin();
    // Brings the angle into -180 to 180, so 350 becomes -10 and a full 360 becomes 0, which counts
    // as north-up below.
    const double turn = std::remainder(s.projection.rotation(), 360.0);
    // The view turns by -rotation about the item's centre (see SceneProjection::geoToPlane).
    QMatrix4x4 matrix;
    if (turn != 0.0) {
        matrix.translate(static_cast<float>(centre.x()), static_cast<float>(centre.y()));
        matrix.rotate(static_cast<float>(turn), 0.0f, 0.0f, 1.0f);
        matrix.translate(static_cast<float>(-centre.x()), static_cast<float>(-centre.y()));
    }
    // Each call multiplies from the right, so this last shift acts on the picture first. With
    // centre (400, 300), origin (400, 200) and a turn of 90, the picture's corner goes to (400,
    // 200), then (0, -100), is turned to (100, 0) and ends at (500, 300).
    matrix.translate(static_cast<float>(origin.x()), static_cast<float>(origin.y()));
    m_chartTurn->setMatrix(matrix);
    // North-up on whole device pixels the picture is copied pixel for pixel; turned or moved
    // by a fraction it is smoothed.
    const bool onGrid = turn == 0.0 && whole(origin.x() * pixelScale.width()) && whole(origin.y() * pixelScale.height());
    const QSGTexture::Filtering filtering = onGrid ? QSGTexture::Nearest : QSGTexture::Linear;
    if (m_chart->filtering() != filtering) {
        m_chart->setFiltering(filtering);
    }
    // Shown last, when texture, rectangle and matrix all belong to this frame.
    m_chartShown->setOpacity(1.0);
}

} // namespace platform
