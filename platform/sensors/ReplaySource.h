#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sensors/LineSource.h"

namespace platform {

// A captured NMEA log played back. A log with time sentences (RMC, GGA or ZDA) is timed by its
// own UTC; a log without them is paced at a fixed line rate. Both are scaled by a speed factor,
// where 0 means as fast as possible.
class ReplaySource : public LineSource {
public:
    // Null with `error` set when the file cannot be read.
    static std::unique_ptr<ReplaySource> open(const std::string& path, double rateHz, double speed,
                                              std::string* error = nullptr);
    // The same over text in memory (tests, the fuzzer's seeds).
    static std::unique_ptr<ReplaySource> fromText(const std::string& text, double rateHz, double speed,
                                                  const std::string& name = "text");

    int64_t nextDueMs() const override;
    std::string takeLine() override;
    std::string description() const override { return m_name; }

    bool timedByLog() const { return m_timed; }
    size_t lineCount() const { return m_spans.size(); }
    // Due time of line i, for tests of the pacing.
    int64_t dueMs(size_t i) const { return m_due.at(i); }

private:
    ReplaySource() = default;
    void schedule(double rateHz, double speed);
    std::string_view lineAt(size_t i) const { return {m_text.data() + m_spans[i].first, m_spans[i].second}; }

    std::string m_name;
    // The lines one after the other in one text, found by offset and length: a long capture
    // costs its own size, not a string object per line.
    std::string m_text;
    std::vector<std::pair<size_t, size_t>> m_spans;
    std::vector<int64_t> m_due;
    size_t m_next = 0;
    bool m_timed = false;
};

} // namespace platform
