#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GUI/Senc/JournalTable.h"
#include "TestMedia.h"
#include "TestUtils.h"
#include "utils/ecsUtils.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::JournalTable;

namespace {

constexpr uint64_t kJan = 1705312800000; // 15 January 2024 10:00 UTC
constexpr uint64_t kJul = 1720000000000; // July 2024

LogRecordEncInstall installRecord(uint64_t time, const std::string& text)
{
    LogRecordEncInstall r;
    r.time = time;
    r.text = text;
    return r;
}

// Members go in reverse order: the tester before the model it watches, and the model before the
// temporary directory that holds the logbook. The model is also built before the constructor body
// sets the logbook, so it cannot rely on finding one at construction.
class JournalTableTest : public ::testing::Test {
protected:
    JournalTableTest()
    {
        velmora::logger::LOG::setLogger(logger);
        logbook = std::make_shared<platform::LogbookStandIn>(dir.filePath("db"));
        App::GetInstance()->setLogBook(logbook);
    }
    // This body runs while the members still live, so the application lets go of the logbook
    // before its directory is removed, and the next case does not inherit this one's logbook or
    // logger.
    ~JournalTableTest() override
    {
        App::GetInstance()->setLogBook({});
        velmora::logger::LOG::setLogger({});
    }

    // The spy is connected before the refresh, so an early end signal is not missed. The bounds
    // are seconds since 1970 as text, and the default upper one lies in the year 2096. A failed
    // ASSERT leaves this helper but not the calling case.
    void load(const QString& from = "0", const QString& to = "4000000000")
    {
        QSignalSpy finished(&journal, &JournalTable::loadFinished);
        journal.refresh(from, to);
        EXPECT_TRUE(journal.isBusy());
        ASSERT_TRUE(ecs_test::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_FALSE(journal.isBusy());
    }
    // Returns the flag carried by the first end signal. A wait that runs out also gives false,
    // besides failing the case through EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    bool exported(const QString& to)
    {
        QSignalSpy finished(&journal, &JournalTable::exportFinished);
        journal.exportInstallResults(to);
        EXPECT_TRUE(ecs_test::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_FALSE(journal.isBusy());
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    QString at(int row, int role) const { return journal.data(journal.index(row), role).toString(); }

    QTemporaryDir dir;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::LogbookStandIn> logbook;
    JournalTable journal;
    // Checks the model's signals and indexes against the Qt model rules at each change. In Fatal
    // mode a breach ends the process instead of failing one case.
    QAbstractItemModelTester tester{&journal, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(JournalTableTest, EachResultLineIsARowAndBadRecordsGiveNone)
{
    // The rows add up as 3 + 0 + 0 + 1 = 4: an empty list and text that is not JSON give none,
    // while a plain string in place of a list counts as one line.
    logbook->seed(installRecord(kJan, R"({"results":["Cell A installed","Cell B installed","Cell C: SSE 26"]})"));
    logbook->seed(installRecord(kJan + 1000, R"({"results":[]})"));
    logbook->seed(installRecord(kJan + 2000, "not json"));
    logbook->seed(installRecord(kJan + 3000, R"({"results":"Only line"})"));
    load();
    ASSERT_EQ(journal.rowCount(), 4);
    EXPECT_FALSE(journal.isJournalEmpty());
    // Row 1 belongs to the three-line record whichever way the rows are sorted, as that record
    // fills rows 0 to 2 or 1 to 3. The other row is three seconds later and so has another date
    // text.
    const QString date = at(1, JournalTable::DateRole);
    int sameDate = 0;
    for (int row = 0; row < journal.rowCount(); ++row) {
        sameDate += at(row, JournalTable::DateRole) == date ? 1 : 0;
    }
    EXPECT_EQ(sameDate, 3);
    QStringList texts;
    for (int row = 0; row < journal.rowCount(); ++row) {
        texts << at(row, JournalTable::ResultRole);
    }
    EXPECT_TRUE(texts.contains("Cell C: SSE 26"));
    EXPECT_TRUE(texts.contains("Only line"));
    // The numbers are pinned because Qt::UserRole is 256 and the roles follow it; 259 is the first
    // one past them.
    EXPECT_EQ(journal.roleNames().value(257), "dateRole");
    EXPECT_EQ(journal.roleNames().value(258), "resultRole");
    EXPECT_FALSE(journal.data(journal.index(0), 259).isValid());
}

TEST_F(JournalTableTest, RangeIsAskedInMillisecondsAndBadTextCountsAsZero)
{
    // The upper bound of 86400 seconds becomes 86400000 ms and is inclusive, so the first record
    // is in and the one a millisecond later is out.
    logbook->seed(installRecord(86400000, R"({"results":["edge"]})"));
    logbook->seed(installRecord(86400001, R"({"results":["after"]})"));
    load("0", "86400");
    ASSERT_EQ(journal.rowCount(), 1);
    EXPECT_EQ(at(0, JournalTable::ResultRole), "edge");
    // Read as zero, a bad lower bound leaves the range as it was, while a bad upper bound shrinks
    // it to 0..0 and the journal comes out empty.
    load("zero", "86400");
    EXPECT_EQ(journal.rowCount(), 1);
    load("0", "abc");
    EXPECT_EQ(journal.rowCount(), 0);
}

TEST_F(JournalTableTest, WithoutTheLogbookTheJournalLoadsEmptyAndLogsOncePerAttempt)
{
    logbook->seed(installRecord(kJan, R"({"results":["x"]})"));
    load();
    // The journal holds a row by now, so the next load also shows that old rows are dropped when
    // the logbook is gone.
    App::GetInstance()->setLogBook({});
    load();
    EXPECT_EQ(journal.rowCount(), 0);
    load();
    EXPECT_EQ(logger->count("logbook is nullptr"), 2);
}

TEST_F(JournalTableTest, EmptyJournalOrNoMediumExportsNothing)
{
    // Nothing is loaded yet, so this export fails for want of rows; the later one has a row but no
    // directory.
    EXPECT_FALSE(exported(dir.filePath("medium")));
    logbook->seed(installRecord(kJan, R"({"results":["x"]})"));
    load();
    EXPECT_FALSE(exported(QString()));
    EXPECT_TRUE(logbook->exportCalls().empty());
}

// On a stick of the test media (tests/support/with-test-media.sh): the journal is exported only
// onto a medium mounted now.
TEST_F(JournalTableTest, MediaExportCoversTheEarliestToTheLatestRowAsTextThenDatabase)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media";
    }
    ecs_test::PluggedStick stick("journal");
    ASSERT_TRUE(stick.mounted());
    logbook->seed(installRecord(kJan, R"({"results":["first"]})"));
    logbook->seed(installRecord(kJan + 5000, R"({"results":["middle"]})"));
    logbook->seed(installRecord(kJan + 9000, R"({"results":["last"]})"));
    logbook->seed(installRecord(kJan + 99000, R"({"results":["outside"]})"));
    // Seconds 1705312800 to 1705312809 take in the first three records; the fourth lies 99 seconds
    // after the first.
    load(QString::number(kJan / 1000), QString::number((kJan + 9000) / 1000));
    ASSERT_EQ(journal.rowCount(), 3);
    const QString medium = stick.path();
    EXPECT_TRUE(exported(medium));
    const auto calls = logbook->exportCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].criteria.size(), 1u);
    EXPECT_EQ(calls[0].criteria[0].type, 9);
    EXPECT_EQ(calls[0].criteria[0].fromMs, kJan);
    EXPECT_EQ(calls[0].criteria[0].toMs, kJan + 9000);
    EXPECT_EQ(calls[0].formats, (std::vector<ExportFormat>{ExportFormat::Text, ExportFormat::Database}));
    EXPECT_EQ(calls[0].directory, medium.toStdString());
    // The directory as given: the files lie in it, three rows in the table.
    const QStringList files = QDir(medium).entryList({"enc_install_*.csv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile csv(QDir(medium).filePath(files.first()));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 4);

    // The single log entry expected below also proves that the successful export above logged no
    // error.
    logbook->setForcedExportError(3);
    EXPECT_FALSE(exported(medium));
    EXPECT_EQ(logger->count("export error"), 1);
}

TEST_F(JournalTableTest, OnlyTheNewestLoadFillsTheJournal)
{
    logbook->seed(installRecord(kJan, R"({"results":["old"]})"));
    logbook->seed(installRecord(kJul, R"({"results":["new"]})"));
    QSignalSpy finished(&journal, &JournalTable::loadFinished);
    // Each pair asks for everything and then for the one instant of the July record. Should an
    // overtaken wide load still fill the model, there would be two rows. Overtaken loads report
    // their end as well, hence 40 signals for 20 pairs.
    for (int i = 0; i < 20; ++i) {
        journal.refresh("0", "4000000000");
        journal.refresh(QString::number(kJul / 1000), QString::number(kJul / 1000));
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return finished.count() == 40; }));
    EXPECT_FALSE(journal.isBusy());
    ASSERT_EQ(journal.rowCount(), 1);
    EXPECT_EQ(at(0, JournalTable::ResultRole), "new");
}

// A stick offered for the export and pulled out before it: the logbook is not asked, the export
// fails, and nothing lands in the stick's bare mount directory.
TEST_F(JournalTableTest, MediaExportOntoAStickPulledOutSinceTheQueryFails)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media";
    }
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    ASSERT_TRUE(velmora::ecs::ecsUtils::getAvaliableFlashes().contains(stick.path()));
    logbook->seed(installRecord(kJan, R"({"results":["x"]})"));
    load();
    ASSERT_TRUE(stick.pull());
    EXPECT_FALSE(exported(stick.path()));
    EXPECT_TRUE(logbook->exportCalls().empty());
    EXPECT_EQ(stick.leftBehind(), QStringList());
}

TEST_F(JournalTableTest, MediaDestroyedWhileLoadsAndAnExportRun)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media";
    }
    ecs_test::PluggedStick stick("journal");
    ASSERT_TRUE(stick.mounted());
    for (int i = 0; i < 200; ++i) {
        logbook->seed(installRecord(kJan + i, R"({"results":["a","b"]})"));
    }
    // A model apart from the fixture's, so that it can be destroyed inside the case. Its first
    // load is waited for because an empty journal would export nothing, and the export has to be
    // under way when the model goes.
    auto other = std::make_unique<JournalTable>();
    other->refresh("0", "4000000000");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !other->isBusy(); }));
    other->exportInstallResults(stick.path());
    other->refresh("0", "4000000000");
    other.reset();
    SUCCEED();
}

// The offset name of the row's own time: under TZ=Europe/Berlin a January record reads
// "UTC+01:00" whatever the season of today.
TEST(JournalTableDates, OffsetNameIsTheRowsOwn)
{
    if (qgetenv("TZ") != "Europe/Berlin") {
        GTEST_SKIP() << "run with TZ=Europe/Berlin";
    }
    // 10:00 UTC in winter is 11:00 local, and 09:46:40 UTC in July is 11:46:40, each with the
    // offset of its own date.
    EXPECT_EQ(JournalTable::dateText(kJan), "15.01.2024 11:00:00 UTC+01:00");
    EXPECT_EQ(JournalTable::dateText(kJul), "03.07.2024 11:46:40 UTC+02:00");
}

} // namespace
