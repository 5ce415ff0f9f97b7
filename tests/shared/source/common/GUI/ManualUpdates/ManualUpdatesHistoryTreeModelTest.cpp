/*
 * Tests the history tree of manual updates inside a started application: cells at the top, their
 * objects below, and the objects' slaves below those. Objects reach the tree in two ways: through
 * the store and an asynchronous refresh, or directly through setObjects(), which needs no waiting.
 * The application, the model and the store are shared by the whole suite, so the fixture empties
 * the store before and after each test and lets running refreshes end before the next one starts.
 * Model indexes are fetched again after each reload, because a rebuilt tree invalidates the old
 * ones.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QQmlContext>
#include <QSignalSpy>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeNode.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "StartedApplication.h"
#include "chart/ChartCellStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::ManualUpdatesHistoryTreeModel;
using velmora::ecs::gui::ManualUpdatesHistoryTreeNode;

namespace {

// The model's own roles follow directly after Qt::UserRole, which is 256.
constexpr int kName = 257;
constexpr int kMu = 258;
constexpr int kEditTime = 259;
constexpr int kShow = 260;

std::shared_ptr<IChartCell> cell(const QString& name)
{
    platform::ChartCellStandIn::Data data;
    data.name = name;
    data.dataset = name;
    data.south = 59.0;
    data.west = 10.0;
    data.north = 60.0;
    data.east = 11.0;
    data.compilationScale = 22000;
    return std::make_shared<platform::ChartCellStandIn>(data);
}

// The default operation 0 reads as an added manual update, while 5 marks a user chart object. The
// owner may be null, which the test of objects without a cell relies on.
MU::MasterObject object(const std::wstring& className, uint64_t operationTime, std::shared_ptr<IChartCell> owner,
                        int operation = 0)
{
    MU::MasterObject o;
    o.className = className;
    o.themeName = L"Buoys";
    o.operation = operation;
    o.operationTime = operationTime;
    o.cell = std::move(owner);
    o.visible = true;
    o.geometry.type = 1;
    o.geometry.points = {QGeoCoordinate(59.5, 10.5)};
    return o;
}

// The history as the started application's manual-update controller owns and publishes it,
// over the chart-engine stand-in's store.
class ManualUpdatesHistoryTreeModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application is started once for the suite, so anything a test changes in it stays
        // changed for the tests that follow.
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        QQmlContext* context = App::GetInstance()->GetRootContext();
        ASSERT_NE(context, nullptr);
        // The model is taken from the QML context, as the pages get it. The application owns it,
        // so the fixture keeps a plain pointer and never deletes it.
        history = qobject_cast<ManualUpdatesHistoryTreeModel*>(
            context->contextProperty("ManualUpdatesHistoryModel").value<QObject*>());
        ASSERT_NE(history, nullptr);
        // Checks the model's signals and indexes against the Qt model contract during the whole
        // test, and aborts at the first breach.
        tester = std::make_unique<QAbstractItemModelTester>(history, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // These two spies live as long as the test, so TearDown() can tell whether a refresh is
        // still running.
        allStarted = std::make_unique<QSignalSpy>(history, &ManualUpdatesHistoryTreeModel::refreshStart);
        allEnded = std::make_unique<QSignalSpy>(history, &ManualUpdatesHistoryTreeModel::refreshEnd);
        emptyStore();
        // Log counts in the tests are exact, so messages from the start-up and from earlier tests
        // have to go.
        app->logger->clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown() even after a fatal failure in SetUp(), when history may still
        // be null.
        if (history != nullptr) {
            // Every refresh of the test ends here, none in the next one.
            history->setFilter(QString());
            EXPECT_TRUE(ecs_test::waitUntil([this] { return allEnded->count() == allStarted->count(); }));
            // Comes after the wait, since a load landing later would fill the tree again.
            history->reset();
        }
        emptyStore();
    }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> store() { return app->sdk->sdkManager()->manualUpdateManager(); }
    // Manual updates have to be purged, because a plain delete keeps them in the store as deleted.
    // User chart objects have no such trace and are simply deleted.
    void emptyStore()
    {
        std::vector<MU::MasterObject> all;
        store()->getManualUpdates(all);
        for (const auto& o : all) {
            store()->purgeManualUpdate(o);
        }
        store()->getUserChartObjects(all);
        for (const auto& o : all) {
            store()->deleteUserChartObject(o);
        }
    }
    // Refreshes and waits for the end; its bounds.
    QList<QVariant> refreshed()
    {
        // The spy is in place before the refresh starts, so the end cannot be missed. On a timeout
        // the test is marked as failed and an empty list is returned, which also stops callers
        // that assert two bounds.
        QSignalSpy end(history, &ManualUpdatesHistoryTreeModel::refreshEnd);
        history->refresh();
        if (!ecs_test::waitUntil([&] { return end.count() > 0; })) {
            ADD_FAILURE() << "no end of the refresh";
            return {};
        }
        return end.takeFirst();
    }
    // The names of the rows under the parent, as shown.
    QStringList rows(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList names;
        for (int row = 0; row < history->rowCount(parent); ++row) {
            names << history->data(history->index(row, 0, parent), kName).toString();
        }
        return names;
    }
    // Lists the objects of all cells in tree order, without cell names or slaves.
    QStringList objectNames() const
    {
        QStringList names;
        for (int row = 0; row < history->rowCount(); ++row) {
            names << rows(history->index(row, 0));
        }
        return names;
    }
    // Looks the index up anew on each call, so it stays usable after a reload. On an empty tree
    // the inner index is invalid, which stands for the root, and the result is invalid as well.
    QModelIndex firstObject() const { return history->index(0, 0, history->index(0, 0)); }

    static ecs_test::StartedApplication* app;
    ManualUpdatesHistoryTreeModel* history = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> allStarted;
    std::unique_ptr<QSignalSpy> allEnded;
    std::shared_ptr<IChartCell> enc = cell("NO5F1234");
    // This dataset name marks the user chart, which the tree shows as "User objects".
    std::shared_ptr<IChartCell> userChart = cell("mariner_objects");
};

ecs_test::StartedApplication* ManualUpdatesHistoryTreeModelTest::app = nullptr;

TEST_F(ManualUpdatesHistoryTreeModelTest, TheRootInstallsTheHistoryForTheChartPickAndTheEditorForItsPoints)
{
    // The pointer from the QML context, the client for picks and the controller's own history must
    // all be one object; otherwise a pick on the chart would change a tree nobody sees.
    EXPECT_EQ(App::GetInstance()->GetGui()->manualUpdatePickClient(), history);
    EXPECT_EQ(App::GetInstance()->GetGui()->manualUpdateGeometryClient(),
              App::GetInstance()->GetGui()->m_manualUpdates->getManualUpdatesObjectEditorModel());
    EXPECT_EQ(App::GetInstance()->GetGui()->m_manualUpdates->getManualUpdatesHistoryTreeModel(), history);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, TheTimeFilterIncludesItsBoundsAndAnOpenEndShowsEverything)
{
    const uint64_t t1 = 1700000000000ull, t2 = 1700000100000ull, t3 = 1700000200000ull;
    store()->seedObjects({object(L"BOYLAT", t1, enc), object(L"BOYCAR", t2, enc), object(L"WRECKS", t3, enc)});
    const QList<QVariant> bounds = refreshed();
    ASSERT_EQ(bounds.size(), 2);
    EXPECT_EQ(bounds[0].toDateTime().toMSecsSinceEpoch(), qint64(t1));
    EXPECT_EQ(bounds[1].toDateTime().toMSecsSinceEpoch(), qint64(t3));
    EXPECT_EQ(objectNames().size(), 3);

    struct Case {
        qulonglong start, end;
        int shown;
    };
    // Both bounds are included: t1 to t2 shows two objects, and t2 to t2 shows one. A zero at
    // either end switches the filter off altogether, so 0 to t1 shows all three and not just the
    // first. From t3 + 1 on there is nothing left.
    for (const Case& c : {Case{t1, t2, 2}, Case{t2, t3, 2}, Case{t2, t2, 1}, Case{0, t1, 3}, Case{t3, 0, 3},
                          Case{t3 + 1, t3 + 5, 0}}) {
        // The filter works on the objects already loaded, so the tree can be read right after the
        // call.
        history->setTimeFilter(c.start, c.end);
        EXPECT_EQ(objectNames().size(), c.shown) << c.start << " " << c.end;
    }
}

TEST_F(ManualUpdatesHistoryTreeModelTest, TheTextFilterIsCaseSensitiveAndSetOnceRefreshesOnce)
{
    store()->seedObjects({object(L"Buoy", 1700000000000ull, enc), object(L"WRECKS", 1700000000000ull, enc)});
    refreshed();
    // Created after the first refresh, so these spies count just the refreshes that the filter
    // causes.
    QSignalSpy start(history, &ManualUpdatesHistoryTreeModel::refreshStart);
    QSignalSpy end(history, &ManualUpdatesHistoryTreeModel::refreshEnd);
    QSignalSpy changed(history, &ManualUpdatesHistoryTreeModel::filterChanged);
    history->setFilter("buoy");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == 1; }));
    EXPECT_TRUE(objectNames().isEmpty());
    // Setting the same text again neither announces a change nor starts a load, so both counts
    // stay at one.
    history->setFilter("buoy");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(start.count(), 1);

    // Matches inside the name: "oy" is found in "Buoy", while "buoy" above failed on its first
    // letter.
    history->setFilter("oy");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == 2; }));
    EXPECT_EQ(objectNames(), QStringList{"Buoy"});
    EXPECT_EQ(history->filter(), "oy");
}

TEST_F(ManualUpdatesHistoryTreeModelTest, WithNothingStoredTheBoundsAreNow)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QList<QVariant> bounds = refreshed();
    ASSERT_EQ(bounds.size(), 2);
    // One second of slack is allowed below the time taken before the refresh.
    EXPECT_GE(bounds[0].toDateTime(), before.addSecs(-1));
    EXPECT_EQ(bounds[0].toDateTime(), bounds[1].toDateTime());
    EXPECT_EQ(bounds[0].toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(history->rowCount(), 0);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, TheUserChartComesFirstUnderItsShownName)
{
    // Stored in an order that differs from the expected one: the user chart has to come first, and
    // the other cells follow by name.
    store()->seedObjects({object(L"WRECKS", 1700000000000ull, cell("ZZ000001")),
                          object(L"Note", 1700000000000ull, userChart, 5),
                          object(L"BOYLAT", 1700000000000ull, cell("AA000001"))});
    refreshed();
    EXPECT_EQ(rows(), (QStringList{"User objects", "AA000001", "ZZ000001"}));
    // The lookup goes by the cell's own name and not by the text shown, so "User objects" finds
    // nothing.
    EXPECT_EQ(history->getIndexByName("mariner_objects").row(), 0);
    EXPECT_FALSE(history->getIndexByName("User objects").isValid());
    EXPECT_EQ(history->getIndexByName("ZZ000001").row(), 2);
    EXPECT_TRUE(history->rootIsParent(history->index(0, 0)));
    EXPECT_FALSE(history->rootIsParent(firstObject()));
}

TEST_F(ManualUpdatesHistoryTreeModelTest, SlaveAndCellRowsRefuseTheObjectOperations)
{
    MU::MasterObject buoy = object(L"BOYLAT", 1700000000000ull, enc);
    buoy.slaves.resize(1);
    buoy.slaves[0].className = L"LIGHTS";
    store()->seedObjects({buoy});
    refreshed();
    const QModelIndex cellRow = history->index(0, 0);
    const QModelIndex slaveRow = history->index(0, 0, firstObject());
    ASSERT_EQ(history->data(slaveRow, kName).toString(), "LIGHTS");
    struct Row {
        QModelIndex index;
        int type;
    };
    // Node types are 0 for a cell, 1 for an object, 2 for a slave and -1 for an invalid index. All
    // but the object must refuse the operations and change nothing.
    for (const Row& row : {Row{cellRow, 0}, Row{slaveRow, 2}, Row{QModelIndex(), -1}}) {
        EXPECT_EQ(history->nodeType(row.index), row.type);
        // Rows that are not objects count as deleted, so a caller that checks this first offers no
        // operation on them.
        EXPECT_TRUE(history->getObjectDeleted(row.index));
        EXPECT_TRUE(history->getObjectNameByIndex(row.index).isEmpty());
        EXPECT_FALSE(history->editObject(row.index));
        EXPECT_FALSE(history->locateSceneToObject(row.index));
        EXPECT_FALSE(history->removeObject(row.index));
        EXPECT_FALSE(history->switchObjectVisibility(row.index));
        // An invalid index yields no value at all, while cell and slave rows answer with a plain
        // false.
        EXPECT_EQ(history->data(row.index, kMu), row.type == -1 ? QVariant() : QVariant(false));
        EXPECT_FALSE(history->data(row.index, kShow).isValid());
    }
    EXPECT_EQ(history->nodeType(firstObject()), 1);
    EXPECT_EQ(history->getObjectNameByIndex(firstObject()), "BOYLAT");
    EXPECT_FALSE(history->getObjectDeleted(firstObject()));
    EXPECT_EQ(history->data(cellRow, kEditTime).toString(), QString());
    EXPECT_FALSE(history->data(firstObject(), 999).isValid());
    EXPECT_EQ(history->columnCount(firstObject()), 1);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, OperationsReadAsTheirTexts)
{
    // POSIX zone strings count hours west of Greenwich as positive, so "CET-1" is one hour ahead
    // of UTC, with no summer time. 13:07:09 UTC must therefore read 14:07:09. tzset() makes the C
    // library take up the new value.
    qputenv("TZ", "CET-1");
    tzset();
    const uint64_t changedAt = uint64_t(QDateTime(QDate(2025, 11, 3), QTime(13, 7, 9), Qt::UTC).toMSecsSinceEpoch());
    struct Case {
        int operation;
        bool mu;
        QString time;
        bool deleted;
    };
    // Operations 2 and 4 share one text. 5 is a user chart object, so it is no manual update and
    // has no text; 7 still counts as a manual update but has no text either.
    const std::vector<Case> cases = {{0, true, "Added: 03.11.2025 14:07:09", false},
                                     {1, true, "Deleted: 03.11.2025 14:07:09", true},
                                     {2, true, "Changed: 03.11.2025 14:07:09", false},
                                     {4, true, "Changed: 03.11.2025 14:07:09", false},
                                     {5, false, "", false},
                                     {7, true, "", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(history->setObjects({object(L"WRECKS", changedAt, enc, c.operation)}));
        EXPECT_EQ(history->data(firstObject(), kMu).toBool(), c.mu) << c.operation;
        EXPECT_EQ(history->data(firstObject(), kEditTime).toString(), c.time) << c.operation;
        EXPECT_EQ(history->getObjectDeleted(firstObject()), c.deleted) << c.operation;
    }
    // The zone applies to the whole process, so it is removed again before other tests run.
    qunsetenv("TZ");
    tzset();
}

TEST_F(ManualUpdatesHistoryTreeModelTest, AResetEmptiesTheTreeAndAnOpenTimeFilterBringsItBack)
{
    ASSERT_TRUE(history->setObjects({object(L"WRECKS", 1700000000000ull, enc), object(L"Note", 1700000000000ull, userChart)}));
    EXPECT_EQ(history->rowCount(), 2);
    // Drops the rows but not the objects behind them, which is why the time filter below can
    // rebuild the tree without a load.
    history->reset();
    EXPECT_EQ(history->rowCount(), 0);
    history->setTimeFilter(0, 0);
    EXPECT_EQ(objectNames(), (QStringList{"Note", "WRECKS"}));
}

TEST_F(ManualUpdatesHistoryTreeModelTest, RowsAreInsertedAndRemovedOnlyAtTheirPositions)
{
    ASSERT_TRUE(history->setObjects({object(L"A", 1700000000000ull, enc), object(L"B", 1700000000000ull, enc)}));
    const QModelIndex cellRow = history->index(0, 0);
    ASSERT_EQ(history->rowCount(cellRow), 2);
    // Without a position there is nothing to remove, and position 2 is one past the last of the
    // two rows. Both calls leave the tree alone.
    EXPECT_FALSE(history->removeNode(cellRow));
    EXPECT_FALSE(history->removeNode(cellRow, 2));
    EXPECT_EQ(history->rowCount(cellRow), 2);

    auto* refused = new ManualUpdatesHistoryTreeNode(history->getNodeByIndex(cellRow));
    // Through the model, position 2 is refused with two children present, although -1 appends. The
    // refused node stays with the caller and is used again further down.
    EXPECT_FALSE(history->insertNode(refused, cellRow, 2));
    EXPECT_EQ(history->rowCount(cellRow), 2);
    // The node itself takes a position just past its last child.
    ManualUpdatesHistoryTreeNode* cellNode = history->getNodeByIndex(cellRow);
    auto* appended = new ManualUpdatesHistoryTreeNode(cellNode);
    EXPECT_TRUE(history->insertNode(appended, cellRow, -1));
    EXPECT_EQ(history->rowCount(cellRow), 3);
    EXPECT_EQ(appended->pos(), 2);
    EXPECT_EQ(history->getIndexByNode(appended), history->index(2, 0, cellRow));
    // A node that was given neither a cell nor an object has no type.
    EXPECT_EQ(history->nodeType(history->index(2, 0, cellRow)), -1);
    EXPECT_TRUE(history->removeNode(cellRow, 2));
    EXPECT_EQ(history->rowCount(cellRow), 2);

    ManualUpdatesHistoryTreeNode loose;
    auto* a = new ManualUpdatesHistoryTreeNode(&loose);
    auto* b = new ManualUpdatesHistoryTreeNode(&loose);
    EXPECT_TRUE(loose.insertNode(a, -1));
    EXPECT_TRUE(loose.insertNode(b, -1));
    // Here the position equals the number of children and is accepted, unlike in the model. With
    // three children, position 4 would leave a gap and is refused.
    EXPECT_TRUE(loose.insertNode(refused, 2));
    EXPECT_FALSE(loose.insertNode(new ManualUpdatesHistoryTreeNode(&loose), 4));
    EXPECT_EQ(loose.count(), 3);
    EXPECT_EQ(refused->pos(), 2);
    EXPECT_EQ(loose.childNode(3), nullptr);
    EXPECT_FALSE(loose.removeNode(3));
    EXPECT_TRUE(loose.removeNode(0));
    // Positions follow the current order, so removing the first child moves b from 1 to 0.
    EXPECT_EQ(b->pos(), 0);
    ManualUpdatesHistoryTreeNode alone;
    // A node without a parent reports position 0.
    EXPECT_EQ(alone.pos(), 0);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, ThereIsOneColumnOnly)
{
    ASSERT_TRUE(history->setObjects({object(L"A", 1700000000000ull, enc)}));
    EXPECT_EQ(history->rowCount(history->index(0, 0)), 1);
    EXPECT_FALSE(history->index(0, 1).isValid());
    EXPECT_EQ(history->columnCount(), 1);
    EXPECT_EQ(history->columnCount(firstObject()), 1);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, ADeletedManualUpdateComesBackAsDeletedAndAUserObjectGoes)
{
    store()->seedObjects({object(L"WRECKS", 1700000000000ull, enc), object(L"Note", 1700000000000ull, userChart)});
    refreshed();
    ASSERT_EQ(rows(), (QStringList{"User objects", "NO5F1234"}));
    const QModelIndex wreck = history->index(0, 0, history->getIndexByName("NO5F1234"));
    EXPECT_TRUE(history->removeObject(wreck));
    // The object's row goes at once, without a refresh, while its cell stays as an empty row.
    EXPECT_EQ(history->rowCount(history->getIndexByName("NO5F1234")), 0);
    const QModelIndex note = history->index(0, 0, history->getIndexByName("mariner_objects"));
    EXPECT_TRUE(history->removeObject(note));
    refreshed();
    // The reload tells the two kinds apart: the manual update returns marked as deleted, while the
    // user object is gone and its cell row with it.
    EXPECT_EQ(rows(), QStringList{"NO5F1234"});
    EXPECT_TRUE(history->data(firstObject(), kEditTime).toString().startsWith("Deleted: "));
    EXPECT_TRUE(history->getObjectDeleted(firstObject()));

    // When the store refuses, the call has to answer false, log once and keep the row, or the tree
    // would hide an object that is still stored.
    store()->failNext("deleteManualUpdate");
    EXPECT_FALSE(history->removeObject(firstObject()));
    EXPECT_EQ(app->logger->count("Failed to delete feature"), 1);
    EXPECT_EQ(history->rowCount(history->index(0, 0)), 1);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, AVisibilitySwitchReadsBackAfterTheRefresh)
{
    store()->seedObjects({object(L"WRECKS", 1700000000000ull, enc)});
    refreshed();
    ASSERT_TRUE(history->data(firstObject(), kShow).toBool());
    QSignalSpy end(history, &ManualUpdatesHistoryTreeModel::refreshEnd);
    QSignalSpy reseted(history, &ManualUpdatesHistoryTreeModel::modelReseted);
    // The switch starts a refresh by itself; the new state is read after that load has ended.
    EXPECT_TRUE(history->switchObjectVisibility(firstObject()));
    EXPECT_EQ(reseted.count(), 1);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == 1; }));
    EXPECT_FALSE(history->data(firstObject(), kShow).toBool());

    store()->failNext("setObjectVisibility");
    EXPECT_FALSE(history->switchObjectVisibility(firstObject()));
    EXPECT_EQ(app->logger->count("Failed set feature visibility"), 1);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, EditingHandsTheObjectToTheEditor)
{
    store()->seedObjects({object(L"WRECKS", 1700000000000ull, enc)});
    refreshed();
    auto* editor = App::GetInstance()->GetGui()->m_manualUpdates->getManualUpdatesObjectEditorModel();
    ASSERT_NE(editor, nullptr);
    QSignalSpy loaded(editor, &velmora::ecs::gui::ManualUpdatesObjectEditorModel::objectLoaded);
    EXPECT_TRUE(history->editObject(firstObject()));
    // The editor has the object as soon as editObject() returns, so no wait is needed.
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(editor->getGeoPoints().size(), 1);
    // The editor is shared by the suite too, and must not carry this object into another test.
    editor->clear();
}

TEST_F(ManualUpdatesHistoryTreeModelTest, LocatingCentresOnTheFirstPointAndStillAnswersFalse)
{
    MU::MasterObject wreck = object(L"WRECKS", 1700000000000ull, enc);
    wreck.geometry.points = {QGeoCoordinate(59.61, 10.72, 4.0), QGeoCoordinate(59.7, 10.8)};
    MU::MasterObject pointless = object(L"Note", 1700000000000ull, enc);
    pointless.geometry.points.clear();
    ASSERT_TRUE(history->setObjects({wreck, pointless}));
    ISDKScene* scene = App::GetInstance()->GetGui()->getScene("main", 0)->getSDKScene();
    ASSERT_NE(scene, nullptr);
    // A known centre, away from the objects, makes it visible whether the scene moves.
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.0, 10.0)));
    // Row 1 is the object without points: there is nothing to centre on, so the scene stays at
    // 59.0, 10.0.
    EXPECT_FALSE(history->locateSceneToObject(history->index(1, 0, history->index(0, 0))));
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 59.0, 1e-9);
    // The answer is false although the scene does move, so the centre has to be read back. It is
    // the first point, 59.61, 10.72, and not the second or a mean of the two.
    EXPECT_FALSE(history->locateSceneToObject(firstObject()));
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 59.61, 1e-6);
    EXPECT_NEAR(centre.longitude(), 10.72, 1e-6);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, PickingRunsTheChartSelectionState)
{
    auto* window = App::GetInstance()->GetGui()->getWindow(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(history->activateStatePickToObjectsFromChart());
    // The window is in state 13 while picking is active and must have left it after the
    // deactivation.
    EXPECT_EQ(window->getCurrentStateType(), 13);
    EXPECT_TRUE(history->deactivateStatePickToObjectsFromChart());
    EXPECT_NE(window->getCurrentStateType(), 13);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, AnObjectWithoutACellIsLeftOutAndTheRestShown)
{
    MU::MasterObject lost = object(L"LOSTOB", 1700000000000ull, nullptr);
    // The false result reports the object that was left out; the rest is shown all the same, and
    // the log names the missing one by its class.
    EXPECT_FALSE(history->setObjects({object(L"WRECKS", 1700000000000ull, enc), lost}));
    EXPECT_EQ(objectNames(), QStringList{"WRECKS"});
    EXPECT_EQ(app->logger->count("LOSTOB"), 1);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, ARefreshWithoutTheChartEngineStillEnds)
{
    ASSERT_TRUE(history->setObjects({object(L"WRECKS", 1700000000000ull, enc)}));
    auto engine = App::GetInstance()->getSDKManager();
    App::GetInstance()->setSdkManager({});
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QList<QVariant> bounds = refreshed();
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and the
    // shared application would stay without its engine.
    App::GetInstance()->setSdkManager(engine);
    ASSERT_EQ(bounds.size(), 2);
    EXPECT_GE(bounds[0].toDateTime(), before.addSecs(-1));
    EXPECT_EQ(bounds[0], bounds[1]);
    // The row set at the start is gone: a refresh that cannot load leaves an empty tree, not the
    // old one.
    EXPECT_EQ(history->rowCount(), 0);
}

TEST_F(ManualUpdatesHistoryTreeModelTest, OverlappingRefreshesEachEndAndTheLastLoadStands)
{
    store()->seedObjects({object(L"WRECKS", 1700000000000ull, enc)});
    QSignalSpy end(history, &ManualUpdatesHistoryTreeModel::refreshEnd);
    // No events are processed between these calls, so no result can reach the tree before all are
    // started.
    for (int i = 0; i < 5; ++i) {
        history->refresh();
    }
    // Seeding adds to the store, so it now holds both objects. Six ends are due, five from the
    // loop and one from the refresh below.
    store()->seedObjects({object(L"BOYLAT", 1700000000000ull, enc)});
    history->refresh();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return end.count() == 6; }));
    // Objects within a cell keep the order in which they were stored; they are not sorted by name
    // as the cells are.
    EXPECT_EQ(objectNames(), (QStringList{"WRECKS", "BOYLAT"}));
}

} // namespace
