/*
 * Runs the collection of scene information by hand on window 0 of an application started once for
 * the suite, then checks the status model, the navigation model and the ENC log records. Tests
 * move the scene centre, which decides the ENC texts, or the own ship, which decides the area name
 * and the log entries, and read the results back on the same thread. Scene centre, ship position
 * and the cell last logged live in that shared application, so they carry over from one test to
 * the next. A logbook that can block its caller keeps one run busy while more ticks arrive.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/Status/SystemStatusModel.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::VLMWindow;

namespace {

class SceneInfoCollectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The conditions go from the GUI root to the window to its scene item, so a half-built GUI
        // gives false here. SetUp later uses the scene item without a null check.
        road->app.start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->getWindow(0) != nullptr && gui->getWindow(0)->mainSceneItem() != nullptr;
        });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        window = App::GetInstance()->GetGui()->getWindow(0);
        ASSERT_NE(window, nullptr);
        // The test runs the collection itself.
        window->sceneInfoTimer()->stop();
        // Stopping the timer does not end a run that an earlier tick began, so it is waited for
        // before the logbook is exchanged.
        window->waitForSceneInfo();
        scene = window->mainSceneItem()->getSDKScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(dir.isValid());
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path() + "/logbook");
        App::GetInstance()->setLogBook(logbook);
    }
    void TearDown() override
    {
        // The logbook is taken away before the timer starts again, so later ticks do not write
        // into the logbook of a finished test.
        App::GetInstance()->setLogBook({});
        window->sceneInfoTimer()->start();
    }

    // Performs one collection directly, without startSceneInfoCollection and its busy check. Tests
    // read the logbook right after it returns.
    void run()
    {
        window->asyncCollectSceneInfo(scene, 800, 600);
        // The models apply the values on this thread.
        QCoreApplication::processEvents();
        // A second pass delivers what was queued while the first one ran, before a test reads the
        // models.
        QCoreApplication::processEvents();
    }
    // Returns the chart names in alphabetical order with duplicates kept. A comparison therefore
    // shows how often a cell was logged, not when.
    std::vector<std::string> encRecords() const
    {
        std::vector<LogRecordEnc> records;
        uint64_t count = 0;
        EXPECT_TRUE(logbook->selectEnc(0, UINT64_MAX, 0, 1, records, count));
        std::vector<std::string> names;
        for (const auto& record : records) {
            names.push_back(record.chartName);
        }
        // Entries of the same millisecond come back in no set order.
        std::sort(names.begin(), names.end());
        return names;
    }
    static void placeOwnShip(double lat, double lon) { ecs_test::SensorRoad::ownShip()->SetPosition(lat, lon, 0, 0, 0, 0); }
    static velmora::ecs::gui::SystemStatusModel* status() { return App::GetInstance()->GetGui()->m_systemStatusModel; }
    static velmora::ecs::gui::NavigationWidgetModel* navigation()
    {
        return App::GetInstance()->GetGui()->m_navigationWidgetModel;
    }

    static ecs_test::SensorRoad* road;
    VLMWindow* window = nullptr;
    ISDKScene* scene = nullptr;
    QTemporaryDir dir;
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

ecs_test::SensorRoad* SceneInfoCollectionTest::road = nullptr;

TEST_F(SceneInfoCollectionTest, EncInUseAtTheCentreAndOneLogEntryPerCellEntered)
{
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.85, 10.6)));
    placeOwnShip(59.85, 10.7);
    run();
    EXPECT_EQ(status()->encInUse(), "VL300001");
    EXPECT_TRUE(status()->isEncUnderOwnshipOfficial());
    EXPECT_FALSE(status()->isScreenLatAbove85());
    EXPECT_EQ(status()->isBetterScaleAvailableInfo(), "");
    EXPECT_EQ(navigation()->areaName(), "Velmora Sound");
    EXPECT_EQ(encRecords(), std::vector<std::string>({"VL300001"}));

    run(); // staying in the cell writes nothing
    EXPECT_EQ(encRecords().size(), 1u);

    placeOwnShip(59.9, 10.75);
    run();
    EXPECT_EQ(navigation()->areaName(), "Tarnvik Harbour");
    placeOwnShip(59.85, 10.7);
    run();
    // One entry for the start in VL300001, one for VL400001 in the harbour and one for the return.
    // Coming back counts as entering again, and sorting puts the two equal names together.
    EXPECT_EQ(encRecords(), std::vector<std::string>({"VL300001", "VL300001", "VL400001"}));
}

TEST_F(SceneInfoCollectionTest, ClosedLogbookWritesOnceItOpens)
{
    placeOwnShip(59.9, 10.75);
    run(); // the cell is remembered from here on: leave it first
    placeOwnShip(59.85, 10.7);
    logbook->setOpen(false);
    road->app.logger->clear();
    run();
    EXPECT_TRUE(road->app.logger->contains("LogBook is closed"));
    logbook->setOpen(true);
    // The ship has not moved since the closed run, so a new entry here shows that the failed
    // attempt did not mark VL300001 as logged.
    run();
    EXPECT_EQ(encRecords(), std::vector<std::string>({"VL300001", "VL400001"}));
}

TEST_F(SceneInfoCollectionTest, NoEncAtTheCentreEmptiesTheEncTexts)
{
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.85, 10.6)));
    run();
    ASSERT_EQ(status()->encInUse(), "VL300001");
    // A text planted by hand proves that the next run clears it; one that was empty from the start
    // would prove nothing.
    status()->setSse25EncName("stale");
    QCoreApplication::processEvents();
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(50.0, 5.0)));
    run();
    EXPECT_EQ(status()->encInUse(), "");
    EXPECT_EQ(status()->sse25EncName(), "");
    EXPECT_EQ(status()->sse27EncName(), "");
    EXPECT_EQ(status()->isBetterScaleAvailableInfo(), "");
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.885, 10.7)));
}

// A logbook that holds a scene-information run in isOpen until the test lets it go, and counts
// the runs that asked.
class HeldLogbook : public platform::LogbookStandIn {
public:
    using LogbookStandIn::LogbookStandIn;
    // The call is counted before it blocks, so waitAsked can return while the run is still held
    // here. Waiting releases the mutex, which lets hold and asked in meanwhile.
    bool isOpen() const override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_asked;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held; });
        }
        return LogbookStandIn::isOpen();
    }
    void hold(bool held)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    bool waitAsked(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_asked >= count; });
    }
    int asked() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_asked = 0;
    bool m_held = false;
};

// A slow engine: ticks that come while a run is under way start no second run, and the next
// tick after it starts one again.
TEST_F(SceneInfoCollectionTest, TicksWhileBusyAreSkipped)
{
    auto held = std::make_shared<HeldLogbook>(dir.path() + "/held");
    App::GetInstance()->setLogBook(held);
    placeOwnShip(59.85, 10.7);
    held->hold(true);
    window->startSceneInfoCollection();
    // The next ticks test the busy case only if the first run is known to be inside isOpen.
    ASSERT_TRUE(held->waitAsked(1)) << "the run never reached the logbook";
    window->startSceneInfoCollection();
    window->startSceneInfoCollection();
    EXPECT_TRUE(window->isSceneInfoRunning());
    held->hold(false);
    window->waitForSceneInfo();
    // Runs started on the tick would have asked by now, or be asking.
    QThreadPool::globalInstance()->waitForDone(20000);
    EXPECT_EQ(held->asked(), 1) << "a tick while busy started a run";
    EXPECT_FALSE(window->isSceneInfoRunning());

    window->startSceneInfoCollection();
    window->waitForSceneInfo();
    EXPECT_EQ(held->asked(), 2);
    App::GetInstance()->setLogBook(logbook);
}

} // namespace
