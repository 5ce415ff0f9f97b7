// NavtexModel::refreshHeaders over 1,000 headers, the proxy sorting them newest first (goal:
// under 20 ms); the receiver stand-in's parseCoordinates on a 2 KB warning, per message.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GUI/Navtex/NavtexModel.h"
#include "app/App.h"
#include "navtex/NavtexCoordinateParser.h"
#include "navtex/NavtexStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::NavtexModel;

// The codes stay distinct for the first 2,400 messages, because the first letter and the serial
// together encode i: message 20 is UI00 and message 50 is CC02. The times jump about within 86,400
// seconds of the base: message 1 lies 7919 seconds after it, message 11 only 709.
std::shared_ptr<platform::NavtexStandIn> storeOf(int messages)
{
    auto store = std::make_shared<platform::NavtexStandIn>();
    for (int i = 0; i < messages; ++i) {
        velmora::NavtexMessage message;
        const int serial = (i / 24) % 100;
        message.code = std::string(1, char('A' + i % 24)) + char('A' + i % 12) + char('0' + serial / 10) +
                       char('0' + serial % 10);
        message.frequency = 1 + i % 3;
        // Times out of order, as several stations deliver them.
        message.time = 1797600000 + (static_cast<int64_t>(i) * 7919) % 86400;
        message.valid = true;
        message.body = "NAVTEX MESSAGE BODY";
        store->addMessage(message);
    }
    return store;
}

void BM_RefreshHeaders1000(benchmark::State& state)
{
    auto store = storeOf(1000);
    // A store that merged or refused messages would make the timing cover fewer headers, so the
    // run is given up instead of reporting a misleading figure.
    if (store->messageCount() != 1000) {
        state.SkipWithError("the store did not take 1,000 messages");
        return;
    }
    // Set before the model is made, and cleared after the loop because App outlives this
    // benchmark.
    App::GetInstance()->setNavtex(store->getNavtex());
    NavtexModel model;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.refreshHeaders());
    }
    App::GetInstance()->setNavtex({});
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_RefreshHeaders1000)->Unit(benchmark::kMillisecond);

// Writes a heading, then positions with a plain sentence after each fourth, so that the parser
// also meets text without coordinates. Index 7 gives 59-07.5N 010-47.0E.
std::string warningOf(size_t bytes)
{
    std::string text = "ZCZC LA21\n190540 UTC DEC 26\nTARNVIK NAV WARNING 21/26\nAREA BOUNDED BY\n";
    int i = 0;
    while (text.size() < bytes) {
        const int minutes = i % 60;
        text += "59-" + std::to_string(minutes / 10) + std::to_string(minutes % 10) + ".5N 010-4" +
                std::to_string(i % 10) + ".0E, ";
        if (i % 4 == 3) {
            text += "\nVESSELS ARE REQUESTED TO KEEP CLEAR OF THE AREA AND TO NAVIGATE WITH CAUTION.\n";
        }
        ++i;
    }
    // Cuts to the exact size, which may split the last position or sentence.
    return text.substr(0, bytes);
}

void BM_ParseCoordinates2KB(benchmark::State& state)
{
    const std::string text = warningOf(2048);
    size_t found = 0;
    for (auto _ : state) {
        const auto positions = platform::NavtexCoordinateParser::parse(text);
        found = positions.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["positions"] = static_cast<double>(found);
    // Turns the time into bytes per second, over all passes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseCoordinates2KB)->Unit(benchmark::kMicrosecond);

} // namespace
