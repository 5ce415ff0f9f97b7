#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "AisMessages.h"
#include "SixBitReader.h"

namespace platform::ais {

// Checks one "!ccVDM"/"!ccVDO" sentence and joins the fragments of multi-part messages by
// channel and sequential id. A message whose fragments stop coming is given up after the
// timeout, measured on an injectable clock (milliseconds, any monotonic origin).
class AisAssembler {
public:
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kDefaultTimeoutMs = 5000;

    // A payload ready for decoding.
    struct Payload {
        SixBitReader bits;
        bool ownShip = false;  // VDO
        char channel = 0;      // 'A', 'B', '1', '2' or 0 when the sentence left it empty
    };

    explicit AisAssembler(Clock clock = {}, int64_t timeoutMs = kDefaultTimeoutMs);

    // Decoded: `out` holds a complete payload. Pending: a fragment was kept. Otherwise the
    // refusal; a refused fragment also drops the message it belonged to.
    AisOutcome push(std::string_view sentence, Payload& out);
    // Gives up the messages older than the timeout; the number given up.
    int expire();

    size_t pendingCount() const { return m_pending.size(); }
    // Messages given up so far (timed out, replaced, or broken by a refused fragment).
    uint64_t droppedCount() const { return m_dropped; }

private:
    struct Partial {
        int total = 0;
        int next = 0;
        bool ownShip = false;
        char channel = 0;
        int64_t startedMs = 0;
        std::string payload;
    };
    using Key = std::pair<char, char>; // channel, sequential id ('\0' when empty)

    int64_t now() const;

    Clock m_clock;
    int64_t m_timeoutMs;
    std::map<Key, Partial> m_pending;
    uint64_t m_dropped = 0;
};

} // namespace platform::ais
