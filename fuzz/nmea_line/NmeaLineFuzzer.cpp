#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sensors/NmeaLineParser.h"
#include "sensors/NmeaLineSplitter.h"
#include "sensors/SentenceConverter.h"

namespace {

// A broken promise of the parser is a finding, not only a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void line(std::string_view text)
{
    static platform::NmeaLine parsed;
    static platform::SentenceConverter::Records records;
    const platform::LineFault fault = platform::NmeaLineParser::parse(text, parsed);
    if (fault != platform::LineFault::None) {
        return;
    }
    check(parsed.text.size() + 2 <= platform::NmeaLineParser::kMaxSentenceLength);
    check(parsed.start == '$' || parsed.start == '!');
    check(!parsed.crcValid || parsed.crcPresent);
    for (size_t i = 0; i < parsed.fieldCount(); ++i) {
        check(static_cast<size_t>(parsed.spans[i].first) + parsed.spans[i].second <= parsed.text.size());
        check(parsed.field(i).find(',') == std::string_view::npos);
    }
    records.clear();
    const platform::LineFault converted = platform::SentenceConverter::convert(parsed, 0, records);
    check(converted == platform::LineFault::None ? !records.empty() : records.empty());
    for (const auto& record : records) {
        check(record->sentence == parsed.text);
        check(record->crcValid == parsed.crcValid);
        record->serialize();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::NmeaLineSplitter splitter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    splitter.feed(bytes, line);
    splitter.finish(line);
    return 0;
}
