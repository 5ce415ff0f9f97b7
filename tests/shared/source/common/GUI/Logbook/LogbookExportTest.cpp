#include <QDateTime>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "GUI/Senc/JournalTable.h"
#include "TestMedia.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::LogbookModel;

namespace {

const QStringList kAllTables = {"track", "enc", "alerts", "events", "settings", "observations", "sentences"};

// Counts matching lines, not matches: a line that holds the text twice still adds 1.
int linesWith(const platform::LoggerStandIn& logger, const std::string& text)
{
    int n = 0;
    for (const auto& line : logger.lines()) {
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// The logbook window's export over the logbook stand-in, its outcome read in the Lark edition,
// where it arrives through showInfo.
class LogbookExportModelTest : public ::testing::Test {
protected:
    // The model member already exists when this body runs, but it is initialized last, after the
    // logger, logbook and edition are in place. The edition found here is kept so that the
    // destructor can put it back.
    LogbookExportModelTest()
    {
        velmora::logger::LOG::setLogger(logger);
        logbook = std::make_shared<platform::LogbookStandIn>(dir.filePath("db"));
        modules.App()->setLogBook(logbook);
        edition = modules.App()->applicationType();
        modules.App()->setApplicationType(App::Tarne_Lark);
        model.initialize(engine.rootContext());
    }
    ~LogbookExportModelTest() override
    {
        modules.App()->setApplicationType(edition);
        modules.App()->setLogBook({});
        velmora::logger::LOG::setLogger({});
    }

    // Runs one export and answers the text shown at its end.
    QString exported(const QString& medium, const QStringList& tables, bool db = true, bool text = true)
    {
        // The spy is connected before the export starts, so a quick outcome cannot be missed. The
        // checks are EXPECT because GoogleTest's ASSERT macros need a void function; on a timeout
        // the empty string returned makes the caller's text comparison fail.
        QSignalSpy shown(&model, &LogbookModel::showInfo);
        EXPECT_TRUE(model.processExport(medium, tables, db, text, false));
        EXPECT_TRUE(ecs_test::waitUntil([&] { return shown.count() > 0; }, 20000));
        EXPECT_FALSE(model.isBusy());
        return shown.isEmpty() ? QString() : shown.first().first().toString();
    }

    // Members are destroyed in reverse order: the model goes before the QML engine whose context
    // it was given, and the temporary directory that holds the logbook's files goes last.
    QTemporaryDir dir;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
    std::shared_ptr<platform::LogbookStandIn> logbook;
    App::ApplicationType edition = App::Tarne_Plover;
    QQmlEngine engine;
    LogbookModel model;
};

// On mounted test media (tests/support/with-test-media.sh): an export writes only onto a medium
// mounted now, so every export that is to reach the logbook runs here.
class LogbookExportMediaModelTest : public LogbookExportModelTest {
protected:
    // A skip here keeps the test body from running, but GoogleTest still calls TearDown. The stick
    // is emptied before and after a test, so files of one export cannot be counted in the next.
    void SetUp() override
    {
        media = qEnvironmentVariable("ECS_TEST_MEDIA");
        if (media.isEmpty()) {
            GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
        }
        stick = media + "/stick";
        ecs_test::emptyTestStick();
    }
    void TearDown() override { ecs_test::emptyTestStick(); }
    QString media;
    QString stick;
};

TEST_F(LogbookExportMediaModelTest, TableNamesMatchExactlyAndFormatsComeDatabaseFirst)
{
    // The page takes its span in seconds and the criteria carry milliseconds: 1000 and 2000 become
    // 1000000 and 2000000. Of the three names only "track" matches; "Track" differs in case and
    // adds no criteria.
    model.logbookStandartPosModel()->refresh("1000", "2000", 0);
    EXPECT_EQ(exported(stick, {"track", "Track", "gps"}, true, false), "Export completed successfully.");
    const auto calls = logbook->exportCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].criteria.size(), 1u);
    EXPECT_EQ(calls[0].criteria[0].type, 1);
    EXPECT_EQ(calls[0].criteria[0].fromMs, 1000000u);
    EXPECT_EQ(calls[0].criteria[0].toMs, 2000000u);
    EXPECT_EQ(calls[0].formats, std::vector<ExportFormat>{ExportFormat::Database});
    EXPECT_EQ(calls[0].directory, stick.toStdString() + "/tarne_export");

    // Both kinds unchecked: the logbook is still asked, with no format.
    exported(stick, {"track"}, false, false);
    ASSERT_EQ(logbook->exportCalls().size(), 2u);
    EXPECT_TRUE(logbook->exportCalls()[1].formats.empty());
    EXPECT_EQ(logbook->exportCalls()[1].criteria.size(), 1u);
    // Both: database, then text; every table, in the order asked.
    exported(stick, kAllTables);
    const auto all = logbook->exportCalls()[2];
    EXPECT_EQ(all.formats, (std::vector<ExportFormat>{ExportFormat::Database, ExportFormat::Text}));
    std::vector<int32_t> types;
    for (const auto& c : all.criteria) {
        types.push_back(c.type);
    }
    // Maps kAllTables entry by entry to the logbook's type numbers: track 1, enc 8, alerts 2,
    // events 3, settings 4, observations 11, sentences 12. Reordering that list changes this
    // expectation too.
    EXPECT_EQ(types, (std::vector<int32_t>{1, 8, 2, 3, 4, 11, 12}));
}

TEST_F(LogbookExportMediaModelTest, NoTableAsksNothingAndFailsWithUnknownError)
{
    // An empty list and a list without one known name end alike: the export starts, finds no
    // criteria and reports failure without calling the logbook.
    EXPECT_EQ(exported(stick, {}), "Export failed.\nUnknown error.");
    EXPECT_EQ(exported(stick, {"gps", "Alerts"}), "Export failed.\nUnknown error.");
    EXPECT_TRUE(logbook->exportCalls().empty());
}

TEST_F(LogbookExportMediaModelTest, APageWithoutASpanIsLeftOutAndTheOthersExported)
{
    // Neither text parses as a number, which leaves the settings page without a usable span. The
    // track page was never refreshed and still has its default span, so it alone is exported and
    // the run counts as a success.
    model.logbookSettingsModel()->refresh("not a number", "not a number", 0);
    EXPECT_EQ(exported(stick, {"track", "settings"}), "Export completed successfully.");
    EXPECT_EQ(linesWith(*logger, "invalid criterias"), 1);
    ASSERT_EQ(logbook->exportCalls().size(), 1u);
    ASSERT_EQ(logbook->exportCalls()[0].criteria.size(), 1u);
    EXPECT_EQ(logbook->exportCalls()[0].criteria[0].type, 1);
    // Only the page without a span: no call, the invalid-criteria code's text.
    EXPECT_EQ(exported(stick, {"settings"}), "Export failed.\nUnknown error.");
    EXPECT_EQ(model.exportResult(), 100);
    EXPECT_EQ(logbook->exportCalls().size(), 1u);
}

TEST_F(LogbookExportMediaModelTest, AnUnvisitedPageExportsTheDayItWasCreated)
{
    const uint64_t now = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
    exported(stick, {"alerts"});
    ASSERT_EQ(logbook->exportCalls().size(), 1u);
    const ExportCriteria c = logbook->exportCalls()[0].criteria.at(0);
    EXPECT_EQ(c.type, 2);
    EXPECT_EQ(c.fromMs, model.logbookAlertModel()->getFromUInt());
    EXPECT_EQ(c.toMs, model.logbookAlertModel()->getToUInt());
    EXPECT_LE(c.fromMs, now);
    EXPECT_GE(c.toMs, now);
    // The default span runs from midnight to 23:59:59, which is 86399000 ms on a 24-hour day and
    // so stays under the 86400000 ms of a full one.
    EXPECT_LE(c.toMs - c.fromMs, 86400000u);
}

TEST_F(LogbookExportMediaModelTest, ASecondExportWhileOneRunsStartsNothing)
{
    logbook->holdExports(true);
    QSignalSpy shown(&model, &LogbookModel::showInfo);
    EXPECT_TRUE(model.processExport(stick, {"track"}, true, true, false));
    ASSERT_TRUE(ecs_test::waitUntil([this] { return logbook->waitingExports() == 1 && model.isBusy(); }));
    // The second request also answers true although it starts nothing: a true result does not tell
    // the caller that an export of its own is running. Only one showInfo and one logbook call
    // follow.
    EXPECT_TRUE(model.processExport(stick, {"alerts"}, true, true, false));
    logbook->holdExports(false);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(logbook->exportCalls().size(), 1u);
    // Once the first has been reported a new one may start.
    exported(stick, {"alerts"});
    EXPECT_EQ(logbook->exportCalls().size(), 2u);
}

TEST_F(LogbookExportMediaModelTest, EveryCodeOfTheLogbookHasItsText)
{
    const std::vector<std::pair<int, QString>> cases = {
        {1, "Export failed.\nThe directory is not specified correctly."},
        {2, "Export failed.\nLack of permission to write data"},
        {3, "Export failed.\nThere is not enough free space."},
        {4, "Export failed.\nSQL Query Error"},
        {5, "Export failed.\nError in File System operations."},
        {42, "Export failed.\nUnknown error."},
    };
    for (const auto& c : cases) {
        // The forced code replaces the outcome of the next export, so each text can be checked
        // without bringing about the real failure. Codes 1 to 5 have a text of their own; 42
        // stands for a code without one.
        logbook->setForcedExportError(c.first);
        EXPECT_EQ(exported(stick, {"track"}), c.second) << c.first;
    }
    // Each failed export logs one line, so six cases give six.
    EXPECT_EQ(linesWith(*logger, "export errors"), static_cast<int>(cases.size()));
}

TEST_F(LogbookExportModelTest, WithoutAMediumNothingStarts)
{
    QSignalSpy shown(&model, &LogbookModel::showInfo);
    // The refusal is immediate: processExport answers false and showInfo has already been emitted
    // when it returns, hence no wait. The path checked at the end is what an empty medium joined
    // with the export folder's name would give.
    EXPECT_FALSE(model.processExport(QString(), kAllTables, true, true, false));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().first().toString(), "Export failed.\nThe directory is not specified correctly.");
    EXPECT_FALSE(model.isBusy());
    EXPECT_TRUE(logbook->exportCalls().empty());
    EXPECT_FALSE(QDir("/tarne_export").exists());
}

TEST_F(LogbookExportModelTest, WithoutTheLogbookTheUserIsToldOfAnUnknownError)
{
    // The logbook is withdrawn after the model was initialized, so the export has to notice its
    // absence when it runs. processExport still answers true, as exported() checks, and the
    // failure arrives through showInfo.
    modules.App()->setLogBook({});
    EXPECT_EQ(exported(dir.path(), kAllTables), "Export failed.\nUnknown error.");
    EXPECT_EQ(linesWith(*logger, "External logbook is nullptr"), 1);
}

// The busy flag changes on the GUI thread only, where QML reads it.
TEST_F(LogbookExportModelTest, BusyChangesOnTheGuiThread)
{
    std::vector<bool> onGuiThread;
    // With a direct connection the lambda runs on whichever thread emits, so the comparison tells
    // where the flag changed. A queued one would run on the model's thread and hide a wrong
    // emitter. The two entries are the change to busy and the change back.
    QObject::connect(&model, &LogbookModel::isBusyChanged, &model,
                     [&] { onGuiThread.push_back(QThread::currentThread() == model.thread()); }, Qt::DirectConnection);
    exported(dir.path(), {"track"});
    EXPECT_EQ(onGuiThread, (std::vector<bool>{true, true}));
}

TEST_F(LogbookExportMediaModelTest, DestroyingTheWindowModelWhileAnExportRuns)
{
    auto other = std::make_unique<LogbookModel>();
    other->initialize(engine.rootContext());
    logbook->holdExports(true);
    EXPECT_TRUE(other->processExport(stick, kAllTables, true, true, false));
    ASSERT_TRUE(ecs_test::waitUntil([this] { return logbook->waitingExports() == 1; }));
    // The release needs a thread of its own: reset() blocks this one while the destructor waits
    // for the held export, so a release written after it would never be reached.
    std::thread release([this] {
        // Lets the export go only once the destructor is waiting for it.
        std::this_thread::yield();
        logbook->holdExports(false);
    });
    other.reset();
    release.join();
    // The condition is never true, so this uses up its whole time and lets late events of the
    // destroyed model show themselves.
    ecs_test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(logbook->exportCalls().size(), 1u);
}

// The export reads the pages' spans while the window refreshes them and their jobs run, and a
// journal loads beside it (run under ThreadSanitizer too).
TEST_F(LogbookExportMediaModelTest, ExportWhilePagesRefreshAndTheJournalLoads)
{
    // The tracks lie at 1000 s to 1499 s, so each upper bound used below, 1500 s to 1504 s, takes
    // in all 500 of them however far the refreshes have got when the export reads the span.
    for (uint64_t i = 0; i < 500; ++i) {
        LogRecordTrack t;
        t.time = 1000000 + i * 1000;
        t.lat = 54.0;
        t.lon = 10.0;
        logbook->seed(t);
        LogRecordEncInstall install;
        install.time = 1000000 + i * 1000;
        install.text = R"({"results":["a","b"]})";
        logbook->seed(install);
    }
    velmora::ecs::gui::JournalTable journal;
    QSignalSpy shown(&model, &LogbookModel::showInfo);
    QSignalSpy loaded(&journal, &velmora::ecs::gui::JournalTable::loadFinished);
    ASSERT_TRUE(model.processExport(stick, kAllTables, true, true, false));
    for (int round = 0; round < 5; ++round) {
        model.logbookStandartPosModel()->refresh("1000", QString::number(1500 + round), 0);
        model.logbookAlertModel()->refresh("0", "100000", 0);
        model.logbookSettingsModel()->refresh("0", "100000", 0);
        journal.refresh("0", "4000000000");
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shown.count() == 1 && loaded.count() == 5; }, 20000));
    EXPECT_EQ(shown.first().first().toString(), "Export completed successfully.");
    // Five loads of the same span leave 1000 rows and not a multiple of that: a later load
    // replaces the rows of an earlier one.
    EXPECT_EQ(journal.rowCount(), 1000);
}

// A stick offered for the export and pulled out before it: the logbook is not asked, the export
// fails, and nothing lands in the stick's bare mount directory.
TEST_F(LogbookExportMediaModelTest, ExportOntoAStickPulledOutSinceTheQueryFails)
{
    ecs_test::PluggedStick pulled;
    ASSERT_TRUE(pulled.mounted());
    // Being offered is the precondition of the case: the path was valid when the user could choose
    // it and goes stale only with pull().
    ASSERT_TRUE(model.getExportMedia().contains(pulled.path()));
    ASSERT_TRUE(pulled.pull());
    EXPECT_EQ(exported(pulled.path(), {"track"}), "Export failed.\nThe directory is not specified correctly.");
    EXPECT_TRUE(logbook->exportCalls().empty());
    EXPECT_EQ(pulled.leftBehind(), QStringList());
}

TEST_F(LogbookExportMediaModelTest, MediaAreOfferedAndTheirFailuresReported)
{
    const QStringList offered = model.getExportMedia();
    EXPECT_EQ(offered, (QStringList{media + "/stick", media + "/tiny", media + "/readonly"}));
    // The 3000 tracks, at 1000 s to 3999 s, are more than the small medium can take. The span set
    // below, 1000 s to 5000 s, covers them all.
    logbook->seedInOneTransaction([this] {
        for (uint64_t i = 0; i < 3000; ++i) {
            LogRecordTrack t;
            t.time = 1000000 + i * 1000;
            t.lat = 54.0;
            t.lon = 10.0;
            logbook->seed(t);
        }
    });
    model.logbookStandartPosModel()->refresh("1000", "5000", 0);
    EXPECT_EQ(exported(media + "/tiny", {"track"}), "Export failed.\nThere is not enough free space.");
    // Hidden files are listed as well, so a partly written file left under a hidden name would
    // also fail the check.
    EXPECT_TRUE(QDir(media + "/tiny/tarne_export").entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(exported(media + "/readonly", {"track"}), "Export failed.\nLack of permission to write data");
    // The same tracks go through on the roomy stick, which shows that the two failures above come
    // from the media and not from the data.
    EXPECT_EQ(exported(media + "/stick", {"track"}), "Export completed successfully.");
    EXPECT_EQ(QDir(media + "/stick/tarne_export").entryList(QDir::Files).size(), 3);
}

} // namespace
