#include <QTemporaryDir>

#include <ostream>

#include "LogbookRecordFixtures.h"
#include "logbook/LogbookStandIn.h"

namespace {

using ecs_test::kAll;

struct RangeCase {
    const char* name;
    uint64_t from;
    uint64_t to;
    uint64_t interval;
    bool answer;
    std::vector<uint64_t> times; // newest first
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c)
{
    return os << c.name;
}

// Stored at 1000, 1500, 2000, 2100, 3000 and 5000 ms.
const RangeCase kCases[] = {
    {"everything newest first", 0, kAll, 0, true, {5000, 3000, 2100, 2000, 1500, 1000}},
    {"bounds are inclusive", 1500, 3000, 0, true, {3000, 2100, 2000, 1500}},
    {"one instant", 2000, 2000, 0, true, {2000}},
    {"nothing in span", 6000, 7000, 0, true, {}},
    {"reversed span is refused", 3000, 1000, 0, false, {}},
    {"one per second", 0, kAll, 1000, true, {5000, 3000, 2000, 1000}},
    {"one per 2.5 s", 0, kAll, 2500, true, {5000, 2100}},
    {"interval wider than the span", 0, kAll, 100000, true, {5000}},
    {"thinning starts at the newest in the span", 0, 2999, 1000, true, {2100, 1000}},
};

class LogbookRangeTest : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override
    {
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
        // Stored out of order: the answer is ordered by time, not by insertion.
        for (uint64_t time : {2000, 1000, 5000, 1500, 3000, 2100}) {
            const bool actual = time % 1000 == 0;
            if (actual) {
                auto record = ecs_test::fullSettingsRecord<LogRecordSettingsActual>(time);
                ASSERT_TRUE(logbook->insertSettingsActualRecord(&record));
            } else {
                auto record = ecs_test::fullSettingsRecord<LogRecordSettingsChanged>(time);
                ASSERT_TRUE(logbook->insertSettingsChangedRecord(&record));
            }
            LogRecordTrack track;
            track.time = time;
            ASSERT_NE(logbook->seed(track), 0u);
        }
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

TEST_P(LogbookRangeTest, SelectsSpanNewestFirstThinnedToOnePerInterval)
{
    const RangeCase& c = GetParam();
    std::vector<LogRecordSettingsAll> settings;
    uint64_t count = 99;
    EXPECT_EQ(logbook->selectSettings(c.from, c.to, c.interval, 1, settings, count), c.answer);
    std::vector<uint64_t> times;
    for (const auto& record : settings) {
        times.push_back(record.time);
        EXPECT_EQ(record.type, record.time % 1000 == 0 ? LogRecordType::SettingsActual : LogRecordType::SettingsChanged);
    }
    EXPECT_EQ(times, c.times);
    EXPECT_EQ(count, c.times.size());

    // The other range reads share the same rule.
    std::vector<LogRecordTrack> tracks;
    EXPECT_EQ(logbook->selectTrack(c.from, c.to, c.interval, 1, tracks, count), c.answer);
    times.clear();
    for (const auto& record : tracks) {
        times.push_back(record.time);
    }
    EXPECT_EQ(times, c.times);
}

INSTANTIATE_TEST_SUITE_P(Spans, LogbookRangeTest, ::testing::ValuesIn(kCases));

TEST(LogbookRangeEdgeTest, EqualTimesComeNewestInsertedFirst)
{
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
    uint64_t firstId = 0;
    uint64_t secondId = 0;
    LogRecordEnc enc;
    enc.time = 1000;
    ASSERT_TRUE(logbook->insertEncRecord(enc, firstId));
    ASSERT_TRUE(logbook->insertEncRecord(enc, secondId));
    std::vector<LogRecordEnc> out;
    uint64_t count = 0;
    ASSERT_TRUE(logbook->selectEnc(0, kAll, 0, 1, out, count));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, secondId);
    // With an interval, two records of one instant are one.
    ASSERT_TRUE(logbook->selectEnc(0, kAll, 1, 1, out, count));
    EXPECT_EQ(out.size(), 1u);
}

TEST(LogbookRangeEdgeTest, TimeBeyondStorableRangeIsRefused)
{
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
    LogRecordEnc enc;
    enc.time = kAll;
    uint64_t id = 0;
    EXPECT_FALSE(logbook->insertEncRecord(enc, id));
    EXPECT_TRUE(logbook->records(LogRecordType::Enc).empty());
}

} // namespace
