#pragma once

#include <QString>

namespace velmora::ecs {

// The value of the environment variable ECS_SYSTEM_ROOT without a trailing separator: empty
// on a console; tests and demonstrations set it to a private directory.
QString systemRoot();

// A fixed absolute system path (under /opt/velmora/zephra, /media and the like) as this
// process sees it: systemRoot() put in front, so tests and demonstrations work in a
// private tree.
QString systemPath(const QString& absolutePath);

} // namespace velmora::ecs
