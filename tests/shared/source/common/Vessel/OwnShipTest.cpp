/*
 * Checks how OwnShip passes sensor values and vessel settings on: a case calls its setters or
 * changes a setting, then reads the engine's object, the Qt signals, the recorded alerts or the
 * main scene. One application is started for the suite and shared by its cases. Outline, depth and
 * barge settings are restored around each case and the refusals of course, heading and speed
 * attributes are lifted before it. Heading, position, speeds and RMS stay as last set, so a case
 * that depends on them must set them first.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>

#include "GUI/GuiBase.h"
#include "SensorRoad.h"
#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/Odometer.h"
#include "sdk/Codes.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using namespace velmora::sensors;
using namespace sdk_codes;
using velmora::ecs::App;
using velmora::ecs::settings::CommonData;
using velmora::ecs::vessel::OwnShip;
using VS = velmora::ecs::settings::VesselSettings;

namespace {

// Stands for a value the sensors do not give. It never equals itself, so checks on it need
// std::isnan.
constexpr double kOwnShipNaN = std::numeric_limits<double>::quiet_NaN();

class OwnShipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        // Refusals are kept on the shared engine object and would outlast the case that set them.
        for (int code : {VesselCog, VesselHdg, VesselSog, VesselStw}) {
            engine()->refuseAttribute(code, false);
        }
        restoreVessel();
    }
    void TearDown() override { restoreVessel(); }

    static OwnShip* ownShip() { return road->ownShip(); }
    // The engine's side of the own ship: cases write through ownShip() and read here what arrived,
    // or make it refuse an attribute.
    static std::shared_ptr<platform::OwnShipObjectStandIn> engine() { return road->engineOwnShip(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    // A default QGeoCoordinate is invalid, so a position the engine does not fill in reads as
    // invalid.
    static QGeoCoordinate enginePosition()
    {
        QGeoCoordinate p;
        engine()->getPosition(p);
        return p;
    }
    // The expected numbers below build on these values: 10 + 10 gives a length of 20 m, 3 + 3 a
    // width of 6 m, and draught 7 plus clearance 23 a safety depth of 30 m. Changing one here
    // means changing those rows.
    static void restoreVessel()
    {
        const std::pair<VS::E_VesselSettings, QVariant> defaults[] = {
            {VS::VESSEL_CCRP_A, 10.0}, {VS::VESSEL_CCRP_B, 10.0}, {VS::VESSEL_CCRP_C, 3.0},
            {VS::VESSEL_CCRP_D, 3.0}, {VS::BARGE_IS_EXIST, false}, {VS::BARGE_POSITION, 0},
            {VS::BARGE_LENGTH, 0.0}, {VS::BARGE_WIDTH, 0.0}, {VS::VESSEL_DRAUGHT_CURRENT, 7.0},
            {VS::VESSEL_CLEARENCE, 23.0}, {VS::BARGE_DRAUGHT_CURRENT, 0.0}, {VS::BARGE_CLEARENCE, 0.0},
        };
        for (const auto& [key, value] : defaults) {
            vessel()->setSetting(key, value, false);
        }
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once. The logger
    // belongs to the shared application, so lines from before the case can count too.
    static size_t logged(const std::string& text)
    {
        size_t n = 0;
        for (const auto& line : road->app.logger->lines()) {
            n += line.text.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* OwnShipTest::road = nullptr;

// Solves the inverse geodesic problem in metres. The azimuth is the direction at a towards b,
// clockwise from north and between -180 and 180, so west is -90 and not 270. The direction on
// arrival at b is dropped.
double geodesicDistance(const QGeoCoordinate& a, const QGeoCoordinate& b, double* azimuth = nullptr)
{
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s12, azi1,
                                             azi2);
    if (azimuth != nullptr) {
        *azimuth = azi1;
    }
    return s12;
}

TEST_F(OwnShipTest, CcrpShift)
{
    struct Row {
        const char* name;
        double heading;
        double lat, lon;
        float offsetX, offsetY;
        double metres;     // expected distance from the fix
        double azimuth;    // expected direction from the fix, degrees (when metres > 0)
    };
    // The fix is where the antenna is, and the ship's position is the fix moved back by the
    // offset. With heading 90 and the antenna 10 m ahead, the antenna lies east of the ship's
    // point, so the ship is placed 10 m west. With heading 0 and -10 m the antenna is astern, so
    // the ship is placed north. A row with 0 metres expects the fix unchanged, for want of a
    // usable heading or offset or because it is too near the pole.
    const Row rows[] = {
        {"no heading (361)", 361.0, 52.0, 5.0, 10.0f, 4.0f, 0.0, 0.0},
        {"heading NaN", kOwnShipNaN, 52.0, 5.0, 10.0f, 4.0f, 0.0, 0.0},
        {"no offset", 90.0, 52.0, 5.0, 0.0f, 0.0f, 0.0, 0.0},
        {"offsets under a metre truncate to none", 90.0, 52.0, 5.0, 0.9f, -0.9f, 0.0, 0.0},
        {"10 m ahead at heading 90 moves the fix west", 90.0, 52.0, 5.0, 10.0f, 0.0f, 10.0, -90.0},
        {"5 m to starboard at heading 0 moves the fix west", 0.0, 52.0, 5.0, 0.0f, 5.0f, 5.0, -90.0},
        {"10 m astern at heading 0 moves the fix north", 0.0, -33.0, 151.0, -10.0f, 0.0f, 10.0, 0.0},
        {"near the pole the fix stays", 90.0, 89.995, 5.0, 10.0f, 0.0f, 0.0, 0.0},
        {"an offset that is no number shifts nothing", 90.0, 52.0, 5.0, std::numeric_limits<float>::quiet_NaN(),
         0.0f, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ownShip()->setHdg(row.heading, 0.0);
        // Attached after the heading is set, so only what SetPosition sends is counted.
        QSignalSpy spy(ownShip(), &OwnShip::positionChanged);
        ownShip()->SetPosition(row.lat, row.lon, row.offsetX, row.offsetY, 0.001, -0.002);
        const QGeoCoordinate fix(row.lat, row.lon);
        const QGeoCoordinate placed = enginePosition();
        ASSERT_TRUE(placed.isValid());
        ASSERT_EQ(spy.count(), 1);
        // The signal carries the shifted position, not the raw fix.
        EXPECT_EQ(spy[0][0].toDouble(), placed.latitude());
        EXPECT_EQ(spy[0][1].toDouble(), placed.longitude());
        // The NaN row needs the second half, as a stored NaN would not compare equal to the one
        // passed in.
        EXPECT_TRUE(ownShip()->offsetX() == row.offsetX || std::isnan(row.offsetX));
        EXPECT_EQ(ownShip()->offsetY(), row.offsetY);
        // The deltas are stored but do not enter the placement: 0.001 degrees of latitude is about
        // 111 m, far beyond the 0.1 m allowed below.
        EXPECT_EQ(ownShip()->deltaLat(), 0.001);
        EXPECT_EQ(ownShip()->deltaLon(), -0.002);
        // At distance 0 a direction has no meaning, so the azimuth check is skipped.
        if (row.metres == 0.0) {
            EXPECT_EQ(placed, fix);
            continue;
        }
        double azimuth = 0;
        EXPECT_NEAR(geodesicDistance(fix, placed, &azimuth), row.metres, 0.1);
        EXPECT_NEAR(azimuth, row.azimuth, 0.5);
    }
}

TEST_F(OwnShipTest, CcrpShiftAcrossTheAntimeridianWraps)
{
    // At the equator 0.00005 degrees is about 5.6 m, so a 10 m shift ends some 4.4 m beyond the
    // 180 degree line, once from each side.
    for (double lon : {179.99995, -179.99995}) {
        SCOPED_TRACE(lon);
        // 10 m astern of the antenna at heading 90 (east) or 270 (west): across 180°.
        ownShip()->setHdg(lon > 0 ? 90.0 : 270.0, 0.0);
        ownShip()->SetPosition(0.0, lon, -10.0f, 0.0f, 0.0, 0.0);
        const QGeoCoordinate placed = enginePosition();
        ASSERT_TRUE(placed.isValid());
        // A longitude that was only added to would come out as about 180.00004. The opposite sign,
        // seen as a negative product, proves that the line was really crossed.
        EXPECT_LE(std::abs(placed.longitude()), 180.0);
        EXPECT_LT(placed.longitude() * lon, 0.0);
        EXPECT_NEAR(geodesicDistance(QGeoCoordinate(0.0, lon), placed), 10.0, 0.1);
    }
}

TEST_F(OwnShipTest, NoPosition)
{
    // Gives known offsets, deltas and a last position first, so the checks can tell what
    // setNoPosition clears from what it keeps.
    ownShip()->SetPosition(52.0, 5.0, 1.0f, 2.0f, 0.5, 0.25);
    auto* common = App::GetInstance()->GetSettings()->commonData();
    const QVariant lastLat = common->getCommonData(CommonData::VESSEL_LAST_LAT);
    const QVariant lastLon = common->getCommonData(CommonData::VESSEL_LAST_LON);
    QSignalSpy spy(ownShip(), &OwnShip::positionChanged);
    ownShip()->setNoPosition();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(std::isnan(spy[0][0].toDouble()));
    EXPECT_TRUE(std::isnan(spy[0][1].toDouble()));
    // Offsets without a position are marked with 99999 rather than zero, since zero is a valid
    // offset. The deltas keep their values.
    EXPECT_EQ(ownShip()->offsetX(), 99999.0f);
    EXPECT_EQ(ownShip()->offsetY(), 99999.0f);
    EXPECT_FALSE(ownShip()->position().isValid());
    EXPECT_FALSE(enginePosition().isValid());
    EXPECT_EQ(ownShip()->deltaLat(), 0.5);
    // The last known position is kept: a NaN would be saved as null and replaced by the
    // default position at the next start.
    EXPECT_EQ(common->getCommonData(CommonData::VESSEL_LAST_LAT), lastLat);
    EXPECT_EQ(common->getCommonData(CommonData::VESSEL_LAST_LON), lastLon);
    // The offsets of 1 m and 2 m shift the stored latitude by some 0.00002 degrees at most, hence
    // a tolerance instead of equality.
    EXPECT_NEAR(lastLat.toDouble(), 52.0, 0.001);
}

TEST_F(OwnShipTest, LastPositionRestoredUnshiftedAtInitialize)
{
    // A heading and a 20 m offset are in force when initialize runs; applying them to the stored
    // position would put the ship 20 m to the west of it.
    ownShip()->setHdg(90.0, 0.0);
    ownShip()->SetPosition(1.0, 1.0, 20.0f, 0.0f, 0.0, 0.0);
    auto* common = App::GetInstance()->GetSettings()->commonData();
    common->setCommonData(CommonData::VESSEL_LAST_LAT, 53.25);
    common->setCommonData(CommonData::VESSEL_LAST_LON, 6.125);
    QSignalSpy spy(ownShip(), &OwnShip::positionChanged);
    ownShip()->initialize();
    EXPECT_EQ(enginePosition(), QGeoCoordinate(53.25, 6.125));
    // initialize may announce the position more than once, so only the last signal has to carry
    // the restored one.
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last()[0].toDouble(), 53.25);
    EXPECT_EQ(spy.last()[1].toDouble(), 6.125);
}

TEST_F(OwnShipTest, Barge)
{
    struct Row {
        const char* name;
        bool barge;
        int position;
        double length, width;
        double a, b, c, d;
    };
    // Positions 0 to 3 are port, starboard, ahead and astern. Alongside, the barge's width is
    // added on its side (3 + 8 = 11), and a barge longer than the ship's 20 m sets the length, 100
    // m giving 50 and 50; one of 12 m leaves 10 and 10. Ahead or astern its length is added at
    // that end (10 + 100 = 110, 10 + 30 = 40), and the width grows only if the barge is wider: 10
    // m gives 5 and 5, 4 m keeps 3 and 3.
    const Row rows[] = {
        {"no barge", false, 0, 100.0, 8.0, 10, 10, 3, 3},
        {"longer barge to port", true, 0, 100.0, 8.0, 50, 50, 11, 3},
        {"longer barge to starboard", true, 1, 100.0, 8.0, 50, 50, 3, 11},
        {"shorter barge to port", true, 0, 12.0, 8.0, 10, 10, 11, 3},
        {"barge ahead", true, 2, 100.0, 4.0, 110, 10, 3, 3},
        {"wider barge astern", true, 3, 30.0, 10.0, 10, 40, 5, 5},
        {"position 4 leaves the outline", true, 4, 100.0, 8.0, 10, 10, 3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QSignalSpy spy(ownShip(), &OwnShip::dimensionsChanged);
        // Each row sets all four barge settings, so nothing of the row before remains and no
        // restore is needed in between.
        vessel()->setSetting(VS::BARGE_LENGTH, row.length, false);
        vessel()->setSetting(VS::BARGE_WIDTH, row.width, false);
        vessel()->setSetting(VS::BARGE_POSITION, row.position, false);
        vessel()->setSetting(VS::BARGE_IS_EXIST, row.barge, false);
        // The settings change one at a time and may each announce new dimensions, so only a
        // minimum is required; the outline is checked once all four are in.
        EXPECT_GE(spy.count(), 1);
        EXPECT_EQ(ownShip()->ccrpA(), row.a);
        EXPECT_EQ(ownShip()->ccrpB(), row.b);
        EXPECT_EQ(ownShip()->ccrpC(), row.c);
        EXPECT_EQ(ownShip()->ccrpD(), row.d);
    }
}

TEST_F(OwnShipTest, DeeperBargeDecidesTheSafetyDepth)
{
    QSignalSpy spy(ownShip(), &OwnShip::verticalDimensionsChanged);
    EXPECT_EQ(ownShip()->safetyDepth(), 30.0);
    vessel()->setSetting(VS::BARGE_DRAUGHT_CURRENT, 9.0, false);
    vessel()->setSetting(VS::BARGE_CLEARENCE, 25.0, false);
    vessel()->setSetting(VS::BARGE_IS_EXIST, true, false);
    // The barge's draught and clearance are taken together, 9 + 25 = 34, and the engine gets the
    // deeper draught as well.
    EXPECT_EQ(ownShip()->safetyDepth(), 34.0);
    QVariant draught;
    ASSERT_TRUE(engine()->getAttribute(VesselDraught, draught));
    EXPECT_EQ(draught.toDouble(), 9.0);
    // A shallower barge leaves the ship's own values.
    vessel()->setSetting(VS::BARGE_DRAUGHT_CURRENT, 2.0, false);
    // The barge's clearance is still 25, so taking the larger of each value would give 7 + 25 =
    // 32. The pair belongs to the deeper hull, here the ship's 7 + 23.
    EXPECT_EQ(ownShip()->safetyDepth(), 30.0);
    EXPECT_GE(spy.count(), 3);
}

TEST_F(OwnShipTest, ManoeuvreZone)
{
    // The speed part of the zone: 10 kn is 5.14444 m/s, and times 3 that makes about 15.43 m.
    const double run10 = 10.0 * 3.0 * 0.514444;
    // The RMS widens the zone and outlasts a case, so it is zeroed before the rows, which leave it
    // out of their sums.
    ownShip()->setRMS(0.0);
    struct Row {
        const char* name;
        double cog, hdg, sog, stw;
        bool answers;
        double width, length;
    };
    // At drift 0 the width is the 6 m beam plus the run, about 21.43 m, and the length 20 m plus
    // the run; at drift 90 beam and length change places. SOG goes before STW: in the first row
    // the STW of 2 kn would add only about 3.09 m. Without any speed, or without both course and
    // heading, there is no answer.
    const Row rows[] = {
        {"COG 180 with HDG 0 folds the drift to 0", 180.0, 0.0, 10.0, 2.0, true, run10 + 6.0, 20.0 + run10},
        {"SOG NaN takes STW 10", 0.0, 0.0, kOwnShipNaN, 10.0, true, run10 + 6.0, 20.0 + run10},
        {"COG NaN takes the heading", kOwnShipNaN, 90.0, 10.0, kOwnShipNaN, true, run10 + 6.0, 20.0 + run10},
        {"drift 90", 90.0, 0.0, 10.0, kOwnShipNaN, true, run10 + 20.0, 6.0 + run10},
        {"both speeds NaN", 10.0, 10.0, kOwnShipNaN, kOwnShipNaN, false, 0, 0},
        {"both courses NaN", kOwnShipNaN, kOwnShipNaN, 5.0, 5.0, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ownShip()->setCog(row.cog);
        ownShip()->setHdg(row.hdg, 0.0);
        ownShip()->setSog(row.sog);
        ownShip()->setStw(row.stw, 0.0);
        // A value no zone can have, so that a refused call can be shown to leave the outputs
        // untouched.
        double width = -1.0;
        double length = -1.0;
        EXPECT_EQ(ownShip()->getManeurZoneWidth(0, width), row.answers);
        EXPECT_EQ(ownShip()->getManeurZoneLength(0, length), row.answers);
        if (row.answers) {
            EXPECT_NEAR(width, row.width, 1e-9);
            EXPECT_NEAR(length, row.length, 1e-9);
        } else {
            EXPECT_EQ(width, -1.0);
            EXPECT_EQ(length, -1.0);
        }
    }
    // The position accuracy and the RMS add as independent errors.
    ownShip()->setCog(0.0);
    ownShip()->setHdg(0.0, 0.0);
    ownShip()->setSog(0.0);
    ownShip()->setRMS(4.0);
    double width = 0;
    ASSERT_TRUE(ownShip()->getManeurZoneWidth(3, width));
    // With no speed the run is zero and the errors give sqrt(3 * 3 + 4 * 4) = 5 on top of the 6 m
    // beam; a plain sum would make 13.
    EXPECT_NEAR(width, 6.0 + 5.0, 1e-9);
    ownShip()->setRMS(0.0);
}

TEST_F(OwnShipTest, DatumCheck)
{
    using Op = platform::AlertsManagerStandIn::Operation;
    auto datumCalls = [](Op op) {
        int n = 0;
        for (const auto& call : road->alerts->calls()) {
            n += call.operation == op && call.name == "Different geodetic datum" && call.alertId == 3005 ? 1 : 0;
        }
        return n;
    };
    QSignalSpy datumSpy(ownShip(), &OwnShip::datumChanged);
    QSignalSpy dataSpy(ownShip(), &OwnShip::gnssDataChanged);
    struct Row {
        int localDatum;
        bool good;
    };
    // A good datum rectifies the alert each time a new record comes, even if none was raised
    // before. The closing 0 after two bad values shows the return to normal.
    for (const Row row : {Row{0, true}, Row{2147483647, true}, Row{1, false}, Row{5, false}, Row{0, true}}) {
        SCOPED_TRACE(row.localDatum);
        const int rectified = datumCalls(Op::Rectify);
        const int raised = datumCalls(Op::Raise);
        auto record = std::make_shared<GnssDatumData>();
        record->localDatum = row.localDatum;
        datumSpy.clear();
        dataSpy.clear();
        ownShip()->setDatumData(record, "GPS1");
        ASSERT_EQ(datumSpy.count(), 1);
        EXPECT_EQ(datumSpy[0][0].toBool(), row.good);
        ASSERT_EQ(dataSpy.count(), 1);
        EXPECT_EQ(datumCalls(Op::Raise), raised + (row.good ? 0 : 1));
        EXPECT_EQ(datumCalls(Op::Rectify), rectified + (row.good ? 1 : 0));
        // Comparing shared pointers means the very same record must come back, not an equal copy.
        EXPECT_EQ(ownShip()->getDatumData(), record);
        if (row.localDatum == 1) {
            EXPECT_EQ(ownShip()->datumName(), "WGS-72");
            // Without this flag the loop would pass silently if the snapshot did not hold the
            // alert at all.
            bool found = false;
            for (const auto& alert : road->alerts->snapshot()) {
                if (alert.name == "Different geodetic datum" && alert.alertId == 3005) {
                    found = true;
                    EXPECT_EQ(alert.priority, 1);
                    EXPECT_EQ(alert.category, 0);
                    // The alert texts are compared letter for letter, spaces included, so a change
                    // of wording must be made on both sides.
                    EXPECT_EQ(alert.shortText, L"Invaild datum");
                    EXPECT_EQ(alert.title, L"GPS1  different geodetic datum");
                    EXPECT_EQ(alert.description, L"GPS1  Datum deviation");
                }
            }
            EXPECT_TRUE(found);
        }
        // The same record again does nothing.
        const int calls = datumCalls(Op::Raise) + datumCalls(Op::Rectify);
        ownShip()->setDatumData(record, "GPS1");
        EXPECT_EQ(datumCalls(Op::Raise) + datumCalls(Op::Rectify), calls);
        EXPECT_EQ(datumSpy.count(), 1);
        EXPECT_EQ(dataSpy.count(), 1);
    }
    // The key is created once and then reused for all five records.
    EXPECT_EQ(datumCalls(Op::CreateAlertKey), 1);
}

TEST_F(OwnShipTest, RefusedValuesGiveNoSignalAndKeepTheOldOnes)
{
    ownShip()->setCog(45.0);
    ownShip()->setHdg(30.0, 1.5);
    // The refusal starts after 45 and 30 have been accepted, so there are known values to fall
    // back on.
    engine()->refuseAttribute(VesselCog, true);
    engine()->refuseAttribute(VesselHdg, true);
    QSignalSpy cogSpy(ownShip(), &OwnShip::cogChanged);
    QSignalSpy hdgSpy(ownShip(), &OwnShip::hdgChanged);
    ownShip()->setCog(90.0);
    ownShip()->setHdg(60.0, 3.0);
    EXPECT_EQ(cogSpy.count(), 0);
    EXPECT_EQ(hdgSpy.count(), 0);
    EXPECT_EQ(ownShip()->cog(), 45.0);
    EXPECT_EQ(ownShip()->hdg(), 30.0);
    // The heading and its delta are taken or refused together; a new delta beside the old heading
    // would not match it.
    EXPECT_EQ(ownShip()->deltaHeading(), 1.5);
    engine()->refuseAttribute(VesselCog, false);
    engine()->refuseAttribute(VesselHdg, false);
    // An accepted repeat is announced again.
    ownShip()->setCog(45.0);
    ownShip()->setCog(45.0);
    // The spy stood at 0 until now, so both calls count, even the first, which repeats the value
    // kept through the refusal.
    EXPECT_EQ(cogSpy.count(), 2);
}

TEST_F(OwnShipTest, SettingsPushedToTheEngine)
{
    vessel()->setSetting(VS::TURN_RADIUS, 0.25, false);
    QVariant v;
    ASSERT_TRUE(engine()->getAttribute(VesselTurnRadius, v));
    EXPECT_EQ(v.toDouble(), 0.25);
    engine()->refuseAttribute(VesselMaxDriftAngle, true);
    vessel()->setSetting(VS::MAX_DRIFT_ANGLE, 30.0, false);
    // SetUp does not lift this code, so the case has to do it before it ends.
    engine()->refuseAttribute(VesselMaxDriftAngle, false);
    // A refused setting is not raised to the caller but leaves exactly one line in the log.
    EXPECT_EQ(logged("failed to set ownship attribute:4"), 1u);
}

TEST_F(OwnShipTest, PastTrackAndDistances)
{
    // The engine keeps two own ship objects and both hold a track, so the reset has to reach each.
    // Their counters live as long as the application, hence the comparison with the values before.
    auto manager = road->app.sdk->sdkManager()->ownShipManager();
    const int first = manager->object(0)->pastTrackClears();
    const int second = manager->object(1)->pastTrackClears();
    ownShip()->resetPastTrack();
    EXPECT_EQ(manager->object(0)->pastTrackClears(), first + 1);
    EXPECT_EQ(manager->object(1)->pastTrackClears(), second + 1);

    // The resets reach the own ship's odometer.
    ASSERT_NE(ownShip()->odometer(), nullptr);
    QSignalSpy distances(ownShip()->odometer(), &velmora::ecs::vessel::Odometer::distanceChanged);
    EXPECT_TRUE(ownShip()->resetTripDistance());
    EXPECT_TRUE(ownShip()->resetTotalDistance());
    // Each reset sends one signal, even when there is nothing to clear.
    EXPECT_EQ(distances.count(), 2);
    EXPECT_EQ(ownShip()->odometer()->tripDistance(), 0.0);
    EXPECT_EQ(ownShip()->odometer()->totalDistance(), 0.0);
}

TEST_F(OwnShipTest, IndicatorsAndRmsSignalOnChangeOnly)
{
    QSignalSpy gnss(ownShip(), &OwnShip::gnssModeIndicatorChanged);
    QSignalSpy magnetic(ownShip(), &OwnShip::isHdgMagneticChanged);
    QSignalSpy rms(ownShip(), &OwnShip::rmsChanged);
    ownShip()->setGnssModeIndicator('A');
    ownShip()->setGnssModeIndicator('D');
    ownShip()->setGnssModeIndicator('D');
    // Flipping the current value makes exactly one change whatever earlier cases left behind; the
    // second call sets what is already there.
    ownShip()->setIsHdgMagnetic(!ownShip()->getIsHdgMagnetic());
    ownShip()->setIsHdgMagnetic(ownShip()->getIsHdgMagnetic());
    ownShip()->setRMS(1.0);
    ownShip()->setRMS(1.0 + 1e-14);
    ownShip()->setRMS(kOwnShipNaN);
    ownShip()->setRMS(kOwnShipNaN);
    // The indicator before the case is unknown. Had it been A, only the change to D would signal,
    // so two cannot be demanded.
    EXPECT_GE(gnss.count(), 1);
    EXPECT_EQ(ownShip()->gnssModeIndicator(), 'D');
    EXPECT_EQ(magnetic.count(), 1);
    // Checked before the closing setRMS(0.0), so that call is not among the three.
    EXPECT_EQ(rms.count(), 3);
    ownShip()->setRMS(0.0);
}

// The main scene follows the own ship: the start flag, the position and the length.
TEST_F(OwnShipTest, ChartFollowsTheOwnShip)
{
    IScene* item = App::GetInstance()->GetGui()->getScene("main");
    ASSERT_NE(item, nullptr);
    ISDKScene* scene = item->getSDKScene();
    ASSERT_NE(scene, nullptr);
    QVariant started;
    ASSERT_TRUE(scene->getParameter(ParamStartFlag, started));
    EXPECT_TRUE(started.toBool());

    // Zero offsets keep the position unshifted, so the scene can be compared with the fix itself.
    ownShip()->SetPosition(52.5, 5.25, 0.0f, 0.0f, 0.0, 0.0);
    QVariant position;
    // The scene may take the position later than this thread sets it, so the check waits for it; a
    // parameter that cannot be read yet just prolongs the wait.
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return scene->getParameter(ParamOwnShipPosition, position)
            && position.value<QGeoCoordinate>() == QGeoCoordinate(52.5, 5.25);
    }));

    // From the dispatcher's thread the position arrives queued.
    auto fix = std::make_shared<GnssLatLon>();
    // Differs from the position already shown, so the wait below cannot be satisfied by the old
    // one.
    fix->lat = 52.75;
    fix->lon = 5.5;
    fix->modeIndicator = 'A';
    SensorDataEvent event;
    event.dataType = 0;
    event.data = fix;
    ASSERT_TRUE(road->feed(14, event));
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return scene->getParameter(ParamOwnShipPosition, position)
            && position.value<QGeoCoordinate>() == QGeoCoordinate(52.75, 5.5);
    }));

    vessel()->setSetting(VS::VESSEL_CCRP_A, 30.0, false);
    QVariant length;
    ASSERT_TRUE(scene->getParameter(ParamOwnShipLength, length));
    // The new 30 m and the unchanged 10 m make 40. There is no wait here: the length has to reach
    // the scene within the setSetting call.
    EXPECT_EQ(length.toDouble(), 40.0);
}

} // namespace
