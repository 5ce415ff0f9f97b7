#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RrtChecker.h"
#include "nmea/NmeaRecords.h"

using vlmcommon::nmea::data::NmeaRRT;
using Status = NmeaRRT::IntendedAppStatus;

namespace {

NmeaRRT record(std::string name, std::string version, char routeStatus, char second, Status intended)
{
    NmeaRRT rrt;
    rrt.address = "$EI";
    rrt.routeName = std::move(name);
    rrt.routeVersion = std::move(version);
    rrt.routeStatus = routeStatus;
    rrt.secondStatus = second;
    rrt.intendedAppStatus = intended;
    return rrt;
}

void expectSame(const NmeaRRT& a, const NmeaRRT& b)
{
    EXPECT_EQ(a.address, b.address);
    EXPECT_EQ(a.routeName, b.routeName);
    EXPECT_EQ(a.routeVersion, b.routeVersion);
    EXPECT_EQ(a.activeWaypoint, b.activeWaypoint);
    EXPECT_EQ(a.routeStatus, b.routeStatus);
    EXPECT_EQ(a.secondStatus, b.secondStatus);
    EXPECT_EQ(a.intendedAppStatus, b.intendedAppStatus);
}

// A sentence body ("$..." without the checksum) with its checksum and line end.
std::string withChecksum(const std::string& body)
{
    unsigned char sum = 0;
    for (size_t i = 1; i < body.size(); ++i) {
        sum ^= static_cast<unsigned char>(body[i]);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return body + tail;
}

} // namespace

TEST(NmeaRRT, FieldsInOrderWithChecksum)
{
    NmeaRRT rrt = record("Kiel_Oslo", "3", 'M', 0, Status::None);
    rrt.activeWaypoint = 4;
    const std::string text = rrt.serialize();
    ASSERT_EQ(text.substr(0, text.find('*')), "$EIRRT,Kiel_Oslo,3,4,M,,");
    const auto fields = ecs_test::checkRrtSentences(text);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], (std::vector<std::string>{"EI", "Kiel_Oslo", "3", "4", "M", "", ""}));
}

// Every kind of record the exchange writes, and names at the edges of what fits.
TEST(NmeaRRT, SentencesPassTheCheckerAndParseBack)
{
    std::vector<NmeaRRT> records = {
        record("Kiel_Oslo", "3", 'A', 0, Status::None),
        record("Kiel_Oslo", "3", 'A', 'A', Status::Pending),
        record("R", "-2", 'M', 'A', Status::Accepted),
        record("R", "1", 'A', 'A', Status::NotAccepted),
        record("R", "1", 'A', 'A', Status::Rejected),
        record("R", "1", 'A', 'E', Status::None),
        record(std::string(40, 'x'), "12", 'A', 'A', Status::Pending),
        record("a,b*c$d!e\\f^g~h", "1", 'A', 'A', Status::Pending),
        record("tab\there\x7f", "1", 'A', 0, Status::None),
        record("Fl\xc3\xa5m", "7", 'A', 0, Status::None), // "Flåm": U+00E5 goes as ^E5
    };
    records[2].activeWaypoint = 4294967295u;
    std::string all;
    for (const NmeaRRT& rrt : records) {
        const std::string text = rrt.serialize();
        ASSERT_FALSE(text.empty()) << rrt.routeName;
        all += text;
        const auto parsed = NmeaRRT::parse(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        expectSame(*parsed, rrt);
    }
    const auto checked = ecs_test::checkRrtSentences(all);
    ASSERT_EQ(checked.size(), records.size());
    EXPECT_EQ(checked[7][1], "a,b*c$d!e\\f^g~h");
    EXPECT_NE(records[7].serialize().find("a^2Cb^2Ac^24d^21e^5Cf^5Eg^7Eh"), std::string::npos);
}

TEST(NmeaRRT, TooLongOrUncarriableIsRefused)
{
    // 82 characters exactly fit: "$EIRRT," (7) + name + ",1,,A,A,P" (9) + "*hh" (3) + CR LF (2).
    const std::string fits(82 - 7 - 9 - 3 - 2, 'n');
    EXPECT_EQ(record(fits, "1", 'A', 'A', Status::Pending).serialize().size(), 82u);
    EXPECT_EQ(record(fits + "n", "1", 'A', 'A', Status::Pending).serialize(), "");
    // An escape counts three characters.
    EXPECT_EQ(record(fits.substr(2) + ",", "1", 'A', 'A', Status::Pending).serialize(), "");
    // Beyond ISO 8859-1 the name cannot be carried whole, and is not cut.
    EXPECT_EQ(record("\xe2\x82\xac", "1", 'A', 0, Status::None).serialize(), "");
    NmeaRRT badAddress = record("R", "1", 'A', 0, Status::None);
    badAddress.address = "$E";
    EXPECT_EQ(badAddress.serialize(), "");
}

// A byte that is no character on its own, as a status or inside a name (an overlong form of a
// comma), cannot be carried: the record is refused rather than written as something else.
TEST(NmeaRRT, ABytePatternThatIsNoCharacterRefusesTheRecord)
{
    EXPECT_EQ(record("R", "1", '\xe9', 0, Status::None).serialize(), "");
    EXPECT_EQ(record("R", "1", 'A', '\x80', Status::None).serialize(), "");
    EXPECT_EQ(record("R", "1", 'A', 0, static_cast<Status>('\xff')).serialize(), "");
    EXPECT_EQ(record("Kiel\xc0\xacOslo", "1", 'A', 0, Status::None).serialize(), "");
    EXPECT_EQ(record("Kiel", "\xe0\x80\xb1", 'A', 0, Status::None).serialize(), "");
    // Latin-1 letters in their one UTF-8 form still go through, escaped.
    const NmeaRRT latin = record("Sk\xc3\xa4rg\xc3\xa5rd", "1", 'A', 0, Status::None);
    const auto back = NmeaRRT::parse(latin.serialize());
    ASSERT_TRUE(back);
    expectSame(*back, latin);
}

// Sentences the writer never writes are not read either, since an answer to them could not be
// written back: a talker that is not two capitals or digits, a reserved character standing
// bare in a field.
TEST(NmeaRRT, ParseRefusesWhatItsWriterCouldNotWriteBack)
{
    ASSERT_TRUE(NmeaRRT::parse(withChecksum("$EIRRT,Kiel_Oslo,3,,A,,P")));
    for (const char* body : {"$eiRRT,Kiel_Oslo,3,,A,,P", "$E?RRT,Kiel_Oslo,3,,A,,P",
                             "$EIRRT,Kiel~Oslo,3,,A,,P", "$EIRRT,Kiel\\Oslo,3,,A,,P", "$EIRRT,Kiel_Oslo,3~,,A,,P",
                             "$EIRRT,Kiel_Oslo,3,,~,,P"}) {
        EXPECT_FALSE(NmeaRRT::parse(withChecksum(body))) << body;
    }
}

// What serialize refuses as too long, parse refuses too, with its line end or without.
TEST(NmeaRRT, ParseRefusesASentenceLongerThan82Characters)
{
    const std::string fits = withChecksum("$EIRRT," + std::string(82 - 7 - 9 - 3 - 2, 'n') + ",1,,A,A,P");
    const std::string longer = withChecksum("$EIRRT," + std::string(82 - 7 - 9 - 3 - 2 + 1, 'n') + ",1,,A,A,P");
    ASSERT_EQ(fits.size(), 82u);
    ASSERT_EQ(longer.size(), 83u);
    EXPECT_TRUE(NmeaRRT::parse(fits));
    EXPECT_TRUE(NmeaRRT::parse(fits.substr(0, 80)));
    EXPECT_FALSE(NmeaRRT::parse(longer));
    EXPECT_FALSE(NmeaRRT::parse(longer.substr(0, 81)));
    EXPECT_FALSE(NmeaRRT::parse(withChecksum("$EIRRT," + std::string(400, 'n') + ",1,,A,A,P")));
}

TEST(NmeaRRT, ParseRefusesOtherText)
{
    const std::string good = record("R", "1", 'A', 'A', Status::Pending).serialize();
    ASSERT_TRUE(NmeaRRT::parse(good));
    std::string wrongSum = good;
    wrongSum[wrongSum.size() - 3] = wrongSum[wrongSum.size() - 3] == '0' ? '1' : '0';
    EXPECT_FALSE(NmeaRRT::parse(wrongSum));
    EXPECT_FALSE(NmeaRRT::parse("$EIRTE,1,1,c,R*00\r\n"));
    EXPECT_FALSE(NmeaRRT::parse(""));
    // A raw "^zz" with a right checksum: a broken escape.
    const std::string body = "$EIRRT,a^zz,1,,A,,";
    unsigned char sum = 0;
    for (size_t i = 1; i < body.size(); ++i) {
        sum ^= static_cast<unsigned char>(body[i]);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    EXPECT_FALSE(NmeaRRT::parse(body + tail));
}
