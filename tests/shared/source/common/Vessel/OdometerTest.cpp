/*
 * Drives an Odometer by hand inside a running application: a case places the engine's own ship,
 * moves a manual clock on by one tick, then reads the counters, the distanceChanged signal and the
 * stored JSON. Expected runs are laid out with GeographicLib on WGS84, apart from the engine's own
 * distance function. The application is started once and shared by the suite, so SetUp puts back
 * the threshold, the file and the position. The first tick after initialize only fixes the
 * starting point, so a case that measures a run ticks once before it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <GeographicLib/Geodesic.hpp>

#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/Odometer.h"
#include "sdk/ISdkManager.h"

using velmora::ecs::App;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::vessel::Odometer;

namespace {

constexpr double kMetresPerNm = 1852.0;
const QGeoCoordinate kStart(52.5, 5.25);

// Solves the direct geodesic problem: azimuth in degrees clockwise from north, 0 north and 90
// east. A negative distance runs the opposite way, which the anchor row uses to swing south.
QGeoCoordinate moved(const QGeoCoordinate& from, double azimuth, double metres)
{
    double lat = 0, lon = 0;
    GeographicLib::Geodesic::WGS84().Direct(from.latitude(), from.longitude(), azimuth, metres, lat, lon);
    return QGeoCoordinate(lat, lon);
}

// Asks the engine rather than GeographicLib, because the equality case compares doubles exactly
// and a second implementation could differ in the last bits.
double engineDistanceNm(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    double nm = 0, azimuth = 0;
    // Only the distance is wanted, so both azimuths go into one variable. A refused call marks the
    // case as failed but does not stop it.
    EXPECT_TRUE(App::GetInstance()->getSDKManager()->inverseGeodesicA(a.latitude(), a.longitude(), b.latitude(),
                                                                       b.longitude(), nm, azimuth, azimuth));
    return nm;
}

// A disk that fills up halfway through the write.
class HalfWritingOdometer : public Odometer {
public:
    using Odometer::Odometer;

protected:
    // Really writes the first half before reporting -1, so a save made straight over the counters'
    // file would leave broken JSON behind.
    qint64 writeBytes(QIODevice& file, const QByteArray& bytes) const override
    {
        file.write(bytes.left(bytes.size() / 2));
        return -1;
    }
};

class OdometerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The predicate turns true once the application has an own ship, which the cases hand to
        // initialize.
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    // Without removing the file, a new Odometer would load the totals saved by the preceding case.
    // The threshold of 0.05 NM is 92.6 m.
    void SetUp() override
    {
        setThreshold(0.05);
        QFile::remove(filePath());
        place(kStart);
    }
    void TearDown() override { setThreshold(0.05); }

    static QString filePath()
    {
        const QString data = QString::fromStdString(App::GetInstance()->GetSettings()->getAppPaths()[6]);
        return data + "/Odometer/Odometer";
    }
    // Changes the setting in the running application, so an Odometer that is already initialised
    // meets the new value too.
    static void setThreshold(double nm)
    {
        App::GetInstance()->GetSettings()->ecsSettings()->setSetting(EcsSettings::ODOMETER_TRASHHOLD, nm, false);
    }
    static void place(const QGeoCoordinate& p) { road->engineOwnShip()->setPosition(p); }
    // QFile does not create missing directories, hence mkpath. The file is closed on return, so an
    // Odometer made next reads the whole text.
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(filePath()).path());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes.
    static QByteArray fileBytes()
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The cases check results right after this call, so they rely on the tick's work being done
    // when advance returns.
    void tick() { time.advance(Odometer::kTickMs); }

    // Each case has its own fixture and so its own clock, starting from the same moment. The
    // Odometers are locals of the case bodies and are destroyed before it.
    ecs_test::ManualTimeSource time{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* OdometerTest::road = nullptr;

// The ship runs 5000 m between initialize and the first tick; had initialize taken the starting
// point, that tick would count about 2.7 NM.
TEST_F(OdometerTest, FirstTickOnlySetsTheStartingPoint)
{
    Odometer odometer(time, nullptr);
    QSignalSpy spy(&odometer, &Odometer::distanceChanged);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    place(moved(kStart, 0.0, 5000.0));
    tick();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(odometer.totalDistance(), 0.0);
    EXPECT_FALSE(QFile::exists(filePath()));
    // Counting goes on from there, not from where the ship was at initialisation.
    const QGeoCoordinate next = moved(kStart, 0.0, 5500.0);
    place(next);
    tick();
    EXPECT_NEAR(odometer.totalDistance(), 500.0 / kMetresPerNm, 1e-6);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(OdometerTest, TicksCountStepsAtOrAboveTheThreshold)
{
    struct Row {
        const char* name;
        std::vector<double> northMetres; // position at each tick after the first, from the start
        double expectedNm;
    };
    // Just over 6 kn: at 6 kn exactly a tick's run is the threshold itself.
    const double sixKnotsPerTick = 6.05 * kMetresPerNm * 30.0 / 3600.0;
    // A step is measured from the last counted position, not from the last tick. At anchor 50 to
    // -50 is 100 m between ticks, above the 92.6 m threshold, yet each point is only 50 m from the
    // start. Likewise 40 m and 80 m stay pending and 120 m counts whole. At 6.05 kn a 30 s tick
    // gives about 93.4 m, so each one counts.
    const Row rows[] = {
        {"swinging 50 m at anchor adds nothing", {50.0, -50.0, 50.0, 0.0, -50.0}, 0.0},
        {"6 kn adds about 0.05 NM per tick",
         {sixKnotsPerTick, 2 * sixKnotsPerTick, 3 * sixKnotsPerTick, 4 * sixKnotsPerTick},
         4 * sixKnotsPerTick / kMetresPerNm},
        {"small steps add up once they reach the threshold", {40.0, 80.0, 120.0}, 120.0 / kMetresPerNm},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before has saved its counters and moved the ship, so both are put back here as
        // in SetUp.
        QFile::remove(filePath());
        place(kStart);
        Odometer odometer(time, nullptr);
        ASSERT_TRUE(odometer.initialize(road->ownShip()));
        tick();
        for (double metres : row.northMetres) {
            place(moved(kStart, 0.0, metres));
            tick();
        }
        EXPECT_NEAR(odometer.totalDistance(), row.expectedNm, 1e-6);
        EXPECT_NEAR(odometer.tripDistance(), row.expectedNm, 1e-6);
    }
}

TEST_F(OdometerTest, AStepEqualToTheThresholdCounts)
{
    const QGeoCoordinate end = moved(kStart, 45.0, 100.0);
    const double step = engineDistanceNm(kStart, end);
    // The threshold becomes the very double the engine gives for this step, so a strict "greater
    // than" in the comparison would leave the total at 0.
    setThreshold(step);
    Odometer odometer(time, nullptr);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    tick();
    place(end);
    tick();
    EXPECT_EQ(odometer.totalDistance(), step);
}

TEST_F(OdometerTest, ThresholdChangeAppliesAtTheNextTick)
{
    Odometer odometer(time, nullptr);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    tick();
    place(moved(kStart, 90.0, 0.03 * kMetresPerNm));
    tick();
    EXPECT_EQ(odometer.totalDistance(), 0.0);
    setThreshold(0.02);
    // The ship has not moved since the last tick: the 0.03 NM, refused at 0.05, was still pending
    // and passes at 0.02.
    tick();
    EXPECT_NEAR(odometer.totalDistance(), 0.03, 1e-6);
}

TEST_F(OdometerTest, TripResetAddsThePendingStepToTheTotalFirst)
{
    Odometer odometer(time, nullptr);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    tick();
    place(moved(kStart, 0.0, 0.2 * kMetresPerNm));
    tick();
    place(moved(kStart, 0.0, 0.21 * kMetresPerNm)); // below the threshold: still pending
    tick();
    ASSERT_NEAR(odometer.totalDistance(), 0.2, 1e-6);
    QSignalSpy spy(&odometer, &Odometer::distanceChanged);
    ASSERT_TRUE(odometer.resetTripDistance());
    EXPECT_EQ(odometer.tripDistance(), 0.0);
    EXPECT_NEAR(odometer.totalDistance(), 0.21, 1e-6);
    // One signal covers both changes, the added 0.01 NM and the cleared trip; its arguments are
    // the trip, then the total.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDouble(), 0.0);
    EXPECT_NEAR(spy[0][1].toDouble(), 0.21, 1e-6);
    ASSERT_TRUE(odometer.resetTotalDistance());
    EXPECT_EQ(odometer.totalDistance(), 0.0);
    const QJsonObject stored = QJsonDocument::fromJson(fileBytes()).object();
    // The fallback of -1 tells a missing key or file from a stored zero.
    EXPECT_EQ(stored.value("Trip").toDouble(-1), 0.0);
    EXPECT_EQ(stored.value("Full").toDouble(-1), 0.0);
}

TEST_F(OdometerTest, StoredCountersAtStart)
{
    struct Row {
        const char* name;
        const char* file; // null: no file
        double trip, total;
        int changes;
    };
    // The keys are read independently: "many" leaves the total at 0 while the trip of 2 is kept.
    // Any existing file gives one signal, even unreadable text; no file gives none.
    const Row rows[] = {
        {"no file", nullptr, 0.0, 0.0, 0},
        {"only the trip", R"({"Trip": 3.5})", 3.5, 0.0, 1},
        {"both", R"({"Full": 120.25, "Trip": 3.5})", 3.5, 120.25, 1},
        {"a key that is no number", R"({"Full": "many", "Trip": 2})", 2.0, 0.0, 1},
        {"not JSON", "garbage", 0.0, 0.0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(filePath());
        if (row.file != nullptr) {
            writeFile(row.file);
        }
        Odometer odometer(time, nullptr);
        QSignalSpy spy(&odometer, &Odometer::distanceChanged);
        ASSERT_TRUE(odometer.initialize(road->ownShip()));
        EXPECT_EQ(odometer.tripDistance(), row.trip);
        EXPECT_EQ(odometer.totalDistance(), row.total);
        EXPECT_EQ(spy.count(), row.changes);
    }
}

// A FIFO or a link in place of the counters' file is never waited on nor followed: it goes
// aside, the counters start from zero, and the next save writes a file of its own.
TEST_F(OdometerTest, AnOddEntryInPlaceOfTheFileGoesAsideAndTheCountersStartAgain)
{
    const QString outside = QFileInfo(filePath()).path() + "/../outside-odometer";
    // Were the link followed, the total would start at 999 instead of 0.
    const QByteArray outsideText = R"({"Full": 999, "Trip": 9})";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(outsideText);
    }
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a symlink");
        QFile::remove(filePath());
        // The FIFO round leaves its entry here; removing it makes the later check prove what the
        // symlink round did.
        QFile::remove(filePath() + ".bad");
        QDir().mkpath(QFileInfo(filePath()).path());
        const QByteArray name = QFile::encodeName(filePath());
        // Opening a FIFO for reading normally blocks until a writer comes, so a plain open in
        // initialize would hang. Both calls fail if the name is taken, hence the removal above.
        ASSERT_EQ(fifo ? ::mkfifo(name.constData(), 0644) : ::symlink(QFile::encodeName(outside).constData(), name.constData()), 0);
        Odometer odometer(time, nullptr);
        ASSERT_TRUE(odometer.initialize(road->ownShip()));
        EXPECT_EQ(odometer.totalDistance(), 0.0);
        EXPECT_TRUE(QFileInfo(filePath() + ".bad").exists() || QFileInfo(filePath() + ".bad").isSymLink());
        tick();
        place(moved(kStart, 90.0, 0.5 * kMetresPerNm));
        tick();
        // isFile() follows links and would be true for a link to the outside file, so the link
        // itself is ruled out first.
        EXPECT_FALSE(QFileInfo(filePath()).isSymLink());
        EXPECT_TRUE(QFileInfo(filePath()).isFile());
        EXPECT_NEAR(QJsonDocument::fromJson(fileBytes()).object().value("Full").toDouble(), 0.5, 1e-6);
        // The next round's starting point is taken from here; left at the target, the ship would
        // have no 0.5 NM to run.
        place(kStart);
    }
    QFile check(outside);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), outsideText);
    QFile::remove(outside);
    QFile::remove(filePath() + ".bad");
}

TEST_F(OdometerTest, FileIsIndentedJsonThatReadsBack)
{
    Odometer odometer(time, nullptr);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    tick();
    place(moved(kStart, 180.0, 0.5 * kMetresPerNm));
    tick();
    const QByteArray bytes = fileBytes();
    EXPECT_LT(bytes.indexOf("\"Full\""), bytes.indexOf("\"Trip\""));
    EXPECT_TRUE(bytes.contains("\n    \"Trip\": "));
    QProcess tool;
    // json.tool exits with an error on invalid JSON, which gives a check independent of Qt's
    // parser. It needs python3 on the path.
    tool.start("python3", {"-m", "json.tool", filePath()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    Odometer again(time, nullptr);
    ASSERT_TRUE(again.initialize(road->ownShip()));
    // Exact equality requires the file to hold enough digits for each double to survive writing
    // and reading.
    EXPECT_EQ(again.totalDistance(), odometer.totalDistance());
    EXPECT_EQ(again.tripDistance(), odometer.tripDistance());
}

TEST_F(OdometerTest, FailedSaveLeavesThePreviousFileWhole)
{
    writeFile(R"({"Full": 10, "Trip": 1})");
    const QByteArray before = fileBytes();
    HalfWritingOdometer odometer(time, nullptr);
    ASSERT_TRUE(odometer.initialize(road->ownShip()));
    tick();
    place(moved(kStart, 0.0, 0.5 * kMetresPerNm));
    tick();
    EXPECT_EQ(fileBytes(), before);
    // The counters in memory go on from 10 to 10.5 although the save failed.
    EXPECT_NEAR(odometer.totalDistance(), 10.5, 1e-6);
    // The directory listing also shows that no half-written temporary file stays behind.
    EXPECT_EQ(QDir(QFileInfo(filePath()).path()).entryList(QDir::Files), QStringList{"Odometer"});
}

TEST_F(OdometerTest, UninitialisedRefusesResets)
{
    Odometer odometer(time, nullptr);
    EXPECT_FALSE(odometer.resetTripDistance());
    EXPECT_FALSE(odometer.resetTotalDistance());
    // A null ship is refused and leaves the odometer uninitialised, so the reset after it fails as
    // well.
    EXPECT_FALSE(odometer.initialize(nullptr));
    EXPECT_FALSE(odometer.resetTripDistance());
}

} // namespace
