#pragma once

#include <string>
#include <string_view>

#include "sensors/NmeaLine.h"

namespace platform {

// IEC 61162-1 framing: '$' or '!', the address (talker and formatter, or 'P' and a proprietary
// formatter), comma-separated fields and an optional "*hh" checksum. The line end (LF, CR LF or
// a bare CR) is not part of the line handed in; stray CR or LF at its end are ignored.
class NmeaLineParser {
public:
    // Longest sentence, counting its CR LF.
    static constexpr size_t kMaxSentenceLength = 82;

    // Fills `out` (reusing its storage) and answers None, or why the line is refused.
    static LineFault parse(std::string_view line, NmeaLine& out);

    // XOR of the characters between the start character and '*'.
    static uint8_t checksum(std::string_view body);
    // "<start><body>*HH" with the checksum of body.
    static std::string frame(char start, std::string_view body);
};

} // namespace platform
