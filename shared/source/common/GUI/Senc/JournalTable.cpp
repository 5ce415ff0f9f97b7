/*
 * Lists the results of ENC installations from the logbook and exports them to a medium, with the
 * logbook work done on worker threads. refresh and exportInstallResults start jobs through
 * startJob; a worker never touches the rows or the busy state but queues a call back to the
 * object's thread. A load is parked in m_loads under a mutex until adoptLoad takes it, and the
 * generation number decides whether it may replace the rows. Each started job must end in exactly
 * one jobEnded, or the model stays busy.
 */
#include "GUI/Senc/JournalTable.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>
#include <pthread.h>

#include "GUI/Logbook/LogbookModel.h"
#include "app/App.h"
#include "logbook/ExportRecords.h"
#include "logbook/ILogBook.h"
#include "logbook/LogRecords.h"
#include "logger/Log.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

JournalTable::JournalTable(QObject* parent) : QAbstractListModel(parent) {}

// The jobs use this object, so they must all have ended before its members go; destroying a
// joinable std::thread would also terminate the program. Destruction therefore blocks for as long
// as a running load or export takes.
JournalTable::~JournalTable()
{
    for (auto& job : m_jobs) {
        if (job->thread.joinable()) {
            job->thread.join();
        }
    }
}

int JournalTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant JournalTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case DateRole:
        return dateText(row.time);
    case ResultRole:
        return row.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalTable::roleNames() const
{
    return {{DateRole, "dateRole"}, {ResultRole, "resultRole"}};
}

void JournalTable::setIsBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit isBusyChanged();
    }
}

bool JournalTable::getExportHeader(ExportHeader& header)
{
    return LogbookModel::getExportHeader(header);
}

// Expects an object such as {"results": ["a", "b"]}, which gives two lines. Text that does not
// parse, or has no such key, gives an empty list and so no rows.
QStringList JournalTable::resultLines(const std::string& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    return document.object().toVariantMap().value(QStringLiteral("results")).toStringList();
}

QString JournalTable::dateText(uint64_t ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
    // The offset in force at the record's own time: a winter record keeps its winter offset.
    return local.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char(' ') +
           QTimeZone::systemTimeZone().displayName(local, QTimeZone::OffsetName);
}

void JournalTable::refresh(QString from_int, QString to_int)
{
    // The bounds arrive as text in seconds and the logbook is asked in milliseconds: "1700000000"
    // becomes 1700000000000. Text that is not a number counts as 0.
    const uint64_t fromMs = from_int.toULongLong() * 1000;
    const uint64_t toMs = to_int.toULongLong() * 1000;
    // Taken before the job starts, so that any load still under way becomes outdated at once.
    const unsigned generation = ++m_generation;
    startJob("JournalTable refresh", [this, fromMs, toMs, generation] { asyncRefresh(fromMs, toMs, generation); });
}

void JournalTable::exportInstallResults(QString dir)
{
    if (dir.isEmpty() || m_rows.isEmpty()) {
        // Without a medium the files would land in the working directory.
        if (dir.isEmpty() && !m_rows.isEmpty()) {
            ECS_LOG(ERROR) << "no medium chosen for the export";
        }
        // Even with nothing to export the caller sees the usual course: busy first, then
        // exportFinished(false) from the event loop, after this call has returned.
        setIsBusy(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A refresh may still be running, so the busy state follows the job count and is
                // not simply cleared.
                setIsBusy(m_running > 0);
                emit exportFinished(false);
            },
            Qt::QueuedConnection);
        return;
    }
    // The span of the rows shown, whichever order the logbook gave them in; read here, on the
    // GUI thread that owns the rows, with the header.
    uint64_t fromMs = m_rows.first().time;
    uint64_t toMs = fromMs;
    // Rows timed 500, 300 and 900 give the span 300 to 900. The first row can serve as the start
    // value because an empty table has already returned above.
    for (const Row& row : m_rows) {
        fromMs = std::min(fromMs, row.time);
        toMs = std::max(toMs, row.time);
    }
    ExportHeader header;
    getExportHeader(header);
    startJob(nullptr, [this, dir, header, fromMs, toMs] { asyncExport(dir, header, fromMs, toMs); });
}

void JournalTable::startJob(const char* name, std::function<void()> work)
{
    reapJobs();
    ++m_running;
    setIsBusy(true);
    auto job = std::make_unique<Job>();
    // The job lives on the heap, so this pointer stays good when its owner moves into m_jobs;
    // reapJobs frees it only after joining the thread.
    Job* raw = job.get();
    const std::string threadName = name != nullptr ? name : "";
    job->thread = std::thread([raw, threadName, work = std::move(work)] {
        if (!threadName.empty()) {
            // Linux allows 15 characters and a terminator for a thread name and rejects longer
            // ones, so "JournalTable refresh" is cut to "JournalTable re".
            pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
        }
        work();
        // Set as the thread's last step, so the join in reapJobs has next to nothing left to wait
        // for.
        raw->done = true;
    });
    m_jobs.push_back(std::move(job));
}

void JournalTable::reapJobs()
{
    // erase already returns the next job, so the iterator is advanced only past jobs that are
    // still running.
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs on the object's thread through the queued calls. With a load and an export under way, the
// first to end lowers the count from 2 to 1 and the model stays busy.
void JournalTable::jobEnded()
{
    --m_running;
    setIsBusy(m_running > 0);
}

void JournalTable::asyncRefresh(uint64_t fromMs, uint64_t toMs, unsigned generation)
{
    Rows rows;
    // Every way out of the load goes through here once. The rows are stored before the call is
    // queued, so adoptLoad finds them, and a failed load hands over an empty list, which clears
    // the table if it is still the newest.
    auto finish = [this, generation](Rows rows) {
        {
            std::lock_guard<std::mutex> lock(m_loadsMutex);
            m_loads[generation] = std::move(rows);
        }
        QMetaObject::invokeMethod(this, [this, generation] { adoptLoad(generation); }, Qt::QueuedConnection);
    };
    const std::shared_ptr<ILogBook> logbook = App::GetInstance()->getLogBook();
    if (!logbook) {
        ECS_LOG(ERROR) << "logbook is nullptr";
        finish({});
        return;
    }
    std::vector<LogRecordEncInstall> records;
    uint64_t count = 0;
    if (!logbook->selectEncInstall(fromMs, toMs, 1, 1, records, count)) {
        ECS_LOG(ERROR) << "select failed";
        finish({});
        return;
    }
    for (const LogRecordEncInstall& record : records) {
        // One record can give several rows: three result lines become three rows with the record's
        // time.
        for (const QString& line : resultLines(record.text)) {
            rows.append({record.time, line});
        }
    }
    finish(std::move(rows));
}

void JournalTable::adoptLoad(unsigned generation)
{
    Rows rows;
    {
        std::lock_guard<std::mutex> lock(m_loadsMutex);
        const auto it = m_loads.find(generation);
        if (it != m_loads.end()) {
            rows = std::move(it->second);
            m_loads.erase(it);
        }
    }
    // If loads 1 and 2 overlap and 2 lands first, its rows stay: load 1 no longer matches the
    // generation and its rows are dropped. It still counts as an ended job and still emits
    // loadFinished.
    if (generation == m_generation) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    jobEnded();
    emit loadFinished();
}

// The medium is checked here, on the worker, just before writing, since it may have been removed
// after the user chose it. Each failure leaves the result false and still reaches the queued call
// at the end.
void JournalTable::asyncExport(const QString& dir, const ExportHeader& header, uint64_t fromMs, uint64_t toMs)
{
    bool result = false;
    const std::shared_ptr<ILogBook> logbook = App::GetInstance()->getLogBook();
    if (!logbook) {
        ECS_LOG(ERROR) << "logbook is nullptr";
    } else if (!ecsUtils::isAvailableFlash(dir)) {
        ECS_LOG(ERROR) << "medium gone: " << dir.toStdString();
    } else {
        int error = 0;
        result = logbook->exportRecords(header, {{LogRecordType::EncInstall, fromMs, toMs}},
                                        {ExportFormat::Text, ExportFormat::Database}, dir.toStdString(), error);
        if (!result) {
            ECS_LOG(ERROR) << "export error";
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            // The job is counted off first, so whoever handles exportFinished already sees the new
            // busy state.
            jobEnded();
            emit exportFinished(result);
        },
        Qt::QueuedConnection);
}

} // namespace velmora::ecs::gui
