#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>

#include "AppModules.h"
#include "GUI/Logbook/ENCModel.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LogbookBaseModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "GUI/Logbook/SentencesModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::gui::ENCModel;
using velmora::ecs::gui::LogbookBaseModel;
using velmora::ecs::gui::LogBookAlertModel;
using velmora::ecs::gui::LogbookModel;
using velmora::ecs::gui::LogbookSettingsModel;
using velmora::ecs::gui::SentencesModel;
using velmora::ecs::gui::StandartPositionModel;

namespace {

// A page whose refresh job waits until the test lets it go, and which records the calls of
// the protocol.
class GatedPage : public LogbookBaseModel {
public:
    // The gate is opened first, because a job still waiting in asyncRefresh would otherwise keep
    // stopJobs from finishing. Both steps belong in this destructor: by the time the base class is
    // destroyed, the mutex and condition variable the job uses are gone.
    ~GatedPage() override
    {
        release();
        stopJobs();
    }
    bool initialize() override { return true; }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // Only records the request and sets the flag; nothing is drawn and no job starts, so
    // visibilityCalls holds exactly what the base class asked for.
    void setObjectsVisibility(bool visible) override
    {
        visibilityCalls.push_back(visible);
        jobsAtVisibilityCall = jobs.load();
        m_objectsVisible = visible;
    }
    // Sets the flag directly, so that a test can begin with a shown page while visibilityCalls is
    // still empty.
    void show() { m_objectsVisible = true; }
    // A show job that ends at once.
    void showBriefly()
    {
        // Goes through startShowJob, so this job is registered apart from the refresh job and can
        // begin and end while asyncRefresh is held at the gate.
        startShowJob([this] {
            emit busyChanged(true);
            emit busyChanged(false);
        });
    }
    bool released()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }
    void release()
    {
        // Nothing closes the gate again: once open, later refresh jobs pass straight through. The
        // flag is set under the mutex so that a job about to wait cannot miss the notification.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }

    // Atomic because job threads increment it while the test reads it.
    std::atomic<int> jobs{0};
    std::vector<bool> visibilityCalls;
    int jobsAtVisibilityCall = -1;

protected:
    // Runs on a job thread. The count goes up before the wait, so jobs == 1 tells a test that the
    // job has started but not that it has finished. The condition also covers a gate opened
    // beforehand. The mutex is released before the last signal, since a directly connected slot
    // that called released() would otherwise lock it a second time.
    void asyncRefresh() override
    {
        ++jobs;
        emit busyChanged(true);
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return open; });
        lock.unlock();
        emit busyChanged(false);
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
};

class LogbookPagesTest : public ::testing::Test {
protected:
    LogbookPagesTest()
    {
        velmora::logger::LOG::setLogger(logger);
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
        modules.App()->setLogBook(logbook);
    }
    // The logbook and logger are withdrawn in the body, while the members still exist. The
    // application is handed the logbook as a weak pointer, so the fixture's own shared pointer is
    // what keeps it alive during a test.
    ~LogbookPagesTest() override
    {
        modules.App()->setLogBook({});
        velmora::logger::LOG::setLogger({});
    }

    // Refreshes the page over [from, to] s and waits for the reset that ends the job.
    static void refreshed(LogbookBaseModel& page, uint64_t fromS = 0, uint64_t toS = 4000000000u, int interval = 0)
    {
        // The spy exists before refresh() so that a fast job's reset is not missed. A failed
        // ASSERT leaves only this helper and the calling test goes on, which is why tests check
        // the row count before they read rows.
        QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
        page.refresh(QString::number(fromS), QString::number(toS), interval);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0; }));
    }
    static QString text(const QAbstractItemModel& model, int row, int role)
    {
        // The role picks the value; the column is 0 throughout.
        return model.data(model.index(row, 0), role).toString();
    }

    QTemporaryDir dir;
    ecs_test::AppModules modules;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

// Records a signal emitted from a job thread on the test's thread, in emission order (a
// QSignalSpy would append from the job thread while the test reads it).
template <class Value>
class QueuedRecorder {
public:
    template <class Sender, class Signal>
    QueuedRecorder(Sender* sender, Signal signal)
    {
        // The queued connection runs the lambda on the thread m_context lives in, which is the one
        // that made the recorder. Values are therefore added only while that thread handles
        // events, and a test has to wait for the count even after the job has ended.
        QObject::connect(sender, signal, &m_context, [this](Value value) { values.push_back(value); },
                         Qt::QueuedConnection);
    }
    int count() const { return static_cast<int>(values.size()); }

    std::vector<Value> values;

private:
    // Declared after values and so destroyed before them. Its end cuts the connection, and no late
    // signal can append to a vector that is gone.
    QObject m_context;
};

// An empty latitude or longitude gives a record that lacks just that coordinate, which the
// distance test uses to make gaps.
LogRecordTrack track(uint64_t timeMs, std::optional<double> lat, std::optional<double> lon)
{
    LogRecordTrack record;
    record.time = timeMs;
    record.lat = lat;
    record.lon = lon;
    return record;
}

TEST_F(LogbookPagesTest, NeverRefreshedPageCoversItsCreationDay)
{
    GatedPage page;
    // The default span is a day in local time, and its end is 23:59:59.000, so the last 999 ms of
    // the day lie outside it. getFrom() and getTo() give the same milliseconds as text.
    const QDate today = QDate::currentDate();
    const qint64 from = QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 to = QDateTime(today, QTime(23, 59, 59)).toMSecsSinceEpoch();
    EXPECT_EQ(page.getFromUInt(), static_cast<quint64>(from));
    EXPECT_EQ(page.getToUInt(), static_cast<quint64>(to));
    EXPECT_EQ(page.getFrom(), QString::number(from));
    EXPECT_EQ(page.getTo(), QString::number(to));
    EXPECT_EQ(page.getOffset(), 0);
    EXPECT_FALSE(page.isBusy());
    EXPECT_FALSE(page.isObjectsVisible());
}

TEST_F(LogbookPagesTest, RefreshStoresSpanInMillisecondsAndRegisteredJobKeepsTheLatestSpan)
{
    GatedPage page;
    const uint64_t t = 1760000000u;
    // All three arguments are in seconds and are stored times 1000: an interval of 60 becomes an
    // offset of 60000. The gate is still closed, so the job started here stays registered during
    // the next refresh.
    page.refresh(QString::number(t), QString::number(t + 3600), 60);
    EXPECT_EQ(page.getFromUInt(), t * 1000);
    EXPECT_EQ(page.getToUInt(), (t + 3600) * 1000);
    EXPECT_EQ(page.getOffset(), 60000);

    // The second refresh starts no job but does replace the whole span; an end that is not a
    // number is stored as 0. The single job counted below has served both calls.
    page.refresh(QString::number(t + 10), QStringLiteral("not a number"), 5);
    EXPECT_EQ(page.getFromUInt(), (t + 10) * 1000);
    EXPECT_EQ(page.getToUInt(), 0u);
    EXPECT_EQ(page.getOffset(), 5000);

    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    page.release();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0; }));
    EXPECT_EQ(page.jobs.load(), 1);
    EXPECT_FALSE(page.isBusy());

    // The registration is released by the job's end: the next refresh starts a job again.
    page.refresh(QStringLiteral("1"), QStringLiteral("2"), 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 1; }));
    EXPECT_EQ(page.jobs.load(), 2);
}

// The end of a show job leaves a refresh job that still runs registered: a refresh asked for
// meanwhile keeps the span for later instead of waiting on the GUI thread for the running job.
TEST_F(LogbookPagesTest, AShowJobsEndDoesNotMakeARefreshWaitForTheRunningRefreshJob)
{
    GatedPage page;
    page.refresh(QStringLiteral("10"), QStringLiteral("20"), 0);
    // Waiting for the count makes sure the refresh job is at the gate before the show job starts;
    // without it the two might not overlap.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return page.jobs.load() == 1; }));
    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    page.showBriefly();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0; }));
    // Should the refresh wait for the gated job after all, the gate opens in time to end the
    // test rather than hang it.
    std::promise<void> answered;
    // The promise doubles as the stop signal: set_value() after a prompt refresh wakes the thread
    // at once and the gate stays shut. Only after 10 s without an answer does it open the gate,
    // and the released() check below then fails.
    std::thread watchdog([&page, done = answered.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            page.release();
        }
    });
    page.refresh(QStringLiteral("30"), QStringLiteral("40"), 0);
    answered.set_value();
    watchdog.join();
    EXPECT_FALSE(page.released());
    EXPECT_EQ(page.jobs.load(), 1);
    EXPECT_EQ(page.getFromUInt(), 30000u);
    // The running job's end releases it.
    page.release();
    // The first reset came from the show job, so the end of the refresh job is the second one.
    // Only then can a new refresh start job number 2.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 1 && !page.isBusy(); }));
    page.refresh(QStringLiteral("30"), QStringLiteral("40"), 0);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return page.jobs.load() == 2; }));
}

TEST_F(LogbookPagesTest, RefreshWithdrawsShownObjectsAfterStartingTheJob)
{
    GatedPage shown;
    shown.show();
    shown.release();
    shown.refresh(QStringLiteral("0"), QStringLiteral("10"), 0);
    // Checked right after refresh() returns: the withdrawal is made during the call and not by the
    // job. The hidden page further down gets no such call, not even one with false.
    ASSERT_EQ(shown.visibilityCalls, std::vector<bool>{false});
    EXPECT_TRUE(ecs_test::waitUntil([&] { return shown.jobs.load() == 1; }));

    GatedPage hidden;
    hidden.release();
    refreshed(hidden, 0, 10);
    EXPECT_TRUE(hidden.visibilityCalls.empty());
}

TEST_F(LogbookPagesTest, EveryJobEndsWithBusyFalseWithTheLogbookAbsentOrClosed)
{
    struct Case {
        bool present;
        const char* line;
    };
    // Two ways to have no usable logbook: an empty weak pointer, and a logbook that is there but
    // closed. In both, each page must still run its job to the end, or its busy state would never
    // clear.
    for (const Case& c : {Case{false, "External logbook is nullptr"}, Case{true, "Logbook database is not open"}}) {
        SCOPED_TRACE(c.line);
        logbook->setOpen(false);
        modules.App()->setLogBook(c.present ? std::weak_ptr<ILogBook>(logbook) : std::weak_ptr<ILogBook>());
        ENCModel enc;
        LogBookAlertModel alerts;
        StandartPositionModel trackPage;
        SentencesModel sentences;
        LogbookSettingsModel journal;
        for (LogbookBaseModel* page :
             std::initializer_list<LogbookBaseModel*>{&enc, &alerts, &trackPage, &sentences, &journal}) {
            QueuedRecorder<bool> busy(page, &LogbookBaseModel::busyChanged);
            refreshed(*page);
            // Two signals make one complete job, true and then false. They are queued to this
            // thread, so they may arrive after the reset that refreshed() waited for.
            ASSERT_TRUE(ecs_test::waitUntil([&] { return busy.count() == 2; }));
            EXPECT_FALSE(busy.values[1]);
            EXPECT_FALSE(page->isBusy());
        }
        EXPECT_TRUE(logger->contains(c.line));
        EXPECT_TRUE(logger->contains("External logbook is nullptr"));
        logbook->setOpen(true);
    }
}

TEST_F(LogbookPagesTest, TrackRowTexts)
{
    // Offsets are in minutes: 180 reads +03:00 and -90 reads -01:30. The speed of 5.0 shows as
    // 9.7, which agrees with metres per second turned into knots: 5.0 * 3600 / 1852 = 9.72. For
    // the navigation mode, 'S' has a name, the unknown 'x' gives an empty text and an unset mode
    // gives N/D.
    LogRecordTrack east = track(1760000000000u, 54.5, 10.25);
    east.timeZoneOffset = 180;
    east.sog = 5.0;
    east.navMode = 'S';
    east.hdg = 12.34;
    east.bladeRotation = 1.5f;
    LogRecordTrack west = track(1760000001000u, std::nullopt, std::nullopt);
    west.timeZoneOffset = -90;
    west.navMode = 'x';
    LogRecordTrack utc = track(1760000002000u, 54.6, 10.3);
    for (const LogRecordTrack& r : {east, west, utc}) {
        ASSERT_NE(logbook->seed(r), 0u);
    }
    StandartPositionModel page;
    // The tester is attached before the refresh so that it also watches the reset, and in Fatal
    // mode it aborts the run at the first breach of the item model's rules.
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 3);
    EXPECT_EQ(page.columnCount(), 17);
    EXPECT_EQ(page.roleNames().size(), 18);
    // Newest first.
    EXPECT_EQ(text(page, 0, StandartPositionModel::timeZoneRole), "00:00");
    EXPECT_EQ(text(page, 1, StandartPositionModel::timeZoneRole), "-01:30");
    EXPECT_EQ(text(page, 2, StandartPositionModel::timeZoneRole), "+03:00");
    EXPECT_EQ(text(page, 2, StandartPositionModel::speedRole), "9.7");
    // A missing speed is the number -1 and not the text N/D that other missing values give, so
    // whoever displays this role has to handle it separately.
    EXPECT_EQ(page.data(page.index(1, 0), StandartPositionModel::speedRole), QVariant(-1));
    EXPECT_EQ(text(page, 2, StandartPositionModel::navModeRole), "Simulator");
    EXPECT_EQ(text(page, 1, StandartPositionModel::navModeRole), "");
    EXPECT_EQ(text(page, 0, StandartPositionModel::navModeRole), "N/D");
    EXPECT_EQ(text(page, 1, StandartPositionModel::latRole), "N/D");
    EXPECT_EQ(text(page, 2, StandartPositionModel::hdgRole), QString::fromUtf8("12.3°"));
    EXPECT_EQ(text(page, 2, StandartPositionModel::bladeRotationRole), QString::fromUtf8("1.5°"));
    EXPECT_EQ(text(page, 0, StandartPositionModel::hdopRole), "N/D");
    EXPECT_EQ(text(page, 0, StandartPositionModel::crcRole), "N/D");
    EXPECT_FALSE(page.data(page.index(0, 0), StandartPositionModel::crcRole + 1).isValid());
}

TEST_F(LogbookPagesTest, TrackWithoutRowsShowsNothingAndSumsNothing)
{
    StandartPositionModel page;
    refreshed(page);
    // With no rows the request to show is dropped and the page stays hidden. The distance is still
    // answered, with 0.0, so a caller waiting for the signal is not left without one.
    page.setObjectsVisibility(true);
    EXPECT_FALSE(page.isObjectsVisible());
    QueuedRecorder<double> distance(&page, &StandartPositionModel::trackDistanceCalculated);
    EXPECT_TRUE(page.calculateTrackDistance());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return distance.count() == 1; }));
    EXPECT_EQ(distance.values[0], 0.0);
}

// GeodSolve's inverse distance in nautical miles.
double geodSolveNm(double lat1, double lon1, double lat2, double lon2)
{
    // Runs the GeographicLib command-line tool as an independent reference. Closing the write
    // channel ends its input, without which it would wait for more lines. An inverse solution
    // prints two azimuths and then the distance in metres, so field 2 is divided by 1852; value(2)
    // gives 0 instead of failing when the field is absent.
    QProcess process;
    process.start(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("9")});
    EXPECT_TRUE(process.waitForStarted());
    process.write(QStringLiteral("%1 %2 %3 %4\n").arg(lat1, 0, 'f', 9).arg(lon1, 0, 'f', 9).arg(lat2, 0, 'f', 9)
                      .arg(lon2, 0, 'f', 9).toLatin1());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    const QStringList fields = QString::fromLatin1(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(fields.size(), 3);
    return fields.value(2).toDouble() / 1852.0;
}

TEST_F(LogbookPagesTest, TrackDistanceSumsNeighbouringRowsWithPositionsWithoutBridgingGaps)
{
    // Newest first in the table: times ascend with the seeds, rows come out reversed.
    const std::vector<LogRecordTrack> seeds = {
        track(1000, 54.0, 10.0), track(2000, 54.1, 10.2), track(3000, std::nullopt, 10.3),
        track(4000, 54.3, 10.5), track(5000, 54.35, 10.9), track(6000, 54.4, std::nullopt)};
    for (const LogRecordTrack& r : seeds) {
        ASSERT_NE(logbook->seed(r), 0u);
    }
    StandartPositionModel page;
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 6);
    // Only neighbouring rows that both have a position count: rows 1 to 2 and rows 4 to 5. The
    // stretch from row 2 to row 4 across the gap is left out.
    const double expected = geodSolveNm(54.35, 10.9, 54.3, 10.5) + geodSolveNm(54.1, 10.2, 54.0, 10.0);
    QueuedRecorder<double> distance(&page, &StandartPositionModel::trackDistanceCalculated);
    page.calculateTrackDistance();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return distance.count() == 1; }));
    EXPECT_NEAR(distance.values[0], expected, 1e-6);

    // The third drawn point: rows 0 and 2 lack a coordinate, so it is the fourth row (index 4).
    QSignalSpy selected(&page, &LogbookBaseModel::selectRow);
    page.highlightTrackPoint(2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 4);
    // The drawn points end at number 3, so 4 names none and no row is selected.
    page.highlightTrackPoint(4);
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(LogbookPagesTest, TrackOfOneRowHasNoDistance)
{
    ASSERT_NE(logbook->seed(track(1000, 54.0, 10.0)), 0u);
    StandartPositionModel page;
    refreshed(page);
    QueuedRecorder<double> distance(&page, &StandartPositionModel::trackDistanceCalculated);
    page.calculateTrackDistance();
    // One position makes no leg, yet the result must still be signalled.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return distance.count() == 1; }));
    EXPECT_EQ(distance.values[0], 0.0);
}

TEST_F(LogbookPagesTest, AlertTypeTexts)
{
    struct Case {
        char priority;
        char state;
        const char* type;
    };
    // The text is two digits, one for the priority and one for the state. The cases give C 0, W 1,
    // A 2 and E 3, then N 0, O 1, U 3, S 4 and V 5. An unknown letter adds no digit, so '?' with
    // 'S' is just "4" and 'A' with '?' just "2".
    for (const Case& c : {Case{'A', 'V', "25"}, Case{'C', 'N', "00"}, Case{'E', 'O', "31"}, Case{'W', 'U', "13"},
                          Case{'?', 'S', "4"}, Case{'A', '?', "2"}}) {
        EXPECT_EQ(LogBookAlertModel::typeText(c.priority, c.state), c.type) << c.priority << c.state;
    }
}

TEST_F(LogbookPagesTest, AlertRowsPicksAndCentring)
{
    LogRecordAlarm noPosition;
    noPosition.time = 1000;
    noPosition.priority = 'A';
    noPosition.state = 'V';
    noPosition.category = 'B';
    noPosition.alertId = 3015;
    noPosition.description = "Anchor watch";
    // A later copy that differs only in having a position. Being newer, it becomes row 0, and the
    // alarm without a position becomes row 1.
    LogRecordAlarm placed = noPosition;
    placed.time = 2000;
    placed.lat = 54.0;
    placed.lon = 10.0;
    ASSERT_NE(logbook->seed(noPosition), 0u);
    ASSERT_NE(logbook->seed(placed), 0u);

    LogBookAlertModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QueuedRecorder<bool> busy(&page, &LogbookBaseModel::busyChanged);
    page.setObjectsVisibility(true); // empty page: nothing starts
    EXPECT_FALSE(page.isObjectsVisible());
    EXPECT_EQ(busy.count(), 0);

    refreshed(page);
    ASSERT_EQ(page.rowCount(), 2);
    EXPECT_EQ(page.columnCount(), 12);
    EXPECT_EQ(text(page, 1, LogBookAlertModel::latRole), "N/D");
    EXPECT_EQ(text(page, 1, LogBookAlertModel::lonRole), "N/D");
    EXPECT_NE(text(page, 0, LogBookAlertModel::latRole), "N/D");
    EXPECT_EQ(text(page, 0, LogBookAlertModel::typeRole), "25");
    EXPECT_EQ(text(page, 0, LogBookAlertModel::categoryRole), "B");
    EXPECT_EQ(page.data(page.index(0, 0), LogBookAlertModel::idRole).toInt(), 3015);
    EXPECT_EQ(text(page, 0, LogBookAlertModel::descrRole), "Anchor watch");

    QSignalSpy selected(&page, &LogbookBaseModel::selectRow);
    page.highlightAlert(1);
    page.highlightAlert(2);
    page.highlightAlert(0xFFFFFFFFu); // -1 as an int
    page.highlightAlert(0x100000000u); // 0 as an int: the low word names the row
    // Of the four picks only the first and the last name a row; 2 is one past the end and -1 lies
    // before the start.
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);

    const size_t before = modules.calls("").size();
    // Row 0 does have a position, so it is the hidden state alone that stops the centring.
    page.centerByAlarm(0); // hidden: nothing reaches the chart
    EXPECT_EQ(modules.calls("").size(), before);
}

TEST_F(LogbookPagesTest, AlertsLocalTimeSections)
{
    const QDate day(2026, 3, 14);
    LogRecordAlarm late;
    // Two moments 40 minutes apart on either side of local midnight. They are built from local
    // date and time, so the expected texts hold in whatever zone the test runs. They also show
    // that utcRole answers local time.
    late.time = static_cast<uint64_t>(QDateTime(day, QTime(23, 30)).toMSecsSinceEpoch());
    LogRecordAlarm early;
    early.time = static_cast<uint64_t>(QDateTime(day.addDays(1), QTime(0, 10)).toMSecsSinceEpoch());
    ASSERT_NE(logbook->seed(late), 0u);
    ASSERT_NE(logbook->seed(early), 0u);
    LogBookAlertModel page;
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 2);
    EXPECT_EQ(text(page, 0, LogBookAlertModel::dateRole), "15/03/2026");
    EXPECT_EQ(text(page, 0, LogBookAlertModel::utcRole), "00:10:00");
    EXPECT_EQ(text(page, 1, LogBookAlertModel::dateRole), "14/03/2026");
    EXPECT_EQ(text(page, 1, LogBookAlertModel::utcRole), "23:30:00");
}

TEST_F(LogbookPagesTest, EncLocalTimeTexts)
{
    LogRecordEnc record;
    record.time = 5000;
    record.timeZoneOffset = -300;
    record.chartName = "DE521010";
    record.issueDate = 0;
    record.updateDate = 0;
    record.edition = 7;
    record.updateNumber = 3;
    ASSERT_NE(logbook->seed(record), 0u);
    // The second record repeats the first at the same time with only the update date changed. It
    // comes out as row 0, so between equal times the one seeded later is listed first.
    record.updateDate = 1760000000u;
    ASSERT_NE(logbook->seed(record), 0u);
    ENCModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 2);
    EXPECT_EQ(page.columnCount(), 7);
    EXPECT_EQ(text(page, 0, ENCModel::timeZoneRole), "-05:00");
    // A zero issue date is shown as the day of the epoch, while a zero update date reads n/d. The
    // expected dates are made in local time because the page's are, and both fields count seconds,
    // unlike the record's time.
    EXPECT_EQ(text(page, 0, ENCModel::mapReleaseDateRole),
              QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(text(page, 1, ENCModel::dateReleaseRole), "n/d");
    EXPECT_EQ(text(page, 0, ENCModel::dateReleaseRole),
              QDateTime::fromSecsSinceEpoch(1760000000).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(text(page, 0, ENCModel::nameRole), "DE521010");
    EXPECT_EQ(text(page, 0, ENCModel::numberEditionRole), "7");
    EXPECT_EQ(text(page, 0, ENCModel::numberReleaseRole), "3");
}

TEST_F(LogbookPagesTest, EncShowThenHideWhileTheShowJobIsRegisteredStartsOneJob)
{
    ENCModel page;
    QueuedRecorder<bool> busy(&page, &LogbookBaseModel::busyChanged);
    // The first call starts a show job; the second comes while that job is registered and starts
    // none. The job's two busy signals are therefore all there are, and the page ends up hidden as
    // last asked.
    page.setObjectsVisibility(true);
    page.setObjectsVisibility(false);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return busy.count() == 2; }));
    EXPECT_FALSE(page.isObjectsVisible());
    // Uses up its whole time on purpose, so that a second job, had one been started, would get to
    // add its signals before the final count.
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(busy.count(), 2);
}

TEST_F(LogbookPagesTest, SentenceTexts)
{
    struct Seed {
        int32_t offset;
        int32_t dataType;
        bool active;
    };
    // The time rises by 1 ms per seed, so the rows come out reversed and the first seed is row 2.
    // Types 11 and 40 have no name and read N/D; 25 has one. An active sensor reads Primary,
    // another Secondary.
    const std::vector<Seed> seeds = {{0, 11, true}, {60, 40, false}, {-90, 25, true}};
    uint64_t time = 1000;
    for (const Seed& s : seeds) {
        LogRecordRawSensorData record;
        record.time = time++;
        record.timeZoneOffset = s.offset;
        record.dataType = s.dataType;
        record.sensorActive = s.active;
        record.sensorPriority = 2;
        record.content = "$GPGLL,5400.00,N,01000.00,E*00";
        ASSERT_NE(logbook->seed(record), 0u);
    }
    SentencesModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 3);
    EXPECT_EQ(page.columnCount(), 10);
    EXPECT_EQ(text(page, 2, SentencesModel::timeZoneRole), "00:00");
    EXPECT_EQ(text(page, 1, SentencesModel::timeZoneRole), "+01:00");
    EXPECT_EQ(text(page, 0, SentencesModel::timeZoneRole), "-01:30");
    EXPECT_EQ(text(page, 2, SentencesModel::datatypeRole), "N/D");
    EXPECT_EQ(text(page, 1, SentencesModel::datatypeRole), "N/D");
    EXPECT_EQ(text(page, 0, SentencesModel::datatypeRole), "USW radio target info");
    EXPECT_EQ(text(page, 0, SentencesModel::sensorActiveRole), "Primary");
    EXPECT_EQ(text(page, 1, SentencesModel::sensorActiveRole), "Secondary");
    EXPECT_EQ(text(page, 0, SentencesModel::contentRole), "$GPGLL,5400.00,N,01000.00,E*00");
    EXPECT_EQ(SentencesModel::dataTypeName(-1), "N/D");
    EXPECT_EQ(SentencesModel::dataTypeName(31), "Navigation status");
}

TEST_F(LogbookPagesTest, SentenceColumnDefaultsAndUnknownKey)
{
    SentencesModel page;
    const QVariantMap columns = page.visibilityColumns();
    EXPECT_EQ(columns.size(), 8);
    EXPECT_TRUE(columns.value("cbSensorName").toBool());
    EXPECT_FALSE(columns.value("cbContent").toBool());
    QSignalSpy changed(&page, &LogbookBaseModel::visibilityColumnsChanged);
    // A key outside the eight defaults is not refused: it is stored and signalled like a known
    // one, so a misspelt key goes unnoticed.
    page.setVisibilityColumn(QStringLiteral("cbSomething"), true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(page.visibilityColumns().value("cbSomething").toBool());
}

TEST_F(LogbookPagesTest, SettingsJournalWithoutRecordsHasOnlyTheCaptionColumn)
{
    LogbookSettingsModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy pageNumbers(&page, &LogbookSettingsModel::currPageNumbChanged);
    refreshed(page);
    EXPECT_EQ(page.totalPages(), 0);
    EXPECT_EQ(page.currPageNumb(), 0);
    // The number is signalled after a refresh even though it is 0 as before, so a listener cannot
    // take the signal to mean that the page has changed.
    ASSERT_GE(pageNumbers.count(), 1);
    EXPECT_EQ(pageNumbers.last().at(0).toInt(), 0);
    // The 43 rows are the fixed list of settings, there with or without records; records only add
    // columns. Role 256 is the caption and the value roles would begin at 257, so without records
    // both neighbours of 256 answer nothing.
    EXPECT_EQ(page.rowCount(), 43);
    EXPECT_EQ(page.columnCount(), 1);
    EXPECT_EQ(page.roleNames().size(), 1);
    EXPECT_EQ(page.getColumnTitle(0), "Defined settings");
    EXPECT_EQ(text(page, 0, 256), "Reason for recording");
    EXPECT_EQ(text(page, 42, 256), "CATZOC");
    EXPECT_FALSE(page.data(page.index(0, 0), 255).isValid());
    EXPECT_FALSE(page.data(page.index(0, 0), 257).isValid());
    // No GUI root here: no tooltip controller, and no tooltip rather than a crash.
    EXPECT_EQ(page.getTooltip(10), "");
}

TEST_F(LogbookPagesTest, SettingsJournalPages)
{
    for (int i = 0; i < 45; ++i) {
        LogRecordSettingsChanged record;
        record.time = 1000u * static_cast<uint64_t>(i + 1);
        record.scale = i; // the record's place, oldest 0
        // The cast hands the record over as its base type, by reference, so the object behind it
        // is still a LogRecordSettingsChanged.
        ASSERT_NE(logbook->seed(static_cast<const LogRecordSettings&>(record)), 0u);
    }
    LogbookSettingsModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    // A page shows up to 20 records, so 45 make pages of 20, 20 and 5. The caption adds one
    // column, giving 21 on a full page and 6 on the last. Value roles run from 257 for the first
    // record to 276 for the twentieth.
    EXPECT_EQ(page.totalPages(), 3);
    EXPECT_EQ(page.currPageNumb(), 0);
    EXPECT_EQ(page.columnCount(), 21);
    EXPECT_EQ(page.roleNames().value(276), "value20");
    // Newest first: the first column of page 0 is the 45th record.
    EXPECT_EQ(text(page, 13, 257), "44");

    QSignalSpy numbers(&page, &LogbookSettingsModel::currPageNumbChanged);
    QSignalSpy resets(&page, &LogbookSettingsModel::resetTable);
    // Valid pages are 0 to 2. A number outside is ignored without a signal, and the current page
    // stays.
    page.setCurrPageNumb(-1);
    page.setCurrPageNumb(3);
    EXPECT_EQ(numbers.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    page.setCurrPageNumb(2);
    EXPECT_EQ(page.columnCount(), 6);
    // The last page holds the five oldest records, newest first: scale 4 at role 257 down to scale
    // 0 at role 261.
    EXPECT_EQ(text(page, 13, 257), "4");
    EXPECT_EQ(text(page, 13, 261), "0");
    // Asking for the page already shown is not filtered out: it emits both signals again, hence a
    // count of 2.
    page.setCurrPageNumb(2);
    EXPECT_EQ(numbers.count(), 2);
    EXPECT_EQ(resets.count(), 2);
    page.setCurrPageNumb(1);
    EXPECT_EQ(page.columnCount(), 21);
}

TEST_F(LogbookPagesTest, SettingsJournalValueTexts)
{
    LogRecordSettingsActual r;
    r.hazardDetectionTime = 390;
    r.currentDraught = 12.34;
    r.designedWaterlineDraught = 0.0;
    r.orientation = 4;
    r.palette = 3;
    r.riverMode = 7;
    r.catzocValue = 3.0;
    r.hazardDetectionDistance = 1.852;
    r.trueMotion = false;
    r.sound = true;
    r.excludedDisplayGroups = std::vector<std::string>{};
    r.rmsInputMode = 'x';
    // The second argument is the row in the settings table, the same number that picks the
    // caption: 0 is the reason for recording and 42 is CATZOC. The reason follows from the type of
    // record and not from a field.
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 0).toString(), "At startup");
    EXPECT_EQ(LogbookSettingsModel::valueOf(LogRecordSettingsChanged(), 0).toString(), "Changed");
    // The detection time is kept in seconds and shown in minutes without trailing zeros: 390 / 60
    // = 6.5, and in the loop below 360 gives 6 and 45 gives 0.75.
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 9).toString(), "6.5 min");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 1).toString(), "12.3 m");
    // Zero is a value like others and is shown with its unit; "--" is kept for what cannot be
    // shown.
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 2).toString(), "0.0 m");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 8).toString(), "1.9 km");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 14).toString(), "--");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 17).toString(), "--");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 22).toString(), "Sea");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 15).toString(), "Relative");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 18).toString(), "On");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 19).toString(), "--");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 40).toString(), "Auto");
    // Without the CATZOC input mode the value is not shown.
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 42).toString(), "--");
    r.catzocInputMode = 'm';
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 42).toString(), "3.0 m");
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 41).toString(), "Manual Input");
    // No settings store here: the display-group rows show "--".
    EXPECT_EQ(LogbookSettingsModel::valueOf(r, 11).toString(), "--");
    for (const auto& c : std::vector<std::pair<int, const char*>>{{360, "6 min"}, {45, "0.75 min"}}) {
        r.hazardDetectionTime = c.first;
        EXPECT_EQ(LogbookSettingsModel::valueOf(r, 9).toString(), c.second);
    }
}

TEST_F(LogbookPagesTest, SettingsJournalColumnTitlesInLocalTime)
{
    LogRecordSettingsChanged record;
    const QDateTime at(QDate(2026, 7, 1), QTime(13, 45, 30));
    record.time = static_cast<uint64_t>(at.toMSecsSinceEpoch());
    record.timeZoneOffset = -600; // the record's own offset plays no part
    ASSERT_NE(logbook->seed(static_cast<const LogRecordSettings&>(record)), 0u);
    LogbookSettingsModel page;
    refreshed(page);
    // Title 0 belongs to the caption column, so the first record's title is number 1. Date and
    // time are parted by a line break so that the header takes two lines.
    EXPECT_EQ(page.getColumnTitle(1), "01.07.2026\r\n13:45:30");
}

// Views read every page while refreshes and show jobs run from their threads.
TEST_F(LogbookPagesTest, ModelsStayConsistentWhileJobsRun)
{
    // Every page gets 50 records, at 1000 ms to 1049 ms, well inside the 0 to 100 s span most
    // rounds use.
    for (int i = 0; i < 50; ++i) {
        LogRecordTrack r = track(1000 + i, 54.0 + i * 0.001, 10.0);
        ASSERT_NE(logbook->seed(r), 0u);
        LogRecordAlarm a;
        a.time = 1000 + i;
        a.lat = 54.0;
        a.lon = 10.0;
        ASSERT_NE(logbook->seed(a), 0u);
        LogRecordRawSensorData s;
        s.time = 1000 + i;
        ASSERT_NE(logbook->seed(s), 0u);
        LogRecordEnc e;
        e.time = 1000 + i;
        ASSERT_NE(logbook->seed(e), 0u);
        LogRecordSettingsChanged j;
        j.time = 1000 + i;
        ASSERT_NE(logbook->seed(static_cast<const LogRecordSettings&>(j)), 0u);
    }
    StandartPositionModel trackPage;
    LogBookAlertModel alerts;
    ENCModel enc;
    SentencesModel sentences;
    LogbookSettingsModel journal;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::vector<LogbookBaseModel*> pages = {&trackPage, &alerts, &enc, &sentences, &journal};
    for (LogbookBaseModel* page : pages) {
        // The testers are held in a vector declared after the pages, so they are destroyed first
        // and never watch a page that is gone.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            page, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    for (int round = 0; round < 5; ++round) {
        for (LogbookBaseModel* page : pages) {
            // Round 2 ends its span at 1 s, which leaves at most the record at exactly 1000 ms.
            // The tables thus shrink from 50 rows and grow back while the rows are read. Even
            // rounds ask for the objects to be shown and odd ones for them to be hidden.
            page->refresh(QStringLiteral("0"), QString::number(round == 2 ? 1 : 100), 0);
            page->setObjectsVisibility(round % 2 == 0);
            for (int row = 0; row < page->rowCount(); ++row) {
                page->data(page->index(row, 0), Qt::UserRole + 1);
            }
        }
        // Lets the jobs of this round end before the next begins. The result is not checked, since
        // the test is about consistency and not about speed.
        ecs_test::waitUntil([&] {
            for (LogbookBaseModel* page : pages) {
                if (page->isBusy()) {
                    return false;
                }
            }
            return true;
        });
    }
}

TEST_F(LogbookPagesTest, WindowModelPublishesPagesAndForwardsPicks)
{
    ASSERT_NE(logbook->seed(track(1000, 54.0, 10.0)), 0u);
    ASSERT_NE(logbook->seed(track(2000, 54.1, 10.0)), 0u);
    // Declared before the model, so the context that holds the model's properties outlives it.
    QQmlEngine engine;
    LogbookModel model;
    EXPECT_TRUE(model.initialize(engine.rootContext()));
    for (const char* name : {"LogbookModel", "LogbookTrackModel", "LogbookSentencesModel", "LogbookENCModel",
                             "LogbookAlertsModel", "LogbookObservationsModel", "LogbookLOPsModel"}) {
        EXPECT_TRUE(engine.rootContext()->contextProperty(name).isValid()) << name;
    }
    EXPECT_TRUE(engine.rootContext()->contextProperty("LogbookSettingsModel").isValid());
    EXPECT_TRUE(engine.rootContext()->contextProperty("LogbookEventsModel").isValid());
    EXPECT_FALSE(logger->contains("Failed create logbook"));
    ASSERT_NE(model.logbookStandartPosModel(), nullptr);
    ASSERT_NE(model.logbookAlertModel(), nullptr);
    EXPECT_FALSE(model.widgetVisible());
    model.onWidgetVisibilityChanged(true);
    EXPECT_TRUE(model.widgetVisible());

    refreshed(*model.logbookStandartPosModel());
    QSignalSpy selected(model.logbookStandartPosModel(), &LogbookBaseModel::selectRow);
    // The pick is made through the client interface, which shows that the model passes it on to
    // the track page. Both tracks have positions, so drawn point 1 is also row 1.
    velmora::ecs::ILogbookPickClient& client = model;
    client.highlightTrackPoint(1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);

    QSignalSpy busyChanged(&model, &LogbookModel::isBusyChanged);
    // Only a real change is signalled: false on an idle model and the second true emit nothing,
    // which leaves one signal.
    model.setIsBusy(false);
    model.setIsBusy(true);
    model.setIsBusy(true);
    EXPECT_EQ(busyChanged.count(), 1);
}

// Destroying the window model while every page's jobs run joins them: no job outlives its page.
TEST_F(LogbookPagesTest, DestroyingTheWindowModelWhileJobsRun)
{
    // The 2000 sentences and 2000 tracks give the jobs some work, so that destruction is likely to
    // meet them still running. All lie between 1 s and 3 s, inside the span refreshed below.
    for (int i = 0; i < 2000; ++i) {
        LogRecordRawSensorData s;
        s.time = 1000 + i;
        s.content = std::string(80, 'x');
        ASSERT_NE(logbook->seed(s), 0u);
        ASSERT_NE(logbook->seed(track(1000 + i, 54.0, 10.0)), 0u);
    }
    for (int round = 0; round < 3; ++round) {
        QQmlEngine engine;
        auto model = std::make_unique<LogbookModel>();
        model->initialize(engine.rootContext());
        // The track page is filled first so that the distance job started later has rows to add
        // up.
        refreshed(*model->logbookStandartPosModel());
        std::vector<LogbookBaseModel*> pages = {model->logbookStandartPosModel(), model->logbookAlertModel(),
                                                model->logbookENCModel(), model->logbookSentencesModel(),
                                                model->logbookSettingsModel(), model->logbookObservationsModel(),
                                                model->logbookEventModel()};
        for (LogbookBaseModel* page : pages) {
            page->refresh(QStringLiteral("0"), QStringLiteral("100"), 0);
        }
        // These calls put other jobs beside the refreshes, so the destructor has more than one
        // kind to wait for on some pages.
        model->logbookStandartPosModel()->calculateTrackDistance();
        model->logbookENCModel()->setObjectsVisibility(true);
        model->logbookObservationsModel()->setObjectsVisibility(true);
        model->logbookEventModel()->setObjectsVisibility(true);
        model->logbookEventModel()->addEventMark();
        model.reset();
        // Leaves time for events still queued when the model went. The test has no final check of
        // its own: what it asks is that the teardown neither crashes nor hangs, three times over.
        ecs_test::waitUntil([] { return false; }, 20);
    }
}

} // namespace
