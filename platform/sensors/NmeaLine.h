#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Why an input line was not turned into records. Lines are counted by these reasons so that a
// noisy port shows up in numbers rather than vanishing silently.
enum class LineFault : int {
    None = 0,
    Empty,             // nothing between two line ends
    Comment,           // '#' lines of the captures
    NoFraming,         // does not start with '$' or '!'
    TooLong,           // more than 82 characters with its CR LF
    Binary,            // bytes outside printable ASCII
    Truncated,         // address incomplete or checksum cut off
    BadChecksumField,  // "*" not followed by two hexadecimal digits
    MissingFields,     // fewer fields than the formatter needs
    EmptyFields,       // a field the record needs is empty
    BadValue,          // a field the record needs does not read as a value
    OutOfRange,        // a field the record needs holds a value it cannot have
    Unhandled,         // a formatter the stand-in counts and drops
    NoSensor,          // no enabled sensor takes the formatter
    Count
};

const char* lineFaultName(LineFault fault);

// One framed sentence: start character, talker, formatter and the data fields after the address.
// Fields are spans into `text`, so a copy stays valid.
struct NmeaLine {
    std::string text; // the sentence without its line end
    char start = 0;   // '$' or '!'
    std::string talker;
    std::string formatter;
    bool crcPresent = false;
    bool crcValid = false;
    std::vector<std::pair<uint16_t, uint16_t>> spans; // offset and length of each data field

    size_t fieldCount() const { return spans.size(); }
    std::string_view field(size_t i) const
    {
        if (i >= spans.size()) {
            return {};
        }
        return std::string_view(text).substr(spans[i].first, spans[i].second);
    }
};

} // namespace platform
