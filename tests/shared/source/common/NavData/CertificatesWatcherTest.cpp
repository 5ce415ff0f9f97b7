#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "AppModules.h"
#include "NavData/CertificatesWatcher.h"
#include "NavData/CertificatesWatcherClock.h"
#include "SdkManagerStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/SencManagerStandIn.h"

using velmora::ecs::CertificatesWatcher;
using velmora::ecs::CertificatesWatcherClock;

namespace {

constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;

int64_t local(int day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    // Built in the machine's own time zone, and hourOf() reads it back in that zone, so the
    // expectations are written in local hours.
    return QDateTime(QDate(2031, 1, day), QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

QString hourOf(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString("dd HH:mm"); }

SACertificate certificate(const std::wstring& name, int64_t end)
{
    SACertificate c;
    c.name = name;
    // Narrows character by character, which keeps plain ASCII names like those used here.
    c.engineBytes1 = QByteArray::fromStdString(std::string(name.begin(), name.end()));
    c.start = end - 365 * kDay;
    c.end = end;
    return c;
}

// Simulated time: each wait passes at once by its whole duration until the limit is reached;
// there the watcher waits for real, for a new list or for its stop.
class SimulatedClock : public CertificatesWatcherClock {
public:
    explicit SimulatedClock(int64_t start, int64_t limit) : m_now(start), m_limit(limit) {}

    int64_t nowMs() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    // Called with the watcher's lock held. Time passes in the caller's own thread, so days of
    // checks run without a real wait.
    void waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::chrono::milliseconds duration, const std::function<bool()>& wakeUp) override
    {
        // Asked first, so that a new list or a stop that is already pending neither moves the time
        // nor leaves an entry in durations.
        if (wakeUp()) {
            return;
        }
        {
            // Guards the clock's own state and is released before the real wait below; otherwise
            // set() and waitParked() would block while the watcher is parked.
            std::lock_guard<std::mutex> own(m_mutex);
            durations.push_back(duration.count());
            // A wait that ends exactly at the limit still passes, so one more check runs there and
            // the wait after it parks.
            if (m_now + duration.count() <= m_limit) {
                m_now += duration.count() + m_stepAfterWait;
                m_stepAfterWait = 0;
                return;
            }
            ++m_parkings;
            m_parkedChanged.notify_all();
        }
        // Gives up the caller's lock while waiting and returns when wakeUp() holds. The simulated
        // time does not move here.
        condition.wait(lock, wakeUp);
    }
    // Blocks until the watcher has come to wait at the limit `count` times.
    void waitParked(int count = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count runs over the clock's whole life, so a second parking is awaited with 2.
        m_parkedChanged.wait(lock, [this, count] { return m_parkings >= count; });
    }
    // Does not wake a parked watcher; the next updateCertificates() does, and it then sees the new
    // time.
    void set(int64_t now, int64_t limit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = now;
        m_limit = limit;
    }
    // The wall clock jumps by `ms` right after the next wait (a clock set by hand or by GNSS).
    void stepAfterNextWait(int64_t ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stepAfterWait = ms;
    }
    // Holds each wait asked for, including those that parked. The tests read it without the lock,
    // after the watcher has been stopped or destroyed.
    std::vector<int64_t> durations;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_parkedChanged;
    int64_t m_now;
    int64_t m_limit;
    // Used for one wait and then zero again; negative values set the clock back.
    int64_t m_stepAfterWait = 0;
    int m_parkings = 0;
};

struct Notice {
    std::wstring name;
    CertificatesWatcher::CertificateStatus status;
    int64_t at;
};

class CertificatesWatcherTest : public ::testing::Test {
protected:
    CertificatesWatcherTest() { velmora::logger::LOG::setLogger(logger); }
    // Takes the logger out of the global log before the fixture's members are destroyed.
    ~CertificatesWatcherTest() override { velmora::logger::LOG::setLogger({}); }

    platform::SencManagerStandIn& senc() { return *modules.sdk->sdkManager()->sencManager(); }

    void record(CertificatesWatcher& watcher, SimulatedClock& clock)
    {
        QObject::connect(
            &watcher, &CertificatesWatcher::notification, &watcher,
            [this, &clock](const SACertificate& cert, CertificatesWatcher::CertificateStatus status) {
                std::lock_guard<std::mutex> lock(mutex);
                notices.push_back({cert.name, status, clock.nowMs()});
            },
            Qt::DirectConnection);
    }
    std::vector<Notice> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }
    bool logged(const std::string& text) const
    {
        for (const auto& line : logger->lines()) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
    std::mutex mutex;
    std::vector<Notice> notices;
};

TEST(CertificatesWatcherSchedule, NextCheckTimes)
{
    // The next check comes an hour later, but is pulled forward when 11:00, 23:00 or midnight
    // comes sooner: 14:20 gives 15:20, 10:30 gives 11:00. A time exactly on 11:00 moves on to
    // 12:00.
    const std::vector<std::pair<int64_t, int64_t>> cases{
        {local(6, 10, 30), local(6, 11)},
        {local(6, 11, 0, 0, 0), local(6, 12)},
        {local(6, 22, 10), local(6, 23)},
        {local(6, 23, 30), local(7, 0)},
        {local(6, 14, 20), local(6, 15, 20)},
        {local(6, 10, 59, 59, 999), local(6, 11)},
        {local(6, 23, 0), local(7, 0)},
    };
    for (const auto& [now, next] : cases) {
        // Compared as text first for a readable failure, then to the millisecond.
        EXPECT_EQ(hourOf(CertificatesWatcher::calculateNextCheckTime(now)), hourOf(next)) << hourOf(now).toStdString();
        EXPECT_EQ(CertificatesWatcher::calculateNextCheckTime(now), next);
    }
}

TEST(CertificatesWatcherSchedule, StagesAtTheirBounds)
{
    using S = CertificatesWatcher::CertificateStatus;
    const int64_t noonHour = local(6, 11, 30); // both windows open
    const int64_t afternoon = local(6, 15, 0); // neither open
    // Time left, time of day, forced or not, expected stage. Expired and the last 24 hours are
    // announced at any hour. The seven-day stage needs 11:00 to 12:00 or 23:00 to 04:00, the
    // thirty-day stage 11:00 to 12:00; force lifts the hours but not the 30-day bound. Each bound
    // belongs to the longer stage: exactly one day left is still the seven-day stage.
    const std::vector<std::tuple<int64_t, int64_t, bool, std::optional<S>>> cases{
        {-1, afternoon, false, S::Expired},
        {0, afternoon, false, S::ExpiresIn24Hours},
        {kDay - 1, afternoon, false, S::ExpiresIn24Hours},
        {kDay, noonHour, false, S::ExpiresIn7Days},
        {kDay, afternoon, false, std::nullopt},
        {kDay, afternoon, true, S::ExpiresIn7Days},
        {7 * kDay - 1, noonHour, false, S::ExpiresIn7Days},
        {7 * kDay, noonHour, false, S::ExpiresIn30Days},
        {7 * kDay, afternoon, false, std::nullopt},
        {7 * kDay, afternoon, true, S::ExpiresIn30Days},
        {30 * kDay - 1, noonHour, false, S::ExpiresIn30Days},
        {30 * kDay, noonHour, false, std::nullopt},
        {30 * kDay, noonHour, true, std::nullopt},
        // Noon itself lies outside the hour before it.
        {3 * kDay, local(6, 12), false, std::nullopt},
        {10 * kDay, local(6, 12), false, std::nullopt},
        {3 * kDay, local(6, 11), false, S::ExpiresIn7Days},
        {3 * kDay, local(6, 3, 59, 59, 999), false, S::ExpiresIn7Days},
        {3 * kDay, local(6, 4), false, std::nullopt},
        {3 * kDay, local(6, 23), false, S::ExpiresIn7Days},
        {10 * kDay, local(6, 23), false, std::nullopt},
        {10 * kDay, local(6, 0), false, std::nullopt},
    };
    for (const auto& [remaining, now, force, expected] : cases) {
        const auto status = CertificatesWatcher::statusOf(certificate(L"A", now + remaining), now, force);
        EXPECT_EQ(status, expected) << remaining << " at " << hourOf(now).toStdString() << " force " << force;
    }
}

// Days of hourly checks from the first change the chart engine announces.
TEST_F(CertificatesWatcherTest, AnnouncesEachStageAtItsHoursOverSimulatedDays)
{
    const int64_t start = local(6, 15, 0);
    const int64_t limit = local(8, 15, 0);
    SimulatedClock clock(start, limit);
    CertificatesWatcher watcher(&clock, nullptr);
    record(watcher, clock);
    ASSERT_TRUE(senc().putCertificates({certificate(L"TEN", start + 10 * kDay), certificate(L"THREE", start + 3 * kDay),
                                        certificate(L"HOURS", start + 20 * kHour + kDay * 3),
                                        certificate(L"GONE", start - kHour)}));
    // The first change starts the watcher, so the list and the recording have to be in place
    // before it.
    watcher.updateCertificates();
    clock.waitParked();
    watcher.stop();

    std::map<std::wstring, QStringList> hours;
    for (const Notice& n : taken()) {
        hours[n.name] << hourOf(n.at);
    }
    // The forced first check and the first regular check both at the start, then the windows.
    EXPECT_EQ(hours[L"TEN"], (QStringList{"06 15:00", "07 11:00", "08 11:00"}));
    // At the limit exactly one day is left, which is still the seven-day stage, so no notice of
    // the last 24 hours appears.
    EXPECT_EQ(hours[L"THREE"], (QStringList{"06 15:00", "06 23:00", "07 00:00", "07 01:00", "07 02:00", "07 03:00",
                                            "07 11:00", "07 23:00", "08 00:00", "08 01:00", "08 02:00", "08 03:00",
                                            "08 11:00"}));
    // Expired from the start: announced twice at once, then at every check.
    const QStringList gone = hours[L"GONE"];
    // Stops the test before the entries are read by index.
    ASSERT_GE(gone.size(), 3);
    EXPECT_EQ(gone[0], "06 15:00");
    EXPECT_EQ(gone[1], "06 15:00");
    // The last wait is the one at the limit, after which nothing is checked.
    EXPECT_EQ(gone.size(), 1 + static_cast<int>(clock.durations.size()));
    // Every wait is at most an hour.
    for (int64_t d : clock.durations) {
        EXPECT_LE(d, kHour);
        EXPECT_GT(d, 0);
    }
    // The one with 3 days and 20 hours enters its last day on the 9th, after the limit.
    EXPECT_EQ(hours[L"HOURS"].first(), "06 15:00");
}

TEST_F(CertificatesWatcherTest, NewCertificateIsNotAnnouncedBeforeTheNextWindow)
{
    const int64_t start = local(6, 14, 0);
    // Start and limit are the same, so the watcher parks at its first wait.
    SimulatedClock clock(start, start);
    CertificatesWatcher watcher(&clock, nullptr);
    record(watcher, clock);
    watcher.updateCertificates(); // an empty list starts the watcher
    clock.waitParked();
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_TRUE(taken().empty());

    // Set before the list changes, because the change wakes the watcher and it reads the clock
    // then.
    clock.set(local(6, 15, 0), local(7, 12, 0));
    ASSERT_TRUE(senc().putCertificates({certificate(L"TWENTY", local(6, 15) + 20 * kDay)}));
    watcher.updateCertificates();
    clock.waitParked(2);
    watcher.stop();
    std::vector<QString> at;
    for (const Notice& n : taken()) {
        at.push_back(hourOf(n.at));
        EXPECT_EQ(n.status, CertificatesWatcher::ExpiresIn30Days);
    }
    // Just the first check after the start is forced. The certificate added at 15:00 therefore
    // waits for the window at 11:00, and the check at 12:00 is outside it again.
    EXPECT_EQ(at, (std::vector<QString>{"07 11:00"}));
}

TEST_F(CertificatesWatcherTest, WithoutAChangeNoCheckEverRuns)
{
    // The window is open and the certificate has expired, so a single check would be enough to
    // produce a notice.
    SimulatedClock clock(local(6, 11, 30), local(9, 0, 0));
    {
        // The inner block destroys the watcher before the results are read.
        CertificatesWatcher watcher(&clock, nullptr);
        record(watcher, clock);
        ASSERT_TRUE(senc().putCertificates({certificate(L"GONE", local(1, 0))}));
        EXPECT_FALSE(watcher.isRunning());
    }
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(clock.durations.empty());
}

TEST_F(CertificatesWatcherTest, ClockSteppedBackDoesNotDelayTheNextCheck)
{
    const int64_t start = local(6, 14, 20);
    SimulatedClock clock(start, start + kHour);
    CertificatesWatcher watcher(&clock, nullptr);
    record(watcher, clock);
    ASSERT_TRUE(senc().putCertificates({certificate(L"GONE", local(1, 0))}));
    // Arranged before the start, since the first wait passes at once. It leads from 14:20 to 15:20
    // and then back two hours, to 13:20.
    clock.stepAfterNextWait(-2 * kHour);
    watcher.updateCertificates();
    clock.waitParked();
    watcher.stop();
    // Forced, first regular, then the one check after the first hour's wait: at 13:20 by the
    // stepped clock, not three hours later.
    const auto all = taken();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(hourOf(all[2].at), "06 13:20");
    ASSERT_GE(clock.durations.size(), 2u);
    EXPECT_EQ(clock.durations[0], kHour);
    // After the step the schedule is computed afresh from the wall clock.
    EXPECT_EQ(clock.durations[1], kHour);
}

TEST_F(CertificatesWatcherTest, ChangeAfterStopStartsNothing)
{
    SimulatedClock clock(local(6, 11, 30), local(6, 11, 30));
    CertificatesWatcher watcher(&clock, nullptr);
    record(watcher, clock);
    watcher.stop();
    ASSERT_TRUE(senc().putCertificates({certificate(L"GONE", local(1, 0))}));
    watcher.updateCertificates();
    // Neither a change nor an explicit start() revives a stopped watcher, and the list is not even
    // read.
    watcher.start();
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(watcher.certificates().empty());
}

TEST_F(CertificatesWatcherTest, FailedReadNeitherStartsNorMarksAChange)
{
    SimulatedClock clock(local(6, 11, 30), local(6, 11, 30));
    CertificatesWatcher watcher(&clock, nullptr);
    ASSERT_TRUE(senc().putCertificates({certificate(L"GONE", local(1, 0))}));
    // The engine does hold an expired certificate, so a successful read would have started the
    // watcher.
    senc().failNext("getCertificates");
    watcher.updateCertificates();
    EXPECT_TRUE(logged("failed to get certificates"));
    EXPECT_FALSE(watcher.isRunning());
    // The engine empties the list before it fails.
    EXPECT_TRUE(watcher.certificates().empty());
}

// Changes stream in from another thread while the watcher checks; the GUI thread stops and
// destroys it in the middle.
TEST_F(CertificatesWatcherTest, ChangesFromAnotherThreadWhileChecking)
{
    CertificatesWatcherClock& clock = CertificatesWatcherClock::system();
    auto watcher = std::make_unique<CertificatesWatcher>(&clock, nullptr);
    std::atomic<int> count{0};
    QObject::connect(
        watcher.get(), &CertificatesWatcher::notification, watcher.get(),
        [&count](const SACertificate&, CertificatesWatcher::CertificateStatus) { ++count; }, Qt::DirectConnection);
    ASSERT_TRUE(senc().putCertificates({certificate(L"GONE", clock.nowMs() - kHour)}));
    std::atomic<bool> go{true};
    std::thread dispatcher([&] {
        while (go.load()) {
            // Each change wakes the watcher from its wait of up to an hour; without that, 50
            // notices could not arrive before the deadline.
            watcher->updateCertificates();
        }
    });
    // Bounded: a watcher that stopped notifying must fail the test, not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (count.load() < 50 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Stopped while the other thread still reports changes, so calls of updateCertificates() also
    // arrive during and after the stop.
    watcher->stop();
    go.store(false);
    // The thread uses the watcher through this pointer, so it has to end before reset() destroys
    // the object.
    dispatcher.join();
    watcher.reset();
    EXPECT_GE(count.load(), 50) << "the watcher's thread notified " << count.load() << " times in 120 s";
}

} // namespace
