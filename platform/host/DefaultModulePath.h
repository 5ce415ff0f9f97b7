#pragma once

#include <QString>

namespace platform {

// Where the build put the module library: what the host loads unless told --module. Defined in a
// source the build generates, so that no other unit carries the build folder's path and a clone in
// another folder still finds them in the compiler cache.
QString defaultModulePath();

} // namespace platform
