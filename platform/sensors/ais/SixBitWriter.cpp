#include "SixBitWriter.h"

namespace platform::ais {

char SixBitWriter::armourChar(int sextet)
{
    const int v = sextet & 0x3f;
    return static_cast<char>(v < 40 ? v + '0' : v + '0' + 8);
}

void SixBitWriter::fail(std::string error)
{
    if (m_ok) {
        m_ok = false;
        m_error = std::move(error);
    }
}

void SixBitWriter::putUnsigned(int64_t value, int width)
{
    if (width < 1 || width > 32 || value < 0 || value >= (int64_t(1) << width)) {
        fail("value " + std::to_string(value) + " does not fit " + std::to_string(width) + " bits");
        return;
    }
    for (int i = width - 1; i >= 0; --i) {
        m_bits.push_back(((value >> i) & 1u) != 0);
    }
}

void SixBitWriter::putSigned(int32_t value, int width)
{
    const int64_t low = -(int64_t(1) << (width - 1));
    const int64_t high = (int64_t(1) << (width - 1)) - 1;
    if (width < 2 || width > 32 || value < low || value > high) {
        fail("value " + std::to_string(value) + " does not fit " + std::to_string(width) + " signed bits");
        return;
    }
    const uint64_t raw = static_cast<uint64_t>(static_cast<int64_t>(value)) & ((uint64_t(1) << width) - 1);
    for (int i = width - 1; i >= 0; --i) {
        m_bits.push_back(((raw >> i) & 1u) != 0);
    }
}

void SixBitWriter::putText(const std::string& text, int characters)
{
    if (text.size() > static_cast<size_t>(characters)) {
        fail("text \"" + text + "\" longer than " + std::to_string(characters) + " characters");
        return;
    }
    for (int i = 0; i < characters; ++i) {
        char c = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : '@';
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < ' ' || c > '_') {
            fail("text \"" + text + "\" has a character outside the six-bit set");
            return;
        }
        const uint32_t v = c >= '@' ? static_cast<uint32_t>(c - 64) : static_cast<uint32_t>(c);
        putUnsigned(static_cast<int64_t>(v), 6);
    }
}

void SixBitWriter::armour(std::string& payload, int& fillBits) const
{
    payload.clear();
    const size_t characters = (m_bits.size() + 5) / 6;
    fillBits = static_cast<int>(characters * 6 - m_bits.size());
    payload.reserve(characters);
    for (size_t c = 0; c < characters; ++c) {
        int v = 0;
        for (size_t b = 0; b < 6; ++b) {
            const size_t i = c * 6 + b;
            v = (v << 1) | (i < m_bits.size() && m_bits[i] ? 1 : 0);
        }
        payload.push_back(armourChar(v));
    }
}

} // namespace platform::ais
