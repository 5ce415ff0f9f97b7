#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThreadPool>

#include <memory>
#include <string>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "SensorRoad.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "TestUtils.h"
#include "Vessel/Odometer.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::NavigationWidgetModel;
using namespace velmora::sensors;
using VS = velmora::ecs::settings::VesselSettings;

namespace {

// Drift and active sources as the test sets them.
class NavigationSensorManager : public ecs_test::ScriptedSensorManager {
public:
    DriftData getDriftData() override { return drift; }
    std::string getSensorData(int sensorType, int dataType) override
    {
        return "S" + std::to_string(sensorType) + "/" + std::to_string(dataType);
    }
    DriftData drift;
};

// Every verdict of a model as "sensor <row> <state> <name>" or "data <row> <state> <info>".
class VerdictLog : public QObject {
public:
    explicit VerdictLog(NavigationWidgetModel& model)
    {
        connect(&model, &NavigationWidgetModel::dataTypeSensorChanged, this,
                [this](NavigationWidgetModel::E_NavDataRoles role, NavigationWidgetModel::E_DataTypeState state,
                       const QString& name) { add("sensor", role, state, name); });
        connect(&model, &NavigationWidgetModel::dataTypeDataChanged, this,
                [this](NavigationWidgetModel::E_NavDataRoles role, NavigationWidgetModel::E_DataTypeState state,
                       const QString& info) { add("data", role, state, info); });
    }
    std::vector<std::string> lines;

private:
    void add(const char* what, int role, int state, const QString& text)
    {
        lines.push_back(std::string(what) + " " + std::to_string(role) + " " + std::to_string(state) + " " +
                        text.toStdString());
    }
};

template <class Record>
std::shared_ptr<Record> record(bool crcPresent = false, bool crcValid = false)
{
    auto r = std::make_shared<Record>();
    r->crcPresent = crcPresent;
    r->crcValid = crcValid;
    return r;
}

SensorDataEvent event(int dataType, std::shared_ptr<SensorData> data, std::string id, bool fromMaster = false)
{
    SensorDataEvent e;
    e.dataType = dataType;
    e.data = std::move(data);
    e.sensorId = std::move(id);
    e.fromMaster = fromMaster;
    return e;
}

std::shared_ptr<GnssLatLon> position(int mode, int navStatus = 0, bool highAccuracy = false, int ins = INT_MAX)
{
    auto r = record<GnssLatLon>();
    r->modeIndicator = mode;
    r->navStatus = navStatus;
    r->highAccuracyRequired = highAccuracy;
    r->insIntegrity = ins;
    return r;
}

std::shared_ptr<GnssCogSog> cogSog(int mode, bool valid = true)
{
    auto r = record<GnssCogSog>();
    r->modeIndicator = mode;
    r->valid = valid;
    return r;
}

std::shared_ptr<CompassHeading> heading(int mode, bool magnetic = false)
{
    auto r = record<CompassHeading>();
    r->modeIndicator = mode;
    r->isMagnetic = magnetic;
    return r;
}

class NavigationWidgetModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
        manager = std::make_shared<NavigationSensorManager>();
        App::GetInstance()->setSensorManager(manager);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setSensorManager(road->sensorManager);
        manager.reset();
        delete road;
        road = nullptr;
    }
    static NavigationWidgetModel* published() { return App::GetInstance()->GetGui()->m_navigationWidgetModel; }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }

    static ecs_test::SensorRoad* road;
    static std::shared_ptr<NavigationSensorManager> manager;
};

ecs_test::SensorRoad* NavigationWidgetModelTest::road = nullptr;
std::shared_ptr<NavigationSensorManager> NavigationWidgetModelTest::manager;

TEST_F(NavigationWidgetModelTest, Verdicts)
{
    manager->drift = DriftData{true, 45.0, 1.5, 2.0};
    auto badCrc = position('A');
    badCrc->crcPresent = true;
    auto goodCrc = position('A');
    goodCrc->crcPresent = true;
    goodCrc->crcValid = true;
    auto stwManual = record<SpeedTroughWater>();
    stwManual->valid = true;
    stwManual->modeChar = 'M';
    auto depth = record<EchoDepth>();
    depth->kind = 1;
    auto badDepth = record<EchoDepth>(true, false);

    struct Row {
        const char* name;
        SensorDataEvent event;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"an event without a record", event(0, nullptr, "GPS1"), {}},
        {"a position with an invalid checksum", event(0, badCrc, "GPS1"), {"data 5 2 "}},
        {"a position with a valid checksum", event(0, goodCrc, "GPS1"),
         {"sensor 5 0 name of GPS1", "data 5 0 Autonom"}},
        {"EP in mode E", event(0, position('E'), "EP"), {"sensor 5 1 name of EP", "data 5 1 "}},
        {"a receiver in mode N", event(0, position('N'), "GPS1"), {"sensor 5 0 name of GPS1", "data 5 2 N/D"}},
        {"mode N with status U", event(0, position('N', 'U'), "GPS1"), {"sensor 5 1 name of GPS1", "data 5 0 N/D"}},
        {"mode A where high accuracy is required", event(0, position('A', 0, true), "GPS1"),
         {"sensor 5 0 name of GPS1", "data 5 1 Autonom"}},
        {"mode R where high accuracy is required", event(0, position('R', 0, true), "GPS1"),
         {"sensor 5 0 name of GPS1", "data 5 0 RTK"}},
        {"INS integrity doubtful", event(0, position('D', 0, false, 'D'), "GPS1"),
         {"sensor 5 0 name of GPS1", "data 5 1 Diff"}},
        {"a mode without a text", event(0, position('Q'), "GPS1"), {"sensor 5 0 name of GPS1", "data 5 0 N/D"}},
        {"from the master console", event(0, position('A'), "GPS1", true), {"sensor 5 0 M_GPS1", "data 5 0 Autonom"}},
        {"a record of the wrong class", event(0, cogSog('A'), "GPS1"), {}},
        {"course and speed from EP show the drift", event(3, cogSog('E'), "EP"),
         {"sensor 0 0 name of EP", "sensor 2 0 name of EP", "data 0 1 Drift 45°", "data 2 1 Drift 1.5 kn"}},
        {"course and speed from DR", event(3, cogSog('E'), "DR"),
         {"sensor 0 0 name of DR", "sensor 2 0 name of DR", "data 0 0 Estim", "data 2 0 Estim"}},
        {"course and speed flagged invalid", event(3, cogSog('A', false), "GPS1"),
         {"sensor 0 0 name of GPS1", "sensor 2 0 name of GPS1", "data 0 1 Autonom", "data 2 1 Autonom"}},
        {"course and speed in mode V", event(3, cogSog('V'), "GPS1"),
         {"sensor 0 0 name of GPS1", "sensor 2 0 name of GPS1", "data 0 2 Not valid", "data 2 2 Not valid"}},
        {"a magnetic heading in mode E", event(7, heading('E', true), "HDG1"),
         {"sensor 1 0 name of HDG1", "data 1 1 MAG"}},
        {"a heading in mode E", event(7, heading('E'), "HDG1"), {"sensor 1 0 name of HDG1", "data 1 1 Estim"}},
        {"a manual heading in mode M", event(7, heading('M'), "MAN"), {"sensor 1 0 name of MAN", "data 1 1 "}},
        {"a heading in mode V", event(7, heading('V'), "HDG1"), {"sensor 1 0 name of HDG1", "data 1 2 "}},
        {"speed through water entered by hand", event(20, stwManual, "LOG1"),
         {"sensor 3 0 name of LOG1", "data 3 0 Manual"}},
        {"a depth from a sounder", event(10, depth, "ECHO1"), {"data 4 0 ", "sensor 4 0 name of ECHO1"}},
        {"a depth from DR", event(10, depth, "DR"), {"data 4 1 ", "sensor 4 0 name of DR"}},
        {"a depth with an invalid checksum", event(10, badDepth, "ECHO1"), {"data 4 2 "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NavigationWidgetModel model;
        VerdictLog log(model);
        model.onSensorDataReceived(row.event);
        EXPECT_EQ(log.lines, row.expected);
    }
}

TEST_F(NavigationWidgetModelTest, EpDriftWithoutASensorManagerIsEmpty)
{
    App::GetInstance()->setSensorManager(std::weak_ptr<ISensorManager>());
    NavigationWidgetModel model;
    VerdictLog log(model);
    model.onSensorDataReceived(event(3, cogSog('E'), "EP"));
    App::GetInstance()->setSensorManager(manager);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sensor 0 0 ", "sensor 2 0 ", "data 0 1 ", "data 2 1 "}));
}

TEST_F(NavigationWidgetModelTest, HdopGoodUpToFour)
{
    NavigationWidgetModel model;
    QSignalSpy spy(&model, &NavigationWidgetModel::isHdopGoodChanged);
    auto hdop = record<GnssHdop>();
    hdop->hdop = 4.0f;
    model.onSensorDataReceived(event(4, hdop, "GPS1"));
    EXPECT_TRUE(model.isHdopGood());
    EXPECT_EQ(spy.count(), 0);
    auto worse = record<GnssHdop>();
    worse->hdop = 4.01f;
    model.onSensorDataReceived(event(4, worse, "GPS1"));
    model.onSensorDataReceived(event(4, worse, "GPS1"));
    EXPECT_FALSE(model.isHdopGood());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy[0][0].toBool());
    // One with an invalid checksum does not count.
    auto bad = record<GnssHdop>(true, false);
    bad->hdop = 1.0f;
    model.onSensorDataReceived(event(4, bad, "GPS1"));
    EXPECT_FALSE(model.isHdopGood());
}

TEST_F(NavigationWidgetModelTest, RmsState)
{
    NavigationWidgetModel model;
    QSignalSpy spy(&model, &NavigationWidgetModel::skpStateChanged);
    model.setSKP(5.0, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<NavigationWidgetModel::E_DataTypeState>(), NavigationWidgetModel::DataState_Error);
    // Readable, for a page made later.
    EXPECT_EQ(model.property("skpState").toInt(), NavigationWidgetModel::DataState_Error);
    EXPECT_TRUE(vessel()->getSetting(VS::RMS_FROM_SENSOR).toBool());
    EXPECT_EQ(vessel()->getSetting(VS::MANUAL_RMS).toDouble(), 5.0);
    // A switch of the RMS source while the sensor is chosen.
    SwitchSensor rms;
    rms.dataType = 5;
    model.onSensorSwitched(rms);
    EXPECT_EQ(spy.count(), 2);
    model.setSKP(7.0, false);
    EXPECT_EQ(spy.last()[0].value<NavigationWidgetModel::E_DataTypeState>(), NavigationWidgetModel::DataState_Normal);
    EXPECT_EQ(model.property("skpState").toInt(), NavigationWidgetModel::DataState_Normal);
    EXPECT_FALSE(vessel()->getSetting(VS::RMS_FROM_SENSOR).toBool());
    model.onSensorSwitched(rms);
    EXPECT_EQ(spy.count(), 3);
    auto deviation = record<GnssDeviation>(true, false);
    model.onSensorDataReceived(event(5, deviation, "GPS1"));
    EXPECT_EQ(spy.last()[0].value<NavigationWidgetModel::E_DataTypeState>(), NavigationWidgetModel::DataState_Error);
    EXPECT_EQ(model.property("skpState").toInt(), NavigationWidgetModel::DataState_Error);
}

TEST_F(NavigationWidgetModelTest, DistanceMark)
{
    struct Row {
        bool fromMark;
        double distance;
        const wchar_t* name;
        const char* expected;
    };
    const Row rows[] = {
        {true, 0.0, L"412", "N/D"},     {true, -0.0, L"412", "N/D"},     {false, 0.0, L"", "N/D"},
        {true, -12.4, L"412", "412 -12 m"}, {true, 7.6, L"Km 3", "Km 3 +8 m"}, {false, 12.34, L"", "12.3 km"},
    };
    NavigationWidgetModel model;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        QSignalSpy spy(&model, &NavigationWidgetModel::distanceMarkChanged);
        model.setDistMark(DistanceMarkInfo{row.fromMark, row.distance, row.name});
        EXPECT_EQ(model.distanceMark().toStdString(), row.expected);
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(NavigationWidgetModelTest, AreaNameAndMarkFromThePoolReachTheGuiThread)
{
    NavigationWidgetModel model;
    QSignalSpy area(&model, &NavigationWidgetModel::areaNameChanged);
    QThreadPool::globalInstance()->start([&model] {
        model.setAreaName("IJsselmeer");
        model.setDistMark(DistanceMarkInfo{true, 3.0, L"12"});
    });
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.distanceMark() == "12 +3 m"; }));
    EXPECT_EQ(model.areaName(), "IJsselmeer");
    EXPECT_EQ(area.count(), 1);
}

TEST_F(NavigationWidgetModelTest, SourceSwitch)
{
    struct Row {
        const char* name;
        std::vector<SensorConfig> configs;
        std::vector<std::string> expected;
    };
    SensorConfig gps;
    gps.type = Position;
    gps.id = "GPS1";
    SensorConfig echo;
    echo.type = Echo;
    const Row rows[] = {
        {"a position sensor configured", {gps, echo}, {"sensor 5 2 ", "data 5 2 "}},
        {"no position sensor", {echo}, {"sensor 5 0 ", "data 5 0 "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        manager->setConfigs(row.configs);
        NavigationWidgetModel model;
        VerdictLog log(model);
        SwitchSensor lost;
        lost.sensorType = Position;
        lost.dataType = 0;
        model.onSensorSwitched(lost);
        EXPECT_EQ(log.lines, row.expected);
    }
    // A changed configuration keeps the value state: only the labels of the sensor type's rows.
    manager->setConfigs({gps});
    NavigationWidgetModel model;
    VerdictLog log(model);
    model.onSensorConfigChanged(gps);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sensor 0 2 ", "sensor 2 2 ", "sensor 5 2 "}));
    manager->setConfigs({});
}

TEST_F(NavigationWidgetModelTest, ActiveSensorNameAndOdometer)
{
    NavigationWidgetModel model;
    EXPECT_EQ(model.getActiveSensorName(NavigationWidgetModel::HDG_ROLE), "name of S1/7");
    EXPECT_EQ(model.getActiveSensorName(NavigationWidgetModel::RIV_ROLE), "");
    EXPECT_EQ(model.getTripDistance(), road->ownShip()->odometer()->tripDistance());
    // The published model passes the odometer's distances on.
    QSignalSpy spy(published(), &NavigationWidgetModel::odometerDistanceChanged);
    ASSERT_TRUE(road->ownShip()->resetTripDistance());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NavigationWidgetModelTest, TroubleList)
{
    const SensorTrouble lost{"GPS1", 0, 0, ""};
    const SensorTrouble crc{"GPS1", 1, 0, "GGA"};
    const SensorTrouble internal{"HDG2", 9, 7, "HDT"};
    const SensorTrouble unknownKind{"GPS1", 12, 0, ""};
    const SensorTrouble unknownType{"AIS1", 0, 11, ""};

    NavigationWidgetModel model;
    QSignalSpy spy(&model, &NavigationWidgetModel::sensorsStatusChanged);
    model.sensorStatusAdded(lost);
    model.sensorStatusAdded(lost);
    EXPECT_EQ(spy.count(), 1);
    model.sensorStatusRemoved(crc);
    EXPECT_EQ(spy.count(), 1);
    model.sensorStatusAdded(crc);
    model.sensorStatusAdded(internal);
    model.sensorStatusAdded(unknownKind);
    model.sensorStatusAdded(unknownKind);
    model.sensorStatusAdded(unknownType);
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(model.sensorsStatusList(),
              (QStringList{"GPS1 sensor LAT/LON lost", "GPS1 sensor GGA sentence invalid CRC",
                           "HDG2 sensor internal error", "AIS1 sensor Unknown type lost"}));
    model.sensorStatusRemoved(lost);
    model.sensorStatusRemoved(crc);
    model.sensorStatusRemoved(internal);
    model.sensorStatusRemoved(unknownType);
    EXPECT_EQ(spy.count(), 9);
    // Listed without a line, still found by its removal.
    EXPECT_TRUE(model.sensorsStatusList().isEmpty());
    model.sensorStatusRemoved(unknownKind);
    EXPECT_EQ(spy.count(), 10);
    EXPECT_EQ(model.translateSensorDatatype(32), "Unknown type");
    EXPECT_EQ(model.translateSensorDatatype(33), "Unknown type");
    EXPECT_EQ(model.translateSensorDatatype(31), "NSR");
}

TEST_F(NavigationWidgetModelTest, TroublesThroughTheRouterReachTheGuiThread)
{
    NavigationWidgetModel* model = published();
    ASSERT_NE(model, nullptr);
    QSignalSpy spy(model, &NavigationWidgetModel::sensorsStatusChanged);
    const SensorTrouble lost{"GPS1", 0, 0, ""};
    ASSERT_TRUE(road->feed(23, lost));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(model->sensorsStatusList(), QStringList{"GPS1 sensor LAT/LON lost"});
    ASSERT_TRUE(road->feed(24, lost));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_TRUE(model->sensorsStatusList().isEmpty());
}

} // namespace
