/*
 * Times the routing of events through the event processor and the cost of a log line under
 * different logger states. The routing benchmarks build the router, sender and payload once, so
 * their loops hold only the call under test. The log benchmarks share one logger slot behind LOG,
 * so each sets the state it needs before its loop, and those that install a logger clear the slot
 * afterwards.
 */
#include <benchmark/benchmark.h>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sensors/SensorData.h"

using velmora::logger::LOG;

namespace {

// Routing one event: the switch, the type test and the copy into the receiving object.
void BM_RouteSensorDatum(benchmark::State& state)
{
    velmora::ecs::EventProcessorEcs router;
    const auto sender = velmora::event_dispatch::EventIdentity::now("sensors");
    const std::any payload = velmora::sensors::SensorDataEvent{};
    for (auto _ : state) {
        // The event number and the type inside the std::any belong together: 14 goes with
        // SensorDataEvent, as 57 does with RadarSettingMsg below.
        router.ProcessEvent(14, sender, payload);
    }
}
BENCHMARK(BM_RouteSensorDatum);

void BM_RouteRadarSetting(benchmark::State& state)
{
    velmora::ecs::EventProcessorEcs router;
    const auto sender = velmora::event_dispatch::EventIdentity::now("radar");
    const std::any payload = RadarSettingMsg{1, 1001, QVariant(12.5)};
    for (auto _ : state) {
        router.ProcessEvent(57, sender, payload);
    }
}
BENCHMARK(BM_RouteRadarSetting);

void BM_IsEventAcceptable(benchmark::State& state)
{
    velmora::ecs::EventProcessorEcs router;
    int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(router.isEventAcceptable(id));
        // 7 and 80 have no common factor, so the ids visit all of 0 to 79 before repeating: 0, 7,
        // up to 77, then 4.
        id = (id + 7) % 80;
    }
}
BENCHMARK(BM_IsEventAcceptable);

void BM_LogLineFilteredByLogger(benchmark::State& state)
{
    auto logger = std::make_shared<platform::LoggerStandIn>();
    logger->setLogSeverity(velmora::logger::ERROR, velmora::logger::ALERT);
    LOG::setLogger(logger);
    int i = 0;
    for (auto _ : state) {
        ECS_LOG(TRACE) << "position applied, fix " << ++i;
    }
    LOG::setLogger({});
}
BENCHMARK(BM_LogLineFilteredByLogger);

void BM_LogLineDelivered(benchmark::State& state)
{
    auto logger = std::make_shared<platform::LoggerStandIn>();
    // Set before the loop because the library chooses the number of iterations, which can be very
    // large.
    logger->setCaptureLimit(1024);
    LOG::setLogger(logger);
    int i = 0;
    for (auto _ : state) {
        ECS_LOG(ERROR) << "position applied, fix " << ++i;
    }
    LOG::setLogger({});
}
BENCHMARK(BM_LogLineDelivered);

void BM_LogLineWithoutLogger(benchmark::State& state)
{
    // Cleared explicitly, so the result does not depend on which benchmark ran before.
    LOG::setLogger({});
    int i = 0;
    for (auto _ : state) {
        ECS_LOG(ERROR) << "position applied, fix " << ++i;
    }
}
BENCHMARK(BM_LogLineWithoutLogger);

} // namespace
