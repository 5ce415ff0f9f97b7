/*
 * Checks that a pool hands used sensor records and event payloads out again as blank ones. An
 * object goes in through keep and comes back through takeRecord or takeDatum; the tests compare
 * raw addresses to prove the memory is the same and fields to prove the contents are not. An
 * object with another owner is refused, and the pool reached through local() belongs to the
 * calling thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "sensors/SensorDataPool.h"
#include "sensors/SensorRecords.h"

namespace {

namespace sd = velmora::sensors;
using platform::SensorDataPool;

// The reuse test compares fields with a default record, so a field left at its default here would
// pass even if the pool forgot to reset it. Set new record fields here as well.
std::shared_ptr<sd::GnssLatLon> filledFix()
{
    auto fix = std::make_shared<sd::GnssLatLon>();
    fix->sentence = "$GPGGA,100000,5230.000,N,00500.000,E,1,08,1.1,1.0,M,0.0,M,,*6A";
    fix->talker = "GP";
    fix->formatter = "GGA";
    fix->crcPresent = true;
    fix->crcValid = true;
    fix->properties[0] = std::string("EI0001");
    fix->receivedMs = 42;
    fix->modeChar = 'A';
    fix->lat = 52.5;
    fix->lon = 5.0;
    fix->offsetX = 3.0f;
    fix->deltaLat = 0.1;
    fix->modeIndicator = 'A';
    fix->navStatus = 'S';
    fix->highAccuracyRequired = true;
    return fix;
}

TEST(SensorDataPoolTest, AKeptRecordIsMadeAgainAsANewOneWithTheMemoryOfItsSentence)
{
    SensorDataPool pool;
    auto fix = filledFix();
    const sd::GnssLatLon* kept = fix.get();
    // Taken before the move and only compared later, never read through.
    const char* sentenceMemory = fix->sentence.data();
    pool.keep(std::move(fix));
    ASSERT_EQ(pool.keptRecords(), 1u);
    const auto again = pool.takeRecord<sd::GnssLatLon>();
    ASSERT_EQ(again.get(), kept);
    const sd::GnssLatLon blank;
    EXPECT_TRUE(again->sentence.empty());
    EXPECT_TRUE(again->talker.empty());
    EXPECT_TRUE(again->formatter.empty());
    EXPECT_TRUE(again->properties.empty());
    EXPECT_FALSE(again->crcPresent);
    EXPECT_FALSE(again->crcValid);
    EXPECT_EQ(again->receivedMs, blank.receivedMs);
    EXPECT_EQ(again->modeChar, blank.modeChar);
    EXPECT_EQ(again->lat, blank.lat);
    EXPECT_EQ(again->lon, blank.lon);
    EXPECT_EQ(again->offsetX, blank.offsetX);
    EXPECT_EQ(again->deltaLat, blank.deltaLat);
    EXPECT_EQ(again->modeIndicator, blank.modeIndicator);
    EXPECT_EQ(again->navStatus, blank.navStatus);
    EXPECT_EQ(again->highAccuracyRequired, blank.highAccuracyRequired);
    // At 43 characters this fits the buffer that held the 62 of the first sentence, so an
    // unchanged address shows that blanking kept the string's capacity.
    again->sentence = "$GPGLL,5230.000,N,00500.000,E,100000,A,A*5C";
    EXPECT_EQ(again->sentence.data(), sentenceMemory);
}

TEST(SensorDataPoolTest, ARecordIsMadeAgainAsItsOwnTypeOnly)
{
    SensorDataPool pool;
    pool.keep(filledFix());
    const auto dop = pool.takeRecord<sd::GnssHdop>();
    EXPECT_EQ(pool.keptRecords(), 1u);
    EXPECT_EQ(dop->sentence, "");
}

TEST(SensorDataPoolTest, WhatIsHeldElsewhereIsNotKept)
{
    SensorDataPool pool;
    auto fix = filledFix();
    // The second owner must still see its own values after keep, hence the check of 52.5 below; a
    // pooled record would be blanked under it.
    const std::shared_ptr<sd::GnssLatLon> holder = fix;
    pool.keep(std::move(fix));
    EXPECT_EQ(pool.keptRecords(), 0u);
    EXPECT_NE(pool.takeRecord<sd::GnssLatLon>().get(), holder.get());
    EXPECT_EQ(holder->lat, 52.5);

    sd::SensorDataEvent* event = nullptr;
    auto payload = pool.takeDatum(event);
    const auto payloadHolder = payload;
    pool.keep(std::move(payload));
    EXPECT_EQ(pool.keptPayloads(), 0u);
    // A payload of another kind of event is never kept.
    pool.keep(std::make_shared<const std::any>(sd::SwitchSensor{}));
    EXPECT_EQ(pool.keptPayloads(), 0u);
}

TEST(SensorDataPoolTest, AKeptPayloadComesBackBlankWithItsRecordKeptApart)
{
    SensorDataPool pool;
    sd::SensorDataEvent* event = nullptr;
    auto payload = pool.takeDatum(event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->data, nullptr);
    event->data = filledFix();
    event->sensorId = "GPS1";
    event->fromMaster = true;
    event->dataType = 0;
    const sd::SensorData* record = event->data.get();
    const std::any* kept = payload.get();
    // Keeping a payload splits it: the record in its event is pooled on its own, so one call
    // raises both counts, and the record can be taken without the payload.
    pool.keep(std::move(payload));
    EXPECT_EQ(pool.keptPayloads(), 1u);
    EXPECT_EQ(pool.keptRecords(), 1u);
    sd::SensorDataEvent* again = nullptr;
    const auto back = pool.takeDatum(again);
    EXPECT_EQ(back.get(), kept);
    EXPECT_EQ(again->data, nullptr);
    EXPECT_TRUE(again->sensorId.empty());
    EXPECT_FALSE(again->fromMaster);
    EXPECT_EQ(again->dataType, sd::SensorDataEvent().dataType);
    EXPECT_EQ(pool.takeRecord<sd::GnssLatLon>().get(), record);
}

TEST(SensorDataPoolTest, KeepsNoMoreThanItsBoundOfAType)
{
    SensorDataPool pool;
    // The ten beyond the bound are let go, so the count stops at kKeptPerType.
    for (size_t i = 0; i < SensorDataPool::kKeptPerType + 10; ++i) {
        pool.keep(std::make_shared<sd::GnssHdop>());
    }
    EXPECT_EQ(pool.keptRecords(), SensorDataPool::kKeptPerType);
}

TEST(SensorDataPoolTest, EachThreadHasItsOwn)
{
    SensorDataPool::local().keep(std::make_shared<sd::GnssHdop>());
    const size_t here = SensorDataPool::local().keptRecords();
    // Starts at 1 so that the 0 expected below can only have come from the other thread.
    size_t there = 1;
    std::thread other([&] { there = SensorDataPool::local().keptRecords(); });
    other.join();
    EXPECT_GE(here, 1u);
    EXPECT_EQ(there, 0u);
}

} // namespace
