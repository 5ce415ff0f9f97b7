/*
 * Makes SceneFBO available to QML, with an atomic flag so that repeated calls register it once.
 */
#include "SdkQmlTypes.h"

#include <QQmlEngine>

#include <atomic>

#include "SceneFBO.h"

namespace platform {

void registerSdkQmlTypes()
{
    static std::atomic<bool> registered{false};
    if (registered.exchange(true)) {
        return;
    }
    qmlRegisterType<SceneFBO>("SDKQMLGL", 1, 0, "SceneFBO");
}

} // namespace platform
