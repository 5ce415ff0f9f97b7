#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sensors/NmeaLine.h"

namespace platform {

// What a technician needs to see that a sensor sends garbage: the input lines each source had
// refused, by reason, reported at most once a minute and not at all while the source is clean.
// The first refusal after a quiet minute is reported at once; the ones after it wait for the
// minute to end and are reported together.
class InputDiagnostics {
public:
    enum class Reason { Checksum, TooLong, UnreadableField, OutOfRange, UnknownSentence, Count };
    static constexpr int64_t kPeriodMs = 60000;

    // The reason a refused line is reported under; none for what is no fault of the sensor
    // (blank lines, comments, sentences no sensor is set up for).
    static std::optional<Reason> reasonOf(LineFault fault);
    static const char* reasonName(Reason reason);

    void count(const std::string& source, Reason reason);
    // The report lines due by now, one per source with refusals not yet reported.
    void takeDue(int64_t nowMs, std::vector<std::string>& lines);
    // When the next report falls due; max when none is waiting.
    int64_t nextDueMs() const;

private:
    struct Entry {
        std::array<uint64_t, static_cast<size_t>(Reason::Count)> counts{};
        bool pending = false;
        bool reported = false;
        int64_t lastReportMs = 0;
    };
    std::map<std::string, Entry> m_sources;
};

} // namespace platform
