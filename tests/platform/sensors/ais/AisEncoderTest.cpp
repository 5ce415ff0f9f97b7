/*
 * Turns messages into sentences with AisEncoder and checks them through two readers: the project's
 * own decoder and, where it is installed, GPSD's gpsdecode run as a child process. Both work from
 * one table of sample messages, which mixes ordinary values, range limits and default-built
 * structs. Captured sentences must come out of a decode and encode unchanged, and values that do
 * not fit their field must be refused with an error text and no output. The sample builders also
 * serve as the valid starting point from which the refusal cases are spoiled.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QStandardPaths>

#include <string>
#include <vector>

#include "ais/AisDecoder.h"
#include "ais/AisEncoder.h"

using namespace platform::ais;

namespace {

// Holds raw field units: 3406970 / 600000 is about 5.678 degrees east and 31713237 / 600000 about
// 52.855 north. Other cases copy this and change a field, so it has to stay encodable by itself.
PositionReport classA()
{
    PositionReport p;
    p.messageType = 1;
    p.mmsi = 244660274;
    p.navStatus = 0;
    p.rot = -127;
    p.sog = 123;
    p.accuracy = true;
    p.lon = 3406970;
    p.lat = 31713237;
    p.cog = 2803;
    p.heading = 279;
    p.second = 47;
    p.maneuver = 1;
    p.raim = true;
    p.radio = 49252;
    return p;
}

// Position at the edge of the range: -180 * 600000 gives the longitude and -90 * 600000 the
// latitude. Status and rate of turn keep their defaults, as type 18 has no bits for them and a set
// value could not come back.
PositionReport classB()
{
    PositionReport p;
    p.messageType = 18;
    p.mmsi = 244860575;
    p.sog = 1022;
    p.lon = -108000000; // 180 deg W
    p.lat = -54000000;  // 90 deg S
    p.cog = 3599;
    p.second = 5;
    p.cs = true;
    p.dsc = true;
    p.band = true;
    p.msg22 = true;
    p.raim = true;
    p.radio = 917510;
    return p;
}

StaticVoyageData voyage()
{
    StaticVoyageData v;
    v.mmsi = 371255000;
    v.aisVersion = 2;
    v.imo = 9266633;
    v.callSign = "HP6683";
    v.shipName = "SEA ENTERPRISE 12345"; // all 20 characters
    v.shipType = 90;
    // The largest values the fields hold: 511 in nine bits and 63 in six. The refusal test goes
    // one past with toPort 64.
    v.dimensions = {511, 511, 63, 63};
    v.epfd = 1;
    v.etaMonth = 12;
    v.etaDay = 31;
    v.etaHour = 23;
    v.etaMinute = 59;
    v.draught = 255;
    v.destination = "LEMMER";
    v.dte = false;
    return v;
}

// Serves the round trip and the gpsdecode test. An entry must be encodable, and the gpsdecode test
// pairs output with input by position, so an entry has to produce exactly one JSON object there.
std::vector<AisMessage> table()
{
    std::vector<AisMessage> messages;
    messages.push_back(classA());
    PositionReport none; // every field "not available"
    none.messageType = 3;
    none.mmsi = 999999999;
    messages.push_back(none);
    PositionReport two = classA();
    two.messageType = 2;
    two.rot = 127;
    two.navStatus = 14;
    messages.push_back(two);
    messages.push_back(classB());
    messages.push_back(voyage());
    messages.push_back(StaticVoyageData{});
    StaticDataReport a;
    a.mmsi = 211736530;
    a.shipName = "LIBERTAS";
    messages.push_back(a);
    StaticDataReport b;
    b.mmsi = 211736530;
    b.part = 1;
    b.shipType = 37;
    b.vendorId = "GRM";
    b.model = 15;
    b.serial = 1048575;
    b.callSign = "DK7547";
    b.dimensions = {8, 3, 3, 1};
    b.epfd = 1;
    messages.push_back(b);
    StaticDataReport aux = b;
    aux.mmsi = 982111111;
    // For an auxiliary craft the mothership's MMSI takes the 30 bits of the dimensions, 9 + 9 + 6
    // + 6. Both cannot be carried, so the dimensions copied from b are emptied.
    aux.dimensions = {};
    aux.mothershipMmsi = 211736530;
    messages.push_back(aux);
    ClassBExtendedReport x;
    x.position = classB();
    x.position.messageType = 19;
    x.position.regional = 9;
    // Type 19 has no room for these flags or the radio field; left as classB() set them, they
    // would be lost on the way.
    x.position.cs = x.position.dsc = x.position.band = x.position.msg22 = false;
    x.position.radio = 0;
    x.position.assigned = true;
    x.shipName = "HESTIA";
    x.shipType = 36;
    x.dimensions = {14, 1, 1, 4};
    x.epfd = 7;
    x.dte = false;
    messages.push_back(x);
    BaseStationReport base;
    base.mmsi = 2442000;
    base.year = 2026;
    base.month = 3;
    base.day = 10;
    base.hour = 10;
    base.minute = 4;
    base.second = 33;
    base.accuracy = true;
    // The cast cuts toward zero, so a product just under a whole number would come out one unit
    // lower. The tests are not affected, because they compare against the stored integer and not
    // the degrees.
    base.lon = static_cast<int32_t>(4.7 * 600000);
    base.lat = static_cast<int32_t>(52.95 * 600000);
    base.epfd = 7;
    base.raim = true;
    base.radio = 81920;
    messages.push_back(base);
    messages.push_back(BaseStationReport{});
    SarAircraftReport sar;
    sar.mmsi = 111244001;
    sar.altitude = 305;
    sar.sog = 121;
    sar.lon = static_cast<int32_t>(-5.25 * 600000);
    sar.lat = static_cast<int32_t>(-33.5 * 600000);
    sar.cog = 1234;
    sar.second = 17;
    sar.dte = false;
    sar.assigned = true;
    sar.raim = true;
    sar.radio = 1048575;
    messages.push_back(sar);
    AidToNavigationReport aton;
    aton.mmsi = 992446001;
    aton.aidType = 20;
    aton.name = "NOORD HINDER";
    aton.accuracy = true;
    aton.lon = static_cast<int32_t>(2.455 * 600000);
    aton.lat = static_cast<int32_t>(52.01 * 600000);
    aton.dimensions = {5, 5, 5, 5};
    aton.epfd = 1;
    aton.second = 60;
    aton.offPosition = true;
    messages.push_back(aton);
    AidToNavigationReport virtualAton = aton;
    virtualAton.mmsi = 992446002;
    // The first 20 characters end after the AN of ANCIENT, and the other 14 go into the extension.
    virtualAton.name = "WRECK BUOY OF THE ANCIENT SCHOONER"; // 34: the extension is used
    virtualAton.virtualAid = true;
    virtualAton.offPosition = false;
    virtualAton.dimensions = {};
    messages.push_back(virtualAton);
    return messages;
}

} // namespace

TEST(AisEncoder, RoundTripsATableOfMessages)
{
    int seq = 0;
    for (const auto& message : table()) {
        std::vector<std::string> lines;
        std::string error;
        // The id has to stay within 0 to 9 and the table has more entries than that, so the
        // remainder brings the eleventh message back to 0.
        ASSERT_TRUE(AisEncoder::encodeSentences(message, lines, 'B', seq++ % 10, false, &error)) << error;
        AisDecoder decoder;
        AisDecoder::Decoded d;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 82u) << lines[i];
            const AisOutcome expected = i + 1 == lines.size() ? AisOutcome::Decoded : AisOutcome::Pending;
            ASSERT_EQ(decoder.push(lines[i], d), expected) << lines[i];
        }
        // Comparing variants checks the alternative before its contents, so a message that came
        // back as another struct fails too.
        EXPECT_TRUE(d.message == message) << "type " << messageType(message) << ": " << lines.front();
        EXPECT_FALSE(d.ownShip);
    }
}

TEST(AisEncoder, WritesWhatTheReceiverSent)
{
    // Real sentences of the capture: decoded and written again they come out the same.
    const char* captured[] = {
        "!AIVDM,1,1,,B,13aDp<PP000IwSlN?Wm@0?wN2<1T,0*29",
        "!AIVDM,1,1,,A,B3`eLE00006R0J7Si`WQ3wP1jDkr,0*3C",
        "!AIVDM,1,1,,B,339FEj5P00PIwujN?fQv4?wPRD5:,0*64",
    };
    // The first payload characters 1, B and 3 stand for types 1, 18 and 3. The whole text must
    // match, checksum included, so a payload bit lost or changed between decoding and encoding
    // would show.
    for (const char* line : captured) {
        AisDecoder decoder;
        AisDecoder::Decoded d;
        ASSERT_EQ(decoder.push(line, d), AisOutcome::Decoded) << line;
        std::vector<std::string> lines;
        ASSERT_TRUE(AisEncoder::encodeSentences(d.message, lines, d.channel));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.front(), line);
    }
}

TEST(AisEncoder, SplitsLongMessagesAndMarksOwnShip)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(AisEncoder::encodeSentences(voyage(), lines, 'A', 7, true));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("!AIVDO,2,1,7,A,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("!AIVDO,2,2,7,A,", 0), 0u) << lines[1];
    EXPECT_NE(lines[0].find(",0*"), std::string::npos); // fill bits only on the last fragment
    EXPECT_NE(lines[1].find(",2*"), std::string::npos);  // 424 bits in 71 characters
    AisDecoder decoder;
    AisDecoder::Decoded d;
    EXPECT_EQ(decoder.push(lines[0], d), AisOutcome::Pending);
    ASSERT_EQ(decoder.push(lines[1], d), AisOutcome::Decoded);
    EXPECT_TRUE(d.ownShip);
}

TEST(AisEncoder, RefusesValuesThatDoNotFit)
{
    // channel and seq default to values that encode, so a row names them just when one of them is
    // the fault under test.
    struct Case {
        const char* what;
        AisMessage message;
        char channel = 'A';
        int seq = 0;
    };
    std::vector<Case> cases;
    // p is built afresh before each change, so one field at a time is wrong. Several values sit
    // just past the limit: 1024 needs an eleventh bit and 1 << 30 a thirty-first, while the signed
    // fields end at (1 << 26) - 1 for latitude and 127 for rate of turn.
    PositionReport p = classA();
    p.sog = 1024;
    cases.push_back({"speed", p});
    p = classA();
    p.mmsi = 1u << 30;
    cases.push_back({"mmsi", p});
    p = classA();
    p.lat = 1 << 26;
    cases.push_back({"latitude", p});
    p = classA();
    p.rot = 128;
    cases.push_back({"rate of turn", p});
    p = classA();
    p.messageType = 4;
    cases.push_back({"type", p});
    p = classA();
    p.heading = -1;
    cases.push_back({"negative heading", p});
    StaticVoyageData v = voyage();
    v.shipName = "A NAME OF TWENTY-ONE!";
    cases.push_back({"name length", v});
    v = voyage();
    // The last two bytes are UTF-8 for an accented e, which the six-bit character set does not
    // have.
    v.destination = "caf\xc3\xa9";
    cases.push_back({"destination character", v});
    v = voyage();
    v.dimensions.toPort = 64;
    cases.push_back({"dimension", v});
    StaticDataReport r;
    r.part = 2;
    cases.push_back({"part", r});
    cases.push_back({"channel", classA(), 'C'});
    cases.push_back({"sequential id", classA(), 'A', 10});
    for (const auto& c : cases) {
        // The old entry shows that a refusal empties the output; otherwise a caller could go on to
        // send stale sentences.
        std::vector<std::string> lines{"old"};
        std::string error;
        EXPECT_FALSE(AisEncoder::encodeSentences(c.message, lines, c.channel, c.seq, false, &error)) << c.what;
        EXPECT_TRUE(lines.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// GPSD's decoder, an outside reader, reads the encoder's sentences back to the same fields.
TEST(AisEncoder, GpsdecodeReadsTheSentencesBack)
{
    const QString gpsdecode = QStandardPaths::findExecutable("gpsdecode");
    if (gpsdecode.isEmpty()) {
        GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
    }
    const auto messages = table();
    std::string input;
    int seq = 0;
    for (const auto& message : messages) {
        std::vector<std::string> lines;
        ASSERT_TRUE(AisEncoder::encodeSentences(message, lines, 'A', seq++ % 10));
        for (const auto& line : lines) {
            input += line + "\r\n";
        }
    }
    QProcess process;
    // -u asks for unscaled integers, the form the structs hold, and --split24 for the parts of a
    // type 24 one by one, which the count of outputs below depends on.
    process.start(gpsdecode, {"-u", "--split24"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(input.data(), static_cast<qint64>(input.size()));
    // End of input is what makes gpsdecode finish; with the channel left open the wait below would
    // run through its 30 seconds and fail.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QList<QByteArray> outputs = process.readAllStandardOutput().split('\n');
    std::vector<nlohmann::json> decoded;
    for (const QByteArray& line : outputs) {
        if (line.startsWith('{')) {
            decoded.push_back(nlohmann::json::parse(line.toStdString()));
        }
    }
    // Both lists are read by the same index from here on, so a lost or extra output has to stop
    // the test before fields of different messages are compared.
    ASSERT_EQ(decoded.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto& j = decoded[i];
        SCOPED_TRACE(j.dump());
        ASSERT_EQ(j.at("type").get<int>(), messageType(messages[i]));
        EXPECT_EQ(j.at("mmsi").get<uint32_t>(), messageMmsi(messages[i]));
        if (const auto* p = std::get_if<PositionReport>(&messages[i])) {
            if (p->messageType != 18) {
                EXPECT_EQ(j.at("status").get<int>(), p->navStatus);
                EXPECT_EQ(j.at("turn").get<int>(), p->rot);
            }
            EXPECT_EQ(j.at("speed").get<int>(), p->sog);
            EXPECT_EQ(j.at("accuracy").get<bool>(), p->accuracy);
            EXPECT_EQ(j.at("lon").get<int32_t>(), p->lon);
            EXPECT_EQ(j.at("lat").get<int32_t>(), p->lat);
            EXPECT_EQ(j.at("course").get<int>(), p->cog);
            EXPECT_EQ(j.at("heading").get<int>(), p->heading);
            EXPECT_EQ(j.at("raim").get<bool>(), p->raim);
        } else if (const auto* v = std::get_if<StaticVoyageData>(&messages[i])) {
            EXPECT_EQ(j.at("shipname").get<std::string>(), v->shipName);
            EXPECT_EQ(j.at("callsign").get<std::string>(), v->callSign);
            EXPECT_EQ(j.at("imo").get<uint32_t>(), v->imo);
            EXPECT_EQ(j.at("shiptype").get<int>(), v->shipType);
            EXPECT_EQ(j.at("to_bow").get<int>(), v->dimensions.toBow);
            EXPECT_EQ(j.at("to_stern").get<int>(), v->dimensions.toStern);
            EXPECT_EQ(j.at("to_port").get<int>(), v->dimensions.toPort);
            EXPECT_EQ(j.at("to_starboard").get<int>(), v->dimensions.toStarboard);
            EXPECT_EQ(j.at("draught").get<int>(), v->draught);
            EXPECT_EQ(j.at("destination").get<std::string>(), v->destination);
        } else if (const auto* r = std::get_if<StaticDataReport>(&messages[i])) {
            // GPSD names the part, or merges B into the A it saw before.
            if (j.contains("part")) {
                EXPECT_EQ(j.at("part").get<std::string>(), r->part == 0 ? "A" : "B");
            }
            if (r->part == 0) {
                EXPECT_EQ(j.at("shipname").get<std::string>(), r->shipName);
            } else {
                EXPECT_EQ(j.at("shiptype").get<int>(), r->shipType);
                EXPECT_EQ(j.at("callsign").get<std::string>(), r->callSign);
                // An auxiliary craft reports its mothership in place of dimensions, so one or the
                // other is compared.
                if (r->isAuxiliary()) {
                    EXPECT_EQ(j.at("mothership_mmsi").get<uint32_t>(), r->mothershipMmsi);
                } else {
                    EXPECT_EQ(j.at("to_bow").get<int>(), r->dimensions.toBow);
                    EXPECT_EQ(j.at("to_starboard").get<int>(), r->dimensions.toStarboard);
                }
            }
        } else if (const auto* x = std::get_if<ClassBExtendedReport>(&messages[i])) {
            EXPECT_EQ(j.at("lon").get<int32_t>(), x->position.lon);
            EXPECT_EQ(j.at("lat").get<int32_t>(), x->position.lat);
            EXPECT_EQ(j.at("speed").get<int>(), x->position.sog);
            EXPECT_EQ(j.at("shipname").get<std::string>(), x->shipName);
            EXPECT_EQ(j.at("shiptype").get<int>(), x->shipType);
            EXPECT_EQ(j.at("to_bow").get<int>(), x->dimensions.toBow);
        } else if (const auto* b = std::get_if<BaseStationReport>(&messages[i])) {
            // The table's first base station gives 2026-03-10T10:04:33Z, 20 characters. The
            // default-built report goes through the same format, so its date fields must print as
            // GPSD prints them.
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", b->year, b->month, b->day, b->hour,
                          b->minute, b->second);
            EXPECT_EQ(j.at("timestamp").get<std::string>(), stamp);
            EXPECT_EQ(j.at("accuracy").get<bool>(), b->accuracy);
            EXPECT_EQ(j.at("lon").get<int32_t>(), b->lon);
            EXPECT_EQ(j.at("lat").get<int32_t>(), b->lat);
            EXPECT_EQ(j.at("epfd").get<int>(), b->epfd);
            EXPECT_EQ(j.at("raim").get<bool>(), b->raim);
        } else if (const auto* a = std::get_if<SarAircraftReport>(&messages[i])) {
            EXPECT_EQ(j.at("alt").get<int>(), a->altitude);
            EXPECT_EQ(j.at("speed").get<int>(), a->sog);
            EXPECT_EQ(j.at("lon").get<int32_t>(), a->lon);
            EXPECT_EQ(j.at("lat").get<int32_t>(), a->lat);
            EXPECT_EQ(j.at("course").get<int>(), a->cog);
            EXPECT_EQ(j.at("second").get<int>(), a->second);
            EXPECT_EQ(j.at("raim").get<bool>(), a->raim);
        } else if (const auto* n = std::get_if<AidToNavigationReport>(&messages[i])) {
            EXPECT_EQ(j.at("aid_type").get<int>(), n->aidType);
            // With the 34 character name this shows that GPSD joins the extension to the name
            // field just where the encoder split them.
            EXPECT_EQ(j.at("name").get<std::string>(), n->name);
            EXPECT_EQ(j.at("lon").get<int32_t>(), n->lon);
            EXPECT_EQ(j.at("lat").get<int32_t>(), n->lat);
            EXPECT_EQ(j.at("to_bow").get<int>(), n->dimensions.toBow);
            EXPECT_EQ(j.at("epfd").get<int>(), n->epfd);
            EXPECT_EQ(j.at("off_position").get<bool>(), n->offPosition);
            EXPECT_EQ(j.at("virtual_aid").get<bool>(), n->virtualAid);
        }
    }
}
