#include <QGeoCoordinate>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "SdkCallLog.h"
#include "managers/ObservationManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "sdk/Codes.h"

using platform::ObservationManagerStandIn;
using platform::OwnShipManagerStandIn;

namespace {

constexpr double kNm = 1852.0;
// Line times count in seconds, so ten minutes earlier is written as kFixTime - 600.
constexpr int64_t kFixTime = 1709820309;

// GeodSolve, the outside reference: one line in, the numbers of its answer out.
std::vector<double> geodSolve(const QStringList& arguments, const std::array<double, 4>& input)
{
    QProcess process;
    // The -p 9 option asks for digits far finer than a metre, which keeps the reference's own
    // rounding well below the 1e-9 degree tolerance used further down.
    process.start(QStringLiteral("GeodSolve"), arguments + QStringList{QStringLiteral("-p"), QStringLiteral("9")});
    EXPECT_TRUE(process.waitForStarted());
    process.write(QStringLiteral("%1 %2 %3 %4\n")
                      .arg(input[0], 0, 'f', 12)
                      .arg(input[1], 0, 'f', 12)
                      .arg(input[2], 0, 'f', 12)
                      .arg(input[3], 0, 'f', 12)
                      .toLatin1());
    // GeodSolve reads lines until its input ends. Without closing the channel it would wait for
    // more, and waitForFinished would run into its timeout.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    std::vector<double> numbers;
    for (const QString& field : QString::fromLatin1(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts)) {
        numbers.push_back(field.toDouble());
    }
    EXPECT_EQ(numbers.size(), 3u);
    // EXPECT_EQ records a failure but carries on, so the resize keeps n[0] to n[2] readable for
    // the callers, with zeros for missing numbers.
    numbers.resize(3);
    return numbers;
}

struct Inverse {
    double azimuth; // at the first point
    double metres;
};

Inverse inverse(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    const auto n = geodSolve({"-i"}, {a.latitude(), a.longitude(), b.latitude(), b.longitude()});
    // GeodSolve answers an inverse problem with the azimuth at the first point, the azimuth at the
    // second and the metres, so n[1] is skipped. Azimuths run from -180 to 180: the truth seen
    // from lightB comes out near -53, not 307, and measured() passes it on like that.
    return {n[0], n[2]};
}

QGeoCoordinate direct(const QGeoCoordinate& from, double azimuth, double metres)
{
    const auto n = geodSolve({}, {from.latitude(), from.longitude(), azimuth, metres});
    // The third number is the azimuth at the end point, which no caller needs.
    return QGeoCoordinate(n[0], n[1]);
}

// A line measured from `ship` to the reference point: the bearing from the reference point
// towards the ship and the distance, as the page hands them over.
LopPoint measured(const QGeoCoordinate& reference, const QGeoCoordinate& ship, int64_t time = kFixTime)
{
    // Both bearing and distance are filled in, so the same line can serve as a bearing, a circle
    // or a range and bearing.
    const Inverse line = inverse(reference, ship);
    LopPoint point;
    point.lat = reference.latitude();
    point.lon = reference.longitude();
    // The cast to float rounds a bearing to about 1e-5 degrees, roughly a millimetre at 6 km, so a
    // fix can't match the truth to the last digit.
    point.bearing = static_cast<float>(line.azimuth);
    point.distance = static_cast<float>(line.metres / kNm);
    point.time = time;
    point.sensorKind = 1;
    return point;
}

// Holds one manager, its own ship and three lights around the true position. The bearings from
// lightA and lightB cross at about 14 degrees, clear of the 5 degree limit for parallel lines;
// moving a light can change which code a test gets.
class ObservationManagerTest : public ::testing::Test {
protected:
    // Overwrites all three attributes on each call. An absent value is written as an invalid
    // QVariant, meaning unknown rather than zero, so leaving out the heading also clears one set
    // earlier.
    void setMotion(std::optional<double> cog, std::optional<double> sog, std::optional<double> heading = std::nullopt)
    {
        auto ship = ownShips->object(0);
        ship->setAttribute(sdk_codes::VesselCog, cog ? QVariant(*cog) : QVariant());
        ship->setAttribute(sdk_codes::VesselSog, sog ? QVariant(*sog) : QVariant());
        ship->setAttribute(sdk_codes::VesselHdg, heading ? QVariant(*heading) : QVariant());
    }
    double metresFromTruth(const QGeoCoordinate& fix) const { return inverse(fix, truth).metres; }

    std::shared_ptr<OwnShipManagerStandIn> ownShips =
        std::make_shared<OwnShipManagerStandIn>(std::make_shared<platform::SdkCallLog>());
    // Initialised from ownShips, so it has to stay declared after it.
    ObservationManagerStandIn manager{ownShips};
    const QGeoCoordinate truth{54.2012, 10.3057};
    const QGeoCoordinate lightA{54.2431, 10.2488};
    const QGeoCoordinate lightB{54.1627, 10.3921};
    const QGeoCoordinate lightC{54.2188, 10.4102};
};

TEST_F(ObservationManagerTest, RecoversTheTruePositionFromTwoBearingsTwoCirclesAndOneRangeAndBearing)
{
    // About 500 m from the truth: close enough to select the right meeting point of two circles,
    // yet far enough that returning the ship's own position would fail the 1 m check.
    ownShips->object(0)->setPosition(QGeoCoordinate(54.205, 10.31));
    struct Case {
        int type;
        std::vector<LopPoint> lines;
    };
    const std::vector<Case> cases = {{0, {measured(lightA, truth), measured(lightB, truth)}},
                                     {1, {measured(lightA, truth), measured(lightB, truth)}},
                                     {1, {measured(lightA, truth), measured(lightB, truth), measured(lightC, truth)}},
                                     {2, {measured(lightC, truth)}}};
    for (const Case& c : cases) {
        QGeoCoordinate fix;
        int64_t time = 0;
        ASSERT_EQ(manager.calculatePosition(c.type, c.lines, fix, time), 0) << c.type;
        EXPECT_LT(metresFromTruth(fix), 1.0) << c.type << " with " << c.lines.size() << " lines";
        EXPECT_EQ(time, kFixTime);
    }
}

TEST_F(ObservationManagerTest, RangeAndBearingIsTheDirectGeodesic)
{
    const LopPoint line = measured(lightA, truth);
    QGeoCoordinate fix;
    int64_t time = 0;
    ASSERT_EQ(manager.calculatePosition(2, {line}, fix, time), 0);
    // Starts from the line's rounded bearing and distance, not from the truth, so float rounding
    // drops out and the tolerance can be as tight as 1e-9 degrees.
    const QGeoCoordinate expected = direct(lightA, line.bearing, static_cast<double>(line.distance) * kNm);
    EXPECT_NEAR(fix.latitude(), expected.latitude(), 1e-9);
    EXPECT_NEAR(fix.longitude(), expected.longitude(), 1e-9);
}

TEST_F(ObservationManagerTest, CirclesTakeTheMeetingPointNearerTheOwnShip)
{
    // The mirror of the truth across the line between the two lights.
    const Inverse ab = inverse(lightA, lightB);
    const Inverse at = inverse(lightA, truth);
    // Reflecting the truth keeps its distance from lightA and swaps its angle to the other side of
    // the line to lightB. With azimuths of about 134 to lightB and 141.5 to the truth, the mirror
    // lies near 126. On the ellipsoid such a reflection is only nearly exact, hence the 2 m
    // allowed below.
    const QGeoCoordinate mirror = direct(lightA, 2.0 * ab.azimuth - at.azimuth, at.metres);
    // The circles stay the same in both rounds and only the own ship moves, so a changed answer
    // can come from nothing but its position.
    for (const auto& [ownShip, expected] : {std::pair{truth, truth}, std::pair{mirror, mirror}}) {
        ownShips->object(0)->setPosition(ownShip);
        QGeoCoordinate fix;
        int64_t time = 0;
        ASSERT_EQ(manager.calculatePosition(1, {measured(lightA, truth), measured(lightB, truth)}, fix, time), 0);
        EXPECT_LT(inverse(fix, expected).metres, 2.0);
    }
}

TEST_F(ObservationManagerTest, ThreeNoisyBearingsGiveAFixInsideTheirTriangle)
{
    std::vector<LopPoint> lines = {measured(lightA, truth), measured(lightB, truth), measured(lightC, truth)};
    // Uneven errors keep the three lines from meeting in one point, which leaves a real triangle
    // to test against.
    lines[0].bearing += 1.0f;
    lines[1].bearing -= 0.7f;
    lines[2].bearing += 0.5f;
    std::vector<QGeoCoordinate> corners;
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
        QGeoCoordinate corner;
        int64_t time = 0;
        ASSERT_EQ(manager.calculatePosition(0, {lines[i], lines[j]}, corner, time), 0);
        corners.push_back(corner);
    }
    QGeoCoordinate fix;
    int64_t time = 0;
    ASSERT_EQ(manager.calculatePosition(0, lines, fix, time), 0);
    // Inside: the fix lies on the same side of each edge as the opposite corner (a local plane
    // is exact enough over a few cables).
    const double scale = std::cos(truth.latitude() * M_PI / 180.0);
    // Cross product of a to b and a to p, positive when p lies left of the edge. Longitudes are
    // shrunk by the cosine of the latitude so both axes have the same length per degree.
    auto side = [scale](const QGeoCoordinate& a, const QGeoCoordinate& b, const QGeoCoordinate& p) {
        return (b.longitude() - a.longitude()) * scale * (p.latitude() - a.latitude()) -
               (b.latitude() - a.latitude()) * (p.longitude() - a.longitude()) * scale;
    };
    for (int k = 0; k < 3; ++k) {
        const QGeoCoordinate& a = corners[k];
        const QGeoCoordinate& b = corners[(k + 1) % 3];
        const QGeoCoordinate& opposite = corners[(k + 2) % 3];
        // Comparing signs with the opposite corner makes the check independent of which way round
        // the corners run. A fix exactly on an edge gives zero and fails.
        EXPECT_GT(side(a, b, fix) * side(a, b, opposite), 0.0) << k;
    }
}

TEST_F(ObservationManagerTest, AnEarlierLineIsCarriedAlongTheOwnShipsCourseAndSpeed)
{
    const double cog = 63.0;
    const double sog = 11.5; // knots
    setMotion(cog, sog);
    // Ten minutes before the fix the ship was back along its course.
    const QGeoCoordinate earlier = direct(truth, cog + 180.0, sog * kNm * 600.0 / 3600.0);
    const std::vector<LopPoint> lines = {measured(lightA, earlier, kFixTime - 600), measured(lightB, truth)};
    QGeoCoordinate fix;
    int64_t time = 0;
    ASSERT_EQ(manager.calculatePosition(0, lines, fix, time), 0);
    EXPECT_LT(metresFromTruth(fix), 1.0);
    // The fix carries the time of the latest line, not of the first one in the list.
    EXPECT_EQ(time, kFixTime);
    // Circles need the ship's position to choose a meeting point; the bearings above were crossed
    // without setting one.
    ownShips->object(0)->setPosition(truth);
    const std::vector<LopPoint> circles = {measured(lightA, earlier, kFixTime - 600), measured(lightB, truth)};
    ASSERT_EQ(manager.calculatePosition(1, circles, fix, time), 0);
    EXPECT_LT(metresFromTruth(fix), 1.0);

    // The lines differ in time, so losing either course or speed makes carrying impossible and
    // gives code 2, for bearings and circles alike.
    setMotion(std::nullopt, sog);
    EXPECT_EQ(manager.calculatePosition(0, lines, fix, time), 2);
    setMotion(cog, std::nullopt);
    EXPECT_EQ(manager.calculatePosition(1, lines, fix, time), 2);
}

TEST_F(ObservationManagerTest, FailuresAnswerTheirCodesAndNoFix)
{
    LopPoint nanBearing = measured(lightB, truth);
    nanBearing.bearing = std::numeric_limits<float>::quiet_NaN();
    LopPoint nanDistance = measured(lightB, truth);
    nanDistance.distance = std::numeric_limits<float>::quiet_NaN();
    // Two lines 3 degrees apart; two lines meeting behind the first light.
    LopPoint nearlyParallel = measured(lightB, truth);
    nearlyParallel.bearing = measured(lightA, truth).bearing + 3.0f;
    LopPoint reversed = measured(lightA, truth);
    // About 141.5 becomes 321.5, so the crossing with the line from lightB now lies on the
    // backward extension of this one.
    reversed.bearing = std::fmod(reversed.bearing + 180.0f, 360.0f);
    LopPoint farCircle = measured(lightB, truth);
    farCircle.distance = 0.2f;
    LopPoint nearCircle = measured(lightA, truth);
    // Radii of 0.3 and 0.2 miles can't bridge the roughly 7 miles between the two lights.
    nearCircle.distance = 0.3f;

    struct Case {
        const char* what;
        int type;
        std::vector<LopPoint> lines;
        int code;
    };
    // Code 1 stands for too few lines, 3 for lines without a usable crossing and 4 for a NaN in a
    // value the type uses. Code 2 is covered by the course and speed test.
    const std::vector<Case> cases = {
        {"one bearing", 0, {measured(lightA, truth)}, 1},
        {"one circle", 1, {measured(lightA, truth)}, 1},
        {"no line", 2, {}, 1},
        {"NaN bearing", 0, {measured(lightA, truth), nanBearing}, 4},
        {"NaN distance", 1, {measured(lightA, truth), nanDistance}, 4},
        {"NaN in range and bearing", 2, {nanDistance}, 4},
        {"within 5 degrees of parallel", 0, {measured(lightA, truth), nearlyParallel}, 3},
        {"behind a reference point", 0, {reversed, measured(lightB, truth)}, 3},
        {"circles that do not meet", 1, {nearCircle, farCircle}, 3},
    };
    for (const Case& c : cases) {
        QGeoCoordinate fix;
        // An invalid fix and a time of -1 go in, so the checks after the call show that a failure
        // leaves no result in either.
        int64_t time = -1;
        EXPECT_EQ(manager.calculatePosition(c.type, c.lines, fix, time), c.code) << c.what;
        EXPECT_FALSE(fix.isValid()) << c.what;
        EXPECT_EQ(time, -1) << c.what;
    }
}

TEST_F(ObservationManagerTest, InstrumentOffsetIsTakenOffWithTheHeading)
{
    const double heading = 30.0;
    const double along = 20.0, across = 5.0;
    // With 20 m ahead and 5 m to starboard the offset points 14 degrees right of the bow, so
    // azimuth 44 at heading 30, and is 20.6 m long.
    const double offsetAzimuth = heading + std::atan2(across, along) * 180.0 / M_PI;
    const double offsetMetres = std::hypot(along, across);
    // The instrument sits forward and to starboard of the ship's reference point.
    const QGeoCoordinate instrument = direct(truth, offsetAzimuth, offsetMetres);
    std::vector<LopPoint> lines = {measured(lightA, instrument), measured(lightB, instrument)};

    setMotion(std::nullopt, std::nullopt, heading);
    QGeoCoordinate withoutOffset;
    int64_t time = 0;
    ASSERT_EQ(manager.calculatePosition(0, lines, withoutOffset, time), 0);
    for (LopPoint& line : lines) {
        line.posX = along;
        line.posY = across;
    }
    QGeoCoordinate withOffset;
    ASSERT_EQ(manager.calculatePosition(0, lines, withOffset, time), 0);
    EXPECT_LT(metresFromTruth(withOffset), 1.0);
    // Comparing the two fixes with each other cancels the rounding they share, so the shift itself
    // can be checked to 0.1 m.
    const Inverse moved = inverse(withOffset, withoutOffset);
    EXPECT_NEAR(moved.metres, offsetMetres, 0.1);
    EXPECT_NEAR(moved.azimuth, offsetAzimuth, 0.5);

    // Without a heading the offset cannot be turned and is left on.
    setMotion(std::nullopt, std::nullopt, std::nullopt);
    QGeoCoordinate unturned;
    ASSERT_EQ(manager.calculatePosition(0, lines, unturned, time), 0);
    EXPECT_LT(inverse(unturned, withoutOffset).metres, 0.01);
}

} // namespace
