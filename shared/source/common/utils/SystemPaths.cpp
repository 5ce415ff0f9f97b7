/*
 * Puts a root taken from the environment, read anew on each call, in front of absolute paths.
 */
#include "utils/SystemPaths.h"

#include <QDir>

namespace velmora::ecs {

QString systemRoot()
{
    const QString root = qEnvironmentVariable("ECS_SYSTEM_ROOT");
    if (root.isEmpty()) {
        return {};
    }
    const QString cleaned = QDir::cleanPath(root);
    return cleaned == QLatin1String("/") ? QString() : cleaned;
}

QString systemPath(const QString& absolutePath)
{
    const QString root = systemRoot();
    if (root.isEmpty()) {
        return absolutePath;
    }
    // cleanPath folds the doubled slash: /tmp/t and /media/usb give /tmp/t/media/usb.
    return QDir::cleanPath(root + QLatin1Char('/') + absolutePath);
}

} // namespace velmora::ecs
