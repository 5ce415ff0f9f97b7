#include <gtest/gtest.h>

#include <string>

#include "sensors/NmeaLineParser.h"

using platform::LineFault;
using platform::NmeaLine;
using platform::NmeaLineParser;

namespace {

struct FramingCase {
    const char* name;
    std::string line;
    LineFault fault;
};

class NmeaFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(NmeaFraming, RefusesOrAcceptsByReason)
{
    NmeaLine line;
    EXPECT_EQ(NmeaLineParser::parse(GetParam().line, line), GetParam().fault) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NmeaFraming,
    ::testing::Values(
        FramingCase{"dollar", "$SDHDG,229.8,,,1.3,E*36", LineFault::None},
        FramingCase{"bang", "!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29", LineFault::None},
        FramingCase{"crlf", "$SDHDG,229.8,,,1.3,E*36\r\n", LineFault::None},
        FramingCase{"without checksum", "$SDHDG,229.8,,,1.3,E", LineFault::None},
        FramingCase{"proprietary", "$PGRME,15.0,M,45.0,M,25.0,M*1C", LineFault::None},
        FramingCase{"empty", "", LineFault::Empty},
        FramingCase{"only a line end", "\r\n", LineFault::Empty},
        FramingCase{"comment", "# Date: 2018-08-20", LineFault::Comment},
        FramingCase{"no framing", "GPGGA,094736,5251.0094,N*4B", LineFault::NoFraming},
        FramingCase{"82 with its line end", "$GPXXX," + std::string(73, '1'), LineFault::None},
        FramingCase{"83 with its line end", "$GPXXX," + std::string(74, '1'), LineFault::TooLong},
        FramingCase{"500 characters", "$GPGGA," + std::string(493, '1'), LineFault::TooLong},
        FramingCase{"binary noise", std::string("$GP\x01\xff\x7f" "GGA,1*00", 14), LineFault::Binary},
        FramingCase{"NUL inside", std::string("$GPHDT,1\0,T", 11), LineFault::Binary},
        FramingCase{"checksum cut off", "$SDHDG,229.8,,,1.3,E*3", LineFault::Truncated},
        FramingCase{"star without digits", "$SDHDG,229.8,,,1.3,E*", LineFault::Truncated},
        FramingCase{"address cut off", "$GPG", LineFault::Truncated},
        FramingCase{"address cut off with a field", "$GPGG,1,2", LineFault::Truncated},
        FramingCase{"lower-case address", "$gphdt,1,T", LineFault::Truncated},
        FramingCase{"checksum not hexadecimal", "$SDHDG,229.8,,,1.3,E*3G", LineFault::BadChecksumField},
        FramingCase{"text after the checksum", "$SDHDG,229.8,,,1.3,E*36X", LineFault::BadChecksumField}),
    [](const ::testing::TestParamInfo<FramingCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(NmeaLineParser, SplitsTalkerFormatterAndFields)
{
    NmeaLine line;
    ASSERT_EQ(NmeaLineParser::parse("$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F\r\n", line),
              LineFault::None);
    EXPECT_EQ(line.start, '$');
    EXPECT_EQ(line.talker, "GP");
    EXPECT_EQ(line.formatter, "RMC");
    EXPECT_TRUE(line.crcPresent);
    EXPECT_TRUE(line.crcValid);
    ASSERT_EQ(line.fieldCount(), 12u);
    EXPECT_EQ(line.field(0), "094737");
    EXPECT_EQ(line.field(2), "5251.0093");
    EXPECT_EQ(line.field(11), "A");
    EXPECT_EQ(line.field(12), "");
    EXPECT_EQ(line.text, "$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F");
}

TEST(NmeaLineParser, KeepsEmptyFieldsInPlace)
{
    NmeaLine line;
    ASSERT_EQ(NmeaLineParser::parse("$SDMTW,,C*1A", line), LineFault::None);
    ASSERT_EQ(line.fieldCount(), 2u);
    EXPECT_EQ(line.field(0), "");
    EXPECT_EQ(line.field(1), "C");
    ASSERT_EQ(NmeaLineParser::parse("$GPGGA,,,,,,,,,,,,,,*56", line), LineFault::None);
    EXPECT_EQ(line.fieldCount(), 14u);
}

TEST(NmeaLineParser, ChecksumMarksPresenceAndValidity)
{
    NmeaLine line;
    ASSERT_EQ(NmeaLineParser::parse("$SDHDG,229.8,,,1.3,E*37", line), LineFault::None);
    EXPECT_TRUE(line.crcPresent);
    EXPECT_FALSE(line.crcValid);
    ASSERT_EQ(NmeaLineParser::parse("$SDHDG,229.8,,,1.3,E", line), LineFault::None);
    EXPECT_FALSE(line.crcPresent);
    EXPECT_FALSE(line.crcValid);
    // Lower-case hexadecimal digits are read too.
    ASSERT_EQ(NmeaLineParser::parse("$WIMWV,96.6,T,11.2,N,A*2e", line), LineFault::None);
    EXPECT_TRUE(line.crcValid);
}

TEST(NmeaLineParser, ProprietaryAddressHasTalkerP)
{
    NmeaLine line;
    ASSERT_EQ(NmeaLineParser::parse("$PGRME,15.0,M,45.0,M,25.0,M*1C", line), LineFault::None);
    EXPECT_EQ(line.talker, "P");
    EXPECT_EQ(line.formatter, "GRME");
}

TEST(NmeaLineParser, FrameWritesTheChecksumThatParseAccepts)
{
    const std::string text = NmeaLineParser::frame('$', "HEHDT,123.4,T");
    EXPECT_EQ(text.substr(0, 15), "$HEHDT,123.4,T*");
    NmeaLine line;
    ASSERT_EQ(NmeaLineParser::parse(text, line), LineFault::None);
    EXPECT_TRUE(line.crcValid);
}

TEST(NmeaLineParser, EveryLineOfTheCapturesIsFramedOrAComment)
{
    for (const char* name : {"plotter-ijsselmeer.log", "pypilot.log", "ais-nmea.log"}) {
        FILE* file = std::fopen((std::string(ECS_TESTDATA_DIR) + "/nmea/" + name).c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        char buffer[512];
        int sentences = 0;
        NmeaLine line;
        while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
            const LineFault fault = NmeaLineParser::parse(buffer, line);
            EXPECT_TRUE(fault == LineFault::None || fault == LineFault::Comment) << name << ": " << buffer;
            if (fault == LineFault::None) {
                EXPECT_TRUE(line.crcPresent && line.crcValid) << name << ": " << buffer;
                ++sentences;
            }
        }
        std::fclose(file);
        EXPECT_GT(sentences, 20) << name;
    }
}

} // namespace
