#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppModules.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "TestUtils.h"
#include "chart/ChartCellStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

using velmora::ecs::gui::ManualUpdatesHistoryTreeModel;

namespace {

std::shared_ptr<IChartCell> historyCell(const QString& name)
{
    platform::ChartCellStandIn::Data data;
    data.name = name;
    data.dataset = name;
    return std::make_shared<platform::ChartCellStandIn>(data);
}

MU::MasterObject userObject(int i)
{
    MU::MasterObject o;
    o.className = L"Note";
    o.themeName = L"Mariners Objects";
    o.geometry.type = 1;
    // Each step of i moves the point 0.0001 degrees north, so no two objects share a position.
    o.geometry.points = {QGeoCoordinate(59.8 + i * 1e-4, 10.6)};
    return o;
}

// The history's loads on the pool beside what the GUI thread does to the tree and what other
// threads store; run under both sanitizers.
class ManualUpdatesHistoryConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { velmora::logger::LOG::setLogger(logger); }
    void TearDown() override { velmora::logger::LOG::setLogger({}); }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> store() { return modules.sdk->sdkManager()->manualUpdateManager(); }
    void seed(int count)
    {
        std::vector<MU::MasterObject> objects;
        for (int i = 0; i < count; ++i) {
            MU::MasterObject o = userObject(i);
            o.className = L"WRECKS";
            o.operation = 0;
            o.operationTime = 1700000000000ull + static_cast<uint64_t>(i);
            // Spreads the objects over seven cells, NO5F0 to NO5F6; with 300 objects the first six
            // get 43 each and the last 42.
            o.cell = historyCell(QString("NO5F%1").arg(i % 7));
            o.slaves.resize(1);
            o.slaves[0].className = L"LIGHTS";
            objects.push_back(o);
        }
        store()->seedObjects(objects);
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
};

TEST_F(ManualUpdatesHistoryConcurrencyTest, RefreshesOverlappingRowOperationsAndDeletesAllEnd)
{
    seed(300);
    ManualUpdatesHistoryTreeModel history;
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy end(&history, &ManualUpdatesHistoryTreeModel::refreshEnd);
    int started = 0;
    for (int round = 0; round < 15; ++round) {
        history.refresh();
        ++started;
        QCoreApplication::processEvents();
        // The tree is still empty until a first load has landed, so the row operations are skipped
        // in such rounds.
        if (history.rowCount() > 0) {
            const QModelIndex cell = history.index(0, 0);
            if (history.rowCount(cell) > 0) {
                history.removeObject(history.index(0, 0, cell));
            }
            // This takes only the cell's row out of the tree, while removeObject() above also
            // marks the object as deleted in the store. Neither lowers the number of stored
            // objects.
            history.removeNode(QModelIndex(), 0);
        }
        // Seeded times are one millisecond apart, so this window covers objects 100 to 200, 101 of
        // the 300 at most.
        history.setTimeFilter(1700000000100ull, 1700000000200ull);
    }
    // The loads above may all have landed before the last filter; one more after it is the last.
    history.refresh();
    ++started;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == started; }));
    // After the last load the tree shows every stored object, the deleted ones as deleted.
    int objects = 0;
    for (int row = 0; row < history.rowCount(); ++row) {
        // Counts the rows directly under the cells; the slave of each object lies one level deeper
        // and is not included.
        objects += history.rowCount(history.index(row, 0));
    }
    EXPECT_EQ(objects, 300);
}

TEST_F(ManualUpdatesHistoryConcurrencyTest, TheModelGoingDuringARefreshWaitsForItsLoad)
{
    // Many objects make it likely that a load is still running when the model is destroyed.
    seed(2000);
    for (int round = 0; round < 10; ++round) {
        auto history = std::make_unique<ManualUpdatesHistoryTreeModel>();
        history->refresh();
        history->refresh();
        history.reset();
        // The load's hand-over to the model that went is dropped.
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

TEST_F(ManualUpdatesHistoryConcurrencyTest, TheControllerGoingDuringARefreshTakesItsHistoryCleanly)
{
    seed(2000);
    for (int round = 0; round < 5; ++round) {
        auto controller = std::make_unique<velmora::ecs::gui::ManualUpdates>();
        ASSERT_NE(controller->getManualUpdatesHistoryTreeModel(), nullptr);
        // The history belongs to the controller, so destroying the controller must also wait for
        // this load.
        controller->getManualUpdatesHistoryTreeModel()->refresh();
        controller.reset();
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

TEST_F(ManualUpdatesHistoryConcurrencyTest, RefreshesNextToSavesInTheStoreSeeEverySaveInTheEnd)
{
    ManualUpdatesHistoryTreeModel history;
    QSignalSpy end(&history, &ManualUpdatesHistoryTreeModel::refreshEnd);
    std::atomic<bool> saving{true};
    std::thread saver([this, &saving] {
        for (int i = 0; i < 150; ++i) {
            store()->createUserChartObject(userObject(i));
        }
        saving = false;
    });
    int started = 0;
    // At least three refreshes run even if the saver finishes at once.
    while (saving.load() || started < 3) {
        history.refresh();
        ++started;
        // Waiting for each end keeps the loads from piling up while the saver is at work.
        ecs_test::waitUntil([&] { return end.count() == started; }, 30000);
    }
    // The join comes before the last refresh, so that load starts after all 150 saves and has to
    // show them all.
    saver.join();
    history.refresh();
    ++started;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == started; }));
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.rowCount(history.index(0, 0)), 150);
    EXPECT_EQ(history.data(history.index(0, 0), 257).toString(), "User objects");
}

} // namespace
