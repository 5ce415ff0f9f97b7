/*
 * Draws the wind rose: a ring, the ship's outline and, once a north angle is set, a cross of lines
 * with a north picture at its tip. geometryChanged() fixes the square and the scaled picture, and
 * paint() works from those and the look members without changing them. The number and colour
 * setters go through setDouble() and setColour(), which store and signal real changes; the north
 * and look setters then ask for a repaint. Wind angle, speed and availability do without one,
 * since paint() doesn't read them.
 */
#include "GUI/Wind/WindPaintedItem.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QtQml>

#include <algorithm>
#include <cmath>

namespace velmora::ecs::gui {

namespace {

// Stores before signalling, so a slot that reads the property back gets the new value. The result
// tells the caller whether a repaint is worthwhile. qFuzzyCompare() is relative: 8.0 and 8.0 +
// 1e-13 count as equal, while from 0.0 any other number is a change.
template <class Item>
bool setDouble(double& member, double value, Item* item, void (Item::*changed)())
{
    if (qFuzzyCompare(member, value)) {
        return false;
    }
    member = value;
    emit(item->*changed)();
    return true;
}

template <class Item>
bool setColour(QColor& member, const QColor& value, Item* item, void (Item::*changed)())
{
    if (member == value) {
        return false;
    }
    member = value;
    emit(item->*changed)();
    return true;
}

} // namespace

WindPaintedItem::WindPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
}

void WindPaintedItem::registerQml()
{
    // Has to run before QML that imports WindPaintedItem 1.0 is loaded, or the type is unknown
    // there.
    qmlRegisterType<WindPaintedItem>("WindPaintedItem", 1, 0, "WindPaintedItem");
}

void WindPaintedItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // The drawing stays square in the item's upper left corner. For an item of 200 by 300, side is
    // 200, margin 40 and m_paintRect (40, 40, 120, 120); the margin leaves room for the north
    // picture outside the ring.
    const double side = std::min(newGeometry.width(), newGeometry.height());
    const double margin = 0.2 * side;
    m_rect = QRectF(0, 0, side, side);
    m_paintRect = QRectF(margin, margin, side - 2 * margin, side - 2 * margin);
    emit rectChanged();
    // Needs m_paintRect already set, as the picture's size comes from it. Slots on rectChanged()
    // therefore still see the previous picture.
    remakeNorthPicture();
}

void WindPaintedItem::remakeNorthPicture()
{
    // A margin of 40 gives 24 pixels. An item side below about 8.3 gives 0 and so an empty
    // picture, as does an image that can't be loaded.
    const int side = static_cast<int>(std::floor(0.6 * m_paintRect.x()));
    const QImage picture(QString::fromLatin1(kNorthPicture));
    m_northPicture = side > 0 && !picture.isNull()
                         ? picture.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation)
                         : QImage();
}

void WindPaintedItem::updateData()
{
    // The picture is made for the size once, on its change, not on every wind datum.
    update();
}

void WindPaintedItem::paint(QPainter* painter)
{
    const double X = m_paintRect.x();
    const double Y = m_paintRect.y();
    const double W = m_paintRect.width();
    const double H = m_paintRect.height();
    const double w1 = m_circleWholeWidth;
    const double w2 = m_circleBorderWidth;
    // The paint rectangle inset by r on each side. A stroke is centred on its outline, so r of
    // half the pen's width keeps the ring's outer edge inside m_paintRect.
    auto ellipse = [&](double r) { return QRectF(X + r + 0.5, Y + r + 0.5, W - 2 * r - 0.5, H - 2 * r - 0.5); };

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_circleInnerColor, w1));
    painter->drawEllipse(ellipse(w1 / 2));
    const QPen edge(m_circleBorderColor, w2);
    painter->setPen(edge);
    painter->drawEllipse(ellipse(w2 / 2));
    painter->drawEllipse(ellipse(w1 + w2 / 2));
    painter->setPen(QPen(m_circleBorderColor, 0.8));
    painter->drawEllipse(ellipse((w1 + w2) / 2));

    // The ship: with the default size the base rectangle's height comes out negative, which
    // puts the bow above the straight stern.
    const double c = (W - w1) * m_vesselSize;
    // For an item side of 200 and the default members, c is 112 * 0.8 = 89.6, y0 is 130.1, and w0
    // and h0 are both 120 - 179.2 - 0.5 = -59.7. The bow yt then lies at 70.4, above the stern hy
    // at 130.1, as y grows downwards.
    const double x0 = X + c + 0.5;
    const double y0 = Y + c + 0.5;
    const double w0 = W - 2 * c - 0.5;
    const double h0 = H - 2 * c - 0.5;
    // hw works out as w0 * (2 * m_vesselWidth - 1), here -59.7 * -0.32 = 19.1. While w0 is
    // negative, a smaller m_vesselWidth gives a wider hull, and 0.5 gives one of no width.
    const double k = (1 - m_vesselWidth) * w0;
    const double hx = x0 + k;
    const double hy = y0;
    const double hw = w0 - 2 * k;
    const double hh = h0;
    const double xm = hx + hw / 2;
    const double yt = hy + hh;
    QPainterPath hull;
    hull.moveTo(xm, yt);
    hull.moveTo(hx, yt - hh / 2.5);
    hull.lineTo(hx, hy);
    hull.lineTo(hx + hw, hy);
    hull.lineTo(hx + hw, yt - hh / 2.5);
    hull.cubicTo(hx + hw, yt - hh / 2.7, hx + hw, yt + 5, xm, yt);
    hull.cubicTo(hx, yt + 5, hx, yt - hh / 2.7, hx, yt - hh / 2.5);
    // Separate subpaths for a crossbar at half length and a centreline from the bow to it; they
    // enclose no area, so the fill is unaffected.
    hull.moveTo(hx, yt - hh / 2);
    hull.lineTo(hx + hw, yt - hh / 2);
    hull.moveTo(xm, yt);
    hull.lineTo(xm, yt - hh / 2);
    painter->setPen(QPen(m_vesselBorderColor, m_vesselBorderWidth));
    painter->setBrush(QBrush(m_vesselBackgroundColor, Qt::SolidPattern));
    painter->drawPath(hull);

    // 361.0 is the start value and means no north; without this return the marks would appear as
    // if north lay at 1 degree.
    if (m_nordAngle == 361.0) {
        return;
    }
    const QPointF centre(xm, yt - hh / 2);
    QLineF north(centre, QPointF(xm, Y));
    // QLineF counts angles anticlockwise from three o'clock, m_nordAngle runs clockwise from the
    // bow: 0 becomes 90, straight up, and 90 becomes 0, to the right. setAngle() keeps the line's
    // start and length.
    const double base = 90.0 - m_nordAngle;
    north.setAngle(base);
    const QPointF n = north.p2();
    painter->save();
    painter->setPen(edge);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (double turn : {0.0, 180.0, 90.0, -90.0}) {
        QLineF line = north;
        line.setAngle(base + turn);
        painter->drawLine(line);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // These steps act on the picture in reverse: its bottom centre goes to the origin, is turned
    // clockwise by m_nordAngle and then moved to the tip n. In another order it would swing round
    // a different point.
    painter->translate(n);
    painter->rotate(m_nordAngle);
    painter->translate(-m_northPicture.width() / 2.0, -m_northPicture.height());
    painter->drawImage(QPointF(0, 0), m_northPicture);
    painter->restore();
}

void WindPaintedItem::setWindAngle(double angle)
{
    setDouble(m_windAngle, angle, this, &WindPaintedItem::windAngleChanged);
}

void WindPaintedItem::setWindSpeed(double speed)
{
    setDouble(m_windSpeed, speed, this, &WindPaintedItem::windSpeedChanged);
}

void WindPaintedItem::setNordAngle(double angle)
{
    if (setDouble(m_nordAngle, angle, this, &WindPaintedItem::nordAngleChanged)) {
        updateData();
    }
}

void WindPaintedItem::setWindAvailable(bool available)
{
    if (m_windAvailable == available) {
        return;
    }
    m_windAvailable = available;
    emit windAvailableChanged();
}

// The signal argument must name a signal without parameters, because the helpers take a void
// (Item::*)().
#define ECS_WIND_COLOUR_SETTER(setter, member, signal)                                                                 \
    void WindPaintedItem::setter(const QColor& color)                                                                  \
    {                                                                                                                  \
        if (setColour(member, color, this, &WindPaintedItem::signal)) {                                                \
            updateData();                                                                                              \
        }                                                                                                              \
    }
#define ECS_WIND_DOUBLE_SETTER(setter, member, signal)                                                                 \
    void WindPaintedItem::setter(double value)                                                                         \
    {                                                                                                                  \
        if (setDouble(member, value, this, &WindPaintedItem::signal)) {                                                \
            updateData();                                                                                              \
        }                                                                                                              \
    }

ECS_WIND_COLOUR_SETTER(setCircleBorderColor, m_circleBorderColor, circleBorderColorChanged)
ECS_WIND_COLOUR_SETTER(setCircleInnerColor, m_circleInnerColor, circleInnerColorChanged)
ECS_WIND_COLOUR_SETTER(setVesselBorderColor, m_vesselBorderColor, vesselBorderColorChanged)
ECS_WIND_COLOUR_SETTER(setVesselBackgroundColor, m_vesselBackgroundColor, vesselBackgroundColorChanged)
ECS_WIND_COLOUR_SETTER(setWindSectorColor, m_windSectorColor, windSectorColorChanged)
ECS_WIND_DOUBLE_SETTER(setCircleWholeWidth, m_circleWholeWidth, circleWholeWidthChanged)
ECS_WIND_DOUBLE_SETTER(setCircleBorderWidth, m_circleBorderWidth, circleBorderWidthChanged)
ECS_WIND_DOUBLE_SETTER(setVesselSize, m_vesselSize, vesselSizeChanged)
ECS_WIND_DOUBLE_SETTER(setVesselWidth, m_vesselWidth, vesselWidthChanged)
ECS_WIND_DOUBLE_SETTER(setVesselBorderWidth, m_vesselBorderWidth, vesselBorderWidthChanged)
ECS_WIND_DOUBLE_SETTER(setSectorArc, m_sectorArc, sectorArcChanged)

#undef ECS_WIND_COLOUR_SETTER
#undef ECS_WIND_DOUBLE_SETTER

} // namespace velmora::ecs::gui
