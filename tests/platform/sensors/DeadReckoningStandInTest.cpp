#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <sstream>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "SensorStandInFixture.h"
#include "sensors/NmeaLineParser.h"

namespace sd = velmora::sensors;
using platform::NmeaLineParser;

namespace {

class DeadReckoningStandInTest : public SensorStandInFixture {
protected:
    void useGpsOnly()
    {
        sd::SensorConfig gps;
        gps.type = sd::Position;
        gps.id = "GPS1";
        gps.name = "GPS1";
        gps.priority = 1;
        gps.timeout = 3000;
        gps.enabled = true;
        sensors().setSensors({gps});
    }
    // GPS1 as above, with a gyro and a log that keep their source for a minute.
    void useGpsGyroAndLog()
    {
        std::vector<sd::SensorConfig> configs;
        for (const auto& [type, id, timeout] : {std::make_tuple(sd::Position, "GPS1", 3000u),
                                                std::make_tuple(sd::Heading, "GYRO1", 60000u),
                                                std::make_tuple(sd::SpeedLog, "LOG1", 60000u)}) {
            sd::SensorConfig c;
            c.type = type;
            c.id = id;
            c.name = id;
            c.priority = 1;
            c.timeout = timeout;
            c.enabled = true;
            configs.push_back(c);
        }
        sensors().setSensors(configs);
    }
    void heading(double value)
    {
        auto record = std::make_shared<sd::CompassHeading>();
        record->heading = value;
        record->modeIndicator = 'A';
        sensors().inject(7, record, "GYRO1");
    }
    void speed(double knots)
    {
        auto record = std::make_shared<sd::SpeedTroughWater>();
        record->speed = knots;
        record->valid = true;
        sensors().inject(20, record, "LOG1");
    }
    // Metres north and east from one reckoned position to the next.
    static std::pair<double, double> step(const sd::SensorDataEvent& from, const sd::SensorDataEvent& to)
    {
        const auto* a = dynamic_cast<const sd::GnssLatLon*>(from.data.get());
        const auto* b = dynamic_cast<const sd::GnssLatLon*>(to.data.get());
        if (a == nullptr || b == nullptr) {
            return {std::nan(""), std::nan("")};
        }
        return {(b->lat - a->lat) * 111120.0,
                (b->lon - a->lon) * 111120.0 * std::cos(a->lat * 3.14159265358979 / 180.0)};
    }
    std::vector<sd::SensorDataEvent> reckonedPositions() const
    {
        std::vector<sd::SensorDataEvent> out;
        for (const auto& event : reckoned()) {
            if (event.dataType == 0) {
                out.push_back(event);
            }
        }
        return out;
    }
    void fix(double lat, double lon)
    {
        auto record = std::make_shared<sd::GnssLatLon>();
        record->lat = lat;
        record->lon = lon;
        record->modeIndicator = 'A';
        sensors().inject(0, record, "GPS1");
    }
    // Troubles as "23 GPS1 0 0 " or "24 ...".
    std::vector<std::string> troubles() const
    {
        std::vector<std::string> out;
        for (const auto& event : m_dispatcher->sent()) {
            if (event.id == 23 || event.id == 24) {
                const auto t = std::any_cast<sd::SensorTrouble>(event.payload);
                out.push_back(std::to_string(event.id) + " " + t.sensorName + " " + std::to_string(t.kind) + " " +
                              std::to_string(t.dataType) + " " + t.sentence);
            }
        }
        return out;
    }
    std::vector<sd::SensorDataEvent> reckoned() const
    {
        std::vector<sd::SensorDataEvent> out;
        for (const auto& event : dataEvents()) {
            if (event.sensorId == "DR" || event.sensorId == "EP") {
                out.push_back(event);
            }
        }
        return out;
    }
};

TEST_F(DeadReckoningStandInTest, LostSourceIsATroubleUntilItSpeaksAgain)
{
    useGpsOnly();
    fix(52.0, 5.0);
    settle();
    m_clockMs += 3001;
    settle();
    EXPECT_EQ(troubles(), (std::vector<std::string>{"23 GPS1 0 0 "}));
    fix(52.0, 5.0);
    settle();
    EXPECT_EQ(troubles(), (std::vector<std::string>{"23 GPS1 0 0 ", "24 GPS1 0 0 "}));
}

TEST_F(DeadReckoningStandInTest, ChecksumTroubleEndsWithTheNextGoodSentence)
{
    // The demonstration set's heading sensor takes HDG.
    sensors().feedText("$SDHDG,229.8,,,1.3,E*00\n$SDHDG,229.8,,,1.3,E*00\n$SDHDG,230.0,,,1.3,E*36\n");
    settle();
    const auto events = dataEvents();
    ASSERT_EQ(events.size(), 3u);
    std::vector<sd::SensorConfig> configs;
    sensors().getSensorConfigs(configs);
    std::string name;
    for (const auto& c : configs) {
        if (c.id == events[0].sensorId) {
            name = c.name;
        }
    }
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(troubles(), (std::vector<std::string>{"23 " + name + " 1 7 HDG", "24 " + name + " 1 7 HDG"}));
}

TEST_F(DeadReckoningStandInTest, ReckonsOnceTheFixIsLost)
{
    useGpsOnly();
    sensors().setManualHeading(sd::ManualHeading{90.0, true});
    sensors().setManualSpeed(sd::ManualSpeed{10.0, true});
    fix(52.0, 5.0);
    settle();
    EXPECT_FALSE(sensors().isDeadReckoningActive());
    m_clockMs += 3001;
    settle();
    EXPECT_TRUE(sensors().isDeadReckoningActive());
    m_clockMs += 1000;
    settle();
    const auto events = reckoned();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0].sensorId, "DR");
    EXPECT_EQ(events[0].dataType, 0);
    EXPECT_EQ(events[1].dataType, 3);
    const auto* first = dynamic_cast<const sd::GnssLatLon*>(events[0].data.get());
    const auto* second = dynamic_cast<const sd::GnssLatLon*>(events[2].data.get());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // 10 kn east: about 5.1 m a second.
    EXPECT_NEAR((second->lon - first->lon) * 111120.0 * std::cos(52.0 * 3.14159265358979 / 180.0), 5.14, 0.1);
    EXPECT_NEAR(second->lat, 52.0, 1e-6);
    const auto* motion = dynamic_cast<const sd::GnssCogSog*>(events[1].data.get());
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->cog, 90.0f);
    EXPECT_EQ(motion->sog, 10.0f);

    // With a drift it is an estimated position.
    sensors().setDriftData(sd::DriftData{true, 180.0, 1.0, 0.1});
    EXPECT_EQ(sensors().getDriftTimeLeft(), -360);
    m_clockMs += 1000;
    settle();
    EXPECT_EQ(reckoned().back().sensorId, "EP");
    EXPECT_EQ(sensors().getDriftTimeLeft(), -359);
    m_clockMs += 359000;
    EXPECT_EQ(sensors().getDriftTimeLeft(), 0);
    sensors().setDriftData(sd::DriftData{false, 180.0, 1.0, 0.1});
    EXPECT_EQ(sensors().getDriftTimeLeft(), INT_MIN);

    // The next fix ends it.
    fix(52.0, 5.0);
    settle();
    EXPECT_FALSE(sensors().isDeadReckoningActive());
    const size_t count = reckoned().size();
    m_clockMs += 2000; // within the sensor's time-out
    settle();
    EXPECT_EQ(reckoned().size(), count);
}

// A console that loses its fix while gyro and log still send reckons on with theirs; a manual
// value switched on takes the place of its sensor's.
TEST_F(DeadReckoningStandInTest, ReckonsWithTheHeadingAndSpeedInUse)
{
    useGpsGyroAndLog();
    fix(52.0, 5.0);
    heading(90.0);
    speed(10.0);
    settle();
    m_clockMs += 3001;
    heading(90.0);
    speed(10.0);
    settle();
    ASSERT_TRUE(sensors().isDeadReckoningActive());
    m_clockMs += 1000;
    settle();
    auto positions = reckonedPositions();
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions.back().sensorId, "DR");
    auto [north, east] = step(positions[positions.size() - 2], positions.back());
    EXPECT_NEAR(east, 5.14, 0.1); // 10 kn east
    EXPECT_NEAR(north, 0.0, 1e-3);

    sensors().setManualHeading(sd::ManualHeading{0.0, true});
    sensors().setManualSpeed(sd::ManualSpeed{20.0, true});
    m_clockMs += 1000;
    settle();
    positions = reckonedPositions();
    std::tie(north, east) = step(positions[positions.size() - 2], positions.back());
    EXPECT_NEAR(north, 10.29, 0.1); // 20 kn north, by the manual values
    EXPECT_NEAR(east, 0.0, 1e-3);

    // Back to the sensors: until the gyro speaks again there is no heading to steer by.
    sensors().setManualHeading(sd::ManualHeading{0.0, false});
    settle();
    EXPECT_FALSE(sensors().isDeadReckoningActive());
    heading(180.0);
    settle();
    EXPECT_TRUE(sensors().isDeadReckoningActive());
    m_clockMs += 1000;
    settle();
    positions = reckonedPositions();
    std::tie(north, east) = step(positions[positions.size() - 2], positions.back());
    EXPECT_NEAR(north, -10.29, 0.1);

    // A gyro that falls silent leaves nothing to steer by.
    m_clockMs += 60001;
    settle();
    EXPECT_FALSE(sensors().isDeadReckoningActive());
    const size_t count = reckoned().size();
    m_clockMs += 2000;
    settle();
    EXPECT_EQ(reckoned().size(), count);
}

// Switched on, the manual value is the source of its data type and published as its datum;
// switched off, the data type has no source until its sensor speaks again.
TEST_F(DeadReckoningStandInTest, ManualValuesAreTheSourceWhileSwitchedOn)
{
    struct Row {
        const char* name;
        int sensorType;
        int dataType;
        std::function<void(double, bool)> setManual;
        std::function<void(double)> fromSensor;
        // The value, and " manual" when the record is marked as entered by hand.
        std::function<std::string(const sd::SensorData&)> describe;
    };
    const Row rows[] = {
        {"heading", sd::Heading, 7,
         [this](double v, bool on) { sensors().setManualHeading(sd::ManualHeading{v, on}); },
         [this](double v) { heading(v); },
         [](const sd::SensorData& r) {
             const auto& h = dynamic_cast<const sd::CompassHeading&>(r);
             std::ostringstream text;
             text << h.heading << (h.modeIndicator == 'M' && !h.isMagnetic ? " manual" : "");
             return text.str();
         }},
        {"speed through water", sd::SpeedLog, 20,
         [this](double v, bool on) { sensors().setManualSpeed(sd::ManualSpeed{v, on}); },
         [this](double v) { speed(v); },
         [](const sd::SensorData& r) {
             const auto& w = dynamic_cast<const sd::SpeedTroughWater&>(r);
             std::ostringstream text;
             text << w.speed << (w.modeChar == 'M' && w.valid && w.course == 361.0 ? " manual" : "");
             return text.str();
         }},
    };
    useGpsGyroAndLog();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string sensor = row.dataType == 7 ? "GYRO1" : "LOG1";
        m_dispatcher->clearSent();
        row.fromSensor(232.0);
        row.setManual(90.0, true);
        row.fromSensor(233.0); // held back
        row.setManual(90.0, true); // unchanged: nothing new
        row.setManual(95.0, true);
        settle();
        EXPECT_EQ(sensors().getSensorData(row.sensorType, row.dataType), "MAN");
        std::vector<std::string> seen;
        for (const auto& sent : m_dispatcher->sent()) {
            if (sent.id == 13) {
                const auto sw = std::any_cast<sd::SwitchSensor>(sent.payload);
                EXPECT_EQ(sw.sensorType, row.sensorType);
                EXPECT_EQ(sw.dataType, row.dataType);
                seen.push_back("switch " + sw.sourceId);
            } else if (sent.id == 14) {
                const auto datum = std::any_cast<sd::SensorDataEvent>(sent.payload);
                EXPECT_EQ(datum.dataType, row.dataType);
                seen.push_back(datum.sensorId + " " + row.describe(*datum.data));
            }
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"switch " + sensor, sensor + " 232", "switch MAN",
                                                  "MAN 90 manual", "MAN 95 manual"}));
        EXPECT_EQ(sensors().getSensorName("MAN"), "MAN");

        m_dispatcher->clearSent();
        row.setManual(95.0, false);
        settle();
        EXPECT_EQ(sensors().getSensorData(row.sensorType, row.dataType), "");
        ASSERT_EQ(switches().size(), 1u);
        EXPECT_EQ(switches()[0].sourceId, "");
        row.fromSensor(234.0);
        settle();
        EXPECT_EQ(sensors().getSensorData(row.sensorType, row.dataType), sensor);
    }
}

TEST_F(DeadReckoningStandInTest, NoReckoningWithoutAHeadingAndSpeed)
{
    useGpsOnly();
    fix(52.0, 5.0);
    settle();
    m_clockMs += 10000;
    settle();
    EXPECT_FALSE(sensors().isDeadReckoningActive());
    EXPECT_TRUE(reckoned().empty());
}

TEST_F(DeadReckoningStandInTest, EmitTroubleIsPublished)
{
    sensors().emitTrouble(sd::SensorTrouble{"AIS1", 9, 9, ""}, true);
    sensors().emitTrouble(sd::SensorTrouble{"AIS1", 9, 9, ""}, false);
    settle();
    EXPECT_EQ(troubles(), (std::vector<std::string>{"23 AIS1 9 9 ", "24 AIS1 9 9 "}));
}

TEST_F(DeadReckoningStandInTest, CorrectionsAreAppliedToWhatIsPublished)
{
    useGpsOnly();
    sensors().setPositionCorrection(0.001, -0.002);
    fix(52.0, 179.9995);
    settle();
    const auto events = dataEvents();
    ASSERT_EQ(events.size(), 1u);
    const auto* position = dynamic_cast<const sd::GnssLatLon*>(events[0].data.get());
    ASSERT_NE(position, nullptr);
    EXPECT_DOUBLE_EQ(position->lat, 52.001);
    EXPECT_NEAR(position->lon, 179.9975, 1e-9);
    EXPECT_EQ(position->deltaLat, 0.001);
    EXPECT_EQ(position->deltaLon, -0.002);
}

} // namespace
