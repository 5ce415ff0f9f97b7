// One RRT sentence serialised and parsed back, as every announcement and answer travels, and
// the sent list of 10 000 transfers written to its file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "GUI/Routes/RouteTransferModel.h"
#include "nmea/NmeaRecords.h"

namespace {

using vlmcommon::nmea::data::NmeaRRT;

void BM_RrtSerializeAndParse(benchmark::State& state)
{
    // The same record goes through every pass, so the time is that of one fixed sentence in both
    // directions, text building included.
    NmeaRRT rrt;
    rrt.address = "$EI";
    rrt.routeName = "Kiel_Oslo_via_Skagen_2025";
    rrt.routeVersion = "12";
    rrt.routeStatus = 'M';
    rrt.activeWaypoint = 4;
    rrt.secondStatus = 'A';
    rrt.intendedAppStatus = NmeaRRT::IntendedAppStatus::Pending;
    for (auto _ : state) {
        const std::string text = rrt.serialize();
        auto parsed = NmeaRRT::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_RrtSerializeAndParse)->Unit(benchmark::kMicrosecond);

// The list is loaded before it is saved: records go through the model's own JSON converter into
// sentRoutes.json, and the model reads that file back. Only the saving is timed.
void BM_SaveSentList(benchmark::State& state)
{
    QTemporaryDir folder;
    QJsonArray array;
    for (int i = 0; i < state.range(0); ++i) {
        velmora::ecs::gui::RouteTranserStruct record;
        record.transferStatus = i % 6;
        record.routeName = L"Route_" + std::to_wstring(i);
        record.routeVersion = i % 17;
        record.changedTime = 1765000000 + i;
        record.receiverSfi = "EI" + std::to_string(1000 + i % 50);
        record.timeSent = 1765100000 + i;
        record.pathToFile = "/opt/velmora/zephra/var/spool/sentRoutes/Route_" + std::to_string(i) + ".rtz";
        // Records 0, 3, 6 and so on get the largest 64-bit value, which neither a signed 64-bit
        // integer nor a double holds exactly; the others get their own index.
        record.messageId = i % 3 == 0 ? UINT64_MAX : static_cast<uint64_t>(i);
        QJsonObject object;
        velmora::ecs::gui::RouteTransferModel::rtstructToJson(record, object);
        array.append(object);
    }
    QFile file(folder.path() + "/sentRoutes.json");
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(array).toJson());
    // Closing flushes the buffered bytes. The model opens the same path next and could otherwise
    // read a list cut short.
    file.close();
    velmora::ecs::gui::RouteTransferModel model;
    model.setDataFolder(folder.path());
    model.readJson(false);
    // A list of another length would give a time for another amount of work, so the run ends with
    // an error before the timed loop.
    if (static_cast<int64_t>(model.sentRoutes().size()) != state.range(0)) {
        state.SkipWithError("list not loaded");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.saveJson(false));
    }
    state.counters["records"] = static_cast<double>(model.sentRoutes().size());
}
BENCHMARK(BM_SaveSentList)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
