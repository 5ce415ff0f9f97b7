#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::nmea {

// The NMEA 0183 checksum: the exclusive or of every character between the start mark ('$' or
// '!') and the '*'.
inline uint8_t checksum(std::string_view body)
{
    uint8_t sum = 0;
    for (char c : body) {
        sum ^= static_cast<uint8_t>(c);
    }
    return sum;
}

// The value of one hexadecimal digit of a "*hh" field, either case; -1 for any other character.
inline int hexDigit(char c)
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

// The checksum as the two upper-case digits a sentence carries.
inline std::string checksumText(std::string_view body)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t sum = checksum(body);
    return std::string{digits[sum >> 4], digits[sum & 0x0f]};
}

} // namespace platform::nmea
