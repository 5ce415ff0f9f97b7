#pragma once

#include <string>
#include <vector>

#include "AisMessages.h"

namespace platform::ais {

// Writes messages as the air interface carries them, for scenarios and tests. Refuses (false,
// with the reason in `error`) a field that does not fit its width or a text with characters
// outside the six-bit set; nothing is cut to fit.
class AisEncoder {
public:
    // Payload characters per sentence: keeps a fragment within the 82 characters of a line.
    static constexpr int kMaxPayloadPerSentence = 60;

    static bool encodePayload(const AisMessage& message, std::string& payload, int& fillBits,
                              std::string* error = nullptr);

    // Complete sentences "!AIVDM,<n>,<i>,<seq>,<ch>,<payload>,<fill>*hh" (VDO with `ownShip`),
    // more than one when the payload needs it. `seqId` 0..9 is written only for multi-part
    // messages; `channel` is 'A' or 'B'.
    static bool encodeSentences(const AisMessage& message, std::vector<std::string>& out, char channel = 'A',
                                int seqId = 0, bool ownShip = false, std::string* error = nullptr);

    // "hh" of the characters between the framing character and '*'.
    static std::string checksum(const std::string& body);
};

} // namespace platform::ais
