#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "SensorStandInFixture.h"
#include "sensors/NmeaLineParser.h"
#include "sensors/ScenarioParser.h"
#include "sensors/ScenarioSource.h"
#include "sensors/ScenarioTrack.h"
#include "ais/AisDecoder.h"
#include "sensors/SentenceConverter.h"

using platform::NmeaLine;
using platform::NmeaLineParser;
using platform::Scenario;
using platform::ScenarioParser;
using platform::ScenarioSource;
using platform::ScenarioTrack;
namespace sd = velmora::sensors;

namespace {

const std::string kBundled = std::string(ECS_SOURCE_DIR) + "/platform/sensors/scenarios/tarnvik-approach.json";

double distance(double lat1, double lon1, double lat2, double lon2)
{
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, metres);
    return metres;
}

// Every line the source gives until (not including) `untilMs`.
std::vector<std::string> linesUntil(ScenarioSource& source, int64_t untilMs)
{
    std::vector<std::string> lines;
    while (source.nextDueMs() < untilMs) {
        lines.push_back(source.takeLine());
    }
    return lines;
}

TEST(ScenarioParser, BundledVoyageReads)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseFile(kBundled, scenario, error)) << error;
    EXPECT_EQ(scenario.name, "Tarnvik approach");
    EXPECT_EQ(scenario.legs.size(), 6u);
    ASSERT_EQ(scenario.targets.size(), 5u);
    EXPECT_EQ(scenario.targets[0].name, "NORDLYS");
    EXPECT_EQ(scenario.targets[1].name, "SKARV");
    EXPECT_EQ(scenario.targets[2].kind, platform::ScenarioTargetKind::Aton);
    EXPECT_EQ(scenario.targets[3].kind, platform::ScenarioTargetKind::Sart);
    EXPECT_EQ(scenario.targets[4].kind, platform::ScenarioTargetKind::Arpa);
    EXPECT_DOUBLE_EQ(scenario.antennaForward, 12.0);
}

TEST(ScenarioParser, TextThatIsNotJsonNamesLineAndColumn)
{
    const std::string text = "{\n  \"start\": {\"lat\": 59.8,\n    \"lon\" 10.7 }\n}\n";
    Scenario scenario;
    std::string error;
    ASSERT_FALSE(ScenarioParser::parseText(text, "broken.json", scenario, error));
    EXPECT_EQ(error.rfind("scenario broken.json: 3:", 0), 0u) << error;
    // The parser's own words follow the position.
    EXPECT_NE(error.find("syntax error while parsing object"), std::string::npos) << error;
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;

    ASSERT_FALSE(ScenarioParser::parseText("", "empty.json", scenario, error));
    EXPECT_EQ(error.rfind("scenario empty.json: 1:1: ", 0), 0u) << error;
}

TEST(ScenarioParser, ValuesOutOfPlaceAreNamedByTheirKeys)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"legs": []})", "start: missing or not an object"},
        {R"({"start": {"lat": 95, "lon": 10}})", "start.lat: 95 is outside -90.0 to 90.0"},
        {R"({"start": {"lat": 59, "lon": 10}, "legs": [{"speed": 5, "duration": 10}]})", "legs[0].course: missing"},
        {R"({"start": {"lat": 59, "lon": 10}, "legs": [{"course": 0, "speed": -1, "duration": 10}]})",
         "legs[0].speed: -1 is outside 0.0 to 102.2"},
        {R"({"start": {"lat": 59, "lon": 10}, "legs": [{"course": "north", "speed": 1, "duration": 10}]})",
         "legs[0].course: not a number"},
        {R"({"start": {"lat": 59, "lon": 10, "time": "yesterday"}})", "start.time: \"yesterday\" is not a UTC time"},
        {R"({"start": {"lat": 59, "lon": 10}, "depth": [{"time": 10, "depth": 5}, {"time": 5, "depth": 5}]})",
         "depth[1].time: earlier than the point before it"},
        {R"({"start": {"lat": 59, "lon": 10}, "targets": [{"mmsi": 1, "name": "lower", "start": {"lat": 59, "lon": 10}}]})",
         "targets[0].name: \"lower\" holds a character AIS cannot send"},
        {R"({"start": {"lat": 59, "lon": 10}, "targets": [{"mmsi": 5, "start": {"lat": 59, "lon": 10}},
                                                          {"mmsi": 5, "start": {"lat": 59, "lon": 10}}]})",
         "targets[1].mmsi: 5 is used twice"},
        {R"([1, 2])", "the file: not a JSON object"},
        {R"({"start": {"lat": 59, "lon": 1e400}})", "number overflow parsing '1e400'"},
        {R"({"start": {"lat": 59, "lon": 10}, "legs": [{"course": 0, "speed": 1, "duration": -1e400}]})",
         "number overflow parsing '-1e400'"},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(ScenarioParser::parseText(c.text, "v.json", scenario, error)) << c.text;
        EXPECT_EQ(error.rfind(std::string("scenario v.json: ") + c.message, 0), 0u) << error;
    }
}

// A start time is read in its one form only; what sscanf would also have taken (a sign, a
// space, text after the "Z", a day the month does not have) is refused, not moved elsewhere.
TEST(ScenarioParser, AStartTimeIsReadInItsOneFormOnly)
{
    const auto withTime = [](const std::string& time) {
        return R"({"start": {"lat": 59, "lon": 10, "time": ")" + time + R"("}})";
    };
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseText(withTime("2024-02-29T23:59:59Z"), "v.json", scenario, error)) << error;
    EXPECT_EQ(scenario.startUtcMs, 1709251199000LL);
    for (const char* time : {"2026-06-01T10:00:+0Z", "2026-06-01T10:00: 0Z", "+026-06-01T10:00:00Z",
                             " 2026-06-01T10:00:00Z", "2026-06-01T10:00:00Zjunk", "26-06-01T10:00:00Z",
                             "2026-02-31T10:00:00Z", "2025-02-29T10:00:00Z", "2100-02-29T10:00:00Z",
                             "2026-04-31T10:00:00Z", "2026-06-01T24:00:00Z", "2026-06-01t10:00:00z"}) {
        EXPECT_FALSE(ScenarioParser::parseText(withTime(time), "v.json", scenario, error)) << time;
        EXPECT_EQ(error, std::string("scenario v.json: start.time: \"") + time +
                             "\" is not a UTC time like 2026-06-01T10:00:00Z");
    }
}

TEST(ScenarioTrack, DeadReckoningAlongLegsAndTurns)
{
    // One nautical mile due north at 10 kn in 6 minutes.
    ScenarioTrack north(59.8, 10.7, {{0.0, 10.0, 360.0, 0.0}});
    for (int i = 0; i < 3600; ++i) {
        north.advance(0.1);
    }
    EXPECT_NEAR(distance(59.8, 10.7, north.lat(), north.lon()), 1852.0, 0.01);
    EXPECT_NEAR(north.lon(), 10.7, 1e-9);
    EXPECT_TRUE(north.finished());
    EXPECT_DOUBLE_EQ(north.speedKn(), 0.0);
    const double stoppedLat = north.lat();
    north.advance(600.0);
    EXPECT_DOUBLE_EQ(north.lat(), stoppedLat);

    // A quarter turn to starboard at 30 degrees a minute; the course carries into the next leg.
    ScenarioTrack turning(59.8, 10.7, {{0.0, 6.0, 180.0, 30.0}, {std::nan(""), 6.0, 60.0, 0.0}});
    turning.advance(180.0);
    EXPECT_NEAR(turning.course(), 90.0, 1e-9);
    // A circle of radius v / omega: 90 degrees bring the ship r north and r east.
    const double r = 6.0 * 1852.0 / 3600.0 / (30.0 / 60.0 * M_PI / 180.0);
    double lat = 0;
    double lon = 0;
    ScenarioTrack::direct(59.8, 10.7, 45.0, r * std::sqrt(2.0), lat, lon);
    EXPECT_NEAR(distance(turning.lat(), turning.lon(), lat, lon), 0.0, 1.0);
    turning.advance(60.0);
    EXPECT_NEAR(turning.course(), 90.0, 1e-9);
}

TEST(ScenarioSource, SentencesAtTheirUsualRates)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseFile(kBundled, scenario, error)) << error;
    ScenarioSource source(scenario, 1780308000000LL);
    std::map<std::string, int> byFormatter;
    NmeaLine line;
    for (const auto& text : linesUntil(source, 10000)) {
        ASSERT_EQ(NmeaLineParser::parse(text, line), platform::LineFault::None) << text;
        EXPECT_TRUE(line.crcValid) << text;
        EXPECT_LE(text.size() + 2, NmeaLineParser::kMaxSentenceLength) << text;
        platform::SentenceConverter::Records records;
        EXPECT_EQ(platform::SentenceConverter::convert(line, 0, records), platform::LineFault::None) << text;
        ++byFormatter[line.formatter];
    }
    EXPECT_EQ(byFormatter["HDT"], 100);
    for (const char* once : {"RMC", "VTG", "ZDA", "ROT", "VHW", "DPT", "MWV"}) {
        EXPECT_EQ(byFormatter[once], 10) << once;
    }
    // Once a second from each of the two receivers.
    EXPECT_EQ(byFormatter["GGA"], 20);
    if (ScenarioSource::canEncodeAis()) {
        // Per vessel one position report and the two sentences of its static data; the AtoN's
        // report and the SART's position, one sentence each; the tracked target's TTM.
        EXPECT_EQ(byFormatter["VDM"], 2 * 3 + 1 + 1);
        EXPECT_EQ(byFormatter["TTM"], 1);
    }
}

TEST(ScenarioSource, SecondReceiverIsThirtyMetresOff)
{
    Scenario scenario;
    scenario.lat = 59.8;
    scenario.lon = 10.7;
    scenario.startUtcMs = 1780308000000LL;
    scenario.legs = {{90.0, 0.0, 100.0, 0.0}};
    ScenarioSource source(scenario, 0);
    NmeaLine line;
    std::map<std::string, std::pair<double, double>> fixes;
    for (const auto& text : linesUntil(source, 100)) {
        ASSERT_EQ(NmeaLineParser::parse(text, line), platform::LineFault::None);
        platform::SentenceConverter::Records records;
        platform::SentenceConverter::convert(line, 0, records);
        if (line.formatter == "GGA") {
            const auto& fix = dynamic_cast<const sd::GnssLatLon&>(*records.at(0));
            fixes[line.talker] = {fix.lat, fix.lon};
        }
    }
    ASSERT_EQ(fixes.count("GP"), 1u);
    ASSERT_EQ(fixes.count("GN"), 1u);
    // The positions are written to 1e-5 minutes, about 2 cm.
    EXPECT_NEAR(distance(fixes["GP"].first, fixes["GP"].second, fixes["GN"].first, fixes["GN"].second), 30.0, 0.05);
}

TEST(ScenarioSource, ReceiverReportsTheAntenna)
{
    Scenario scenario;
    scenario.lat = 59.8;
    scenario.lon = 10.7;
    scenario.startUtcMs = 1780308000000LL; // 2026-06-01 10:00:00
    scenario.antennaForward = 12.0;
    scenario.legs = {{90.0, 0.0, 100.0, 0.0}};
    ScenarioSource source(scenario, 0);
    NmeaLine line;
    bool sawFix = false;
    for (const auto& text : linesUntil(source, 100)) {
        ASSERT_EQ(NmeaLineParser::parse(text, line), platform::LineFault::None);
        platform::SentenceConverter::Records records;
        platform::SentenceConverter::convert(line, 0, records);
        if (line.formatter == "GGA" && line.talker == "GP") {
            const auto& fix = dynamic_cast<const sd::GnssLatLon&>(*records.at(0));
            // Heading east, the antenna 12 m forward lies 12 m east of the reference point.
            EXPECT_NEAR(distance(59.8, 10.7, fix.lat, fix.lon), 12.0, 0.05);
            EXPECT_GT(fix.lon, 10.7);
            sawFix = true;
        }
        if (line.formatter == "ZDA") {
            EXPECT_EQ(dynamic_cast<const sd::GnssDatetime&>(*records.at(0)).utcMs, 1780308000000LL);
        }
    }
    EXPECT_TRUE(sawFix);
}

TEST(ScenarioSource, TheAnemometerFeelsTheTrueWindAndTheShipsWay)
{
    struct Case {
        double course, speed, windFrom, windSpeed;
    };
    const Case cases[] = {{0, 12, 220, 14}, {90, 0, 30, 20}, {45, 10, 45, 0}, {300, 6, 120, 6}};
    for (const Case& c : cases) {
        Scenario scenario;
        scenario.lat = 59.8;
        scenario.lon = 10.7;
        scenario.legs = {{c.course, c.speed, 100.0, 0.0}};
        scenario.windFromDeg = c.windFrom;
        scenario.windSpeedKn = c.windSpeed;
        ScenarioSource source(scenario, 1780308000000LL);
        NmeaLine line;
        bool sawWind = false;
        for (const auto& text : linesUntil(source, 1000)) {
            ASSERT_EQ(NmeaLineParser::parse(text, line), platform::LineFault::None);
            if (line.formatter != "MWV") {
                continue;
            }
            platform::SentenceConverter::Records records;
            ASSERT_EQ(platform::SentenceConverter::convert(line, 0, records), platform::LineFault::None);
            const auto& wind = dynamic_cast<const sd::AnemometerData&>(*records.at(0));
            EXPECT_EQ(wind.windType, 2);
            // Back to the true wind: the felt wind less the ship's way, turned by the heading.
            const double rad = M_PI / 180.0;
            const double ahead = wind.speed * std::cos(wind.angle * rad) - c.speed;
            const double abeam = wind.speed * std::sin(wind.angle * rad);
            EXPECT_NEAR(std::hypot(ahead, abeam), c.windSpeed, 0.1) << c.course;
            if (c.windSpeed > 0) {
                const double from = std::fmod(c.course + std::atan2(abeam, ahead) / rad + 720.0, 360.0);
                EXPECT_NEAR(std::remainder(from - c.windFrom, 360.0), 0.0, 0.5) << c.course;
            }
            sawWind = true;
        }
        EXPECT_TRUE(sawWind);
    }
}

class ScenarioThroughStandInTest : public SensorStandInFixture {};

TEST_F(ScenarioThroughStandInTest, VoyageReachesTheDispatcherAsSensorData)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseFile(kBundled, scenario, error)) << error;
    sensors().setAntennaOffset(scenario.antennaForward, scenario.antennaStarboard);
    sensors().addSource(std::make_unique<ScenarioSource>(scenario, 1780308000000LL));
    m_clockMs += 10999; // steps 0 to 109
    settle();
    std::map<int, int> byType;
    std::map<int, std::string> sensorOf;
    for (const auto& event : dataEvents()) {
        ++byType[event.dataType];
        sensorOf[event.dataType] = event.sensorId;
        if (event.dataType == 0) {
            const auto& fix = dynamic_cast<const sd::GnssLatLon&>(*event.data);
            EXPECT_FLOAT_EQ(fix.offsetX, 12.0f);
            EXPECT_FLOAT_EQ(fix.offsetY, 0.0f);
        }
    }
    EXPECT_EQ(byType[7], 110);
    EXPECT_EQ(byType[0], 2 * 11); // GGA and RMC
    EXPECT_EQ(byType[3], 2 * 11); // RMC and VTG
    EXPECT_EQ(byType[10], 11);
    EXPECT_EQ(byType[20], 11);
    EXPECT_EQ(byType[21], 11);
    EXPECT_EQ(sensorOf[0], "GPS1");
    EXPECT_EQ(sensorOf[7], "GYRO1");
    EXPECT_EQ(sensorOf[10], "ECHO1");
    if (ScenarioSource::canEncodeAis()) {
        // The first target speaks at steps 5 and 105, the second at 42; each sends its static
        // data (two sentences) with its first report. The AtoN reports at step 79 and the
        // SART at 16; the tracked target's TTM at 53 comes from the radar.
        EXPECT_EQ(byType[9], 4 + 3 + 1 + 1);
        EXPECT_EQ(sensorOf[9], "AIS1");
        EXPECT_EQ(byType[14], 1);
    }
    EXPECT_TRUE(sensors().inputCounts().empty());
}

TEST(ScenarioAisSentences, GpsdDecodesTheSameFields)
{
    if (!ScenarioSource::canEncodeAis()) {
        GTEST_SKIP() << "no AIS encoder in this build";
    }
    const QString gpsdecode = QStandardPaths::findExecutable("gpsdecode");
    if (gpsdecode.isEmpty()) {
        GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
    }
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseFile(kBundled, scenario, error)) << error;
    ScenarioSource source(scenario, 1780308000000LL);
    std::string input;
    for (const auto& text : linesUntil(source, 20000)) {
        if (text.rfind("!AIVDM", 0) == 0) {
            input += text + "\r\n";
        }
    }
    const ScenarioTrack nordlys = source.targets()[0];

    QProcess process;
    process.start(gpsdecode, {"-u"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');

    int positions = 0;
    int statics = 0;
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const auto json = nlohmann::json::parse(line.toStdString());
        if (json.value("class", "") != "AIS") {
            continue;
        }
        const uint32_t mmsi = json.at("mmsi").get<uint32_t>();
        // The two vessels; the AtoN and the SART have their own test.
        if (mmsi != scenario.targets[0].mmsi && mmsi != scenario.targets[1].mmsi) {
            continue;
        }
        const size_t index = mmsi == scenario.targets[0].mmsi ? 0 : 1;
        const auto& target = scenario.targets[index];
        ASSERT_EQ(mmsi, target.mmsi);
        const int type = json.at("type").get<int>();
        if (type == 1) {
            ++positions;
            // The first report of each target comes before it has moved far from its start:
            // compare the unscaled integers against the start and the leg.
            const auto& leg = target.legs.at(0);
            EXPECT_EQ(json.at("speed").get<int>(), static_cast<int>(std::lround(leg.speedKn * 10)));
            EXPECT_EQ(json.at("course").get<int>(), static_cast<int>(std::lround(leg.course * 10)) % 3600);
            EXPECT_EQ(json.at("heading").get<int>(), static_cast<int>(std::lround(leg.course)) % 360);
            EXPECT_NEAR(json.at("lat").get<int>() / 600000.0, target.lat, 0.01);
            EXPECT_NEAR(json.at("lon").get<int>() / 600000.0, target.lon, 0.01);
            EXPECT_EQ(json.at("status").get<int>(), target.navStatus);
        } else if (type == 5) {
            ++statics;
            EXPECT_EQ(json.at("shipname").get<std::string>(), target.name);
            EXPECT_EQ(json.at("callsign").get<std::string>(), target.callSign);
            EXPECT_EQ(json.at("imo").get<uint32_t>(), target.imo);
            EXPECT_EQ(json.at("shiptype").get<int>(), target.shipType);
            EXPECT_EQ(json.at("to_bow").get<int>(), target.toBow);
            EXPECT_EQ(json.at("to_stern").get<int>(), target.toStern);
            EXPECT_EQ(json.at("to_port").get<int>(), target.toPort);
            EXPECT_EQ(json.at("to_starboard").get<int>(), target.toStarboard);
            EXPECT_EQ(json.at("draught").get<int>(), static_cast<int>(std::lround(target.draughtM * 10)));
            EXPECT_EQ(json.at("destination").get<std::string>(), target.destination);
        }
    }
    EXPECT_EQ(positions, 4); // two targets, two reports each in 20 s
    EXPECT_EQ(statics, 2);
    (void)nordlys;
}

} // namespace

namespace {

// An aid to navigation, an AIS-SART and a radar-tracked target beside the own ship.
TEST(ScenarioSource, AtonSartAndTrackedTargetsSpeakTheirOwnSentences)
{
    if (!ScenarioSource::canEncodeAis()) {
        GTEST_SKIP() << "no AIS encoder in this build";
    }
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ScenarioParser::parseText(R"({"start": {"lat": 59.9, "lon": 10.7},
        "legs": [{"course": 0, "speed": 0, "duration": 600}],
        "targets": [
          {"mmsi": 992576001, "kind": "aton", "aidType": 20, "name": "TARNVIK N",
           "start": {"lat": 59.91, "lon": 10.7}, "legs": [{"course": 0, "speed": 0, "duration": 600}]},
          {"mmsi": 970576002, "kind": "sart", "start": {"lat": 59.89, "lon": 10.7},
           "legs": [{"course": 90, "speed": 1, "duration": 600}]},
          {"mmsi": 7, "kind": "arpa", "name": "ECHO", "start": {"lat": 59.9, "lon": 10.75},
           "legs": [{"course": 180, "speed": 6, "duration": 600}]}
        ]})", "inline", scenario, error))
        << error;
    ScenarioSource source(scenario, 1780308000000LL);
    platform::ais::AisDecoder decoder;
    bool aton = false;
    bool sart = false;
    std::string ttm;
    for (const auto& line : linesUntil(source, 20000)) {
        if (line.rfind("$RATTM", 0) == 0) {
            ttm = line;
        }
        platform::ais::AisDecoder::Decoded d;
        if (line.rfind("!AIVDM", 0) != 0 || decoder.push(line, d) != platform::ais::AisOutcome::Decoded) {
            continue;
        }
        if (const auto* n = std::get_if<platform::ais::AidToNavigationReport>(&d.message)) {
            aton = n->mmsi == 992576001 && n->aidType == 20 && n->name == "TARNVIK N" && !n->virtualAid;
        } else if (const auto* p = std::get_if<platform::ais::PositionReport>(&d.message)) {
            sart = sart || (p->mmsi == 970576002 && p->navStatus == 14);
        } else {
            ADD_FAILURE() << "a static report of an AtoN or SART: " << line;
        }
    }
    EXPECT_TRUE(aton);
    EXPECT_TRUE(sart);
    ASSERT_FALSE(ttm.empty());
    // Number, range and true bearing from the own ship, speed and course, name.
    const QStringList f = QString::fromStdString(ttm.substr(0, ttm.find('*'))).split(',');
    ASSERT_GE(f.size(), 12);
    EXPECT_EQ(f[1], "07");
    EXPECT_NEAR(f[2].toDouble(), 1.5, 0.05);
    EXPECT_NEAR(f[3].toDouble(), 90.0, 2.0); // it has moved south a little
    EXPECT_EQ(f[4], "T");
    EXPECT_EQ(f[5].toDouble(), 6.0);
    EXPECT_EQ(f[6].toDouble(), 180.0);
    EXPECT_EQ(f[11], "ECHO");
}

} // namespace
