#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "AisAssembler.h"
#include "AisMessages.h"
#include "SixBitReader.h"

namespace platform::ais {

// Turns sentences into messages of types 1, 2, 3, 5, 18, 19 and 24 and counts what became of
// every sentence. Not thread-safe: one decoder per stream, guarded by its owner.
class AisDecoder {
public:
    struct Decoded {
        AisMessage message;
        bool ownShip = false; // from a VDO sentence
        char channel = 0;
    };

    explicit AisDecoder(AisAssembler::Clock clock = {}, int64_t timeoutMs = AisAssembler::kDefaultTimeoutMs);

    // Decoded: `out` holds the message. Pending: a fragment of a multi-part message was kept.
    // Anything else is the refusal.
    AisOutcome push(std::string_view sentence, Decoded& out);

    // The message in an assembled payload: Decoded, TooShort or Unsupported.
    static AisOutcome decode(const SixBitReader& bits, AisMessage& out);
    // The same from an armoured payload (BadPayload, BadFillBits as well).
    static AisOutcome decodePayload(std::string_view armoured, int fillBits, AisMessage& out);

    // Sentences per outcome; IncompleteDropped counts messages given up.
    uint64_t count(AisOutcome outcome) const;
    void resetCounts();
    AisAssembler& assembler() { return m_assembler; }

private:
    AisAssembler m_assembler;
    AisAssembler::Payload m_payload;
    std::array<uint64_t, static_cast<size_t>(AisOutcome::Count)> m_counts{};
};

} // namespace platform::ais
