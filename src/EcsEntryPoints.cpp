/*
 * Exports the unmangled functions through which a host creates, fetches, describes and drops the
 * module's single plug-in.
 */
#include <memory>

#include "EcsPlugin.h"
#include "host/PluginEntry.h"

namespace {
// The one plug-in of this module; filled by initInterface, emptied by finiInterface.
std::shared_ptr<EcsPlugin> ptr_EcsPlugin;
} // namespace

#define ECS_EXPORT extern "C" __attribute__((visibility("default")))

ECS_EXPORT void initInterface()
{
    if (!ptr_EcsPlugin) {
        ptr_EcsPlugin = std::make_shared<EcsPlugin>();
    }
}

ECS_EXPORT bool getInterface(std::shared_ptr<IBaseInterface>& out)
{
    out = ptr_EcsPlugin;
    return static_cast<bool>(out);
}

ECS_EXPORT void getInterfaceInfo(InterfaceInfo& out)
{
    out = IApplicationBrisold::interfaceInfoStatic();
}

ECS_EXPORT int getInterfacePriority()
{
    return 1;
}

ECS_EXPORT void finiInterface()
{
    // Drops only the module's own reference; a caller that still holds the pointer from
    // getInterface keeps the plug-in alive.
    ptr_EcsPlugin.reset();
}
