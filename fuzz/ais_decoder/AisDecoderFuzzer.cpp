#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ais/AisDecoder.h"
#include "ais/AisEncoder.h"

using namespace platform::ais;

namespace {

// Whatever decodes must encode again and decode to the same message: the decoder never makes
// a value its own encoder would refuse, and no field is lost between the two.
void checkRoundTrip(const AisMessage& message)
{
    std::vector<std::string> lines;
    std::string error;
    if (!AisEncoder::encodeSentences(message, lines, 'A', 0, false, &error)) {
        std::abort();
    }
    AisDecoder decoder([] { return int64_t(0); });
    AisDecoder::Decoded again;
    AisOutcome outcome = AisOutcome::Pending;
    for (const auto& line : lines) {
        outcome = decoder.push(line, again);
    }
    if (outcome != AisOutcome::Decoded || !(again.message == message)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The clock moves by a second a line, so that some fragments time out.
    int64_t now = 0;
    AisDecoder decoder([&now] { return now; }, 2500);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        AisDecoder::Decoded decoded;
        if (decoder.push(input.substr(start, end - start), decoded) == AisOutcome::Decoded) {
            checkRoundTrip(decoded.message);
        }
        now += 1000;
        start = end + 1;
    }
    // The bytes as a bare payload too, with the fill bits taken from the length.
    AisMessage message;
    if (AisDecoder::decodePayload(input, static_cast<int>(size % 6), message) == AisOutcome::Decoded) {
        checkRoundTrip(message);
    }
    return 0;
}
