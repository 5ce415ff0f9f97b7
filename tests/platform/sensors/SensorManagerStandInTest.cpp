#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "SensorStandInFixture.h"
#include "sensors/NmeaLineParser.h"
#include "sensors/ReplaySource.h"
#include "sensors/SentenceConverter.h"
#include "sensors/SensorRecords.h"
#include "sensors/TransmissionGroups.h"

namespace sd = velmora::sensors;
using platform::NmeaLineParser;

namespace {

class SensorManagerStandInTest : public SensorStandInFixture {};

// A file that can't be opened gives an empty string, so a search in the result fails its
// expectation instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(SensorManagerStandInTest, DemonstrationSetIsCreatedAndStored)
{
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    std::vector<std::string> ids;
    std::set<std::string> enabled;
    for (const auto& c : configs) {
        ids.push_back(c.id);
        if (c.enabled) {
            enabled.insert(c.id);
        }
    }
    // The ids are compared as a list because their order counts: the type checks below address the
    // entries by index. VDR1, BNWAS1 and BAM1 are present but switched off.
    EXPECT_EQ(ids, (std::vector<std::string>{"GPS1", "GYRO1", "ECHO1", "LOG1", "AIS1", "ARPA1", "WIND1", "VDR1",
                                             "BNWAS1", "BAM1", "GPS2"}));
    EXPECT_EQ(enabled, (std::set<std::string>{"GPS1", "GYRO1", "ECHO1", "LOG1", "AIS1", "ARPA1", "WIND1", "GPS2"}));
    EXPECT_EQ(configs[7].type, sd::VDR);
    EXPECT_EQ(configs[8].type, sd::BNWAS);
    EXPECT_EQ(configs[9].type, sd::BAM);
    EXPECT_EQ(sensors().configPath(), m_configDir + "/sensor_manager/sensors.json");
    EXPECT_NE(readFile(sensors().configPath()).find("\"GYRO1\""), std::string::npos);
}

TEST_F(SensorManagerStandInTest, ChangesAreStoredAndReadBackByTheNextStart)
{
    ASSERT_TRUE(sensors().addSensor(sd::Position, "Second GPS"));
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    ASSERT_EQ(configs.size(), 12u);
    sd::SensorConfig added = configs.back();
    // The new id continues the numbering of its kind: GPS1 and GPS2 exist, so a position sensor
    // becomes GPS3. The given text is only its name.
    EXPECT_EQ(added.id, "GPS3");
    EXPECT_EQ(added.name, "Second GPS");
    added.enabled = true;
    added.priority = 7;
    added.posX = 1.5f;
    ASSERT_TRUE(sensors().updateSensorConfig(added));
    ASSERT_TRUE(sensors().removeSensor("ARPA1"));
    EXPECT_FALSE(sensors().removeSensor("ARPA1"));
    sd::SensorConfig unknown;
    unknown.id = "NOPE";
    EXPECT_FALSE(sensors().updateSensorConfig(unknown));
    settle();
    EXPECT_EQ(m_dispatcher->sent(20).size(), 3u);
    // One event 22 for two removeSensor calls: the second finds no ARPA1, returns false and
    // announces nothing.
    ASSERT_EQ(m_dispatcher->sent(22).size(), 1u);
    EXPECT_EQ(std::any_cast<sd::SensorInfo>(m_dispatcher->sent(22)[0].payload).id, "ARPA1");

    m_sensors.reset();
    sensors().getSensorConfigs(configs);
    ASSERT_EQ(configs.size(), 11u);
    EXPECT_EQ(configs.back().id, "GPS3");
    EXPECT_TRUE(configs.back().enabled);
    EXPECT_EQ(configs.back().priority, 7u);
    EXPECT_FLOAT_EQ(configs.back().posX, 1.5f);
    EXPECT_EQ(sensors().getSensorName("GPS3"), "Second GPS");
    // An id that is not in the list gives an empty name, not an error.
    EXPECT_EQ(sensors().getSensorName("ARPA1"), "");
}

TEST_F(SensorManagerStandInTest, UnreadableConfigurationIsKeptAsBad)
{
    const std::string path = m_configDir + "/sensor_manager/sensors.json";
    QDir().mkpath(QString::fromStdString(m_configDir + "/sensor_manager"));
    const std::string corrupt = "{\"sensors\": [ {\"id\": \"GPS1\", ";
    std::ofstream(path) << corrupt;

    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    // The broken text names a single sensor, so 11 shows that the demonstration set was taken
    // instead and nothing was salvaged. The old text moves to the .bad file and the set is written
    // in its place.
    EXPECT_EQ(configs.size(), 11u);
    EXPECT_EQ(readFile(path + ".bad"), corrupt);
    EXPECT_NE(readFile(path).find("\"BNWAS1\""), std::string::npos);
    bool logged = false;
    for (const auto& line : m_logger->lines()) {
        // Path, ".bad" and severity have to meet in one log line; spread over several lines they
        // don't count.
        logged = logged || (line.text.find(path) != std::string::npos && line.text.find(".bad") != std::string::npos &&
                            line.severity == velmora::logger::ERROR);
    }
    EXPECT_TRUE(logged);
}

TEST_F(SensorManagerStandInTest, WrongTypesInTheConfigurationAreUnreadableToo)
{
    const std::string path = m_configDir + "/sensor_manager/sensors.json";
    QDir().mkpath(QString::fromStdString(m_configDir + "/sensor_manager"));
    // This is well-formed JSON, but the type is a string where a number belongs. It has to end in
    // the same fallback as broken syntax, not in an exception or a half-read sensor.
    std::ofstream(path) << R"({"sensors": [{"id": "GPS1", "type": "gps"}]})";
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    EXPECT_EQ(configs.size(), 11u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + ".bad")));
}

TEST_F(SensorManagerStandInTest, ManualValuesAndCorrectionsReadBack)
{
    // Before anything is set the flag is false and the value 0.0; a caller has to look at the
    // flag, since 0.0 is also a valid heading.
    EXPECT_EQ(sensors().getManualHeading(), std::make_pair(false, 0.0));
    sensors().setManualHeading({123.5, true});
    sensors().setManualSpeed({7.25, true});
    sensors().setManualPosition({59.9, 10.7, true});
    EXPECT_EQ(sensors().getManualHeading(), std::make_pair(true, 123.5));
    EXPECT_EQ(sensors().getManualSpeed(), std::make_pair(true, 7.25));
    EXPECT_DOUBLE_EQ(sensors().getManualPosition().lat, 59.9);
    sensors().setHeadingCorrection(1.5);
    double value = 0;
    sensors().getHeadingCorrection(value);
    EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST_F(SensorManagerStandInTest, WritesAreRecordedWithFreshNumbers)
{
    // Message numbers start above zero because 0 is the answer for a refused write. The write to
    // NOSUCH gets 0 and leaves no entry, so two writes are recorded after three calls.
    const uint64_t first = sensors().writeSentence("BAM1", "$ECALR,1*00\r\n");
    const uint64_t second = sensors().writeFile("VDR1", "/tmp/screen.png", {{sd::IsFile, true}});
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_EQ(sensors().writeSentence("NOSUCH", "$ECALR,1*00\r\n"), 0u);
    const auto writes = sensors().writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].sensorId, "BAM1");
    EXPECT_EQ(writes[1].payload, "/tmp/screen.png");
    EXPECT_TRUE(writes[1].isFile);
    // The cast throws if the option was stored as anything but a bool, which also fails the test.
    EXPECT_EQ(std::any_cast<bool>(writes[1].options.at(sd::IsFile)), true);
}

TEST_F(SensorManagerStandInTest, FileWritesAnswerWithTheChosenOutcomeAfterTheCopy)
{
    using Outcome = platform::SensorManagerStandIn::WriteOutcome;
    struct Case {
        Outcome outcome;
        int delayMs;
        size_t statuses;
        bool success;
    };
    // Each row gives the outcome, its delay, the number of events 18 expected and the success flag
    // they carry. With Never no status comes at all, so the flag of that row is not looked at.
    const Case cases[] = {{Outcome::Success, 0, 1, true}, {Outcome::Failure, 0, 1, false},
                          {Outcome::Never, 0, 0, false}, {Outcome::Success, 5000, 1, true}};
    for (const Case& c : cases) {
        // Each round counts its own statuses, so those of the round before have to go first. The
        // recorded writes are not cleared, which is why the copy is looked up with writes.back().
        m_dispatcher->clearSent();
        sensors().setWriteOutcome(c.outcome, c.delayMs);
        const std::string file = m_root.path().toStdString() + "/shot.png";
        {
            // The inner block closes the stream, so the seven bytes are in the file before
            // writeFile copies it.
            std::ofstream out(file, std::ios::binary);
            out << "picture";
        }
        const uint64_t number = sensors().writeFile("VDR1", file, {{sd::IsFile, true}});
        ASSERT_NE(number, 0u);
        // The caller may delete its file once writeFile has returned.
        std::remove(file.c_str());
        settle();
        if (c.delayMs > 0) {
            // With a delay of 5000 the status must still be outstanding here, since the clock has
            // not moved. The copy, by contrast, has been made already.
            EXPECT_TRUE(m_dispatcher->sent(18).empty());
            // The clock moves first and the empty text, which holds no line, follows: the status
            // is due only once 5000 ms have passed on this clock.
            m_clockMs += c.delayMs;
            sensors().feedText("");
            settle();
        }
        const auto sent = m_dispatcher->sent(18);
        ASSERT_EQ(sent.size(), c.statuses);
        if (c.statuses == 1) {
            const auto status = std::any_cast<sd::SensorWriteStatus>(sent[0].payload);
            EXPECT_EQ(status.messageNumber, number);
            EXPECT_EQ(status.success, c.success);
        }
        const auto writes = sensors().writes();
        // The original was deleted straight after writeFile, so "picture" can only be read here if
        // the copy was complete by the time the call returned.
        std::ifstream copy(writes.back().copy, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "picture");
    }
}

TEST_F(SensorManagerStandInTest, BamSentenceIsPublishedAsEvent12)
{
    sensors().emitBamSentence("$BAALF,1,1,0,,W,A,M,BAM,1,1,0,0,TEST*00\r\n");
    settle();
    const auto sent = m_dispatcher->sent(12);
    ASSERT_EQ(sent.size(), 1u);
    // The text arrives as a std::string with its line end still on it; receivers of event 12 must
    // expect the "\r\n".
    EXPECT_EQ(std::any_cast<std::string>(sent[0].payload), "$BAALF,1,1,0,,W,A,M,BAM,1,1,0,0,TEST*00\r\n");
}

// ---- replays of the captures ---------------------------------------------------------------

TEST_F(SensorManagerStandInTest, PlotterCaptureGivesFixesHeadingsAndTheRest)
{
    // A pace of 0.0 lets the whole capture through without any movement of the clock, so the exact
    // counts below cover the complete file.
    ASSERT_TRUE(sensors().replayFile(capture("plotter-ijsselmeer.log"), 10.0, 0.0));
    settle();
    std::map<int, int> byType;
    std::map<int, std::set<std::string>> sensorsByType;
    const sd::GnssLatLon* firstFix = nullptr;
    const sd::CompassHeading* firstHeading = nullptr;
    for (const auto& event : dataEvents()) {
        ++byType[event.dataType];
        sensorsByType[event.dataType].insert(event.sensorId);
        ASSERT_TRUE(event.data);
        // The type is held twice, in the event and in its record. Receivers pick the record class
        // by the event's number, so the two must agree.
        EXPECT_EQ(event.data->dataType(), event.dataType);
        EXPECT_FALSE(event.fromMaster);
        if (event.dataType == 0 && firstFix == nullptr) {
            firstFix = dynamic_cast<const sd::GnssLatLon*>(event.data.get());
        }
        if (event.dataType == 7 && firstHeading == nullptr) {
            firstHeading = dynamic_cast<const sd::CompassHeading*>(event.data.get());
        }
    }
    // 138 GGA + 147 GLL + 146 RMC positions; 146 RMC + 148 VTG courses; ZDA and RMC dates.
    EXPECT_EQ(byType[0], 138 + 147 + 146);
    EXPECT_EQ(byType[3], 146 + 148);
    EXPECT_EQ(byType[1], 154 + 146);
    EXPECT_EQ(byType[7], 1457);
    EXPECT_EQ(byType[10], 149 + 148);
    EXPECT_EQ(byType[20], 150);
    EXPECT_EQ(byType[30], 300 + 150); // MWV relative and theoretical, MWD true
    EXPECT_GT(byType[4], 138);
    EXPECT_EQ(sensorsByType[0], std::set<std::string>{"GPS1"});
    EXPECT_EQ(sensorsByType[7], std::set<std::string>{"GYRO1"});
    EXPECT_EQ(sensorsByType[10], std::set<std::string>{"ECHO1"});
    EXPECT_EQ(sensorsByType[20], std::set<std::string>{"LOG1"});
    EXPECT_EQ(sensorsByType[30], std::set<std::string>{"WIND1"});

    ASSERT_NE(firstFix, nullptr);
    // The sentence holds degrees and minutes run together: 5251.0094 is 52 degrees and 51.0094
    // minutes, so 52 + 51.0094 / 60 = 52.850157. The longitude 00518.8172 has three digits of
    // degrees and becomes 5.313620 in the same way.
    EXPECT_NEAR(firstFix->lat, 52.0 + 51.0094 / 60.0, 1e-9); // the capture's first GGA
    EXPECT_NEAR(firstFix->lon, 5.0 + 18.8172 / 60.0, 1e-9);
    EXPECT_EQ(firstFix->modeIndicator, 'A');
    ASSERT_NE(firstHeading, nullptr);
    // The magnetic reading is passed on as it stands and flagged as magnetic; turning it into a
    // true heading is left to the receiver.
    EXPECT_DOUBLE_EQ(firstHeading->heading, 229.8);
    EXPECT_TRUE(firstHeading->isMagnetic);
    EXPECT_EQ(firstHeading->talker, "SD");
    EXPECT_EQ(firstHeading->formatter, "HDG");

    // Sentences that are well formed but have no record to become are counted here by formatter,
    // apart from the faults in inputCounts(). Using at() makes a missing formatter throw and so
    // fail the test.
    const auto dropped = sensors().droppedFormatters();
    EXPECT_EQ(dropped.at("GSV"), 436u);
    EXPECT_EQ(dropped.at("VLW"), 150u);
    EXPECT_EQ(dropped.at("XDR"), 148u);
    for (const char* route : {"RMB", "APB", "XTE", "BOD", "AAM"}) {
        EXPECT_GT(dropped.at(route), 140u) << route;
    }
    const auto counts = sensors().inputCounts();
    EXPECT_EQ(counts.at("comment"), 8u);
    // A reason enters the map only once it has occurred, so its absence is tested with count();
    // at() would throw.
    EXPECT_EQ(counts.count("checksum failed"), 0u);
    // The MTW lines of the capture carry no temperature.
    EXPECT_EQ(counts.at("empty fields"), 149u);
}

TEST_F(SensorManagerStandInTest, SourceIsAnnouncedBeforeItsFirstDatum)
{
    ASSERT_TRUE(sensors().replayFile(capture("plotter-ijsselmeer.log"), 10.0, 0.0));
    settle();
    // Walks the events in the order they were sent. A pair of sensor type and data type enters the
    // set at its event 13, so a datum that overtakes its announcement finds no pair and stops the
    // test.
    std::set<std::pair<int, int>> announced;
    for (const auto& event : m_dispatcher->sent()) {
        if (event.id == 13) {
            const auto s = std::any_cast<sd::SwitchSensor>(event.payload);
            EXPECT_FALSE(s.sourceId.empty());
            announced.insert({s.sensorType, s.dataType});
        } else if (event.id == 14) {
            const auto d = std::any_cast<sd::SensorDataEvent>(event.payload);
            ASSERT_TRUE(announced.count({d.data->type(), d.dataType})) << d.dataType;
        }
    }
    // The set folds repeats together, so equal sizes also prove that no pair was announced twice
    // during the replay.
    EXPECT_EQ(switches().size(), announced.size());
    EXPECT_EQ(sensors().getSensorData(sd::Position, 0), "GPS1");
    EXPECT_EQ(sensors().getSensorData(sd::Heading, 7), "GYRO1");
}

TEST_F(SensorManagerStandInTest, AutopilotCaptureGivesHeadingAndRateOfTurn)
{
    ASSERT_TRUE(sensors().replayFile(capture("pypilot.log"), 10.0, 0.0));
    settle();
    int headings = 0;
    int turns = 0;
    for (const auto& event : dataEvents()) {
        // The record keeps the talker of its sentence, AP, while the event names the configured
        // sensor that took the line. The two need not resemble each other.
        EXPECT_EQ(event.data->talker, "AP");
        EXPECT_EQ(event.sensorId, "GYRO1");
        if (event.dataType == 7) {
            const auto* h = dynamic_cast<const sd::CompassHeading*>(event.data.get());
            ASSERT_NE(h, nullptr);
            EXPECT_TRUE(h->isMagnetic);
            EXPECT_NEAR(h->heading, 218.6, 0.2);
            ++headings;
        } else if (event.dataType == 21) {
            const auto* r = dynamic_cast<const sd::RateOfTurn*>(event.data.get());
            ASSERT_NE(r, nullptr);
            EXPECT_LT(std::abs(r->rot), 0.1);
            ++turns;
        } else {
            // Any third data type is an error here: the XDR lines of this capture must end in the
            // dropped count and not in a record.
            ADD_FAILURE() << "unexpected data type " << event.dataType;
        }
    }
    EXPECT_EQ(headings, 7);
    EXPECT_EQ(turns, 7);
    EXPECT_EQ(sensors().droppedFormatters().at("XDR"), 15u);
}

TEST_F(SensorManagerStandInTest, StoppedReplayPublishesNothingMore)
{
    // At its own pace the capture would run for minutes; the clock of the test stands still.
    ASSERT_TRUE(sensors().replayFile(capture("plotter-ijsselmeer.log"), 10.0, 1.0));
    settle();
    const size_t early = dataEvents().size();
    // The lines due at the very start go out although the clock stands still, so the comparison at
    // the end is not one of zero with zero.
    EXPECT_GT(early, 0u);
    EXPECT_FALSE(sensors().sourcesFinished());
    sensors().stopSources();
    // An hour is more than the rest of the capture needs. Had stopSources() left the source alive,
    // its remaining lines would be due now and the count would grow.
    m_clockMs += 3600000;
    settle();
    EXPECT_TRUE(sensors().sourcesFinished());
    EXPECT_EQ(dataEvents().size(), early);
}

TEST_F(SensorManagerStandInTest, AisCaptureGivesEveryTargetSentence)
{
    ASSERT_TRUE(sensors().replayFile(capture("ais-nmea.log"), 10.0, 0.0));
    settle();
    int targets = 0;
    int positions = 0;
    for (const auto& event : dataEvents()) {
        if (event.dataType == 9) {
            EXPECT_EQ(event.sensorId, "AIS1");
            // AIS sentences start with "!" where others have "$"; the prefix compared is seven
            // characters long, comma included.
            EXPECT_EQ(event.data->sentence.substr(0, 7), "!AIVDM,");
            EXPECT_EQ(event.data->type(), sd::AIS);
            ++targets;
        } else if (event.dataType == 0) {
            ++positions;
        }
    }
    EXPECT_EQ(targets, 183);
    EXPECT_EQ(positions, 164 * 3);
}

// ---- bad input -------------------------------------------------------------------------------

TEST_F(SensorManagerStandInTest, BadInputIsCountedByReason)
{
    // Each case is one line that must be refused for exactly the reason beside it.
    // NmeaLineParser::frame supplies a correct checksum, so those cases fail for their fields
    // alone. The first line breaks off after one checksum digit, the second before its "*", and
    // the "too long" one has 7 + 493 = 500 characters.
    struct Case {
        const char* reason;
        std::string text;
    };
    const Case cases[] = {
        {"truncated", "$GPGGA,094736,5251.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,*4"},
        {"truncated", "$GPGG"},
        {"binary", std::string("$GP\x01\x02\xfe\xff noise", 14)},
        {"too long", "$GPGGA," + std::string(493, '9')},
        {"no framing", "GPGGA,094736,5251.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,*4B"},
        {"empty fields", NmeaLineParser::frame('$', "GPGGA,,,,,,,,,,,,,,")},
        {"empty fields", NmeaLineParser::frame('$', "HEHDT,,T")},
        {"missing fields", NmeaLineParser::frame('$', "GPRMC,094737,A")},
        {"bad checksum field", "$HEHDT,123.4,T*ZZ"},
    };
    // Built from the table, so a repeated reason adds up: "truncated" and "empty fields" are
    // expected twice. Comparing whole maps also catches a line that is counted under a second
    // reason.
    std::map<std::string, uint64_t> expected;
    std::string text;
    for (const Case& c : cases) {
        ++expected[c.reason];
        text += c.text + "\r\n";
    }
    sensors().feedText(text);
    settle();
    EXPECT_EQ(sensors().inputCounts(), expected);
    EXPECT_TRUE(dataEvents().empty());
}

// The lines a source had refused reach the log as one WARNING per source and minute, counted
// by reason since the report before; a clean source leaves no line.
TEST_F(SensorManagerStandInTest, RefusedInputIsReportedBySourceAtMostOnceAMinute)
{
    // One position and one heading line, both faultless. The spoilt text starts with the same
    // forty good lines, so faults have to be counted among lines that pass.
    const std::string gga = NmeaLineParser::frame('$', "GPGGA,094736,5251.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,");
    const std::string hdt = NmeaLineParser::frame('$', "HEHDT,123.4,T");
    std::string clean;
    for (int i = 0; i < 20; ++i) {
        clean += gga + "\r\n" + hdt + "\r\n";
    }
    // Spoilt as a bad cable or a confused instrument spoils them, with the counts they give.
    std::string spoilt = clean;
    // A wrong sum and a sum that isn't hexadecimal share the report's word "checksum", although
    // inputCounts() keeps them apart: 1 + 2 = 3.
    spoilt += "$HEHDT,123.4,T*00\r\n$HEHDT,123.4,T*ZZ\r\n$HEHDT,123.4,T*ZZ\r\n";             // checksum 3
    // 100007 characters without a line end are still one line and count once, however many pieces
    // they are read in.
    spoilt += "$GPGGA," + std::string(100000, '9') + "\r\n";                                    // too long 1
    // Four faults that the report puts together as "unreadable field": a line cut short, one with
    // binary bytes, one with too few fields and one with a letter in its number. The explicit
    // length of 13 keeps the zero byte, at which a plain literal would end.
    spoilt += "$GPGG\r\n" + std::string("$GP\x01\x02\xfe\xff\0noise", 13) + "\r\n" +
              NmeaLineParser::frame('$', "GPRMC,094737,A") + "\r\n" +
              NmeaLineParser::frame('$', "HEHDT,12x.4,T") + "\r\n";                              // unreadable field 4
    for (int i = 0; i < 5; ++i) {
        // 9100.0000 reads as 91 degrees and 0 minutes. The number itself is readable but lies
        // beyond the pole, so it counts as out of range.
        spoilt += NmeaLineParser::frame('$', "GPGGA,094736,9100.0000,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,") + "\r\n";
    }                                                                                            // out of range 5
    spoilt += NmeaLineParser::frame('$', "GPGSV,3,1,12,07,10,333,39") + "\r\n";                  // unknown sentence 1
    spoilt += "\r\n# a comment of the capture\r\n";                                              // not counted
    // Collects the reports about one source, cut free of whatever the log puts before them. The ":
    // " after the name keeps a source from matching another whose name merely starts the same way.
    const auto reports = [this](const std::string& source) {
        std::vector<std::string> found;
        for (const auto& line : m_logger->lines()) {
            if (line.text.find("sensor input from " + source + ": ") != std::string::npos) {
                EXPECT_EQ(line.severity, velmora::logger::WARNING);
                found.push_back(line.text.substr(line.text.find("sensor input from ")));
            }
        }
        return found;
    };

    // The last argument is the name under which the report lists this source.
    sensors().addSource(platform::ReplaySource::fromText(clean, 10.0, 0.0, "clean.log"));
    settle();
    // Two minutes leave time for a report to fall due, so the empty result means that there was
    // nothing to tell.
    m_clockMs += 120000;
    settle();
    EXPECT_TRUE(reports("clean.log").empty());

    sensors().addSource(platform::ReplaySource::fromText(spoilt, 10.0, 0.0, "spoilt.log"));
    settle();
    const std::string first = "sensor input from spoilt.log: lines refused since the last report: checksum 3, "
                              "too long 1, unreadable field 4, out of range 5, unknown sentence 1";
    ASSERT_EQ(reports("spoilt.log"), std::vector<std::string>{first});

    // The same source spoils more within the minute: reported when the minute is over.
    sensors().addSource(platform::ReplaySource::fromText(clean + "$HEHDT,123.4,T*ZZ\r\n", 10.0, 0.0, "spoilt.log"));
    settle();
    // One millisecond short of the minute the new fault is still held back; the next step
    // completes 60000 ms and releases it.
    m_clockMs += 59999;
    settle();
    EXPECT_EQ(reports("spoilt.log").size(), 1u);
    m_clockMs += 1;
    settle();
    // The counters started again at the first report, so only the one fault since then appears.
    // The reasons without a fault are still listed, with 0, which keeps the form of the line
    // constant.
    const std::string second = "sensor input from spoilt.log: lines refused since the last report: checksum 1, "
                               "too long 0, unreadable field 0, out of range 0, unknown sentence 0";
    EXPECT_EQ(reports("spoilt.log"), (std::vector<std::string>{first, second}));

    // Clean again: nothing more, however long.
    sensors().addSource(platform::ReplaySource::fromText(clean, 10.0, 0.0, "spoilt.log"));
    settle();
    // Ten quiet minutes bring no report full of zeros: a report needs at least one refused line.
    m_clockMs += 600000;
    settle();
    EXPECT_EQ(reports("spoilt.log").size(), 2u);
    EXPECT_TRUE(reports("clean.log").empty());
}

TEST_F(SensorManagerStandInTest, FailedChecksumIsPublishedMarked)
{
    // The readings 229.8 and 230.0 have the same checksum, 36: XORed together, the digits 2, 2, 9,
    // 8 give 1, as do 2, 3, 0, 0. The first line is therefore wrong only in its stated 00.
    sensors().feedText("$SDHDG,229.8,,,1.3,E*00\n$SDHDG,230.0,,,1.3,E*36\n");
    settle();
    const auto events = dataEvents();
    ASSERT_EQ(events.size(), 2u);
    // A well-formed but wrong sum does not stop a sentence: its datum goes out with crcValid
    // false, and the receiver has to check that flag. A sum that isn't hexadecimal, as in the
    // tests above, yields no datum.
    EXPECT_TRUE(events[0].data->crcPresent);
    EXPECT_FALSE(events[0].data->crcValid);
    EXPECT_TRUE(events[1].data->crcValid);
    EXPECT_EQ(sensors().inputCounts().at("checksum failed"), 1u);
}

TEST_F(SensorManagerStandInTest, BareCarriageReturnEndsALine)
{
    const std::string hdt = NmeaLineParser::frame('$', "HEHDT,123.4,T");
    const std::string rot = NmeaLineParser::frame('$', "HEROT,-2.5,A");
    // Separates the lines by "\r" alone and leaves the last one open; the end of the fed text has
    // to close it, or the third event would be missing.
    sensors().feedText(hdt + "\r" + rot + "\r" + hdt);
    settle();
    const auto events = dataEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].dataType, 7);
    EXPECT_EQ(events[1].dataType, 21);
    EXPECT_EQ(events[2].dataType, 7);
    EXPECT_EQ(events[1].data->sentence, rot);
}

TEST_F(SensorManagerStandInTest, SentenceNoEnabledSensorTakesIsCounted)
{
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    for (auto& c : configs) {
        // Switches WIND1 off and leaves the others as they were. These are copies, so nothing
        // changes until setSensors hands the list back.
        c.enabled = c.id != "WIND1" && c.enabled;
    }
    sensors().setSensors(configs);
    sensors().feedText("$WIMWV,57.5,R,13.0,N,A*26\n");
    settle();
    EXPECT_TRUE(dataEvents().empty());
    // The wind sentence itself is known and sound. It counts as "no sensor" because nobody takes
    // it, not as a dropped formatter.
    EXPECT_EQ(sensors().inputCounts().at("no sensor"), 1u);
}

// ---- source choice ---------------------------------------------------------------------------

class SourceChoiceTest : public SensorStandInFixture {
protected:
    // The base has to be set up first, since sensors() relies on it. The demonstration set then
    // gives way to two position sensors: GPS1 with priority 1 is preferred to GPS2 with priority
    // 2, and either counts as silent after more than 3000 ms.
    void SetUp() override
    {
        SensorStandInFixture::SetUp();
        std::vector<sd::SensorConfig> configs;
        for (const auto& [id, priority] : {std::make_pair("GPS1", 1), std::make_pair("GPS2", 2)}) {
            sd::SensorConfig c;
            c.type = sd::Position;
            c.id = id;
            c.name = id;
            c.priority = priority;
            c.timeout = 3000;
            c.enabled = true;
            configs.push_back(c);
        }
        sensors().setSensors(configs);
    }
    // The latitude merely numbers the fixes of a test so that they can be told apart; its value is
    // not checked.
    void fix(const std::string& sensorId, double lat)
    {
        auto record = std::make_shared<sd::GnssLatLon>();
        record->lat = lat;
        record->modeIndicator = 'A';
        sensors().inject(0, record, sensorId);
    }
    // Puts switches and data into one list in the order sent, so a test can compare the whole
    // course at once. A switch is written "13:" plus the new source, and a bare "13:" means that
    // the source was lost.
    std::vector<std::string> publishedSources()
    {
        std::vector<std::string> result;
        for (const auto& event : m_dispatcher->sent()) {
            if (event.id == 13) {
                result.push_back("13:" + std::any_cast<sd::SwitchSensor>(event.payload).sourceId);
            } else if (event.id == 14) {
                result.push_back(std::any_cast<sd::SensorDataEvent>(event.payload).sensorId);
            }
        }
        return result;
    }
};

TEST_F(SourceChoiceTest, BetterPriorityWinsAndTheOtherIsHeldBack)
{
    fix("GPS2", 1);
    fix("GPS1", 2);
    fix("GPS2", 3);
    fix("GPS1", 4);
    settle();
    // GPS2 becomes the source for want of a better one, then GPS1 takes over at its first fix. The
    // third fix, from GPS2, is dropped without a trace, and the fourth needs no new announcement
    // because GPS1 is the source already.
    EXPECT_EQ(publishedSources(), (std::vector<std::string>{"13:GPS2", "GPS2", "13:GPS1", "GPS1", "GPS1"}));
    EXPECT_EQ(sensors().getSensorData(sd::Position, 0), "GPS1");
}

TEST_F(SourceChoiceTest, SilentSourceTimesOutAndTheNextOneTakesOver)
{
    fix("GPS1", 1);
    settle();
    m_clockMs += 3000; // exactly the time-out: still the source
    settle();
    // At exactly 3000 ms GPS1 still holds the data type, so this fix is withheld, and it is not
    // made up for later. One millisecond on, the empty switch goes out, and only the next fix
    // makes GPS2 the source.
    fix("GPS2", 2);
    settle();
    m_clockMs += 1;
    settle();
    fix("GPS2", 3);
    settle();
    EXPECT_EQ(publishedSources(), (std::vector<std::string>{"13:GPS1", "GPS1", "13:", "13:GPS2", "GPS2"}));
    // The second switch is the bare "13:"; although it names no source, it must say which data it
    // concerns.
    const auto lost = switches()[1];
    EXPECT_EQ(lost.sensorType, sd::Position);
    EXPECT_EQ(lost.dataType, 0);
    EXPECT_EQ(sensors().getSensorData(sd::Position, 0), "GPS2");
}

TEST_F(SourceChoiceTest, ManualSourceHoldsBackSensorData)
{
    // The choice is made before any heading sensor exists: this suite's list holds positions only.
    // It must survive the setSensors call below.
    sensors().switchSource(sd::Heading, 7, "MAN");
    auto heading = std::make_shared<sd::CompassHeading>();
    heading->heading = 10;
    sd::SensorConfig gyro;
    gyro.type = sd::Heading;
    gyro.id = "GYRO1";
    gyro.enabled = true;
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    configs.push_back(gyro);
    sensors().setSensors(configs);
    sensors().inject(7, heading, "GYRO1");
    // Far beyond any sensor's time-out here. A manual source delivers nothing and must not be
    // taken for silent, so the one switch to MAN stays the only one.
    m_clockMs += 100000;
    settle();
    ASSERT_EQ(switches().size(), 1u);
    EXPECT_EQ(switches()[0].sourceId, "MAN");
    EXPECT_TRUE(dataEvents().empty());
    EXPECT_EQ(sensors().getSensorData(sd::Heading, 7), "MAN");
}

TEST_F(SourceChoiceTest, TheWindSwitchedToNoSourceIsPublished)
{
    // No wind source was ever chosen, so nothing really changes, yet the request must still be
    // announced with its empty id.
    sensors().switchSource(sd::Weather, 30, "");
    settle();
    ASSERT_EQ(switches().size(), 1u);
    EXPECT_EQ(switches()[0].sensorType, sd::Weather);
    EXPECT_EQ(switches()[0].dataType, 30);
    EXPECT_EQ(switches()[0].sourceId, "");
}

TEST_F(SourceChoiceTest, MasterDataAndUnknownSensorsArePublishedAsGiven)
{
    fix("GPS2", 1);
    auto record = std::make_shared<sd::GnssLatLon>();
    // GPS9 is not configured and so has no priority to weigh; its record passes beside the source
    // choice. The same holds for the next record, which is marked as coming from the master.
    sensors().inject(0, record, "GPS9", false);
    sensors().inject(0, record, "GPS2", true);
    sensors().setMasterAvailability(0, true);
    settle();
    const auto events = dataEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].sensorId, "GPS9");
    EXPECT_TRUE(events[2].fromMaster);
    ASSERT_EQ(m_dispatcher->sent(66).size(), 1u);
    const auto status = std::any_cast<sd::SensorStatusEvent>(m_dispatcher->sent(66)[0].payload);
    EXPECT_EQ(status.dataType, 0);
    EXPECT_TRUE(status.available);
}

class RecordingTrace : public sd::ISensorTraceCallback {
public:
    void sortedTrace(
        const std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>>& latest) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> texts;
        for (const auto& entry : latest) {
            texts.push_back(entry.first + "=" + entry.second.second);
        }
        sorted.push_back(texts);
    }
    void formatedTrace(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    void rawTrace(const std::vector<char>& bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        raw.emplace_back(bytes.begin(), bytes.end());
    }
    // Returns a copy made under the lock. The mutex is not recursive, so a test that already holds
    // it, as the one reading raw and sorted does, must not call this.
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> raw;
    std::vector<std::vector<std::string>> sorted;
};

TEST_F(SensorManagerStandInTest, TraceGetsTheSensorsLinesUntilStopped)
{
    auto trace = std::make_shared<RecordingTrace>();
    sensors().startTrace("GYRO1", trace);
    sensors().feedText("$SDHDG,229.8,,,1.3,E*36\n$WIMWV,57.5,R,13.0,N,A*26\n");
    settle();
    // The wind line of the same text is taken by WIND1 and must not show in a trace of GYRO1. The
    // traced line comes without its line end.
    EXPECT_EQ(trace->taken(), std::vector<std::string>{"$SDHDG,229.8,,,1.3,E*36"});
    sensors().stopTrace("GYRO1", trace);
    sensors().feedText("$SDHDG,230.0,,,1.3,E*36\n");
    settle();
    EXPECT_EQ(trace->taken().size(), 1u);
}

TEST_F(SensorManagerStandInTest, TraceGivesTheRawBytesAndOnceASecondTheLatestLineOfEachKind)
{
    const std::string hdg1 = NmeaLineParser::frame('$', "SDHDG,229.8,,,1.3,E");
    const std::string hdg2 = NmeaLineParser::frame('$', "SDHDG,230.0,,,1.3,E");
    const std::string hdt1 = NmeaLineParser::frame('$', "HEHDT,231.0,T");
    const std::string hdt2 = NmeaLineParser::frame('$', "HEHDT,232.0,T");
    auto trace = std::make_shared<RecordingTrace>();
    sensors().startTrace("GYRO1", trace);
    sensors().feedText(hdg1 + "\n");
    settle();
    sensors().feedText(hdg2 + "\n" + hdt1 + "\n");
    settle();
    // The first line brought the first summary. The two lines after it fell within the same second
    // and brought none, so this step is what makes the second summary due.
    m_clockMs += 1000;
    sensors().feedText(hdt2 + "\n");
    settle();
    std::lock_guard<std::mutex> lock(trace->mutex);
    ASSERT_EQ(trace->raw.size(), 4u);
    // The raw trace has "\r\n" behind the line although the text was fed with a bare "\n".
    EXPECT_EQ(trace->raw[0], hdg1 + "\r\n");
    ASSERT_EQ(trace->sorted.size(), 2u);
    EXPECT_EQ(trace->sorted[0], (std::vector<std::string>{"SDHDG=" + hdg1}));
    // Only the latest line of each kind survives: hdt1 was replaced by hdt2 before it was ever
    // shown, while hdg2 remains from the second before. The keys are talker plus formatter, and
    // the map sorts them, so HEHDT comes first.
    EXPECT_EQ(trace->sorted[1], (std::vector<std::string>{"HEHDT=" + hdt2, "SDHDG=" + hdg2}));
}

TEST_F(SensorManagerStandInTest, ScriptedRefusalsLeaveTheStoredList)
{
    // A positive number refuses that many calls and then lets them pass again; the same change is
    // turned down once and accepted at the second try.
    sensors().refuseUpdates(1);
    std::vector<sd::SensorConfig> before;
    sensors().getSensorConfigs(before);
    sd::SensorConfig changed = before.front();
    changed.priority = 7;
    EXPECT_FALSE(sensors().updateSensorConfig(changed));
    EXPECT_TRUE(sensors().updateSensorConfig(changed));
    // -1 refuses without end, until the 0 below lifts it. The removal that then succeeds shows
    // that the refused ones had left the sensor in the list.
    sensors().refuseRemovals(-1);
    EXPECT_FALSE(sensors().removeSensor(changed.id));
    EXPECT_FALSE(sensors().removeSensor(changed.id));
    sensors().refuseRemovals(0);
    EXPECT_TRUE(sensors().removeSensor(changed.id));

    sensors().setSerialDevices({"/dev/ttyS4"});
    std::vector<std::string> devices;
    sensors().getSerialDevices(devices);
    EXPECT_EQ(devices, std::vector<std::string>{"/dev/ttyS4"});
}

// ---- publishing thread -----------------------------------------------------------------------

// Records on which thread each event was handed over.
class ThreadRecordingDispatcher : public velmora::event_dispatch::IEventDispatcher {
public:
    InterfaceInfo interfaceInfo() const override { return {}; }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    void subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler>, int) override {}
    // Runs on the thread that hands the event over, so the id taken here is the sender's. The
    // payload is of no interest and is let go.
    void sendEvent(int id, std::any, velmora::event_dispatch::EventIdentity) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.emplace_back(id, std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> threads;
};

TEST(SensorManagerPublishing, EventsLeaveFromTheStandInsOwnThread)
{
    QTemporaryDir root;
    auto dispatcher = std::make_shared<ThreadRecordingDispatcher>();
    platform::SensorManagerStandIn sensors(dispatcher, {}, root.path().toStdString());
    sensors.switchSource(sd::Position, 0, "GPS1");
    sensors.setMasterAvailability(3, false);
    sensors.inject(7, std::make_shared<sd::CompassHeading>(), "GYRO1");
    sensors.feedText("$SDHDG,229.8,,,1.3,E*36\n");
    sensors.emitDiscrepancy({0, std::make_shared<sd::HeadingDifference>(), "GYRO2"});
    sensors.emitPortStatus("GYRO1 established");
    // Each of the six calls above must have led to an event before the list is read. The lock that
    // follows is still needed, because the sending thread lives on.
    ASSERT_TRUE(sensors.waitIdle());
    std::lock_guard<std::mutex> lock(dispatcher->mutex);
    ASSERT_GE(dispatcher->threads.size(), 6u);
    std::set<int> ids;
    for (const auto& sent : dispatcher->threads) {
        ids.insert(sent.first);
    }
    EXPECT_EQ(ids.count(17), 1u);
    EXPECT_EQ(ids.count(19), 1u);
    for (const auto& [id, thread] : dispatcher->threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "event " << id;
        // Being off the test's thread is not enough: comparing with the first entry proves that
        // one single thread sends everything, which is what keeps the order of the events.
        EXPECT_EQ(thread, dispatcher->threads.front().second) << "event " << id;
    }
}

// ---- the sensor pages' tables, talkers and comparisons -----------------------------------

TEST_F(SensorManagerStandInTest, StandardAddressesAreTheGroupsOfTheirData)
{
    // Pairs sensor types with the transmission group whose address and port must be their standard
    // ones. Several types share a group.
    struct Case {
        sd::SensorType type;
        const char* group;
    };
    const Case cases[] = {{sd::Position, "NAVD"}, {sd::Heading, "NAVD"}, {sd::SpeedLog, "NAVD"},
                          {sd::Echo, "NAVD"},     {sd::AIS, "TGTD"},     {sd::ARPA, "TGTD"},
                          {sd::VDR, "VDRD"},      {sd::BAM, "MISC"},     {sd::SfiTransmitter, "MISC"}};
    const auto groups = sensors().getTransmissionGroupAddresses();
    ASSERT_EQ(groups.size(), 39u);
    // The table counts from 0 and the addresses from 1, so the last index, 38, has the address
    // ending in 39 and port 60039.
    EXPECT_EQ(groups.at(38).address, "239.192.0.39");
    EXPECT_EQ(groups.at(38).port, 60039);
    for (const Case& c : cases) {
        const sd::NetAddress standard = sensors().getStandardIp(c.type);
        const sd::NetAddress& expected = groups.at(sd::transmissionGroupOf(c.group));
        EXPECT_EQ(standard.address, expected.address) << c.type;
        EXPECT_EQ(standard.port, expected.port) << c.type;
    }
    // The loop compares one table with another and would miss an error common to both, so one
    // address is also checked as plain text.
    EXPECT_EQ(sensors().getStandardIp(sd::Position).address, "239.192.0.4");
}

TEST_F(SensorManagerStandInTest, PortsAndSentencesByType)
{
    // Reduces the table of a type to its keys, the port numbers, which come out in ascending
    // order.
    const auto keys = [this](sd::SensorType type) {
        std::vector<int> ports;
        for (const auto& entry : sensors().getSfiCollisionDetection(type)) {
            ports.push_back(entry.first);
        }
        return ports;
    };
    EXPECT_EQ(keys(sd::VDR), (std::vector<int>{2}));
    EXPECT_EQ(keys(sd::Route), (std::vector<int>{2}));
    EXPECT_EQ(keys(sd::Position), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sensors().getSentences(sd::Position).count("NSR"), 1u);
    EXPECT_EQ(sensors().getSentences(sd::Heading).count("NSR"), 1u);
    EXPECT_EQ(sensors().getSentences(sd::Echo).count("NSR"), 0u);
    // The demonstration receivers: the INS sentence is offered, not taken.
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    for (const auto& config : configs) {
        for (const auto& sentence : config.sentences) {
            EXPECT_NE(sentence.name, "NSR") << config.id;
        }
    }
}

class ComparisonTest : public SensorStandInFixture {
protected:
    // The talker "*" takes lines from any talker, and the smaller priority number is the preferred
    // one. After more than 3000 ms without data such a sensor counts as silent.
    static sd::SensorConfig sensor(sd::SensorType type, const std::string& id, uint64_t priority,
                                   std::vector<std::string> talkers = {"*"})
    {
        sd::SensorConfig c;
        c.type = type;
        c.id = id;
        c.name = id;
        c.priority = priority;
        c.timeout = 3000;
        c.enabled = true;
        c.talkers = std::move(talkers);
        return c;
    }
    // The events 17 sent so far, copied anew at each call; a test that wants only later ones has
    // to remember the size, as the last test does.
    std::vector<sd::SensorDataDifferenceEvent> differences() const
    {
        std::vector<sd::SensorDataDifferenceEvent> events;
        for (const auto& sent : m_dispatcher->sent(17)) {
            events.push_back(std::any_cast<sd::SensorDataDifferenceEvent>(sent.payload));
        }
        return events;
    }
    void position(const std::string& id, double lat, double lon)
    {
        auto record = std::make_shared<sd::GnssLatLon>();
        record->lat = lat;
        record->lon = lon;
        record->modeIndicator = 'A';
        sensors().inject(0, record, id);
    }
};

TEST_F(ComparisonTest, TalkerFiltersShareTheLinesOut)
{
    // GPS1 has the better priority but takes only the talker GP, so the GN line has to reach GPS2.
    // The filter is applied before priority decides.
    sensors().setSensors({sensor(sd::Position, "GPS1", 1, {"GP"}), sensor(sd::Position, "GPS2", 2, {"GN"})});
    const auto positionsFrom = [this] {
        std::vector<std::string> ids;
        for (const auto& event : dataEvents()) {
            if (event.dataType == 0) {
                ids.push_back(event.sensorId);
            }
        }
        return ids;
    };
    sensors().feedText(NmeaLineParser::frame('$', "GNGGA,100000,5230.000,N,00500.000,E,1,08,1.1,1.0,M,0.0,M,,") +
                       "\n");
    settle();
    EXPECT_EQ(positionsFrom(), (std::vector<std::string>{"GPS2"}));
    sensors().feedText(NmeaLineParser::frame('$', "GPGGA,100001,5230.000,N,00500.000,E,1,08,1.1,1.0,M,0.0,M,,") +
                       "\n");
    settle();
    // The list grows over the whole test, so the first fix from GPS2 is still in it. GPS1 then
    // displaces GPS2 as the source with its first own line.
    EXPECT_EQ(positionsFrom(), (std::vector<std::string>{"GPS2", "GPS1"}));
}

// The sensor that takes a kind of line is found again after every change to the sensors: a
// disabled or removed sensor takes none of the lines it took before, a new one takes them.
TEST_F(ComparisonTest, EveryChangeToTheSensorsChoosesTheReceiverAnew)
{
    const std::string gga =
        NmeaLineParser::frame('$', "GNGGA,100000,5230.000,N,00500.000,E,1,08,1.1,1.0,M,0.0,M,,") + "\n";
    // Feeds the same line each time and looks only at the events added by it. "none" means that no
    // position came of it, because no sensor took the line.
    const auto receiverOfTheLine = [&] {
        const size_t before = dataEvents().size();
        sensors().feedText(gga);
        settle();
        const auto events = dataEvents();
        for (size_t i = before; i < events.size(); ++i) {
            if (events[i].dataType == 0) {
                return events[i].sensorId;
            }
        }
        return std::string("none");
    };
    sensors().setSensors({sensor(sd::Position, "GPS1", 1, {"GN"}), sensor(sd::Position, "GPS2", 2, {"GN"})});
    EXPECT_EQ(receiverOfTheLine(), "GPS1");
    sd::SensorConfig first = sensor(sd::Position, "GPS1", 1, {"GN"});
    first.enabled = false;
    ASSERT_TRUE(sensors().updateSensorConfig(first));
    // The clock has not moved since GPS1 delivered, so GPS2 can't have got its turn through a
    // time-out; the change to the sensors alone must have released GPS1 as receiver and as source.
    EXPECT_EQ(receiverOfTheLine(), "GPS2");
    first.enabled = true;
    first.talkers = {"GP"};
    ASSERT_TRUE(sensors().updateSensorConfig(first));
    // GPS1 is enabled again and has the better priority, but it now asks for GP, and the line
    // comes from GN.
    EXPECT_EQ(receiverOfTheLine(), "GPS2");
    ASSERT_TRUE(sensors().removeSensor("GPS2"));
    EXPECT_EQ(receiverOfTheLine(), "none");
    ASSERT_TRUE(sensors().addSensor(sd::Position, "Third"));
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    ASSERT_EQ(configs.size(), 2u);
    // The added sensor stands last in the list. It is enabled and opened to all talkers here, so
    // that it qualifies for the GN line.
    configs[1].enabled = true;
    configs[1].talkers = {"*"};
    ASSERT_TRUE(sensors().updateSensorConfig(configs[1]));
    EXPECT_EQ(receiverOfTheLine(), configs[1].id);
    sensors().setSensors({sensor(sd::Position, "GPS9", 1, {"GN"})});
    EXPECT_EQ(receiverOfTheLine(), "GPS9");
}

// A long stream's records and events are filled again once the dispatcher's record of sent
// events lets go of them: each datum is what its sentence alone makes, with nothing left over
// from the datum the memory held before.
TEST_F(ComparisonTest, DataFilledAgainAreWhatTheirSentencesMake)
{
    sensors().setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Heading, "GYRO1", 1),
                          sensor(sd::Echo, "ECHO1", 1)});
    std::string text;
    // Far more lines than the dispatcher's record holds on to, so that the early records are
    // released and their memory serves the later lines.
    constexpr int kLines = 15000;
    for (int i = 0; i < kLines; ++i) {
        // Keeps every line valid while the values change: the minutes run from 10 to 49 and the
        // fraction has three digits from 100 to 999. For i = 47 this gives 17.147, and so a
        // latitude of 5217.147.
        const std::string minutes = std::to_string(10 + i % 40) + "." + std::to_string(100 + i % 900);
        const std::string body = [&]() -> std::string {
            // The five kinds alternate on purpose. Three of them make position records with
            // different fields filled: the RMC line carries a navigational status at its end and
            // the GGA line has none, so a status left in reused memory would show.
            switch (i % 5) {
            case 0: return "GPGGA,100000,52" + minutes + ",N,005" + minutes + ",E,1,08," + std::to_string(i % 7) + ".5,1.0,M,0.0,M,,";
            case 1: return "GPRMC,100001,A,52" + minutes + ",N,005" + minutes + ",E," + std::to_string(i % 13) + ".0,0" + std::to_string(10 + i % 80) + ".0,281226,,,A,S";
            case 2: return "HEHDT," + std::to_string(i % 360) + ".5,T";
            case 3: return "GPGLL,52" + minutes + ",N,005" + minutes + ",E,100002,A";
            default: return "SDDPT," + std::to_string(5 + i % 30) + ".2,0.5";
            }
        }();
        text += NmeaLineParser::frame('$', body) + "\r\n";
    }
    sensors().feedText(text);
    settle();
    const auto events = dataEvents();
    ASSERT_GE(events.size(), 2000u);
    size_t compared = 0;
    // The last 2000 events are the ones most likely to lie in memory used before.
    for (size_t i = events.size() - 2000; i < events.size(); ++i) {
        const sd::SensorDataEvent& event = events[i];
        ASSERT_NE(event.data, nullptr);
        platform::NmeaLine line;
        // The sentence stored in the event is parsed and converted once more, into records made on
        // the spot; these are the measure for the published datum.
        ASSERT_EQ(NmeaLineParser::parse(event.data->sentence, line), platform::LineFault::None);
        platform::SentenceConverter::Records fresh;
        ASSERT_EQ(platform::SentenceConverter::convert(line, 0, fresh), platform::LineFault::None);
        // One sentence can make several records, as RMC does with position, course and date, so
        // the counterpart is found by its data type.
        const auto same = std::find_if(fresh.begin(), fresh.end(),
                                       [&](const auto& r) { return r->dataType() == event.dataType; });
        ASSERT_NE(same, fresh.end()) << event.data->sentence;
        const sd::SensorData& made = **same;
        // The serialized text is compared first; the fields after it are checked one by one so
        // that a leftover in any of them is seen by itself.
        EXPECT_EQ(event.data->serialize(), made.serialize());
        EXPECT_EQ(event.data->talker, made.talker);
        EXPECT_EQ(event.data->formatter, made.formatter);
        EXPECT_EQ(event.data->crcPresent, made.crcPresent);
        EXPECT_EQ(event.data->crcValid, made.crcValid);
        EXPECT_EQ(event.data->modeChar, made.modeChar);
        EXPECT_TRUE(event.data->properties.empty());
        if (const auto* fix = dynamic_cast<const sd::GnssLatLon*>(event.data.get())) {
            EXPECT_EQ(fix->navStatus, dynamic_cast<const sd::GnssLatLon&>(made).navStatus) << fix->sentence;
        }
        EXPECT_EQ(event.sensorId, event.dataType == 7 ? "GYRO1" : event.dataType == 10 ? "ECHO1" : "GPS1");
        EXPECT_FALSE(event.fromMaster);
        ++compared;
    }
    EXPECT_EQ(compared, 2000u);
}

TEST_F(ComparisonTest, OnceASecondForTheSensorsThatAreNotTheSource)
{
    sensors().setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Position, "GPS2", 2),
                          sensor(sd::Heading, "GYRO1", 1), sensor(sd::Heading, "GYRO2", 2),
                          sensor(sd::SpeedLog, "LOG1", 1), sensor(sd::SpeedLog, "LOG2", 2)});
    position("GPS1", 52.5, 5.0);
    position("GPS2", 52.5003, 5.0002);
    // The headings lie on both sides of north, so a plain subtraction would give 10 - 350 = -340.
    // Expected is the short way round, 20.
    for (const auto& [id, value] : {std::make_pair("GYRO1", 350.0), std::make_pair("GYRO2", 10.0)}) {
        auto heading = std::make_shared<sd::CompassHeading>();
        heading->heading = value;
        sensors().inject(7, heading, id);
    }
    for (const auto& [id, value] : {std::make_pair("LOG1", 6.5), std::make_pair("LOG2", 6.0)}) {
        auto speed = std::make_shared<sd::SpeedTroughWater>();
        speed->speed = value;
        speed->valid = true;
        sensors().inject(20, speed, id);
    }
    settle();
    // A comparison falls due once a second, so none is expected before this step.
    m_clockMs += 1000;
    settle();
    std::map<std::string, sd::SensorDataDifferenceEvent> byId;
    for (const auto& event : differences()) {
        byId[event.sensorId] = event;
    }
    // GPS1, GYRO1 and LOG1 have the better priority and are the sources; the three reports come
    // from GPS2, GYRO2 and LOG2. A missing id would be inserted with a null difference by the
    // lookups below, which the ASSERT after each cast catches.
    ASSERT_EQ(byId.size(), 3u) << "the sources report nothing about themselves";
    const auto* pairs = dynamic_cast<const sd::PositionDifference*>(byId["GPS2"].difference.get());
    ASSERT_NE(pairs, nullptr);
    // The first pair of coordinates is the source's, the second the reporting sensor's own. The
    // third equals the second here because neither sensor has an antenna offset.
    EXPECT_DOUBLE_EQ(pairs->lat1, 52.5);
    EXPECT_DOUBLE_EQ(pairs->lon1, 5.0);
    EXPECT_DOUBLE_EQ(pairs->lat2, 52.5003);
    EXPECT_DOUBLE_EQ(pairs->lat3, 52.5003); // no antenna offset
    const auto* heading = dynamic_cast<const sd::HeadingDifference*>(byId["GYRO2"].difference.get());
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(heading->degrees, 20.0);
    const auto* speed = dynamic_cast<const sd::SpeedTroughWaterDifference*>(byId["LOG2"].difference.get());
    ASSERT_NE(speed, nullptr);
    // The sign tells the direction: the sensor's value minus the source's, 6.0 - 6.5 = -0.5.
    EXPECT_DOUBLE_EQ(speed->knots, -0.5);

    // Within the second nothing more; a sensor that stopped delivering is left out.
    const size_t sent = differences().size();
    m_clockMs += 500;
    settle();
    EXPECT_EQ(differences().size(), sent);
    // The clock now stands 1000 + 500 + 3000 = 4500 ms after GPS2's only fix, beyond its time-out
    // of 3000. GPS1 gets a fresh fix, so a source to compare with exists, and GPS2's absence can
    // only be due to its own silence.
    m_clockMs += 3000;
    position("GPS1", 52.5, 5.0);
    settle();
    for (size_t i = sent; i < differences().size(); ++i) {
        EXPECT_NE(differences()[i].sensorId, "GPS2");
    }
}

} // namespace
