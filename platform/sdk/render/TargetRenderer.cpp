#include "TargetRenderer.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

#include "../managers/AisTargetStandIn.h"
#include "sdk/Codes.h"

namespace platform {

namespace {

bool finiteAttribute(const ITarget& target, int code, double& out)
{
    double value = 0.0;
    if (!target.GetAttributeValueT<double>(code, value) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// An AIS target is sleeping until the navigator activates it; other targets (ARPA, tracked by
// the radar) are always drawn as active ones.
bool isActive(const ITarget& target)
{
    const auto* ais = dynamic_cast<const AisTargetStandIn*>(&target);
    return ais == nullptr || ais->isActive();
}

// The course and speed over ground as the way made good in six minutes.
constexpr double kVectorHours = 0.1;

// Where the target stands in the item; false for a target without a position or off the projection.
bool targetInItem(const SceneSnapshot& s, const ITarget& target, QGeoCoordinate& position, QPointF& p)
{
    return target.getPosition(position) && position.isValid()
           && s.projection.geoToItem(QPointF(position.longitude(), position.latitude()), p);
}

// The end of the target's speed vector in the item; false without a course and a speed, or at rest.
bool vectorEndInItem(const SceneSnapshot& s, const ITarget& target, const QGeoCoordinate& position, QPointF& end)
{
    double cog = 0.0;
    double sog = 0.0;
    if (!finiteAttribute(target, sdk_codes::TargetCog, cog) || !finiteAttribute(target, sdk_codes::TargetSog, sog)
        || sog <= 0.0) {
        return false;
    }
    const QGeoCoordinate at = position.atDistanceAndAzimuth(sog * kVectorHours * 1852.0, cog);
    return at.isValid() && s.projection.geoToItem(QPointF(at.longitude(), at.latitude()), end);
}

} // namespace

std::vector<QRectF> TargetRenderer::reach(const SceneSnapshot& s, const QFont& font) const
{
    // Beyond the symbol, its heading line and its selection square at any turn.
    constexpr double kSymbol = 9.0 + 28.0 + 4.0;
    const QFontMetricsF metrics(font);
    std::vector<QRectF> out;
    for (const auto& target : s.targets) {
        QGeoCoordinate position;
        QPointF p;
        if (!target || !targetInItem(s, *target, position, p)) {
            continue;
        }
        QRectF area(p - QPointF(kSymbol, kSymbol), p + QPointF(kSymbol, kSymbol));
        QPointF vectorEnd;
        if (vectorEndInItem(s, *target, position, vectorEnd)) {
            area |= QRectF(vectorEnd - QPointF(3, 3), vectorEnd + QPointF(3, 3));
        }
        QString name;
        if (target->GetAttributeValueT<QString>(sdk_codes::TargetName, name) && !name.isEmpty()) {
            area |= metrics.boundingRect(name).translated(p + QPointF(12.0, 13.0)).adjusted(-2, -2, 2, 2);
        }
        out.push_back(area);
    }
    if (out.empty()) {
        out.emplace_back();
    }
    return out;
}

void TargetRenderer::paint(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    const QColor colour = palette.role(GeoPicture::Role::Target);
    constexpr double kHeadingLine = 28.0;
    for (const auto& target : s.targets) {
        QGeoCoordinate position;
        QPointF p;
        if (!target || !targetInItem(s, *target, position, p)) {
            continue;
        }
        // A sleeping target is a smaller triangle without heading line and vector.
        const bool active = isActive(*target);
        const double halfLength = active ? 9.0 : 6.0;
        const double halfBeam = active ? 5.5 : 3.5;
        double heading = 0.0;
        const bool hasHeading = finiteAttribute(*target, sdk_codes::TargetHeading, heading);
        double direction = heading;
        const bool hasDirection = hasHeading || finiteAttribute(*target, sdk_codes::TargetCog, direction);
        QPointF vectorEnd;
        if (active && vectorEndInItem(s, *target, position, vectorEnd)) {
            painter.setPen(QPen(colour, 1.5));
            painter.drawLine(p, vectorEnd);
        }
        painter.save();
        painter.translate(p);
        // A bearing b shows at b + rotation on screen: with rotation -h, bearing h points up.
        painter.rotate((hasDirection ? direction : 0.0) + s.projection.rotation());
        QPainterPath triangle;
        triangle.moveTo(0, -halfLength);
        triangle.lineTo(halfBeam, halfLength);
        triangle.lineTo(-halfBeam, halfLength);
        triangle.closeSubpath();
        painter.setPen(QPen(colour, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(triangle);
        if (active && hasHeading) {
            painter.drawLine(QPointF(0, -halfLength), QPointF(0, -halfLength - kHeadingLine));
        }
        painter.restore();
        bool selected = false;
        if (target->GetAttributeValueT<bool>(sdk_codes::TargetSelected, selected) && selected) {
            // The selection: a dashed square around the symbol, upright whatever the rotation.
            constexpr double kMark = 15.0;
            painter.setPen(QPen(colour, 1.5, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(p.x() - kMark, p.y() - kMark, 2 * kMark, 2 * kMark));
        }
        QString name;
        if (target->GetAttributeValueT<QString>(sdk_codes::TargetName, name) && !name.isEmpty()) {
            painter.setPen(palette.text());
            painter.drawText(p + QPointF(12.0, 13.0), name);
        }
    }
}

} // namespace platform
