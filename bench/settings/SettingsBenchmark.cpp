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

// A plain read, as the sensor path and the targets worker make it on every datum.
void BM_GetSettingUnderTheLock(benchmark::State& state)
{
    LoadedSettings settings;
    VesselSettings* vessel = settings.root->vesselSettings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessel->getSetting(VesselSettings::RMS_FROM_SENSOR));
    }
}
BENCHMARK(BM_GetSettingUnderTheLock)->ThreadRange(1, 4)->UseRealTime();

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
