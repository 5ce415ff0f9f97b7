#include "SixBitReader.h"

namespace platform::ais {

int SixBitReader::dearmour(char c)
{
    // '0'..'W' carry 0..39, '`'..'w' carry 40..63.
    if (c >= '0' && c <= 'W') {
        return c - '0';
    }
    if (c >= '`' && c <= 'w') {
        return c - '0' - 8;
    }
    return -1;
}

void SixBitReader::clear()
{
    m_sextets.clear();
    m_bitCount = 0;
}

bool SixBitReader::load(std::string_view armoured, int fillBits)
{
    clear();
    return append(armoured) && finish(fillBits);
}

bool SixBitReader::append(std::string_view armoured)
{
    m_sextets.reserve(m_sextets.size() + armoured.size());
    for (char c : armoured) {
        const int v = dearmour(c);
        if (v < 0) {
            clear();
            return false;
        }
        m_sextets.push_back(static_cast<uint8_t>(v));
    }
    m_bitCount = m_sextets.size() * 6;
    return true;
}

bool SixBitReader::finish(int fillBits)
{
    const size_t all = m_sextets.size() * 6;
    if (fillBits < 0 || fillBits > 5 || static_cast<size_t>(fillBits) > all) {
        clear();
        return false;
    }
    m_bitCount = all - static_cast<size_t>(fillBits);
    return true;
}

bool SixBitReader::unsignedAt(size_t offset, int width, uint32_t& out) const
{
    if (width < 1 || width > 32 || !has(offset, width)) {
        return false;
    }
    uint64_t value = 0;
    size_t bit = offset;
    int left = width;
    while (left > 0) {
        const size_t index = bit / 6;
        const int inSextet = static_cast<int>(bit % 6);
        const int take = std::min(6 - inSextet, left);
        const uint32_t sextet = m_sextets[index];
        const uint32_t chunk = (sextet >> (6 - inSextet - take)) & ((1u << take) - 1u);
        value = (value << take) | chunk;
        bit += static_cast<size_t>(take);
        left -= take;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool SixBitReader::signedAt(size_t offset, int width, int32_t& out) const
{
    uint32_t raw = 0;
    if (width < 2 || !unsignedAt(offset, width, raw)) {
        return false;
    }
    if (width < 32 && (raw & (1u << (width - 1))) != 0) {
        out = static_cast<int32_t>(static_cast<int64_t>(raw) - (int64_t(1) << width));
    } else {
        out = static_cast<int32_t>(raw);
    }
    return true;
}

bool SixBitReader::textAt(size_t offset, int characters, std::string& out) const
{
    if (characters < 0 || !has(offset, characters * 6)) {
        return false;
    }
    std::string text;
    text.reserve(static_cast<size_t>(characters));
    for (int i = 0; i < characters; ++i) {
        uint32_t v = 0;
        unsignedAt(offset + static_cast<size_t>(i) * 6, 6, v);
        // Six-bit ASCII: 0..31 are '@'..'_', 32..63 are ' '..'?'.
        const char c = static_cast<char>(v < 32 ? v + 64 : v);
        if (c == '@') {
            break; // padding: nothing after it is text
        }
        text.push_back(c);
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    out = std::move(text);
    return true;
}

} // namespace platform::ais
