/*
 * Checks the numbers behind the grounding check panel and the pixels its painter makes from them.
 * Chart objects, made by hand or found by a real check, are turned by the model into hazards: a
 * start angle relative to the course, a sweep, and a flag for the manoeuvre zone. The suite shares
 * one running application, while SetUp gives each test the same settings, ship motion and a fresh
 * voyage client. Most angles are worked out by hand; the last test compares the model with a
 * second, direct computation over a generated field of objects. A fix has to be set and its jobs
 * awaited before the results of a check are read.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlContext>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GroundCheck/GroundCheckWidgetPainter.h"
#include "GUI/GuiBase.h"
#include "GroundingCheck/GroundingCheck.h"
#include "ScriptedVoyageProcessorClient.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SdkEngine.h"
#include "chart/ChartFixture.h"
#include "chart/ChartObjectStandIn.h"
#include "sdk/IChartObject.h"
#include "sdk/IGroundCheckManager.h"
#include "utils/GeoPolygonClipper.h"
#include "utils/ecsUtils.h"

using velmora::ecs::App;
using velmora::ecs::GroundingCheck;
using velmora::ecs::gui::GroundCheckWidgetModel;
using velmora::ecs::gui::GroundCheckWidgetPainter;
using CS = velmora::ecs::settings::ChartSettings;
using ES = velmora::ecs::settings::EcsSettings;
using GCS = velmora::ecs::settings::GroundingCheckSettings;
using VS = velmora::ecs::settings::VesselSettings;
using platform::ChartObjectStandIn;
using velmora::ecs::utils::GeoPolygonClipper;

namespace {

constexpr double kGroundCheckWidgetModelNaN = std::numeric_limits<double>::quiet_NaN();

// Voyage parameters by id, as the route manager hands them out.
class Parameters : public IVoyageParameters {
public:
    explicit Parameters(std::map<int, QVariant> values) : m_values(std::move(values)) {}
    bool getParameter(int id, QVariant& value) const override
    {
        const auto it = m_values.find(id);
        if (it == m_values.end()) {
            // The caller's value is left untouched for an unknown id, so a test can leave
            // parameters out and have them count as not given.
            return false;
        }
        value = it->second;
        return true;
    }
    bool getTimeToWaypoint(int, int64_t&) const override { return false; }
    void getActiveEventMarks(std::vector<uint64_t>&) const override {}

private:
    std::map<int, QVariant> m_values;
};

class GroundCheckWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->groundingCheck() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        // The client belongs to a single test object, so the application must not keep a pointer
        // to it while it shuts down.
        App::GetInstance()->setVoyageProcessorClient(nullptr);
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(model(), nullptr);
        // The application gets a plain pointer to a member of this test object; TearDown takes it
        // back before the object is destroyed.
        App::GetInstance()->setVoyageProcessorClient(&client);
        client.route = std::make_shared<Route>();
        // Values the expected angles rest on: a guard zone of 30 reaches 15 to each side of the
        // course. They are set again for each test because some tests change them.
        gc()->setSetting(GCS::GUARD_ZONE_ANGLE, 30.0, false);
        gc()->setSetting(GCS::DISTANCE_TYPE, 0, false);
        gc()->setSetting(GCS::DISTANCE_TIME_VALUE, 6.0, false);
        vessel()->setSetting(VS::VESSEL_CCRP_A, 10.0, false);
        vessel()->setSetting(VS::VESSEL_CCRP_B, 10.0, false);
        vessel()->setSetting(VS::VESSEL_CCRP_C, 3.0, false);
        vessel()->setSetting(VS::VESSEL_CCRP_D, 3.0, false);
        ecs()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
        chart()->setSetting(CS::SAFETY_DEPTH, 10.0, false);
        chart()->setSetting(CS::SAFETY_CONTOUR, 11.0, false);
        road->ownShip()->setRMS(0.0);
        road->ownShip()->setSog(12.0);
        road->ownShip()->setCog(0.0);
        // Heading and course are both north, so a bearing from the ship can be read directly as an
        // angle relative to the course.
        road->ownShip()->setHdg(0.0, 0.0);
    }
    void TearDown() override { App::GetInstance()->setVoyageProcessorClient(nullptr); }

    static GroundCheckWidgetModel* model() { return App::GetInstance()->GetGui()->m_groundCheckWidgetModel; }
    static GroundingCheck* check() { return dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck()); }
    static GCS* gc() { return App::GetInstance()->GetSettings()->groundingCheckSettings(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static ES* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static CS* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static void fix(const QGeoCoordinate& p)
    {
        road->ownShip()->SetPosition(p.latitude(), p.longitude(), 0.0f, 0.0f, 0.0, 0.0);
        // The position starts the check on a job, so results are read only after it has ended.
        // What the model receives by signal may still need a wait.
        check()->waitForJobs();
    }
    static std::shared_ptr<IChartObject> object(int classCode, ChartObjectStandIn::Geometry geometry,
                                                std::vector<QGeoCoordinate> points)
    {
        static uint64_t identity = 4000000;
        ChartObjectStandIn::Data data;
        // Counts up over the whole run, so no two objects built here share an identity and none is
        // taken for another when zone membership is tested.
        data.identity = ++identity;
        data.classCode = classCode;
        data.geometry = geometry;
        // The points become the one and only ring, whatever the geometry; they are moved, not
        // copied.
        data.rings = {std::move(points)};
        return std::make_shared<ChartObjectStandIn>(data);
    }
    static std::shared_ptr<GroundingCheckParameters> parameters(double course, double distance)
    {
        auto p = std::make_shared<GroundingCheckParameters>();
        p->course = course;
        p->distance = distance;
        return p;
    }
    // Columns of the image with any painted pixel.
    static std::vector<int> paintedColumns(const QImage& image)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // Any alpha above zero counts, so soft edges are included. The break lists a
                // column once, and the columns come out in ascending order.
                if (qAlpha(image.pixel(x, y)) > 0) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // Lives as long as the suite, so the ship's last position is carried over from test to test.
    static ecs_test::SensorRoad* road;
    // A new client for each test, since GoogleTest builds a fixture object per test.
    ecs_test::ScriptedVoyageProcessorClient client;
};

ecs_test::SensorRoad* GroundCheckWidgetTest::road = nullptr;

// Stands first because the application is shared and GoogleTest runs tests in the order of
// declaration by default; the value is to be read before another test here sets a fix.
TEST_F(GroundCheckWidgetTest, PublishedAndCatzocBeforeAnyQuery)
{
    EXPECT_EQ(App::GetInstance()->GetRootContext()->contextProperty("GroundCheckModel").value<QObject*>(), model());
    EXPECT_EQ(model()->catzoc(), 6);
}

TEST_F(GroundCheckWidgetTest, WidgetScanAngleFollowsTheGuardZone)
{
    // Pairs of guard zone and expected widget angle. The relation is not a fixed factor: 30 gives
    // 120, four times as much, while 60 gives 150.
    const std::pair<double, double> cases[] = {{30.0, 120.0}, {60.0, 150.0}, {80.0, 180.0}};
    for (const auto& [guard, widget] : cases) {
        gc()->setSetting(GCS::GUARD_ZONE_ANGLE, guard, false);
        EXPECT_DOUBLE_EQ(model()->scanZoneAngle(), guard);
        EXPECT_DOUBLE_EQ(model()->widgetScanAngle(), widget) << guard;
    }
    // A change of the course to steer takes the guard zone itself, not doubled.
    model()->setCtsRelativeHdg(model()->ctsRelativeHdg() + 7.0);
    // The guard zone is still 80 from the last case, which gave 180 above; by this way the same 80
    // gives 120.
    EXPECT_DOUBLE_EQ(model()->widgetScanAngle(), 120.0);
}

TEST_F(GroundCheckWidgetTest, VoyageParametersGiveTheTurnAndTheCourseToSteer)
{
    QSignalSpy prepare(model(), &GroundCheckWidgetModel::prepareToTurn);
    // Without a kept voyage the parameters are not looked at.
    model()->onVoyageActivatedChanged(false);
    // The value 1000 would call for a turn during a voyage, as the limit tested below shows, so it
    // is the inactive voyage that keeps the signal back.
    model()->onVoyageParametersChanged(std::make_shared<Parameters>(std::map<int, QVariant>{{13, 1000}}));
    EXPECT_EQ(prepare.count(), 0);

    model()->onVoyageActivatedChanged(true);
    EXPECT_TRUE(model()->isVoyaging());
    // The limit is exclusive: 60000 gives no signal and 59999 does.
    model()->onVoyageParametersChanged(std::make_shared<Parameters>(std::map<int, QVariant>{{13, 60000}}));
    EXPECT_EQ(prepare.count(), 0);
    model()->onVoyageParametersChanged(std::make_shared<Parameters>(std::map<int, QVariant>{{13, 59999}}));
    EXPECT_EQ(prepare.count(), 1);
    // A null set of parameters is accepted and leaves the signal count as it was.
    model()->onVoyageParametersChanged(nullptr);
    EXPECT_EQ(prepare.count(), 1);

    model()->onVoyageParametersChanged(std::make_shared<Parameters>(std::map<int, QVariant>{{17, true}}));
    EXPECT_TRUE(model()->isTurning());
    // Has to be set before the parameters arrive, because the relative value is measured against
    // it: 330 - 350 = -20.
    model()->setCurrentCourse(350.0);
    // The negative course of -30 must come out as 330. The same call carries the turning flag as
    // false, which ends the turn begun above.
    model()->onVoyageParametersChanged(std::make_shared<Parameters>(std::map<int, QVariant>{{29, -30.0}, {17, false}}));
    EXPECT_DOUBLE_EQ(model()->cts(), 330.0);
    EXPECT_DOUBLE_EQ(model()->ctsRelativeHdg(), -20.0);
    EXPECT_FALSE(model()->isTurning());

    model()->onVoyageActivatedChanged(false);
    EXPECT_FALSE(model()->isVoyaging());
    // NaN marks a course that is not known. It compares unequal even to itself, so isnan is needed
    // here.
    EXPECT_TRUE(std::isnan(model()->cts()));
    EXPECT_TRUE(std::isnan(model()->ctsRelativeHdg()));
}

TEST_F(GroundCheckWidgetTest, HazardsInTheSector)
{
    const QGeoCoordinate ship(59.84, 10.69);
    fix(ship);
    // A reach of 1.0 takes in the objects below, which lie at 900 and 1000 metres, so only bearing
    // and class decide whether they are marked.
    const auto p = parameters(0.0, 1.0);
    const QGeoCoordinate ahead = ship.atDistanceAndAzimuth(900.0, 5.0);
    struct Case {
        const char* name;
        std::shared_ptr<IChartObject> object;
        size_t count;
        double start, sweep;
    };
    // The line from bearing 300 to 60 crosses the course 500 metres ahead and leaves the sector on
    // both sides, so the cable is cut to -15 and +15, a sweep of 30. The same line with class 43
    // gives nothing, although a single point of that class is marked.
    const Case cases[] = {
        {"point 5 to starboard", object(153, ChartObjectStandIn::Point, {ahead}), 1, 5.0, 0.0},
        {"a contour point", object(43, ChartObjectStandIn::Point, {ahead}), 1, 5.0, 0.0},
        {"a contour across", object(43, ChartObjectStandIn::Line,
                                    {ship.atDistanceAndAzimuth(1000.0, 300.0), ship.atDistanceAndAzimuth(1000.0, 60.0)}),
         0, 0.0, 0.0},
        {"a cable across", object(21, ChartObjectStandIn::Line,
                                  {ship.atDistanceAndAzimuth(1000.0, 300.0), ship.atDistanceAndAzimuth(1000.0, 60.0)}),
         1, -15.0, 30.0},
        {"point astern", object(153, ChartObjectStandIn::Point, {ship.atDistanceAndAzimuth(900.0, 180.0)}), 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GroundCheckWidgetModel::Hazard> hazards;
        // The object is passed both as found and as lying in the zone, which is why the flag is
        // expected to be true for each mark.
        ASSERT_TRUE(model()->createHazardsFromObjects(ship, p, {c.object}, {c.object}, hazards));
        ASSERT_EQ(hazards.size(), c.count);
        if (c.count == 1) {
            // The points are placed along great circles while the angles come from a flat
            // projection, hence a tolerance and not an exact match.
            EXPECT_NEAR(hazards[0].startAngle, c.start, 0.2);
            EXPECT_NEAR(hazards[0].sweep, c.sweep, 0.2);
            EXPECT_TRUE(hazards[0].inManeurZone);
        }
    }
    // No sector without a reach.
    std::vector<GroundCheckWidgetModel::Hazard> hazards;
    // With a distance of zero the call itself reports failure, unlike the cases above, where
    // finding no hazard still returns true.
    EXPECT_FALSE(model()->createHazardsFromObjects(ship, parameters(0.0, 0.0), {cases[0].object}, {}, hazards));
}

// An area round the own ship that reaches out only to port of the course: the apex, which lies
// inside it, has no bearing and must not stretch the mark to starboard.
TEST_F(GroundCheckWidgetTest, AnAreaCoveringTheShipKeepsItsSide)
{
    const QGeoCoordinate ship(59.84, 10.69);
    fix(ship);
    const double course = 200.0;
    // Against the course of 200 the far corners at 190 and 160 lie at -10 and -40. The sector cuts
    // the port side at -15, and the mark has to end before -9, still to port.
    const auto area = object(112, ChartObjectStandIn::Area,
                             {ship.atDistanceAndAzimuth(100.0, 20.0), ship.atDistanceAndAzimuth(100.0, 110.0),
                              ship.atDistanceAndAzimuth(3000.0, 190.0), ship.atDistanceAndAzimuth(3000.0, 160.0)});
    std::vector<GroundCheckWidgetModel::Hazard> hazards;
    ASSERT_TRUE(model()->createHazardsFromObjects(ship, parameters(course, 1.0), {area}, {}, hazards));
    ASSERT_EQ(hazards.size(), 1U);
    EXPECT_NEAR(hazards[0].startAngle, -15.0, 0.2);
    EXPECT_LT(hazards[0].startAngle + hazards[0].sweep, -9.0);
    // The zone list was passed empty, so the flag must be false however near the object is.
    EXPECT_FALSE(hazards[0].inManeurZone);
}

TEST_F(GroundCheckWidgetTest, CompletedChecksGiveTheHazardsAndTheCourse)
{
    // Created before the fix, so that a signal sent while the check runs is counted.
    QSignalSpy spy(model(), &GroundCheckWidgetModel::newHazards);
    fix({59.850, 10.7085});
    ASSERT_TRUE(ecs_test::waitUntil([&] { return spy.count() >= 1; }));
    EXPECT_DOUBLE_EQ(model()->currentCourse(), 0.0);
    bool rockInZone = false;
    for (const auto& h : model()->hazards()) {
        // The rock is a point almost dead ahead: no sweep, less than one degree off the course,
        // and inside the zone. The order and number of other hazards are left open.
        rockInZone = rockInZone || (h.sweep == 0.0 && std::abs(h.startAngle) < 1.0 && h.inManeurZone);
    }
    EXPECT_TRUE(rockInZone);
}

TEST_F(GroundCheckWidgetTest, PainterDrawsTheMarks)
{
    // A model of its own, so the marks painted are just those put in below and no running check
    // can replace them.
    GroundCheckWidgetModel local;
    local.setWidgetScanAngle(120.0);
    GroundCheckWidgetPainter painter(&local, nullptr);
    painter.setSize(QSizeF(500, 30));
    painter.setWarningColor(Qt::yellow);
    painter.setAlarmColor(Qt::red);
    // Draws on a fresh transparent image each time, so nothing remains from the previous marks.
    // The QPainter is ended before the image is returned, because an image must not be handed on
    // while it is still being painted.
    const auto render = [&painter] {
        QImage image(500, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(&p);
        p.end();
        return image;
    };
    local.hazards() = {{10.0, 0.0, false}};
    QImage image = render();
    // The 500 pixels span 120 degrees, about 4.17 per degree. A point has no sweep to give it a
    // width, yet it is drawn four columns wide.
    EXPECT_EQ(paintedColumns(image), (std::vector<int>{288, 289, 290, 291}));
    // A point stands to half the height, in the warning colour.
    EXPECT_EQ(QColor(image.pixel(289, 16)), QColor(Qt::yellow));
    // The image is 30 high: row 13 above the middle is clear, row 16 below it is painted.
    EXPECT_EQ(qAlpha(image.pixel(289, 13)), 0);
    // A sweep: from two thirds of the height, in the alarm colour when in the manoeuvre zone.
    local.hazards() = {{-12.0, 2.4, true}};
    image = render();
    // A sweep of 2.4 degrees is 2.4 * 500 / 120 = 10 pixels, the ten columns listed.
    EXPECT_EQ(paintedColumns(image), (std::vector<int>{199, 200, 201, 202, 203, 204, 205, 206, 207, 208}));
    EXPECT_EQ(QColor(image.pixel(203, 25)), QColor(Qt::red));
    // Two thirds of 30 is row 20, so row 18 is still clear and row 25 is painted.
    EXPECT_EQ(qAlpha(image.pixel(203, 18)), 0);
    // Under one pixel: nothing.
    local.hazards() = {{0.0, 0.2, true}};
    // 0.2 degrees is about 0.83 of a pixel.
    EXPECT_TRUE(paintedColumns(render()).empty());
}

// The panel's marks computed straight from the objects' points, each test on the fan done on
// the fan's path: what the panel must give whatever it keeps between checks.
std::vector<GroundCheckWidgetModel::Hazard> directHazards(const GroundCheckWidgetModel& model,
                                                          const QGeoCoordinate& ship,
                                                          const std::shared_ptr<GroundingCheckParameters>& p,
                                                          const std::vector<std::shared_ptr<IChartObject>>& objects,
                                                          const std::vector<std::shared_ptr<IChartObject>>& zone)
{
    using velmora::ecs::ecsUtils::normalizeAngle180;
    std::vector<GroundCheckWidgetModel::Hazard> hazards;
    ClipperLib::Paths sector;
    // Without a sector there is nothing to clip against, and the empty list means no marks.
    if (!model.createSectorPaths(ship, p, model.scanZoneAngle(), sector) || sector.empty()) {
        return hazards;
    }
    const GeoPolygonClipper::Path& fan = sector.front();
    const double s = model.scanZoneAngle();
    // Degrees of longitude shrink with latitude: near 59.85 the factor is about 0.50. The caller
    // compares results for exact equality, so even a reordering of this arithmetic that is
    // mathematically equal can make the test fail.
    const double lonScale = std::cos(ship.latitude() * M_PI / 180.0);
    const auto relative = [&](double lat, double lon, bool& apex) {
        const double metresPerDegree = 1852.0 * 60.0;
        const double east = normalizeAngle180(lon - ship.longitude()) * lonScale * metresPerDegree;
        const double north = (lat - ship.latitude()) * metresPerDegree;
        // Within one metre of the ship a bearing means nothing; the flag lets the caller drop such
        // a vertex.
        apex = std::hypot(east, north) < 1.0;
        // East comes first, so the angle runs clockwise from north like a compass bearing and not
        // anticlockwise from east.
        double azimuth = std::atan2(east, north) * 180.0 / M_PI;
        if (azimuth < 0.0) {
            azimuth += 360.0;
        }
        // Subtracting can leave the half circle: azimuth 350 on course 10 gives 340, which is
        // brought back to -20, to port.
        return normalizeAngle180(azimuth - p->course);
    };
    for (const auto& object : objects) {
        // Membership goes by object identity, so another instance of the same chart object in the
        // zone list counts too.
        const bool inZone = std::any_of(zone.begin(), zone.end(), [&](const auto& z) { return z->isSameObject(object); });
        std::vector<QGeoCoordinate> points;
        if (!object->getPoints(points) || points.empty()) {
            continue;
        }
        if (points.size() == 1) {
            // A point cannot be clipped; it is either covered by the fan and marked with no sweep,
            // or dropped. The apex flag is needed for the call but not used here.
            if (GeoPolygonClipper::covers(fan, GeoPolygonClipper::toPoint(points.front(), ship.longitude()))) {
                bool apex = false;
                hazards.push_back({relative(points.front().latitude(), points.front().longitude(), apex), 0.0, inZone});
            }
            continue;
        }
        int classCode = -1;
        // Comes after the branch for single points, so class 43 is left out only as a line or area
        // and still marked as a point.
        if (object->getClassCode(classCode) && classCode == 43) {
            continue;
        }
        const bool open = object->getGeometryKind() == 2;
        const GeoPolygonClipper::Path path = GeoPolygonClipper::toPath(points, ship.longitude());
        // An object that misses the fan ends here, before the costlier clipping.
        if (!GeoPolygonClipper::intersects(path, open, fan)) {
            continue;
        }
        const bool inside = std::all_of(path.begin(), path.end(), [&](const auto& v) { return GeoPolygonClipper::covers(fan, v); });
        // With all its vertices in the fan the object is used as it is. Otherwise it is clipped,
        // and since that may cut it into several pieces, each piece gets a mark of its own.
        for (const auto& piece : inside ? std::vector<GeoPolygonClipper::Path>{path} : GeoPolygonClipper::intersection(path, open, fan)) {
            bool first = true;
            double minimum = 0.0, maximum = 0.0;
            for (const auto& v : piece) {
                bool apex = false;
                // Path coordinates are whole numbers of 1/3600000 degree, so the division gives
                // degrees again. The clamp keeps the value within the guard zone angle to either
                // side.
                const double r = std::clamp(relative(v.Y / 3600000.0, v.X / 3600000.0, apex), -s, s);
                // Clipping an area that reaches the ship can leave the apex of the fan as a
                // vertex. There atan2(0, 0) gives 0, which on course 200 becomes 160, is clamped
                // to 30 and would stretch the mark far to starboard.
                if (apex) {
                    continue;
                }
                minimum = first ? r : std::min(minimum, r);
                maximum = first ? r : std::max(maximum, r);
                first = false;
            }
            // A piece with no vertex but the apex has no bearing at all and gives no mark.
            if (!first) {
                hazards.push_back({minimum, maximum - minimum, inZone});
            }
        }
    }
    return hazards;
}

// A field of rocks, shoals, cables and soundings round the ship, many across the edges of the
// fan and the alert area: the check job's zone and the panel's marks after several checks (the
// converted vertices kept from one to the next) are those computed straight from the points.
TEST_F(GroundCheckWidgetTest, MarksAndZoneOverAFieldAreTheDirectComputation)
{
    const QGeoCoordinate ship(59.85, 10.70);
    // The fixed seed repeats the same field from run to run. The distributions are left to the
    // standard library, so another library may give a different field.
    std::mt19937 rng(1227);
    // Bearings up to 60 either side and distances up to 4000 metres go well beyond the sector, so
    // that objects fall inside, outside and across its edges.
    std::uniform_real_distribution<double> bearing(-60.0, 60.0), reach(50.0, 4000.0), size(5.0, 300.0);
    std::uniform_int_distribution<int> kind(0, 3), vertices(3, 40);
    QJsonArray features;
    for (int i = 0; i < 300; ++i) {
        const QGeoCoordinate centre = ship.atDistanceAndAzimuth(reach(rng), bearing(rng));
        const double r = size(rng);
        const int k = kind(rng);
        QJsonObject feature{{"id", 9000 + i}, {"cell", "FIELD"}};
        if (k == 3) {
            feature.insert("class", "SOUNDG");
            feature.insert("point", QJsonArray{centre.latitude(), centre.longitude()});
            feature.insert("attributes", QJsonObject{{"VALSOU", 1.5}});
        } else {
            QJsonArray ring;
            // Cables get two to four vertices by their index, the closed shapes 3 to 40 at random.
            const int n = k == 2 ? 2 + i % 3 : vertices(rng);
            for (int v = 0; v < n; ++v) {
                // The vertices go once round the centre while the radius swings between 0.5 and
                // 1.5 times r, which makes outlines with dents and not plain circles.
                const QGeoCoordinate c = centre.atDistanceAndAzimuth(r * (1.0 + 0.5 * std::sin(3.0 * v)), 360.0 * v / n);
                ring.append(QJsonArray{c.latitude(), c.longitude()});
            }
            feature.insert("class", k == 2 ? "CBLOHD" : (k == 1 ? "OBSTRN" : "DEPARE"));
            // A line is a flat list of points, but an area is a list of rings, so its single ring
            // is wrapped once more.
            feature.insert(k == 2 ? "line" : "area", k == 2 ? QJsonValue(ring) : QJsonValue(QJsonArray{ring}));
            feature.insert("attributes", k == 2 ? QJsonObject{{"VERCLR", 5.0}}
                                                : (k == 1 ? QJsonObject{{"VALSOU", 2.0}} : QJsonObject{{"DRVAL1", 3.0}}));
        }
        features.append(feature);
    }
    const QJsonObject root{{"cells", QJsonArray{QJsonObject{{"name", "FIELD"}, {"dataset", "FIELD"},
                                                           {"bbox", QJsonArray{59.7, 10.5, 60.0, 10.9}}, {"scale", 45000}}}},
                           {"features", features}};
    QString error;
    const auto field = platform::ChartFixture::fromJson(QJsonDocument(root).toJson(), error);
    ASSERT_TRUE(field) << error.toStdString();
    const auto engine = platform::SdkEngine::current();
    ASSERT_NE(engine, nullptr);
    // The engine is shared with the rest of the suite, so its chart is kept here and put back at
    // the end.
    const auto before = engine->fixture();
    engine->setFixture(field);
    gc()->setSetting(GCS::DISTANCE_TYPE, 1, false);
    gc()->setSetting(GCS::DISTANCE_LENGTH_VALUE, 2.0, false);
    size_t marks = 0;
    // Each round moves the ship 1e-5 degree north, about 1.1 metres: enough for a new position,
    // while the objects found stay nearly the same and kept vertices can be used again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fix(QGeoCoordinate(ship.latitude() + round * 1e-5, ship.longitude()));
        std::shared_ptr<GroundingCheckParameters> p;
        std::shared_ptr<IGroundingCheckResults> results;
        check()->getLastGroundingCheckResults(p, results);
        std::vector<std::shared_ptr<IChartObject>> objects;
        ASSERT_TRUE(p && results && results->getObjects(objects));
        // Guards against a pass without substance: with few or no objects the comparisons below
        // would prove little.
        ASSERT_GT(objects.size(), 50U);
        // The zone: every found object that meets the alert area.
        std::vector<QGeoCoordinate> area;
        QGeoCoordinate port, stbd;
        ASSERT_TRUE(check()->createAlertsGeometry(p, area, port, stbd));
        // Both paths are built from the same reference longitude, here the first corner of the
        // alert area; paths built from different ones could not be compared.
        const GeoPolygonClipper::Path alert = GeoPolygonClipper::toPath(area, area.front().longitude());
        std::vector<std::shared_ptr<IChartObject>> zone;
        for (const auto& object : objects) {
            std::vector<QGeoCoordinate> points;
            ASSERT_TRUE(object->getPoints(points));
            const GeoPolygonClipper::Path path = GeoPolygonClipper::toPath(points, area.front().longitude());
            if (points.size() == 1 ? GeoPolygonClipper::covers(alert, path.front())
                                   : GeoPolygonClipper::intersects(path, object->getGeometryKind() == 2, alert)) {
                zone.push_back(object);
            }
        }
        // Compares the pointers in order, so the check has to return the very same objects in the
        // sequence in which they were found.
        EXPECT_EQ(check()->maneurZoneObjects(), zone);
        EXPECT_FALSE(zone.empty());
        // Taken from the ship after the fix, so the model and the direct computation start from
        // the same position.
        const QGeoCoordinate position = road->ownShip()->position();
        std::vector<GroundCheckWidgetModel::Hazard> hazards;
        ASSERT_TRUE(model()->createHazardsFromObjects(position, p, objects, zone, hazards));
        const auto expected = directHazards(*model(), position, p, objects, zone);
        ASSERT_EQ(hazards.size(), expected.size());
        for (size_t i = 0; i < hazards.size(); ++i) {
            // Exact equality on purpose: vertices kept between rounds must give the same doubles
            // as fresh ones, not merely close values.
            EXPECT_EQ(hazards[i].startAngle, expected[i].startAngle) << i;
            EXPECT_EQ(hazards[i].sweep, expected[i].sweep) << i;
            EXPECT_EQ(hazards[i].inManeurZone, expected[i].inManeurZone) << i;
        }
        marks = hazards.size();
    }
    // Looks at the count of the last round, so that two nearly empty lists cannot count as
    // agreement.
    EXPECT_GT(marks, 20U);
    engine->setFixture(before);
    gc()->setSetting(GCS::DISTANCE_TYPE, 0, false);
}

} // namespace
