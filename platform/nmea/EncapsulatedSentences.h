#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlmcommon::nmea {

// The multi-sentence form of ABM and BBM: total, sentence number and sequential id, the fields
// of the record, then the six-bit payload cut into parts that keep every sentence within 82
// characters, each with its fill bits (0 but in the last).
class EncapsulatedSentences {
public:
    // Text characters a message id can carry (its payload bits over six).
    static size_t textLimit(int messageId);

    // The sentences joined; empty when the text holds a character outside six-bit ASCII, the
    // address or the fields are invalid, or the message needs more than nine sentences.
    static std::string build(const std::string& address, const std::string& formatter, uint8_t sequentialId,
                             const std::vector<std::string>& fields, int messageId, const std::string& text);
};

} // namespace vlmcommon::nmea
