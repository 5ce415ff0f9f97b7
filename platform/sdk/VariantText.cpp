/*
 * Turns a value into log text, with invalid values and invalid coordinates both written as
 * "invalid".
 */
#include "VariantText.h"

#include <QGeoCoordinate>

namespace platform {

std::string variantText(const QVariant& value)
{
    if (!value.isValid()) {
        return "invalid";
    }
    // The exact type test keeps out values merely convertible to a coordinate. Six fixed decimals
    // keep the text stable: 59.5, 10.25 becomes "59.500000 10.250000".
    if (value.canConvert<QGeoCoordinate>() && value.userType() == qMetaTypeId<QGeoCoordinate>()) {
        const auto c = value.value<QGeoCoordinate>();
        if (!c.isValid()) {
            return "invalid";
        }
        return QString("%1 %2").arg(c.latitude(), 0, 'f', 6).arg(c.longitude(), 0, 'f', 6).toStdString();
    }
    if (value.userType() == QMetaType::Bool) {
        return value.toBool() ? "true" : "false";
    }
    return value.toString().toStdString();
}

} // namespace platform
