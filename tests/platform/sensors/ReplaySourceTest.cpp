#include <gtest/gtest.h>

#include <string>

#include "sensors/NmeaLineParser.h"
#include "sensors/ReplaySource.h"

using platform::NmeaLineParser;
using platform::ReplaySource;

namespace {

std::string log(const char* file)
{
    return std::string(ECS_TESTDATA_DIR) + "/nmea/" + file;
}

TEST(ReplaySource, TimedByTheLogsOwnUtc)
{
    std::string error;
    auto replay = ReplaySource::open(log("plotter-ijsselmeer.log"), 10.0, 1.0, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_TRUE(replay->timedByLog());
    // The first time sentence is the GGA of 09:47:36; the last one in the capture is later.
    EXPECT_EQ(replay->dueMs(0), 0);
    const int64_t last = replay->dueMs(replay->lineCount() - 1);
    EXPECT_GT(last, 100000);
    for (size_t i = 1; i < replay->lineCount(); ++i) {
        ASSERT_GE(replay->dueMs(i), replay->dueMs(i - 1));
    }
    auto faster = ReplaySource::open(log("plotter-ijsselmeer.log"), 10.0, 4.0, &error);
    EXPECT_NEAR(static_cast<double>(faster->dueMs(faster->lineCount() - 1)), last / 4.0, 1.0);
}

TEST(ReplaySource, LogWithoutTimeIsPacedAtTheLineRate)
{
    std::string error;
    auto replay = ReplaySource::open(log("pypilot.log"), 10.0, 1.0, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_FALSE(replay->timedByLog());
    EXPECT_EQ(replay->dueMs(0), 0);
    EXPECT_EQ(replay->dueMs(1), 100);
    EXPECT_EQ(replay->dueMs(10), 1000);
    auto doubled = ReplaySource::open(log("pypilot.log"), 10.0, 2.0, &error);
    EXPECT_EQ(doubled->dueMs(10), 500);
}

TEST(ReplaySource, SpeedZeroIsAsFastAsPossible)
{
    auto replay = ReplaySource::open(log("ais-nmea.log"), 10.0, 0.0);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->dueMs(replay->lineCount() - 1), 0);
    size_t taken = 0;
    while (replay->nextDueMs() != ReplaySource::kNever) {
        EXPECT_FALSE(replay->takeLine().empty());
        ++taken;
    }
    EXPECT_EQ(taken, replay->lineCount());
}

TEST(ReplaySource, MidnightKeepsTheClockGoing)
{
    const std::string text = NmeaLineParser::frame('$', "GPZDA,235959,31,12,2025,00,00") + "\n" +
                             NmeaLineParser::frame('$', "GPZDA,000001,01,01,2026,00,00") + "\n";
    auto replay = ReplaySource::fromText(text, 10.0, 1.0);
    EXPECT_EQ(replay->dueMs(1), 2000);
}

TEST(ReplaySource, LineEndsOfEveryKind)
{
    auto replay = ReplaySource::fromText("$A1\r$A2\r\n$A3\n\n$A4", 10.0, 0.0);
    ASSERT_EQ(replay->lineCount(), 4u);
    EXPECT_EQ(replay->takeLine(), "$A1");
    EXPECT_EQ(replay->takeLine(), "$A2");
    EXPECT_EQ(replay->takeLine(), "$A3");
    EXPECT_EQ(replay->takeLine(), "$A4");
}

TEST(ReplaySource, MissingFileIsAnError)
{
    std::string error;
    EXPECT_FALSE(ReplaySource::open("/nonexistent/capture.log", 10.0, 1.0, &error));
    EXPECT_NE(error.find("/nonexistent/capture.log"), std::string::npos);
}

} // namespace
