#include "sensors/NmeaLineParser.h"

#include "sensors/ais/NmeaChecksum.h"

namespace platform {

const char* lineFaultName(LineFault fault)
{
    switch (fault) {
    case LineFault::None: return "none";
    case LineFault::Empty: return "empty";
    case LineFault::Comment: return "comment";
    case LineFault::NoFraming: return "no framing";
    case LineFault::TooLong: return "too long";
    case LineFault::Binary: return "binary";
    case LineFault::Truncated: return "truncated";
    case LineFault::BadChecksumField: return "bad checksum field";
    case LineFault::MissingFields: return "missing fields";
    case LineFault::EmptyFields: return "empty fields";
    case LineFault::BadValue: return "bad value";
    case LineFault::OutOfRange: return "out of range";
    case LineFault::Unhandled: return "unhandled formatter";
    case LineFault::NoSensor: return "no sensor";
    case LineFault::Count: break;
    }
    return "unknown";
}

namespace {
bool isAddressChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

uint8_t NmeaLineParser::checksum(std::string_view body)
{
    return nmea::checksum(body);
}

std::string NmeaLineParser::frame(char start, std::string_view body)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t sum = checksum(body);
    std::string text;
    text.reserve(body.size() + 4);
    text.push_back(start);
    text.append(body);
    text.push_back('*');
    text.push_back(digits[sum >> 4]);
    text.push_back(digits[sum & 0x0F]);
    return text;
}

LineFault NmeaLineParser::parse(std::string_view line, NmeaLine& out)
{
    out.spans.clear();
    out.talker.clear();
    out.formatter.clear();
    out.crcPresent = false;
    out.crcValid = false;
    out.start = 0;

    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        return LineFault::Empty;
    }
    if (line.front() == '#') {
        return LineFault::Comment;
    }
    if (line.size() + 2 > kMaxSentenceLength) {
        return LineFault::TooLong;
    }
    // One pass without a branch per character, in bytes so that the compiler may take many at a time.
    unsigned char binary = 0;
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        binary |= static_cast<unsigned char>(static_cast<unsigned char>(byte - 0x20) > 0x7E - 0x20);
    }
    if (binary != 0) {
        return LineFault::Binary;
    }
    if (line.front() != '$' && line.front() != '!') {
        return LineFault::NoFraming;
    }

    std::string_view body = line.substr(1);
    const size_t star = body.rfind('*');
    if (star != std::string_view::npos) {
        const std::string_view tail = body.substr(star + 1);
        if (tail.size() < 2) {
            return LineFault::Truncated;
        }
        const int high = nmea::hexDigit(tail[0]);
        const int low = nmea::hexDigit(tail[1]);
        if (tail.size() != 2 || high < 0 || low < 0) {
            return LineFault::BadChecksumField;
        }
        body = body.substr(0, star);
        out.crcPresent = true;
        out.crcValid = checksum(body) == static_cast<uint8_t>(high * 16 + low);
    }

    const size_t comma = body.find(',');
    const std::string_view address = body.substr(0, comma);
    for (char c : address) {
        if (!isAddressChar(c)) {
            return LineFault::Truncated;
        }
    }
    if (!address.empty() && address.front() == 'P') {
        if (address.size() < 2) {
            return LineFault::Truncated;
        }
        out.talker.assign(1, 'P');
        out.formatter.assign(address.substr(1));
    } else {
        if (address.size() != 5) {
            return LineFault::Truncated;
        }
        out.talker.assign(address.substr(0, 2));
        out.formatter.assign(address.substr(2));
    }

    out.start = line.front();
    out.text.assign(line);
    // Offsets in `text`: one for the start character.
    if (comma != std::string_view::npos) {
        // Each character writes the span it would end, and the next span begins only at a
        // comma: no branch per character for the commas' irregular places to mispredict. A line
        // is at most 82 characters, so room for a span per character is small, and the vector
        // keeps it from line to line.
        out.spans.resize(body.size() - comma);
        auto* const first = out.spans.data();
        auto* span = first;
        size_t begin = comma + 1;
        for (size_t i = begin; i < body.size(); ++i) {
            const bool separator = body[i] == ',';
            *span = {static_cast<uint16_t>(begin + 1), static_cast<uint16_t>(i - begin)};
            span += separator;
            begin = separator ? i + 1 : begin;
        }
        *span = {static_cast<uint16_t>(begin + 1), static_cast<uint16_t>(body.size() - begin)};
        out.spans.resize(static_cast<size_t>(span - first) + 1);
    }
    return LineFault::None;
}

} // namespace platform
