/*
 * Checks the update history of a cell: one model lists its updates, and a second one lists the
 * objects that the chosen update touched. prepareDatasetUpdateHistory fills the list, showUpdate
 * passes one row on to the records, btnShowClicked displays that update on the main scene, and
 * close takes it off again. Both models belong to the running application and are shared by the
 * tests, so TearDown closes them and SetUp empties the call log in which the tests look up the
 * engine calls. The rejecting test comes last because it changes the engine's cell for good.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Senc/DatasetUpdateRecordsModel.h"
#include "GUI/Senc/SencUpdateListModel.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Senc/treemodel.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "render/GeoPicture.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::DatasetUpdateRecordsModel;
using velmora::ecs::gui::SencUpdateListModel;

namespace {

// The static helpers of the fixture reach the engine through this pointer, so they work only
// between SetUpTestSuite and TearDownTestSuite.
ecs_test::StartedApplication* g_sencUpdateHistoryApp = nullptr;

// A cell whose history cannot be read.
class UnreadableCell : public IChartCell {
public:
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override { return other.get() == this; }
    bool getName(QString& name) const override
    {
        name = "XX000001";
        return true;
    }
    bool getDatasetName(QString& name) const override
    {
        name = "XX";
        return true;
    }
    // Without any attribute the list has no issue date to read, which the test sees as 0.
    bool getAttribute(int, QVariant&) const override { return false; }
    bool isOutOfDate(bool& outOfDate) const override
    {
        outOfDate = false;
        return true;
    }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    bool getActuality(int& status, int64_t) const override
    {
        status = 1;
        return true;
    }
    // Fails without touching the vector, so the list has no updates to show and still has to
    // finish what it began.
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return false; }
};

class SencUpdateHistoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_sencUpdateHistoryApp = new ecs_test::StartedApplication;
        g_sencUpdateHistoryApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_sencUpdateHistoryApp;
        g_sencUpdateHistoryApp = nullptr;
    }
    // The log is cleared last, after the lookups above, so the counts in a test cover its own
    // calls only.
    void SetUp() override
    {
        ASSERT_NE(list(), nullptr);
        ASSERT_NE(records(), nullptr);
        ASSERT_TRUE(harbour());
        g_sencUpdateHistoryApp->sdk->callLog()->clear();
    }
    // Runs after a failed assertion too, so an update left on the scene or a filled list does not
    // reach the next test.
    void TearDown() override
    {
        records()->close();
        list()->close();
    }

    static velmora::ecs::gui::SencWidgetModel* centre() { return App::GetInstance()->GetGui()->m_sencWidgetModel; }
    static SencUpdateListModel* list() { return centre()->GetSencUpdateListModel(); }
    // The records model is obtained from the list, which is how showUpdate on the list can fill
    // it.
    static DatasetUpdateRecordsModel* records() { return list()->getUpdateRecordsModel(); }
    static platform::SencManagerStandIn& senc() { return *g_sencUpdateHistoryApp->sdk->sdkManager()->sencManager(); }
    // Entries are matched by their beginning, so a name without arguments finds all its calls.
    // "SencManager::hideCells" does not pick up "SencManager::hideCellUpdate", since the two
    // differ after "hideCell".
    static std::vector<std::string> calls(const std::string& prefix)
    {
        return g_sencUpdateHistoryApp->sdk->callLog()->entriesStartingWith(prefix);
    }
    static ISDKScene* mainScene()
    {
        IScene* scene = App::GetInstance()->GetGui()->getScene("main", 0);
        return scene != nullptr ? scene->getSDKScene() : nullptr;
    }
    // The fixture's cell with five updates.
    static std::shared_ptr<IChartCell> harbour()
    {
        // Searches the engine at each call instead of keeping the cell, so a test that asks again
        // after a change sees the current state. If no cell has that name, the result is null,
        // which SetUp turns into a failure.
        std::vector<std::shared_ptr<IChartDataSet>> datasets;
        senc().getDatasets(datasets);
        for (const auto& dataset : datasets) {
            std::vector<std::shared_ptr<IChartCell>> cells;
            dataset->getCells({}, cells);
            for (const auto& cell : cells) {
                QString name;
                if (cell->getName(name) && name == "VL400001") {
                    return cell;
                }
            }
        }
        return {};
    }
    // Reads a column 0 value by role name. A name the model does not know gives key 0, which is
    // Qt::DisplayRole, and the list answers that role with no value.
    static QVariant value(QAbstractItemModel* model, int row, const QByteArray& role)
    {
        return model->data(model->index(row, 0), model->roleNames().key(role));
    }
};

TEST_F(SencUpdateHistoryTest, RowsOfTheHistoryAndOfAnUpdatesObjects)
{
    QAbstractItemModelTester listTester(list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester recordsTester(records(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list()->prepareDatasetUpdateHistory(harbour());
    ASSERT_EQ(list()->rowCount(), 5);
    EXPECT_EQ(list()->columnCount(), 7);
    EXPECT_EQ(list()->cellName(), "VL400001");
    // The issue date is held in milliseconds since the epoch, for midnight UTC on 1 March 2024.
    EXPECT_EQ(list()->cellIssueDate(), static_cast<quint64>(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()));
    EXPECT_EQ(value(list(), 0, "updateRole").toString(), "1");
    EXPECT_EQ(value(list(), 0, "editionRole").toString(), "1");
    // The date is stored in UTC but shown in local time. West of Greenwich, midnight UTC on 2
    // April still reads as 01.04.2024, so the expected text goes through the same conversion.
    EXPECT_EQ(value(list(), 0, "lastUpdateRole").toString(),
              QDateTime(QDate(2024, 4, 2), QTime(0, 0), Qt::UTC).toLocalTime().toString("dd.MM.yyyy"));
    EXPECT_EQ(value(list(), 0, "infoRole").toString(), "Harbour light inserted");
    EXPECT_FALSE(value(list(), 0, "canceledRole").toBool());
    EXPECT_TRUE(value(list(), 4, "canceledRole").toBool());
    // Cancelled and rejected are separate flags: the fifth update is cancelled without having been
    // rejected.
    EXPECT_FALSE(value(list(), 4, "rejectRole").toBool());
    EXPECT_FALSE(list()->data(list()->index(0, 0), Qt::DisplayRole).isValid());

    // Pairs a row of the list with the operations of its objects, in order. Row 1 touches two
    // objects, and row 4 has an operation the model has no text for, so it must fall back to
    // "Unknown operation".
    const std::vector<std::pair<unsigned, QStringList>> cases{
        {0, {"Installed"}}, {1, {"Deleted", "Without changes"}}, {2, {"Modified"}}, {3, {"Moved"}},
        {4, {"Unknown operation"}}};
    for (const auto& [row, operations] : cases) {
        // Replaces the records of the previous row. If they piled up, the second case would show
        // three operations instead of two.
        list()->showUpdate(row);
        QStringList shown;
        for (int i = 0; i < records()->rowCount(); ++i) {
            shown << value(records(), i, "operationRole").toString();
            // Rows count from 0 and updates from 1, so row 3 stands for update 4.
            EXPECT_EQ(value(records(), i, "updateNumberRole").toString(), QString::number(row + 1));
        }
        EXPECT_EQ(shown, operations) << row;
    }
    EXPECT_EQ(records()->columnCount(), 6);
    list()->showUpdate(0);
    EXPECT_EQ(value(records(), 0, "objectNameRole").toString(), "Tarnvik harbour light");
    // A row beyond the list leaves the records alone.
    list()->showUpdate(5);
    // The valid rows are 0 to 4. Row 5 is ignored, and the single object of update 1 stays in
    // place.
    EXPECT_EQ(records()->rowCount(), 1);
}

TEST_F(SencUpdateHistoryTest, ShowOnChartWithOneUpdateAndCloseRestoresTheCell)
{
    QAbstractItemModelTester recordsTester(records(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list()->prepareDatasetUpdateHistory(harbour());
    list()->showUpdate(3);
    // Attached before showing, so it should record two changes: on when the update is shown and
    // off when it is closed.
    QSignalSpy highlighted(records(), &DatasetUpdateRecordsModel::isHighlightedChanged);
    records()->btnShowClicked();
    // Both numbers are 4, the number of the update in row 3, so the range covers that one update.
    EXPECT_EQ(calls("SencManager::showCellUpdate"), std::vector<std::string>{"SencManager::showCellUpdate(main,4,4)"});
    EXPECT_EQ(calls("SencManager::hideCells").size(), 1u);
    EXPECT_TRUE(records()->isHighlighted());
    // The cell itself is hidden while its update is displayed, and close has to bring it back.
    EXPECT_FALSE(harbour()->isVisible());
    platform::SencManagerStandIn::ShownUpdate shown;
    ASSERT_TRUE(senc().shownUpdate("main", shown));
    EXPECT_EQ(shown.cell, "VL400001");
    // The main scene marks the moved buoy.
    platform::GeoPicture picture;
    senc().pictureForScene(mainScene(), picture);
    ASSERT_EQ(picture.marks.size(), 1u);
    EXPECT_NEAR(picture.marks[0].position.latitude(), 59.9030, 1e-9);

    // Centring on the moved buoy.
    records()->centre(0);
    QGeoCoordinate at;
    ASSERT_TRUE(mainScene()->getSceneCenter(at));
    // The record's position is the same point as the mark in the picture.
    EXPECT_NEAR(at.latitude(), 59.9030, 1e-9);
    EXPECT_NEAR(at.longitude(), 10.7710, 1e-9);

    records()->close();
    // Closing undoes both steps of showing: the update leaves the scene and the hidden cell
    // returns.
    EXPECT_EQ(calls("SencManager::hideCellUpdate").size(), 1u);
    EXPECT_EQ(calls("SencManager::showCells").size(), 1u);
    EXPECT_FALSE(senc().shownUpdate("main", shown));
    platform::GeoPicture after;
    senc().pictureForScene(mainScene(), after);
    EXPECT_TRUE(after.marks.empty());
    EXPECT_TRUE(harbour()->isVisible());
    EXPECT_FALSE(records()->isHighlighted());
    // One change to true and one to false; a repeated signal with an unchanged value would raise
    // the count.
    EXPECT_EQ(highlighted.count(), 2);
    EXPECT_EQ(records()->rowCount(), 0);
}

TEST_F(SencUpdateHistoryTest, CloseWithoutShowingStillRestoresAndAnEmptyModelShowsNothing)
{
    // No update has been chosen yet, so there is nothing to display and the engine is not called.
    records()->btnShowClicked();
    EXPECT_TRUE(calls("SencManager::showCellUpdate").empty());
    EXPECT_FALSE(records()->isHighlighted());

    list()->prepareDatasetUpdateHistory(harbour());
    list()->showUpdate(0);
    records()->close();
    // The restoring calls do not depend on isHighlighted: they are made although btnShowClicked
    // was never called for this update.
    EXPECT_EQ(calls("SencManager::hideCellUpdate").size(), 1u);
    EXPECT_EQ(calls("SencManager::showCells").size(), 1u);
}

TEST_F(SencUpdateHistoryTest, UnreadableHistoryLeavesAFinishedReset)
{
    QAbstractItemModelTester listTester(list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both signals are counted because they have to come in pairs. If the failed read left the
    // reset open, attached views would keep waiting for its end.
    QSignalSpy begun(list(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy ended(list(), &QAbstractItemModel::modelReset);
    list()->prepareDatasetUpdateHistory(std::make_shared<UnreadableCell>());
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(list()->cellIssueDate(), 0u);
    // The list is empty, so even row 0 is out of range.
    EXPECT_FALSE(list()->reject(0));
}

TEST_F(SencUpdateHistoryTest, FrameAndCentreOnTheCell)
{
    QAbstractItemModelTester listTester(list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list()->prepareDatasetUpdateHistory(harbour());
    QSignalSpy changed(list(), &QAbstractItemModel::dataChanged);
    list()->changeDatasetCover(true);
    ASSERT_EQ(changed.count(), 1);
    // The frame belongs to the cell rather than to one update, and the model announces the change
    // on row 0 alone, with CoverRole as the only role.
    EXPECT_EQ(changed[0][0].toModelIndex(), list()->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), list()->index(0, 0));
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{SencUpdateListModel::CoverRole});
    EXPECT_TRUE(value(list(), 0, "coverRole").toBool());
    list()->changeDatasetCover(false);
    EXPECT_FALSE(value(list(), 0, "coverRole").toBool());

    // The same point as the charts collection's own centring on that cell.
    SencTreeModel* tree = centre()->GetSencTreeModel();
    QModelIndex cellRow;
    // The outer loop stops once the cell is found. Rows are searched by name because the order of
    // the datasets is not fixed here.
    for (int i = 0; i < tree->rowCount() && !cellRow.isValid(); ++i) {
        const QModelIndex dataset = tree->index(i, 0);
        for (int j = 0; j < tree->rowCount(dataset); ++j) {
            if (tree->getNameByIndex(tree->index(j, 0, dataset)) == "VL400001") {
                cellRow = tree->index(j, 0, dataset);
            }
        }
    }
    ASSERT_TRUE(cellRow.isValid());
    tree->goToChart(cellRow);
    QGeoCoordinate expected;
    ASSERT_TRUE(mainScene()->getSceneCenter(expected));
    // Moves the scene away first. Otherwise the centre would already be at the expected point and
    // a centreByCell that did nothing would pass.
    mainScene()->setSceneCenter(QGeoCoordinate(59.7, 10.3));
    list()->centreByCell();
    QGeoCoordinate at;
    ASSERT_TRUE(mainScene()->getSceneCenter(at));
    EXPECT_NEAR(at.latitude(), expected.latitude(), 1e-9);
    EXPECT_NEAR(at.longitude(), expected.longitude(), 1e-9);
}

// Last: it changes the fixture's cell for the rest of the run.
TEST_F(SencUpdateHistoryTest, RejectingAnUpdateRejectsTheLaterOnesAndIsLogged)
{
    // Declared before the logbook, so the directory is removed after this function has let go of
    // the logbook stored in it.
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.path() + "/logbook");
    App::GetInstance()->setLogBook(logbook);
    list()->prepareDatasetUpdateHistory(harbour());
    // One row before the first and one past the last of the five.
    for (int row : {-1, 5}) {
        EXPECT_FALSE(list()->reject(row));
    }
    // The range is checked before the engine is asked, so no call is logged.
    EXPECT_TRUE(calls("SencManager::rejectUpdate").empty());

    // A refused logbook record does not undo an accepted rejection.
    logbook->failNext(platform::LogbookStandIn::Operation::InsertEncInstall);
    // Row 3 is update 4. Rejecting it takes update 5 with it, which leaves the cell at update 3,
    // as attribute 7 confirms.
    EXPECT_TRUE(list()->reject(3));
    QVariant number;
    ASSERT_TRUE(harbour()->getAttribute(7, number));
    EXPECT_EQ(number.toUInt(), 3u);

    // Fills the list again from the engine, so the flags checked below are those the engine keeps
    // and not leftovers of the earlier call.
    list()->prepareDatasetUpdateHistory(harbour());
    EXPECT_TRUE(value(list(), 3, "rejectRole").toBool());
    EXPECT_FALSE(value(list(), 2, "rejectRole").toBool());
    EXPECT_TRUE(list()->reject(2));
    ASSERT_TRUE(harbour()->getAttribute(7, number));
    EXPECT_EQ(number.toUInt(), 2u);

    std::vector<LogRecordEncInstall> written;
    uint64_t count = 0;
    EXPECT_TRUE(logbook->selectEncInstall(0, UINT64_MAX, 1, 1, written, count));
    // Detached before the assertions that follow, so a failure there does not leave the
    // application with a logbook whose directory is gone.
    App::GetInstance()->setLogBook({});
    // Two rejections were accepted, but the record of the first was made to fail, so only the
    // second is stored.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].action, 7);
    const QJsonArray lines =
        QJsonDocument::fromJson(QByteArray::fromStdString(written[0].text)).object().value("results").toArray();
    // The record of reject(2) names updates 3, 4 and 5, including 4 and 5, which the first call
    // had already rejected.
    EXPECT_EQ(lines, (QJsonArray{"Dataset VL_SOUND Cell VL400001 Update 3 rejected",
                                 "Dataset VL_SOUND Cell VL400001 Update 4 rejected",
                                 "Dataset VL_SOUND Cell VL400001 Update 5 rejected"}));
    // The charts collection was read again: its row shows the update number fallen back.
    SencTreeModel* tree = centre()->GetSencTreeModel();
    // Without this flag the test would pass if the cell had vanished from the tree, since the
    // check inside the loop would never run.
    bool found = false;
    for (int i = 0; i < tree->rowCount(); ++i) {
        const QModelIndex dataset = tree->index(i, 0);
        for (int j = 0; j < tree->rowCount(dataset); ++j) {
            const QModelIndex row = tree->index(j, 0, dataset);
            if (tree->getNameByIndex(row) == "VL400001") {
                found = true;
                // Rejecting from update 3 onwards leaves 2 as the last one in force.
                EXPECT_EQ(tree->data(row, tree->roleNames().key("updateRole")).toString(), "2");
            }
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
