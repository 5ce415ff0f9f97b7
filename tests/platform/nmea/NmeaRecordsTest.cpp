/*
 * Builds NMEA records, serialises them and takes the text apart again to check fields, escapes,
 * ranges and refusals. checkSentences gives each sentence as its fields, the address being field
 * 0, and the tests compare these with literals. AIS text goes further: decodeWithGpsd rebuilds the
 * radio message around the payload and has the external gpsdecode program read it, so that test
 * needs gpsdecode on the path. An empty string from serialize is how a record refuses its input.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>

#include "SentenceChecker.h"
#include "ais/SixBitReader.h"
#include "ais/SixBitWriter.h"
#include "nmea/NmeaRecords.h"

using namespace vlmcommon::nmea;
using namespace vlmcommon::nmea::data;
using ecs_test::checkSentences;

namespace {

// Undoes the "^hh" escapes of a text field.
std::string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Two characters must follow the caret, so a caret at the very end is copied as it stands.
        // In "K^F8ge" the caret is at 1, substr takes "F8", and i moves to 3 before the loop steps
        // on to "g". Digits that are not hex make stoi throw.
        if (field[i] == '^' && i + 2 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The payload of ABM or BBM sentences, put behind the header of AIS message 12 or 14 and
// decoded by gpsd's own decoder: the text the transponder would send.
std::string decodeWithGpsd(const std::vector<std::vector<std::string>>& sentences, bool addressed)
{
    std::string payload;
    int fill = 0;
    for (const auto& fields : sentences) {
        // The last two fields are payload and fill bits. Each pass overwrites fill, so the last
        // sentence's count is the one applied to the joined payload.
        payload += fields[fields.size() - 2];
        fill = std::stoi(fields.back());
    }
    platform::ais::SixBitReader reader;
    EXPECT_TRUE(reader.load(payload, fill));
    platform::ais::SixBitWriter writer;
    // ABM has the destination MMSI in field 4, which BBM lacks, so the message id moves from field
    // 5 to field 6.
    const int messageId = std::stoi(sentences[0][addressed ? 6 : 5]);
    writer.putUnsigned(messageId, 6);
    writer.putUnsigned(0, 2);
    writer.putUnsigned(211000001, 30);
    // Together with the 38 bits above, the addressed header comes to 72 bits and the broadcast one
    // to 40.
    if (addressed) {
        writer.putUnsigned(std::stoi(sentences[0][3]), 2);
        writer.putUnsigned(std::stoul(sentences[0][4]), 30);
        writer.putUnsigned(0, 1);
    }
    writer.putUnsigned(0, addressed ? 1 : 2);
    // The text is repacked sextet by sextet because a 40-bit header is no multiple of 6: the text
    // then straddles the armoured characters, and header and payload strings cannot simply be
    // joined.
    for (size_t bit = 0; bit < reader.bitCount(); bit += 6) {
        uint32_t sextet = 0;
        EXPECT_TRUE(reader.unsignedAt(bit, 6, sextet));
        writer.putUnsigned(sextet, 6);
    }
    std::string armoured;
    int fillBits = 0;
    writer.armour(armoured, fillBits);
    const size_t per = 60;
    // Rounded up: 168 armoured characters give (168 + 59) / 60 = 3 parts. They share the sequence
    // number 7 by which the decoder joins them, and the last one alone carries fill bits.
    const size_t parts = (armoured.size() + per - 1) / per;
    std::string input;
    for (size_t i = 0; i < parts; ++i) {
        std::string body = "!AIVDM," + std::to_string(parts) + "," + std::to_string(i + 1) + ",7,A," +
                           armoured.substr(i * per, per) + "," + std::to_string(i + 1 == parts ? fillBits : 0);
        unsigned char sum = 0;
        for (size_t k = 1; k < body.size(); ++k) {
            sum ^= static_cast<unsigned char>(body[k]);
        }
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        input += body + "*" + hex + "\r\n";
    }
    QProcess gpsdecode;
    gpsdecode.start(QStringLiteral("gpsdecode"), QStringList());
    EXPECT_TRUE(gpsdecode.waitForStarted());
    gpsdecode.write(input.c_str());
    // End of input makes gpsdecode finish; without it waitForFinished would run into its timeout.
    gpsdecode.closeWriteChannel();
    EXPECT_TRUE(gpsdecode.waitForFinished());
    const QByteArray out = gpsdecode.readAllStandardOutput();
    const QJsonObject json = QJsonDocument::fromJson(out.trimmed()).object();
    EXPECT_EQ(json.value("type").toInt(), messageId) << out.toStdString();
    return json.value("text").toString().toStdString();
}

} // namespace

TEST(NmeaRecordsTest, EveCarriesTimeTagAndDescription)
{
    NmeaEVE eve;
    eve.address = "$EC";
    // 2026-03-10 14:03:07.456 UTC
    eve.setTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(1773151387456LL)));
    eve.tagCode = "ECDIS";
    eve.description = "OPERATOR ACTION";
    const std::string text = eve.serialize();
    const auto fields = checkSentences(text);
    ASSERT_EQ(fields.size(), 1u);
    // Hundredths are cut, not rounded: 7.456 s is written 07.45.
    EXPECT_EQ(fields[0], (std::vector<std::string>{"$ECEVE", "140307.45", "ECDIS", "OPERATOR ACTION"}));
    const auto parsed = parseFields(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, fields[0]);
}

TEST(NmeaRecordsTest, VsdFieldsNullsAndRanges)
{
    NmeaVSD vsd;
    vsd.address = "$EC";
    vsd.shipType = 70;
    vsd.maxDraught = 7.2;
    vsd.personsOnBoard = 12;
    vsd.destination = "TARNVIK";
    vsd.etaTime = "120500.00";
    vsd.etaDay = 9;
    vsd.etaMonth = 3;
    vsd.navStatus = 5;
    auto fields = checkSentences(vsd.serialize());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], (std::vector<std::string>{"$ECVSD", "70", "7.2", "12", "TARNVIK", "120500.00", "09", "03",
                                                   "5", "0"}));

    NmeaVSD none;
    none.address = "$EC";
    // Values out of range go to the nearest limit: 999 to 255, 40.0 to 25.5 and -3 to 0. What is
    // left unset becomes an empty field for destination and time, and zeros for day, month and
    // status.
    none.shipType = 999;
    none.maxDraught = 40.0;
    none.personsOnBoard = -3;
    fields = checkSentences(none.serialize());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], (std::vector<std::string>{"$ECVSD", "255", "25.5", "0", "", "", "00", "00", "0", "0"}));
}

TEST(NmeaRecordsTest, SsdReservedCharactersAreEscapedAndFieldsCut)
{
    NmeaSSD ssd;
    ssd.address = "$EC";
    ssd.callSign = "AB,CD*EF$GH";
    ssd.name = "M/V ,*$!^~\\ LONG NAME OF A SHIP\r\n$GPGGA";
    ssd.refA = 13;
    ssd.refB = 600;
    ssd.refC = 1;
    ssd.refD = 5;
    ssd.sourceId = "EC";
    const std::string text = ssd.serialize();
    const auto fields = checkSentences(text);
    ASSERT_EQ(fields.size(), 1u);
    // Lengths count characters before escaping, so the call sign keeps seven however long its
    // escaped field becomes. The name keeps twenty, ending in "LONG NAM", which drops the line
    // break and the second sentence start behind it.
    EXPECT_EQ(unescape(fields[0][1]), "AB,CD*E");
    EXPECT_EQ(unescape(fields[0][2]), std::string("M/V ,*$!^~\\ LONG NAME OF A SHIP").substr(0, 20));
    EXPECT_EQ(fields[0][3], "13");
    EXPECT_EQ(fields[0][4], "511");
    EXPECT_EQ(fields[0][7], "1");
    EXPECT_EQ(fields[0][8], "EC");
}

TEST(NmeaRecordsTest, InvalidAddressGivesNoSentence)
{
    // The cases lack a start character or a letter, hold a comma or a line break, begin with "#"
    // or use lower case. "$EC" itself is accepted in the first test.
    for (const std::string address : {"", "EC", "$E", "$E,", "$EC\r\n$GP", "#EC", "$ec"}) {
        NmeaEVE eve;
        eve.address = address;
        EXPECT_EQ(eve.serialize(), "") << address;
    }
}

TEST(NmeaRecordsTest, TextBeyondLatinOneIsDroppedAndUtf8Escaped)
{
    NmeaEVE eve;
    eve.address = "$EC";
    eve.tagCode = "ECDIS";
    // C3 B8 is U+00F8, which Latin-1 holds and which becomes "^F8"; E2 82 AC is U+20AC, which it
    // does not hold and which vanishes, leaving the space before it.
    eve.description = "K\xC3\xB8ge \xE2\x82\xAC";
    const auto fields = checkSentences(eve.serialize());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0][3], "K^F8ge ");
}

TEST(NmeaRecordsTest, SequentialIdCyclesPerRecordType)
{
    // Constructing a record draws its number, so the order of these declarations is part of the
    // test. The counters may start anywhere, hence the comparison with a1: after 3 comes 0, and
    // the fifth ABM is back at a1's number.
    NmeaABM a1;
    NmeaBBM b1;
    NmeaABM a2;
    NmeaABM a3;
    NmeaABM a4;
    NmeaABM a5;
    NmeaBBM b2;
    EXPECT_EQ(a2.sequentialId, (a1.sequentialId + 1) % 4);
    EXPECT_EQ(a5.sequentialId, a1.sequentialId);
    EXPECT_NE(a4.sequentialId, a1.sequentialId);
    EXPECT_EQ(b2.sequentialId, (b1.sequentialId + 1) % 4);
    EXPECT_LE(a3.sequentialId, 3);
}

TEST(NmeaRecordsTest, AbmAndBbmDecodeToTheSameText)
{
    struct Case {
        bool broadcast;
        int messageId;
        std::string text;
        std::string expected;
    };
    // More than either message holds: 1008 bits less a 72-bit header leave 156 sextets, less a
    // 40-bit one 161.
    const std::string longText(200, 'W');
    const Case cases[] = {
        {false, 12, "Good watch", "GOOD WATCH"},
        {true, 14, "SECURITE ICE AT 60-10N 020-30E", "SECURITE ICE AT 60-10N 020-30E"},
        {false, 12, longText, longText.substr(0, 156)},
        {true, 14, longText, longText.substr(0, 161)},
    };
    for (const Case& c : cases) {
        std::string text;
        if (c.broadcast) {
            NmeaBBM bbm;
            bbm.address = "!EC";
            bbm.channel = 3;
            bbm.messageId = c.messageId;
            bbm.text = c.text;
            text = bbm.serialize();
        } else {
            NmeaABM abm;
            abm.address = "!EC";
            abm.destinationMmsi = 316123456;
            abm.channel = 1;
            abm.messageId = c.messageId;
            abm.text = c.text;
            text = abm.serialize();
        }
        const auto sentences = checkSentences(text);
        ASSERT_FALSE(sentences.empty()) << c.text;
        for (size_t i = 0; i < sentences.size(); ++i) {
            EXPECT_EQ(sentences[i][1], std::to_string(sentences.size()));
            EXPECT_EQ(sentences[i][2], std::to_string(i + 1));
            EXPECT_EQ(sentences[i][3], sentences[0][3]);
        }
        EXPECT_EQ(decodeWithGpsd(sentences, !c.broadcast), c.expected);
    }
}

TEST(NmeaRecordsTest, TextOutsideSixBitAndBadFieldsAreRefused)
{
    NmeaABM abm;
    abm.address = "!EC";
    abm.destinationMmsi = 316123456;
    abm.text = "tilde ~ is not six-bit";
    EXPECT_EQ(abm.serialize(), "");
    // A good text again, so that the zero MMSI is what is refused.
    abm.text = "OK";
    abm.destinationMmsi = 0;
    EXPECT_EQ(abm.serialize(), "");
    NmeaBBM bbm;
    bbm.address = "!EC";
    bbm.text = "OK";
    bbm.messageId = 9;
    EXPECT_EQ(bbm.serialize(), "");
}

TEST(NmeaRecordsTest, ParseFieldsRefusesBadChecksums)
{
    // The body of the first XORs to 7C, not 00; the second has no start character, the third no
    // checksum.
    EXPECT_FALSE(parseFields("$ECEVE,,ECDIS,X*00\r\n").has_value());
    EXPECT_FALSE(parseFields("ECEVE,,ECDIS,X*00").has_value());
    EXPECT_FALSE(parseFields("$ECEVE,,ECDIS,X").has_value());
}

// The checksum of "$ECTXT,01,01,A4" is 07: only the two hex digits "07" (or "07" cased either
// way) are that checksum, not a number strtoul would also read as 7.
TEST(NmeaRecordsTest, ParseFieldsTakesOnlyTwoHexDigitsAsTheChecksum)
{
    // The proper form is accepted first, which pins the refusals below on the checksum characters.
    ASSERT_TRUE(parseFields("$ECTXT,01,01,A4*07\r\n").has_value());
    for (const char* checksum : {" 7", "+7", "\v7", "\t7", "7 "}) {
        EXPECT_FALSE(parseFields(std::string("$ECTXT,01,01,A4*") + checksum + "\r\n").has_value())
            << "checksum \"" << checksum << "\"";
    }
}
