/*
 * Tests ObservationModel, which turns lines of position from sightings into a fix, draws it on the
 * observation layer, saves it to the logbook and can hand it on as a manual position. Tests add
 * lines at charted positions, fill in device, time, bearing and distance through setData(), then
 * call calculate(), and only after that saveToLogbook() or apply(). Measurements and expected
 * positions are worked out with the outside program GeodSolve, not with the code under test.
 * Application, logbook and layer are shared by the whole suite, while sensor list, sensor manager,
 * clock and fixture model belong to each test.
 */
#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QProcess>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "Bridge/MasterSlaveHandler.h"
#include "Clients/ISensorsListClient.h"
#include "ECS/Gui.h"
#include "FakeSensorManager.h"
#include "GUI/GuiBase.h"
#include "GUI/Logbook/LOPsModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "GUI/Settings/ObservationModel.h"
#include "Settings/ChartSettings.h"
#include "Settings/RadarSettings.h"
#include "Settings/Settings.h"
#include "QmlWarnings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "layers/ObservationLayerStandIn.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::ObservationModel;
using velmora::ecs::gui::ObservationsModel;
using velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

constexpr int64_t kSightingTime = 1709820309; // 7 March 2024 14:05:09 UTC

ecs_test::StartedApplication* g_observationModelApp = nullptr;
std::shared_ptr<platform::LogbookStandIn> g_observationModelLogbook;
QTemporaryDir* g_observationModelLogbookDir = nullptr;

// The sensor list as its model would hand it out, changed by the test.
class RecordingSensorsList : public velmora::ecs::ISensorsListClient {
public:
    // Hands out the live vector; a test that changes it must call rereadAvaliableDevices() before
    // the model notices.
    const std::vector<velmora::sensors::SensorConfig>& getSensors() const override { return sensors; }
    void setSensorActive(int index, bool active) override
    {
        if (index >= 0 && index < static_cast<int>(sensors.size())) {
            sensors[static_cast<size_t>(index)].enabled = active;
        }
    }
    std::vector<velmora::sensors::SensorConfig> sensors;
};

// Records the manual position handed to dead reckoning; names the position sensor.
class RecordingSensorManager : public ecs_test::FakeSensorManager {
public:
    std::string getSensorData(int, int) override { return "gnss-1"; }
    std::string getSensorName(const std::string&) override { return positionSensorName; }
    void setManualPosition(const velmora::sensors::ManualPosition& position) override { manual = position; }
    std::string positionSensorName = "GPS 1";
    // Empty until a position is handed over, which lets a test see that apply() sent nothing.
    std::optional<velmora::sensors::ManualPosition> manual;
};

// posX is metres forward and posY metres to starboard of the ship's reference point. Sensors come
// out enabled, as disabled ones are not offered as devices.
velmora::sensors::SensorConfig pelorus(const std::string& id, const std::string& name, float posX, float posY)
{
    velmora::sensors::SensorConfig sensor;
    sensor.type = velmora::sensors::SensorType::Pelorus;
    sensor.id = id;
    sensor.name = name;
    sensor.posX = posX;
    sensor.posY = posY;
    sensor.enabled = true;
    return sensor;
}

platform::ObservationLayerStandIn* layer()
{
    IScene* scene = App::GetInstance()->GetGui()->getScene(QStringLiteral("main"));
    return dynamic_cast<platform::ObservationLayerStandIn*>(scene->getSDKScene()->getSceneLayer(13));
}

// GeodSolve's inverse: distance in NM and the azimuth at the first point.
std::pair<double, double> geodSolveInverse(double lat1, double lon1, double lat2, double lon2)
{
    // The program must be on the search path. It reads one line of four coordinates and answers
    // with the azimuth at each point and the distance in metres.
    QProcess process;
    process.start(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("9")});
    EXPECT_TRUE(process.waitForStarted());
    process.write(QStringLiteral("%1 %2 %3 %4\n").arg(lat1, 0, 'f', 12).arg(lon1, 0, 'f', 12).arg(lat2, 0, 'f', 12)
                      .arg(lon2, 0, 'f', 12).toLatin1());
    // End of input makes GeodSolve finish; with the channel open it would wait for another line.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    const QStringList fields = QString::fromLatin1(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(fields.size(), 3);
    // 1852 metres make a nautical mile. The azimuth runs from -180 to 180, so a caller that
    // compares it with a 0 to 360 bearing has to wrap it. A field that is missing reads as 0.
    return {fields.value(2).toDouble() / 1852.0, fields.value(0).toDouble()};
}

class ObservationModelTest : public ::testing::Test {
protected:
    // The logbook goes into the App before start(), so the application runs on it from the
    // beginning, and the warning catcher is installed before the application is even created.
    static void SetUpTestSuite()
    {
        g_observationModelLogbookDir = new QTemporaryDir;
        g_observationModelLogbook = std::make_shared<platform::LogbookStandIn>(g_observationModelLogbookDir->path());
        ecs_test::QmlWarnings::install();
        g_observationModelApp = new ecs_test::StartedApplication;
        App::GetInstance()->setLogBook(g_observationModelLogbook);
        g_observationModelApp->start();
        // The bridge would have given this console the master role; the pages under test need it.
        velmora::ecs::App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(true);
    }
    // The application goes first, while its logbook still exists; the directory goes only after
    // the logbook that was given its path.
    static void TearDownTestSuite()
    {
        delete g_observationModelApp;
        g_observationModelApp = nullptr;
        App::GetInstance()->setLogBook({});
        g_observationModelLogbook.reset();
        delete g_observationModelLogbookDir;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        // The GUI is given the address of a member of this fixture, so TearDown() has to take it
        // back before the fixture dies.
        App::GetInstance()->GetGui()->setSensorsListClient(&sensorsList);
        App::GetInstance()->setSensorManager(sensorManager);
        // A zero posX alone counts as no position on board: pel-0 at 0 and 3 draws the warning,
        // pel-1 at 2 and 1.5 does not.
        sensorsList.sensors = {pelorus("pel-1", "Pelorus 1", 2.0f, 1.5f), pelorus("pel-0", "Pelorus zero", 0.0f, 3.0f)};
        auto* ownShip = App::GetInstance()->GetOwnShip();
        ownShip->SetPosition(54.205, 10.31, 0.0f, 0.0f, 0.0, 0.0);
        ownShip->setCog(45.0);
        ownShip->setSog(12.0);
        ownShip->setHdg(44.0, 0.0);
        // 99999 here and INT_MAX below mean no value: a saved record then carries no HDOP and the
        // mode indicator '0'.
        ownShip->setHdop(99999.0);
        ownShip->setGnssModeIndicator(INT_MAX);
        // The clock reads the member on each call, so a test moves time by changing nowMs.
        model.setClock([this] { return nowMs; });
        // Comes after the clients are set: the model was constructed before them, and its devices
        // are read from them.
        model.initialize();
        g_observationModelApp->logger->clear();
    }
    void TearDown() override
    {
        App::GetInstance()->GetGui()->setSensorsListClient(nullptr);
        App::GetInstance()->setSensorManager({});
    }

    // Adds a line at a charted position through the cursor entry of a chart click.
    void addLine(const QGeoCoordinate& reference)
    {
        model.setObjectInfo(reference, {});
        model.chooseObjectUnderCursor(0);
    }
    // A complete line: device, time and the bearing/distance measured from `ship`.
    void completeLine(int row, const QGeoCoordinate& ship, int device = 1, int64_t time = kSightingTime)
    {
        const LopPoint& line = model.lines()[static_cast<size_t>(row)];
        // Measured from the charted point towards the ship, in that order, so the bearing is the
        // one at the charted point. Both values are entered whatever the calculation type; the
        // type decides which are used.
        const auto [distance, azimuth] = geodSolveInverse(line.lat, line.lon, ship.latitude(), ship.longitude());
        const QModelIndex index = model.index(row, 0);
        model.setData(index, device, ObservationModel::SensorRole);
        model.setData(index, static_cast<qlonglong>(time), ObservationModel::TimeRole);
        model.setData(index, azimuth, ObservationModel::BearingRole);
        model.setData(index, distance, ObservationModel::DistRole);
    }

    qint64 nowMs = (kSightingTime + 30) * 1000;
    RecordingSensorsList sensorsList;
    std::shared_ptr<RecordingSensorManager> sensorManager = std::make_shared<RecordingSensorManager>();
    ObservationModel model;
    // Where the measurements are taken from. Own ship is placed elsewhere, at 54.205 and 10.31, so
    // the correction is not zero.
    const QGeoCoordinate truth{54.2012, 10.3057};
    const QGeoCoordinate lightA{54.2431, 10.2488};
    const QGeoCoordinate lightB{54.1627, 10.3921};
    const QGeoCoordinate lightC{54.2188, 10.4102};
};

// calculate() returns 0 for a fix. Its own checks answer with negative codes in a fixed order: -1
// for a line without a device, -2 for one without a time, -3 when the engine is not available. A
// positive code is the engine's, passed on as it is.
TEST_F(ObservationModelTest, CalculateChecksDevicesThenTimesThenTheEngineAndChangesNothingOnFailure)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setCalculationType(0);
    addLine(lightA);
    addLine(lightB);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 7);
    // The first line without a device decides before the second without a time.
    model.setData(model.index(1, 0), 1, ObservationModel::SensorRole);
    EXPECT_EQ(model.calculate(), -1);
    completeLine(0, truth);
    EXPECT_EQ(model.calculate(), -2);
    completeLine(1, truth);
    g_observationModelApp->sdk->sdkManager()->setManagerAvailable("ObservationManager", false);
    EXPECT_EQ(model.calculate(), -3);
    g_observationModelApp->sdk->sdkManager()->setManagerAvailable("ObservationManager", true);
    EXPECT_FALSE(model.isCalculated());
    EXPECT_TRUE(model.getCorrection().isEmpty());
    // Lines within 5 degrees of parallel: the engine's own code, nothing changes.
    model.setData(model.index(1, 0), model.lines()[0].bearing + 2.0, ObservationModel::BearingRole);
    EXPECT_EQ(model.calculate(), 3);
    EXPECT_FALSE(model.isCalculated());
    EXPECT_TRUE(model.getCorrection().isEmpty());
}

// The list starts with an entry for no device, then the current radar if there is one, then the
// enabled peloruses. Positions therefore shift: Pelorus 1 is entry 1 without a radar and entry 2
// with Radar X. A line keeps the kind and id of its device: kind 0 is the radar, 1 a pelorus and
// -1 no device.
TEST_F(ObservationModelTest, DeviceListAndItsChanges)
{
    // The current radar of the GUI root's radar settings model, as the radar module reported it.
    RadarSensorSettingsModel* radars = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    ASSERT_NE(radars, nullptr);
    radars->setSettingsMap({{0, QVariantMap{{RadarSensorSettingsModel::key(RadarSensorSettingsModel::RadarAntennaPos_X), 3.5},
                                            {RadarSensorSettingsModel::key(RadarSensorSettingsModel::RadarAntennaPos_Y), -1.0},
                                            {RadarSensorSettingsModel::key(RadarSensorSettingsModel::DisplayedName),
                                             "Radar X"}}}});
    radars->setCurrentRadarIndex(-1);
    EXPECT_EQ(model.getAvalDevices(), (QStringList{"", "Pelorus 1", "Pelorus zero"}));
    radars->setCurrentRadarIndex(0);
    EXPECT_EQ(model.getAvalDevices(), (QStringList{"", "Radar X", "Pelorus 1", "Pelorus zero"}));
    EXPECT_DOUBLE_EQ(model.devices()[1].posX, 3.5);
    EXPECT_DOUBLE_EQ(model.devices()[1].posY, -1.0);
    EXPECT_EQ(model.devices()[1].id, "0");
    addLine(lightA);
    QSignalSpy info(&model, &ObservationModel::showInfo);
    ASSERT_TRUE(model.setData(model.index(0, 0), 1, ObservationModel::SensorRole));
    EXPECT_EQ(model.lines()[0].sensorKind, 0);
    EXPECT_EQ(model.data(model.index(0, 0), ObservationModel::SensorRole).toInt(), 1);
    EXPECT_TRUE(info.isEmpty());
    // A device without its position on board is taken, with a word to the navigator.
    ASSERT_TRUE(model.setData(model.index(0, 0), 3, ObservationModel::SensorRole));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Check that the sensor is configured correctly" + QString("Pelorus zero"));
    EXPECT_EQ(model.lines()[0].sensorId, "pel-0");
    EXPECT_EQ(model.lines()[0].sensorKind, 1);
    // The entry for no device says nothing; an index beyond the list changes nothing.
    ASSERT_TRUE(model.setData(model.index(0, 0), 0, ObservationModel::SensorRole));
    EXPECT_EQ(info.count(), 1);
    ASSERT_TRUE(model.setData(model.index(0, 0), 2, ObservationModel::SensorRole));
    // Still true, since row and role exist; false is the answer for a missing row or a role the
    // model does not take.
    EXPECT_TRUE(model.setData(model.index(0, 0), 9, ObservationModel::SensorRole));
    EXPECT_EQ(model.lines()[0].sensorId, "pel-1");
    EXPECT_FALSE(model.setData(model.index(4, 0), 1, ObservationModel::SensorRole));
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));

    // A new current radar, or a changed sensor list, clears every line's device.
    QSignalSpy devices(&model, &ObservationModel::devicesListChanged);
    // Entry 2 was Pelorus 1 and becomes Pelorus zero once the radar leaves the list, so a kept
    // number would name another device.
    radars->setCurrentRadarIndex(-1);
    EXPECT_EQ(devices.count(), 1);
    EXPECT_TRUE(model.lines()[0].sensorId.isEmpty());
    EXPECT_EQ(model.data(model.index(0, 0), ObservationModel::SensorRole).toInt(), 0);
    EXPECT_EQ(model.getAvalDevices(), (QStringList{"", "Pelorus 1", "Pelorus zero"}));
    model.setData(model.index(0, 0), 1, ObservationModel::SensorRole);
    // One pelorus is removed and the other switched off, which leaves only the empty entry.
    sensorsList.sensors.pop_back();
    sensorsList.sensors[0].enabled = false;
    model.rereadAvaliableDevices();
    EXPECT_EQ(model.getAvalDevices(), QStringList{""});
    EXPECT_EQ(model.lines()[0].sensorKind, -1);
    EXPECT_EQ(model.calculate(), -1);

    // Without a sensor list model no pelorus is offered.
    App::GetInstance()->GetGui()->setSensorsListClient(nullptr);
    model.rereadAvaliableDevices();
    EXPECT_EQ(model.getAvalDevices(), QStringList{""});
}

TEST_F(ObservationModelTest, TimeRoleKeepsDatesAfter2038AndNamesTheModelsColumns)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    addLine(lightA);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Midnight UTC on 1 January 2040, above 2147483647, so a time squeezed into 32 signed bits
    // would not come back unchanged.
    const qlonglong in2040 = 2208988800;
    ASSERT_TRUE(model.setData(model.index(0, 0), in2040, ObservationModel::TimeRole));
    EXPECT_EQ(model.lines()[0].time, in2040);
    ASSERT_EQ(changed.count(), 1);
    // A change of one role is announced for the whole row, from column 0 to the last of the seven.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().column(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().column(), 6);
}

// Follows one fix from the lines through the drawing and the correction to the logbook and the
// reset. The pelorus offset gives the expected distance from the sighting point: 2 m forward and
// 1.5 m to starboard make the root of 4 + 2.25, which is 2.5 m.
TEST_F(ObservationModelTest, ThreeBearingsGiveTheFixDrawnAndSavedForTheObservationsPage)
{
    model.setCalculationType(0);
    for (const QGeoCoordinate& light : {lightA, lightB, lightC}) {
        addLine(light);
    }
    for (int row = 0; row < 3; ++row) {
        completeLine(row, truth);
    }
    // Earlier tests may have left fixes on the shared layer, so only the increase counts.
    const int64_t fixesBefore = layer()->fixCount();
    ASSERT_EQ(model.calculate(), 0);
    EXPECT_TRUE(model.isCalculated());
    EXPECT_EQ(layer()->fixCount(), fixesBefore + 1);
    ObservationPoint drawn;
    ASSERT_TRUE(layer()->getFix(layer()->fixCount() - 1, drawn));
    EXPECT_EQ(drawn.source, "GNSS");
    EXPECT_EQ(drawn.fixKind, 3);
    // The pelorus stands 2 m forward and 1.5 m to starboard: the fix is the ship's reference
    // point, that far from where the sightings were taken.
    EXPECT_NEAR(geodSolveInverse(drawn.fixPosition.latitude(), drawn.fixPosition.longitude(), truth.latitude(),
                                 truth.longitude()).first * 1852.0,
                2.5, 0.5);
    const QStringList coords = model.getCalculatedCoords().split(';');
    ASSERT_EQ(coords.size(), 2);
    const QVector<double> correction = model.getCorrection();
    ASSERT_EQ(correction.size(), 2);
    // The correction leads from own ship's position to the fix, bearing first and distance in
    // nautical miles second. GeodSolve's azimuth is wrapped for the comparison: -90 becomes 270.
    const auto [distance, azimuth] = geodSolveInverse(54.205, 10.31, drawn.fixPosition.latitude(),
                                                      drawn.fixPosition.longitude());
    EXPECT_NEAR(correction[1], distance, 1e-6);
    EXPECT_NEAR(correction[0], std::fmod(azimuth + 360.0, 360.0), 1e-4);

    // Without a track record before the fix the misclosure is unknown.
    ASSERT_TRUE(model.saveToLogbook(false));
    const auto records = g_observationModelLogbook->records(LogRecordType::ManualObservation);
    ASSERT_FALSE(records.empty());
    // The cast holds because records() was asked for this type alone; the last record is the one
    // just saved.
    const auto& record = static_cast<const LogRecordManualObservation&>(*records.back());
    EXPECT_EQ(record.time, static_cast<uint64_t>(kSightingTime) * 1000u);
    EXPECT_FALSE(record.hdop.has_value());
    EXPECT_EQ(record.modeIndicator.value_or(0), '0');
    EXPECT_EQ(record.discrepancyDistance, kLogRecordNoValue);
    EXPECT_EQ(record.discrepancyBearing, kLogRecordNoValue);
    ASSERT_EQ(record.lines.size(), 3u);
    // Mode B marks a bearing line. completeLine() also entered a distance, but the record leaves
    // it out.
    EXPECT_EQ(record.lines[0].mode, 'B');
    EXPECT_EQ(record.lines[0].distance, kLogRecordNoValue);
    EXPECT_NEAR(record.lines[0].bearing, model.lines()[0].bearing, 1e-4);

    model.reset();
    EXPECT_TRUE(model.getCorrection().isEmpty());
    EXPECT_EQ(model.calculationType(), -1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.isCalculated());
    EXPECT_FALSE(model.saveToLogbook(false));
}

// The misclosure is the bearing and distance from the logged track position to the observed one.
// It needs a track record before the time of the fix, here one 2 s earlier at 54.2 and 10.3.
TEST_F(ObservationModelTest, DistanceObservationSavedWithTheMisclosureFromTheLoggedTrack)
{
    LogRecordTrack track;
    track.time = static_cast<uint64_t>(kSightingTime) * 1000u - 2000u;
    track.lat = 54.2;
    track.lon = 10.3;
    ASSERT_NE(g_observationModelLogbook->seed(track), 0u);
    model.setCalculationType(1);
    addLine(lightA);
    addLine(lightB);
    completeLine(0, truth);
    completeLine(1, truth);
    ASSERT_EQ(model.calculate(), 0);
    ASSERT_TRUE(model.saveToLogbook(true));
    const auto records = g_observationModelLogbook->records(LogRecordType::ManualObservation);
    const auto& record = static_cast<const LogRecordManualObservation&>(*records.back());
    EXPECT_TRUE(record.applyStatus);
    ASSERT_EQ(record.lines.size(), 2u);
    for (const PositionLine& line : record.lines) {
        EXPECT_EQ(line.mode, 'D');
        EXPECT_EQ(line.bearing, kLogRecordNoValue);
        EXPECT_GT(line.distance, 0.5);
    }
    const auto [distance, azimuth] = geodSolveInverse(54.2, 10.3, record.observedLat, record.observedLon);
    EXPECT_NEAR(record.discrepancyDistance, distance, 1e-9);
    EXPECT_NEAR(record.discrepancyBearing, azimuth, 1e-6);

    // The observations page reads it back, the lines with it.
    ObservationsModel page;
    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    page.refresh(QString::number(kSightingTime - 10), QString::number(kSightingTime + 10), 0);
    // The refresh finishes later, so the rows can be read only after a reset and once the page is
    // no longer busy.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !page.isBusy(); }));
    // The bearings test saves a record with the same sighting time but passes false, so the row is
    // picked by its status and not by its time.
    int row = -1;
    for (int r = 0; r < page.rowCount(); ++r) {
        if (page.data(page.index(r, 0), ObservationsModel::applyStatusRole).toString() == "Accepted") {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const QVariantList misclosure = page.data(page.index(row, 0), ObservationsModel::discrepancyRole).toList();
    ASSERT_EQ(misclosure.size(), 2);
    EXPECT_NEAR(misclosure[1].toDouble(), distance, 1e-9);
    ASSERT_TRUE(page.loadLOPs(row));
    EXPECT_EQ(page.getLOPsModel()->rowCount(), 2);
    EXPECT_EQ(page.getLOPsModel()->data(page.getLOPsModel()->index(0, 0),
                                        velmora::ecs::gui::LOPsModel::typeRole).toString(), "Distance");
}

// One line is enough here, because calculation type 2 uses its bearing and its distance together.
// apply() moves the fix from the sighting time to now by course and speed, so it refuses while the
// course is NaN.
TEST_F(ObservationModelTest, ApplyCarriesTheFixForwardAndNeedsCourseAndSpeed)
{
    model.setCalculationType(2);
    addLine(lightC);
    completeLine(0, truth);
    ASSERT_EQ(model.calculate(), 0);
    sensorManager->positionSensorName = "DR";
    auto* ownShip = App::GetInstance()->GetOwnShip();
    ownShip->setCog(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(model.apply());
    EXPECT_FALSE(sensorManager->manual.has_value());
    ownShip->setCog(90.0);
    ownShip->setSog(12.0);
    nowMs = (kSightingTime + 300) * 1000; // five minutes on: one nautical mile east
    ASSERT_TRUE(model.apply());
    ASSERT_TRUE(sensorManager->manual.has_value());
    EXPECT_TRUE(sensorManager->manual->on);
    ObservationPoint fix;
    ASSERT_TRUE(layer()->getFix(layer()->fixCount() - 1, fix));
    const auto [distance, azimuth] = geodSolveInverse(fix.fixPosition.latitude(), fix.fixPosition.longitude(),
                                                      sensorManager->manual->lat, sensorManager->manual->lon);
    // 12 knots for 300 s is 12 * 300 / 3600 = 1 nautical mile, and a course of 90 puts it due
    // east.
    EXPECT_NEAR(distance, 1.0, 0.01);
    EXPECT_NEAR(azimuth, 90.0, 0.5);
}

// A fix goes when its age in seconds exceeds the track length; one exactly as old as the limit
// stays.
TEST_F(ObservationModelTest, PurgeTakesOffFixesOlderThanThePastTrackLength)
{
    const int limit = App::GetInstance()->GetSettings()->chartSettings()->getSetting(
        velmora::ecs::settings::ChartSettings::OWNSHIP_PAST_TRACK_LENGTH).toInt();
    while (layer()->fixCount() > 0) {
        layer()->removeFix(0);
    }
    const int64_t now = nowMs / 1000;
    auto fixAt = [](int64_t time) {
        ObservationPoint point;
        point.time = time;
        point.fixPosition = QGeoCoordinate(54.0, 10.0);
        return point;
    };
    // The fix to be kept lies between two that must go, so a purge that stopped at the first
    // recent fix would leave one too many.
    layer()->addFix(fixAt(now - limit - 10));
    layer()->addFix(fixAt(now - limit));
    layer()->addFix(fixAt(now - limit - 1));
    model.purgeOldFixes();
    ASSERT_EQ(layer()->fixCount(), 1);
    ObservationPoint kept;
    ASSERT_TRUE(layer()->getFix(0, kept));
    EXPECT_EQ(kept.time, now - limit);
    // One more second takes the age to limit + 1, and the last fix goes too.
    nowMs += 1000;
    model.purgeOldFixes();
    EXPECT_EQ(layer()->fixCount(), 0);
}

// Searches depth first below the root, which is itself not compared; null when nothing matches.
QQuickItem* findObservationItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findObservationItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(App::GetInstance()->GetGui()->getQuickWindow(0)->grabWindow().save(dir + "/" + name + ".png"));
    }
}

TEST_F(ObservationModelTest, ThePageShowsThreeBearingLinesAndTheirFix)
{
    auto* gui = static_cast<velmora::ecs::gui::Gui*>(App::GetInstance()->GetGui());
    // The page works on this model, which lives on between tests, so it is reset and made to read
    // the fixture's sensors first; the fixture's own model takes no part.
    ObservationModel* published = gui->m_observationModel;
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(gui->observationClient(), published);
    published->reset();
    published->rereadAvaliableDevices();
    QQuickWindow* window = gui->getQuickWindow(0);
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("ObservationWidget")), Q_ARG(QVariant, true)));
    QQuickItem* page = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return (page = findObservationItem(window->contentItem(), "ObservationWidget")) != nullptr; }));
    // The condition is never met, so this only spends its time limit before the image is taken.
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("observation-mode-dialog");
    QObject* dialog = page->findChild<QObject*>(QStringLiteral("ObservationModeDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
    // Accepting the dialog as it opens chooses bearings, calculation type 0.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return published->calculationType() == 0; }));

    for (const QGeoCoordinate& light : {lightA, lightB, lightC}) {
        published->setObjectInfo(light, {});
        published->chooseObjectUnderCursor(0);
    }
    for (int row = 0; row < 3; ++row) {
        const LopPoint& line = published->lines()[static_cast<size_t>(row)];
        const auto [distance, azimuth] = geodSolveInverse(line.lat, line.lon, truth.latitude(), truth.longitude());
        const QModelIndex index = published->index(row, 0);
        // Device 1 is Pelorus 1 as long as no radar is current. No distance is entered, as
        // bearings need none.
        published->setData(index, 1, ObservationModel::SensorRole);
        published->setData(index, static_cast<qlonglong>(kSightingTime), ObservationModel::TimeRole);
        published->setData(index, azimuth, ObservationModel::BearingRole);
    }
    EXPECT_EQ(layer()->lopCount(), 3u);
    QObject* calculate = page->findChild<QObject*>(QStringLiteral("ObservationCalculate"));
    ASSERT_NE(calculate, nullptr);
    // Invoking the signal works on a disabled button too, so the enabled state has to be checked
    // first.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return calculate->property("enabled").toBool(); }));
    QMetaObject::invokeMethod(calculate, "clicked");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return published->isCalculated(); }));
    QObject* lat = page->findChild<QObject*>(QStringLiteral("ObservationResultLat"));
    ASSERT_NE(lat, nullptr);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return lat->property("value").toString() != "N/D"; }))
        << "the fix's latitude was not shown";
    // On the master console the accept dialog asks.
    QObject* accept = page->findChild<QObject*>(QStringLiteral("ObservationAcceptDialog"));
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(accept->property("visible").toBool());
    screenshot("observation-fix");
    // Declining drops the calculated fix, which shows that the dialog's answer reaches the model.
    QMetaObject::invokeMethod(accept, "reject");
    EXPECT_TRUE(ecs_test::waitUntil([&] { return !published->isCalculated(); })) << "the rejected fix is still calculated";
    EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
}

} // namespace
