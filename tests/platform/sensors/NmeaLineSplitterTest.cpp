#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sensors/NmeaLineSplitter.h"

using platform::NmeaLineSplitter;

namespace {

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class NmeaSplitting : public ::testing::TestWithParam<SplitCase> {};

// The lines of `bytes` fed in the given pieces, with the last one that had no line end.
std::vector<std::string> split(const std::string& bytes, const std::vector<size_t>& cuts)
{
    std::vector<std::string> lines;
    const auto take = [&lines](std::string_view line) { lines.emplace_back(line); };
    NmeaLineSplitter splitter;
    size_t from = 0;
    for (size_t cut : cuts) {
        splitter.feed(std::string_view(bytes).substr(from, cut - from), take);
        from = cut;
    }
    splitter.feed(std::string_view(bytes).substr(from), take);
    splitter.finish(take);
    return lines;
}

// However the stream is cut into chunks (whole, at any one place, byte by byte, with empty
// chunks between), the same lines come out.
TEST_P(NmeaSplitting, GivesTheSameLinesWhereverTheStreamIsCut)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(split(c.bytes, {}), c.lines) << "whole";
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        EXPECT_EQ(split(c.bytes, {cut, cut}), c.lines) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
        everyByte.push_back(cut);
    }
    EXPECT_EQ(split(c.bytes, everyByte), c.lines) << "byte by byte";
}

const std::string kLong(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, NmeaSplitting,
    ::testing::Values(
        SplitCase{"CrLf", "$GPGLL,1*00\r\n$GPGGA,2*00\r\n", {"$GPGLL,1*00", "$GPGGA,2*00"}},
        SplitCase{"LfOnly", "a\nb\n", {"a", "b"}},
        SplitCase{"BareCr", "a\rb\r", {"a", "b"}},
        SplitCase{"EmptyLinesBetween", "a\r\n\r\n\nb\r\r\n", {"a", "", "", "b", ""}},
        SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        SplitCase{"LastLineWithoutEnd", "a\r\nbc", {"a", "bc"}},
        SplitCase{"OnlyLineEnds", "\r\n\n\r", {"", "", ""}},
        SplitCase{"LongLineKeepsItsStart", "a\r\n" + kLong + "\r\nb", {"a", kLong.substr(0, 128), "b"}},
        SplitCase{"LongLastLine", kLong, {kLong.substr(0, 128)}},
        SplitCase{"Nothing", "", {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

} // namespace
