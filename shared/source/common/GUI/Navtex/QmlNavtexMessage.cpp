/*
 * Turns the raw fields of a message into values for QML: bytes are read as UTF-8, and positions
 * are wrapped one by one as variants.
 */
#include "GUI/Navtex/QmlNavtexMessage.h"

#include <QDateTime>
#include <QGeoCoordinate>

namespace velmora::ecs::gui {

QmlNavtexMessage::QmlNavtexMessage(QObject* parent) : QObject(parent) {}

QString QmlNavtexMessage::messageCode() const
{
    return QString::fromUtf8(code.data(), static_cast<int>(code.size()));
}

QString QmlNavtexMessage::messageDateTime() const
{
    // The time counts seconds from the epoch, so 0 reads "00:00 01/01/1970".
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("hh:mm dd/MM/yyyy"));
}

QString QmlNavtexMessage::messageBody() const
{
    return QString::fromUtf8(body.data(), static_cast<int>(body.size()));
}

QVariantList QmlNavtexMessage::parsedCoordinates() const
{
    QVariantList out;
    for (const QGeoCoordinate& position : coordinates) {
        out.append(QVariant::fromValue(position));
    }
    return out;
}

} // namespace velmora::ecs::gui
