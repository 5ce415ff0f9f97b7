#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ais {

// Builds a payload field by field and armours it. A value that does not fit its width, or a
// text character outside the six-bit set, marks the writer failed instead of being cut.
class SixBitWriter {
public:
    // Negative values and values of more than `width` bits are refused.
    void putUnsigned(int64_t value, int width);
    void putSigned(int32_t value, int width);
    // Padded with '@' to `characters`; lower-case letters are written as capitals.
    void putText(const std::string& text, int characters);

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    size_t bitCount() const { return m_bits.size(); }
    // The armoured payload and the fill bits that pad it to whole characters.
    void armour(std::string& payload, int& fillBits) const;

    // The armour character of 0..63.
    static char armourChar(int sextet);

private:
    void fail(std::string error);

    std::vector<bool> m_bits;
    bool m_ok = true;
    std::string m_error;
};

} // namespace platform::ais
