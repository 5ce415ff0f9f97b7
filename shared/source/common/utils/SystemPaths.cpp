#include "utils/SystemPaths.h"

#include <QDir>

namespace velmora::ecs {

QString systemPath(const QString& absolutePath)
{
    const QString root = qEnvironmentVariable("ECS_SYSTEM_ROOT");
    if (root.isEmpty()) {
        return absolutePath;
    }
    return QDir::cleanPath(root + QLatin1Char('/') + absolutePath);
}

} // namespace velmora::ecs
