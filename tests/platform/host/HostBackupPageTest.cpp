/*
 * Runs the host program with a QML script that works its backup page, then checks what the script
 * reported. The script is a timer-driven state machine: a phase waits for a control or a result,
 * prints CHECK lines, clicks and moves on, and phase 20 means it is over. Each suite starts the
 * host once, and its tests read the recorded lines, output, screenshots and files. The phases
 * build on one another, since the restore needs the exported copy and the deletion the archive
 * made first, so a changed phase can shift the results of several tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "DrivenHost.h"
#include "PostgresServer.h"
#include "TestMedia.h"
#include "TestUtils.h"

namespace {

// The "Backup" page as a maintainer uses it before a service visit, under
// tests/support/with-test-media.sh and with the console's routes database on a PostgreSQL
// server of the test's own: "Create backup", the archive exported onto the stick, "Search
// backups" (the stick holds two older archives as well), a restore from the stick's copy and
// the console's own archive deleted.
const char* const kHostBackupPageDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double phaseAt: Date.now()
    property string made: ""
    readonly property double startedAt: Date.now()
    readonly property string stick: "%STICK%"
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { driver.phase += 1; driver.phaseAt = Date.now() }
    function shown(name) { var i = Driver.item(name); return i && i.visible ? i : null }
    function info() { var line = Driver.item("settingsInfoLine"); return line ? line.text : "" }
    function file(row) { return String(BackupModel.data(BackupModel.index(row, 0), 258)) }
    function rowOf(path) {
        for (var row = 0; row < BackupModel.rowCount(); ++row)
            if (driver.file(row) === path)
                return row
        return -1
    }
    function files() {
        var names = []
        for (var row = 0; row < BackupModel.rowCount(); ++row)
            names.push(driver.file(row).replace(driver.stick, "STICK").replace(/.*\/Backups\//, "BACKUPS/"))
        return names.join(",")
    }
    // A control that is shown and takes a click now, else null. A list draws a row's buttons
    // at its next layout, after the model has the row: a click before then presses nothing.
    function ready(name) {
        var control = driver.shown(name)
        return control && control.enabled ? control : null
    }
    // Whether to wait on for a row's button: it is not ready, for a minute at most.
    function notYet(name) { return !driver.ready(name) && Date.now() - driver.phaseAt < 60000 }
    function confirm() {
        var dialog = driver.shown("backupConfirmDialog")
        if (!dialog || Date.now() - driver.phaseAt < 500)
            return null
        return dialog
    }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var scene = Driver.item("main")
            if (driver.phase < 20 && Date.now() - driver.startedAt > 300000) {
                driver.check("gave.up", "in phase " + driver.phase + " info " + driver.info())
                Driver.screenshot("%SHOTS%/backup_gave_up.png")
                console.log("DONE")
                driver.phase = 20
                return
            }
            if (driver.phase === 0) {
                if (!scene || !(scene.sceneScale() > 0) || Date.now() - driver.startedAt < 3000)
                    return
                Driver.keyClick(Qt.Key_F2)
                driver.next()
            } else if (driver.phase === 1) {
                var system = driver.shown("settingsTile_System")
                if (!system)
                    return
                if (Driver.click(system))
                    driver.next()
            } else if (driver.phase === 2) {
                var tile = driver.shown("settingsTile_Backup")
                if (!tile)
                    return
                if (Driver.click(tile))
                    driver.next()
            } else if (driver.phase === 3) {
                var create = driver.shown("createButton")
                if (!create)
                    return
                Driver.item("basement").maximize()
                if (Date.now() - driver.phaseAt < 1500)
                    return
                driver.check("rows.at.start", BackupModel.rowCount())
                if (Driver.click(create))
                    driver.next()
            } else if (driver.phase === 4) {
                var ask = driver.confirm()
                if (!ask)
                    return
                driver.check("create.question", ask.title)
                if (Driver.click(Driver.item("backupConfirmApply")))
                    driver.next()
            } else if (driver.phase === 5) {
                var made = driver.info()
                if (BackupModel.inProgress || (made !== "The backup was created successfully"
                                               && made !== "An error occurred while creating a backup"))
                    return
                // The archive made is listed once the engine reports it found, and drawn after.
                if (!(%MAKE_ONLY%) && driver.notYet("exportButton0"))
                    return
                driver.check("make.info", made)
                if (%MAKE_ONLY%) {
                    driver.check("rows.after.make", BackupModel.rowCount())
                    driver.check("shot.failed", Driver.screenshot("%SHOTS%/backup_failed_without_database.png"))
                    console.log("DONE")
                    driver.phase = 20
                    return
                }
                driver.made = driver.file(0)
                driver.check("made", driver.made.replace(/.*\/Backups\//, "BACKUPS/"))
                if (Driver.click(driver.ready("exportButton0")))
                    driver.next()
            } else if (driver.phase === 6) {
                if (!driver.shown("backupExportDialog") || Date.now() - driver.phaseAt < 500)
                    return
                var media = Driver.item("exportMediaBox")
                media.currentIndex = media.find(driver.stick)
                driver.check("export.medium.listed", media.currentIndex >= 0)
                if (Driver.click(Driver.item("backupExportApply")))
                    driver.next()
            } else if (driver.phase === 7) {
                if (BackupModel.inProgress || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("export.info", driver.info())
                if (Driver.click(driver.shown("searchButton")))
                    driver.next()
            } else if (driver.phase === 8) {
                if (BackupModel.searchInProgress || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("search.info", driver.info())
                driver.check("found", driver.files())
                if (Date.now() - driver.phaseAt < 1500)
                    return
                var copy = driver.rowOf(driver.stick + "/" + driver.made.replace(/.*\//, ""))
                if (copy >= 0 && driver.notYet("restoreButton" + copy))
                    return
                driver.check("shot.found", Driver.screenshot("%SHOTS%/backup_found_on_medium.png"))
                driver.check("copy.listed", copy >= 0)
                if (Driver.click(driver.ready("restoreButton" + copy)))
                    driver.next()
            } else if (driver.phase === 9) {
                var restore = driver.confirm()
                if (!restore)
                    return
                driver.check("restore.question", restore.title.replace(/\n/g, "|"))
                driver.check("shot.restore", Driver.screenshot("%SHOTS%/backup_restore_confirmation.png"))
                if (Driver.click(Driver.item("backupConfirmApply")))
                    driver.next()
            } else if (driver.phase === 10) {
                if (BackupModel.inProgress || Date.now() - driver.phaseAt < 500)
                    return
                var own = driver.rowOf(driver.made)
                if (own >= 0 && driver.notYet("deleteButton" + own))
                    return
                driver.check("restore.info", driver.info())
                driver.check("own.listed", own >= 0)
                if (Driver.click(driver.ready("deleteButton" + own)))
                    driver.next()
            } else if (driver.phase === 11) {
                var remove = driver.confirm()
                if (!remove)
                    return
                driver.check("delete.question", remove.title)
                if (Driver.click(Driver.item("backupConfirmApply")))
                    driver.next()
            } else if (driver.phase === 12) {
                if (driver.rowOf(driver.made) >= 0 || driver.notYet("exportButton0"))
                    return
                driver.check("deleted.file.gone", !Driver.fileExists(driver.made))
                driver.check("after.delete", driver.files())
                if (Driver.click(driver.ready("exportButton0")))
                    driver.next()
            } else if (driver.phase === 13) {
                if (!driver.shown("backupExportDialog") || Date.now() - driver.phaseAt < 500)
                    return
                var chosen = Driver.item("exportMediaBox")
                chosen.currentIndex = chosen.find("%PULLED%")
                driver.check("pulled.listed", chosen.currentIndex >= 0)
                // The test pulls the stick out now, and says so with a file of its own.
                driver.check("ready.for.pull", "true")
                driver.next()
            } else if (driver.phase === 14) {
                if (!Driver.fileExists("%PULLED_MARK%"))
                    return
                if (Driver.click(Driver.item("backupExportApply")))
                    driver.next()
            } else if (driver.phase === 15) {
                if (Date.now() - driver.phaseAt < 1000)
                    return
                driver.check("pulled.export.info", driver.info())
                console.log("DONE")
                driver.phase = 20
            }
        }
    }
}
)";

// Runs a tool to its end and tells whether it succeeded. A tool that cannot start, takes longer
// than 60 seconds, crashes or exits with a code other than 0 gives false. Without a directory it
// runs in the test's own.
bool run(const QString& program, const QStringList& arguments, const QString& directory = QString())
{
    QProcess tool;
    tool.setWorkingDirectory(directory);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The script runs once for the whole suite, as it may take minutes. The tests only read its
// results through the static members, so they may run singly or in another order.
class HostBackupPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SetUp repeats this condition and skips; the two must stay alike, or a test would go on
        // with a null host.
        if (!ecs_test::haveTestMedia() || !PostgresServer::packageInstalled()) {
            return;
        }
        QString error;
        server = new PostgresServer;
        ASSERT_TRUE(server->start(error)) << error.toStdString();
        ASSERT_TRUE(server->createDatabase("routes_db", error)) << error.toStdString();
        // The console reaches its database server through libpq's variables; PGPASSWORD is set.
        qputenv("PGHOST", "127.0.0.1");
        // Set before the host starts, since a process gets its environment at its start. The
        // variables stay set in the test process afterwards.
        qputenv("PGPORT", QByteArray::number(server->port()));
        qputenv("PGUSER", PostgresServer::kUser);

        // Two older backups on the stick, as another console wrote them.
        ecs_test::emptyTestStick();
        // The archives hold just an empty Configs directory, as the tests only look for their
        // names. Read as time, day, month and year, the first is from 09:30 on 15 January 2025 and
        // the second from 10:15 on 1 February 2025, so the second is newer.
        QTemporaryDir content;
        QDir().mkpath(content.path() + "/Configs");
        for (const char* name : {"093000-15012025_1.tar", "101500-01022025_1.tar"}) {
            ASSERT_TRUE(run("tar", {"-czf", ecs_test::testStick() + "/" + name, "Configs"}, content.path()));
        }

        // A second stick, to be pulled out between choosing it and pressing "Export".
        pulled = new ecs_test::PluggedStick;
        ASSERT_TRUE(pulled->mounted());
        // Nothing exists at this path yet. The script polls for it in phase 14 and presses
        // "Export" once it appears.
        const QString mark = marks.path() + "/pulled";

        host = new ecs_test::DrivenHost;
        host->useSystemRoot(QFileInfo(ecs_test::testMediaDirectory()).path());
        host->keepLog();
        // The script still holds %SHOTS% when it is handed over; its other marks are filled in
        // here. With %MAKE_ONLY% false, phase 5 goes on to the export instead of ending the run.
        host->start(ECS_HOST_PROGRAM,
                    QString(kHostBackupPageDriver)
                        .replace("%STICK%", ecs_test::testStick())
                        .replace("%PULLED_MARK%", mark)
                        .replace("%PULLED%", pulled->path())
                        .replace("%MAKE_ONLY%", "false"),
                    {"--routes-db", server->url("routes_db"), "--quit-after", "330"});
        // The script's own limit of 300 seconds is shorter than this wait, so that a stuck phase
        // ends with a gave.up line and a screenshot. Waiting on done() as well keeps a run that
        // ended early from using up the time. In a normal run the script has by now chosen the
        // stick in phase 13.
        if (ecs_test::waitUntil([] { return host->check("ready.for.pull") == "true" || host->done(); }, 320000) &&
            pulled->pull()) {
            // An empty file will do, since the script looks only at its existence. It is made
            // after the pull has succeeded, so the click cannot come too early; if the pull fails,
            // the script stays in phase 14 until it gives up.
            QFile(mark).open(QIODevice::WriteOnly);
        }
        finished = host->waitDone(320000);
    }
    static void TearDownTestSuite()
    {
        // The host goes first, while the server and the stick it works with still exist. After a
        // skipped suite the pointers are null and delete does nothing.
        delete host;
        host = nullptr;
        delete server;
        server = nullptr;
        delete pulled;
        pulled = nullptr;
    }
    // Runs before each test: a run that got stuck or left a sanitizer report fails each of them,
    // not only the one whose phase went wrong.
    void SetUp() override
    {
        if (!ecs_test::haveTestMedia() || !PostgresServer::packageInstalled()) {
            GTEST_SKIP() << "needs the test media and PostgreSQL 15";
        }
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    // Static because GoogleTest builds a new fixture object for each test, while these have to
    // last for the suite.
    static inline PostgresServer* server = nullptr;
    static inline ecs_test::PluggedStick* pulled = nullptr;
    static inline QTemporaryDir marks;
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

// Covers phases 3 to 5, where the archive is made, but looks into it through the copy that phase 6
// exports.
TEST_F(HostBackupPageTest, ABackupIsCreatedOfAllItsParts)
{
    EXPECT_EQ(host->check("rows.at.start"), "0");
    EXPECT_EQ(host->check("create.question"), "Create new backup?");
    EXPECT_EQ(host->check("make.info"), "The backup was created successfully");
    EXPECT_TRUE(QString::fromStdString(host->check("made")).contains(QRegularExpression("^BACKUPS/\\d{6}-\\d{8}_1\\.tar$")))
        << host->check("made");
    // The copy on the stick holds the installed charts from the engine's data root, the
    // configuration and the routes database's dump.
    const QString copy = ecs_test::testStick() + "/" + QFileInfo(QString::fromStdString(host->check("made"))).fileName();
    // The stick's copy is read because the script has deleted the console's own archive in phase
    // 11, before a test gets here.
    QProcess tar;
    tar.start("tar", {"-tzf", copy});
    ASSERT_TRUE(tar.waitForFinished(60000));
    const QStringList entries = QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Entries are compared whole. tar lists a directory with a closing slash, so Charts/Users/ has
    // one, while Routes/Routes is a plain file and has none.
    for (const char* entry : {"Charts/geodatabase/", "Charts/enc_storage/", "Charts/Users/", "Configs/application-ecs/",
                              "Routes/Routes", "UserCharts/"}) {
        EXPECT_TRUE(entries.contains(entry)) << entry << " in " << entries.join(" ").left(600).toStdString();
    }
}

TEST_F(HostBackupPageTest, TheBackupIsExportedAndFoundBesideTheSticksOwn)
{
    EXPECT_EQ(host->check("export.medium.listed"), "true");
    EXPECT_EQ(host->check("export.info"), "The backup was exported successfully");
    EXPECT_EQ(host->check("search.info"), "Backup search completed successfully");
    const QStringList found = QString::fromStdString(host->check("found")).split(",");
    const QString made = QString::fromStdString(host->check("made"));
    // Swaps the prefix of 8 characters: BACKUPS/120000-03032025_1.tar becomes
    // STICK/120000-03032025_1.tar. The export keeps the file name, so this is how the script lists
    // the copy.
    const QString copy = "STICK/" + made.mid(QStringLiteral("BACKUPS/").size());
    // Newest first: the two made now, then the stick's older ones.
    ASSERT_EQ(found.size(), 4) << host->check("found");
    // A set, because the archive and its copy share one name and either may be listed first. The
    // size check has to come before it, as begin() + 2 needs two entries.
    EXPECT_EQ(QSet<QString>(found.begin(), found.begin() + 2), (QSet<QString>{made, copy}));
    EXPECT_EQ(found.mid(2), (QStringList{"STICK/101500-01022025_1.tar", "STICK/093000-15012025_1.tar"}));
    EXPECT_GT(QFileInfo(host->shot("backup_found_on_medium")).size(), 0);
}

TEST_F(HostBackupPageTest, ARestoreFromTheStickAsksTheHostToReboot)
{
    EXPECT_EQ(host->check("copy.listed"), "true");
    // The title has two lines, which the script joins with | to fit one CHECK line. What follows
    // the hours and minutes is left open, since it depends on when the test runs.
    EXPECT_TRUE(QString::fromStdString(host->check("restore.question"))
                    .contains(QRegularExpression("^Restore backup from \\d\\d:\\d\\d .+ \\?\\|\\(the system will be rebooted\\)$")))
        << host->check("restore.question");
    EXPECT_EQ(host->check("restore.info"), "Restoring from backup completed");
    // The host must go on running after this request, because phases 10 to 15 follow in the same
    // process.
    EXPECT_TRUE(host->outputContains("exit request 1")) << host->tail();
    EXPECT_GT(QFileInfo(host->shot("backup_restore_confirmation")).size(), 0);
}

TEST_F(HostBackupPageTest, TheConsolesOwnArchiveIsDeleted)
{
    EXPECT_EQ(host->check("own.listed"), "true");
    EXPECT_TRUE(QString::fromStdString(host->check("delete.question")).startsWith("Delete backup "));
    // Phase 12 waits until the archive has left the list and then looks at the disk, so this tells
    // a deleted file from a row that merely vanished.
    EXPECT_EQ(host->check("deleted.file.gone"), "true");
    // Four were listed before the deletion, so the exported copy and the two older archives
    // remain.
    EXPECT_EQ(QString::fromStdString(host->check("after.delete")).split(",").size(), 3);
}

TEST_F(HostBackupPageTest, AStickPulledOutBeforeTheExportGetsNothingWritten)
{
    // Shows that the stick was offered when it was chosen, so the failed export comes from the
    // pull and not from a medium that was missing all along.
    EXPECT_EQ(host->check("pulled.listed"), "true");
    EXPECT_EQ(host->check("pulled.export.info"), "An error occurred while exporting a backup");
    // The message alone would not tell whether part of an archive had been written before the
    // export failed.
    EXPECT_EQ(pulled->leftBehind(), QStringList());
}

// The same console on a machine whose database server is down: the make fails at its routes
// part, and the page says so.
class HostBackupWithoutDatabaseTest : public ecs_test::DrivenHostSuite<HostBackupWithoutDatabaseTest> {
protected:
    // Needs neither the test media nor a running PostgreSQL server, so it has no check for them.
    // host and finished come from the base class.
    static void SetUpTestSuite()
    {
        // A loopback port nobody listens on.
        qputenv("PGHOST", "127.0.0.1");
        qputenv("PGPORT", "9");
        host = new ecs_test::DrivenHost;
        host->keepLog();
        // %MAKE_ONLY% ends the script in phase 5, without waiting for an export button that a
        // failed make would not bring. The marks for the second stick stay unfilled because their
        // phases are not reached.
        host->start(ECS_HOST_PROGRAM, QString(kHostBackupPageDriver).replace("%STICK%", "").replace("%MAKE_ONLY%", "true"),
                    {"--quit-after", "200"});
        // This wait is shorter than the script's own 300 seconds, so a stuck run ends here as not
        // finished, without a gave.up line.
        finished = host->waitDone(180000);
    }
};

TEST_F(HostBackupWithoutDatabaseTest, TheMakeFailsAtItsRoutesPart)
{
    EXPECT_EQ(host->check("make.info"), "An error occurred while creating a backup");
    EXPECT_EQ(host->check("rows.after.make"), "0");
    // The page's text names no part, so the output has to tell which one failed: the database
    // dump, and not the charts.
    EXPECT_TRUE(host->outputContains("pg_dump failed")) << host->tail();
    EXPECT_FALSE(host->outputContains("failed to backup charts")) << host->tail();
    EXPECT_GT(QFileInfo(host->shot("backup_failed_without_database")).size(), 0);
}

} // namespace
