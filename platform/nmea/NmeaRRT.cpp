#include "nmea/NmeaRecords.h"

#include <cstdio>
#include <vector>

#include "SentenceBuilder.h"

namespace vlmcommon::nmea::data {

namespace {

bool isTalkerChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A text field whole, or false when some character of it cannot be carried.
bool appendText(std::string& body, const std::string& utf8)
{
    bool lossless = true;
    for (const std::string& unit : SentenceBuilder::escapedUnits(utf8, &lossless)) {
        body += unit;
    }
    return lossless;
}

// A status is one character the sentence can carry, or 0 for a null field; false for a byte
// that is no character on its own.
bool appendStatus(std::string& body, char status)
{
    if (status == 0) {
        return true;
    }
    const std::vector<std::string> units = SentenceBuilder::escapedUnits(std::string(1, status));
    if (units.size() != 1) {
        return false;
    }
    body += units.front();
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The field with its "^hh" escapes resolved, as UTF-8; false for a broken escape, and for a
// reserved character ("~", "\\") standing bare, which a sentence only carries escaped.
bool unescape(const std::string& field, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        unsigned code = static_cast<unsigned char>(field[i]);
        if (field[i] == '~' || field[i] == '\\') {
            return false;
        }
        if (field[i] == '^') {
            const int high = i + 2 < field.size() ? hexDigit(field[i + 1]) : -1;
            const int low = high >= 0 ? hexDigit(field[i + 2]) : -1;
            if (low < 0) {
                return false;
            }
            code = static_cast<unsigned>(high * 16 + low);
            i += 2;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return true;
}

// One character or an empty field (0); false for anything longer.
bool statusChar(const std::string& field, char& out)
{
    std::string text;
    if (!unescape(field, text) || text.size() > 1) {
        return false;
    }
    out = text.empty() ? 0 : text[0];
    return true;
}

} // namespace

std::string NmeaRRT::serialize() const
{
    if (address.size() != 3 || address[0] != '$' || !isTalkerChar(address[1]) || !isTalkerChar(address[2])) {
        return {};
    }
    std::string body;
    body.reserve(SentenceBuilder::kMaxLength);
    body += address;
    body += "RRT,";
    if (!appendText(body, routeName)) {
        return {};
    }
    body += ',';
    if (!appendText(body, routeVersion)) {
        return {};
    }
    body += ',';
    if (activeWaypoint) {
        body += std::to_string(*activeWaypoint);
    }
    body += ',';
    if (!appendStatus(body, routeStatus)) {
        return {};
    }
    body += ',';
    if (!appendStatus(body, secondStatus)) {
        return {};
    }
    body += ',';
    if (!appendStatus(body, static_cast<char>(intendedAppStatus))) {
        return {};
    }
    // "*hh" and CR LF follow.
    if (body.size() + 5 > SentenceBuilder::kMaxLength) {
        return {};
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", SentenceBuilder::checksum(body));
    return body + tail;
}

std::optional<NmeaRRT> NmeaRRT::parse(const std::string& sentence)
{
    // IEC 61162-1 counts from the start character to LF; a sentence handed over without its
    // line end counts it all the same. What serialize would refuse is not read either.
    const bool withLineEnd = sentence.size() >= 2 && sentence.compare(sentence.size() - 2, 2, "\r\n") == 0;
    if (sentence.size() + (withLineEnd ? 0 : 2) > SentenceBuilder::kMaxLength) {
        return std::nullopt;
    }
    const auto fields = parseFields(sentence);
    if (!fields || fields->size() != 7) {
        return std::nullopt;
    }
    const std::string& head = (*fields)[0];
    if (head.size() != 6 || head[0] != '$' || !isTalkerChar(head[1]) || !isTalkerChar(head[2]) ||
        head.compare(3, 3, "RRT") != 0) {
        return std::nullopt;
    }
    NmeaRRT record;
    record.address = head.substr(0, 3);
    if (!unescape((*fields)[1], record.routeName) || !unescape((*fields)[2], record.routeVersion)) {
        return std::nullopt;
    }
    const std::string& waypoint = (*fields)[3];
    if (!waypoint.empty()) {
        if (waypoint.size() > 10 || waypoint.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const unsigned long long value = std::stoull(waypoint);
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
        record.activeWaypoint = static_cast<uint32_t>(value);
    }
    char intended = 0;
    if (!statusChar((*fields)[4], record.routeStatus) || !statusChar((*fields)[5], record.secondStatus) ||
        !statusChar((*fields)[6], intended)) {
        return std::nullopt;
    }
    record.intendedAppStatus = static_cast<IntendedAppStatus>(intended);
    return record;
}

} // namespace vlmcommon::nmea::data
