/*
 * Drives the grounding check in a running app, from a position fix to the alerts and drawings it
 * leaves behind. Some tests call its geometry, alert and drawing steps directly with chart objects
 * made here; others send fixes through the own ship, wait for the job and read the last results,
 * the alerts and the scene layer. The app and its check are shared by the whole suite, so SetUp
 * restores settings, motion and alerts before each test. The test that shuts the check down has to
 * run last.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <GeographicLib/Geodesic.hpp>

#include <atomic>
#include <cmath>
#include <thread>
#include <limits>
#include <optional>
#include <tuple>

#include "GUI/GuiBase.h"
#include "GroundingCheck/GroundingCheck.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "chart/ChartObjectStandIn.h"
#include "layers/GroundingCheckGeometryLayerStandIn.h"
#include "managers/GroundCheckManagerStandIn.h"
#include "managers/GroundingCheckResultsStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"

using velmora::ecs::App;
using velmora::ecs::GroundingCheck;
using CS = velmora::ecs::settings::ChartSettings;
using ES = velmora::ecs::settings::EcsSettings;
using GCS = velmora::ecs::settings::GroundingCheckSettings;
using VS = velmora::ecs::settings::VesselSettings;
using platform::ChartObjectStandIn;

namespace {

// Stands for a course, heading or speed that the ship does not have. NaN never compares equal to
// itself, so results are tested with std::isnan.
constexpr double kGroundingCheckNaN = std::numeric_limits<double>::quiet_NaN();
// The names are part of the alert keys, so they must match, letter for letter, those under which
// the check raises its alerts.
const char* const kHazard = "Navigational hazard";
const char* const kContour = "Cross fasety contour";
const char* const kSpecial = "Special area";

// The fixture's rock and the water south of it.
const QGeoCoordinate kRock(59.8580, 10.7085);

// Fixture with one running app for all tests. Its helpers reach the check, the settings, the alert
// list and the scene, and build chart objects and results by hand, so that single steps of the
// check can be tested without a fix.
class GroundingCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->groundingCheck() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(check(), nullptr);
        // A job left over from the previous test must end first; otherwise it could still raise an
        // alert after clearAlerts, or run with half of the new settings.
        check()->waitForJobs();
        // Equal A and B and equal C and D keep the hull's middle on the CCRP, so there is no
        // offset until a test changes one of them.
        const std::pair<VS::E_VesselSettings, QVariant> vesselValues[] = {
            {VS::VESSEL_CCRP_A, 10.0}, {VS::VESSEL_CCRP_B, 10.0}, {VS::VESSEL_CCRP_C, 3.0},
            {VS::VESSEL_CCRP_D, 3.0},  {VS::BARGE_IS_EXIST, false}, {VS::VESSEL_HEIGHT_MAX, 20.0},
        };
        for (const auto& [key, value] : vesselValues) {
            vessel()->setSetting(key, value, false);
        }
        // Entered safety values: 10 m depth, 11 m contour, 20 m height.
        ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
        chart()->setSetting(CS::SAFETY_DEPTH, 10.0, false);
        chart()->setSetting(CS::SAFETY_CONTOUR, 11.0, false);
        // The beams follow this vector length in seconds: 360 s at the 12 knots set below give 1.2
        // NM.
        chart()->setSetting(CS::OWNSHIP_VELOCITY_VECTOR_LENGTH, 360, false);
        // Distance type 0 takes the look-ahead from speed and time, here 12 knots for 6 minutes,
        // which is 1.2 NM. Type 1 takes the length value in nautical miles instead.
        const std::pair<GCS::E_GroundingCheckSettings, QVariant> gcValues[] = {
            {GCS::ALERT_PRIORITY, 0},        {GCS::DRAW_SECTOR, true},        {GCS::DRAW_CHECK_ZONE, true},
            {GCS::DRAW_ALERT_BEAMS, true},   {GCS::GUARD_ZONE_ANGLE, 10.0},   {GCS::DISTANCE_TYPE, 0},
            {GCS::DISTANCE_TIME_VALUE, 6.0}, {GCS::DISTANCE_LENGTH_VALUE, 1.0}, {GCS::ALERT_USE_CATZOC, false},
            {GCS::ALERT_USE_CATZOC_MANUAL_INPUT, false}, {GCS::FILTER_SAFETY_CONTOUR, true},
            {GCS::FILTER_NAVIGATIONAL_HAZARDS, true},
        };
        for (const auto& [key, value] : gcValues) {
            gc()->setSetting(key, value, false);
        }
        ownShip()->setRMS(0.0);
        ownShip()->setSog(12.0);
        ownShip()->setStw(12.0, 0.0);
        ownShip()->setCog(0.0);
        ownShip()->setHdg(0.0, 0.0);
        clearAlerts();
    }

    // The cast reaches the members of GroundingCheck that the tests call directly. It gives null
    // when the app has no such check, which SetUp asserts against.
    static GroundingCheck* check() { return dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck()); }
    static velmora::ecs::vessel::OwnShip* ownShip() { return road->ownShip(); }
    static ES* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static CS* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static GCS* gc() { return App::GetInstance()->GetSettings()->groundingCheckSettings(); }
    static std::shared_ptr<platform::GroundCheckManagerStandIn> manager()
    {
        return road->app.sdk->sdkManager()->groundCheckManager();
    }
    static platform::SdkScene* mainScene()
    {
        IScene* item = App::GetInstance()->GetGui()->getScene("main");
        return item == nullptr ? nullptr : dynamic_cast<platform::SdkScene*>(item->getSDKScene());
    }
    // Null when the main scene is missing or when its layer 17 is of another type; tests that draw
    // assert on it before they use it.
    static platform::GroundingCheckGeometryLayerStandIn* layer()
    {
        platform::SdkScene* scene = mainScene();
        return scene == nullptr ? nullptr
                                : dynamic_cast<platform::GroundingCheckGeometryLayerStandIn*>(scene->getSceneLayer(17));
    }
    // Returns the first listed alert with this name and one of the three ids the check uses. An
    // alert that is rectified but not yet acknowledged is still listed and is returned too;
    // active() tells the two apart.
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(const std::string& name)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.name == name && (a.alertId == 3031 || a.alertId == 3035 || a.alertId == 3036)) {
                return a;
            }
        }
        return std::nullopt;
    }
    static bool active(const std::string& name)
    {
        const auto a = alert(name);
        // An alert whose cause has gone stays listed until it is acknowledged, so being listed is
        // not enough to count as active.
        return a && a->state != velmora::bam::RectifiedUnacknowledged;
    }
    static void clearAlerts()
    {
        // The hazard is listed under two ids because the priority setting decides between 3035 and
        // 3036. The special area also uses 3035, so only the name keeps its key apart from that of
        // the hazard.
        for (const auto& [name, id] :
             {std::pair<const char*, int>{kHazard, 3035}, {kHazard, 3036}, {kContour, 3031}, {kSpecial, 3035}}) {
            road->alerts->removeAlert(road->alerts->createAlertKey("", name, id));
        }
    }
    // One fix, and the check it starts, finished.
    static void fix(const QGeoCoordinate& p)
    {
        ownShip()->SetPosition(p.latitude(), p.longitude(), 0.0f, 0.0f, 0.0, 0.0);
        check()->waitForJobs();
    }
    static std::shared_ptr<GroundingCheckParameters> parameters(double course)
    {
        // Only the course is filled in. A test that skips createCheckGeometry has to set the
        // distance itself before a step that needs it.
        auto p = std::make_shared<GroundingCheckParameters>();
        p->course = course;
        return p;
    }
    static std::shared_ptr<IChartObject> object(int classCode, ChartObjectStandIn::Geometry geometry,
                                                std::vector<QGeoCoordinate> points, std::map<int, QVariant> attributes = {})
    {
        // Static, so that each object made here gets an identity of its own, beginning at 1000001,
        // over all the tests of the run.
        static uint64_t identity = 1000000;
        ChartObjectStandIn::Data data;
        data.identity = ++identity;
        data.group = 2;
        data.classCode = classCode;
        data.geometry = geometry;
        data.rings = {std::move(points)};
        data.attributes = std::move(attributes);
        return std::make_shared<ChartObjectStandIn>(data);
    }
    static std::shared_ptr<IGroundingCheckResults> results(const std::vector<std::shared_ptr<IChartObject>>& objects)
    {
        std::vector<platform::GroundingCheckResultsStandIn::Entry> entries;
        for (const auto& o : objects) {
            // Every object is entered under the same filter, whatever its class. The split into
            // hazard, contour and special area must therefore come from the check itself, by class
            // code and attributes.
            entries.emplace_back(o, NAVIGATIONAL_HAZARDS);
        }
        return std::make_shared<platform::GroundingCheckResultsStandIn>(std::move(entries));
    }
    // An alert area of 0.01 degree square at the origin of the chart.
    static std::vector<QGeoCoordinate> square()
    {
        // The first corner is repeated at the end, so the ring is closed.
        return {{0.0, 0.0}, {0.01, 0.0}, {0.01, 0.01}, {0.0, 0.01}, {0.0, 0.0}};
    }
    // On the ellipsoid, as the engine's geodesics.
    static double distanceNm(const QGeoCoordinate& a, const QGeoCoordinate& b)
    {
        double s = 0.0, azi1 = 0.0, azi2 = 0.0;
        GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s, azi1, azi2);
        // Inverse gives metres, and a nautical mile has 1852 of them.
        return s / 1852.0;
    }
    static double azimuth(const QGeoCoordinate& a, const QGeoCoordinate& b)
    {
        double s = 0.0, azi1 = 0.0, azi2 = 0.0;
        GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s, azi1, azi2);
        // Inverse gives azimuths from -180 to 180, while the tests compare with compass bearings:
        // -90 becomes 270.
        return azi1 < 0.0 ? azi1 + 360.0 : azi1;
    }

    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* GroundingCheckTest::road = nullptr;

TEST_F(GroundingCheckTest, CheckAreaReachAndWidth)
{
    struct Case {
        const char* name;
        int distanceType;
        double length, minutes, sog, stw, angle;
        bool built;
        double distance, halfWidth;
    };
    // The half width is the distance times the tangent of half the guard angle: tan(5 degrees) =
    // 0.0874887 at 1 NM, and 1.2 times that at 1.2 NM. A missing SOG is replaced by the speed
    // through the water, 10 knots for 6 minutes being 1.0 NM. A SOG of zero is a real value and is
    // not replaced, so no area is built.
    const Case cases[] = {
        {"1 NM at 10 degrees", 1, 1.0, 6.0, 12.0, 12.0, 10.0, true, 1.0, 0.0874887},
        {"6 min at 12 kn", 0, 0.0, 6.0, 12.0, 12.0, 10.0, true, 1.2, 0.0874887 * 1.2},
        {"through the water without SOG", 0, 0.0, 6.0, kGroundingCheckNaN, 10.0, 10.0, true, 1.0, 0.0874887},
        {"no way on", 0, 0.0, 6.0, 0.0, 10.0, 10.0, false, 0.0, 0.0},
        {"no speed at all", 0, 0.0, 6.0, kGroundingCheckNaN, kGroundingCheckNaN, 10.0, false, 0.0, 0.0},
        {"no guard zone", 1, 1.0, 6.0, 12.0, 12.0, 0.0, false, 0.0, 0.0},
        {"no length", 1, 0.0, 6.0, 12.0, 12.0, 10.0, false, 0.0, 0.0},
        {"no time", 0, 1.0, 0.0, 12.0, 12.0, 10.0, false, 0.0, 0.0},
    };
    fix({10.0, 20.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gc()->setSetting(GCS::DISTANCE_TYPE, c.distanceType, false);
        gc()->setSetting(GCS::DISTANCE_LENGTH_VALUE, c.length, false);
        gc()->setSetting(GCS::DISTANCE_TIME_VALUE, c.minutes, false);
        gc()->setSetting(GCS::GUARD_ZONE_ANGLE, c.angle, false);
        ownShip()->setSog(c.sog);
        ownShip()->setStw(c.stw, 0.0);
        auto p = parameters(0.0);
        // Starts with one vertex, so that a call that builds nothing is seen to empty the polygon
        // and not just to leave it alone.
        std::vector<QGeoCoordinate> polygon{{1.0, 1.0}};
        EXPECT_EQ(check()->createCheckGeometry(p, polygon), c.built);
        if (c.built) {
            EXPECT_NEAR(p->distance, c.distance, 1e-9);
            EXPECT_NEAR(p->halfWidth, c.halfWidth, 1e-7);
        } else {
            EXPECT_TRUE(polygon.empty());
        }
    }
}

TEST_F(GroundingCheckTest, CheckAreaShapeAroundTheStern)
{
    const QGeoCoordinate position(10.0, 20.0);
    fix(position);
    gc()->setSetting(GCS::DISTANCE_TYPE, 1, false);
    gc()->setSetting(GCS::DISTANCE_LENGTH_VALUE, 1.0, false);
    // The CCRP at the middle of the stern: the half circle is centred on the position.
    vessel()->setSetting(VS::VESSEL_CCRP_B, 0.0, false);
    for (double course : {0.0, 10.0}) {
        SCOPED_TRACE(course);
        auto p = parameters(course);
        std::vector<QGeoCoordinate> polygon;
        ASSERT_TRUE(check()->createCheckGeometry(p, polygon));
        // P1, P2, P3, the 181 points of the half circle, P1 again.
        ASSERT_EQ(polygon.size(), 185U);
        EXPECT_EQ(polygon.front(), polygon.back());
        EXPECT_NEAR(distanceNm(position, polygon[0]), p->halfWidth, 1e-4);
        // P1 lies to port of the position, at bearing 270 for course 0 and 280 for course 10.
        EXPECT_NEAR(azimuth(position, polygon[0]), course + 270.0 - (course >= 90 ? 360 : 0), 0.01);
        // The half circle runs from starboard abeam round the stern: course 0 from 90 to 270.
        EXPECT_NEAR(azimuth(position, polygon[3]), course + 90.0, 0.01);
        // The half circle takes indices 3 to 183, one point a degree. Index 183 is therefore 180
        // steps after the start, abeam to port.
        EXPECT_NEAR(azimuth(position, polygon[183]), course + 270.0, 0.01);
        // Index 100 is 97 degrees into the half circle, a point away from its ends and its middle,
        // which must have the same radius.
        EXPECT_NEAR(distanceNm(position, polygon[100]), p->halfWidth, 1e-4);
        // P2 lies the look-ahead distance ahead of P1.
        EXPECT_NEAR(distanceNm(polygon[0], polygon[1]), 1.0, 1e-3);
    }
    // The CCRP 10 m before the stern moves the half circle 10 m astern.
    vessel()->setSetting(VS::VESSEL_CCRP_B, 10.0, false);
    auto p = parameters(0.0);
    std::vector<QGeoCoordinate> polygon;
    ASSERT_TRUE(check()->createCheckGeometry(p, polygon));
    // Index 93 is 90 steps after the first point of the half circle at index 3. The half width of
    // 0.0874887 NM is about 162 m, so with the 10 m shift this point lies about 172 m from the
    // position.
    EXPECT_NEAR(distanceNm(position, polygon[93]) * 1852.0, 10.0 + p->halfWidth * 1852.0, 0.5); // dead astern
}

TEST_F(GroundingCheckTest, CatzocAccuracyAndOffset)
{
    struct Case {
        bool use, manual;
        double value;
        int index, accuracy;
    };
    // The manual value takes effect for index 3, giving 120 where the table has 50, but index 2
    // keeps its 20 with manual input on. With the zone of confidence switched off the accuracy is
    // 0, whatever the index and the manual value.
    const Case cases[] = {
        {true, true, 120.0, 3, 120}, {true, false, 120.0, 3, 50}, {true, true, 120.0, 2, 20},
        {true, false, 0.0, 6, 1000}, {true, false, 0.0, 9, 1000}, {false, true, 120.0, 3, 0},
        {true, false, 0.0, 1, 5},    {true, false, 0.0, 5, 500},
    };
    for (const Case& c : cases) {
        GroundingCheck::Settings s;
        s.useCatzoc = c.use;
        s.catzocManualInput = c.manual;
        s.catzocManualValue = c.value;
        EXPECT_EQ(GroundingCheck::alertAccuracy(s, c.index), c.accuracy) << c.index << " " << c.manual;
    }
    // A = B and C = D put the hull's middle on the CCRP.
    EXPECT_NEAR(check()->calculateCCRPoffset(0.0, 30.0), 0.0, 1e-12);
    vessel()->setSetting(VS::VESSEL_CCRP_C, 1.0, false);
    // With both angles equal only the athwart part counts: C = 1 and D = 3 put the middle (3 - 1)
    // / 2 = 1 m from the CCRP.
    EXPECT_NEAR(check()->calculateCCRPoffset(10.0, 10.0), 1.0, 1e-12);
    // Abeam of the course the along-ship part counts: B = 4 puts the middle 3 m ahead.
    vessel()->setSetting(VS::VESSEL_CCRP_C, 3.0, false);
    vessel()->setSetting(VS::VESSEL_CCRP_B, 4.0, false);
    // With the angles 90 degrees apart the athwart part drops out, and (10 - 4) / 2 = 3 m remain.
    EXPECT_NEAR(check()->calculateCCRPoffset(0.0, 90.0), 3.0, 1e-12);
}

TEST_F(GroundingCheckTest, AlertAreaWithoutHeadingAndZoneOfConfidence)
{
    fix(QGeoCoordinate(59.85, 10.70));
    auto p = parameters(0.0);
    // Set by hand because createCheckGeometry, which fills in the distance, is not called here.
    p->distance = 1.0;
    ownShip()->setHdg(kGroundingCheckNaN, 0.0);
    std::vector<QGeoCoordinate> polygon;
    QGeoCoordinate port, stbd;
    ASSERT_TRUE(check()->createAlertsGeometry(p, polygon, port, stbd));
    ASSERT_EQ(polygon.size(), 6U);
    for (const auto& v : polygon) {
        EXPECT_TRUE(v.isValid());
    }
    // No offset without a heading: the sides are equally far from the position.
    EXPECT_NEAR(polygon[0].distanceTo(port), polygon[0].distanceTo(stbd), 0.01);
    // The fixture's quality areas: category 2 south of 59.89.
    gc()->setSetting(GCS::ALERT_USE_CATZOC, true, false);
    ASSERT_TRUE(check()->createAlertsGeometry(p, polygon, port, stbd));
    // The index is looked up while the alert area is being built, so catzoc() is read only after
    // that call.
    EXPECT_EQ(check()->catzoc(), 2);
    // Off the chart the engine knows none, and the index stays.
    fix(QGeoCoordinate(0.5, 0.5));
    ASSERT_TRUE(check()->createAlertsGeometry(p, polygon, port, stbd));
    EXPECT_EQ(check()->catzoc(), 2);
}

TEST_F(GroundingCheckTest, HazardsAndSpecialAreasRaiseTheirAlerts)
{
    using G = ChartObjectStandIn;
    // The middle of the alert square, which runs from 0 to 0.01 degrees both ways.
    const QGeoCoordinate inside(0.005, 0.005);
    struct Case {
        const char* name;
        std::shared_ptr<IChartObject> object;
        // The zone flag says that the object meets the alert area and is listed in
        // maneurZoneObjects, even if it raises no alert. The other three name the alert expected,
        // and at most one of them is set in each case.
        bool zone, hazard, contour, special;
    };
    // Class 86 raises the hazard with value 4 of attribute 42 but not with value 1 or without the
    // attribute. Class 129 has the same attribute value as the restricted area and still raises
    // nothing, because its class is not in the table. A point on the edge counts as inside, and
    // the cable across is found although neither of its ends lies in the square.
    const Case cases[] = {
        {"obstruction of a hazardous kind", object(86, G::Point, {inside}, {{42, 4}}), true, true, false, false},
        {"obstruction of another kind", object(86, G::Point, {inside}, {{42, 1}}), true, false, false, false},
        {"obstruction of no kind", object(86, G::Point, {inside}), true, false, false, false},
        {"depth area", object(42, G::Area, {{-0.01, -0.01}, {-0.01, 0.02}, {0.005, 0.02}, {0.005, -0.01}}), true,
         false, true, false},
        {"restricted area 28", object(112, G::Area, {{0.002, 0.002}, {0.002, 0.003}, {0.003, 0.003}}, {{56, 28}}),
         true, false, false, true},
        {"restricted beacon 4", object(5, G::Point, {inside}, {{131, 4}}), true, false, false, true},
        {"outside the table", object(129, G::Point, {inside}, {{56, 28}}), true, false, false, false},
        {"rock on the edge", object(153, G::Point, {{0.0, 0.005}}), true, true, false, false},
        {"rock outside", object(153, G::Point, {{0.02, 0.005}}), false, false, false, false},
        {"overhead cable across", object(21, G::Line, {{0.005, -0.01}, {0.005, 0.02}}), true, true, false, false},
        {"cable beside", object(21, G::Line, {{0.02, -0.01}, {0.02, 0.02}}), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAlerts();
        // The area and the results are passed in directly, so neither a fix nor a job is involved,
        // and the outcome can be read as soon as the call returns.
        ASSERT_TRUE(check()->processAlertHazards(square(), results({c.object})));
        EXPECT_EQ(check()->maneurZoneObjects().size(), c.zone ? 1U : 0U);
        // Only navigational hazards go into alertObjects; a contour or special area raises its
        // alert without being listed there.
        EXPECT_EQ(check()->alertObjects().size(), c.hazard ? 1U : 0U);
        EXPECT_EQ(active(kHazard), c.hazard);
        EXPECT_EQ(active(kContour), c.contour);
        EXPECT_EQ(active(kSpecial), c.special);
    }
    // All together: each alert once, and the contour and the area are no navigational hazards.
    clearAlerts();
    ASSERT_TRUE(check()->processAlertHazards(square(), results({cases[0].object, cases[3].object, cases[4].object})));
    EXPECT_TRUE(active(kHazard));
    EXPECT_TRUE(active(kContour));
    EXPECT_TRUE(active(kSpecial));
    const auto hazard = alert(kHazard);
    ASSERT_TRUE(hazard);
    EXPECT_EQ(hazard->alertId, 3035);
    EXPECT_EQ(hazard->priority, velmora::bam::Warning);
    EXPECT_EQ(hazard->category, 0);
    EXPECT_EQ(hazard->shortText, L"Nav. hazard");
    EXPECT_EQ(hazard->description, L"Navigational hazard");
    EXPECT_EQ(alert(kContour)->alertId, 3031);
    EXPECT_EQ(alert(kContour)->priority, velmora::bam::Alarm);
    EXPECT_EQ(alert(kSpecial)->category, 1);
    ASSERT_EQ(check()->alertObjects().size(), 1U);
    // Of the three objects only the obstruction is a hazard, while all three meet the area and are
    // counted in the zone.
    EXPECT_EQ(check()->alertObjects().front(), cases[0].object);
    EXPECT_EQ(check()->maneurZoneObjects().size(), 3U);
    // A check that finds only the contour rectifies the hazard in the same step.
    ASSERT_TRUE(check()->processAlertHazards(square(), results({cases[3].object})));
    EXPECT_FALSE(active(kHazard));
    EXPECT_TRUE(active(kContour));
    EXPECT_FALSE(active(kSpecial));
    // No result or no area: nothing changes.
    EXPECT_FALSE(check()->processAlertHazards(square(), nullptr));
    EXPECT_FALSE(check()->processAlertHazards({}, results({cases[0].object})));
    // The one object left is the depth area of the last successful call; both refused calls
    // returned without touching the lists.
    EXPECT_EQ(check()->maneurZoneObjects().size(), 1U);
}

TEST_F(GroundingCheckTest, AlertPriorityChangesTheHazardAlert)
{
    const auto rock = object(153, ChartObjectStandIn::Point, {{0.005, 0.005}});
    ASSERT_TRUE(check()->processAlertHazards(square(), results({rock})));
    ASSERT_TRUE(active(kHazard));
    // The priority decides the id, 0 for 3035 and 1 for 3036, so the alert under the old id has to
    // go when the setting changes. The test asks alert() and not active(), because a rectified
    // alert would still be listed.
    gc()->setSetting(GCS::ALERT_PRIORITY, 1, false);
    // Removed at once, not rectified.
    EXPECT_FALSE(alert(kHazard));
    ASSERT_TRUE(check()->processAlertHazards(square(), results({rock})));
    ASSERT_TRUE(alert(kHazard));
    EXPECT_EQ(alert(kHazard)->alertId, 3036);
    EXPECT_EQ(alert(kHazard)->priority, velmora::bam::Caution);
    gc()->setSetting(GCS::ALERT_PRIORITY, 0, false);
    EXPECT_FALSE(alert(kHazard));
}

TEST_F(GroundingCheckTest, JobsFollowTheCourseOrHeading)
{
    QSignalSpy finished(check(), &GroundingCheck::groundingCheckFinished);
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;

    // Heading without COG: the check runs along the heading.
    ownShip()->setCog(kGroundingCheckNaN);
    // With no COG the heading takes its place, so the course of the job has to be 45.
    ownShip()->setHdg(45.0, 0.0);
    fix({59.84, 10.69});
    ASSERT_TRUE(ecs_test::waitUntil([&] { return finished.count() >= 1; }));
    check()->getLastGroundingCheckResults(p, r);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->course, 45.0);
    EXPECT_FALSE(p->polygon.empty());
    EXPECT_TRUE(r);
    // The job carries the safety values with its parameters: the depth, contour and height are
    // those entered in SetUp, with UKC management off.
    EXPECT_DOUBLE_EQ(p->safetyDepth, 10.0);
    EXPECT_DOUBLE_EQ(p->safetyContour, 11.0);
    EXPECT_DOUBLE_EQ(p->safetyHeight, 20.0);

    // Neither: no query, yet a finished check with empty results and no course.
    const int queries = manager()->calls("processGroundingCheck");
    ownShip()->setHdg(kGroundingCheckNaN, 0.0);
    // Without this the count from the previous fix would end the wait at once, and the old results
    // would be read.
    finished.clear();
    fix({59.841, 10.69});
    ASSERT_TRUE(ecs_test::waitUntil([&] { return finished.count() >= 1; }));
    // The number of engine queries is unchanged, so the job ended before asking the chart engine.
    EXPECT_EQ(manager()->calls("processGroundingCheck"), queries);
    check()->getLastGroundingCheckResults(p, r);
    ASSERT_TRUE(p);
    EXPECT_TRUE(std::isnan(p->course));
    EXPECT_FALSE(r);
    // No course: the sector is the position twice and there are no beams.
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->sector().size(), 2U);
    // ignore
    EXPECT_TRUE(layer()->beams().empty());

    // No guard zone: stops at the geometry, still signals.
    ownShip()->setHdg(0.0, 0.0);
    // With an angle of 0 createCheckGeometry builds no area, so the job has parameters but an
    // empty polygon and no results.
    gc()->setSetting(GCS::GUARD_ZONE_ANGLE, 0.0, false);
    finished.clear();
    fix({59.842, 10.69});
    ASSERT_TRUE(ecs_test::waitUntil([&] { return finished.count() >= 1; }));
    EXPECT_EQ(manager()->calls("processGroundingCheck"), queries);
    check()->getLastGroundingCheckResults(p, r);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->polygon.empty());
    EXPECT_FALSE(r);
}

TEST_F(GroundingCheckTest, AFilterChangeAppliesAtTheNextFix)
{
    fix({59.84, 10.69});
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    // This keeps hold of the first result, so that it can be compared after the setting has
    // changed.
    check()->getLastGroundingCheckResults(p, r);
    auto result = std::dynamic_pointer_cast<platform::GroundingCheckResultsStandIn>(r);
    ASSERT_TRUE(result);
    // A filter that is not in the map reads as false here, so the line also proves that the entry
    // exists.
    EXPECT_TRUE(result->appliedFilters().value(SAFETY_CONTOUR));
    EXPECT_EQ(result->appliedFilters().size(), 20);
    gc()->setSetting(GCS::FILTER_SAFETY_CONTOUR, false, false);
    // The last result stays as it was until the next fix.
    EXPECT_TRUE(result->appliedFilters().value(SAFETY_CONTOUR));
    fix({59.8401, 10.69});
    check()->getLastGroundingCheckResults(p, r);
    result = std::dynamic_pointer_cast<platform::GroundingCheckResultsStandIn>(r);
    ASSERT_TRUE(result);
    // The default is true, so only an entry that is really there and false passes; a missing
    // filter would fail.
    EXPECT_FALSE(result->appliedFilters().value(SAFETY_CONTOUR, true));
    EXPECT_TRUE(result->appliedFilters().value(NAVIGATIONAL_HAZARDS));
}

TEST_F(GroundingCheckTest, DrawingOfTheSectorAndBeams)
{
    auto* l = layer();
    ASSERT_NE(l, nullptr);
    const QGeoCoordinate position(59.84, 10.69);
    fix(position);
    struct Case {
        double course, angle;
        size_t arcPoints;
        double firstAzimuth, lastAzimuth;
    };
    // The arc runs from half the angle left of the course to half the angle right of it: 200
    // degrees round north go from 260 through 0 to 100, and 20 degrees round 355 from 345 to 5.
    const Case cases[] = {
        {0.0, 10.0, 4, 355.0, 5.0}, {0.0, 30.0, 7, 345.0, 15.0}, {0.0, 200.0, 38, 260.0, 100.0},
        {355.0, 20.0, 5, 345.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        gc()->setSetting(GCS::GUARD_ZONE_ANGLE, c.angle, false);
        auto p = parameters(c.course);
        p->distance = 1.0;
        ASSERT_TRUE(check()->drawSector(l, p));
        const auto sector = l->sector();
        // The position opens and closes the sector, hence two points more than the arc has.
        ASSERT_EQ(sector.size(), c.arcPoints + 2);
        EXPECT_EQ(sector.front(), position);
        EXPECT_EQ(sector.back(), position);
        EXPECT_NEAR(azimuth(position, sector[1]), c.firstAzimuth, 0.01);
        EXPECT_NEAR(azimuth(position, sector[c.arcPoints]), c.lastAzimuth, 0.01);
        if (c.course == 355.0) {
            const double expected[] = {345.0, 350.0, 355.0, 0.0, 5.0};
            for (size_t i = 0; i < 5; ++i) {
                // An azimuth just west of north comes out as 359.99, far from the expected 0.
                // Adding 0.5, taking the remainder and subtracting 0.5 turns it into -0.01, while
                // 345 stays 345.
                EXPECT_NEAR(std::fmod(azimuth(position, sector[i + 1]) + 0.5, 360.0) - 0.5, expected[i], 0.01);
            }
        }
    }
    gc()->setSetting(GCS::DRAW_SECTOR, false, false);
    // With the drawing switched off the call still succeeds, and it empties the layer so that the
    // old sector does not stay on the chart.
    ASSERT_TRUE(check()->drawSector(l, parameters(0.0)));
    EXPECT_TRUE(l->sector().empty());

    // Beams of the velocity vector: 360 s at 12 kn.
    const QGeoCoordinate portStart(59.84, 10.689), stbdStart(59.84, 10.691);
    ASSERT_TRUE(check()->drawAlertBeams(l, 0.0, portStart, stbdStart));
    auto beams = l->beams();
    // Two points for each beam: port start and end, then starboard start and end.
    ASSERT_EQ(beams.size(), 4U);
    EXPECT_NEAR(distanceNm(beams[0], beams[1]), 1.2, 1e-3);
    EXPECT_NEAR(distanceNm(beams[2], beams[3]), 1.2, 1e-3);
    // One invalid start is enough to remove both beams, the valid one included.
    ASSERT_TRUE(check()->drawAlertBeams(l, 0.0, QGeoCoordinate(), stbdStart));
    EXPECT_TRUE(l->beams().empty());
    gc()->setSetting(GCS::DRAW_ALERT_BEAMS, false, false);
    ASSERT_TRUE(check()->drawAlertBeams(l, 0.0, portStart, stbdStart));
    EXPECT_TRUE(l->beams().empty());
}

// Sailing north towards the fixture's rock: the hazard is raised while the rock is still ahead,
// and a shallow depth area ahead gives the safety-contour alarm and no hazard.
TEST_F(GroundingCheckTest, SailingTowardsTheRockAndTheShallows)
{
    std::optional<double> raisedAt;
    // One step is 0.001 degree of latitude, or 0.06 NM. The loop stops at the first fix that
    // raises the hazard, so the objects read below are those of that very check.
    for (double lat = 59.835; lat < kRock.latitude(); lat += 0.001) {
        fix({lat, kRock.longitude()});
        if (active(kHazard)) {
            raisedAt = lat;
            break;
        }
    }
    ASSERT_TRUE(raisedAt) << "no hazard before the rock";
    // The alert has to come at least 0.005 degree of latitude, 0.3 NM, before the rock.
    EXPECT_LT(*raisedAt, kRock.latitude() - 0.005);
    EXPECT_FALSE(active(kContour));
    const auto hazards = check()->alertObjects();
    ASSERT_EQ(hazards.size(), 1U);
    QVariant name;
    ASSERT_TRUE(hazards.front()->getAttribute(116, name));
    EXPECT_EQ(name.toString(), "Kvitskjaer");
    // The scene draws the result, the sector and the beams.
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_TRUE(mainScene()->groundingCheckResults());
    // More than three points means that there is an arc, and not merely the position twice as
    // without a course.
    EXPECT_GT(layer()->sector().size(), 3U);
    EXPECT_EQ(layer()->beams().size(), 4U);

    // East across the 10 m band off the anchorage: the contour, not a hazard.
    clearAlerts();
    // COG and heading are turned together, so the check runs east and the hull lies along its
    // course.
    ownShip()->setCog(90.0);
    ownShip()->setHdg(90.0, 0.0);
    fix({59.849, 10.700});
    EXPECT_TRUE(active(kContour));
    EXPECT_FALSE(active(kHazard));
    EXPECT_EQ(alert(kContour)->alertId, 3031);

    // The overhead cable across the approach, lower than the 20 m air draught: a two-point line.
    clearAlerts();
    ownShip()->setCog(0.0);
    ownShip()->setHdg(0.0, 0.0);
    fix({59.870, 10.690});
    EXPECT_TRUE(active(kHazard));
    ASSERT_EQ(check()->alertObjects().size(), 1U);
    int classCode = 0;
    ASSERT_TRUE(check()->alertObjects().front()->getClassCode(classCode));
    // The look-ahead of 1.2 NM is 0.02 degree of latitude, so the checked area reaches to about
    // 59.890, and the cable is the one hazard found on the way.
    EXPECT_EQ(classCode, 21);
}

// Fixes from another thread, as the sensor path sends them, while the GUI thread changes the
// settings and reads the results; run under ThreadSanitizer too.
TEST_F(GroundingCheckTest, FixesSettingsAndReadsTogether)
{
    // Atomic because the sensor thread sets it while the loop below reads it.
    std::atomic<bool> done{false};
    std::thread sensors([&done] {
        for (int i = 0; i < 60; ++i) {
            ownShip()->SetPosition(59.845 + i * 0.0001, kRock.longitude(), 0.0f, 0.0f, 0.0, 0.0);
        }
        done = true;
    });
    int round = 0;
    size_t seen = 0;
    // Runs until all the fixes are sent and for 60 rounds at least, so the settings change
    // throughout the fixes and each value is used several times even if the thread ends early.
    while (!done || round < 60) {
        // The angle goes through 10, 11 and 12 and never reaches 0, so every job can build its
        // area and the polygon checked at the end cannot be empty.
        gc()->setSetting(GCS::GUARD_ZONE_ANGLE, 10.0 + (round % 3), false);
        // Each change of priority removes the hazard alert while a job may be raising it.
        gc()->setSetting(GCS::ALERT_PRIORITY, round % 2, false);
        gc()->setSetting(GCS::FILTER_SAFETY_CONTOUR, round % 2 == 0, false);
        chart()->setSetting(CS::OWNSHIP_VELOCITY_VECTOR_LENGTH, 300 + round, false);
        std::shared_ptr<GroundingCheckParameters> p;
        std::shared_ptr<IGroundingCheckResults> r;
        check()->getLastGroundingCheckResults(p, r);
        seen += check()->alertObjects().size() + check()->maneurZoneObjects().size();
        // Gives the GUI thread the chance to handle what the fixes and jobs have queued for it.
        QCoreApplication::processEvents();
        ++round;
    }
    // The order matters: after the join no new fix can come, the events then handle what is still
    // queued, and only then does waitForJobs leave results that no longer change.
    sensors.join();
    QCoreApplication::processEvents();
    check()->waitForJobs();
    gc()->setSetting(GCS::ALERT_PRIORITY, 0, false);
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    check()->getLastGroundingCheckResults(p, r);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->polygon.empty());
    (void)seen;
}

// A second check beside the console's, whose UKC manager can be taken away.
class SeparateGroundingCheck : public GroundingCheck {
public:
    // The pointer belongs to the base class, and deriving from it is what gives the test access.
    void forgetUkcManager() { m_ukcManager = nullptr; }
};

// The check reads its safety values from the UKC manager: without one, or before it has been
// initialised, a fix starts no check.
TEST_F(GroundingCheckTest, NoJobBeforeInitializeOrWithoutAUkcManager)
{
    SeparateGroundingCheck separate;
    QSignalSpy finished(&separate, &GroundingCheck::groundingCheckFinished);
    // Called directly, because a check that has not been initialised is not yet told of new
    // positions.
    separate.onOwnshipPositionChanged(59.84, 10.69);
    separate.waitForJobs();
    EXPECT_EQ(finished.count(), 0) << "before initialize";

    ASSERT_TRUE(separate.initialize());
    fix({59.8402, 10.69});
    // fix() waits only for the jobs of the app's own check, so this one needs a wait of its own.
    separate.waitForJobs();
    ASSERT_EQ(finished.count(), 1) << "initialised, it checks";

    separate.forgetUkcManager();
    fix({59.8404, 10.69});
    // The fix above already reports the position to this check; the direct call makes sure that
    // the handler is reached, and still no job may start.
    separate.onOwnshipPositionChanged(59.8404, 10.69);
    separate.waitForJobs();
    EXPECT_EQ(finished.count(), 1) << "without a UKC manager";
    // Ends the work of this check before it and the spy go out of scope.
    separate.shutdown();
}

// Last: it shuts the check down.
TEST_F(GroundingCheckTest, ZShutdownEndsTheJobsAndEmptiesTheResults)
{
    // The check is not started again after this test. Tests of a suite run in the order they are
    // written, so a new one has to go above this one.
    const auto rock = object(153, ChartObjectStandIn::Point, {{0.005, 0.005}});
    const auto depth = object(42, ChartObjectStandIn::Area, {{0.002, 0.002}, {0.002, 0.003}, {0.003, 0.003}});
    const auto area = object(112, ChartObjectStandIn::Area, {{0.004, 0.004}, {0.004, 0.006}, {0.006, 0.006}});
    ASSERT_TRUE(check()->processAlertHazards(square(), results({rock, depth, area})));
    ASSERT_TRUE(active(kHazard) && active(kContour) && active(kSpecial));
    // A job running and one waiting when the shutdown comes.
    ownShip()->SetPosition(59.85, 10.7085, 0.0f, 0.0f, 0.0, 0.0);
    // No wait between the two fixes, so the second arrives while the job of the first may still be
    // busy.
    ownShip()->SetPosition(59.851, 10.7085, 0.0f, 0.0f, 0.0, 0.0);
    check()->shutdown();
    std::shared_ptr<GroundingCheckParameters> p;
    std::shared_ptr<IGroundingCheckResults> r;
    check()->getLastGroundingCheckResults(p, r);
    EXPECT_FALSE(p);
    EXPECT_FALSE(r);
    EXPECT_TRUE(check()->alertObjects().empty());
    EXPECT_TRUE(check()->maneurZoneObjects().empty());
    // Counted after the shutdown, so queries made by the two jobs before it do not matter.
    const int queries = manager()->calls("processGroundingCheck");
    fix({59.852, 10.7085});
    EXPECT_EQ(manager()->calls("processGroundingCheck"), queries);
    // A check after the shutdown collects nothing and rectifies all three, standing as the
    // last checks before the shutdown could have left them.
    for (const auto& [name, id, priority] :
         {std::tuple<const char*, int, int>{kHazard, 3035, velmora::bam::Warning},
          {kContour, 3031, velmora::bam::Alarm}, {kSpecial, 3035, velmora::bam::Warning}}) {
        const std::wstring text = QString::fromLatin1(name).toStdWString();
        // Raised by hand because the check no longer raises any. The keys need the same names and
        // ids as its own, or it would not find these alerts to rectify.
        road->alerts->raiseAlert(road->alerts->createAlertKey("", name, id), priority, 0, text, text, text);
    }
    for (const char* name : {kHazard, kContour, kSpecial}) {
        // Shows that the alerts stand before the call, so that their later state must come from
        // it.
        ASSERT_TRUE(active(name)) << name;
    }
    // The call reports success and goes through its alert step, although the objects lie in the
    // area and none of them is collected.
    ASSERT_TRUE(check()->processAlertHazards(square(), results({rock, depth, area})));
    EXPECT_TRUE(check()->alertObjects().empty());
    EXPECT_TRUE(check()->maneurZoneObjects().empty());
    for (const char* name : {kHazard, kContour, kSpecial}) {
        const auto raised = alert(name);
        ASSERT_TRUE(raised) << name << " is no longer listed";
        // Rectified and not removed: the operator still has to acknowledge the alert, unlike after
        // a change of priority, which takes it off the list.
        EXPECT_EQ(raised->state, velmora::bam::RectifiedUnacknowledged) << name;
    }
}

} // namespace
