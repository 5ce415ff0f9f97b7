// AIS decoding (goal: under 1 us per single-part message): a class A and a class B position
// report of the IJsselmeer capture through the whole path, checksum to message; and a two-part
// type 5 for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ais/AisDecoder.h"
#include "ais/AisEncoder.h"

using namespace platform::ais;

namespace {

void decodeLines(benchmark::State& state, const std::vector<std::string>& lines)
{
    AisDecoder decoder([] { return int64_t(0); });
    AisDecoder::Decoded decoded;
    for (auto _ : state) {
        for (const auto& line : lines) {
            benchmark::DoNotOptimize(decoder.push(line, decoded));
        }
        benchmark::ClobberMemory();
    }
    if (decoder.count(AisOutcome::Decoded) == 0) {
        state.SkipWithError("nothing decoded");
    }
    state.SetItemsProcessed(state.iterations());
}

void ClassAPosition(benchmark::State& state)
{
    decodeLines(state, {"!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29"});
}
BENCHMARK(ClassAPosition);

void ClassBPosition(benchmark::State& state)
{
    decodeLines(state, {"!AIVDM,1,1,,A,B3`eLE00006R0J7Si`WQ3wP1jDkr,0*3C"});
}
BENCHMARK(ClassBPosition);

void StaticVoyageTwoParts(benchmark::State& state)
{
    decodeLines(state, {"!AIVDM,2,1,9,B,55R3Vn82=ILTQ3KKS>1<D60Dq@E918U<F222221J1`?164vc03S1CCAD,0*2A",
                        "!AIVDM,2,2,9,B,`88888888888880,2*76"});
}
BENCHMARK(StaticVoyageTwoParts);

void EncodeClassAPosition(benchmark::State& state)
{
    PositionReport p;
    p.mmsi = 244660274;
    p.lat = 31713237;
    p.lon = 3406970;
    std::vector<std::string> lines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AisEncoder::encodeSentences(p, lines));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EncodeClassAPosition);

} // namespace
