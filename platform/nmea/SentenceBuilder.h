#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vlmcommon::nmea {

// Builds one IEC 61162-1 sentence field by field. Text fields are escaped and cut so that the
// sentence never carries a character that would end it, start another, or split a field, and
// never exceeds the 82 characters of the standard: when it would, the text fields are cut from
// the last one backwards.
class SentenceBuilder {
public:
    static constexpr size_t kMaxLength = 82; // start character to LF

    // address: "$" or "!" and a talker of two capitals or digits; formatter: three capitals.
    SentenceBuilder(const std::string& address, const std::string& formatter);

    void addField(std::string value);                   // numbers and null fields, as given
    void addText(const std::string& utf8, size_t limit); // at most `limit` characters of the text
    void addInt(long long value, long long low, long long high);
    void addFixed(double value, int decimals, double low, double high);

    // False when the address or the formatter is invalid.
    bool ok() const { return m_ok; }
    // The sentence with "*hh" and CR LF; empty when !ok() or when even without text it is too long.
    std::string finish() const;

    // XOR of the characters between the start character and '*'.
    static unsigned char checksum(const std::string& body);
    // A text as escaped units: one entry per character of the text that can be sent. `lossless`,
    // when given, tells whether every character of the text could be.
    static std::vector<std::string> escapedUnits(const std::string& utf8, bool* lossless = nullptr);

private:
    struct Field {
        bool text = false;
        std::string value;                // not text
        std::vector<std::string> units;   // text
    };

    std::string m_head;
    std::vector<Field> m_fields;
    bool m_ok = true;
};

} // namespace vlmcommon::nmea
