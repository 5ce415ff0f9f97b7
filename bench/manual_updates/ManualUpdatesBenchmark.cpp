// The attribute editor loading 200 descriptions with 300 stored attributes; the dictionary of
// 50 themes of 200 classes converted for the page; the export and import of a user chart of
// 10,000 objects; one store write of a user-chart object.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

using velmora::ecs::App;

// Builds a four-point line whose place depends on i, so that objects don't coincide. The remainder
// moves it in latitude and the integer quotient in longitude: i = 250 starts at 59.85, 10.602 and
// runs east in steps of 0.01. Starting points stay distinct for all 10,000 objects.
MU::MasterObject userObject(int i)
{
    MU::MasterObject o;
    o.code = 32002;
    o.className = L"Line";
    o.themeName = L"Mariners Objects";
    o.visible = true;
    o.geometry.type = 3;
    for (int p = 0; p < 4; ++p) {
        o.geometry.points.emplace_back(59.8 + (i % 100) * 0.001, 10.6 + p * 0.01 + (i / 100) * 0.001);
    }
    MU::AttributeObject information;
    information.code = 102;
    information.name = L"Information";
    information.valueKind = 1;
    information.value = QString("Mariner's line %1").arg(i);
    MU::AttributeObject colour;
    colour.code = 75;
    colour.name = L"Colour";
    colour.valueKind = 2;
    colour.listed = true;
    // A listed attribute holds a list of numbers, unlike the plain text of the one above.
    colour.value = QVariantList{3, 4};
    o.attributes = {information, colour};
    return o;
}

// Each call gives a separate store with its own call log and no store directory set; storeOf(0) is
// an empty one.
std::shared_ptr<platform::ManualUpdateManagerStandIn> storeOf(int objects)
{
    auto store = std::make_shared<platform::ManualUpdateManagerStandIn>(std::make_shared<platform::SdkCallLog>());
    for (int i = 0; i < objects; ++i) {
        store->createUserChartObject(userObject(i));
    }
    return store;
}

void BM_SetAttributesInfo(benchmark::State& state)
{
    std::vector<MU::AttributeDescription> descriptions(200);
    for (size_t i = 0; i < descriptions.size(); ++i) {
        descriptions[i].code = static_cast<int32_t>(i);
        descriptions[i].name = L"Attribute " + std::to_wstring(i);
        // Cycles through kinds 1 to 6, so the model meets each of them among the 200 descriptions.
        descriptions[i].valueKind = 1 + static_cast<int32_t>(i % 6);
        descriptions[i].enumValues = {{L"red", 3}, {L"green", 4}};
    }
    std::vector<MU::AttributeObject> stored(300);
    for (size_t i = 0; i < stored.size(); ++i) {
        // 7 and 400 share no factor, so the 300 names are all different and out of order. Only
        // numbers below 200 have a description: i = 60 gives 20, which has one, and i = 30 gives
        // 210, which has none. In all 156 stored attributes match.
        stored[i].name = L"Attribute " + std::to_wstring(i * 7 % 400);
        stored[i].value = static_cast<int>(i);
    }
    velmora::ecs::gui::ManualUpdatesAttributesModel model;
    for (auto _ : state) {
        model.setAttributesInfo(descriptions, stored);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SetAttributesInfo)->Unit(benchmark::kMicrosecond);

void BM_DictionaryConversion(benchmark::State& state)
{
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    App::GetInstance()->setSdkManager(sdk->getSdkManager());
    std::map<std::wstring, std::vector<std::wstring>> dictionary;
    for (int theme = 0; theme < 50; ++theme) {
        std::vector<std::wstring>& classes = dictionary[L"Theme " + std::to_wstring(theme)];
        for (int c = 0; c < 200; ++c) {
            classes.push_back(L"CLASS" + std::to_wstring(c));
        }
    }
    sdk->sdkManager()->manualUpdateManager()->setDictionary(dictionary);
    {
        // The inner scope destroys the model while App still has this SDK manager; it is cleared
        // only afterwards, so that App doesn't keep the manager of a finished benchmark.
        velmora::ecs::gui::ManualUpdatesDictionaryModel model;
        for (auto _ : state) {
            benchmark::DoNotOptimize(model.loadMUDictionary());
        }
    }
    App::GetInstance()->setSdkManager({});
}
BENCHMARK(BM_DictionaryConversion)->Unit(benchmark::kMillisecond);

void BM_ExportUserChart(benchmark::State& state)
{
    auto store = storeOf(10000);
    QTemporaryDir work;
    int file = 0;
    for (auto _ : state) {
        // A new name on each pass, so an export never meets the file of the one before.
        const QString path = work.path() + QString("/mariner_objects_%1.db3").arg(file++);
        if (!store->exportUserChart(path.toStdWString())) {
            state.SkipWithError("export failed");
        }
        // Deleting is left out of the time, and keeps the exports from piling up in the directory.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportUserChart)->Unit(benchmark::kMillisecond);

void BM_ImportUserChart(benchmark::State& state)
{
    QTemporaryDir work;
    const QString path = work.path() + "/mariner_objects_big.db3";
    // Written once before the loop; the passes import this same file.
    storeOf(10000)->exportUserChart(path.toStdWString());
    for (auto _ : state) {
        state.PauseTiming();
        // A new empty store each time, otherwise later passes would import into one already
        // holding the objects. It is released at the end of the body with the timer running, so
        // that counts as well.
        auto fresh = storeOf(0);
        state.ResumeTiming();
        if (!fresh->importUserChart(path.toStdWString())) {
            state.SkipWithError("import failed");
        }
    }
}
BENCHMARK(BM_ImportUserChart)->Unit(benchmark::kMillisecond);

// The store directory is set here, unlike in storeOf. The store isn't emptied between passes, so
// it gains an object with each one, and building the object is part of the measured time.
void BM_StoreWriteOfOneObject(benchmark::State& state)
{
    QTemporaryDir work;
    auto store = storeOf(0);
    store->setStoreDirectory(work.path());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->createUserChartObject(userObject(i++)));
    }
}
BENCHMARK(BM_StoreWriteOfOneObject)->Unit(benchmark::kMicrosecond);

} // namespace
