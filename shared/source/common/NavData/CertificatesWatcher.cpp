#include "NavData/CertificatesWatcher.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "app/SencManagerLookup.h"
#include "NavData/CertificatesWatcherClock.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"

namespace velmora::ecs {

namespace {

constexpr int64_t kHourMs = 3600000;
constexpr int64_t kDayMs = 86400000;
constexpr int64_t kWeekMs = 7 * kDayMs;
constexpr int64_t kMonthMs = 30 * kDayMs;

// The local day of an instant: its start, noon 12 hours later and the start of the next day.
struct LocalDay {
    int64_t start = 0;
    int64_t noon = 0;
    int64_t nextMidnight = 0;
};

LocalDay localDayOf(int64_t now)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).date();
    LocalDay day;
    day.start = QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    day.noon = day.start + 43200 * 1000LL;
    day.nextMidnight = QDateTime(date.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return day;
}

bool inHourBeforeNoon(const LocalDay& day, int64_t now)
{
    return now >= day.noon - kHourMs && now < day.noon;
}

} // namespace

CertificatesWatcher::CertificatesWatcher(QObject* parent) : CertificatesWatcher(nullptr, parent) {}

CertificatesWatcher::CertificatesWatcher(CertificatesWatcherClock* clock, QObject* parent)
    : QObject(parent), m_clock(clock != nullptr ? clock : &CertificatesWatcherClock::system())
{
    qRegisterMetaType<SACertificate>("SACertificate");
    qRegisterMetaType<CertificateStatus>("CertificatesWatcher::CertificateStatus");
}

CertificatesWatcher::~CertificatesWatcher() { stop(); }

void CertificatesWatcher::setClock(CertificatesWatcherClock* clock)
{
    m_clock.store(clock != nullptr ? clock : &CertificatesWatcherClock::system());
}

std::vector<SACertificate> CertificatesWatcher::certificates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_certificates;
}

void CertificatesWatcher::updateCertificates()
{
    {
        // After shutdown began nothing may start a thread on a dying object.
        std::lock_guard<std::mutex> lock(m_threadMutex);
        if (m_stopped) {
            return;
        }
    }
    const std::shared_ptr<ISencManager> senc = appSencManager();
    if (!senc) {
        return;
    }
    // The chart engine is read without the lock, so that a check never waits for it.
    std::vector<SACertificate> fresh;
    bool read = false;
    try {
        read = senc->getCertificates(fresh);
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << "getCertificates threw: " << e.what();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The engine's list replaces ours either way, as its in-place fill would.
        m_certificates = std::move(fresh);
        if (read) {
            m_listChanged = true;
        }
    }
    if (!read) {
        ECS_LOG(ERROR) << "failed to get certificates";
        return;
    }
    if (m_running.load()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_condition.notify_one();
    } else {
        start();
    }
}

void CertificatesWatcher::start()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_stopped || m_running.exchange(true)) {
        return;
    }
    if (m_monitorThread.joinable()) {
        // Cannot happen while the thread mutex is held around every start and stop; a
        // joinable handle must never be assigned over.
        m_running.store(false);
        return;
    }
    try {
        m_monitorThread = std::thread([this] { monitorLoop(); });
    } catch (const std::exception& e) {
        m_running.store(false);
        ECS_LOG(ERROR) << "failed to start certificates watcher: " << e.what();
    }
}

void CertificatesWatcher::stop()
{
    std::lock_guard<std::mutex> threadLock(m_threadMutex);
    m_stopped = true;
    if (m_running.exchange(false)) {
        // Notified under the data mutex: a monitor thread about to wait sees the cleared flag
        // before it waits, or is woken by this notice.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_condition.notify_all();
    }
    if (m_monitorThread.joinable()) {
        m_monitorThread.join();
    }
}

bool CertificatesWatcher::shouldNotifyForLess7Days(int64_t now)
{
    const LocalDay day = localDayOf(now);
    return (now >= day.start && now < day.start + 4 * kHourMs) || inHourBeforeNoon(day, now) ||
           (now >= day.nextMidnight - kHourMs && now < day.nextMidnight);
}

bool CertificatesWatcher::shouldNotifyForMore7Days(int64_t now) { return inHourBeforeNoon(localDayOf(now), now); }

int64_t CertificatesWatcher::calculateNextCheckTime(int64_t now)
{
    const LocalDay day = localDayOf(now);
    int64_t next = now + kHourMs;
    for (const int64_t candidate : {day.noon - kHourMs, day.noon, day.nextMidnight - kHourMs, day.nextMidnight}) {
        if (candidate > now && candidate < next) {
            next = candidate;
        }
    }
    return next;
}

namespace {

// The stage of a certificate with `remaining` ms left, given whether the 7-day and the 30-day
// stages may be announced now.
std::optional<CertificatesWatcher::CertificateStatus> stageOf(int64_t remaining, bool less7Allowed, bool more7Allowed)
{
    if (remaining < 0) {
        return CertificatesWatcher::Expired;
    }
    if (remaining < kDayMs) {
        return CertificatesWatcher::ExpiresIn24Hours;
    }
    if (remaining < kWeekMs) {
        return less7Allowed ? std::optional(CertificatesWatcher::ExpiresIn7Days) : std::nullopt;
    }
    if (remaining < kMonthMs && more7Allowed) {
        return CertificatesWatcher::ExpiresIn30Days;
    }
    return std::nullopt;
}

} // namespace

std::optional<CertificatesWatcher::CertificateStatus> CertificatesWatcher::statusOf(const SACertificate& cert,
                                                                                    int64_t now, bool force)
{
    return stageOf(cert.end - now, force || shouldNotifyForLess7Days(now), force || shouldNotifyForMore7Days(now));
}

void CertificatesWatcher::checkCertificate(const SACertificate& cert, int64_t now, bool force)
{
    if (const auto status = statusOf(cert, now, force)) {
        emit notification(cert, *status);
    }
}

void CertificatesWatcher::checkAllCertificates(bool force)
{
    // Decided under the lock for one clock reading, announced after it is released, so that a
    // receiver connected directly cannot deadlock against a new list coming in.
    std::vector<std::pair<SACertificate, CertificateStatus>> notices;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t now = m_clock.load()->nowMs();
        // The windows of the day are the same for every certificate of one pass.
        const bool less7 = force || shouldNotifyForLess7Days(now);
        const bool more7 = force || shouldNotifyForMore7Days(now);
        for (const SACertificate& cert : m_certificates) {
            if (const auto status = stageOf(cert.end - now, less7, more7)) {
                notices.emplace_back(cert, *status);
            }
        }
    }
    for (const auto& [cert, status] : notices) {
        emit notification(cert, status);
    }
}

void CertificatesWatcher::monitorLoop()
{
    pthread_setname_np(pthread_self(), "CertWatcher");
    {
        // The list that started the thread is taken by the forced check; only a later one
        // cuts the first wait short.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listChanged = false;
    }
    checkAllCertificates(true);
    while (m_running.load()) {
        checkAllCertificates(false);
        CertificatesWatcherClock* clock = m_clock.load();
        const int64_t now = clock->nowMs();
        const int64_t next = calculateNextCheckTime(now);
        // A relative wait of at most an hour: a clock stepped back must not stall the checks.
        const std::chrono::milliseconds wait(std::clamp<int64_t>(next - now, 1, kHourMs));
        std::unique_lock<std::mutex> lock(m_mutex);
        clock->waitFor(m_condition, lock, wait, [this] { return !m_running.load() || m_listChanged; });
        if (!m_running.load()) {
            return;
        }
        m_listChanged = false;
    }
}

} // namespace velmora::ecs
