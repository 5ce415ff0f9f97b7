#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "logbook/LogbookDaySeeder.h"
#include "logbook/LogbookStandIn.h"

using platform::LogbookDaySeeder;

namespace {

TEST(LogbookDaySeederTest, WritesEveryKindAtItsRateAndTheRangeReadsFindIt)
{
    QTemporaryDir dir;
    platform::LogbookStandIn logbook(dir.path());
    LogbookDaySeeder::Options options;
    options.dayStartMs = 1709769600000; // 7 March 2024 00:00 UTC
    options.seconds = 3600;
    options.sentencesPerSecond = 3;
    options.alertEveryS = 600;
    options.settingsEveryS = 1200;
    LogbookDaySeeder::Counts counts;
    ASSERT_TRUE(LogbookDaySeeder::seedDay(logbook, options, counts));
    EXPECT_EQ(counts.track, 3600u);
    EXPECT_EQ(counts.sentences, 3u * 3600u);
    EXPECT_EQ(counts.alerts, 6u);
    EXPECT_EQ(counts.settings, 3u);
    EXPECT_EQ(logbook.records(LogRecordType::Track).size(), 3600u);
    EXPECT_EQ(logbook.records(LogRecordType::RawSensorData).size(), 3u * 3600u);
    const auto settings = logbook.records(LogRecordType::SettingsActual);
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.front()->type, LogRecordType::SettingsActual);

    std::vector<LogRecordTrack> track;
    uint64_t count = 0;
    ASSERT_TRUE(logbook.selectTrack(options.dayStartMs, options.dayStartMs + 599999, 0, 1, track, count));
    EXPECT_EQ(track.size(), 600u);
}

} // namespace
