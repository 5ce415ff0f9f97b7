#include "SixBitReader.h"

#include <cstring>

namespace platform::ais {

void SixBitReader::clear()
{
    m_bytes.clear();
    m_sextetCount = 0;
    m_bitCount = 0;
}

bool SixBitReader::load(std::string_view armoured, int fillBits)
{
    clear();
    return append(armoured) && finish(fillBits);
}

bool SixBitReader::append(std::string_view armoured)
{
    const size_t sextets = m_sextetCount + armoured.size();
    // The bytes past the last one used are zero, so a sextet that shares a byte is or-ed in.
    m_bytes.resize((sextets * 6 + 7) / 8 + kPadding, 0);
    size_t bit = m_sextetCount * 6;
    size_t i = 0;
    // One sextet into this byte and perhaps the next: a 16-bit window over both.
    auto single = [&](char c) {
        const int v = dearmour(c);
        if (v < 0) {
            return false;
        }
        const size_t index = bit / 8;
        const unsigned window = static_cast<unsigned>(v) << (10 - bit % 8);
        m_bytes[index] = static_cast<uint8_t>(m_bytes[index] | (window >> 8));
        m_bytes[index + 1] = static_cast<uint8_t>(m_bytes[index + 1] | (window & 0xFFu));
        bit += 6;
        return true;
    };
    for (; i < armoured.size() && bit % 24 != 0; ++i) {
        if (!single(armoured[i])) {
            clear();
            return false;
        }
    }
    // Four sextets make three whole bytes.
    for (; i + 4 <= armoured.size(); i += 4) {
        const int a = dearmour(armoured[i]);
        const int b = dearmour(armoured[i + 1]);
        const int c = dearmour(armoured[i + 2]);
        const int d = dearmour(armoured[i + 3]);
        if ((a | b | c | d) < 0) {
            clear();
            return false;
        }
        const auto three = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
        uint8_t* out = m_bytes.data() + bit / 8;
        out[0] = static_cast<uint8_t>(three >> 16);
        out[1] = static_cast<uint8_t>(three >> 8);
        out[2] = static_cast<uint8_t>(three);
        bit += 24;
    }
    for (; i < armoured.size(); ++i) {
        if (!single(armoured[i])) {
            clear();
            return false;
        }
    }
    m_sextetCount = sextets;
    m_bitCount = sextets * 6;
    return true;
}

bool SixBitReader::finish(int fillBits)
{
    const size_t all = m_sextetCount * 6;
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
    // The eight bytes from the field's first; the padding keeps them inside the buffer. At
    // most 7 + 32 bits are used, so the field is whole in them.
    const uint8_t* bytes = m_bytes.data() + offset / 8;
    uint64_t window = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&window, bytes, sizeof window);
    window = __builtin_bswap64(window);
#else
    for (int i = 0; i < 8; ++i) {
        window = (window << 8) | bytes[i];
    }
#endif
    out = static_cast<uint32_t>((window << (offset % 8)) >> (64 - width));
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

bool SixBitReader::textAt(size_t offset, int characters, std::string& out, bool keepTrailingBlanks) const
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
    while (!keepTrailingBlanks && !text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    out = std::move(text);
    return true;
}

} // namespace platform::ais
