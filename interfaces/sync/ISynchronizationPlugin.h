#pragma once

#include <cstdint>
#include <map>

#include "host/IBaseInterface.h"

namespace velmora::sync {
enum SyncType : int { Charts = 0, SettingsSets = 1, Sensors = 2, All = 3 };
enum SyncProcessStatus : int32_t { InProgress = 1, Finished = 2, FinishedWithErrors = 3 };
enum SyncObjects : int32_t { ChartObjects = 0, SettingsObjects = 1, SensorObjects = 2 };
struct SyncProcessStatusStruct {
    int32_t reserved = 0;
    int32_t status = 0;
    std::map<SyncObjects, SyncProcessStatus> objects;
};
// No operation is called by the module.
class ISynchronizationPlugin : public IBaseInterface {};
} // namespace velmora::sync
