#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "Settings/CommonData.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"

using namespace velmora::ecs::settings;

namespace {

// A settings root over a fresh configuration directory, loaded from the defaults.
struct LoadedSettings {
    LoadedSettings()
    {
        velmora::application_settings::ApplicationPaths paths;
        paths[4] = dir.path().toStdString();
        root = std::make_unique<Settings>(paths);
        root->loadSettings();
    }
    QTemporaryDir dir;
    std::unique_ptr<Settings> root;
};

// One settings root read by every thread of a run, as the component's threads share the one the
// application holds. Setup and teardown run on the main thread, which has the event loop the
// settings' timers need, before the threads start and after they have all stopped.
std::unique_ptr<LoadedSettings> sharedSettings;

void makeSharedSettings(const benchmark::State&)
{
    sharedSettings = std::make_unique<LoadedSettings>();
}

void dropSharedSettings(const benchmark::State&)
{
    sharedSettings.reset();
}

// A plain read, as the sensor path and the targets worker make it on every datum; with more threads,
// what contention on the settings' lock costs.
void BM_GetSettingUnderTheLock(benchmark::State& state)
{
    VesselSettings* vessel = sharedSettings->root->vesselSettings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessel->getSetting(VesselSettings::RMS_FROM_SENSOR));
    }
}
BENCHMARK(BM_GetSettingUnderTheLock)
    ->Setup(makeSharedSettings)
    ->Teardown(dropSharedSettings)
    ->ThreadRange(1, 4)
    ->UseRealTime();

// A page's change: store, signal and an atomic rewrite of the whole file.
void BM_SetSettingWithSave(benchmark::State& state)
{
    LoadedSettings settings;
    VesselSettings* vessel = settings.root->vesselSettings();
    int value = 0;
    for (auto _ : state) {
        vessel->setSetting(VesselSettings::MANUAL_RMS, ++value % 100);
    }
}
BENCHMARK(BM_SetSettingWithSave)->Unit(benchmark::kMicrosecond);

// One tick of the common data's save timer.
void BM_CommonDataTick(benchmark::State& state)
{
    LoadedSettings settings;
    CommonData* data = settings.root->commonData();
    double latitude = 56.0;
    for (auto _ : state) {
        data->onOwnShipPositionChanged(latitude += 1e-6, 37.5);
        data->saveCommonData();
    }
}
BENCHMARK(BM_CommonDataTick)->Unit(benchmark::kMicrosecond);

} // namespace
