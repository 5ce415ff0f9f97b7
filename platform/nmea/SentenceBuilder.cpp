#include "SentenceBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vlmcommon::nmea {

namespace {

bool isTalkerChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isReserved(unsigned code)
{
    switch (code) {
    case '\r': case '\n': case '$': case '*': case ',': case '!': case '\\': case '^': case '~': case 0x7f:
        return true;
    default:
        return false;
    }
}

std::string hexEscape(unsigned code)
{
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "^%02X", code & 0xffu);
    return buffer;
}

} // namespace

SentenceBuilder::SentenceBuilder(const std::string& address, const std::string& formatter)
{
    m_ok = address.size() == 3 && (address[0] == '$' || address[0] == '!') && isTalkerChar(address[1]) &&
           isTalkerChar(address[2]) && formatter.size() == 3 &&
           std::all_of(formatter.begin(), formatter.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    m_head = address + formatter;
}

void SentenceBuilder::addField(std::string value)
{
    Field field;
    field.value = std::move(value);
    m_fields.push_back(std::move(field));
}

void SentenceBuilder::addText(const std::string& utf8, size_t limit)
{
    Field field;
    field.text = true;
    field.units = escapedUnits(utf8);
    if (field.units.size() > limit) {
        field.units.resize(limit);
    }
    m_fields.push_back(std::move(field));
}

void SentenceBuilder::addInt(long long value, long long low, long long high)
{
    addField(std::to_string(std::clamp(value, low, high)));
}

void SentenceBuilder::addFixed(double value, int decimals, double low, double high)
{
    if (!std::isfinite(value)) {
        addField({});
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::clamp(value, low, high));
    addField(buffer);
}

std::vector<std::string> SentenceBuilder::escapedUnits(const std::string& utf8, bool* lossless)
{
    std::vector<std::string> units;
    bool complete = true;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        unsigned code = 0;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            code = lead & 0x1fu;
            length = 2;
        } else if ((lead & 0xf0) == 0xe0) {
            code = lead & 0x0fu;
            length = 3;
        } else if ((lead & 0xf8) == 0xf0) {
            code = lead & 0x07u;
            length = 4;
        } else {
            ++i; // a stray continuation byte: not a character
            complete = false;
            continue;
        }
        bool valid = i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }
        if (!valid) {
            ++i;
            complete = false;
            continue;
        }
        i += length;
        // An overlong form is no character: read as one, "\xC0\xAC" would come through as a
        // comma, and a name would arrive as another than the one sent.
        static constexpr unsigned kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length]) {
            complete = false;
            continue;
        }
        if (code >= 0x20 && code < 0x7f && !isReserved(code)) {
            units.emplace_back(1, static_cast<char>(code));
        } else if (code <= 0xff) {
            // The sentence's own escape carries any ISO 8859-1 code, reserved and control ones too.
            units.push_back(hexEscape(code));
        } else {
            // Characters beyond ISO 8859-1 cannot be carried and are dropped.
            complete = false;
        }
    }
    if (lossless != nullptr) {
        *lossless = complete;
    }
    return units;
}

unsigned char SentenceBuilder::checksum(const std::string& body)
{
    unsigned char sum = 0;
    for (size_t i = 1; i < body.size() && body[i] != '*'; ++i) {
        sum ^= static_cast<unsigned char>(body[i]);
    }
    return sum;
}

std::string SentenceBuilder::finish() const
{
    if (!m_ok) {
        return {};
    }
    std::vector<Field> fields = m_fields;
    const auto assemble = [this, &fields] {
        std::string body = m_head;
        for (const Field& field : fields) {
            body += ',';
            if (field.text) {
                for (const std::string& unit : field.units) {
                    body += unit;
                }
            } else {
                body += field.value;
            }
        }
        return body;
    };
    std::string body = assemble();
    // "*hh" and CR LF follow the body.
    while (body.size() + 5 > kMaxLength) {
        auto last = std::find_if(fields.rbegin(), fields.rend(), [](const Field& f) { return f.text && !f.units.empty(); });
        if (last == fields.rend()) {
            return {};
        }
        last->units.pop_back();
        body = assemble();
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum(body));
    return body + tail;
}

} // namespace vlmcommon::nmea
