/*
 * Exercises the search for route files on media, their import and the export of a route onto a
 * medium. The walk runs on a real thread, while the poll that publishes its results hangs on a
 * manual clock, so a test first waits for the walk to end and then advances the clock by one tick.
 * Scan tests build their files in the media directory under the system root, emptied before each
 * test. Export tests need prepared test media and are skipped without them. The application and
 * its routes database are shared within a suite.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesListModel.h"
#include "ManualTimeSource.h"
#include "StartedApplication.h"
#include "TestMedia.h"
#include "Voyage/Routes.h"
#include "routesdb/RoutesStandIn.h"
#include "utils/SystemPaths.h"

using velmora::ecs::App;
using velmora::ecs::gui::RoutesListModel;

namespace {

// Builds a route of three waypoints with speeds, turn radii and cross-track limits filled in, so
// that it can be written out as a route file. Ids count from 0 and names from 1: the waypoint with
// id 0 is WP1.
Route harbourRoute(const std::wstring& uid, const std::wstring& name)
{
    Route route;
    route.uid = uid;
    route.name = name;
    route.version = 2;
    const std::vector<QGeoCoordinate> points{{59.870, 10.700}, {59.895, 10.705}, {59.905, 10.730}};
    for (size_t i = 0; i < points.size(); ++i) {
        Waypoint waypoint;
        waypoint.position = points[i];
        waypoint.id = static_cast<uint32_t>(i);
        waypoint.name = L"WP" + std::to_wstring(i + 1);
        waypoint.plannedSpeed = 8.0;
        waypoint.turnRadius = 0.3;
        waypoint.xtdPort = 0.1;
        waypoint.xtdStbd = 0.1;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent directories, so a test can name a file at any depth. The result is
    // true if the file could be opened and took all the bytes.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names of the threads of this process, as process lists show them.
QStringList threadNames()
{
    QStringList names;
    // Linux lists one directory per thread here, with the thread's name in its comm file, followed
    // by a line break.
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile comm(tasks.next() + QStringLiteral("/comm"));
        // A thread can end between the listing and this open; it is then left out.
        if (comm.open(QIODevice::ReadOnly)) {
            names << QString::fromUtf8(comm.readAll()).trimmed();
        }
    }
    return names;
}

// A joined thread may still be listed for a moment: the kernel wakes the joiner before it
// unlists the ended thread.
bool searchThreadGone()
{
    // The kernel keeps 15 characters of a thread name, and this text is exactly that long, so it
    // matches a longer name that was cut off.
    return ecs_test::waitUntil([] { return !threadNames().contains("RoutesListM sea"); }, 5000);
}

// Starts one application per suite with a real routes database in the application's temporary
// root. The export fixture derives from this one and, as a suite of its own, goes through the same
// start and end again.
class RoutesMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        db = std::make_shared<platform::RoutesStandIn>(
            platform::RoutesStandIn::defaultLocation(app->root.path() + "/routesdb"), app->logger);
        // Handed over before the start, so the application finds its routes database when it comes
        // up.
        App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
        app->start([] { return App::GetInstance()->GetGui()->m_routesListModel != nullptr; });
    }
    static void TearDownTestSuite()
    {
        // The application was given the manager that comes from db, so it is deleted before db is
        // released.
        delete app;
        app = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        app->logger->clear();
        // The model then takes its timers from the test's clock, and the poll ticks when the test
        // says so.
        model()->setTimeSource(clock);
        // Clears what an earlier test left, so that the searches find this test's files and no
        // others.
        QDir(media()).removeRecursively();
    }
    void TearDown() override
    {
        // First the search and its timer end, then the model gets the system time back. The clock
        // is a member of the fixture and dies with it, so the model must not hold on to it any
        // longer.
        model()->btnCancelScanRoutesClicked();
        model()->setTimeSource(velmora::ecs::utils::TimeSource::system());
    }

    static RoutesListModel* model() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static QString media() { return velmora::ecs::systemPath(QStringLiteral("/media")); }
    static bool logged(const std::string& text) { return app->logger->contains(text); }
    // Waits for the walk to end, then lets the poll tick once.
    void finishSearch()
    {
        ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->isSearchRunning(); }, 30000));
        clock.advance(RoutesListModel::kSearchPollMs);
    }
    // First row from the top with this name, or -1.
    static int rowOfName(const std::wstring& name)
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->data(model()->index(row, 0), RoutesListModel::NameRole).toString() ==
                QString::fromStdWString(name)) {
                return row;
            }
        }
        return -1;
    }

    // Stands still until a test advances it.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9))};
    static ecs_test::StartedApplication* app;
    static std::shared_ptr<platform::RoutesStandIn> db;
};

ecs_test::StartedApplication* RoutesMediaTest::app = nullptr;
std::shared_ptr<platform::RoutesStandIn> RoutesMediaTest::db;

TEST_F(RoutesMediaTest, FindsRouteFilesByNameAtAnyDepthButNoDirectoryHiddenEntryOrMemoryCard)
{
    const QString stick = media() + "/STICK";
    const QString deep = stick + "/a/b/c";
    QDir().mkpath(deep);
    // The last argument picks the format: false writes a plain .rtz file, true an .rtzp package.
    // The file takes its name from the route.
    ASSERT_TRUE(db->exportRouteFile(harbourRoute(L"r1", L"ROUTE"), deep.toStdWString(), false));
    // Upper case in the extension must not hide a file from the search.
    ASSERT_TRUE(QFile::rename(deep + "/ROUTE.rtz", deep + "/ROUTE.RTZ"));
    ASSERT_TRUE(db->exportRouteFile(harbourRoute(L"r2", L"x"), deep.toStdWString(), true));
    ASSERT_TRUE(db->exportRouteFile(harbourRoute(L"r3", L"Y"), stick.toStdWString(), true));
    ASSERT_TRUE(QFile::rename(stick + "/Y.rtzp", stick + "/Y.RTZP"));
    // This one is meant to be found: the name only has to contain the extension, not end with it.
    // Its content matters at import, where it fails.
    ASSERT_TRUE(writeFile(stick + "/route.rtz.bak", "<not a route/>"));
    ASSERT_TRUE(writeFile(stick + "/notes.txt", "nothing"));
    // Creating the file inside also creates the directory whose name looks like a route file.
    ASSERT_TRUE(writeFile(stick + "/dir.rtz/readme.txt", "a directory named like a route"));
    ASSERT_TRUE(writeFile(stick + "/.hidden/h.rtz", "hidden directory"));
    ASSERT_TRUE(writeFile(stick + "/.h.rtz", "hidden file"));
    // Entries of this name directly below the media directory are left out with all they contain.
    ASSERT_TRUE(writeFile(media() + "/mmcblk0p1/card.rtz", "memory card"));
    // A link to a directory is neither listed nor followed (a loop would never end).
    ASSERT_TRUE(QFile::link(stick + "/a", stick + "/linked.rtz"));
    ASSERT_TRUE(QFile::link(stick, stick + "/a/loop"));

    QSignalSpy started(model(), &RoutesListModel::startImportRoutesSearching);
    QSignalSpy stopped(model(), &RoutesListModel::stopImportRoutesSearching);
    QSignalSpy info(model(), &RoutesListModel::showInfo);
    model()->btnScanRoutesClicked();
    EXPECT_EQ(started.count(), 1);
    finishSearch();
    EXPECT_EQ(stopped.count(), 1);
    ASSERT_EQ(info.count(), 1);
    // Taking the message out empties the spy, so the next count of 1 belongs to the next action.
    EXPECT_EQ(info.takeFirst().at(0).toString(), "Route Search Succeeded");

    QStringList found = model()->importRoutePathes();
    // The walk meets entries in the order the file system gives them, so both lists are sorted
    // before comparing.
    found.sort();
    QStringList expected{deep + "/ROUTE.RTZ", deep + "/x.rtzp", stick + "/Y.RTZP", stick + "/route.rtz.bak"};
    expected.sort();
    EXPECT_EQ(found, expected);

    // A package, in any letter case, is opened as one; the plain file as plain RTZ; a broken
    // file fails.
    const QStringList order = model()->importRoutePathes();
    for (const QString& package : {deep + "/x.rtzp", stick + "/Y.RTZP"}) {
        // Imports go by the position in the model's own list, which is why the unsorted list is
        // used here and not the sorted one.
        model()->btnImportRouteClicked(static_cast<int>(order.indexOf(package)));
        ASSERT_EQ(info.count(), 1) << package.toStdString();
        EXPECT_EQ(info.takeFirst().at(0).toString(), "Import succeeded") << package.toStdString();
    }
    model()->btnImportRouteClicked(static_cast<int>(order.indexOf(deep + "/ROUTE.RTZ")));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.takeFirst().at(0).toString(), "Import succeeded");
    // The success message comes before the rows do; they appear once the store has passed the new
    // routes on.
    EXPECT_TRUE(ecs_test::waitUntil([this] { return rowOfName(L"x") >= 0 && rowOfName(L"ROUTE") >= 0; }));
    model()->btnImportRouteClicked(static_cast<int>(order.indexOf(stick + "/route.rtz.bak")));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.takeFirst().at(0).toString(), "Import failure");
    // Rows outside the list do nothing.
    model()->btnImportRouteClicked(-1);
    model()->btnImportRouteClicked(static_cast<int>(order.size()));
    EXPECT_EQ(info.count(), 0);
    // Neither imports nor bad indexes change the list of files found.
    EXPECT_EQ(model()->importRoutePathes(), order);
}

TEST_F(RoutesMediaTest, WithoutMediumTheListStaysEmptyAndTheFirstTickReportsTheEnd)
{
    QSignalSpy info(model(), &RoutesListModel::showInfo);
    QSignalSpy paths(model(), &RoutesListModel::importRoutePathesChanged);
    model()->btnScanRoutesClicked();
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->isSearchRunning(); }));
    // The walk is over, but nothing is told yet: the report waits for the clock.
    EXPECT_EQ(info.count(), 0);
    clock.advance(RoutesListModel::kSearchPollMs);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Route Search Succeeded");
    EXPECT_TRUE(model()->importRoutePathes().isEmpty());
    // The poll goes on announcing the unchanged list until the page cancels it.
    const int announced = paths.count();
    clock.advance(RoutesListModel::kSearchPollMs);
    // The list is announced again on the next tick although it is the same, whereas the success
    // message came once.
    EXPECT_EQ(paths.count(), announced + 1);
    EXPECT_EQ(info.count(), 1);
    model()->btnCancelScanRoutesClicked();
    // Cancelling must stop the poll as well, or it would go on ticking with no page to show it.
    EXPECT_EQ(clock.runningTimers(), 0);
}

// Enough entries that the walk is still going while the test looks at it: 20 000 files, 400
// of them named like routes.
void makeBigTree(const QString& big)
{
    // 40 directories of 500 files each make 20 000. Every 50th is named like a route, f0 to f450,
    // so 10 per directory and 400 in all.
    for (int d = 0; d < 40; ++d) {
        const QString dir = big + QString("/d%1").arg(d);
        QDir().mkpath(dir);
        for (int f = 0; f < 500; ++f) {
            QFile file(dir + QString("/f%1%2").arg(f).arg(f % 50 == 0 ? ".rtz" : ".txt"));
            // Opening creates the file, and an empty one will do, as the search goes by names.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
}

TEST_F(RoutesMediaTest, ASecondSearchWhileOneRunsIsIgnoredAndCancelLetsANewOneStart)
{
    makeBigTree(media() + "/BIG");
    QSignalSpy started(model(), &RoutesListModel::startImportRoutesSearching);
    QSignalSpy stopped(model(), &RoutesListModel::stopImportRoutesSearching);
    model()->btnScanRoutesClicked();
    // The second click meets a running search and has no effect, hence the single start signal.
    model()->btnScanRoutesClicked();
    EXPECT_EQ(started.count(), 1);

    // The search thread carries its name as far as the kernel keeps it.
    bool named = false;
    // Looks again and again while the walk lasts; this is why the tree has to be big enough.
    while (!named && model()->isSearchRunning()) {
        named = threadNames().contains("RoutesListM sea");
    }
    EXPECT_TRUE(named);

    // Cancel: the thread is collected at once, without a signal; what was found stays.
    model()->btnCancelScanRoutesClicked();
    EXPECT_FALSE(model()->isSearchRunning());
    EXPECT_TRUE(searchThreadGone());
    EXPECT_EQ(clock.runningTimers(), 0);
    EXPECT_EQ(stopped.count(), 0);
    // The flag is tested before each entry: a cancel right after the start leaves the walk
    // short of the 20 000 entries (a walk tested only per root would end with all 400).
    const int partial = model()->importRoutePathes().size();
    EXPECT_LT(partial, 400);

    model()->btnScanRoutesClicked();
    EXPECT_EQ(started.count(), 2);
    finishSearch();
    EXPECT_EQ(stopped.count(), 1);
    // Exactly 400: the files found before the cancel were cleared and are not counted twice.
    EXPECT_EQ(model()->importRoutePathes().size(), 400);
    // Collected: a new search starts again and clears the list first.
    QSignalSpy paths(model(), &RoutesListModel::importRoutePathesChanged);
    model()->btnScanRoutesClicked();
    EXPECT_EQ(started.count(), 3);
    ASSERT_GE(paths.count(), 1);
    // The first announcement after the start carries the empty list, so the page does not keep
    // showing old finds.
    EXPECT_TRUE(paths.at(0).at(0).toStringList().isEmpty());
    finishSearch();
    EXPECT_EQ(model()->importRoutePathes().size(), 400);
}

TEST_F(RoutesMediaTest, AMediumPulledOutDuringTheWalkLeavesTheOtherMediaSearched)
{
    // Three media, given their parts in the order the walk meets them: the first is long to
    // walk, the second goes away while the first is walked, the third holds a route.
    for (const char* name : {"M1", "M2", "M3"}) {
        ASSERT_TRUE(QDir().mkpath(media() + "/" + name));
    }
    QStringList order;
    // Reads the directory without sorting, to learn the order in which the walk will meet the
    // three media.
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(media()).toStdString())) {
        order << QFile::decodeName(entry.path().c_str());
    }
    ASSERT_EQ(order.size(), 3);
    makeBigTree(order[0]);
    ASSERT_TRUE(writeFile(order[2] + "/late.rtz", "<route/>"));

    const int watcher = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // The watch is set after the tree was built and before the search starts, so the first opening
    // it sees is that of the walk.
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(order[0]).constData(), IN_OPEN), 0);
    model()->btnScanRoutesClicked();
    pollfd opened{watcher, POLLIN, 0};
    // Blocks until the walk opens the first medium, for 30 s at most.
    const bool entered = poll(&opened, 1, 30000) == 1;
    // The walk has entered the first medium and has the second one's entry in hand.
    const bool pulled = QDir(order[1]).removeRecursively();
    // Closed before the assertions, which return from the test when they fail and would leave the
    // descriptor open.
    close(watcher);
    ASSERT_TRUE(entered);
    ASSERT_TRUE(pulled);

    // Early enough, as the message comes with the clock tick in finishSearch() and not with the
    // end of the walk.
    QSignalSpy info(model(), &RoutesListModel::showInfo);
    finishSearch();
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Route Search Succeeded");
    const QStringList found = model()->importRoutePathes();
    EXPECT_TRUE(found.contains(order[2] + "/late.rtz"));
    // 400 from the big tree and one from the last medium; the medium pulled out held no files.
    EXPECT_EQ(found.size(), 401);
}

TEST_F(RoutesMediaTest, AModelDestroyedDuringASearchCollectsItsThread)
{
    makeBigTree(media() + "/BIG");
    for (int round = 0; round < 3; ++round) {
        // A model of the test's own, separate from the application's, so that it can be deleted in
        // the middle of a walk. The destructor has to stop the thread and wait for it, as the
        // thread works for the object being destroyed.
        auto* own = new RoutesListModel;
        own->btnScanRoutesClicked();
        delete own;
        EXPECT_TRUE(searchThreadGone());
    }
}

// Exports write only onto a medium mounted now: these run under tests/support/with-test-media.sh.
class RoutesMediaExportTest : public RoutesMediaTest {
protected:
    void SetUp() override
    {
        // Skipping returns before the base set-up. TearDown still runs after a skip, so it makes
        // the same test and leaves at once.
        if (!ecs_test::haveTestMedia()) {
            GTEST_SKIP() << "needs the test media";
        }
        // The base set-up empties the media directory, so it runs before the system root is
        // switched to the test media. The former root is kept to be put back later.
        RoutesMediaTest::SetUp();
        m_systemRoot = qgetenv("ECS_SYSTEM_ROOT");
        ecs_test::useTestMediaSystemRoot();
        ecs_test::emptyTestStick();
    }
    void TearDown() override
    {
        if (!ecs_test::haveTestMedia()) {
            return;
        }
        // The reverse of the set-up: the stick is emptied first, then the old root returns, then
        // the base cleans up.
        ecs_test::emptyTestStick();
        qputenv("ECS_SYSTEM_ROOT", m_systemRoot);
        RoutesMediaTest::TearDown();
    }
    int routeRow(const std::wstring& uid, const std::wstring& name)
    {
        // Adds the route the first time it is asked for and later reuses the row, as routes stay
        // in the shared application. If the row does not appear in time the result is -1, which
        // callers have to check.
        if (rowOfName(name) < 0) {
            EXPECT_TRUE(App::GetInstance()->GetRoutes()->addRoute(std::make_shared<Route>(harbourRoute(uid, name))));
            EXPECT_TRUE(ecs_test::waitUntil([this, name] { return rowOfName(name) >= 0; }));
        }
        return rowOfName(name);
    }

private:
    QByteArray m_systemRoot;
};

TEST_F(RoutesMediaExportTest, ExportWritesTheRouteOntoTheMediumAsValidRtz)
{
    const int row = routeRow(L"kiel", L"Kiel_Oslo");
    ASSERT_GE(row, 0);

    // Starting from an empty list makes the first scan a change. The second finds the same media
    // and is not announced, so one signal is expected for two scans.
    model()->setMediaDirs({});
    QSignalSpy mediaChanged(model(), &RoutesListModel::mediaDirsChanged);
    model()->btnScanMedia();
    model()->btnScanMedia();
    EXPECT_EQ(mediaChanged.count(), 1);
    const QString medium = ecs_test::testStick();
    ASSERT_TRUE(model()->mediaDirs().contains(medium)) << model()->mediaDirs().join(",").toStdString();
    // Narrowed to the test stick, so that index 0 is surely this medium, whatever else is mounted.
    model()->setMediaDirs({medium});

    QSignalSpy info(model(), &RoutesListModel::showInfo);
    model()->btnExportRouteClicked(0, row);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Export succeeded.");
    const QString file = medium + "/Kiel_Oslo.rtz";
    ASSERT_TRUE(QFile::exists(file));

    QProcess xmllint;
    // Checks the file against the RTZ schema with the xmllint tool, which has to be installed;
    // --noout suppresses the printed document, and exit code 0 means that the file is valid.
    xmllint.start("xmllint", {"--noout", "--schema", QStringLiteral(ECS_RTZ_SCHEMAS) + "/RTZ Schema version 1_0.xsd", file});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    // Bad indexes export nothing.
    for (const int bad : {-1, 1}) {
        // Cleared in each round, or the message of the first bad index would also pass for the
        // second.
        app->logger->clear();
        model()->btnExportRouteClicked(bad, row);
        EXPECT_TRUE(logged("media dirs index invalid")) << bad;
    }
    model()->btnExportRouteClicked(0, model()->rowCount());
    EXPECT_TRUE(logged("route index invalid"));
    // Bad indexes go to the log; the user gets no further message.
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(QDir(medium).entryList(QDir::Files), QStringList({"Kiel_Oslo.rtz"}));

    // Without the routes-database module nothing is written and nothing is told.
    ASSERT_TRUE(QFile::remove(file));
    App::GetInstance()->setRoutesDatabaseManager({});
    app->logger->clear();
    model()->btnExportRouteClicked(0, row);
    // Put back right after the call, before anything is checked, as the application is shared with
    // the other tests.
    App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
    EXPECT_TRUE(logged("routes db manager invalid"));
    EXPECT_EQ(info.count(), 1);
    EXPECT_FALSE(QFile::exists(file));

    // A medium that cannot take the file.
    model()->setMediaDirs({ecs_test::testMediaDirectory() + "/readonly"});
    model()->btnExportRouteClicked(0, row);
    // Unlike the missing module, a medium that refuses the file is reported to the user, as a
    // second message.
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(1).at(0).toString(), "Export failed.");
}

// A stick listed by the media query and pulled out before "Export": the export fails, and
// nothing lands in its bare mount directory on the disk below.
TEST_F(RoutesMediaExportTest, ExportOntoAStickPulledOutSinceTheQueryFails)
{
    const int row = routeRow(L"kiel", L"Kiel_Oslo");
    ASSERT_GE(row, 0);
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    model()->btnScanMedia();
    // Other media can be listed too, so the stick is looked up by its path.
    const int medium = model()->mediaDirs().indexOf(stick.path());
    ASSERT_GE(medium, 0) << model()->mediaDirs().join(",").toStdString();
    // The model's list is not scanned again: it still names the stick, and the export itself has
    // to notice that it is gone.
    ASSERT_TRUE(stick.pull());

    QSignalSpy info(model(), &RoutesListModel::showInfo);
    model()->btnExportRouteClicked(medium, row);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Export failed.");
    // Looks into the mount directory left after the unmount; a file there would have been written
    // to the disk underneath.
    EXPECT_EQ(stick.leftBehind(), QStringList());
    EXPECT_TRUE(logged("medium gone"));
}

TEST_F(RoutesMediaTest, ImportWithoutTheRoutesStoreIsLoggedAndToldNothing)
{
    const QString file = media() + "/STICK/a.rtz";
    // The file exists, so the import stops at the missing store and not at a missing file.
    ASSERT_TRUE(writeFile(file, "<route/>"));
    RoutesListModel own; // never initialised: no routes store
    // Fills the list directly, without a search, so that index 0 is valid.
    own.setImportRoutePathes({file});
    QSignalSpy info(&own, &RoutesListModel::showInfo);
    own.btnImportRouteClicked(0);
    EXPECT_TRUE(logged("routes is nullptr"));
    EXPECT_EQ(info.count(), 0);
}

} // namespace
