#pragma once

#include <cstdint>

namespace platform {

class LogbookStandIn;

// Writes a day at sea into the logbook stand-in's database, for tests, benchmarks and the
// demonstration: a track record a second along a smooth track, raw sentences at a fixed rate,
// an alert every few minutes and the settings journal (the start-up record, then a change
// every `settingsEveryS`). Each kind is written in one transaction.
class LogbookDaySeeder {
public:
    struct Options {
        uint64_t dayStartMs = 0;
        uint32_t seconds = 86400;
        uint32_t sentencesPerSecond = 20; // 1.7 million over a day
        uint32_t alertEveryS = 600;
        uint32_t settingsEveryS = 1920;   // 45 records over a day
        double startLat = 54.30;
        double startLon = 10.15;
    };
    struct Counts {
        uint64_t track = 0;
        uint64_t sentences = 0;
        uint64_t alerts = 0;
        uint64_t settings = 0;
    };

    // False when a transaction failed; `counts` holds what was written.
    static bool seedDay(LogbookStandIn& logbook, const Options& options, Counts& counts);
};

} // namespace platform
