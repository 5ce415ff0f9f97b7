#include <gtest/gtest.h>

#include <climits>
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

TEST_F(DeadReckoningStandInTest, NoReckoningWithoutAManualHeadingAndSpeed)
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
