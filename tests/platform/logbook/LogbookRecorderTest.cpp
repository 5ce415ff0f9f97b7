#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "logbook/LogbookRecorder.h"
#include "logbook/LogbookStandIn.h"
#include "sensors/SensorRecords.h"

using platform::LogbookRecorder;
using platform::LogbookStandIn;
namespace sd = velmora::sensors;

namespace {

constexpr int64_t kRecordT0 = 1700000000000; // a whole second

sd::SensorDataEvent sensorDatum(std::shared_ptr<sd::SensorData> data, int64_t atMs, const std::string& sentence)
{
    data->sentence = sentence;
    sd::SensorDataEvent event;
    event.dataType = data->dataType();
    event.data = std::move(data);
    event.sensorId = "gnss-1";
    event.timestamp = atMs;
    return event;
}

std::shared_ptr<sd::GnssLatLon> gnssPosition(double lat, double lon, int mode)
{
    auto data = std::make_shared<sd::GnssLatLon>();
    data->lat = lat;
    data->lon = lon;
    data->modeIndicator = mode;
    return data;
}

class LogbookRecorderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<LogbookStandIn> logbook = std::make_shared<LogbookStandIn>(dir.path());
    LogbookRecorder recorder{logbook};
};

TEST_F(LogbookRecorderTest, TrackRecordOncePerSecondFromTheLatestDataAndEverySentence)
{
    auto motion = std::make_shared<sd::GnssCogSog>();
    motion->cog = 45.0f;
    motion->sog = 9.72f; // knots
    motion->valid = true;
    recorder.onSensorDatum(sensorDatum(motion, kRecordT0 + 100, "$GPVTG,45.0,T,,M,9.72,N,,K,A*00"));
    recorder.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'A'), kRecordT0 + 300, "$GPGLL,5430.00,N,01015.00,E,,A,A*00"));
    recorder.onSensorDatum(sensorDatum(gnssPosition(54.6, 10.35, 'D'), kRecordT0 + 1200, "$GPGLL,5436.00,N,01021.00,E,,A,D*00"));

    recorder.flush();
    const auto tracks = logbook->records(LogRecordType::Track);
    ASSERT_EQ(tracks.size(), 2u);
    const auto& first = static_cast<const LogRecordTrack&>(*tracks[0]);
    const auto& second = static_cast<const LogRecordTrack&>(*tracks[1]);
    EXPECT_EQ(first.time, static_cast<uint64_t>(kRecordT0));
    // The first record of a second is written when the second's first datum arrives.
    EXPECT_FALSE(first.lat.has_value());
    ASSERT_TRUE(first.sog.has_value());
    EXPECT_NEAR(*first.sog, 5.0, 1e-6);
    EXPECT_EQ(second.time, static_cast<uint64_t>(kRecordT0 + 1000));
    ASSERT_TRUE(second.lat.has_value() && second.lon.has_value());
    EXPECT_DOUBLE_EQ(*second.lat, 54.6);
    EXPECT_DOUBLE_EQ(*second.lon, 10.35);
    EXPECT_EQ(second.navMode.value_or(0), 'D');
    EXPECT_NEAR(second.cog.value_or(0), 45.0, 1e-6);

    const auto sentences = logbook->records(LogRecordType::RawSensorData);
    ASSERT_EQ(sentences.size(), 3u);
    const auto& raw = static_cast<const LogRecordRawSensorData&>(*sentences[2]);
    EXPECT_EQ(raw.content, "$GPGLL,5436.00,N,01021.00,E,,A,D*00");
    EXPECT_EQ(raw.dataType, sd::datatype::GnssLatLon);
    EXPECT_EQ(raw.time, static_cast<uint64_t>(kRecordT0 + 1200));
    EXPECT_EQ(recorder.trackRecords(), 2u);
    EXPECT_EQ(recorder.sentenceRecords(), 3u);
}

TEST_F(LogbookRecorderTest, LostFixIsRecordedWithoutPosition)
{
    recorder.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'A'), kRecordT0, "a"));
    recorder.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'V'), kRecordT0 + 1000, "b"));
    recorder.flush();
    const auto tracks = logbook->records(LogRecordType::Track);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(static_cast<const LogRecordTrack&>(*tracks[0]).lat.has_value());
    EXPECT_FALSE(static_cast<const LogRecordTrack&>(*tracks[1]).lat.has_value());
}

TEST_F(LogbookRecorderTest, RecordsNothingOnceTheLogbookIsGone)
{
    logbook.reset();
    recorder.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'A'), kRecordT0, "a"));
    EXPECT_EQ(recorder.trackRecords(), 0u);
    EXPECT_EQ(recorder.sentenceRecords(), 0u);
}

// A flood of sentences is written in batches by the recorder's writer, and what still waits at
// the end is written by the destructor: nothing is lost.
TEST_F(LogbookRecorderTest, SentencesAreWrittenInBatchesWithoutAFlushAndNoneIsLostAtTheEnd)
{
    constexpr int kSentences = 1234;
    for (int i = 0; i < kSentences; ++i) {
        recorder.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'A'), kRecordT0 + i, "$GPGLL," + std::to_string(i)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorder.sentenceRecords() < static_cast<uint64_t>(kSentences) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(recorder.sentenceRecords(), static_cast<uint64_t>(kSentences));
    EXPECT_EQ(logbook->records(LogRecordType::RawSensorData).size(), static_cast<size_t>(kSentences));

    {
        LogbookRecorder last{logbook};
        last.onSensorDatum(sensorDatum(gnssPosition(54.5, 10.25, 'A'), kRecordT0 + 5000, "$GPGLL,last"));
    }
    const auto sentences = logbook->records(LogRecordType::RawSensorData);
    ASSERT_EQ(sentences.size(), static_cast<size_t>(kSentences + 1));
    const auto* lastSentence = dynamic_cast<const LogRecordRawSensorData*>(sentences.back().get());
    ASSERT_NE(lastSentence, nullptr);
    EXPECT_EQ(lastSentence->content, "$GPGLL,last");
}

} // namespace
