/*
 * Paints a chart scene from a SceneSnapshot, layer by layer from the chart at the bottom to the
 * graticule on top. The chart's areas and lines are kept in m_chartPicture, a north-up image that
 * covers the view with a margin; updateChartPicture repaints it only when neither an equal key nor
 * a pan within it lets the old one serve. paintChart then shifts and turns that image under the
 * painter, and point symbols and names are painted afresh over it so that they stay upright. The
 * reach functions at the end report the rectangles that the matching paint functions touch, so
 * both sides must change together.
 */
#include "SceneRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_set>
#include <vector>

#include "../chart/ChartFixture.h"
#include "TargetRenderer.h"
#include "sdk/IChartObject.h"

namespace platform {

namespace {

// Keys into a feature's attributes map; they must match the numbers under which the chart data
// stores its values.
constexpr int kAttrColour = 75;
constexpr int kAttrDrval1 = 87;
constexpr int kAttrCatcam = 13;
constexpr int kAttrCatlam = 36;
constexpr int kAttrLitchr = 107;
constexpr int kAttrObjnam = 116;
constexpr int kAttrSigper = 142;
constexpr int kAttrValdco = 174;
constexpr int kAttrValnmr = 178;
constexpr int kAttrValsou = 179;

double attributeDouble(const ChartObjectStandIn& f, int code, double fallback)
{
    const auto it = f.data().attributes.find(code);
    bool ok = false;
    const double value = it == f.data().attributes.end() ? fallback : it->second.toDouble(&ok);
    return ok ? value : fallback;
}

// A missing attribute and an empty one both come back as an empty string, so callers need only
// test isEmpty.
QString attributeText(const ChartObjectStandIn& f, int code)
{
    const auto it = f.data().attributes.find(code);
    return it == f.data().attributes.end() ? QString() : it->second.toString();
}

// The projection takes longitude as x and latitude as y, the reverse of QGeoCoordinate's argument
// order. An invalid coordinate returns false before out is touched, so callers must not use out
// after a false result.
bool project(const SceneProjection& projection, const QGeoCoordinate& c, QPointF& out)
{
    return c.isValid() && projection.geoToItem(QPointF(c.longitude(), c.latitude()), out);
}

// "Fl(1) W 5s 10M" from the light's attributes.
QString lightDescription(const ChartObjectStandIn& f)
{
    // Indexed by the attribute's value, so the order of the entries matters. The range check below
    // must grow with the table; a value outside 1 to 5 gives no character text.
    static const char* characters[] = {"", "F", "Fl", "LFl", "Q", "VQ"};
    const int litchr = static_cast<int>(attributeDouble(f, kAttrLitchr, 0));
    const QString character = (litchr > 0 && litchr < 6) ? characters[litchr] : "";
    // Only the start of the colour text is looked at, so a list such as "3,1" counts as red. What
    // is neither red nor green is written as W.
    const QString colour = attributeText(f, kAttrColour).startsWith('3')   ? "R"
                         : attributeText(f, kAttrColour).startsWith('4')   ? "G"
                                                                           : "W";
    // With character 2, colour 3, a period of 5 and a range of 10 the result is "Fl R 5s 10M". A
    // period or range that is missing or not positive is left out.
    QString text = character + " " + colour;
    const double period = attributeDouble(f, kAttrSigper, 0.0);
    if (period > 0.0) {
        text += QString(" %1s").arg(period);
    }
    const double range = attributeDouble(f, kAttrValnmr, 0.0);
    if (range > 0.0) {
        text += QString(" %1M").arg(range);
    }
    // Without a character the text starts with the joining space, which is cut off here.
    return text.trimmed();
}

} // namespace

// Turns geographic rings into one path in item coordinates, each ring a subpath of its own. Used
// with close for areas and without it for lines.
QPainterPath SceneRenderer::ringsPath(const SceneProjection& projection,
                                      const std::vector<std::vector<QGeoCoordinate>>& rings, bool close)
{
    QPainterPath path;
    // With the odd-even rule a ring inside another cuts a hole, whatever direction the rings run
    // in.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& ring : rings) {
        bool first = true;
        for (const auto& c : ring) {
            QPointF p;
            // A point that cannot be projected is dropped and its neighbours are joined directly.
            // If the first one fails, the next good point starts the subpath.
            if (!project(projection, c, p)) {
                continue;
            }
            if (first) {
                path.moveTo(p);
                first = false;
            } else {
                path.lineTo(p);
            }
        }
        // When no point of the ring was projected, first is still true and there is no subpath to
        // close.
        if (close && !first) {
            path.closeSubpath();
        }
    }
    return path;
}

// Compares what decides the look of the picture apart from its centre and features; followsPan
// checks those two by geometry instead. A new setting that changes how areas or lines are painted
// must be added here and in updateChartPicture, or the old picture would stay on screen.
bool SceneRenderer::ChartPictureKey::sameButCentre(const ChartPictureKey& o) const
{
    return fixture == o.fixture && scale == o.scale && dotsPerMetre == o.dotsPerMetre && itemSize == o.itemSize
        && pixelScale == o.pixelScale && font == o.font && palette == o.palette && displayMode == o.displayMode
        && portrayalStyle == o.portrayalStyle && twoShades == o.twoShades && shallowContour == o.shallowContour
        && safetyContour == o.safetyContour && deepContour == o.deepContour && safetyDepth == o.safetyDepth;
}

// The doubles are compared exactly: the slightest move of the centre makes the keys differ, and
// followsPan then decides whether the picture still serves. The rotation is not part of the key,
// since the picture is north-up and paintChart turns it.
bool SceneRenderer::ChartPictureKey::operator==(const ChartPictureKey& o) const
{
    return sameButCentre(o) && features == o.features && centreLatitude == o.centreLatitude
        && centreLongitude == o.centreLongitude;
}

// The calls run from bottom to top, so their order decides what covers what. The kept chart
// picture is a member that this may replace, so one renderer must not paint from two threads at
// once.
void SceneRenderer::paint(QPainter& painter, const SceneSnapshot& s)
{
    const Palette palette = Palette::forIndex(s.palette);
    const QSizeF size = s.projection.itemSize();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Without a size there is nothing to project onto, so the background alone is painted.
    if (!s.projection.hasSize()) {
        painter.fillRect(QRectF(QPointF(0, 0), size), palette.background());
        return;
    }
    QFont font = painter.font();
    // Set before the chart is painted because the font is part of the picture's key, and
    // pictureReach needs the same font to measure its texts.
    font.setPixelSize(11);
    painter.setFont(font);

    if (s.chartShown) {
        paintChart(painter, s, palette);
    } else {
        painter.fillRect(QRectF(QPointF(0, 0), size), palette.background());
    }
    if (s.radarOverlay) {
        paintRadarEcho(painter, s, palette);
    }
    paintPicture(painter, s, palette, s.layers);
    paintHazards(painter, s, palette);
    TargetRenderer().paint(painter, s, palette);
    paintAnchorCircle(painter, s, palette);
    paintOwnShip(painter, s, palette);
    paintGraticule(painter, s, palette);
}

// Makes m_chartPicture fit the snapshot and sets the origin at which it is to be drawn. Returns
// true when the picture was painted anew and false when the old one serves. With followPans false,
// only an equal key avoids a repaint.
bool SceneRenderer::updateChartPicture(const SceneSnapshot& s, const QSizeF& pixelScale, const QFont& font,
                                       bool followPans)
{
    QPoint margin;
    // The cover is the north-up view to paint; margin is how far it reaches beyond the item at the
    // left and top. A margin of (40, 30) puts the picture's corner at (-40, -30).
    const SceneProjection cover = s.projection.northUpCover(margin);

    ChartPictureKey key;
    key.fixture = s.fixture;
    key.features = s.features;
    key.centreLatitude = s.projection.centreLatitude();
    key.centreLongitude = s.projection.centreLongitude();
    key.scale = s.projection.scale();
    key.dotsPerMetre = s.projection.dotsPerMetre();
    key.itemSize = s.projection.itemSize();
    key.pixelScale = pixelScale;
    key.font = font;
    key.palette = s.palette;
    key.displayMode = s.displayMode;
    key.portrayalStyle = s.portrayalStyle;
    key.twoShades = s.twoShades;
    key.shallowContour = s.shallowContour;
    key.safetyContour = s.safetyContour;
    key.deepContour = s.deepContour;
    key.safetyDepth = s.safetyDepth;

    // A null image means that nothing has been painted yet, so the stored key and view have no
    // meaning.
    if (!m_chartPicture.isNull()) {
        if (key == m_chartPictureKey) {
            // Set again even though the key is equal: an earlier pan may have left another origin
            // behind.
            m_chartPictureOrigin = QPointF(-margin);
            return false;
        }
        QPointF origin;
        // The stored key stays that of the painted picture. Later pans are therefore measured
        // against what was really painted, and small misfits do not add up from one pan to the
        // next.
        if (followPans && followsPan(s, key, origin)) {
            m_chartPictureOrigin = origin;
            return false;
        }
    }

    const Palette palette = Palette::forIndex(s.palette);
    // A copy of the snapshot that differs only in its projection, so the feature painters draw
    // onto the wider north-up cover without knowing it.
    SceneSnapshot chart = s;
    chart.projection = cover;
    // Rounded up so that a broken pixel at the right or bottom edge is still covered: 801 units at
    // a scale of 1.25 give 1001.25, hence 1002 pixels.
    const QSize pixels(static_cast<int>(std::ceil(cover.itemSize().width() * pixelScale.width())),
                       static_cast<int>(std::ceil(cover.itemSize().height() * pixelScale.height())));
    // The image is allocated again only when its size changes; otherwise the fill below overwrites
    // the old contents.
    if (m_chartPicture.size() != pixels) {
        // Opaque: the background covers it whole, so it is neither cleared to transparent nor blended.
        m_chartPicture = QImage(pixels, QImage::Format_RGB32);
    }
    m_chartPicture.fill(palette.background());
    QPainter picture(&m_chartPicture);
    // The features are laid out in item units, and this scale brings them to device pixels, so the
    // picture stays sharp on a scaled display.
    picture.scale(pixelScale.width(), pixelScale.height());
    picture.setRenderHint(QPainter::Antialiasing, true);
    picture.setRenderHint(QPainter::TextAntialiasing, true);
    picture.setFont(font);
    // Surfaces only: symbols and names in the picture would turn with it.
    paintFeatures(picture, chart, palette, FeaturePass::Surfaces);
    // Ended before the state below is stored, so the image is complete and has no active painter
    // when it is used.
    picture.end();
    // Key, view, bounds and origin describe the picture just painted and must change together with
    // it, since followsPan reads them as one. The key is moved from and must not be read after
    // this.
    m_chartPictureKey = std::move(key);
    m_chartPictureView = cover;
    m_chartPictureBounds = cover.geoBounds();
    m_chartPictureOrigin = QPointF(-margin);
    ++m_chartPicturePaints;
    return true;
}

// Decides whether the painted picture can serve a view with another centre, and if so gives the
// origin to draw it at. It tests the settings, the scale misfit, the coverage of the item and the
// features, in that order. A false result means that the picture must be painted anew, and origin
// may already have been written by then.
bool SceneRenderer::followsPan(const SceneSnapshot& s, const ChartPictureKey& key, QPointF& origin) const
{
    if (!key.sameButCentre(m_chartPictureKey)) {
        return false;
    }
    // Mercator's pixel grows with the centre's latitude: the painted picture serves the new
    // centre while that misfit stays within a fraction of a pixel across the whole picture.
    const double ratio = m_chartPictureView.mercatorMetresPerPixel() / s.projection.mercatorMetresPerPixel();
    // Back from device pixels to item units, the unit of the origin and the corners below.
    const QSizeF picture(m_chartPicture.width() / key.pixelScale.width(), m_chartPicture.height() / key.pixelScale.height());
    // The misfit grows from the centre outwards, so it is measured over half the diagonal. For a
    // picture of 2000 by 1500 that is 1250 units, and the ratio may differ from 1 by at most
    // 0.00016. A ratio that is not finite would slip past a comparison and is rejected first.
    if (!std::isfinite(ratio) || std::abs(ratio - 1.0) * std::hypot(picture.width(), picture.height()) / 2.0 > 0.2) {
        return false;
    }
    QPointF centre;
    // Finds where the new centre lies within the old picture, using the view the picture was
    // painted with.
    if (!m_chartPictureView.geoToPlane(QPointF(s.projection.centreLongitude(), s.projection.centreLatitude()), centre)) {
        return false;
    }
    const QSizeF size = s.projection.itemSize();
    const QPointF itemCentre(size.width() / 2.0, size.height() / 2.0);
    // Places the picture so that the new centre falls on the item's centre. With an item of 800 by
    // 600 and the new centre at (600, 450) in the picture, the origin is (-200, -150).
    origin = itemCentre - m_chartPictureView.planeToItem(centre);
    // The item's corners as the view turns them, in the picture: a pixel inside its edge for the smoothing.
    const QTransform unturn = QTransform().rotate(-std::remainder(s.projection.rotation(), 360.0));
    for (const QPointF corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(0, size.height()),
                                 QPointF(size.width(), size.height())}) {
        const QPointF at = unturn.map(corner - itemCentre) + itemCentre - origin;
        if (at.x() < 1.0 || at.y() < 1.0 || at.x() > picture.width() - 1.0 || at.y() > picture.height() - 1.0) {
            return false;
        }
    }
    // Every feature the new view shows that the picture lacks lies outside it, and every one the
    // picture shows within the new view is still shown.
    auto meets = [](const QRectF& box, const QRectF& area) {
        return !(box.right() < area.left() || box.left() > area.right() || box.bottom() < area.top()
                 || box.top() > area.bottom());
    };
    // Features are matched by address, not by content; the sets spare a search through the whole
    // list for each one.
    const std::unordered_set<const ChartObjectStandIn*> painted = [this] {
        std::unordered_set<const ChartObjectStandIn*> out;
        for (const auto& feature : m_chartPictureKey.features) {
            out.insert(feature.get());
        }
        return out;
    }();
    std::unordered_set<const ChartObjectStandIn*> shown;
    for (const auto& feature : s.features) {
        shown.insert(feature.get());
        // A feature missing from the picture matters only if it reaches into the painted area,
        // where it would have to be seen.
        if (painted.count(feature.get()) == 0 && meets(feature->bounds(), m_chartPictureBounds)) {
            return false;
        }
    }
    QPoint margin;
    // The opposite case is tested against the new view's own cover: a feature that has gone from
    // the snapshot must not remain visible there.
    const QRectF view = s.projection.northUpCover(margin).geoBounds();
    for (const auto& feature : m_chartPictureKey.features) {
        if (shown.count(feature.get()) == 0 && meets(feature->bounds(), view)) {
            return false;
        }
    }
    return true;
}

// Draws the kept picture, turned and shifted into place, then the symbols over it. The background
// comes with the picture, so paint fills none itself when the chart is shown.
void SceneRenderer::paintChart(QPainter& painter, const SceneSnapshot& s, const Palette& palette)
{
    const QSizeF size = s.projection.itemSize();
    const QTransform toDevice = painter.worldTransform();
    // QTransform's types are ordered, so anything beyond a scale is a rotation, shear or
    // projection. The negated comparisons also catch factors that are zero or not a number.
    if (toDevice.type() > QTransform::TxScale || !(toDevice.m11() > 0.0) || !(toDevice.m22() > 0.0)) {
        // A painter turned or mirrored by its caller has no pixel grid the picture could be kept on.
        painter.fillRect(QRectF(QPointF(0, 0), size), palette.background());
        paintFeatures(painter, s, palette, FeaturePass::Surfaces);
        paintFeatures(painter, s, palette, FeaturePass::Symbols);
        ++m_chartPicturePaints;
        return;
    }
    const QSizeF pixelScale(toDevice.m11(), toDevice.m22());
    updateChartPicture(s, pixelScale, painter.font());

    painter.save();
    // Brings the rotation into -180 to 180, so 270 becomes -90 and a full turn becomes 0, which
    // takes the plain copy without smoothing.
    const double turn = std::remainder(s.projection.rotation(), 360.0);
    if (turn != 0.0) {
        // The view turns by -rotation about the item's centre (see SceneProjection::geoToPlane).
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        // QPainter applies the last call to the points first: an image pixel is scaled to item
        // units, moved by the origin and only then turned about the item's centre. Changing the
        // order would misplace the picture.
        painter.translate(centre);
        painter.rotate(turn);
        painter.translate(-centre);
    }
    // Whole item pixels off the item's grid: north-up the picture is copied pixel for pixel.
    painter.translate(m_chartPictureOrigin);
    // Cancels the painter's own scale, so that one picture pixel falls on one device pixel.
    painter.scale(1.0 / pixelScale.width(), 1.0 / pixelScale.height());
    // The bands write straight into the target's memory, so they need a QImage of 32 bits per
    // pixel. They know nothing of this painter's clip, so a clipped painter takes the ordinary
    // way.
    auto* target = dynamic_cast<QImage*>(painter.device());
    if (turn != 0.0 && target != nullptr && target->depth() == 32 && !painter.hasClipping()) {
        drawTurnedInBands(*target, painter.worldTransform());
    } else {
        painter.drawImage(QPointF(0, 0), m_chartPicture);
    }
    // Restored before the symbols, which project their own positions with the rotation and would
    // otherwise be turned twice.
    painter.restore();
    paintChartSymbols(painter, s, palette);
}

void SceneRenderer::paintChartSymbols(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    // Drawn over the picture, those of the view only (the snapshot holds the picture's wider view).
    paintFeatures(painter, s, palette, FeaturePass::Symbols, s.projection.geoBounds());
}

// Gives the item position of a feature's symbol or name, and false when it has none. The
// conditions for area names repeat those of paintAreaName, and the two must stay in step.
bool SceneRenderer::chartSymbolAnchor(const SceneSnapshot& s, const ChartObjectStandIn& f, QPointF& at) const
{
    const auto& data = f.data();
    if (data.geometry == ChartObjectStandIn::Point) {
        return !data.rings.empty() && !data.rings.front().empty() && project(s.projection, data.rings.front().front(), at);
    }
    if (data.geometry == ChartObjectStandIn::Area && s.namesShown
        && (data.acronym == "FAIRWY" || data.acronym == "ACHARE" || data.acronym == "HRBARE")
        && !attributeText(f, kAttrObjnam).isEmpty()) {
        // The centre of the bounding box, the same point at which paintAreaName draws the text.
        at = ringsPath(s.projection, data.rings, true).boundingRect().center();
        return true;
    }
    return false;
}

// Paints one feature just as the symbol pass of paintFeatures would; a line has nothing to draw in
// that pass.
void SceneRenderer::paintChartSymbol(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                                     const ChartObjectStandIn& f) const
{
    if (f.data().geometry == ChartObjectStandIn::Point) {
        paintPoint(painter, s, palette, f);
    } else if (f.data().geometry == ChartObjectStandIn::Area) {
        paintAreaName(painter, s, palette, f);
    }
}

// Draws the turned picture with up to four painters side by side. toTarget must map picture pixels
// to target pixels. It returns only when every band is finished.
void SceneRenderer::drawTurnedInBands(QImage& target, const QTransform& toTarget) const
{
    // Each band of rows is smoothed by a painter of its own, on a thread of its own; the bands
    // share no pixel, and each samples the picture exactly as one painter over the whole would.
    const int bands = std::clamp(QThread::idealThreadCount(), 1, 4);
    const int height = target.height();
    const qsizetype stride = target.bytesPerLine();
    // Fetched once, before the threads start: bits() may detach the image, which must not happen
    // while the bands are writing.
    uchar* const bits = target.bits();
    auto drawBand = [&](int band) {
        // Integer division gives bands without gap or overlap: 1000 rows in 3 bands split at 333
        // and 666. With fewer rows than bands some are empty and return at once.
        const int top = height * band / bands;
        const int bottom = height * (band + 1) / bands;
        if (bottom <= top) {
            return;
        }
        // Wraps the band's rows in the target's own memory without copying, so drawing here
        // changes the target directly.
        QImage rows(bits + top * stride, target.width(), bottom - top, stride, target.format());
        QPainter painter(&rows);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The shift comes after the full transform, so each band draws the same turned picture,
        // only moved up by its first row.
        painter.setTransform(toTarget * QTransform::fromTranslate(0, -top));
        painter.drawImage(QPointF(0, 0), m_chartPicture);
    };
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band) {
        helpers.emplace_back(drawBand, band);
    }
    // The calling thread takes the first band itself, so a single band starts no thread.
    drawBand(0);
    // The helpers refer to local variables and to the target, so they must finish before this
    // function returns.
    for (auto& helper : helpers) {
        helper.join();
    }
}

// Imitates a radar echo from the chart's own features: land, shore lines and buoys inside a circle
// around the ship. Without a valid ship position the circle lies at the middle of the view.
void SceneRenderer::paintRadarEcho(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    const QSizeF size = s.projection.itemSize();
    QPointF centre(size.width() / 2, size.height() / 2);
    if (s.ownShip.isValid()) {
        project(s.projection, s.ownShip, centre);
    }
    // The radar sees as far as the view reaches around the ship.
    const double radius = std::min(size.width(), size.height()) / 2;
    QPainterPath sweep;
    sweep.addEllipse(centre, radius, radius);
    QColor echo = palette.role(GeoPicture::Role::RadarOverlay);
    // The overlay is translucent, so the chart already painted below shows through.
    echo.setAlpha(170);
    QColor faint = echo;
    faint.setAlpha(30);

    painter.save();
    // Keeps echoes inside the circle; the surrounding save and restore stop this clip from
    // reaching the layers painted later.
    painter.setClipPath(sweep);
    painter.fillPath(sweep, faint);
    for (const auto& feature : s.features) {
        const auto& data = feature->data();
        if (data.acronym == "LNDARE" && data.geometry == ChartObjectStandIn::Area) {
            painter.fillPath(ringsPath(s.projection, data.rings, true), QBrush(echo, Qt::Dense4Pattern));
        } else if ((data.acronym == "COALNE" || data.acronym == "SLCONS") && data.geometry == ChartObjectStandIn::Line) {
            // A wide pen turns the thin shore line into a broad echo.
            painter.strokePath(ringsPath(s.projection, data.rings, false), QPen(echo, 5.0));
        } else if (data.acronym.startsWith("BOY") && !data.rings.empty() && !data.rings.front().empty()) {
            QPointF p;
            if (project(s.projection, data.rings.front().front(), p)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(echo);
                painter.drawEllipse(p, 5.0, 3.0);
            }
        }
    }
    painter.restore();
}

// Walks the features in snapshot order, so a later one covers an earlier one. Each geometry is
// drawn in the pass it belongs to, and an area takes part in both: its surface in one, its name in
// the other.
void SceneRenderer::paintFeatures(QPainter& painter, const SceneSnapshot& s, const Palette& palette, FeaturePass pass,
                                  const QRectF& within) const
{
    for (const auto& feature : s.features) {
        // A null rectangle switches the filter off, as when the whole picture is painted. Boxes
        // that only touch the edge are kept, and so is a box without any size.
        if (!within.isNull()) {
            const QRectF box = feature->bounds();
            if (box.right() < within.left() || box.left() > within.right() || box.bottom() < within.top()
                || box.top() > within.bottom()) {
                continue;
            }
        }
        switch (feature->data().geometry) {
        case ChartObjectStandIn::Area:
            if (pass == FeaturePass::Surfaces) {
                paintArea(painter, s, palette, *feature);
            } else {
                paintAreaName(painter, s, palette, *feature);
            }
            break;
        case ChartObjectStandIn::Line:
            if (pass == FeaturePass::Surfaces) {
                paintLine(painter, s, palette, *feature);
            }
            break;
        case ChartObjectStandIn::Point:
            if (pass == FeaturePass::Symbols) {
                paintPoint(painter, s, palette, *feature);
            }
            break;
        }
    }
}

// Classes not named here leave no trace. Land and depth areas are filled, while the boundary
// classes are only outlined so that the depth shading below stays visible.
void SceneRenderer::paintArea(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                              const ChartObjectStandIn& f) const
{
    const QString& cls = f.data().acronym;
    const QPainterPath path = ringsPath(s.projection, f.data().rings, true);
    if (cls == "LNDARE") {
        painter.fillPath(path, palette.land());
    } else if (cls == "DEPARE" || cls == "DRGARE") {
        // An area without a depth value counts as 0, so it is shaded as shallow water and not as
        // deep when the safety contour is positive.
        painter.fillPath(path, palette.depthArea(attributeDouble(f, kAttrDrval1, 0.0), s.safetyContour, s.twoShades));
    } else if (cls == "FAIRWY" || cls == "ACHARE" || cls == "HRBARE" || cls == "M_QUAL") {
        painter.setBrush(Qt::NoBrush);
        QPen pen(cls == "M_QUAL" ? palette.contour() : palette.areaBoundary(), 1.2, Qt::DashLine);
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

// Runs in the symbol pass, so the name stays level while the chart turns. The text starts at the
// centre of the area's bounding box and is not centred on it.
void SceneRenderer::paintAreaName(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                                  const ChartObjectStandIn& f) const
{
    const QString& cls = f.data().acronym;
    if (!s.namesShown || !(cls == "FAIRWY" || cls == "ACHARE" || cls == "HRBARE")) {
        return;
    }
    const QString name = attributeText(f, kAttrObjnam);
    if (!name.isEmpty()) {
        painter.setPen(palette.areaBoundary());
        painter.drawText(ringsPath(s.projection, f.data().rings, true).boundingRect().center(), name);
    }
}

// Shore lines and depth contours have styles of their own; other line classes fall back to a thin
// dashed line.
void SceneRenderer::paintLine(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                              const ChartObjectStandIn& f) const
{
    const QString& cls = f.data().acronym;
    const QPainterPath path = ringsPath(s.projection, f.data().rings, false);
    painter.setBrush(Qt::NoBrush);
    if (cls == "COALNE" || cls == "SLCONS") {
        painter.setPen(QPen(palette.coast(), cls == "SLCONS" ? 3.0 : 1.5));
    } else if (cls == "DEPCNT") {
        // The safety contour stands out.
        const double valdco = attributeDouble(f, kAttrValdco, 0.0);
        // The safety setting need not match a charted contour, so each contour from it up to 5
        // more is emphasised: with a setting of 10, a contour of 12 stands out and one of 15 does
        // not.
        const bool safety = valdco >= s.safetyContour && valdco < s.safetyContour + 5.0;
        painter.setPen(QPen(safety ? palette.coast() : palette.contour(), safety ? 2.0 : 0.8));
    } else {
        painter.setPen(QPen(palette.contour(), 1.0, Qt::DashLine));
    }
    painter.drawPath(path);
}

// Draws a point feature by its class. Only the first point of the first ring is used, and a
// feature without one, or one that cannot be projected, is skipped.
void SceneRenderer::paintPoint(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                               const ChartObjectStandIn& f) const
{
    QPointF p;
    if (f.data().rings.empty() || f.data().rings.front().empty() || !project(s.projection, f.data().rings.front().front(), p)) {
        return;
    }
    const QString& cls = f.data().acronym;
    if (cls == "SOUNDG") {
        const double depth = attributeDouble(f, kAttrValsou, 0.0);
        painter.setPen(palette.sounding(depth < s.safetyDepth));
        // Shallow depths keep a decimal, so 12.34 shows as 12.3. From 31 on the fraction is cut
        // and not rounded, so 31.7 shows as 31 and the chart does not claim more water than there
        // is.
        const QString text = depth < 31.0 ? QString::number(depth, 'f', 1) : QString::number(std::floor(depth));
        painter.drawText(QRectF(p.x() - 20, p.y() - 8, 40, 16), Qt::AlignCenter, text);
    } else if (cls == "BOYLAT") {
        const int side = static_cast<int>(attributeDouble(f, kAttrCatlam, 0));
        // Category 1 gives a red square; other values, and a missing one, give a green triangle.
        paintMark(painter, p, side == 1 ? GeoPicture::Shape::Square : GeoPicture::Shape::Triangle,
                  side == 1 ? palette.lightRed() : palette.lightGreen(), 9.0);
    } else if (cls == "BOYCAR") {
        paintMark(painter, p, GeoPicture::Shape::Diamond, palette.lightWhite(), 10.0);
        painter.setPen(palette.text());
        const int catcam = static_cast<int>(attributeDouble(f, kAttrCatcam, 0));
        // Category 1 to 4 picks one letter, so 3 gives S. The clamp keeps the index inside the
        // four letters.
        painter.drawText(p + QPointF(7, -4), QString("NESW").mid(std::clamp(catcam - 1, 0, 3), 1));
    } else if (cls == "LIGHTS") {
        const QString colour = attributeText(f, kAttrColour);
        const QColor flare = colour.startsWith('3') ? palette.lightRed()
                           : colour.startsWith('4') ? palette.lightGreen()
                                                    : palette.lightWhite();
        // A teardrop that starts and ends at the light's position, so its tip marks the place and
        // the body leans up and to the right.
        QPainterPath drop;
        drop.moveTo(p);
        drop.cubicTo(p + QPointF(4, -6), p + QPointF(10, -14), p + QPointF(6, -18));
        drop.cubicTo(p + QPointF(0, -18), p + QPointF(-2, -10), p);
        painter.setPen(QPen(palette.text(), 0.8));
        painter.setBrush(flare);
        painter.drawPath(drop);
        if (s.lightTextsShown) {
            painter.setPen(palette.text());
            painter.drawText(p + QPointF(10, -4), lightDescription(f));
        }
    } else if (cls == "UWTROC" || cls == "WRECKS" || cls == "OBSTRN") {
        // Isolated danger when shallower than the safety contour.
        const double depth = attributeDouble(f, kAttrValsou, 0.0);
        const QColor colour = depth < s.safetyContour ? palette.danger() : palette.contour();
        painter.setPen(QPen(colour, 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 7.0, 7.0);
        paintMark(painter, p, GeoPicture::Shape::Cross, colour, 8.0);
    } else if (cls == "LNDMRK") {
        paintMark(painter, p, GeoPicture::Shape::Circle, palette.coast(), 8.0);
    } else if (cls == "PILBOP") {
        paintMark(painter, p, GeoPicture::Shape::Diamond, palette.areaBoundary(), 10.0);
    } else if (cls == "DISMAR") {
        painter.setPen(palette.text());
        painter.drawText(p, attributeText(f, kAttrObjnam));
    } else {
        // Unknown classes still get a small circle, so that no point feature disappears unnoticed.
        paintMark(painter, p, GeoPicture::Shape::Circle, palette.coast(), 5.0);
    }
    // Comes after the symbols and is separate from them, so a class without a symbol of its own,
    // such as BERTHS, gets its name beside the fallback circle.
    if (s.namesShown && (cls == "LNDMRK" || cls == "BERTHS" || cls == "PILBOP")) {
        painter.setPen(palette.text());
        painter.drawText(p + QPointF(8, 12), attributeText(f, kAttrObjnam));
    }
}

// Draws one symbol of the given size in item units. It leaves its own pen and brush on the
// painter, so callers set the pen again before drawing text.
void SceneRenderer::paintMark(QPainter& painter, const QPointF& at, GeoPicture::Shape shape, const QColor& colour,
                              double size) const
{
    const double h = size / 2.0;
    painter.setPen(QPen(colour.darker(160), 1.0));
    painter.setBrush(colour);
    switch (shape) {
    case GeoPicture::Shape::Circle:
        painter.drawEllipse(at, h, h);
        break;
    case GeoPicture::Shape::Square:
        painter.drawRect(QRectF(at.x() - h, at.y() - h, size, size));
        break;
    case GeoPicture::Shape::Triangle: {
        const QPointF points[] = {at + QPointF(0, -h), at + QPointF(h, h), at + QPointF(-h, h)};
        painter.drawPolygon(points, 3);
        break;
    }
    case GeoPicture::Shape::Diamond: {
        const QPointF points[] = {at + QPointF(0, -h), at + QPointF(h, 0), at + QPointF(0, h), at + QPointF(-h, 0)};
        painter.drawPolygon(points, 4);
        break;
    }
    case GeoPicture::Shape::Cross:
        // A cross has no filled body, so the darker outline pen is replaced by a wider one in the
        // full colour.
        painter.setPen(QPen(colour, 2.0));
        painter.drawLine(at + QPointF(-h, -h), at + QPointF(h, h));
        painter.drawLine(at + QPointF(-h, h), at + QPointF(h, -h));
        break;
    // The flag stands on the position instead of being centred on it. With size 10 the pole rises
    // 14 and the tip lies 10 to the right, 11 up. pictureReach allows for this height.
    case GeoPicture::Shape::Flag: {
        painter.setPen(QPen(colour.darker(160), 1.5));
        painter.drawLine(at, at + QPointF(0, -size * 1.4));
        const QPointF points[] = {at + QPointF(0, -size * 1.4), at + QPointF(size, -size * 1.1), at + QPointF(0, -size * 0.8)};
        painter.drawPolygon(points, 3);
        break;
    }
    }
}

// Paints areas, lines, marks and texts in that order, so labels lie on top. Widths, sizes and text
// offsets are in item units, and pictureReach repeats them.
void SceneRenderer::paintPicture(QPainter& painter, const SceneSnapshot& s, const Palette& palette,
                                 const GeoPicture& picture) const
{
    for (const auto& area : picture.areas) {
        QColor fill = palette.role(area.role);
        fill.setAlpha(area.fillAlpha);
        painter.fillPath(ringsPath(s.projection, area.rings, true), fill);
    }
    for (const auto& line : picture.lines) {
        QPen pen(palette.role(line.role), line.width, line.dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ringsPath(s.projection, {line.points}, line.closed));
    }
    for (const auto& mark : picture.marks) {
        QPointF p;
        // A mark that cannot be projected is skipped together with its text.
        if (!project(s.projection, mark.position, p)) {
            continue;
        }
        paintMark(painter, p, mark.shape, palette.role(mark.role), mark.size);
        if (!mark.text.isEmpty()) {
            // paintMark has left its outline pen behind, so the text colour is set anew.
            painter.setPen(palette.role(mark.role));
            painter.drawText(p + QPointF(mark.size / 2 + 3, -mark.size / 2), mark.text);
        }
    }
    for (const auto& text : picture.texts) {
        QPointF p;
        if (project(s.projection, text.position, p)) {
            painter.setPen(palette.role(text.role));
            painter.drawText(p + QPointF(6, -6), text.text);
        }
    }
}

// Draws the check zone, then the hazards, then the highlight, so that the highlighted object stays
// visible even if it is a hazard too.
void SceneRenderer::paintHazards(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    auto outline = [&](const std::shared_ptr<IChartObject>& object, const QColor& colour, double width) {
        std::vector<QGeoCoordinate> points;
        // An empty pointer, a failed read and an object without points draw nothing, so the
        // highlight can be passed in without a test.
        if (!object || !object->getCoordinates(points) || points.empty()) {
            return;
        }
        painter.setPen(QPen(colour, width));
        painter.setBrush(Qt::NoBrush);
        // One point gives no visible path, so it is ringed with a circle instead.
        if (points.size() == 1) {
            QPointF p;
            if (project(s.projection, points.front(), p)) {
                painter.drawEllipse(p, 10.0, 10.0);
            }
            return;
        }
        // Geometry kind 3 is closed into an outline; other kinds stay open lines.
        painter.drawPath(ringsPath(s.projection, {points}, object->getGeometryKind() == 3));
    };
    // Fewer than three points enclose no area.
    if (s.checkZone.size() >= 3) {
        QPen zone(palette.role(GeoPicture::Role::Hazard), 1.0, Qt::DashDotLine);
        painter.setPen(zone);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ringsPath(s.projection, {s.checkZone}, true));
    }
    for (const auto& hazard : s.hazards) {
        outline(hazard, palette.role(GeoPicture::Role::Hazard), 2.5);
    }
    outline(s.highlight, palette.role(GeoPicture::Role::Highlight), 3.0);
}

// Gives up quietly when the circle is switched off, has no positive radius or cannot be projected.
// The negated comparison also refuses a radius that is not a number.
void SceneRenderer::paintAnchorCircle(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    QPointF centre;
    if (!s.anchorCircleShown || !(s.anchorRadiusM > 0.0) || !s.anchorCentre.isValid()
        || !project(s.projection, s.anchorCentre, centre)) {
        return;
    }
    // Drawn through the point the radius reaches due north, so that the circle keeps its true
    // size at any latitude and turns with the chart.
    QPointF north;
    if (!project(s.projection, s.anchorCentre.atDistanceAndAzimuth(s.anchorRadiusM, 0.0), north)) {
        return;
    }
    // On a turned chart the northern point is not straight above the centre, so the distance needs
    // both coordinates.
    const double radius = std::hypot(north.x() - centre.x(), north.y() - centre.y());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.ownShip(), 1.5, Qt::DashLine));
    painter.drawEllipse(centre, radius, radius);
    // A small cross marks the centre, fixed in size whatever the radius.
    painter.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
    painter.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
}

void SceneRenderer::paintOwnShip(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    QPointF p;
    if (!project(s.projection, s.ownShip, p)) {
        return;
    }
    // Two concentric circles; at large scales the true-scale hull as well.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.ownShip(), 2.0));
    painter.drawEllipse(p, 10.0, 10.0);
    painter.drawEllipse(p, 5.0, 5.0);
    // A nautical mile is 1852 metres. At 926 pixels per mile a metre takes half a pixel, and a
    // ship of 100 metres is 50 pixels long.
    const double pixelsPerMetre = s.projection.pixelsPerNauticalMile() / 1852.0;
    const double length = s.ownShipLength * pixelsPerMetre;
    // A heading beyond 360 either way, or one that is not a number, counts as unknown and no
    // heading line is drawn.
    const bool hasHeading = std::abs(s.ownShipHeading) <= 360.0;
    if (hasHeading) {
        // The heading line, from the symbol to well beyond it.
        painter.save();
        painter.translate(p);
        // QPainter turns clockwise, as a heading does, and the chart's own rotation is added so
        // that the line stays right relative to the chart.
        painter.rotate(s.ownShipHeading + s.projection.rotation());
        // Starts at the edge of the outer circle. It is at least 60 long and grows with the hull,
        // whose bow is only half the length away, so the line shows beyond it.
        painter.drawLine(QPointF(0, -10.0), QPointF(0, -std::max(60.0, length)));
        painter.restore();
    }
    // Below this length the hull would be lost in the circle, which is 20 across.
    if (length > 20.0) {
        const double beam = length / 6.0;
        painter.save();
        painter.translate(p);
        // Without a heading the hull points to chart north.
        painter.rotate((hasHeading ? s.ownShipHeading : 0.0) + s.projection.rotation());
        // The bow is at the top, since up is the heading before the turn. The beam is taken as a
        // sixth of the length, and the hull is centred on the position.
        QPainterPath hull;
        hull.moveTo(0, -length / 2);
        hull.lineTo(beam / 2, -length / 4);
        hull.lineTo(beam / 2, length / 2);
        hull.lineTo(-beam / 2, length / 2);
        hull.lineTo(-beam / 2, -length / 4);
        hull.closeSubpath();
        painter.drawPath(hull);
        painter.restore();
    }
}

// With null bounds neither lines nor frame are drawn. The frame comes second so that it closes
// over the ends of the lines.
void SceneRenderer::paintGraticule(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    if (s.projection.geoBounds().isNull()) {
        return;
    }
    paintGraticuleLines(painter, s, palette);
    paintGraticuleFrame(painter, s, palette);
}

void SceneRenderer::paintGraticuleLines(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    // In these bounds y is the latitude, so top() is the southern edge and bottom() the northern
    // one.
    const QRectF bounds = s.projection.geoBounds();
    if (bounds.isNull()) {
        return;
    }
    // A step of whole minutes giving a handful of lines across the view.
    static const double steps[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200};
    const double spanMinutes = std::max(bounds.width(), bounds.height()) * 60.0;
    double step = steps[sizeof(steps) / sizeof(steps[0]) - 1];
    for (double candidate : steps) {
        // Takes the finest step that gives at most about eight intervals: a span of 50 minutes
        // gives 10 intervals at 5 and 5 at 10, so the step is 10. A span too wide for the whole
        // table keeps the last entry.
        if (spanMinutes / candidate <= 8.0) {
            step = candidate;
            break;
        }
    }
    const double stepDeg = step / 60.0;
    const QSizeF size = s.projection.itemSize();
    const QColor colour = palette.graticule();
    auto label = [](double degrees, bool latitude) {
        const QChar hemisphere = latitude ? (degrees >= 0 ? 'N' : 'S') : (degrees >= 0 ? 'E' : 'W');
        const double a = std::abs(degrees);
        int whole = static_cast<int>(std::floor(a));
        double minutes = (a - whole) * 60.0;
        // One decimal would round 59.96 to 60.0, so the value is carried into the degrees: 12.9999
        // is written as 13 degrees 00.0.
        if (minutes > 59.95) {
            minutes = 0.0;
            ++whole;
        }
        return QString("%1\u00b0%2'%3").arg(whole).arg(minutes, 4, 'f', 1, QChar('0')).arg(hemisphere);
    };
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const double tick = s.fullGrid ? 0.0 : 12.0;
    // Meridians.
    for (double lon = std::ceil(bounds.left() / stepDeg) * stepDeg; lon <= bounds.right(); lon += stepDeg) {
        QPointF south, north;
        if (!s.projection.geoToItem(QPointF(lon, bounds.top()), south)
            || !s.projection.geoToItem(QPointF(lon, bounds.bottom()), north)) {
            continue;
        }
        painter.setPen(QPen(colour, s.fullGrid ? 0.6 : 1.0));
        if (s.fullGrid) {
            painter.drawLine(south, north);
        } else {
            const QLineF line(north, south);
            // Guards the division below when both ends fall on one point.
            if (line.length() > 0) {
                // Points from the northern end to the southern one, so adding it at the north and
                // subtracting it at the south makes both ticks run inwards.
                const QPointF unit = (south - north) / line.length();
                painter.drawLine(north, north + unit * tick);
                painter.drawLine(south, south - unit * tick);
            }
        }
        // The clamp keeps the label in the view when a turned chart carries the meridian's end
        // outside it.
        painter.drawText(QPointF(std::clamp(north.x(), 2.0, size.width() - 70.0), 12.0), label(lon, false));
    }
    // Parallels.
    for (double lat = std::ceil(bounds.top() / stepDeg) * stepDeg; lat <= bounds.bottom(); lat += stepDeg) {
        QPointF west, east;
        if (!s.projection.geoToItem(QPointF(bounds.left(), lat), west)
            || !s.projection.geoToItem(QPointF(bounds.right(), lat), east)) {
            continue;
        }
        painter.setPen(QPen(colour, s.fullGrid ? 0.6 : 1.0));
        if (s.fullGrid) {
            painter.drawLine(west, east);
        } else {
            const QLineF line(west, east);
            if (line.length() > 0) {
                const QPointF unit = (east - west) / line.length();
                painter.drawLine(west, west + unit * tick);
                painter.drawLine(east, east - unit * tick);
            }
        }
        // The lower limit of 24 keeps these labels below the row of meridian labels, which is
        // drawn at 12.
        painter.drawText(QPointF(2.0, std::clamp(west.y() - 3.0, 24.0, size.height() - 4.0)), label(lat, true));
    }
}

// Sets its font, pen and brush itself, so it does not depend on paintGraticuleLines having run
// before.
void SceneRenderer::paintGraticuleFrame(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    // The frame, and the fixed display scale when one is set.
    const QSizeF size = s.projection.itemSize();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QPen(palette.graticule(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the thin pen on pixel centres and keeps the frame inside the item.
    painter.drawRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)));
    if (s.fixedScale > 0.0) {
        painter.setPen(palette.text());
        // Written without decimals or an exponent, so 50000 gives "1:50000 fixed".
        painter.drawText(QPointF(6.0, size.height() - 6.0), QString("1:%1 fixed").arg(s.fixedScale, 0, 'f', 0));
    }
}

// Lists the rectangles that paintPicture touches for this picture, piece by piece. The font must
// be the one it will be painted with, or the text boxes will not fit.
std::vector<QRectF> SceneRenderer::pictureReach(const SceneSnapshot& s, const GeoPicture& picture, const QFont& font) const
{
    const QFontMetricsF metrics(font);
    std::vector<QRectF> out;
    auto pointsArea = [&](const std::vector<QGeoCoordinate>& points, double pen) {
        QRectF area;
        for (const auto& c : points) {
            QPointF p;
            if (project(s.projection, c, p)) {
                // Uniting QRectFs ignores a null one, so a bare point would be lost; the tiny size
                // makes it count.
                area |= QRectF(p, QSizeF(0.001, 0.001));
            }
        }
        if (!area.isNull()) {
            // Widened by the pen, because a stroke spreads to both sides of the points.
            out.push_back(area.adjusted(-pen, -pen, pen, pen));
        }
    };
    for (const auto& area : picture.areas) {
        for (const auto& ring : area.rings) {
            pointsArea(ring, 2.0);
        }
    }
    for (const auto& line : picture.lines) {
        // The line's own width plus a little for smoothed edges.
        pointsArea(line.points, line.width + 2.0);
    }
    for (const auto& mark : picture.marks) {
        QPointF p;
        if (!project(s.projection, mark.position, p)) {
            continue;
        }
        // A flag rises above its foot by one and a half times its size.
        const double reach = mark.size * 1.5 + 3.0;
        QRectF area(p - QPointF(reach, reach), p + QPointF(reach, reach));
        if (!mark.text.isEmpty()) {
            // Uses the same offset as paintPicture, with two units around it for the smoothing of
            // the letters.
            area |= metrics.boundingRect(mark.text).translated(p + QPointF(mark.size / 2 + 3, -mark.size / 2)).adjusted(-2, -2, 2, 2);
        }
        out.push_back(area);
    }
    for (const auto& text : picture.texts) {
        QPointF p;
        if (project(s.projection, text.position, p)) {
            out.push_back(metrics.boundingRect(text.text).translated(p + QPointF(6, -6)).adjusted(-2, -2, 2, 2));
        }
    }
    // Nothing to draw is reported as one null rectangle and not as an empty list, which
    // graticuleReach gives for a full grid.
    if (out.empty()) {
        out.emplace_back();
    }
    return out;
}

// Covers what paintOwnShip and paintAnchorCircle draw, as a square for each. The squares are the
// same at any heading or rotation.
std::vector<QRectF> SceneRenderer::ownShipReach(const SceneSnapshot& s) const
{
    std::vector<QRectF> out;
    QPointF p;
    if (project(s.projection, s.ownShip, p)) {
        // The heading line and the hull reach their length from the symbol at any turn.
        const double length = s.ownShipLength * s.projection.pixelsPerNauticalMile() / 1852.0;
        // The same minimum of 60 as the heading line in paintOwnShip, with 4 more for the pen. The
        // circles of radius 10 lie well within it.
        const double reach = std::max(60.0, length) + 4.0;
        out.emplace_back(p - QPointF(reach, reach), p + QPointF(reach, reach));
    }
    QPointF centre;
    QPointF north;
    // Follows the conditions of paintAnchorCircle; the centre's validity is tested inside project.
    if (s.anchorCircleShown && s.anchorRadiusM > 0.0 && project(s.projection, s.anchorCentre, centre)
        && project(s.projection, s.anchorCentre.atDistanceAndAzimuth(s.anchorRadiusM, 0.0), north)) {
        const double reach = std::hypot(north.x() - centre.x(), north.y() - centre.y()) + 4.0;
        out.emplace_back(centre - QPointF(reach, reach), centre + QPointF(reach, reach));
    }
    if (out.empty()) {
        out.emplace_back();
    }
    return out;
}

// Four strips of 2 along the edges for the frame, and a box at the lower left for the scale text
// when a fixed scale is set.
std::vector<QRectF> SceneRenderer::graticuleFrameReach(const SceneSnapshot& s) const
{
    const QSizeF size = s.projection.itemSize();
    std::vector<QRectF> out{QRectF(0, 0, size.width(), 2.0), QRectF(0, 0, 2.0, size.height()),
                            QRectF(0, size.height() - 2.0, size.width(), 2.0), QRectF(size.width() - 2.0, 0, 2.0, size.height())};
    if (s.fixedScale > 0.0) {
        out.emplace_back(0, size.height() - 24.0, 320.0, 24.0);
    }
    return out;
}

std::vector<QRectF> SceneRenderer::graticuleReach(const SceneSnapshot& s) const
{
    // The lines of a full grid cross the whole view, so no strips could hold them and the list
    // stays empty.
    if (s.fullGrid) {
        return {};
    }
    // Ticks and labels along the frame: the parallels' labels on the left, the meridians' at the
    // top, the fixed scale at the bottom.
    const QSizeF size = s.projection.itemSize();
    // The left strip is wider because the parallels' labels run into the view from there; the
    // right and bottom strips hold the inward ticks of 12.
    return {QRectF(0, 0, size.width(), 32.0), QRectF(0, 0, 96.0, size.height()),
            QRectF(0, size.height() - 32.0, size.width(), 32.0), QRectF(size.width() - 32.0, 0, 32.0, size.height())};
}

} // namespace platform
