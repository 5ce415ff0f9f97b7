#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace platform {

// A timed supply of input lines for the sensor-manager stand-in: a replayed capture or a
// synthesised voyage. Times are milliseconds since the source was started.
class LineSource {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    virtual ~LineSource() = default;
    // When the next line is due; kNever once the source is exhausted.
    virtual int64_t nextDueMs() const = 0;
    // The next line; only called when one is due.
    virtual std::string takeLine() = 0;
    virtual std::string description() const = 0;
};

} // namespace platform
