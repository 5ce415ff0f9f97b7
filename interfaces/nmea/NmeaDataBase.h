#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vlmcommon::nmea {

// One sentence record of the NMEA sentence library. Every record default-constructs to valid
// values; serialize() gives the complete text ready to write: the fields, "*hh" with the XOR
// checksum and CR LF after each sentence, several sentences joined when the record needs them.
struct NmeaDataBase {
    virtual ~NmeaDataBase() = default;
    // Start character and talker: "$EC", "!EC".
    std::string address;
    // Empty when the record cannot be written (an address that is not a start character and a
    // talker, or a text that the sentence cannot carry).
    virtual std::string serialize() const = 0;
};

// The fields of one sentence, the address first, when its start character, its checksum and
// its characters are valid; a trailing CR LF is allowed. Escapes are left in the fields.
std::optional<std::vector<std::string>> parseFields(const std::string& sentence);

} // namespace vlmcommon::nmea
