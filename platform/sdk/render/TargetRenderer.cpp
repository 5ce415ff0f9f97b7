#include "TargetRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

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

} // namespace

void TargetRenderer::paint(QPainter& painter, const SceneSnapshot& s, const Palette& palette) const
{
    const QColor colour = palette.role(GeoPicture::Role::Target);
    constexpr double kHalfLength = 9.0;
    constexpr double kHalfBeam = 5.5;
    constexpr double kHeadingLine = 28.0;
    for (const auto& target : s.targets) {
        QGeoCoordinate position;
        QPointF p;
        if (!target || !target->getPosition(position) || !position.isValid()
            || !s.projection.geoToItem(QPointF(position.longitude(), position.latitude()), p)) {
            continue;
        }
        double heading = 0.0;
        const bool hasHeading = finiteAttribute(*target, sdk_codes::TargetHeading, heading);
        double direction = heading;
        const bool hasDirection = hasHeading || finiteAttribute(*target, sdk_codes::TargetCog, direction);
        painter.save();
        painter.translate(p);
        // A bearing b shows at b + rotation on screen: with rotation -h, bearing h points up.
        painter.rotate((hasDirection ? direction : 0.0) + s.projection.rotation());
        QPainterPath triangle;
        triangle.moveTo(0, -kHalfLength);
        triangle.lineTo(kHalfBeam, kHalfLength);
        triangle.lineTo(-kHalfBeam, kHalfLength);
        triangle.closeSubpath();
        painter.setPen(QPen(colour, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(triangle);
        if (hasHeading) {
            painter.drawLine(QPointF(0, -kHalfLength), QPointF(0, -kHalfLength - kHeadingLine));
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
            painter.drawText(p + QPointF(kHalfLength + 3.0, kHalfLength + 4.0), name);
        }
    }
}

} // namespace platform
