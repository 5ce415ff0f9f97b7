/*
 * Runs the background work of a logbook page on at most two threads, one for refreshing and one
 * for showing, and keeps the span they work on. A request registers its job and starts the thread;
 * the job's busyChanged(false) first marks it ended on its own thread, then, queued, makes the
 * page's thread adopt the results and free the slot. Results pass between the threads under
 * m_pageMutex. A derived class must call stopJobs in its own destructor, since the jobs use its
 * overrides.
 */
#include "GUI/Logbook/LogbookBaseModel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "app/App.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

namespace {

// The end flag of the job the calling thread runs for a page; null on every other thread.
thread_local std::atomic<bool>* t_jobEnded = nullptr;

// "90" gives 90000. Text that cannot be read as an unsigned number gives 0, with no error
// reported.
uint64_t secondsTextToMs(const QString& text)
{
    bool ok = false;
    const qulonglong seconds = text.toULongLong(&ok);
    return ok ? static_cast<uint64_t>(seconds) * 1000u : 0u;
}

} // namespace

LogbookBaseModel::LogbookBaseModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Until the first refresh the span is today in local time, from midnight to 23:59:59, in
    // milliseconds.
    const QDate today = QDateTime::currentDateTime().date();
    m_from = static_cast<uint64_t>(QDateTime(today, QTime(0, 0, 0, 0)).toMSecsSinceEpoch());
    m_to = static_cast<uint64_t>(QDateTime(today, QTime(23, 59, 59, 0)).toMSecsSinceEpoch());
    // Connected first, so that a job is marked ended on its own thread before its end reaches
    // the handler: the handler releases only the jobs that ended, and a refresh job may still
    // run when a show job's end arrives.
    connect(
        this, &LogbookBaseModel::busyChanged, this,
        [](bool busy) {
            if (!busy && t_jobEnded != nullptr) {
                t_jobEnded->store(true);
            }
        },
        Qt::DirectConnection);
    // Queued, because the handler resets the model and that must happen on the page's thread,
    // whichever thread sent the signal.
    connect(this, &LogbookBaseModel::busyChanged, this, &LogbookBaseModel::onBusyChanged, Qt::QueuedConnection);
}

LogbookBaseModel::~LogbookBaseModel()
{
    stopJobs();
}

void LogbookBaseModel::stopJobs()
{
    // Set before the joins, so that refresh and startShowJob start nothing new. A job already
    // running is not cut short: the joins wait for it.
    m_stopping = true;
    join(m_refreshThread);
    join(m_showThread);
}

void LogbookBaseModel::join(std::thread& thread)
{
    // Joining a thread that was never started or is already joined would throw, so this test lets
    // stopJobs run more than once.
    if (thread.joinable()) {
        thread.join();
    }
}

LogbookBaseModel::Span LogbookBaseModel::span() const
{
    Span span;
    span.from = m_from.load();
    span.to = m_to.load();
    const int64_t offset = m_offset.load();
    // The interval is unsigned, so a negative offset must become 0; converted directly, -5000
    // would turn into a huge interval.
    span.interval = offset > 0 ? static_cast<uint64_t>(offset) : 0u;
    return span;
}

// Takes seconds and stores milliseconds: ("100", "200", 5) is kept as 100000, 200000 and 5000. The
// span is stored even when no job can be started.
void LogbookBaseModel::refresh(QString from_int, QString to_int, int offset)
{
    m_offset = static_cast<int64_t>(offset) * 1000;
    m_from = secondsTextToMs(from_int);
    m_to = secondsTextToMs(to_int);
    if (m_refreshRegistered || m_stopping) {
        // The running job's end lets the next refresh read the span stored now.
        return;
    }
    m_refreshRegistered = true;
    // Cleared before the new thread exists. A flag left over from the previous job would let the
    // end of a show job release this refresh while it still runs.
    m_refreshEnded = false;
    // The previous job has emitted its end and is finishing or finished.
    join(m_refreshThread);
    m_refreshThread = std::thread([this] { runJob(m_refreshEnded, [this] { asyncRefresh(); }); });
    // What is drawn belongs to the rows of the earlier request, so it is switched off when a new
    // one starts.
    if (m_objectsVisible) {
        setObjectsVisibility(false);
    }
}

// A request made while a show job is registered is dropped, not kept for later.
void LogbookBaseModel::startShowJob(std::function<void()> job)
{
    if (m_showRegistered || m_stopping) {
        return;
    }
    m_showRegistered = true;
    m_showEnded = false;
    join(m_showThread);
    m_showThread = std::thread([this, job = std::move(job)] { runJob(m_showEnded, job); });
}

// The thread-local pointer tells the direct busyChanged handler which job is ending. The job
// itself must emit busyChanged(false): returning from here does not mark it ended, and its slot
// would stay taken.
void LogbookBaseModel::runJob(std::atomic<bool>& ended, const std::function<void()>& job)
{
    t_jobEnded = &ended;
    job();
    t_jobEnded = nullptr;
}

void LogbookBaseModel::setObjectsVisibility(bool /*visible*/) {}

// Answers milliseconds although refresh takes seconds: after a start of "100" this gives "100000".
QString LogbookBaseModel::getFrom() const
{
    return QString::number(m_from.load());
}

QString LogbookBaseModel::getTo() const
{
    return QString::number(m_to.load());
}

quint64 LogbookBaseModel::getFromUInt() const
{
    return m_from.load();
}

quint64 LogbookBaseModel::getToUInt() const
{
    return m_to.load();
}

int LogbookBaseModel::getOffset() const
{
    return static_cast<int>(m_offset.load());
}

bool LogbookBaseModel::isObjectsVisible() const
{
    return m_objectsVisible.load();
}

bool LogbookBaseModel::isBusy() const
{
    return m_busy.load();
}

void LogbookBaseModel::resetView()
{
    beginResetModel();
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        adoptJobResults();
    }
    // The replaced results are freed after the mutex is released, so a job waiting for it is not
    // held up, but still inside the reset, before views read the rows again.
    releaseReplacedResults();
    endResetModel();
}

void LogbookBaseModel::onBusyChanged(bool busy)
{
    m_busy = busy;
    if (!busy) {
        // Runs at the end of either kind of job, and before the slots are freed: a refresh
        // requested from within a refresh job's reset only stores its span.
        resetView();
        // Only a job that has ended is released, so that the next request never joins a job
        // that still runs.
        if (m_refreshEnded) {
            m_refreshRegistered = false;
        }
        if (m_showEnded) {
            m_showRegistered = false;
        }
    }
}

void LogbookBaseModel::nameThread(const char* name)
{
    // Linux allows 15 characters and the closing null, and refuses longer names. "LogBookAlertM
    // show" is cut to "LogBookAlertM s"; the zeroed array supplies the null.
    char shortName[16] = {};
    std::memcpy(shortName, name, std::min(std::strlen(name), sizeof(shortName) - 1));
    pthread_setname_np(pthread_self(), shortName);
}

// Answers null after logging the reason, with closedLine as the caller's text for a closed
// logbook. The shared pointer keeps the logbook object alive while the caller works with it.
std::shared_ptr<ILogBook> LogbookBaseModel::openLogbook(const char* closedLine)
{
    App* app = App::GetInstance();
    std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    if (logbook == nullptr) {
        ECS_LOG(ERROR) << "External logbook is nullptr";
        return nullptr;
    }
    if (!logbook->isOpen()) {
        ECS_LOG(ERROR) << closedLine;
        return nullptr;
    }
    return logbook;
}

ISDKScene* LogbookBaseModel::mainSdkScene()
{
    return MainScene::sdkScene();
}

QString LogbookBaseModel::dateText(uint64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toString(QStringLiteral("dd/MM/yyyy"));
}

QString LogbookBaseModel::timeText(uint64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toString(QStringLiteral("hh:mm:ss"));
}

// -210 gives "-03:30" and 330 gives "+05:30"; zero alone has no sign. Hours wrap at 24, so 1500
// minutes give "+01:00".
QString LogbookBaseModel::offsetText(int32_t minutes)
{
    if (minutes == 0) {
        return QStringLiteral("00:00");
    }
    // Widened before the sign is turned, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const int64_t magnitude = minutes < 0 ? -static_cast<int64_t>(minutes) : minutes;
    const QString sign = minutes < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return sign + QStringLiteral("%1:%2")
                      .arg((magnitude / 60) % 24, 2, 10, QLatin1Char('0'))
                      .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

} // namespace velmora::ecs::gui
