#pragma once

#include <memory>

class ISencManager;

namespace velmora::ecs {

// The chart engine's chart-data manager, asked of App at each use, or null with the missing link
// logged: an absent engine as `sdkMissing` (not logged when null), an engine without the manager as
// `sencMissing`.
std::shared_ptr<ISencManager> appSencManager(const char* sdkMissing = nullptr,
                                             const char* sencMissing = "senc manager is nullptr");

} // namespace velmora::ecs
