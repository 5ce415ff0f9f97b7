#pragma once

#include <QString>

namespace velmora::ecs {

// A fixed absolute system path (under /opt/velmora/zephra, /media and the like) as this
// process sees it: the value of the environment variable ECS_SYSTEM_ROOT, empty on a
// console, is put in front, so tests and demonstrations work in a private tree.
QString systemPath(const QString& absolutePath);

} // namespace velmora::ecs
