#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <map>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesEncsModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "ManualTimeSource.h"
#include "StartedApplication.h"
#include "TestMedia.h"
#include "chart/ChartFixture.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"

using velmora::ecs::App;
using velmora::ecs::gui::RoutesEncsModel;
using EncsRoles = RoutesEncsModel::Roles;
using CellSP = std::shared_ptr<IChartCell>;
using Groups = std::vector<std::vector<CellSP>>;

namespace {

// A cell whose attributes the test chooses; an attribute not set is not available.
class FakeCell : public IChartCell {
public:
    // The actuality is a raw status: the default 1 is shown as "Up to date" in the export test, 7
    // has no text there, and a negative value makes getActuality report failure.
    FakeCell(QString name, QString dataset, std::map<int, QVariant> attributes, int actuality = 1)
        : m_name(std::move(name)), m_dataset(std::move(dataset)), m_attributes(std::move(attributes)),
          m_actuality(actuality)
    {
    }
    // Identity is name plus dataset; attributes and actuality do not count. Two separately built
    // cells such as b and bAgain in the duplicates test are therefore equal. A null pointer or a
    // cell of another class makes the cast yield null and the answer false.
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override
    {
        const auto* cell = dynamic_cast<const FakeCell*>(other.get());
        return cell != nullptr && cell->m_name == m_name && cell->m_dataset == m_dataset;
    }
    // The comma expression fills the out parameter first and then yields true as the result; the
    // other one-line getters work the same way.
    bool getName(QString& name) const override { return (name = m_name), true; }
    bool getDatasetName(QString& name) const override { return (name = m_dataset), true; }
    // A missing attribute returns false and leaves value untouched, so erasing a key from the map
    // is how a test makes an attribute unavailable.
    bool getAttribute(int id, QVariant& value) const override
    {
        const auto it = m_attributes.find(id);
        if (it == m_attributes.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool isOutOfDate(bool& outOfDate) const override { return (outOfDate = false), true; }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    // The status is written even when the call reports failure, so a caller has to look at the
    // return value and not at the status alone.
    bool getActuality(int& status, int64_t) const override { return (status = m_actuality), m_actuality >= 0; }
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return false; }

private:
    QString m_name, m_dataset;
    std::map<int, QVariant> m_attributes;
    int m_actuality;
};

// Noon local time keeps the moment well away from midnight, so formatting it back in local time
// gives the same calendar day.
qint64 dayMs(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch(); }
// findCharts takes seconds while the date attributes of a cell hold milliseconds, hence the two
// helpers.
uint64_t daySecs(int year, int month, int day) { return static_cast<uint64_t>(dayMs(year, month, day) / 1000); }

// Enough attributes for a cell to reach the CSV file; tests copy the map and erase or overwrite
// single entries. The update date reads back as 01.03.2026 and the permit as 30.06.2027.
std::map<int, QVariant> fullAttributes(const QString& info)
{
    using namespace sdk_codes;
    return {{CellEdition, 4},
            {CellUpdateNumber, 2},
            {CellUpdateDate, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(dayMs(2026, 3, 1)))},
            {CellSouthLatitude, 59.80},
            {CellWestLongitude, 10.50},
            {CellNorthLatitude, 59.90},
            {CellEastLongitude, 10.70},
            {CellInformation, info},
            {CellOfficial, true},
            {CellPermitExpiry, QVariant::fromValue<qlonglong>(dayMs(2027, 6, 30))}};
}

// Across the harbour approach into the harbour: the overview cell, the approach cell and the
// harbour cell of the bundled chart.
std::shared_ptr<Route> harbourRoute(const std::wstring& name)
{
    auto route = std::make_shared<Route>();
    route->uid = L"enc-" + name;
    // The name comes back in the export's file name: "A B" gives Encs_A_B_10_12_2026.csv and "own"
    // gives Encs_own_10_12_2026.csv.
    route->name = name;
    for (const QGeoCoordinate& p : {QGeoCoordinate(59.870, 10.700), QGeoCoordinate(59.895, 10.705),
                                    QGeoCoordinate(59.905, 10.755)}) {
        Waypoint waypoint;
        waypoint.position = p;
        route->waypoints.push_back(waypoint);
    }
    return route;
}

// Holds one started application per suite. The media fixture inherits the static set-up, so each
// of the two suites starts and deletes its own application through the same static pointers.
class RoutesEncsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        // The condition given to start() is that the list model exists, because model()
        // dereferences it on the very next line.
        app->start([] { return App::GetInstance()->GetGui()->m_routesListModel != nullptr; });
        // In Fatal mode a breach of the item model rules, such as rows changing without the
        // matching begin and end calls, ends the test program at once. The tester has no parent
        // and is deleted by hand.
        tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    static void TearDownTestSuite()
    {
        // The tester watches a model reached through the application, so it goes before the
        // application does.
        delete tester;
        tester = nullptr;
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        app->logger->clear();
        // The manual clock fixes "today" at 10 December 2026, which makes the date in the export's
        // file name predictable.
        model()->setTimeSource(clock);
        model()->clear();
        model()->setRoute(harbourRoute(L"A B"));
        // Files of an earlier test would break the checks on the directory's exact contents.
        // medium() depends on onStick, so a derived fixture has to set that flag before it calls
        // this function.
        QDir(medium()).removeRecursively();
        QDir().mkpath(medium());
    }
    void TearDown() override
    {
        // A job still running would work on the rows and the clock that the next lines take away,
        // so its end is awaited first.
        ecs_test::waitUntil([] { return !model()->isBusy(); });
        model()->clear();
        // The clock is a member of the test object and dies with it, while the model lives on; the
        // system time source has to be back in place before that.
        model()->setTimeSource(velmora::ecs::utils::TimeSource::system());
    }

    static RoutesEncsModel* model() { return App::GetInstance()->GetGui()->m_routesListModel->getEncsModel(); }
    static std::shared_ptr<platform::RoutesManagerStandIn> routesManager()
    {
        return std::dynamic_pointer_cast<platform::RoutesManagerStandIn>(
            app->sdk->sdkManager()->getRoutesManager());
    }
    // Null when the main scene has another kind of layer in this place, which the outline test
    // asserts against before using it.
    static platform::CellBoundaryLayerStandIn* layer()
    {
        return dynamic_cast<platform::CellBoundaryLayerStandIn*>(app->sdk->scene("main")->getSceneLayer(10));
    }
    // Hands out the chart fixture's own cell object, or null for an unknown name, so callers
    // assert the result first.
    static CellSP fixtureCell(const QString& name)
    {
        for (const auto& cell : app->sdk->engine()->fixture()->cells()) {
            if (cell->data().name == name) {
                return cell;
            }
        }
        return nullptr;
    }
    // The test media's roomy volume for the media tests (exports write only onto a medium
    // mounted now), a plain directory for the others.
    static QString medium() { return onStick ? ecs_test::testStick() : app->root.path() + "/medium"; }
    static bool logged(const std::string& text) { return app->logger->contains(text); }
    // The role picks the field, so column 0 serves for all of them. A row past the end gives an
    // invalid index and with it an invalid QVariant, which the tests use to check the table's end.
    static QVariant value(int row, int role) { return model()->data(model()->index(row, 0), role); }
    static QStringList names()
    {
        QStringList list;
        for (int row = 0; row < model()->rowCount(); ++row) {
            list << value(row, EncsRoles::NameRole).toString();
        }
        return list;
    }
    // A search to its end; what it showed.
    static QStringList search(uint64_t startSecs)
    {
        // The spy must exist before the job starts, or a message sent early would be missed. An
        // empty result means that no message was shown, which the tests take as success.
        QSignalSpy info(model(), &RoutesEncsModel::showInfo);
        model()->findCharts(startSecs);
        // The flag has to be up by the time findCharts returns; otherwise the wait below would end
        // at once and the rows would be read too early.
        EXPECT_TRUE(model()->isBusy());
        EXPECT_TRUE(ecs_test::waitUntil([] { return !model()->isBusy(); }));
        QStringList texts;
        for (const auto& args : info) {
            texts << args.at(0).toString();
        }
        return texts;
    }
    // Unlike search, this does not demand the busy flag right after the call, so an export refused
    // on the spot can be checked through it as well. Success also gives a text here, not an empty
    // list.
    static QStringList exportTo(const QString& directory)
    {
        QSignalSpy info(model(), &RoutesEncsModel::showInfo);
        model()->exportEncs(directory);
        EXPECT_TRUE(ecs_test::waitUntil([] { return !model()->isBusy(); }));
        QStringList texts;
        for (const auto& args : info) {
            texts << args.at(0).toString();
        }
        return texts;
    }

    ecs_test::ManualTimeSource clock{QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9))};
    static ecs_test::StartedApplication* app;
    static QAbstractItemModelTester* tester;
    // Static because medium() is static; the media fixture raises it before the base SetUp and
    // lowers it after the base TearDown, so both work on the stick.
    static inline bool onStick = false;
};

// The exports, under tests/support/with-test-media.sh.
class RoutesEncsMediaTest : public RoutesEncsModelTest {
protected:
    // The order matters: the environment variable is saved before the test media replace it, and
    // onStick is raised before the base SetUp, which empties and recreates medium(). A skip leaves
    // before any of this, so the base SetUp does not run either.
    void SetUp() override
    {
        if (!ecs_test::haveTestMedia()) {
            GTEST_SKIP() << "needs the test media";
        }
        m_systemRoot = qgetenv("ECS_SYSTEM_ROOT");
        ecs_test::useTestMediaSystemRoot();
        ecs_test::emptyTestStick();
        onStick = true;
        RoutesEncsModelTest::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp. Without this check a skipped test
        // would overwrite ECS_SYSTEM_ROOT with the empty m_systemRoot, which was never filled.
        if (!ecs_test::haveTestMedia()) {
            return;
        }
        RoutesEncsModelTest::TearDown();
        onStick = false;
        ecs_test::emptyTestStick();
        qputenv("ECS_SYSTEM_ROOT", m_systemRoot);
    }

private:
    QByteArray m_systemRoot;
};

ecs_test::StartedApplication* RoutesEncsModelTest::app = nullptr;
QAbstractItemModelTester* RoutesEncsModelTest::tester = nullptr;

// A semicolon, a quote, a line feed or a carriage return forces quoting, and inner quotes are
// doubled: say "hi" becomes "say ""hi""". A comma does not, because the columns are separated by
// semicolons.
TEST(RoutesEncsValues, CsvFieldsAreQuotedOnlyWhenTheyWouldBreakTheRow)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"plain text", "plain text"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"comma, kept", "comma, kept"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(RoutesEncsModel::csvField(text), field) << text.toStdString();
    }
}

// Slashes, backslashes, blanks and control characters become underscores, and so does a dot at the
// very start. In "../../etc/x" the first dot and the three slashes are replaced while the other
// dots stay, giving "_._.._etc_x", a single name that cannot climb out of its directory.
TEST(RoutesEncsValues, ARouteNameBecomesOneSafeFileNamePart)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"A B", "A_B"},       {"../../etc/x", "_._.._etc_x"}, {"a/b", "a_b"},   {".x", "_x"},
        {"a\\b", "a_b"},      {"tab\there", "tab_here"},    {"nl\nx", "nl_x"}, {"Kiel_Oslo", "Kiel_Oslo"},
    };
    for (const auto& [name, part] : cases) {
        EXPECT_EQ(RoutesEncsModel::fileNamePart(name), part) << name.toStdString();
    }
}

TEST(RoutesEncsValues, DuplicatesAcrossGroupsKeepTheirFirstPlace)
{
    auto a = std::make_shared<FakeCell>("A", "S1", std::map<int, QVariant>{});
    auto b = std::make_shared<FakeCell>("B", "S1", std::map<int, QVariant>{});
    auto bAgain = std::make_shared<FakeCell>("B", "S1", std::map<int, QVariant>{});
    auto c = std::make_shared<FakeCell>("C", "S2", std::map<int, QVariant>{});
    // Read in order, the groups give a, b, c, and the later bAgain, a and bAgain are dropped; the
    // empty group adds nothing. The comparisons below are between pointers, so the object kept for
    // B must be b itself and not its equal twin.
    const auto cells = RoutesEncsModel::uniqueCells({{a, b}, {c, bAgain, a}, {}, {bAgain}});
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], a);
    EXPECT_EQ(cells[1], b);
    EXPECT_EQ(cells[2], c);
}

TEST_F(RoutesEncsModelTest, TheEngineListsTheCellsAlongTheRouteValidAtTheDate)
{
    // No message means the search succeeded; the rows then follow in the order overview, approach,
    // harbour.
    ASSERT_TRUE(search(daySecs(2025, 1, 1)).isEmpty());
    EXPECT_EQ(names(), QStringList({"VL200001", "VL300001", "VL400001"}));
    EXPECT_EQ(value(0, EncsRoles::DsNameRole).toString(), "OVERVIEW");
    EXPECT_EQ(value(1, EncsRoles::DsNameRole).toString(), "VL_SOUND");
    EXPECT_EQ(value(1, EncsRoles::ActualRole).toString(), "Up to date");
    EXPECT_EQ(value(1, EncsRoles::OfficialRole).toBool(), true);
    EXPECT_EQ(value(1, EncsRoles::EditionRole).toInt(), 3);
    EXPECT_EQ(value(1, EncsRoles::UpdateRole).toInt(), 2);
    EXPECT_EQ(value(1, EncsRoles::LastUpdateRole).toString(), "15.09.2024");
    EXPECT_EQ(value(1, EncsRoles::CertRole).toString(), "to 31.12.2027");
    EXPECT_EQ(value(1, EncsRoles::InfoRole).toString(), "Tarnvik approach");
    // The overview cell has no updates and no permit.
    EXPECT_EQ(value(0, EncsRoles::LastUpdateRole).toString(), "n/d");
    EXPECT_EQ(value(0, EncsRoles::CertRole).toString(), "n/d");
    EXPECT_EQ(value(0, EncsRoles::UnnamedRole).toString(), "");
    // Three rows were found, so row 3 is the first one past the end.
    EXPECT_FALSE(value(3, EncsRoles::NameRole).isValid());
    EXPECT_EQ(model()->columnCount(), 12);
    // UnnamedRole answers data() with an empty text but is not published by name, so QML cannot
    // reach it through a role name.
    EXPECT_FALSE(model()->roleNames().contains(EncsRoles::UnnamedRole));
    EXPECT_EQ(model()->roleNames().size(), 10);

    // Before the sound's cells were issued only the overview is there.
    ASSERT_TRUE(search(daySecs(2024, 1, 1)).isEmpty());
    EXPECT_EQ(names(), QStringList({"VL200001"}));
}

TEST_F(RoutesEncsModelTest, ACellInTwoGroupsIsListedOnceAndAFailedSearchKeepsTheRows)
{
    const CellSP approach = fixtureCell("VL300001");
    const CellSP harbour = fixtureCell("VL400001");
    ASSERT_TRUE(approach && harbour);
    // The harbour cell stands in both groups and must come out as one row.
    routesManager()->scriptCoverage(true, Groups{{approach, harbour}, {harbour}});
    ASSERT_TRUE(search(daySecs(2025, 1, 1)).isEmpty());
    EXPECT_EQ(names(), QStringList({"VL300001", "VL400001"}));

    // A failed call and a successful one without any groups both end in the same message and leave
    // the old rows. They differ in the log: the getRouteCoverageDatasets line appears just for the
    // failed call.
    for (const bool answer : {false, true}) {
        routesManager()->scriptCoverage(answer, Groups{});
        // Cleared on each pass, since the line logged for false would otherwise still be there
        // when its absence is checked for true.
        app->logger->clear();
        EXPECT_EQ(search(daySecs(2025, 1, 1)), QStringList({"Failed to find charts. See logs for details."}));
        EXPECT_EQ(names(), QStringList({"VL300001", "VL400001"}));
        EXPECT_EQ(logged("getRouteCoverageDatasets failed"), !answer);
    }
}

TEST_F(RoutesEncsModelTest, OneBusyFlagBlocksASecondJobOfEitherKind)
{
    // Counts both edges of the flag: one signal when the first search starts and one when it ends.
    // The two refused calls must add none, hence 2 further down.
    QSignalSpy busy(model(), &RoutesEncsModel::isBusyChanged);
    model()->findCharts(daySecs(2025, 1, 1));
    model()->findCharts(daySecs(2025, 1, 1));
    model()->exportEncs(medium());
    EXPECT_TRUE(logged("findCharts already in progress"));
    EXPECT_TRUE(logged("exportEncs already in progress"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->isBusy(); }));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(QDir(medium()).entryList(QDir::Files).isEmpty());

    // Without a route the search stops before it raises the busy flag, so there is nothing to wait
    // for.
    model()->setRoute(nullptr);
    app->logger->clear();
    model()->findCharts(0);
    EXPECT_TRUE(logged("route is nullptr"));
    EXPECT_FALSE(model()->isBusy());
    EXPECT_EQ(model()->routeName(), "");
}

TEST_F(RoutesEncsModelTest, AnEmptyTableExportsNothing)
{
    // SetUp has cleared the table and no search has run, so the export has no rows and must not
    // leave even a file with a bare header.
    EXPECT_EQ(exportTo(medium()), QStringList({"No cells to export."}));
    EXPECT_TRUE(QDir(medium()).entryList(QDir::Files).isEmpty());
}

TEST_F(RoutesEncsMediaTest, TheExportWritesOneRowPerCompleteCellThatPythonReadsBack)
{
    using namespace sdk_codes;
    const QString info = "Harbour; inner part\nsecond line with \"quotes\"";
    auto full = std::make_shared<FakeCell>("AB000001", "SET1", fullAttributes(info));
    auto noOfficial = fullAttributes("x");
    // The table still lists this cell, with "n/d" in the official column, but the export leaves
    // its row out.
    noOfficial.erase(CellOfficial);
    auto unofficial = std::make_shared<FakeCell>("AB000002", "SET1", noOfficial);
    auto zeroes = fullAttributes("zero permit");
    // Zero is a value that exists, unlike a missing attribute, so the row is still exported. The
    // table and the file treat it differently: the table prints the permit as the date of time
    // zero, the file prints "n/d".
    zeroes[CellPermitExpiry] = QVariant::fromValue<qlonglong>(0);
    // With update number 0 the table shows no last update although the date attribute is set; the
    // file still carries 01.03.2026.
    zeroes[CellUpdateNumber] = 0;
    auto zero = std::make_shared<FakeCell>("AB000003", "SET2", zeroes, 7);
    routesManager()->scriptCoverage(true, Groups{{full, unofficial, zero}});
    ASSERT_TRUE(search(daySecs(2026, 12, 1)).isEmpty());
    ASSERT_EQ(names(), QStringList({"AB000001", "AB000002", "AB000003"}));
    EXPECT_EQ(value(1, EncsRoles::OfficialRole).toString(), "n/d");
    // Computed instead of written out, because the local date of time zero depends on the time
    // zone.
    EXPECT_EQ(value(2, EncsRoles::CertRole).toString(), "to " + QDateTime::fromMSecsSinceEpoch(0).toString("dd.MM.yyyy"));
    EXPECT_EQ(value(2, EncsRoles::LastUpdateRole).toString(), "n/d");
    EXPECT_FALSE(value(2, EncsRoles::ActualRole).isValid());

    EXPECT_EQ(exportTo(medium()), QStringList({"Report has been successfully exported."}));
    // The date in the name is the manual clock's day, while the date in the header's last column
    // is the day searched for, 1 December.
    const QString file = medium() + "/Encs_A_B_10_12_2026.csv";
    ASSERT_EQ(QDir(medium()).entryList(QDir::Files), QStringList({"Encs_A_B_10_12_2026.csv"}));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(read.readAll());
    EXPECT_TRUE(text.startsWith("SET;NAME;EDITION No;UPDATE No; UPDATE DATE; EDITION;INFORMATION;PERMIT;In 01_12_2026\n"));
    EXPECT_FALSE(text.contains("AB000002"));
    // The information holds a semicolon, a line break and quotes, so it is quoted, its quotes are
    // doubled and the record runs over two lines of the file. Each row ends with a separator,
    // which the header does not.
    EXPECT_TRUE(text.contains("SET1;AB000001;4;2;01.03.2026;Official;\"Harbour; inner part\nsecond line with "
                              "\"\"quotes\"\"\";30.06.2027;Up to date;\n"));
    EXPECT_TRUE(text.contains("SET2;AB000003;4;0;01.03.2026;Official;zero permit;n/d;n/d;\n"));

    QProcess python;
    // The number matches the two complete cells, full and zero; in the second run below it is 1
    // and the date moves to 02_12_2026.
    python.start("python3", {QStringLiteral(ECS_ENC_CSV_CHECK), file, "01_12_2026", "2", info});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // The same day again: the file is replaced, not added to.
    routesManager()->scriptCoverage(true, Groups{{full}});
    // The searched day changes but the clock does not, so the export meets the same file name
    // again.
    ASSERT_TRUE(search(daySecs(2026, 12, 2)).isEmpty());
    EXPECT_EQ(exportTo(medium()), QStringList({"Report has been successfully exported."}));
    EXPECT_EQ(QDir(medium()).entryList(QDir::Files), QStringList({"Encs_A_B_10_12_2026.csv"}));
    python.start("python3", {QStringLiteral(ECS_ENC_CSV_CHECK), file, "02_12_2026", "1", info});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // A directory that cannot take the file.
    EXPECT_EQ(exportTo(medium() + "/missing"), QStringList({"An error occurred while exporting: cannot open file."}));
}

// A stick listed for the export and pulled out before it: the export fails, and nothing lands
// in its bare mount directory.
TEST_F(RoutesEncsMediaTest, ExportOntoAStickPulledOutSinceTheQueryFails)
{
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    ASSERT_TRUE(model()->getExportMedia().contains(stick.path()));
    ASSERT_TRUE(search(daySecs(2025, 1, 1)).isEmpty());
    // Rows must be present, or the export would end with "No cells to export." and say nothing
    // about the medium.
    ASSERT_EQ(names().size(), 3);
    ASSERT_TRUE(stick.pull());
    EXPECT_EQ(exportTo(stick.path()), QStringList({"An error occurred while exporting: cannot open file."}));
    EXPECT_EQ(stick.leftBehind(), QStringList());
    // The message shown is the same as for a missing directory; the log line is what proves that
    // the lost medium was noticed.
    EXPECT_TRUE(logged("medium gone"));
}

TEST_F(RoutesEncsModelTest, OutlinesFollowTheFrameSwitchAndTheCellIsCentred)
{
    ASSERT_TRUE(search(daySecs(2025, 1, 1)).isEmpty());
    ASSERT_EQ(names().size(), 3);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->shownCount(), 0u);
    EXPECT_FALSE(value(1, EncsRoles::CoverRole).toBool());

    // Counts announced changes over the whole test: two outlines shown and one hidden make 3, and
    // neither the bad row nor the refusal may add to it.
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    model()->showCellBorder(1, true);
    model()->showCellBorder(2, true);
    EXPECT_EQ(layer()->shownCount(), 2u);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model()->index(1, 9));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model()->index(1, 9));
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({EncsRoles::CoverRole}));
    EXPECT_TRUE(value(1, EncsRoles::CoverRole).toBool());
    model()->showCellBorder(2, false);
    EXPECT_FALSE(value(2, EncsRoles::CoverRole).toBool());

    // Row 3 is one past the last of the three rows.
    model()->showCellBorder(3, true);
    EXPECT_TRUE(logged("bad index"));
    EXPECT_EQ(changed.count(), 3);

    // Refused by the layer: no change announced.
    layer()->setRefuse(true);
    model()->showCellBorder(0, true);
    // Switched back before the end of the test, as clear() still has to hide the outline of row 1
    // through this layer.
    layer()->setRefuse(false);
    EXPECT_EQ(changed.count(), 3);

    // The midpoint of the cell box's diagonal.
    model()->centerCell(1);
    QGeoCoordinate centre;
    ASSERT_TRUE(app->sdk->scene("main")->getSceneCenter(centre));
    // For the approach cell the midpoint is 59.89 north and 10.7 east; the tolerance is in
    // degrees.
    EXPECT_NEAR(centre.latitude(), (59.82 + 59.96) / 2, 0.002);
    EXPECT_NEAR(centre.longitude(), (10.5 + 10.9) / 2, 0.002);

    // Leaving the page hides every outline before the table empties.
    model()->clear();
    EXPECT_EQ(layer()->shownCount(), 0u);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(RoutesEncsMediaTest, AModelDestroyedWhileItsJobRunsWaitsForIt)
{
    // These models belong to the test and not to the GUI, so they can be deleted while a job runs.
    // For the search, getting past the delete without a crash is the whole check.
    auto* searching = new RoutesEncsModel;
    searching->setRoute(harbourRoute(L"own"));
    searching->findCharts(daySecs(2025, 1, 1));
    delete searching;

    auto* exporting = new RoutesEncsModel;
    exporting->setTimeSource(clock);
    exporting->setRoute(harbourRoute(L"own"));
    exporting->findCharts(daySecs(2025, 1, 1));
    // The search must be over first, since the shared busy flag would turn the export away.
    ASSERT_TRUE(ecs_test::waitUntil([exporting] { return !exporting->isBusy(); }));
    ASSERT_EQ(exporting->rowCount(), 3);
    exporting->exportEncs(medium());
    // The file is read right after this line without any wait, so it can be complete only if the
    // destructor waited for the writing job.
    delete exporting;
    // Written whole before the model went: the header and the two cells with an update date
    // (the overview cell has none).
    QFile file(medium() + "/Encs_own_10_12_2026.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 3);
}

TEST_F(RoutesEncsModelTest, ChartsByRouteHandsTheRowsRouteToTheList)
{
    auto* list = App::GetInstance()->GetGui()->m_routesListModel;
    QSignalSpy mode(list, &velmora::ecs::gui::RoutesListModel::widgetModeChanged);
    // rowCount() is one past the last row. The click is refused with a log line, the widget mode
    // stays, and the chart model keeps the route that SetUp gave it.
    list->btnChartsByRouteClicked(list->rowCount());
    EXPECT_TRUE(logged("invalid index"));
    EXPECT_EQ(mode.count(), 0);
    EXPECT_EQ(model()->routeName(), "A B");
}

} // namespace
