#pragma once

#include <memory>

#include "host/IBaseInterface.h"
#include "host/InterfaceInfo.h"

// C entry points every module exports; the host resolves them by name.
extern "C" {
using InitInterfaceFn = void (*)();
using GetInterfaceFn = bool (*)(std::shared_ptr<IBaseInterface>&);
using GetInterfaceInfoFn = void (*)(InterfaceInfo&);
using GetInterfacePriorityFn = int (*)();
using FiniInterfaceFn = void (*)();
}

namespace plugin_entry {
constexpr const char* kInitInterface = "initInterface";
constexpr const char* kGetInterface = "getInterface";
constexpr const char* kGetInterfaceInfo = "getInterfaceInfo";
constexpr const char* kGetInterfacePriority = "getInterfacePriority";
constexpr const char* kFiniInterface = "finiInterface";
} // namespace plugin_entry
