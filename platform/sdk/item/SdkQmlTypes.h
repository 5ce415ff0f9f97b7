#pragma once

namespace platform {

// Registers the chart engine's QML module "SDKQMLGL" 1.0 with the type SceneFBO. Call once,
// on the GUI thread, before QML that uses it is loaded; later calls do nothing.
void registerSdkQmlTypes();

} // namespace platform
