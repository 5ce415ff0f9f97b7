/*
 * Registers the radar setting keys with QML under the name RadarSettings, so scripts can use the
 * enumerators without an object.
 */
#include "Settings/RadarSettingKeys.h"

#include <QQmlEngine>

namespace velmora::ecs::settings {

void RadarSettingKeys::registerQmlType()
{
    qmlRegisterUncreatableMetaObject(RadarSettingKeys::staticMetaObject, "vlm.settings", 1, 3, "RadarSettings",
                                     QStringLiteral("RadarSettings holds only the radar setting keys"));
}

} // namespace velmora::ecs::settings
