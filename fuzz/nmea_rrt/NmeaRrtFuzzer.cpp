// What the reader accepts is a well-formed sentence whose record the writer writes again, and
// the written sentence reads back as the same record; what the writer writes fits in a
// sentence and reads back as the record it was given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nmea/NmeaRecords.h"

using vlmcommon::nmea::data::NmeaRRT;

namespace {

constexpr size_t kMaxSentence = 82; // "$" to LF

void require(bool condition, const char* what, const std::string& text)
{
    if (!condition) {
        std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
        std::abort();
    }
}

bool same(const NmeaRRT& a, const NmeaRRT& b)
{
    return a.address == b.address && a.routeName == b.routeName && a.routeVersion == b.routeVersion &&
           a.activeWaypoint == b.activeWaypoint && a.routeStatus == b.routeStatus && a.secondStatus == b.secondStatus &&
           a.intendedAppStatus == b.intendedAppStatus;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A written sentence: within the length, framed, and read back as the record.
void checkWritten(const NmeaRRT& record, const std::string& written)
{
    require(written.size() <= kMaxSentence, "written beyond 82 characters", written);
    require(written.size() >= 9 && written.compare(written.size() - 2, 2, "\r\n") == 0 &&
                written[written.size() - 5] == '*',
            "written without checksum and CR LF", written);
    const auto back = NmeaRRT::parse(written);
    require(back.has_value(), "written sentence does not read back", written);
    require(same(*back, record), "written sentence reads back as another record", written);
    require(back->serialize() == written, "record written twice differs", written);
}

void readSentence(const std::string& text)
{
    const auto record = NmeaRRT::parse(text);
    if (!record) {
        return;
    }
    std::string body = text;
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) {
        body.resize(body.size() - 2);
    }
    require(body.size() + 2 <= kMaxSentence, "accepted beyond 82 characters", text);
    require(body.size() >= 3 && body[body.size() - 3] == '*' && isHex(body[body.size() - 2]) &&
                isHex(body[body.size() - 1]),
            "accepted a checksum that is not two hex digits", text);
    const std::string written = record->serialize();
    require(!written.empty(), "accepted a sentence whose record cannot be written", text);
    checkWritten(*record, written);
}

// The input as a record: three status bytes, the talker, a waypoint flag and number, then the
// route name and the version up to the next line break.
void writeRecord(const uint8_t* data, size_t size)
{
    if (size < 10) {
        return;
    }
    NmeaRRT record;
    record.routeStatus = static_cast<char>(data[0]);
    record.secondStatus = static_cast<char>(data[1]);
    record.intendedAppStatus = static_cast<NmeaRRT::IntendedAppStatus>(data[2]);
    record.address = std::string("$") + static_cast<char>(data[3]) + static_cast<char>(data[4]);
    if (data[5] & 1) {
        record.activeWaypoint = static_cast<uint32_t>(data[6]) | static_cast<uint32_t>(data[7]) << 8 |
                                static_cast<uint32_t>(data[8]) << 16 | static_cast<uint32_t>(data[9]) << 24;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 10, size - 10);
    const size_t cut = rest.find('\n');
    record.routeName = rest.substr(0, cut);
    record.routeVersion = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    const std::string written = record.serialize();
    if (!written.empty()) {
        checkWritten(record, written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readSentence(std::string(reinterpret_cast<const char*>(data), size));
    writeRecord(data, size);
    return 0;
}
