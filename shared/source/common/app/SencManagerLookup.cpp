/*
 * Resolves the chart-data manager in two steps, App to engine to manager, and hands back shared
 * ownership, so the result stays usable while the caller holds it.
 */
#include "app/SencManagerLookup.h"

#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"

namespace velmora::ecs {

std::shared_ptr<ISencManager> appSencManager(const char* sdkMissing, const char* sencMissing)
{
    App* app = App::GetInstance();
    // No App instance counts as a missing engine and takes the same `sdkMissing` path.
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        if (sdkMissing != nullptr) {
            ECS_LOG(ERROR) << sdkMissing;
        }
        return nullptr;
    }
    std::shared_ptr<ISencManager> senc = sdk->getSencManager();
    if (!senc) {
        ECS_LOG(ERROR) << sencMissing;
    }
    return senc;
}

} // namespace velmora::ecs
