// Building and serialising the two sentences the AIS gets every 300 s.
#include <benchmark/benchmark.h>

#include "nmea/NmeaRecords.h"

namespace {

void BM_VsdAndSsd(benchmark::State& state)
{
    for (auto _ : state) {
        vlmcommon::nmea::data::NmeaVSD vsd;
        vsd.address = "$EC";
        vsd.shipType = 70;
        vsd.maxDraught = 7.2;
        vsd.personsOnBoard = 24;
        vsd.destination = "TARNVIK";
        vsd.etaTime = "120500.00";
        vsd.etaDay = 9;
        vsd.etaMonth = 3;
        vsd.navStatus = 0;
        vlmcommon::nmea::data::NmeaSSD ssd;
        ssd.address = "$EC";
        ssd.callSign = "LAXY7";
        ssd.name = "NORDIC STAR";
        ssd.refA = 13;
        ssd.refB = 40;
        ssd.refC = 1;
        ssd.refD = 5;
        ssd.sourceId = "EC";
        std::string vsdText = vsd.serialize();
        std::string ssdText = ssd.serialize();
        benchmark::DoNotOptimize(vsdText);
        benchmark::DoNotOptimize(ssdText);
    }
}
BENCHMARK(BM_VsdAndSsd);

} // namespace
