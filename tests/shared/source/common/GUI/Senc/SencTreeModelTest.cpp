/*
 * Checks SencTreeModel, a tree with datasets at the top and their cells below, using hand-made
 * cells and the datasets of the running engine. A typical test hands datasets to setDatasets,
 * finds a row by name through row(), acts on it and reads the outcome by role name through
 * value(). The model is new for each test, but the application with its engine, main scene and
 * boundary layer is shared by the suite. Visibility and frames therefore outlive the model, and
 * the tests that switch them put them back before they end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QProcess>
#include <QSignalSpy>

#include <map>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Senc/treemodel.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISencManager.h"

using velmora::ecs::App;

namespace {

// Owned by the suite: SetUpTestSuite creates it and TearDownTestSuite deletes it. It is null
// outside that span, so senc() and fixtureDatasets() must not be called from static initialisers.
ecs_test::StartedApplication* g_sencTreeModelApp = nullptr;

// A cell that answers exactly the attributes it is given.
class TableCell : public IChartCell {
public:
    // Keyed by attribute id. An id left out makes getAttribute fail, which is how a test produces
    // a cell with nothing to tell.
    std::map<int, QVariant> attributes;
    // Kept apart from the status because getActuality writes the status even when it returns
    // false. A model that ignored the return value would then show the status text and be caught.
    bool actualityOk = true;
    int actuality = 1;

    // Identity, not name, decides equality: all these cells are called TB000001, so comparing
    // names would make two rows of one dataset look like the same cell.
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override { return other.get() == this; }
    bool getName(QString& name) const override
    {
        name = "TB000001";
        return true;
    }
    bool getDatasetName(QString& name) const override
    {
        name = "TABLE";
        return true;
    }
    bool getAttribute(int id, QVariant& value) const override
    {
        const auto it = attributes.find(id);
        if (it == attributes.end()) {
            // The caller's value stays untouched on this path; the false result is the only sign
            // that the attribute is absent.
            return false;
        }
        value = it->second;
        return true;
    }
    bool isOutOfDate(bool& outOfDate) const override
    {
        outOfDate = false;
        return true;
    }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    bool getActuality(int& status, int64_t) const override
    {
        status = actuality;
        return actualityOk;
    }
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return false; }
};

// A dataset with a fixed name and cell list. With readable set to false it plays a dataset whose
// cells cannot be read.
class TableDataSet : public IChartDataSet {
public:
    TableDataSet(QString name, std::vector<std::shared_ptr<IChartCell>> cells, bool readable = true)
        : m_name(std::move(name)), m_cells(std::move(cells)), m_readable(readable)
    {
    }
    bool getName(QString& name) const override
    {
        name = m_name;
        return true;
    }
    bool getCells(const std::vector<QGeoCoordinate>&, std::vector<std::shared_ptr<IChartCell>>& out) const override
    {
        // The cells are handed over even when the call then reports failure, so a model that
        // filled its rows without looking at the result would show children for an unreadable
        // dataset.
        out = m_cells;
        return m_readable;
    }

private:
    QString m_name;
    std::vector<std::shared_ptr<IChartCell>> m_cells;
    bool m_readable;
};

// Gives null when there is no main scene. SetUp asserts on that first, so the tests can use the
// result directly.
ISDKScene* mainScene()
{
    IScene* scene = App::GetInstance()->GetGui()->getScene("main", 0);
    return scene != nullptr ? scene->getSDKScene() : nullptr;
}

platform::CellBoundaryLayerStandIn* boundaryLayer()
{
    return dynamic_cast<platform::CellBoundaryLayerStandIn*>(mainScene()->getSceneLayer(10));
}

std::shared_ptr<ISencManager> senc() { return g_sencTreeModelApp->sdk->getSdkManager()->getSencManager(); }

// Asks the engine anew at each call and returns its own vector, so a test can append a dataset to
// the result without touching the engine's list.
std::vector<std::shared_ptr<IChartDataSet>> fixtureDatasets()
{
    std::vector<std::shared_ptr<IChartDataSet>> out;
    senc()->getDatasets(out);
    return out;
}

QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

// Runs a command-line tool as a filter: the input goes to its standard input and the trimmed
// standard output comes back. If the tool cannot start, the result is an empty string, which
// callers notice by counting the fields.
QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForStarted(30000);
    process.write(input);
    // Signals end of input. A tool that reads lines until its input ends would otherwise keep
    // waiting until the timeout below.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

class SencTreeModelTest : public ::testing::Test {
public:
    // The application is started once for the suite rather than per test, so whatever a test
    // changes in the engine or the scene is seen by the tests after it.
    static void SetUpTestSuite()
    {
        g_sencTreeModelApp = new ecs_test::StartedApplication;
        g_sencTreeModelApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_sencTreeModelApp;
        g_sencTreeModelApp = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(mainScene(), nullptr);
        ASSERT_NE(boundaryLayer(), nullptr);
        // Attached while the model is still empty, so the first setDatasets of the test is already
        // watched. In Fatal mode an inconsistency ends the run at the place where it occurs.
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Finds a row by name, since positions depend on the order of the datasets. Without a cell
    // name it returns the dataset's row, and when nothing matches it returns an invalid index. A
    // rebuild replaces the tree, so tests look the row up again after setDatasets instead of
    // keeping an old index.
    QModelIndex row(const QString& dataset, const QString& cell = QString()) const
    {
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex datasetIndex = model.index(i, 0);
            if (model.getNameByIndex(datasetIndex) != dataset) {
                continue;
            }
            if (cell.isEmpty()) {
                return datasetIndex;
            }
            for (int j = 0; j < model.rowCount(datasetIndex); ++j) {
                if (model.getNameByIndex(model.index(j, 0, datasetIndex)) == cell) {
                    return model.index(j, 0, datasetIndex);
                }
            }
        }
        return QModelIndex();
    }
    // Looks the id up by name, so the tests depend on the names used by the interface. An unknown
    // name gives -1, which is not among the ids 257 to 269.
    int role(const char* name) const { return model.roleNames().key(name, -1); }
    QVariant value(const QModelIndex& index, const char* name) const { return model.data(index, role(name)); }

    SencTreeModel model;
    // Declared after the model so that it is destroyed before it: members go in reverse order, and
    // the tester must not outlive what it observes.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The rule under test: no children give 0, children that agree give their common state, and
// children that differ give 2. So {1, 1} stays 1, while {1, 0, 1} becomes 2 although two of the
// three agree.
TEST_F(SencTreeModelTest, AggregationOfTheChildrensStates)
{
    struct Case {
        std::vector<int> children;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{{}, 0}, {{0, 0}, 0}, {{1, 1}, 1}, {{0, 1}, 2}, {{1, 0, 1}, 2}, {{0}, 0}}) {
        TreeNode parent(nullptr, nullptr);
        for (int state : c.children) {
            auto* child = new TreeNode(nullptr, nullptr);
            child->setShowState(state);
            // Position -1 appends, which keeps the children in the order of the table.
            parent.insertNode(child, -1);
        }
        EXPECT_EQ(SencTreeModel::aggregate(&parent, &TreeNode::showState), c.expected) << c.children.size();
    }
}

TEST_F(SencTreeModelTest, EveryRoleOfACellAndADatasetRow)
{
    auto full = std::make_shared<TableCell>();
    // Midnight in local time. Adding 86400000 ms, one day, to attribute 8 gives it a date of its
    // own, so lastUpdateRole must read 02.03.2025 while editionDateRole reads 01.03.2025.
    const qlonglong march = QDateTime(QDate(2025, 3, 1), QTime(0, 0)).toMSecsSinceEpoch();
    full->attributes = {{6, QVariant::fromValue<uint32_t>(4)},
                        {7, QVariant::fromValue<uint16_t>(3)},
                        {8, QVariant::fromValue<qulonglong>(march + 86400000)},
                        {9, QVariant::fromValue<qulonglong>(march)},
                        {33, 22000.0},
                        {53, "Approach"},
                        {55, true},
                        {60, march}};
    // Has no attributes, so it shows what each role answers when the cell has nothing to give:
    // mostly "n/d", but no value at all for scaleRole.
    auto bare = std::make_shared<TableCell>();
    model.setDatasets({std::make_shared<TableDataSet>("TABLE", std::vector<std::shared_ptr<IChartCell>>{full, bare})});
    const QModelIndex dataset = model.index(0, 0);
    const QModelIndex fullRow = model.index(0, 0, dataset);
    const QModelIndex bareRow = model.index(1, 0, dataset);
    // A valid second child shows that both cells became rows, so the indexes taken above can be
    // used.
    ASSERT_TRUE(bareRow.isValid());

    struct Case {
        const char* role;
        QVariant full, bare, dataset;
    };
    // An invalid QVariant and an empty string both turn into "", so the loop compares isValid() as
    // well as the text. That separates agencyRole, which is present but empty, from scaleRole of
    // the bare cell, which is absent.
    const QVariant none;
    for (const Case& c : std::vector<Case>{
             {"nameRole", "TB000001", "TB000001", "TABLE"},
             {"scaleRole", 22000.0, none, none},
             {"editionRole", 4u, "n/d", none},
             {"editionDateRole", "01.03.2025", "n/d", none},
             {"updateRole", 3, "n/d", none},
             {"lastUpdateRole", "02.03.2025", "n/d", none},
             {"officialRole", true, "n/d", none},
             {"infoRole", "Approach", "n/d", none},
             {"agencyRole", "", "", ""},
             {"certRole", "to 01.03.2025", "n/d", ""},
             {"coverRole", 1, 1, 1},
             {"showRole", 0, 0, 0},
             {"actualRole", "Up to date", "Up to date", none}}) {
        EXPECT_EQ(value(fullRow, c.role).toString(), c.full.toString()) << c.role;
        EXPECT_EQ(value(fullRow, c.role).isValid(), c.full.isValid()) << c.role;
        EXPECT_EQ(value(bareRow, c.role).toString(), c.bare.toString()) << c.role;
        EXPECT_EQ(value(bareRow, c.role).isValid(), c.bare.isValid()) << c.role;
        EXPECT_EQ(value(dataset, c.role).toString(), c.dataset.toString()) << c.role;
        EXPECT_EQ(value(dataset, c.role).isValid(), c.dataset.isValid()) << c.role;
    }
    // Outside the thirteen roles and for an invalid index: no value.
    EXPECT_FALSE(model.data(fullRow, Qt::DisplayRole).isValid());
    // One past the last role id, 269.
    EXPECT_FALSE(model.data(fullRow, 270).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), role("nameRole")).isValid());

    // Actuality is asked at every read.
    struct Actuality {
        bool ok;
        int status;
        QVariant text;
    };
    // Status 4 has no text and gives no value, whereas status 0 gives "n/d". In the last case the
    // call fails with status 1, and the answer must be "n/d" rather than "Up to date".
    for (const Actuality& a : std::vector<Actuality>{
             {true, 0, "n/d"}, {true, 1, "Up to date"}, {true, 2, "Outdated"}, {true, 3, "Withdraw"}, {true, 4, none},
             {false, 1, "n/d"}}) {
        // The model's row refers to this same cell object, so the change shows at the next read
        // without a rebuild.
        full->actualityOk = a.ok;
        full->actuality = a.status;
        EXPECT_EQ(value(fullRow, "actualRole").toString(), a.text.toString()) << a.status;
        EXPECT_EQ(value(fullRow, "actualRole").isValid(), a.text.isValid()) << a.status;
    }
}

// Guards against role ids that depend on how many models exist: a second instance, made while the
// fixture's model is alive, must again number its roles from 257, which is Qt::UserRole + 1, to
// 269.
TEST_F(SencTreeModelTest, ASecondModelAnswersItsOwnRoleIds)
{
    SencTreeModel second;
    EXPECT_EQ(second.roleNames(), model.roleNames());
    EXPECT_EQ(second.roleNames().value(257), "nameRole");
    EXPECT_EQ(second.roleNames().value(269), "actualRole");
    EXPECT_EQ(second.roles().size(), 13);
    second.setDatasets({std::make_shared<TableDataSet>("TABLE", std::vector<std::shared_ptr<IChartCell>>{})});
    EXPECT_EQ(second.data(second.index(0, 0), 257).toString(), "TABLE");
}

TEST_F(SencTreeModelTest, RebuildsFromTheEngineAndKeepsUnreadableDatasetsAsEmptyRows)
{
    model.setDatasets({});
    EXPECT_EQ(model.rowCount(), 0);

    // Attached after the first setDatasets, so the count below covers the one rebuild that
    // follows.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    auto datasets = fixtureDatasets();
    datasets.push_back(std::make_shared<TableDataSet>(
        "UNREADABLE", std::vector<std::shared_ptr<IChartCell>>{std::make_shared<TableCell>()}, false));
    model.setDatasets(datasets);
    // The whole rebuild is a single reset, however many datasets and cells it brings in.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), static_cast<int>(datasets.size()));
    EXPECT_EQ(model.rowCount(row("VL_SOUND")), 2);
    const QModelIndex unreadable = row("UNREADABLE");
    // The dataset holds one cell, but reading its cells fails, so the row stays and has no
    // children.
    EXPECT_EQ(model.rowCount(unreadable), 0);
    // Not an aggregate: no children would aggregate to 0, whereas a dataset row starts with cover
    // state 1.
    EXPECT_EQ(value(unreadable, "coverRole").toInt(), 1);
    EXPECT_EQ(value(unreadable, "showRole").toInt(), 0);
    // A rebuild after another replaces the whole tree.
    model.setDatasets(fixtureDatasets());
    EXPECT_FALSE(row("UNREADABLE").isValid());
    // Tells the two levels apart: true for a dataset's row, false for a cell's.
    EXPECT_TRUE(model.rootIsParent(row("VL_SOUND")));
    EXPECT_FALSE(model.rootIsParent(row("VL_SOUND", "VL300001")));
}

// In showRole, 0 means shown, 1 hidden and 2 a dataset whose cells differ. A switch on a cell
// recomputes its dataset's row, and a switch on a dataset's row reaches all its cells.
TEST_F(SencTreeModelTest, ShowingAndHidingCellsAggregatesTheDatasetRow)
{
    model.setDatasets(fixtureDatasets());
    const QModelIndex approach = row("VL_SOUND", "VL300001");
    ASSERT_TRUE(approach.isValid());
    model.setDatasetVisibility(approach, false);
    EXPECT_EQ(value(approach, "showRole").toInt(), 1);
    // One of the two cells is hidden and the other still shown, so the states differ and give 2.
    EXPECT_EQ(value(row("VL_SOUND"), "showRole").toInt(), 2);
    model.setDatasetVisibility(row("VL_SOUND"), false);
    EXPECT_EQ(value(row("VL_SOUND"), "showRole").toInt(), 1);
    EXPECT_EQ(value(row("VL_SOUND", "VL400001"), "showRole").toInt(), 1);
    // The engine keeps the switch: a rebuild reads it back.
    model.setDatasets(fixtureDatasets());
    EXPECT_EQ(value(row("VL_SOUND"), "showRole").toInt(), 1);
    // Also restores the shared engine; otherwise the following tests would start with hidden
    // cells.
    model.setDatasetVisibility(row("VL_SOUND"), true);
    EXPECT_EQ(value(row("VL_SOUND"), "showRole").toInt(), 0);
    EXPECT_EQ(value(row("VL_SOUND", "VL300001"), "showRole").toInt(), 0);
}

// In coverRole, 0 means the frame is drawn, 1 not drawn and 2 mixed.
TEST_F(SencTreeModelTest, FramesAreDrawnThroughTheBoundaryLayer)
{
    model.setDatasets(fixtureDatasets());
    const QModelIndex harbour = row("VL_SOUND", "VL400001");
    model.setDatasetFrameVisibility(harbour, true);
    EXPECT_EQ(value(harbour, "coverRole").toInt(), 0);
    EXPECT_EQ(value(row("VL_SOUND"), "coverRole").toInt(), 2);
    model.setDatasetFrameVisibility(row("VL_SOUND"), true);
    EXPECT_EQ(value(row("VL_SOUND"), "coverRole").toInt(), 0);
    // The harbour's frame was already on when the dataset was switched, and it still counts once:
    // two cells, two frames.
    EXPECT_EQ(boundaryLayer()->shownCount(), 2u);
    // A rebuild reads the cells' frames from the layer; the dataset row starts again at 1.
    model.setDatasets(fixtureDatasets());
    EXPECT_EQ(value(row("VL_SOUND", "VL300001"), "coverRole").toInt(), 0);
    // Both cells read 0, yet the dataset's row is not recomputed from them during a rebuild. The
    // show state behaves differently and is aggregated at that point.
    EXPECT_EQ(value(row("VL_SOUND"), "coverRole").toInt(), 1);

    // A layer that refuses leaves the states as they were.
    boundaryLayer()->setRefuse(true);
    model.setDatasetFrameVisibility(row("VL_SOUND"), false);
    EXPECT_EQ(value(row("VL_SOUND", "VL300001"), "coverRole").toInt(), 0);
    // The layer is shared, so the refusal has to be lifted again. The switch that follows then
    // succeeds and leaves no frame behind for later tests.
    boundaryLayer()->setRefuse(false);
    model.setDatasetFrameVisibility(row("VL_SOUND"), false);
    EXPECT_EQ(value(row("VL_SOUND", "VL300001"), "coverRole").toInt(), 1);
    EXPECT_EQ(boundaryLayer()->shownCount(), 0u);
}

// The expected centre comes from RhumbSolve, a command-line tool of GeographicLib, so the model's
// geodesy is checked against an independent calculation. The tool has to be on the search path.
TEST_F(SencTreeModelTest, GoToChartCentresOnHalfTheRhumbLineDiagonal)
{
    model.setDatasets(fixtureDatasets());
    ISDKScene* scene = mainScene();
    double scaleBefore = 0;
    // Kept for the last check: going to a chart moves the centre and must leave the scale alone.
    ASSERT_TRUE(scene->getScale(scaleBefore));
    // A dataset row does nothing.
    QGeoCoordinate before;
    ASSERT_TRUE(scene->getSceneCenter(before));
    model.goToChart(row("VL_SOUND"));
    QGeoCoordinate after;
    ASSERT_TRUE(scene->getSceneCenter(after));
    EXPECT_EQ(after, before);

    const QModelIndex approach = row("VL_SOUND", "VL300001");
    model.goToChart(approach);
    // The fixture's box of VL300001: 59.82 N 10.5 E to 59.96 N 10.9 E.
    const QStringList inverse = runTool("RhumbSolve", {"-i", "-p", "12"}, "59.82 10.5 59.96 10.9\n").split(' ', Qt::SkipEmptyParts);
    // The inverse problem answers with azimuth, distance in metres and area. Fewer fields mean
    // that the tool did not run or rejected the input.
    ASSERT_EQ(inverse.size(), 3);
    const double halfMetres = inverse[1].toDouble() / 2;
    // The direct problem starts at the south-west corner and follows the same azimuth for half the
    // distance. The azimuth is passed on as the text received, so no digits are lost.
    const QStringList direct = runTool("RhumbSolve", {"-p", "12"},
                                       QString("59.82 10.5 %1 %2\n").arg(inverse[0]).arg(halfMetres, 0, 'f', 6).toLatin1())
                                   .split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(direct.size(), 3);
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    // A difference of 1e-7 degrees of latitude is about one centimetre on the ground.
    EXPECT_NEAR(centre.latitude(), direct[0].toDouble(), 1e-7);
    EXPECT_NEAR(centre.longitude(), direct[1].toDouble(), 1e-7);
    double scaleAfter = 0;
    ASSERT_TRUE(scene->getScale(scaleAfter));
    EXPECT_DOUBLE_EQ(scaleAfter, scaleBefore);
}

TEST_F(SencTreeModelTest, PreinstalledDatasetsAreLockedAndLeftOutOfTheNames)
{
    model.setDatasets(fixtureDatasets());
    EXPECT_TRUE(model.lockedToModify("OVERVIEW"));
    // Locked names are matched with regard to case.
    EXPECT_FALSE(model.lockedToModify("overview"));
    EXPECT_TRUE(model.lockedToModify("mariner_objects.db3"));
    // OVERVIEW is a row of the tree too, but as a locked dataset it is left out of the list.
    EXPECT_EQ(model.datasetNames(), QStringList{"VL_SOUND"});
    EXPECT_TRUE(model.availableToModify(row("VL_SOUND", "VL300001")));
    EXPECT_FALSE(model.availableToModify(row("OVERVIEW")));
    // A cell follows its dataset: VL200001 cannot be modified because OVERVIEW is locked.
    EXPECT_FALSE(model.availableToModify(row("OVERVIEW", "VL200001")));
    EXPECT_FALSE(model.availableToModify(QModelIndex()));
    EXPECT_EQ(model.getNameByIndex(row("OVERVIEW", "VL200001")), "VL200001");
    EXPECT_EQ(model.getNameByIndex(QModelIndex()), "");
}

TEST_F(SencTreeModelTest, ARefusedDeletionKeepsItsRowAndStillReports)
{
    model.setDatasets(fixtureDatasets());
    QSignalSpy deleted(&model, &SencTreeModel::chartDeleted);
    const int rows = model.rowCount();
    model.deleteDataset(row("OVERVIEW"));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), "OVERVIEW");
    // The signal is emitted for a refusal as well, so a receiver has to look at the result and
    // cannot take the signal itself as success.
    EXPECT_NE(deleted.at(0).at(1).value<ChartInstallationResults>().result, 29);
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_TRUE(row("OVERVIEW").isValid());
    model.deleteDataset(QModelIndex());
    // An invalid index is ignored without a report, so the count stays at one.
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(SencTreeModelTest, InsertAndRemoveTouchOnlyTheChildList)
{
    model.setDatasets({std::make_shared<TableDataSet>("A", std::vector<std::shared_ptr<IChartCell>>{})});
    auto* late = new TreeNode(std::make_shared<TableDataSet>("B", std::vector<std::shared_ptr<IChartCell>>{}), nullptr);
    // With one row, position 1 is refused; appending is asked for with -1. The refused node is not
    // taken over, so the same pointer can be inserted next.
    EXPECT_FALSE(model.insertNode(late, QModelIndex(), 1));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.insertNode(late, QModelIndex(), -1));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.getNameByIndex(model.index(1, 0)), "B");
    EXPECT_EQ(model.getIndexByNode(late), model.index(1, 0));
    EXPECT_EQ(model.getNodeByIndex(model.index(1, 0)), late);
    EXPECT_FALSE(model.getIndexByNode(nullptr).isValid());
    auto* first = new TreeNode(std::make_shared<TableDataSet>("C", std::vector<std::shared_ptr<IChartCell>>{}), nullptr);
    // Position 0 puts the node in front, so the order is now C, A, B and late has moved from row 1
    // to row 2.
    EXPECT_TRUE(model.insertNode(first, QModelIndex(), 0));
    EXPECT_EQ(model.getNameByIndex(model.index(0, 0)), "C");

    // With three rows the valid ones are 0 to 2, so these values lie just below, just above and
    // far above the range.
    for (int row : {-1, 3, 100}) {
        EXPECT_FALSE(model.removeNode(QModelIndex(), row)) << row;
        EXPECT_EQ(model.getNodeByRow(row), nullptr) << row;
    }
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.getNodeByRow(2), late);
    EXPECT_TRUE(model.removeNode(QModelIndex(), 2));
    EXPECT_EQ(model.rowCount(), 2);
    // Called without arguments, it removes nothing.
    EXPECT_FALSE(model.removeNode());
    EXPECT_EQ(model.rowCount(), 2);

    TreeNode lone(nullptr, nullptr);
    EXPECT_EQ(lone.pos(), 0);
    EXPECT_EQ(lone.childNode(0), nullptr);
    auto* orphan = new TreeNode(nullptr, nullptr);
    // A node without children refuses position 1 but accepts 0. Insertion is also what sets the
    // parent, since orphan was built without one.
    EXPECT_FALSE(lone.insertNode(orphan, 1));
    EXPECT_TRUE(lone.insertNode(orphan, 0));
    EXPECT_EQ(orphan->parentNode(), &lone);
    EXPECT_EQ(orphan->pos(), 0);
    EXPECT_FALSE(lone.removeNode(1));
    EXPECT_TRUE(lone.removeNode(0));
    EXPECT_EQ(lone.count(), 0);
}

} // namespace
