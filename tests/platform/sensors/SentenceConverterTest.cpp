#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sensors/NmeaLineParser.h"
#include "sensors/SentenceConverter.h"

using platform::LineFault;
using platform::NmeaLine;
using platform::NmeaLineParser;
using platform::SentenceConverter;
namespace sd = velmora::sensors;

namespace {

SentenceConverter::Records convert(const std::string& text, LineFault* fault = nullptr)
{
    NmeaLine line;
    SentenceConverter::Records records;
    EXPECT_EQ(NmeaLineParser::parse(text, line), LineFault::None) << text;
    const LineFault result = SentenceConverter::convert(line, 1234, records);
    if (fault != nullptr) {
        *fault = result;
    } else {
        EXPECT_EQ(result, LineFault::None) << text;
    }
    return records;
}

std::vector<int> dataTypes(const SentenceConverter::Records& records)
{
    std::vector<int> types;
    for (const auto& r : records) {
        types.push_back(r->dataType());
    }
    return types;
}

template <class T>
const T& as(const SentenceConverter::Records& records, size_t i)
{
    const T* record = dynamic_cast<const T*>(records.at(i).get());
    if (record == nullptr) {
        throw std::runtime_error("record of another class");
    }
    return *record;
}

struct TypeCase {
    const char* sentence;
    std::vector<int> dataTypes;
};

class SentenceDataTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SentenceDataTypes, GiveTheirRecords)
{
    const auto records = convert(GetParam().sentence);
    EXPECT_EQ(dataTypes(records), GetParam().dataTypes) << GetParam().sentence;
    for (const auto& r : records) {
        EXPECT_EQ(r->sentence, GetParam().sentence);
        EXPECT_TRUE(r->crcPresent);
        EXPECT_TRUE(r->crcValid);
        EXPECT_EQ(r->receivedMs, 1234);
        EXPECT_FALSE(r->talker.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formatters, SentenceDataTypes,
    ::testing::Values(
        TypeCase{"$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,*7B", {0, 4}},
        TypeCase{"$GPGLL,5250.53669,N,00542.34920,E,213950.00,A,A*67", {0}},
        TypeCase{"$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F", {0, 3, 1}},
        TypeCase{"$GPVTG,230.5,T,229.1,M,5.6,N,10.4,K,A*19", {3}},
        TypeCase{"$GPGSA,A,3,11,32,14,28,22,03,10,08,17,,,,2.02,1.03,1.74*00", {4}},
        TypeCase{"$GPZDA,094737,20,08,2018,-01,00*6B", {1}},
        TypeCase{"$SDHDG,229.8,,,1.3,E*36", {7}},
        TypeCase{"$APHDM,218.634,M*39", {7}},
        TypeCase{"$SDDPT,5.3,0.4,*79", {10}},
        TypeCase{"$SDVHW,231.3,T,229.9,M,6.6,N,12.3,K*71", {20}},
        TypeCase{"$APROT,0.013,A*35", {21}},
        TypeCase{"$WIMWV,57.5,R,13.0,N,A*26", {30}},
        TypeCase{"!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29", {9}}));

TEST(SentenceConverter, MadeUpSentencesOfTheOtherFormatters)
{
    struct Case {
        std::string body;
        int dataType;
    };
    const Case cases[] = {
        {"GPGST,094737,2.5,1.0,0.5,30.0,0.8,0.6,1.2", 5},
        {"GPDTM,W72,,0.12,N,0.34,W,1.5,W84", 2},
        {"HEHDT,123.4,T", 7},
        {"HETHS,123.4,A", 7},
        {"SDDBT,17.4,f,5.3,M,2.9,F", 10},
        {"SDMTW,12.5,C", 12},
        {"VMVBW,6.1,0.1,A,6.3,0.2,A", 20},
        {"RATTM,01,1.5,45.0,T,10.0,90.0,T,0.5,10.0,N,TGT01,T,,094737,A", 14},
        {"RATTD,01,2,1,ABCDEF,0", 15},
        {"RATLB,1,TGT01", 16},
        {"RATLL,01,5251.0093,N,00518.8170,E,TGT01,094737,T,", 17},
    };
    for (const Case& c : cases) {
        const auto records = convert(NmeaLineParser::frame('$', c.body));
        ASSERT_EQ(records.size(), 1u) << c.body;
        EXPECT_EQ(records[0]->dataType(), c.dataType) << c.body;
    }
    const auto own = convert(NmeaLineParser::frame('!', "AIVDO,1,1,,A,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->dataType(), 8);
}

TEST(SentenceConverter, PositionAndMotionFields)
{
    const auto rmc = convert("$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F");
    const auto& position = as<sd::GnssLatLon>(rmc, 0);
    EXPECT_NEAR(position.lat, 52.0 + 51.0093 / 60.0, 1e-9);
    EXPECT_NEAR(position.lon, 5.0 + 18.8170 / 60.0, 1e-9);
    EXPECT_EQ(position.modeIndicator, 'A');
    const auto& motion = as<sd::GnssCogSog>(rmc, 1);
    EXPECT_FLOAT_EQ(motion.sog, 5.6f);
    EXPECT_FLOAT_EQ(motion.cog, 230.5f);
    EXPECT_TRUE(motion.valid);
    // 2018-08-20 09:47:37 UTC
    EXPECT_EQ(as<sd::GnssDatetime>(rmc, 2).utcMs, 1534758457000LL);

    const auto south = convert(NmeaLineParser::frame('$', "GPGLL,3351.2500,S,15112.5000,W,120000,A,D"));
    EXPECT_NEAR(as<sd::GnssLatLon>(south, 0).lat, -(33.0 + 51.25 / 60.0), 1e-9);
    EXPECT_NEAR(as<sd::GnssLatLon>(south, 0).lon, -(151.0 + 12.5 / 60.0), 1e-9);
    EXPECT_EQ(as<sd::GnssLatLon>(south, 0).modeIndicator, 'D');
}

TEST(SentenceConverter, ModeLetters)
{
    struct Case {
        std::string body;
        int mode;
    };
    const Case cases[] = {
        {"GPGGA,094736,5251.0094,N,00518.8172,E,0,00,,,M,,M,,", 'N'},
        {"GPGGA,094736,5251.0094,N,00518.8172,E,2,12,0.60,-4,M,46.8,M,,", 'D'},
        {"GPGGA,094736,5251.0094,N,00518.8172,E,6,12,0.60,-4,M,46.8,M,,", 'E'},
        {"GPGLL,5251.0093,N,00518.8170,E,094736,V,N", 'V'},
        {"GPRMC,094737,V,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,N", 'V'},
        {"GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,E", 'E'},
    };
    for (const Case& c : cases) {
        const auto records = convert(NmeaLineParser::frame('$', c.body));
        ASSERT_FALSE(records.empty()) << c.body;
        EXPECT_EQ(as<sd::GnssLatLon>(records, 0).modeIndicator, c.mode) << c.body;
    }
}

TEST(SentenceConverter, GgaHdopAndGsaHdop)
{
    const auto gga = convert("$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,*7B");
    EXPECT_FLOAT_EQ(as<sd::GnssHdop>(gga, 1).hdop, 1.03f);
    const auto gsa = convert("$GPGSA,A,3,11,32,14,28,22,03,10,08,17,,,,2.02,1.03,1.74*00");
    EXPECT_FLOAT_EQ(as<sd::GnssHdop>(gsa, 0).hdop, 1.03f);
}

TEST(SentenceConverter, HeadingsTrueAndMagnetic)
{
    const auto hdg = convert("$SDHDG,229.8,,,1.3,E*36");
    EXPECT_DOUBLE_EQ(as<sd::CompassHeading>(hdg, 0).heading, 229.8);
    EXPECT_TRUE(as<sd::CompassHeading>(hdg, 0).isMagnetic);
    EXPECT_EQ(as<sd::CompassHeading>(hdg, 0).type(), sd::Heading);
    const auto hdm = convert("$APHDM,218.634,M*39");
    EXPECT_TRUE(as<sd::CompassHeading>(hdm, 0).isMagnetic);
    const auto hdt = convert(NmeaLineParser::frame('$', "HEHDT,123.4,T"));
    EXPECT_FALSE(as<sd::CompassHeading>(hdt, 0).isMagnetic);
    const auto ths = convert(NmeaLineParser::frame('$', "HETHS,123.4,V"));
    EXPECT_EQ(as<sd::CompassHeading>(ths, 0).modeIndicator, 'V');
    EXPECT_FALSE(as<sd::CompassHeading>(ths, 0).isValid());
}

TEST(SentenceConverter, DepthSpeedTurnAndWind)
{
    const auto dpt = convert("$SDDPT,5.3,0.4,*79");
    EXPECT_EQ(as<sd::EchoDepth>(dpt, 0).kind, 1);
    EXPECT_DOUBLE_EQ(as<sd::EchoDepth>(dpt, 0).dptDepth, 5.3);
    EXPECT_DOUBLE_EQ(as<sd::EchoDepth>(dpt, 0).dptOffset, 0.4);
    const auto dbt = convert(NmeaLineParser::frame('$', "SDDBT,17.4,f,5.3,M,2.9,F"));
    EXPECT_EQ(as<sd::EchoDepth>(dbt, 0).kind, 2);
    EXPECT_DOUBLE_EQ(as<sd::EchoDepth>(dbt, 0).dbtMetres, 5.3);
    const auto vhw = convert("$SDVHW,231.3,T,229.9,M,6.6,N,12.3,K*71");
    EXPECT_DOUBLE_EQ(as<sd::SpeedTroughWater>(vhw, 0).speed, 6.6);
    EXPECT_DOUBLE_EQ(as<sd::SpeedTroughWater>(vhw, 0).course, 231.3);
    const auto rot = convert("$APROT,-0.007,A*1D");
    EXPECT_DOUBLE_EQ(as<sd::RateOfTurn>(rot, 0).rot, -0.007);
    EXPECT_EQ(as<sd::RateOfTurn>(rot, 0).type(), sd::Heading);
    const auto mwv = convert("$WIMWV,57.5,R,13.0,N,A*26");
    EXPECT_FLOAT_EQ(as<sd::AnemometerData>(mwv, 0).angle, 57.5f);
    EXPECT_EQ(as<sd::AnemometerData>(mwv, 0).windType, 2);
    EXPECT_EQ(as<sd::AnemometerData>(mwv, 0).speedUnit, 2);
}

TEST(SentenceConverter, WindKindsFromTheirSentences)
{
    struct Case {
        const char* body;
        int windType;
        int speedUnit;
        float angle;
        float speed;
    };
    // MWV T is the theoretical wind, off the bow; MWD the true wind over the ground, in knots.
    const Case cases[] = {{"WIMWV,57.5,R,13.0,N,A", 2, 2, 57.5f, 13.0f},
                          {"WIMWV,96.6,T,11.2,N,A", 3, 2, 96.6f, 11.2f},
                          {"WIMWV,96.6,T,6.1,M,A", 3, 0, 96.6f, 6.1f},
                          {"WIMWV,96.6,R,20.5,K,A", 2, 1, 96.6f, 20.5f},
                          {"WIMWD,214.5,T,212.3,M,11.4,N,5.9,M", 0, 2, 214.5f, 11.4f}};
    for (const Case& c : cases) {
        const auto records = convert(NmeaLineParser::frame('$', c.body));
        ASSERT_EQ(records.size(), 1u) << c.body;
        const auto& wind = as<sd::AnemometerData>(records, 0);
        EXPECT_EQ(wind.windType, c.windType) << c.body;
        EXPECT_EQ(wind.speedUnit, c.speedUnit) << c.body;
        EXPECT_FLOAT_EQ(wind.angle, c.angle) << c.body;
        EXPECT_FLOAT_EQ(wind.speed, c.speed) << c.body;
        EXPECT_EQ(wind.type(), sd::Weather);
    }
    for (const char* refused : {"WIMWD,214.5,T,212.3,M,,N,5.9,M", "WIMWD,214.5,T,212.3", "WIMWD,2x4,T,212.3,M,11.4,N,5.9,M"}) {
        LineFault fault = LineFault::None;
        EXPECT_TRUE(convert(NmeaLineParser::frame('$', refused), &fault).empty()) << refused;
        EXPECT_NE(fault, LineFault::None) << refused;
    }
}

TEST(SentenceConverter, FailedChecksumIsStillConvertedAndMarked)
{
    const auto records = convert("$SDHDG,229.8,,,1.3,E*00");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0]->crcPresent);
    EXPECT_FALSE(records[0]->crcValid);
}

TEST(SentenceConverter, RefusalsByReason)
{
    struct Case {
        std::string body;
        LineFault fault;
    };
    const Case cases[] = {
        {"GPGGA,,,,,,,,,,,,,,", LineFault::EmptyFields},
        {"SDMTW,,C", LineFault::EmptyFields},
        {"GPGGA,094736,5251.0094,N", LineFault::MissingFields},
        {"GPRMC,094737,A,5251.0093", LineFault::MissingFields},
        {"GPGGA,094736,52x1.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,", LineFault::BadValue},
        {"GPGGA,094736,5271.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,", LineFault::OutOfRange},
        {"GPGGA,094736,9100.0000,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,", LineFault::OutOfRange},
        {"GPGGA,094736,5251.0094,X,00518.8172,E,1,12,0.60,-4,M,46.8,M,,", LineFault::BadValue},
        {"GPZDA,256199,20,08,2018,-01,00", LineFault::BadValue},
        {"GPZDA,094802,20,08,2018,-0888888888888888888888,00", LineFault::OutOfRange},
        {"GPZDA,094802,20,08,99999999,00,00", LineFault::OutOfRange},
        {"GPZDA,094802,20,08,2018,14,00", LineFault::OutOfRange},
        {"GPGSA,A,3,11,32,14,28,22,03,10,08,17,,,,2.02,1e300,1.74", LineFault::OutOfRange},
        {"HEHDT,400.0,T", LineFault::OutOfRange},
        {"HEHDT,nan,T", LineFault::BadValue},
        {"WIMWV,57.5,R,13.0,N,V", LineFault::BadValue},
        {"GPGSV,3,1,12,07,10,333,39", LineFault::Unhandled},
        {"SDVLW,,N,545.6,N,1109.4,N,393.6,N", LineFault::Unhandled},
        {"IIXDR,C,,C,AIRTEMP", LineFault::Unhandled},
        {"GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V", LineFault::Unhandled},
        {"GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M", LineFault::Unhandled},
        {"GPXTE,A,A,0.67,L,N", LineFault::Unhandled},
        {"GPBOD,097.0,T,103.2,M,POINTB,POINTA", LineFault::Unhandled},
        {"GPAAM,A,A,0.10,N,WPTNME", LineFault::Unhandled},
        {"GPVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0", LineFault::Unhandled},
    };
    for (const Case& c : cases) {
        LineFault fault = LineFault::None;
        const auto records = convert(NmeaLineParser::frame('$', c.body), &fault);
        EXPECT_EQ(fault, c.fault) << c.body;
        EXPECT_TRUE(records.empty()) << c.body;
    }
}

TEST(SentenceConverter, TimeOfDay)
{
    EXPECT_EQ(SentenceConverter::parseTimeOfDay("094737"), (9 * 3600 + 47 * 60 + 37) * 1000LL);
    EXPECT_EQ(SentenceConverter::parseTimeOfDay("213950.25"), (21 * 3600 + 39 * 60 + 50) * 1000LL + 250);
    EXPECT_EQ(SentenceConverter::parseTimeOfDay("2139"), -1);
    EXPECT_EQ(SentenceConverter::parseTimeOfDay("213950,1"), -1);
    EXPECT_EQ(SentenceConverter::parseTimeOfDay("246000"), -1);
}

} // namespace
