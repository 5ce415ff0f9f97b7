/*
 * Pushes AIS sentences through an AisDecoder and checks both the outcome of a push and the message
 * it yields. A recorded capture is held against the JSON that GPSD printed for it, hand-made
 * sentences show which defect leads to which refusal, and encoder output supplies full payloads to
 * cut or split. The decoder keeps pending fragments and a counter per outcome between pushes, so
 * the order of sentences matters wherever one decoder takes several. For the timeout tests the
 * clock is a plain variable, which lets time pass without waiting.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ais/AisDecoder.h"
#include "ais/AisEncoder.h"

using namespace platform::ais;

namespace {

// Blank lines are kept, so index i is line i + 1 of the file. A file that cannot be opened gives
// an empty vector, which the caller's size check turns into a failure.
std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Matches the form of GPSD's eta text: month 5, day 7, 09:03 gives 05-07T09:03Z. With values of
// two digits that is 12 characters and the terminator, within the 16 bytes.
std::string eta(const StaticVoyageData& v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d-%02dT%02d:%02dZ", v.etaMonth, v.etaDay, v.etaHour, v.etaMinute);
    return text;
}

// A sentence with its checksum, for hand-made cases.
std::string sentence(const std::string& body) { return "!" + body + "*" + AisEncoder::checksum(body); }

} // namespace

// GPSD's decoder printed the JSON of each completed message right after the sentence that
// completed it; the decode here must give the same unscaled integers and texts.
TEST(AisDecoderReference, MatchesGpsdOnTheCapture)
{
    const auto lines = readLines(std::string(ECS_TESTDATA_DIR) + "/nmea/ais-nmea.log.chk");
    ASSERT_GT(lines.size(), 1000u);
    AisDecoder decoder;
    // Names from type 24 part A, kept by MMSI until part B comes. The reference prints the name
    // with part B, whereas the decoder reports the two parts as separate messages.
    std::map<uint32_t, std::string> partANames;
    std::map<int, int> checkedByType;
    int pending = 0;
    int partsA = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("!AIVDM", 0) != 0) {
            continue;
        }
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
        AisDecoder::Decoded d;
        const AisOutcome outcome = decoder.push(line, d);
        // One arm is an element and the other a temporary, so the expression yields a copy, which
        // the reference keeps alive for the iteration. The last line gets an empty string and
        // counts as having no JSON.
        const std::string& next = i + 1 < lines.size() ? lines[i + 1] : std::string();
        if (next.empty() || next[0] != '{') {
            // Nothing printed: the first fragment of a multi-part message, or a part A of a
            // type 24 that GPSD holds back until part B.
            if (outcome == AisOutcome::Pending) {
                ++pending;
                continue;
            }
            ASSERT_EQ(outcome, AisOutcome::Decoded);
            const auto* a = std::get_if<StaticDataReport>(&d.message);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->part, 0);
            partANames[a->mmsi] = a->shipName;
            ++partsA;
            continue;
        }
        const auto j = nlohmann::json::parse(next);
        ASSERT_EQ(j.at("class"), "AIS");
        const int type = j.at("type");
        // GPSD prints type 8 but the decoder refuses it, so there is no decoded message to compare
        // and the loop moves on before the variant is read.
        if (type == 8) {
            EXPECT_EQ(outcome, AisOutcome::Unsupported);
            ++checkedByType[8];
            continue;
        }
        ASSERT_EQ(outcome, AisOutcome::Decoded);
        ASSERT_EQ(messageType(d.message), type);
        EXPECT_EQ(messageMmsi(d.message), j.at("mmsi").get<uint32_t>());
        if (type == 1 || type == 3 || type == 18) {
            const auto& p = std::get<PositionReport>(d.message);
            if (type != 18) {
                EXPECT_EQ(p.navStatus, j.at("status").get<int>());
                EXPECT_EQ(p.rot, j.at("turn").get<int>());
            }
            EXPECT_EQ(p.sog, j.at("speed").get<int>());
            EXPECT_EQ(p.accuracy, j.at("accuracy").get<bool>());
            EXPECT_EQ(p.lon, j.at("lon").get<int32_t>());
            EXPECT_EQ(p.lat, j.at("lat").get<int32_t>());
            EXPECT_EQ(p.cog, j.at("course").get<int>());
            EXPECT_EQ(p.heading, j.at("heading").get<int>());
        } else if (type == 5) {
            const auto& v = std::get<StaticVoyageData>(d.message);
            EXPECT_EQ(v.shipName, j.at("shipname").get<std::string>());
            EXPECT_EQ(v.callSign, j.at("callsign").get<std::string>());
            EXPECT_EQ(v.imo, j.at("imo").get<uint32_t>());
            EXPECT_EQ(v.shipType, j.at("shiptype").get<int>());
            EXPECT_EQ(v.dimensions.toBow, j.at("to_bow").get<int>());
            EXPECT_EQ(v.dimensions.toStern, j.at("to_stern").get<int>());
            EXPECT_EQ(v.dimensions.toPort, j.at("to_port").get<int>());
            EXPECT_EQ(v.dimensions.toStarboard, j.at("to_starboard").get<int>());
            EXPECT_EQ(eta(v), j.at("eta").get<std::string>());
            EXPECT_EQ(v.draught, j.at("draught").get<int>());
            EXPECT_EQ(v.destination, j.at("destination").get<std::string>());
        } else if (type == 24) {
            const auto& b = std::get<StaticDataReport>(d.message);
            EXPECT_EQ(b.part, 1);
            // operator[] inserts an empty name for an MMSI with no earlier part A, so a lost part
            // A shows up as a mismatch unless the reference name is empty too.
            EXPECT_EQ(partANames[b.mmsi], j.at("shipname").get<std::string>());
            EXPECT_EQ(b.shipType, j.at("shiptype").get<int>());
            EXPECT_EQ(b.callSign, j.at("callsign").get<std::string>());
            EXPECT_EQ(b.dimensions.toBow, j.at("to_bow").get<int>());
            EXPECT_EQ(b.dimensions.toStern, j.at("to_stern").get<int>());
            EXPECT_EQ(b.dimensions.toPort, j.at("to_port").get<int>());
            EXPECT_EQ(b.dimensions.toStarboard, j.at("to_starboard").get<int>());
        } else {
            ADD_FAILURE() << "type " << type << " in the reference";
        }
        ++checkedByType[type];
    }
    // Exact totals keep the test from passing when lines are skipped: 116 + 21 + 12 + 6 + 7 + 4
    // makes 166 sentences checked against JSON. Part As are counted apart, as GPSD prints nothing
    // for them.
    const std::map<int, int> expected{{1, 116}, {3, 21}, {5, 12}, {8, 6}, {18, 7}, {24, 4}};
    EXPECT_EQ(checkedByType, expected);
    EXPECT_EQ(pending, 12);
    EXPECT_EQ(partsA, 5);
    EXPECT_EQ(decoder.count(AisOutcome::Unsupported), 6u);
    EXPECT_EQ(decoder.count(AisOutcome::IncompleteDropped), 0u);
    EXPECT_EQ(decoder.count(AisOutcome::BadChecksum), 0u);
}

// Bodies passed through sentence() get a matching checksum, so a wrong checksum cannot be what
// refuses them. The over-long case has 13 characters of head, 70 of payload and 2 of tail; the
// mark, the star and two checksum digits bring it to 89, against a limit of 82. The payload
// starting with 8 asks for type 8, and the last row shows that a fragment before the final one may
// not have fill bits.
TEST(AisDecoder, RefusesMalformedSentencesByReason)
{
    const std::string good = "!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29";
    struct Case {
        std::string sentence;
        AisOutcome outcome;
    } cases[] = {
        {good, AisOutcome::Decoded},
        {good + "\r\n", AisOutcome::Decoded},
        {"!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*2A", AisOutcome::BadChecksum},
        {"!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0", AisOutcome::BadChecksum},
        {"!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*G9", AisOutcome::BadChecksum},
        {"$AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29", AisOutcome::BadFraming},
        {"", AisOutcome::BadFraming},
        {"!", AisOutcome::BadFraming},
        {sentence("AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T"), AisOutcome::BadFraming},
        {sentence("AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0,0"), AisOutcome::BadFraming},
        {sentence("GPGGA,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFraming},
        {sentence("AIVDM,1,1,,B," + std::string(70, '0') + ",0"), AisOutcome::BadFraming}, // over 82
        {sentence("AIVDM,0,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFragment},
        {sentence("AIVDM,1,2,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFragment},
        {sentence("AIVDM,1,1,,C,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFragment},
        {sentence("AIVDM,1,1,12,A,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFragment},
        {sentence("AIVDM,10,1,,A,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::BadFragment},
        {sentence("AIVDM,1,1,,B,,0"), AisOutcome::BadPayload},
        {sentence("AIVDM,1,1,,B,13aEPs@P00PH7bnN`0wH:Ot<0<0x,0"), AisOutcome::BadPayload},
        {sentence("AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,6"), AisOutcome::BadFillBits},
        {sentence("AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,"), AisOutcome::BadFillBits},
        {sentence("AIVDM,1,1,,B,8000000000000000000000000000,0"), AisOutcome::Unsupported},
        {sentence("AIVDM,2,2,3,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0"), AisOutcome::OrphanFragment},
        {sentence("AIVDM,2,1,3,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,2"), AisOutcome::BadFillBits},
    };
    AisDecoder decoder;
    std::map<AisOutcome, uint64_t> expected;
    for (const auto& c : cases) {
        AisDecoder::Decoded d;
        EXPECT_EQ(decoder.push(c.sentence, d), c.outcome) << c.sentence;
        ++expected[c.outcome];
    }
    for (const auto& e : expected) {
        EXPECT_EQ(decoder.count(e.first), e.second) << outcomeName(e.first);
    }
}

// Every type is refused, and counted, when its payload stops before its last field.
TEST(AisDecoder, RefusesPayloadsTooShortForTheirType)
{
    // PositionReport and StaticDataReport appear twice because their layouts need different
    // lengths: 149 bits against 148 for type 18, and 160 for part A against 162 for part B.
    struct Case {
        AisMessage message;
        size_t neededBits;
    } cases[] = {
        {PositionReport{}, 149},
        {[] { PositionReport p; p.messageType = 18; return p; }(), 148},
        {StaticVoyageData{}, 420},
        {[] { ClassBExtendedReport x; x.position.messageType = 19; return x; }(), 308},
        {StaticDataReport{}, 160},
        {[] { StaticDataReport r; r.part = 1; return r; }(), 162},
        {BaseStationReport{}, 149},
        {SarAircraftReport{}, 148},
        {AidToNavigationReport{}, 271},
    };
    AisDecoder decoder;
    for (const auto& c : cases) {
        std::string payload;
        int fill = 0;
        ASSERT_TRUE(AisEncoder::encodePayload(c.message, payload, fill));
        SixBitReader whole;
        ASSERT_TRUE(whole.load(payload, fill));
        AisMessage out;
        EXPECT_EQ(AisDecoder::decode(whole, out), AisOutcome::Decoded) << messageType(c.message);
        // Cut to neededBits - 1 bits.
        const size_t bits = c.neededBits - 1;
        // Rounds up to whole six-bit characters and declares the surplus as fill. With 149 bits
        // needed, 148 are kept: (148 + 5) / 6 = 25 characters, and 25 * 6 - 148 = 2 fill bits.
        const size_t characters = (bits + 5) / 6;
        SixBitReader cut;
        ASSERT_TRUE(cut.load(payload.substr(0, characters), static_cast<int>(characters * 6 - bits)));
        EXPECT_EQ(AisDecoder::decode(cut, out), AisOutcome::TooShort) << messageType(c.message);
        // ... and through sentences, where it is counted.
        const std::string cutPayload = payload.substr(0, characters);
        const std::string cutFill = std::to_string(characters * 6 - bits);
        AisDecoder::Decoded d;
        // Sixty payload characters keep a sentence within 82. In this table the type 5 alone goes
        // over: 419 bits take 70 characters, sent as 60 with no fill and 10 with one fill bit.
        // TooShort then comes from the second push, once the message is whole.
        if (cutPayload.size() <= 60) {
            EXPECT_EQ(decoder.push(sentence("AIVDM,1,1,,A," + cutPayload + "," + cutFill), d), AisOutcome::TooShort);
        } else {
            EXPECT_EQ(decoder.push(sentence("AIVDM,2,1,7,A," + cutPayload.substr(0, 60) + ",0"), d), AisOutcome::Pending);
            EXPECT_EQ(decoder.push(sentence("AIVDM,2,2,7,A," + cutPayload.substr(60) + "," + cutFill), d),
                      AisOutcome::TooShort);
        }
    }
    // The static decode calls have no decoder object to count in, so the total is one per row, the
    // split message included.
    EXPECT_EQ(decoder.count(AisOutcome::TooShort), std::size(cases));
    AisMessage out;
    EXPECT_EQ(AisDecoder::decodePayload("1", 0, out), AisOutcome::TooShort);
    EXPECT_EQ(AisDecoder::decodePayload("", 0, out), AisOutcome::BadPayload);
}

// Gives a test its own decoder with a hand-driven clock and a type 5 message already split in two,
// so that it can choose when and in what order the fragments arrive.
class AisAssembly : public ::testing::Test {
protected:
    int64_t m_now = 1000;
    // The lambda reads m_now at the moment it is called, so adding to m_now moves time. m_now is
    // declared first and therefore set before the decoder is built.
    AisDecoder m_decoder{[this] { return m_now; }, 5000};
    std::vector<std::string> m_parts; // a type 5 in two fragments under seq id 4 on channel B

    void SetUp() override
    {
        StaticVoyageData v;
        v.mmsi = 244123456;
        v.shipName = "TWO PARTS";
        v.destination = "LEMMER";
        ASSERT_TRUE(AisEncoder::encodeSentences(v, m_parts, 'B', 4));
        ASSERT_EQ(m_parts.size(), 2u);
    }
    AisOutcome push(const std::string& s)
    {
        AisDecoder::Decoded d;
        return m_decoder.push(s, d);
    }
};

TEST_F(AisAssembly, JoinsFragmentsWithinTheTimeout)
{
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    // Exactly the timeout still counts as in time; the next test adds one more and loses the
    // message.
    m_now += 5000;
    AisDecoder::Decoded d;
    ASSERT_EQ(m_decoder.push(m_parts[1], d), AisOutcome::Decoded);
    EXPECT_EQ(std::get<StaticVoyageData>(d.message).shipName, "TWO PARTS");
    EXPECT_EQ(d.channel, 'B');
    EXPECT_EQ(m_decoder.assembler().pendingCount(), 0u);
}

TEST_F(AisAssembly, DropsAnIncompleteMessageAfterTheTimeout)
{
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    m_now += 5001;
    // The late push has two effects: the expired first half is dropped and counted, and this
    // fragment finds nothing to join.
    EXPECT_EQ(push(m_parts[1]), AisOutcome::OrphanFragment);
    EXPECT_EQ(m_decoder.count(AisOutcome::IncompleteDropped), 1u);
    EXPECT_EQ(m_decoder.assembler().pendingCount(), 0u);
    // The next message under the same id assembles normally.
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    EXPECT_EQ(push(m_parts[1]), AisOutcome::Decoded);
}

TEST_F(AisAssembly, KeepsChannelsAndSequentialIdsApart)
{
    std::vector<std::string> otherChannel;
    std::vector<std::string> otherId;
    StaticVoyageData v;
    v.mmsi = 211000001;
    ASSERT_TRUE(AisEncoder::encodeSentences(v, otherChannel, 'A', 4));
    ASSERT_TRUE(AisEncoder::encodeSentences(v, otherId, 'B', 5));
    // Three messages are open at once, under B/4, A/4 and B/5, and are finished in another order
    // than they were begun. Matching by channel alone or by id alone would mix them up or drop
    // one.
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    EXPECT_EQ(push(otherChannel[0]), AisOutcome::Pending);
    EXPECT_EQ(push(otherId[0]), AisOutcome::Pending);
    AisDecoder::Decoded d;
    ASSERT_EQ(m_decoder.push(otherId[1], d), AisOutcome::Decoded);
    EXPECT_EQ(messageMmsi(d.message), 211000001u);
    ASSERT_EQ(m_decoder.push(m_parts[1], d), AisOutcome::Decoded);
    EXPECT_EQ(messageMmsi(d.message), 244123456u);
    ASSERT_EQ(m_decoder.push(otherChannel[1], d), AisOutcome::Decoded);
    EXPECT_EQ(messageMmsi(d.message), 211000001u);
    EXPECT_EQ(m_decoder.count(AisOutcome::IncompleteDropped), 0u);
}

TEST_F(AisAssembly, ANewFirstFragmentGivesUpTheOldMessage)
{
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    // A repeat under the same channel and id starts over: the first copy is counted as dropped,
    // and the second fragment joins the new one.
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    EXPECT_EQ(m_decoder.count(AisOutcome::IncompleteDropped), 1u);
    EXPECT_EQ(push(m_parts[1]), AisOutcome::Decoded);
}

TEST_F(AisAssembly, ABrokenFragmentDropsItsMessage)
{
    EXPECT_EQ(push(m_parts[0]), AisOutcome::Pending);
    std::string broken = m_parts[1];
    broken[broken.find(",B,") + 3] = 'x'; // outside the armour, checksum made right below
    // Takes off the leading mark and the three characters of star and checksum, 1 + 3 = 4, so that
    // sentence() can frame the changed body with a matching checksum.
    const std::string body = broken.substr(1, broken.size() - 4);
    EXPECT_EQ(push(sentence(body)), AisOutcome::BadPayload);
    EXPECT_EQ(m_decoder.count(AisOutcome::IncompleteDropped), 1u);
    // The intact fragment comes too late, as the bad one already took the pending first half with
    // it.
    EXPECT_EQ(push(m_parts[1]), AisOutcome::OrphanFragment);
}

// Sentences cut or padded as transmitters in the wild send them, each with what gpsdecode
// (GPSD 3.22) reads from it.
TEST(AisDecoderReference, ReadsEdgeCasesAsGpsdDoes)
{
    AisDecoder decoder;
    AisDecoder::Decoded d;
    // A type 5 of 420 bits instead of 424: the destination's last character and the DTE flag
    // are cut off.
    ASSERT_EQ(decoder.push("!AIVDM,2,1,3,A,53`l7@02:N2U0C7;?@1@E=B1<PU0000000000016<PD:<5Ca3=lSm51DQ0CH,0*41", d),
              AisOutcome::Pending);
    // 420 bits are 70 characters with no fill, ten of them in this sentence. That is one bit more
    // than the length refused as TooShort in the test of short payloads.
    ASSERT_EQ(decoder.push("!AIVDM,2,2,3,A,20DPSmD`0@,0*69", d), AisOutcome::Decoded);
    const auto& v = std::get<StaticVoyageData>(d.message);
    EXPECT_EQ(v.mmsi, 244123456u);
    EXPECT_EQ(v.imo, 9074729u);
    EXPECT_EQ(v.callSign, "PD1234");
    EXPECT_EQ(v.shipName, "TEST SHIP");
    EXPECT_EQ(v.shipType, 70);
    EXPECT_EQ(eta(v), "05-07T09:03Z");
    EXPECT_EQ(v.draught, 55);
    EXPECT_EQ(v.destination, "ROTTERDAM HARBOUR A");

    // Aid-to-navigation names: the extension goes on only after a full twenty characters, and
    // a blank at the twentieth is part of the name.
    const struct {
        std::string sentence;
        std::string name;
    } names[] = {
        {"!AIVDM,1,1,,A,E>jN6<0W7a:4@9RPh1:Wdh79@Hh0<UbP>qvd000000v01<P@,4*08", "NORTH SEA BUOY NR 1 2A"},
        {"!AIVDM,1,1,,A,E>jN6<0aT7a:0000000000000000<UbP>qvd000000v0166@,4*2F", "SHORT"},
        {"!AIVDM,1,1,,A,E>jN6<0W7a:4@9RPh1:Wdh79@Hq0<UbP>qvd000000v01<u0,4*44", "NORTH SEA BUOY NR 1234"},
    };
    // In the first name the 1 is character 19 and the blank character 20, so 2A comes from the
    // extension and the blank must survive. In the third, 1 and 2 fill places 19 and 20, and 34
    // follows from the extension. SHORT ends at five, so nothing is appended.
    for (const auto& c : names) {
        ASSERT_EQ(decoder.push(c.sentence, d), AisOutcome::Decoded) << c.sentence;
        const auto& a = std::get<AidToNavigationReport>(d.message);
        EXPECT_EQ(a.mmsi, 992446000u);
        EXPECT_EQ(a.name, c.name) << c.sentence;
    }
}
