#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ais {

// The bits of an armoured AIS payload. Every read is checked against the number of bits the
// payload holds (six per character minus the fill bits): a read past the end fails and
// leaves the output untouched, so no field is ever made up from bits that were not sent.
class SixBitReader {
public:
    // False (and an empty reader) when a character is outside the armour or the fill bits
    // are outside 0..5 or more than the payload holds.
    bool load(std::string_view armoured, int fillBits);
    // As load, for the concatenated payload of several fragments.
    bool append(std::string_view armoured);
    bool finish(int fillBits);
    void clear();

    size_t bitCount() const { return m_bitCount; }
    bool has(size_t offset, int width) const
    {
        return width >= 0 && offset <= m_bitCount && static_cast<size_t>(width) <= m_bitCount - offset;
    }

    bool unsignedAt(size_t offset, int width, uint32_t& out) const;    // width 1..32
    bool signedAt(size_t offset, int width, int32_t& out) const;       // two's complement, width 2..32
    // Six bits a character, up to the first '@' (padding); trailing blanks are dropped unless
    // keepTrailingBlanks, for a text that another field continues.
    bool textAt(size_t offset, int characters, std::string& out, bool keepTrailingBlanks = false) const;

    // 0..63 for an armour character, -1 otherwise.
    static int dearmour(char c)
    {
        // '0'..'W' carry 0..39, '`'..'w' carry 40..63.
        const auto u = static_cast<unsigned char>(c);
        if (u >= '0' && u <= 'W') {
            return u - '0';
        }
        if (u >= '`' && u <= 'w') {
            return u - '0' - 8;
        }
        return -1;
    }

private:
    // The payload's bits packed eight to a byte, first bit highest, followed by kPadding zero
    // bytes, so that any field is read with one eight-byte load and two shifts.
    static constexpr size_t kPadding = 8;
    std::vector<uint8_t> m_bytes;
    size_t m_sextetCount = 0;
    size_t m_bitCount = 0;
};

} // namespace platform::ais
