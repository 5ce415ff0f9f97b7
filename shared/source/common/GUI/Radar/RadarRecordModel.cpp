/*
 * Keeps the list of radar recording files for the pages and turns the user's commands into events,
 * file removals and copies. refresh() rebuilds the rows from the directory and drops the
 * selection, so a selected name comes from the latest listing. Starting and stopping merely send
 * events; the state follows when recordingStarted() or recordingStopped() is called, and these
 * also run and stop the timer that keeps the growing file's row current. Exports run on threads of
 * their own, one at a time behind m_exportMutex, and post their results back to the model's
 * thread.
 */
#include "GUI/Radar/RadarRecordModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

const QString kPermanentMessageKey = QStringLiteral("RadarRecord");
constexpr int kRecordsPathIndex = 6;

GuiBase* gui()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetGui() : nullptr;
}

// Without an application or a dispatcher the event is dropped silently. The payload's exact type
// is part of the contract: std::any hands a value back only as the type that was put in.
void send(int id, std::any payload)
{
    App* app = App::GetInstance();
    if (auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr) {
        dispatcher->sendEvent(id, std::move(payload), event_dispatch::EventIdentity::now(std::string()));
    }
}

// Gives an empty string when there are no settings yet; refresh() tests for that. The constructor
// calls this once, so a later change of the path does not reach the model.
QString recordsDirectoryFromSettings()
{
    App* app = App::GetInstance();
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    if (settings == nullptr) {
        return {};
    }
    const std::string& dataDir = settings->getAppPaths()[kRecordsPathIndex];
    return QString::fromStdString(dataDir) + QDir::separator() + RadarRecordModel::kExportFolder;
}

// The "*.db" files of the directory, newest first (equal times by name). Each file's time is
// read once: sorting through QDir reads and converts it again for every comparison.
QStringList listRecords(const QString& directory)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<fs::file_time_type, QString>> found;
    std::error_code error;
    // A directory that cannot be opened sets the error and the loop body never runs, which gives
    // an empty list. An error while stepping ends the listing with what was found so far.
    for (fs::directory_iterator it(directory.toStdString(), error), end; !error && it != end; it.increment(error)) {
        // As QDir lists them: name filters ignore case, hidden files stay out.
        const QString name = QString::fromStdString(it->path().filename().string());
        // Kept apart from the loop's own error, so a file that vanishes or cannot be read is left
        // out without ending the listing.
        std::error_code entryError;
        if (name.startsWith('.') || !name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ||
            !it->is_regular_file(entryError)) {
            continue;
        }
        const auto time = it->last_write_time(entryError);
        if (!entryError) {
            found.emplace_back(time, name);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QStringList names;
    names.reserve(static_cast<int>(found.size()));
    for (const auto& entry : found) {
        names.append(entry.second);
    }
    return names;
}

} // namespace

const QString RadarRecordModel::kExportFolder = QStringLiteral("RadarRecords");

// The directory is settled here, but no files are listed until refresh() is called or a recording
// starts.
RadarRecordModel::RadarRecordModel(QObject* parent, utils::TimeSource* time)
    : QAbstractListModel(parent), m_recordsDir(recordsDirectoryFromSettings())
{
    utils::TimeSource& source = time != nullptr ? *time : utils::TimeSource::system();
    m_refreshTimer = source.createTimer();
    m_refreshTimer->setTimeout([this] { onRefreshTimer(); });
}

// Joining can take as long as the copying still to be done, including exports queued behind the
// lock. Reports already posted but not yet delivered are dropped by Qt together with the object.
RadarRecordModel::~RadarRecordModel()
{
    // An export reads nothing of the model, but hands its results back to it.
    for (Export& running : m_exports) {
        if (running.thread.joinable()) {
            running.thread.join();
        }
    }
}

int RadarRecordModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

QVariant RadarRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_files.size()) {
        return {};
    }
    const QString& name = m_files.at(index.row());
    switch (role) {
    case NameRole:
        return name;
    // The size is read from the disk on each request and not cached, so a dataChanged for the row
    // is enough to show a grown file. 1536 bytes come out as "1.50 KiB"; a file that has gone
    // gives no value.
    case SizeRole: {
        const QFileInfo file(m_recordsDir + QDir::separator() + name);
        if (!file.exists()) {
            return {};
        }
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .formattedDataSize(file.size(), 2, QLocale::DataSizeIecFormat);
    }
    case SelectedRole:
        return m_selection.contains(name, Qt::CaseSensitive);
    default:
        // Views ask for Qt's own roles (size hint, font, alignment) and take an answer of the
        // wrong type as a fault; those get nothing.
        return role < Qt::UserRole ? QVariant() : QVariant(false);
    }
}

QHash<int, QByteArray> RadarRecordModel::roleNames() const
{
    return {{NameRole, "NameRole"}, {SizeRole, "SizeRole"}, {SelectedRole, "SelectedRole"}};
}

// Changes the flag and notifies, nothing more: no event is sent and the timer is not touched.
void RadarRecordModel::setIsRecording(bool recording)
{
    if (m_isRecording != recording) {
        m_isRecording = recording;
        emit isRecordingChanged(recording);
    }
}

void RadarRecordModel::setRefreshWhenRecording(bool refresh)
{
    if (m_refreshWhenRecording != refresh) {
        m_refreshWhenRecording = refresh;
        emit refreshWhenRecordingChanged(refresh);
    }
}

// Changes the flag alone; the rows are selected by selectAll() or setSelection().
void RadarRecordModel::setAllSelected(bool all)
{
    if (m_allSelected != all) {
        m_allSelected = all;
        emit allSelectedChanged(all);
    }
}

void RadarRecordModel::setIsExporting(bool exporting)
{
    if (m_isExporting != exporting) {
        m_isExporting = exporting;
        emit isExportingChanged(exporting);
    }
}

void RadarRecordModel::setIsSelected(bool selected)
{
    if (m_isSelected != selected) {
        m_isSelected = selected;
        emit isSelectedChanged(selected);
    }
}

void RadarRecordModel::refresh()
{
    if (m_recordsDir.isEmpty()) {
        ECS_LOG(ERROR) << "records dir path is empty";
        return;
    }
    // The reset brackets every change to the rows, so views do not read the list while it is half
    // replaced. The selection goes too, since its names may no longer exist. With an empty path
    // the method returns before this and the old rows stay.
    beginResetModel();
    m_files.clear();
    m_selection.clear();
    setIsSelected(false);
    setAllSelected(false);
    m_files = listRecords(m_recordsDir);
    endResetModel();
}

void RadarRecordModel::startRecord(bool compression)
{
    GuiBase* root = gui();
    if (root == nullptr || root->m_radarSensorSettingsModel == nullptr) {
        return;
    }
    const int index = root->m_radarSensorSettingsModel->currentRadarIndex();
    // An index of -1 stands for no current radar; the user is told through the same signal that
    // carries the export messages.
    if (index == -1) {
        emit exportProcessChanged(tr("Failed to find active radar"));
        return;
    }
    // The recording state is not set here; it changes once recordingStarted() is called.
    send(event_dispatch::RadarRecordStart, std::tuple<int, bool>(index, compression));
}

void RadarRecordModel::stopRecord()
{
    send(event_dispatch::RadarRecordStop, 0);
}

void RadarRecordModel::recordingStarted(const std::string& file)
{
    if (QThread::currentThread() != thread()) {
        // The name is captured by value, because the caller's reference need not outlive this
        // call. The queued call then finds itself on the model's thread and goes on below.
        QMetaObject::invokeMethod(this, [this, file] { recordingStarted(file); }, Qt::QueuedConnection);
        return;
    }
    m_recordingFile = QString::fromStdString(file);
    setIsRecording(true);
    m_refreshTimer->start(kRefreshIntervalMs);
    if (GuiBase* root = gui()) {
        root->addPermanentMessage(kPermanentMessageKey, tr("Radar image is recording"));
    }
    // Brings the new file into the rows, where onRefreshTimer() looks it up; this also clears the
    // selection.
    refresh();
}

void RadarRecordModel::recordingStopped()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { recordingStopped(); }, Qt::QueuedConnection);
        return;
    }
    m_recordingFile.clear();
    setIsRecording(false);
    m_refreshTimer->stop();
    if (GuiBase* root = gui()) {
        root->removePermanentMessage(kPermanentMessageKey);
    }
}

void RadarRecordModel::onRefreshTimer()
{
    // A timeout that arrives after the flag was cleared ends here without starting the timer
    // again, which breaks the chain.
    if (!m_isRecording) {
        return;
    }
    // The timer is single-shot: the next second is waited for first, so a reset below
    // cannot lose it.
    m_refreshTimer->start(kRefreshIntervalMs);
    // The timer keeps running while this is off, so switching it on takes effect at the next
    // timeout.
    if (!m_refreshWhenRecording) {
        return;
    }
    // The rows hold bare file names, so a path such as "/data/a.db" is reduced to "a.db" first. A
    // file that is not listed gives -1 and is skipped.
    const int row = m_files.indexOf(QFileInfo(m_recordingFile).fileName());
    if (row >= 0) {
        emit dataChanged(index(row), index(row));
    }
}

// Comparing sizes is enough because the selection holds names from m_files without duplicates: 2
// of 3 files gives selected but not all, 3 of 3 gives both. It is called for a valid row, so
// m_files is not empty here.
void RadarRecordModel::updateSelectionFlags()
{
    setIsSelected(!m_selection.isEmpty());
    setAllSelected(m_selection.size() == m_files.size());
}

void RadarRecordModel::setSelection(int row, bool selection)
{
    if (row < 0 || row >= m_files.size()) {
        return;
    }
    const QString& name = m_files.at(row);
    if (selection) {
        // Keeps the names unique; a second entry would upset the size comparison in
        // updateSelectionFlags().
        if (!m_selection.contains(name)) {
            m_selection.append(name);
        }
    } else {
        m_selection.removeOne(name);
    }
    updateSelectionFlags();
    emit dataChanged(index(row), index(row));
}

void RadarRecordModel::selectAll()
{
    // The selected state of all rows may change at once, so a reset replaces a dataChanged for
    // each row.
    beginResetModel();
    if (m_allSelected) {
        m_selection.clear();
        setAllSelected(false);
    } else {
        m_selection = m_files;
        setAllSelected(true);
    }
    setIsSelected(!m_selection.isEmpty());
    endResetModel();
}

void RadarRecordModel::deleteSelectedRecords()
{
    for (const QString& name : qAsConst(m_selection)) {
        QFile::remove(m_recordsDir + QDir::separator() + name);
    }
    // Listing again also shows what was not removed: such a file comes back as an unselected row.
    refresh();
}

void RadarRecordModel::reapExports()
{
    for (auto it = m_exports.begin(); it != m_exports.end();) {
        if (it->done->load()) {
            // The flag is set just before the worker posts its report, so this join waits for
            // little more than that post.
            it->thread.join();
            it = m_exports.erase(it);
        } else {
            ++it;
        }
    }
}

void RadarRecordModel::exportSelected(QString media)
{
    reapExports();
    // The worker's report is queued to this thread, so it cannot clear the flag before this method
    // has returned and the export is in the list.
    setIsExporting(true);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Copies: the page lets the selection change while the files are copied.
    const QString recordsDir = m_recordsDir;
    const QStringList names = m_selection;
    std::thread worker([this, recordsDir, names, media, done] {
        const QString text = runExport(recordsDir, names, media);
        // Must come before the report, otherwise the check in reportFromExport() could count this
        // very export as still running.
        done->store(true);
        reportFromExport(text);
    });
    m_exports.push_back({std::move(worker), std::move(done)});
}

void RadarRecordModel::reportFromExport(const QString& text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            emit exportProcessChanged(text);
            // Another export may still wait for the lock.
            bool running = false;
            // With exports A and B started, A's report finds B unfinished and the flag stays on;
            // B's report finds both done and clears it.
            for (const Export& other : m_exports) {
                running = running || !other.done->load();
            }
            setIsExporting(running);
        },
        Qt::QueuedConnection);
}

QString RadarRecordModel::runExport(QString recordsDir, QStringList names, QString media)
{
    {
        const char name[] = "RadarRecordM export";
        // Linux takes thread names of at most 16 bytes with the closing zero and rejects longer
        // ones, so the name is cut to 15 characters: "RadarRecordM ex".
        char shortName[16] = {};
        std::memcpy(shortName, name, sizeof(shortName) - 1);
        pthread_setname_np(pthread_self(), shortName);
    }
    std::lock_guard<std::mutex> lock(m_exportMutex);
    // Tested after the lock is taken, because the medium may have been pulled out while an earlier
    // export was running.
    if (!ecsUtils::isAvailableFlash(media)) {
        ECS_LOG(ERROR) << "medium gone: " << media.toStdString();
        return tr("An error occurred while exporting.");
    }
    namespace fs = std::filesystem;
    const fs::path target = fs::path(media.toStdString()) / kExportFolder.toStdString();
    std::error_code error;
    if (!fs::is_directory(target, error)) {
        fs::create_directories(target, error);
        if (error || !fs::is_directory(target, error)) {
            ECS_LOG(ERROR) << "Failed to create directory " << target.string() << ": " << error.message();
            return tr("An error occurred while exporting.") + " " + tr("Failed to create directory");
        }
    }
    bool failed = false;
    for (const QString& name : names) {
        const fs::path from = fs::path(recordsDir.toStdString()) / name.toStdString();
        const fs::path to = target / name.toStdString();
        error.clear();
        // With copy_options::none a file already on the medium is not overwritten and counts as a
        // failure. The loop goes on: if the second of three names fails, the first and third are
        // still copied and the user gets the error text.
        if (!fs::copy_file(from, to, fs::copy_options::none, error) || error) {
            ECS_LOG(ERROR) << "Failed to export " << from.string() << ": " << error.message();
            failed = true;
        }
    }
    return failed ? tr("An error occurred while exporting a file.") : tr("Export completed successfully.");
}

} // namespace velmora::ecs::gui
