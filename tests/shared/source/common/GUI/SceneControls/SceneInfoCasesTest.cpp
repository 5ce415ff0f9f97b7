/*
 * Checks what the window reports about the chart in view: the cell in use, overscale, better
 * scales, expired permits, unofficial data and polar latitudes. The application is started once
 * for the suite and its harbour chart is extended with four made-up cells. Each test then goes
 * through run(), which sets scale and centre, starts one collection and processes events, after
 * which the results are read from the status model. The scene and chart are shared between tests,
 * so a test that hides cells or moves the view to a special place puts that back, while clock and
 * logbook are new for each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/Status/SystemStatusModel.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"

using velmora::ecs::App;
using velmora::ecs::gui::VLMWindow;

namespace {

// The box is given as south, west, north, east. Issue date and edition are filled in for all
// cells, so a test cell without them has to remove them.
QJsonObject cell(const char* name, const char* dataset, QJsonArray bbox, int scale, int kind)
{
    return QJsonObject{{"name", name}, {"dataset", dataset}, {"bbox", bbox}, {"scale", scale}, {"kind", kind},
                       {"issued", "2024-03-01"}, {"edition", 1}};
}

// The harbour chart with a sound to its north-east: an approach cell at 1:22 000 whose permit
// runs out on 2027-06-01, a harbour cell at 1:12 000 and a berth plan of another kind at 1:8 000
// inside it; and further east an unofficial, out-of-date cell without an issue date.
class SceneInfoCasesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The predicate tells when start-up is far enough: the tests need the first window and its
        // main scene item.
        road->app.start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->getWindow(0) != nullptr && gui->getWindow(0)->mainSceneItem() != nullptr;
        });
        QFile harbour(":/platform/sdk/harbour.json");
        ASSERT_TRUE(harbour.open(QIODevice::ReadOnly));
        QJsonObject chart = QJsonDocument::fromJson(harbour.readAll()).object();
        QJsonArray cells = chart.value("cells").toArray();
        // The boxes are nested so that the longitude picks the cells: at 60.5 north, 11.42 lies in
        // this cell alone, since the harbour cell begins at 11.45, while 11.55 lies in all three.
        QJsonObject approach = cell("VL220001", "VL_NORTH", {60.40, 11.40, 60.60, 11.70}, 22000, 1);
        approach.insert("permitExpiry", "2027-06-01");
        cells.append(approach);
        cells.append(cell("VL120001", "VL_NORTH", {60.45, 11.45, 60.55, 11.65}, 12000, 1));
        cells.append(cell("VL080001", "VL_PORT", {60.47, 11.47, 60.53, 11.63}, 8000, 2));
        QJsonObject unofficial = cell("VL250002", "VL_EAST", {61.00, 12.00, 61.20, 12.30}, 25000, 1);
        unofficial.remove("issued");
        unofficial.insert("official", false);
        unofficial.insert("outOfDate", true);
        cells.append(unofficial);
        chart.insert("cells", cells);
        // Kept in a static member because the directory is deleted together with the object.
        fixtureFile = std::make_unique<QTemporaryDir>();
        const QString path = fixtureFile->path() + "/chart.json";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(chart).toJson());
        // Closing writes out buffered data, so that the fixture loader reads the complete file.
        out.close();
        QString error;
        ASSERT_TRUE(road->app.sdk->loadFixture(path, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Puts the plain harbour chart back while road still exists, as the SDK is reached through
        // it.
        road->app.sdk->loadFixture(":/platform/sdk/harbour.json");
        delete road;
        road = nullptr;
        fixtureFile.reset();
    }
    void SetUp() override
    {
        window = App::GetInstance()->GetGui()->getWindow(0);
        ASSERT_NE(window, nullptr);
        // Stopping first keeps new collections from starting; the wait then lets a running one
        // finish before the clock is exchanged. From here on run() alone starts collections.
        window->sceneInfoTimer()->stop();
        window->waitForSceneInfo();
        window->setSceneInfoTimeSource(&clock);
        scene = window->mainSceneItem()->getSDKScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(dir.isValid());
        // A fresh logbook in the test's own directory, so that records of earlier tests cannot
        // appear in a query.
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path() + "/logbook");
        App::GetInstance()->setLogBook(logbook);
    }
    void TearDown() override
    {
        App::GetInstance()->setLogBook({});
        // The clock is a member of the test and is about to be destroyed, so the window drops it
        // before the timer starts collecting again.
        window->setSceneInfoTimeSource(nullptr);
        window->sceneInfoTimer()->start();
    }

    void run(double lat, double lon, double scale)
    {
        scene->setScale(scale);
        ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(lat, lon)));
        // The main item's size, as the window takes it when it starts a run.
        auto* item = dynamic_cast<QQuickItem*>(window->mainSceneItem());
        ASSERT_NE(item, nullptr);
        window->asyncCollectSceneInfo(scene, int(item->width()), int(item->height()));
        // Results arrive through the event loop. The second round takes events posted while the
        // first was handled, so the status model is up to date when run() returns.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static std::shared_ptr<IChartCell> findCell(const QString& name)
    {
        auto senc = App::GetInstance()->getSDKManager()->getSencManager();
        std::vector<std::shared_ptr<IChartDataSet>> datasets;
        if (!senc || !senc->getDatasets(datasets)) {
            return nullptr;
        }
        for (const auto& dataset : datasets) {
            std::vector<std::shared_ptr<IChartCell>> cells;
            dataset->getCells({}, cells);
            for (const auto& found : cells) {
                QString cellName;
                if (found->getName(cellName) && cellName == name) {
                    return found;
                }
            }
        }
        // An unknown name or unavailable datasets both end in null, which the tests assert on
        // before using the cell.
        return nullptr;
    }
    static velmora::ecs::gui::SystemStatusModel* status() { return App::GetInstance()->GetGui()->m_systemStatusModel; }

    static ecs_test::SensorRoad* road;
    static std::unique_ptr<QTemporaryDir> fixtureFile;
    // Before the permit date of 2027-06-01, so the approach cell counts as permitted unless a test
    // advances the clock.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};
    VLMWindow* window = nullptr;
    ISDKScene* scene = nullptr;
    QTemporaryDir dir;
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

ecs_test::SensorRoad* SceneInfoCasesTest::road = nullptr;
std::unique_ptr<QTemporaryDir> SceneInfoCasesTest::fixtureFile;

TEST_F(SceneInfoCasesTest, OverscaleOnlyAboveOne)
{
    run(60.5, 11.42, 22000);
    ASSERT_EQ(status()->encInUse(), "VL220001");
    // 22000 / 22000 is exactly 1 and is not reported; halving the display scale to 11000 gives the
    // 2.00 below. The last run checks that the indication also goes away again.
    EXPECT_EQ(status()->overScaledInfo(), "");
    run(60.5, 11.42, 11000);
    EXPECT_EQ(status()->overScaledInfo(), "2.00");
    run(60.5, 11.42, 22000);
    EXPECT_EQ(status()->overScaledInfo(), "");
}

// The cells of the datasets at the centre count, the chart's own display aside; only kind 1.
TEST_F(SceneInfoCasesTest, BetterScaleFromCellsOfKindOne)
{
    const auto harbour = findCell("VL120001");
    const auto berths = findCell("VL080001");
    ASSERT_TRUE(harbour && berths);
    auto senc = App::GetInstance()->getSDKManager()->getSencManager();
    // Hidden cells are not in use, so the 1:22000 approach cell takes over, yet they are still
    // considered as an offer. The berth plan at 1:8000 would be finer, but it is of kind 2, so the
    // harbour cell is named.
    ASSERT_TRUE(senc->hideCells({harbour, berths}));
    run(60.5, 11.55, 22000);
    EXPECT_EQ(status()->encInUse(), "VL220001");
    EXPECT_EQ(status()->isBetterScaleAvailableInfo(), "VL120001 1:12000");
    // Needed beyond this test too, because the hidden state belongs to the shared SDK.
    ASSERT_TRUE(senc->showCells({harbour, berths}));
    // Shown again, the harbour cell is in use itself; the berth plan of another kind offers nothing.
    run(60.5, 11.55, 22000);
    // With all three cells shown the 1:8000 plan is in use, and no cell of kind 1 is finer than
    // that.
    EXPECT_EQ(status()->encInUse(), "VL080001");
    EXPECT_EQ(status()->isBetterScaleAvailableInfo(), "");
}

TEST_F(SceneInfoCasesTest, PermitExpiredOnlyAfterItsMillisecond)
{
    const auto approach = findCell("VL220001");
    ASSERT_TRUE(approach);
    QVariant expiry;
    ASSERT_TRUE(approach->getAttribute(60, expiry));
    // The attribute holds milliseconds since the epoch, so this moves the clock to precisely the
    // expiry instant, where the permit still counts as valid. One millisecond more makes it
    // expired.
    clock.advance(expiry.toLongLong() - clock.now().toMSecsSinceEpoch());
    ASSERT_EQ(clock.now().toMSecsSinceEpoch(), expiry.toLongLong());
    run(60.5, 11.42, 22000);
    EXPECT_EQ(status()->sse25EncName(), "");
    clock.advance(1);
    run(60.5, 11.42, 22000);
    EXPECT_EQ(status()->sse25EncName(), "VL220001");
}

TEST_F(SceneInfoCasesTest, UnofficialOutOfDateCellWithoutIssueDate)
{
    // Start-up and earlier tests log as well; clearing makes the later search see lines of this
    // test only.
    road->app.logger->clear();
    ecs_test::SensorRoad::ownShip()->SetPosition(61.1, 12.15, 0, 0, 0, 0);
    run(61.1, 12.15, 25000);
    EXPECT_EQ(status()->encInUse(), "VL250002");
    EXPECT_FALSE(status()->isEncUnderOwnshipOfficial());
    EXPECT_EQ(status()->sse27EncName(), "VL250002");
    std::vector<LogRecordEnc> records;
    uint64_t count = 0;
    ASSERT_TRUE(logbook->selectEnc(0, UINT64_MAX, 0, 1, records, count));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().chartName, "VL250002");
    // A missing issue date is stored as 0 and does not prevent the record; the edition still comes
    // from the cell.
    EXPECT_EQ(records.front().issueDate, 0u);
    EXPECT_EQ(records.front().edition, 1u);
    EXPECT_TRUE(road->app.logger->contains("failed to get issue date"));
    // Only the view moves back to the official chart, which is enough to restore the indication;
    // the ship is not moved here.
    run(60.5, 11.42, 22000);
    EXPECT_TRUE(status()->isEncUnderOwnshipOfficial());
}

// The latitude of a window corner as the collection reads it (window point, then geographic).
double cornerLatitude(ISDKScene* scene, const QPointF& corner)
{
    QPointF plane;
    QPointF geo;
    if (!scene->convertCoordinate(2, corner, plane) || !scene->convertCoordinate(8, plane, geo)) {
        // A failed conversion yields NaN, for which every comparison made by the search below is
        // false, so it can never pass for a match.
        return std::nan("");
    }
    return geo.y();
}

// 85° itself counts: with the upper (or lower) corners at exactly 85.0 the indication is
// raised, a hair below it is not.
TEST_F(SceneInfoCasesTest, PolarCornersAtExactly85Degrees)
{
    auto* item = dynamic_cast<QQuickItem*>(window->mainSceneItem());
    ASSERT_NE(item, nullptr);
    // Truncated in the same way as in run(), so the lower row is the one the collection uses.
    const double height = int(item->height());
    // A scale and a centre at which the corner on the given row lies at exactly the given
    // latitude (exact) or within a billionth of a degree short of it, on the equator's side
    // (not exact); found by halving. False when none is found.
    double scaleDenominator = 22000;
    // Leaves the scale it succeeded with in scaleDenominator, so callers must run with that value
    // together with the returned centre.
    const auto centreFor = [&](double latitude, double row, bool exact, double& centre) {
        const bool north = latitude > 0;
        const auto corner = [&](double at) {
            // Moves the scene itself, so the view is left at the last centre tried.
            scene->setSceneCenter(QGeoCoordinate(at, 11.42));
            return cornerLatitude(scene, QPointF(0, row));
        };
        // At a given scale rounding may skip the wanted latitude altogether, so up to 400 slightly
        // different scales are tried.
        for (int step = 0; step < 400; ++step) {
            scaleDenominator = 22000 + step;
            scene->setScale(scaleDenominator);
            // Centres the scene takes; the corner lies a little beyond the centre.
            double low = north ? 80.0 : -85.0;
            double high = north ? 85.0 : -80.0;
            for (int i = 0; i < 2000; ++i) {
                const double middle = low + (high - low) / 2;
                // No double lies between the limits any more, so they are neighbours. From a range
                // of 5 degrees this takes about 50 halvings, far fewer than the loop allows.
                if (middle == low || middle == high) {
                    break;
                }
                (corner(middle) < latitude ? low : high) = middle;
            }
            if (!exact) {
                // After the halving, the corner is short of the latitude at low and at or beyond
                // it at high. The equator's side is therefore low in the north and high in the
                // south, where a corner exactly at -85 is refused by the strict comparison.
                const double inside = north ? low : high;
                const double at = corner(inside);
                if ((north ? at < latitude : at > latitude) && std::abs(at - latitude) < 1e-9) {
                    centre = inside;
                    return true;
                }
                continue;
            }
            // Rounding in the projection is not monotonic at the last bit: look about the
            // found centre too.
            double candidate = low;
            // Goes 20 representable values down, so that the next loop covers low and its
            // neighbours on both sides.
            for (int i = 0; i < 20; ++i) {
                candidate = std::nextafter(candidate, -90.0);
            }
            for (int i = 0; i < 40; ++i, candidate = std::nextafter(candidate, 90.0)) {
                if (corner(candidate) == latitude) {
                    centre = candidate;
                    return true;
                }
            }
        }
        return false;
    };
    struct Case {
        const char* what;
        double latitude;
        double row;
        bool exact;
    };
    const Case cases[] = {
        {"upper corners at 85.0", 85.0, 0.0, true},
        {"upper corners a hair below 85.0", 85.0, 0.0, false},
        {"lower corners at -85.0", -85.0, height, true},
        {"lower corners a hair north of -85.0", -85.0, height, false},
    };
    // Row 0 is the top edge, used for the north; the item's height is the bottom edge, used for
    // the south.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double centre = 0.0;
        ASSERT_TRUE(centreFor(c.latitude, c.row, c.exact, centre)) << "no centre puts the corner there";
        // Clears the indication first, so that a true result can only come from the polar run that
        // follows.
        run(60.5, 11.42, scaleDenominator);
        ASSERT_FALSE(status()->isScreenLatAbove85());
        run(centre, 11.42, scaleDenominator);
        EXPECT_EQ(status()->isScreenLatAbove85(), c.exact);
    }
    // Leaves the shared scene in ordinary waters for the tests that come after.
    run(60.5, 11.42, scaleDenominator);
}

TEST_F(SceneInfoCasesTest, PolarCorners)
{
    // Gives a clear starting state. The polar centres that follow are 0.01 degree short of 85, so
    // it is the window's corner and not its centre that passes the limit.
    run(60.5, 11.42, 22000);
    EXPECT_FALSE(status()->isScreenLatAbove85());
    // A corner of the window reaches 85°.
    run(84.99, 11.42, 22000);
    EXPECT_TRUE(status()->isScreenLatAbove85());
    run(-84.99, 11.42, 22000);
    EXPECT_TRUE(status()->isScreenLatAbove85());
    run(60.5, 11.42, 22000);
    EXPECT_FALSE(status()->isScreenLatAbove85());
}

} // namespace
