/*
 * Solves four geodetic cases with the model and checks them against GeographicLib's command-line
 * programs, which run as child processes and give an independent answer. Both line types go
 * through the direct problem first (start, azimuth, distance), then the inverse one (two points).
 * The model works in nautical miles and the solvers in metres, so distances are converted on the
 * way. Coincident points and a removed SDK manager are tested without the solvers.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>

#include "AppModules.h"
#include "GUI/Settings/ToolsModel.h"
#include "utils/ecsUtils.h"

using velmora::ecs::gui::ToolsModel;
namespace ecsUtils = velmora::ecs::ecsUtils;

namespace {

constexpr double kMetresPerNm = 1852.0;

// One line of GeographicLib's own command-line solvers, as numbers.
std::vector<double> solve(const QString& program, const QStringList& options, const QString& input)
{
    QProcess process;
    process.start(program, options + QStringList{"-p", "9"});
    // A program that does not start gives an empty vector, which the size assertion after the
    // direct problem turns into a failure.
    if (!process.waitForStarted(30000)) {
        return {};
    }
    process.write(input.toUtf8() + "\n");
    // The end of input lets the solver finish, so the wait below need not run into its timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    std::vector<double> values;
    for (const QString& field : QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts)) {
        values.push_back(field.trimmed().toDouble());
    }
    return values;
}

// fmod keeps the sign of its dividend, so -178.25 stays negative and needs 360 added, giving
// 181.75.
double to360(double degrees)
{
    double value = std::fmod(degrees, 360.0);
    if (value < 0) {
        value += 360.0;
    }
    // A tiny negative such as -1e-20 rounds to exactly 360 after the addition and must become 0 to
    // stay below 360.
    return value >= 360.0 ? 0.0 : value;
}

// The shorter way round counts: 359.9 and 0.1 differ by 359.8 as numbers but by 0.2 as directions.
double angleDifference(double a, double b)
{
    const double d = std::fabs(to360(a) - to360(b));
    return std::min(d, 360.0 - d);
}

struct Case {
    const char* name;
    double lat1, lon1, lat2, lon2; // inverse problem
    double azimuth, distanceNm;    // direct problem from (lat1, lon1)
};

// The longitudes of the polar row, 30 and -150, lie 180 degrees apart, so its great circle runs
// over the pole.
const Case kCases[] = {
    {"North Sea", 53.5, 4.25, 58.0, 10.5, 37.0, 250.0},
    {"across 180", 10.0, 179.5, -5.0, -178.25, 120.0, 600.0},
    {"near the pole", 89.5, 30.0, 88.75, -150.0, 300.0, 40.0},
    {"southern ocean", -45.0, -60.0, -50.5, 20.0, 95.0, 3000.0},
};

class ToolsModelTest : public ::testing::Test {
protected:
    ecs_test::AppModules modules;
    ToolsModel model;
};

TEST_F(ToolsModelTest, GreatCircleAndRhumbLineAgreeWithGeographicLibTools)
{
    for (const Case& c : kCases) {
        for (const bool rhumb : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rhumb ? " rhumb line" : " great circle"));
            const QString program = rhumb ? "RhumbSolve" : "GeodSolve";

            const QStringList direct = model.calcDirectGeoTask(c.lat1, c.lon1, c.azimuth, c.distanceNm, rhumb);
            // Seventeen significant digits carry a double through text unchanged; 250 nm goes out
            // as 463000 m.
            const std::vector<double> reached =
                solve(program, {}, QString("%1 %2 %3 %4").arg(c.lat1, 0, 'g', 17).arg(c.lon1, 0, 'g', 17)
                                       .arg(c.azimuth, 0, 'g', 17).arg(c.distanceNm * kMetresPerNm, 0, 'g', 17));
            ASSERT_GE(reached.size(), 2u);
            ASSERT_EQ(direct.size(), 2);
            EXPECT_EQ(direct[0], ecsUtils::latToStr(reached[0]));
            EXPECT_EQ(direct[1], ecsUtils::lonToStr(reached[1]));

            const QVector<double> inverse = model.calcReverseGeoTask(c.lat1, c.lon1, c.lat2, c.lon2, rhumb);
            const std::vector<double> tool =
                solve(program, {"-i"}, QString("%1 %2 %3 %4").arg(c.lat1, 0, 'g', 17).arg(c.lon1, 0, 'g', 17)
                                           .arg(c.lat2, 0, 'g', 17).arg(c.lon2, 0, 'g', 17));
            ASSERT_EQ(inverse.size(), 3);
            // GeodSolve -i prints azi1 azi2 s12; RhumbSolve -i prints azi12 s12 S12.
            const double azimuth1 = tool.at(0);
            const double azimuth2 = rhumb ? tool.at(0) : tool.at(1);
            const double metres = rhumb ? tool.at(1) : tool.at(2);
            EXPECT_NEAR(inverse[0], metres / kMetresPerNm, 1e-6);
            EXPECT_LT(angleDifference(inverse[1], azimuth1), 1e-9);
            // The model gives the bearing from the second point back to the first, the solver the
            // forward azimuth there, hence the half turn.
            EXPECT_LT(angleDifference(inverse[2], azimuth2 + 180.0), 1e-9);
            // angleDifference() would accept -10 for 350, so the range needs checks of its own.
            EXPECT_GE(inverse[1], 0.0);
            EXPECT_LT(inverse[1], 360.0);
            EXPECT_GE(inverse[2], 0.0);
            EXPECT_LT(inverse[2], 360.0);
        }
    }
}

TEST_F(ToolsModelTest, CoincidentPointsGiveZeroDistanceAndDirections)
{
    for (const bool rhumb : {false, true}) {
        const QVector<double> inverse = model.calcReverseGeoTask(60.0, 25.0, 60.0, 25.0, rhumb);
        EXPECT_EQ(inverse, (QVector<double>{0.0, 0.0, 0.0})) << rhumb;
    }
}

TEST_F(ToolsModelTest, WithoutTheChartEngineBothResultsAreEmpty)
{
    modules.App()->setSdkManager({});
    EXPECT_TRUE(model.calcDirectGeoTask(50, 5, 90, 10, false).isEmpty());
    EXPECT_TRUE(model.calcReverseGeoTask(50, 5, 51, 6, true).isEmpty());
}

} // namespace
