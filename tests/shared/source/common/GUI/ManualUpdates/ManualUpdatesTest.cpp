#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "AppModules.h"
#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "ManualTimeSource.h"
#include "TestMedia.h"
#include "TestUtils.h"
#include "chart/ChartCellStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "utils/ecsUtils.h"

namespace {

using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::ManualUpdates;

// The cell covers 50 to 52 degrees north and 0 to 2 degrees east, so the point that object()
// places at 51, 1 lies inside it.
std::shared_ptr<IChartCell> cell(const QString& name, const QString& dataset)
{
    platform::ChartCellStandIn::Data data;
    data.name = name;
    data.dataset = dataset;
    data.south = 50.0;
    data.west = 0.0;
    data.north = 52.0;
    data.east = 2.0;
    data.compilationScale = 22000;
    return std::make_shared<platform::ChartCellStandIn>(data);
}

// The operation time is in milliseconds since the epoch, and it is what the purge compares with
// the clock. The owning cell decides whether the object counts as a manual update or as part of a
// user chart.
MU::MasterObject object(const std::wstring& className, uint64_t operationTime, std::shared_ptr<IChartCell> owner)
{
    MU::MasterObject o;
    o.className = className;
    o.themeName = L"Buoys";
    o.operationTime = operationTime;
    o.cell = std::move(owner);
    o.geometry.type = 1;
    o.geometry.points = {QGeoCoordinate(51.0, 1.0)};
    return o;
}

// The controller over the chart-engine stand-in, with a clock that moves only when told and
// its media below a private system root.
class ManualUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any controller exists, so that messages from its construction are counted
        // too.
        velmora::logger::LOG::setLogger(logger);
        ASSERT_TRUE(root.isValid());
        // Sends the media search to the temporary folder instead of the real system's directories.
        qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(root.path() + "/media/usb"));
    }
    void TearDown() override
    {
        // The creation check, the environment variable and the logger are shared by the whole
        // process; left in place they would change the tests that follow.
        GuiBase::setModelCreationCheck({});
        qunsetenv("ECS_SYSTEM_ROOT");
        velmora::logger::LOG::setLogger({});
    }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> manager() { return modules.sdk->sdkManager()->manualUpdateManager(); }
    // Builds the controller as most tests need it. The pause between purge passes is 0, so retries
    // follow each other at once, and the list of mounted volumes comes from the fixture. A test
    // that needs the real pause or mount table sets it itself.
    std::unique_ptr<ManualUpdates> controller()
    {
        auto c = std::make_unique<ManualUpdates>(nullptr, &clock);
        c->setPurgePauseMs(0);
        // The list is read at each call, so a test can unmount a medium after the controller has
        // been made.
        c->setMountedVolumesSource([this] { return mounted; });
        return c;
    }
    int64_t nowMs() const { return clock.now().toMSecsSinceEpoch(); }
    // Returns class names only, which is enough to see what a purge has left. User chart objects
    // are not among them; those are read through getUserChartObjects().
    std::vector<std::wstring> storedManualUpdates()
    {
        std::vector<MU::MasterObject> all;
        manager()->getManualUpdates(all);
        std::vector<std::wstring> names;
        for (const auto& o : all) {
            names.push_back(o.className);
        }
        return names;
    }
    QString usb() const { return root.path() + "/media/usb"; }

    ecs_test::AppModules modules;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    // The export name is built from this moment, 1 January 2027 at 09:05:03 local time, which is
    // why "010127_090503" is expected below.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2027, 1, 1), QTime(9, 5, 3), Qt::LocalTime)};
    QTemporaryDir root;
    // Uses the path of the temporary root, so it has to be declared after it.
    QStringList mounted{root.path() + "/media/usb"};
    std::shared_ptr<IChartCell> encCell = cell("GB500001", "GB500001");
    std::shared_ptr<IChartCell> userCell = cell("mariner_objects", "mariner_objects");
};

TEST_F(ManualUpdatesTest, PublishesItsModelsUnderTheirNames)
{
    // The engine is declared first and so outlives the controller whose models its context points
    // to.
    QQmlEngine engine;
    auto c = controller();
    c->setQmlContext(engine.rootContext());
    for (const char* name : {"ManualUpdates", "ManualUpdatesDatasetTableModel", "ManualUpdatesObjectEditorModel",
                             "ManualUpdatesDictionaryModel", "ManualUpdatesObjectAttributesModel",
                             "ManualUpdatesSlavesEditorModel", "ManualUpdatesSlaveAttributesModel",
                             "ManualUpdatesHistoryModel"}) {
        EXPECT_NE(engine.rootContext()->contextProperty(name).value<QObject*>(), nullptr) << name;
    }
    // Covers failures of every model, including one that the list of names above might lack.
    EXPECT_EQ(logger->count("Failed create "), 0);
}

TEST_F(ManualUpdatesTest, WithoutItsHistoryTheOtherModelsArePublished)
{
    // Answering false makes the creation of that model fail. The check must be in place before the
    // controller is made, and it goes by the class name, which differs from the name used in QML.
    GuiBase::setModelCreationCheck([](const char* name) { return std::string(name) != "ManualUpdatesHistoryTreeModel"; });
    QQmlEngine engine;
    auto c = controller();
    EXPECT_EQ(c->getManualUpdatesHistoryTreeModel(), nullptr);
    c->setQmlContext(engine.rootContext());
    EXPECT_NE(engine.rootContext()->contextProperty("ManualUpdatesObjectEditorModel").value<QObject*>(), nullptr);
    EXPECT_NE(engine.rootContext()->contextProperty("ManualUpdatesSlaveAttributesModel").value<QObject*>(), nullptr);
    // A name that was never set gives an invalid QVariant, while one set to null would still be
    // valid.
    EXPECT_FALSE(engine.rootContext()->contextProperty("ManualUpdatesHistoryModel").isValid());
    EXPECT_EQ(logger->count("setQmlContext() Failed create ManualUpdatesHistoryModel"), 1);
    // One failure gives one message; the models that do not depend on the history add none.
    EXPECT_EQ(logger->count("Failed create "), 1);
}

TEST_F(ManualUpdatesTest, WithoutItsObjectEditorNoneOfTheEditorsModelsIsPublished)
{
    // The dictionary, attributes and slaves models are reached through the object editor, so its
    // failure takes all five names away.
    GuiBase::setModelCreationCheck([](const char* name) { return std::string(name) != "ManualUpdatesObjectEditorModel"; });
    QQmlEngine engine;
    auto c = controller();
    c->setQmlContext(engine.rootContext());
    EXPECT_NE(engine.rootContext()->contextProperty("ManualUpdates").value<QObject*>(), nullptr);
    EXPECT_NE(engine.rootContext()->contextProperty("ManualUpdatesDatasetTableModel").value<QObject*>(), nullptr);
    for (const char* name : {"ManualUpdatesObjectEditorModel", "ManualUpdatesDictionaryModel",
                             "ManualUpdatesObjectAttributesModel", "ManualUpdatesSlavesEditorModel",
                             "ManualUpdatesSlaveAttributesModel"}) {
        EXPECT_FALSE(engine.rootContext()->contextProperty(name).isValid()) << name;
    }
    EXPECT_NE(engine.rootContext()->contextProperty("ManualUpdatesHistoryModel").value<QObject*>(), nullptr);
    EXPECT_EQ(logger->count("setQmlContext() Failed create ManualUpdatesObjectEditorModel"), 1);
    // The four names that go missing with the editor are not reported one by one.
    EXPECT_EQ(logger->count("Failed create "), 1);
}

TEST_F(ManualUpdatesTest, ANullContextPublishesAndLogsNothing)
{
    auto c = controller();
    c->setQmlContext(nullptr);
    EXPECT_EQ(logger->count("Failed create"), 0);
}

TEST_F(ManualUpdatesTest, PurgeRemovesOnlyManualUpdatesOlderThanThreeMonths)
{
    const int64_t now = nowMs();
    // The limit itself is kept: an update exactly at the purge age stays, one a millisecond older
    // goes. The one dated a day ahead has a negative age, which must not wrap into a huge unsigned
    // number. The user chart object is twice the age limit but is not a manual update.
    manager()->seedObjects({object(L"EXACT", uint64_t(now - ManualUpdates::kPurgeAgeMs), encCell),
                            object(L"OLDER", uint64_t(now - ManualUpdates::kPurgeAgeMs - 1), encCell),
                            object(L"FUTURE", uint64_t(now + 86400000), encCell),
                            object(L"NEW", uint64_t(now - 1000), encCell),
                            object(L"USERCHART", uint64_t(now - 2 * ManualUpdates::kPurgeAgeMs), userCell)});
    auto c = controller();
    // The result is the number of passes, not of removals; with no failure one pass is enough.
    EXPECT_EQ(c->purgeOldManualUpdates(), 1);
    EXPECT_EQ(storedManualUpdates(), (std::vector<std::wstring>{L"EXACT", L"FUTURE", L"NEW"}));
    std::vector<MU::MasterObject> user;
    ASSERT_TRUE(manager()->getUserChartObjects(user));
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].className, L"USERCHART");
}

TEST_F(ManualUpdatesTest, FailedRemovalsAreRetriedUntilMoreThanTenHaveFailed)
{
    const uint64_t old = uint64_t(nowMs() - ManualUpdates::kPurgeAgeMs - 1);
    manager()->seedObjects({object(L"A", old, encCell), object(L"B", old, encCell), object(L"C", old, encCell)});
    manager()->failAlways("purgeManualUpdate");
    auto c = controller();
    // Three removals fail in each pass. After three passes there are 9 failures, which is not more
    // than ten, so a fourth pass runs and brings the total to 12.
    EXPECT_EQ(c->purgeOldManualUpdates(), 4);
    EXPECT_EQ(logger->count("failed to delete mu object"), 12);
    EXPECT_EQ(storedManualUpdates().size(), 3u);
}

TEST_F(ManualUpdatesTest, ARemovalThatFailsOnceIsDoneInTheNextPass)
{
    manager()->seedObjects({object(L"A", uint64_t(nowMs() - ManualUpdates::kPurgeAgeMs - 1), encCell)});
    manager()->failNext("purgeManualUpdate");
    auto c = controller();
    // The first pass fails and the second removes the update. The earlier failure does not count
    // against the result.
    EXPECT_EQ(c->purgeOldManualUpdates(), 2);
    EXPECT_EQ(logger->count("failed to delete mu object"), 1);
    EXPECT_TRUE(storedManualUpdates().empty());
}

TEST_F(ManualUpdatesTest, TheFirstPurgeComesSixHoursAfterInitialize)
{
    manager()->seedObjects({object(L"A", uint64_t(nowMs() - ManualUpdates::kPurgeAgeMs - 1), encCell)});
    auto c = controller();
    EXPECT_TRUE(c->initialize());
    // One millisecond short of the interval, so neither the start message nor a removal may be
    // seen.
    clock.advance(ManualUpdates::kPurgeIntervalMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(logger->count("starting to clear 3 month older mu"), 0);
    EXPECT_EQ(storedManualUpdates().size(), 1u);
    clock.advance(1);
    // The start is logged while the clock is being advanced, so it can be checked at once. The
    // removal happens in the background and has to be waited for.
    EXPECT_EQ(logger->count("starting to clear 3 month older mu"), 1);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return storedManualUpdates().empty(); }, 30000));
    // And again six hours later.
    clock.advance(ManualUpdates::kPurgeIntervalMs);
    EXPECT_EQ(logger->count("starting to clear 3 month older mu"), 2);
}

TEST_F(ManualUpdatesTest, ThePurgeEndsWithTheControllerInsteadOfOutlivingIt)
{
    manager()->seedObjects({object(L"A", uint64_t(nowMs() - ManualUpdates::kPurgeAgeMs - 1), encCell)});
    // Constant failure keeps the purge in its loop, so it goes into the pause before the next
    // pass.
    manager()->failAlways("purgeManualUpdate");
    auto c = controller();
    // A pause far longer than any test: only the controller going can cut it short.
    c->setPurgePauseMs(24 * 3600 * 1000);
    c->initialize();
    clock.advance(ManualUpdates::kPurgeIntervalMs);
    // The controller may go only once the first pass has run; otherwise the test could end before
    // the purge had begun and prove nothing.
    ASSERT_TRUE(logger->waitForLine("failed to delete mu object", 30000));
    // Has to return promptly although a pause of a day is under way.
    c.reset();
    EXPECT_EQ(logger->count("failed to delete mu object"), 1) << "no pass after the controller went";
}

// The purge on the pool while the navigator keeps saving manual updates: only the old ones go.
TEST_F(ManualUpdatesTest, APurgeBesideSavesRemovesOnlyTheOldOnes)
{
    std::vector<MU::MasterObject> old;
    // Each update is a millisecond older than the one before, and the youngest is already just
    // past the limit.
    for (int i = 0; i < 200; ++i) {
        old.push_back(object(L"OBSTRN", uint64_t(nowMs() - ManualUpdates::kPurgeAgeMs - 1 - i), encCell));
    }
    manager()->seedObjects(old);
    // The engine stamps saved updates with the time the controller's clock will show after the
    // advance below. The value is worked out beforehand and copied, so the stamp does not read the
    // test's clock from another thread.
    const uint64_t savedAt = uint64_t(nowMs() + ManualUpdates::kPurgeIntervalMs);
    manager()->setClock([savedAt] { return savedAt; });
    auto c = controller();
    c->initialize();
    clock.advance(ManualUpdates::kPurgeIntervalMs);
    for (int i = 0; i < 100; ++i) {
        // The time of 0 is replaced by the engine's stamp on saving; left as it is, it would make
        // the update look very old to the purge.
        MU::MasterObject saved = object(L"OBSTRN", 0, encCell);
        saved.code = 86;
        saved.themeName = L"Wrecks and obstructions";
        ASSERT_TRUE(manager()->createManualUpdate(saved));
    }
    // The count starts above 100 or at it once all saves are done, and only removals can change
    // it, so reaching 100 means that the 200 old ones are gone.
    ASSERT_TRUE(ecs_test::waitUntil([this] { return storedManualUpdates().size() == 100; }));
    c.reset();
    // Checked again after the controller has ended its work, in case a purge still running had
    // taken a new update.
    EXPECT_EQ(storedManualUpdates().size(), 100u);
    EXPECT_EQ(logger->count("failed to delete mu object"), 0);
}

TEST_F(ManualUpdatesTest, TheFoundListAndTheSearchFlagAnnounceOnlyChanges)
{
    auto c = controller();
    QSignalSpy pathes(c.get(), &ManualUpdates::importUserChartPathesChanged);
    QSignalSpy flag(c.get(), &ManualUpdates::importSearchInProcessChanged);
    // The second call with an equal value must stay silent, so two calls give one signal. The
    // search flag follows the same rule.
    c->setImportUserChartPathes({"/a.db3"});
    c->setImportUserChartPathes({"/a.db3"});
    c->setImportSearchInProcess(true);
    c->setImportSearchInProcess(true);
    EXPECT_EQ(pathes.count(), 1);
    EXPECT_EQ(flag.count(), 1);
}

TEST_F(ManualUpdatesTest, ExportNamesTheFileByTheLocalTimeAndNeverOverwritesAnEarlierOne)
{
    MU::MasterObject note = object(L"Note", 0, userCell);
    note.themeName = L"Mariners Objects";
    ASSERT_TRUE(manager()->createUserChartObject(note));
    auto c = controller();
    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    ASSERT_TRUE(c->exportUserChart(usb()));
    // The clock has not moved, so the name for 09:05:03 is already taken. The second export moves
    // one second on, to 090504, and leaves the first file as it is.
    ASSERT_TRUE(c->exportUserChart(usb()));
    EXPECT_TRUE(QFile::exists(usb() + "/mariner_objects_010127_090503.db3"));
    EXPECT_TRUE(QFile::exists(usb() + "/mariner_objects_010127_090504.db3"));
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(0).at(0).toString(), "Export completed successfully.");
    // The exported file is a SQLite database; the command line tool reads it independently of the
    // program and must find it whole.
    QProcess sqlite;
    sqlite.start("sqlite3", {usb() + "/mariner_objects_010127_090503.db3", "PRAGMA integrity_check"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "ok");
}

TEST_F(ManualUpdatesTest, ExportRefusesAMediumThatIsNoLongerMounted)
{
    auto c = controller();
    // The folder still exists and could be written to; only the list of mounted volumes says that
    // the medium is gone.
    mounted.clear();
    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    EXPECT_FALSE(c->exportUserChart(usb()));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "An error occurred while exporting.");
    // Hidden entries are listed as well, so a temporary file left behind would be noticed.
    EXPECT_TRUE(QDir(usb()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// Over the real mount table of the media script: the stick is offered, then pulled out
// before "Export"; its bare mount point on the system disk is not written to.
TEST_F(ManualUpdatesTest, MediaExportAfterTheStickIsPulledShowsTheFailureAndWritesNothing)
{
    // A real mount can only be made and removed under the media script, so an ordinary run skips
    // the test.
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "runs under tests/support/with-test-media.sh";
    }
    ecs_test::TestMediaSystemRoot mediaRoot;
    manager()->seedObjects({object(L"Note", uint64_t(nowMs()), userCell)});
    // Made directly rather than through controller(), which would replace the real mount table
    // with the fixture's list.
    auto c = std::make_unique<ManualUpdates>(nullptr, &clock);
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    ASSERT_TRUE(c->getExportMedia().contains(stick.path())) << c->getExportMedia().join(",").toStdString();

    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    // This export succeeds, so the failure after the pull can only be due to the missing stick.
    ASSERT_TRUE(c->exportUserChart(stick.path()));
    ASSERT_TRUE(stick.pull());
    EXPECT_FALSE(c->getExportMedia().contains(stick.path()));
    EXPECT_FALSE(c->exportUserChart(stick.path()));
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(0).at(0).toString(), "Export completed successfully.");
    EXPECT_EQ(info.at(1).at(0).toString(), "An error occurred while exporting.");
    // Looks at the bare directory under the mount point, where a write after the pull would have
    // ended up.
    EXPECT_TRUE(stick.leftBehind().isEmpty()) << stick.leftBehind().join(",").toStdString();
}

TEST_F(ManualUpdatesTest, AFailedExportIsShownAsAFailure)
{
    // Here the medium is fine and the engine's export is what fails; the user sees the same text
    // as for a missing medium.
    manager()->failNext("exportUserChart");
    auto c = controller();
    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    EXPECT_FALSE(c->exportUserChart(usb()));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "An error occurred while exporting.");
}

TEST_F(ManualUpdatesTest, ImportOutsideTheFoundListAnswersFalseAndShowsNothing)
{
    auto c = controller();
    c->setImportUserChartPathes({usb() + "/x.db3"});
    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    // The list has one entry, so 0 is the only valid index; one value on each side of it is tried.
    EXPECT_FALSE(c->importUserChart(-1));
    EXPECT_FALSE(c->importUserChart(1));
    EXPECT_EQ(info.count(), 0);
}

TEST_F(ManualUpdatesTest, AnExportImportedIntoAFreshConsoleGivesItTheSameObjects)
{
    QTemporaryDir consoleA;
    QTemporaryDir consoleB;
    // Changing the store directory lets one engine play both consoles in turn.
    ASSERT_TRUE(manager()->setStoreDirectory(consoleA.path()));
    for (const std::wstring& name : {L"Note", L"Area"}) {
        MU::MasterObject o = object(name, 0, userCell);
        o.themeName = L"Mariners Objects";
        ASSERT_TRUE(manager()->createUserChartObject(o));
    }
    auto c = controller();
    ASSERT_TRUE(c->exportUserChart(usb()));
    ASSERT_TRUE(manager()->setStoreDirectory(consoleB.path()));
    std::vector<MU::MasterObject> objects;
    ASSERT_TRUE(manager()->getUserChartObjects(objects));
    // Makes sure that the second store starts empty, so objects found after the import can only
    // have come from the file.
    ASSERT_TRUE(objects.empty());
    c->setImportUserChartPathes({usb() + "/mariner_objects_010127_090503.db3"});
    QSignalSpy info(c.get(), &ManualUpdates::showInfo);
    ASSERT_TRUE(c->importUserChart(0));
    EXPECT_EQ(info.at(0).at(0).toString(), "Import completed successfully");
    ASSERT_TRUE(manager()->getUserChartObjects(objects));
    std::vector<std::wstring> names;
    for (const auto& o : objects) {
        names.push_back(o.className);
    }
    // Sorted because the test is about which objects arrive, not about their order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Area", L"Note"}));
}

class UserChartSearchTest : public ManualUpdatesTest {
protected:
    // Creates an empty file along with its folders. The search is judged by paths alone, so the
    // files need no content.
    void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // False after a minute means that the search is still running.
    bool waitIdle(ManualUpdates& c)
    {
        return ecs_test::waitUntil([&] { return !c.importSearchInProcess(); }, 60000);
    }
};

TEST_F(UserChartSearchTest, ListsFilesNamedDb3InAnyCaseAndNothingHiddenOrBehindLinks)
{
    touch(usb() + "/A.DB3");
    touch(usb() + "/b.db3");
    // Is found as well: the name only has to contain ".db3", not to end with it.
    touch(usb() + "/deep/c.db3.bak");
    // A folder whose name would match is not listed itself, and its name does not make the files
    // inside match.
    touch(usb() + "/d.db3/inside.txt");
    touch(usb() + "/.hidden/e.db3");
    touch(usb() + "/.f.db3");
    touch(root.path() + "/elsewhere/g.db3");
    // The linked folder holds a matching file, which would turn up if the search followed links.
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", usb() + "/link"));
    auto c = controller();
    c->scanUserChartsImport();
    // The flag is already set when the call returns. Otherwise the wait below could take a search
    // that has not begun for one that has ended.
    EXPECT_TRUE(c->importSearchInProcess());
    ASSERT_TRUE(waitIdle(*c));
    QStringList found = c->importUserChartPathes();
    // The order in which a folder is read is not fixed, so the paths are sorted before they are
    // compared.
    found.sort();
    EXPECT_EQ(found, (QStringList{usb() + "/A.DB3", usb() + "/b.db3", usb() + "/deep/c.db3.bak"}));
}

TEST_F(UserChartSearchTest, WithoutMediaTheSearchEndsAtOnceAndEmpty)
{
    // The mounted list still names the stick, but the folder is gone, so the search has nothing to
    // open.
    QDir(root.path() + "/media").removeRecursively();
    auto c = controller();
    c->scanUserChartsImport();
    ASSERT_TRUE(waitIdle(*c));
    EXPECT_TRUE(c->importUserChartPathes().isEmpty());
}

TEST_F(UserChartSearchTest, AStopKeepsThePathsFoundAndANewSearchStartsEmpty)
{
    // Ten thousand files keep the search busy long enough for the stop to reach it before it is
    // done.
    for (int d = 0; d < 100; ++d) {
        for (int f = 0; f < 100; ++f) {
            touch(QString("%1/dir%2/chart%3.db3").arg(usb()).arg(d).arg(f));
        }
    }
    auto c = controller();
    QObject::connect(c.get(), &ManualUpdates::importUserChartPathesChanged, c.get(), [&c](const QStringList& pathes) {
        // Paths are announced one by one as they are found, so the stop is asked for at the very
        // first. A few more may still follow, which is why the number kept is not checked.
        if (pathes.size() == 1) {
            emit c->stopImportSearch();
        }
    });
    c->scanUserChartsImport();
    ASSERT_TRUE(waitIdle(*c));
    const QStringList kept = c->importUserChartPathes();
    ASSERT_FALSE(kept.isEmpty());
    for (const QString& path : kept) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }

    // The handler above is still connected, so the second search is stopped early too.
    QSignalSpy changes(c.get(), &ManualUpdates::importUserChartPathesChanged);
    c->scanUserChartsImport();
    ASSERT_TRUE(waitIdle(*c));
    ASSERT_GE(changes.count(), 2);
    // The first change empties the list kept from the stopped search and the second brings the
    // first new path, so old and new results are never mixed.
    EXPECT_TRUE(changes.at(0).at(0).toStringList().isEmpty());
    EXPECT_EQ(changes.at(1).at(0).toStringList().size(), 1);
}

TEST_F(UserChartSearchTest, TheControllerGoingDuringASearchEndsIt)
{
    // Enough files for the search to be likely still running when the controller is destroyed.
    for (int f = 0; f < 2000; ++f) {
        touch(QString("%1/many/chart%2.db3").arg(usb()).arg(f));
    }
    auto c = controller();
    c->scanUserChartsImport();
    c.reset();
    // There is no value to compare: the test passes if destroying the controller neither hangs nor
    // crashes while the search is under way.
    SUCCEED();
}

} // namespace
