#include "nmea/NmeaDataBase.h"

#include <cctype>
#include <cstdlib>

#include "SentenceBuilder.h"

namespace vlmcommon::nmea {

std::optional<std::vector<std::string>> parseFields(const std::string& sentence)
{
    std::string text = sentence;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
        text.resize(text.size() - 2);
    }
    if (text.size() < 4 || (text[0] != '$' && text[0] != '!')) {
        return std::nullopt;
    }
    const size_t star = text.find('*');
    if (star == std::string::npos || star + 3 != text.size()) {
        return std::nullopt;
    }
    for (size_t i = 1; i < star; ++i) {
        const char c = text[i];
        if (c < 0x20 || c > 0x7e || c == '$' || c == '!' || c == '*') {
            return std::nullopt;
        }
    }
    // Two hex digits and nothing else: strtoul alone would also take " 5", "+5" or "\v5".
    const std::string hex = text.substr(star + 1);
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
        return std::nullopt;
    }
    if (std::strtoul(hex.c_str(), nullptr, 16) != SentenceBuilder::checksum(text)) {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos || comma > star) {
            fields.push_back(text.substr(start, star - start));
            break;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

} // namespace vlmcommon::nmea
