// Line input of the sensor-manager stand-in over the three captures: framing alone, framing
// with the conversion into records, and the whole road through the stand-in's thread to a
// dispatcher that takes the events. Goal: at least 1 000 000 lines a second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "sensors/NmeaLineParser.h"
#include "sensors/NmeaLineSplitter.h"
#include "sensors/SensorManagerStandIn.h"
#include "sensors/SentenceConverter.h"

namespace {

const std::string& captures()
{
    static const std::string text = [] {
        std::string all;
        for (const char* name : {"plotter-ijsselmeer.log", "pypilot.log", "ais-nmea.log"}) {
            std::ifstream file(std::string(ECS_TESTDATA_DIR) + "/nmea/" + name, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return all;
    }();
    return text;
}

const std::vector<std::string>& lines()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> result;
        platform::NmeaLineSplitter splitter;
        splitter.feed(captures(), [&](std::string_view line) { result.emplace_back(line); });
        return result;
    }();
    return all;
}

void BM_Framing(benchmark::State& state)
{
    platform::NmeaLine line;
    for (auto _ : state) {
        for (const auto& text : lines()) {
            benchmark::DoNotOptimize(platform::NmeaLineParser::parse(text, line));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines().size()));
}
BENCHMARK(BM_Framing);

void BM_FramingAndRecords(benchmark::State& state)
{
    platform::NmeaLine line;
    platform::SentenceConverter::Records records;
    for (auto _ : state) {
        for (const auto& text : lines()) {
            if (platform::NmeaLineParser::parse(text, line) == platform::LineFault::None) {
                records.clear();
                benchmark::DoNotOptimize(platform::SentenceConverter::convert(line, 0, records));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines().size()));
}
BENCHMARK(BM_FramingAndRecords);

// Takes the published events and drops them.
class CountingDispatcher : public velmora::event_dispatch::IEventDispatcher {
public:
    InterfaceInfo interfaceInfo() const override { return {}; }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    void subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler>, int) override {}
    void sendEvent(int, std::any, velmora::event_dispatch::EventIdentity) override { ++events; }
    std::atomic<int64_t> events{0};
};

void BM_StandInRoad(benchmark::State& state)
{
    QTemporaryDir root;
    auto dispatcher = std::make_shared<CountingDispatcher>();
    platform::SensorManagerStandIn sensors(dispatcher, {}, root.path().toStdString());
    const std::string& text = captures();
    for (auto _ : state) {
        sensors.feedText(text);
        sensors.waitIdle(60000);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines().size()));
    state.counters["events"] = static_cast<double>(dispatcher->events.load()) / state.iterations();
}
BENCHMARK(BM_StandInRoad)->UseRealTime();

} // namespace
