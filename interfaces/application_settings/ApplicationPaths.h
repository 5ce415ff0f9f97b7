#pragma once

#include <array>
#include <string>

namespace velmora::application_settings {
// Eight UTF-8 paths indexed from 0: 0 radar recordings base, 3 password directory,
// 4 configuration root, 5 share base, 6 data directory; 1, 2 and 7 unused by the module.
using ApplicationPaths = std::array<std::string, 8>;
} // namespace velmora::application_settings
