/*
 * Keeps a chart engine's installed charts, permits and certificates, and answers queries from the
 * store and the engine's fixture. A change copies the store's state, edits the copy and hands it
 * to commit; events go out after the store lock is released. Separate mutexes guard the store,
 * held calls, shown updates, object queries and the dispatcher. They are not recursive, so
 * consumeFailure, now and storeDirectory must not be called with m_storeMutex held, while methods
 * ending in Locked expect it held. Callers can steer the behaviour with one-shot failures,
 * scripted answers, a settable clock and calls that are held and released.
 */
#include "SencManagerStandIn.h"
#include "../scene/SdkScene.h"

#include <limits>

#include "../SdkEngine.h"
#include "../chart/ChartFixture.h"
#include "../chart/ChartObjectStandIn.h"
#include "../chart/ExchangeSet.h"
#include "../chart/S57Codes.h"
#include "ArchiveExtractor.h"
#include "MediumFile.h"
#include "PermitFile.h"
#include "X509SelfSignature.h"
#include "event_dispatch/EventIds.h"
#include "sdk/Codes.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSslCertificate>
#include <QStringList>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>

namespace platform {

SencManagerStandIn::SencManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine)
    : m_log(log)
    , m_engine(std::move(engine))
    , m_attachments("SencManager", log)
{
}

SencManagerStandIn::~SencManagerStandIn() = default;

void SencManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    // weak_from_this gives an empty pointer unless a shared_ptr owns the manager, so it has to be
    // created that way to be drawn. The scenes are called before the lock is taken, so
    // m_updatesMutex is not held while they run.
    std::vector<std::weak_ptr<SdkScene>> drawing = ScenePictureSource::drawOn(scenes, weak_from_this());
    std::lock_guard<std::mutex> lock(m_updatesMutex);
    m_drawingScenes = std::move(drawing);
}

// Adds one diamond for each stored position and leaves the marks already in out alone. A scene of
// another type, or one without a shown update, adds nothing. Shown updates are keyed by scene
// name, so the name given to showCellUpdate has to equal the scene's own name.
void SencManagerStandIn::pictureForScene(const ISDKScene* scene, GeoPicture& out) const
{
    const auto* sdkScene = dynamic_cast<const SdkScene*>(scene);
    if (sdkScene == nullptr) {
        return;
    }
    const std::string name = sdkScene->name().toStdString();
    std::lock_guard<std::mutex> lock(m_updatesMutex);
    const auto it = m_shownUpdates.find(name);
    if (it == m_shownUpdates.end()) {
        return;
    }
    for (const QGeoCoordinate& position : it->second.positions) {
        GeoPicture::Mark mark;
        mark.position = position;
        mark.shape = GeoPicture::Shape::Diamond;
        mark.role = GeoPicture::Role::Highlight;
        mark.size = 16.0;
        out.marks.push_back(mark);
    }
}

void SencManagerStandIn::redrawScenes() const
{
    // The scenes are collected under the lock and told after it is released. A scene that asked
    // for its picture from within picturesChanged would otherwise block in pictureForScene, which
    // takes the same mutex. Scenes that no longer exist are skipped.
    std::vector<std::shared_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_updatesMutex);
        for (const auto& weak : m_drawingScenes) {
            if (auto scene = weak.lock()) {
                scenes.push_back(std::move(scene));
            }
        }
    }
    for (const auto& scene : scenes) {
        scene->picturesChanged();
    }
}

namespace {

// Names are compared exactly, upper and lower case included. installCharts and deleteCharts both
// refuse a dataset listed here.
const QStringList& preinstalledDatasets()
{
    static const QStringList names{"Chart1",        "OVERVIEW",           "OVERVIEW_15", "OVERVIEW_50",
                                   "OVERVIEW_RIVER", "mariner_objects.db3", "OVERVIEW_50m"};
    return names;
}

// Goes by the name alone, in any letter case: SET.TAR.GZ and set.tgz both pass. Whether the
// content can really be unpacked shows only when ArchiveExtractor runs.
bool isArchive(const QFileInfo& info)
{
    const QString name = info.fileName().toLower();
    return name.endsWith(QLatin1String(".zip")) || name.contains(QLatin1String(".tar")) ||
           name.endsWith(QLatin1String(".tgz"));
}

} // namespace

// Removes the failure as it reports it, so the next call of the same operation goes through. It
// locks m_storeMutex itself, which is why the methods ask it before they lock the store.
bool SencManagerStandIn::consumeFailure(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_failures.erase(operation) != 0;
}

// The operation has to be spelled as the method passes it to consumeFailure, such as
// "installPermits". A name that no method asks for has no effect.
void SencManagerStandIn::failNext(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_failures.insert(operation);
}

void SencManagerStandIn::setClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_clock = std::move(clock);
}

// The clock is copied under the lock and called outside it, so a clock function that calls back
// into the manager does not deadlock. Without one the system time is used, in milliseconds since
// the epoch.
int64_t SencManagerStandIn::now()
{
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        clock = m_clock;
    }
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void SencManagerStandIn::setArchiveLimits(qint64 maxEntryBytes, qint64 maxTotalBytes)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_maxEntryBytes = maxEntryBytes;
    m_maxArchiveBytes = maxTotalBytes;
}

void SencManagerStandIn::setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher)
{
    {
        std::lock_guard<std::mutex> lock(m_dispatcherMutex);
        m_dispatcher = std::move(dispatcher);
    }
    // The store is there from the start: its certificates count as loaded.
    publish(velmora::event_dispatch::CertificatesChanged);
}

// The weak pointer is turned into a strong one under the lock and used after it. The dispatcher
// therefore stays alive through the send, and m_dispatcherMutex is not held during it. With no
// dispatcher set, or one already destroyed, the event is dropped.
void SencManagerStandIn::publish(int id)
{
    std::shared_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> lock(m_dispatcherMutex);
        dispatcher = m_dispatcher.lock();
    }
    // The dispatcher queues it and delivers it on its own thread, after this call returned.
    if (dispatcher) {
        dispatcher->sendEvent(id, std::any(), velmora::event_dispatch::EventIdentity::now("chart-engine"));
    }
}

// Needs m_storeMutex held. When no store is open it creates a private one in a temporary
// directory, so the manager works before setStoreDirectory was called. QTemporaryDir deletes its
// directory when it is destroyed, so nothing kept there outlives the manager. After a failure
// m_storeOpen stays false and the next call tries again.
bool SencManagerStandIn::ensureStoreLocked(std::string& error)
{
    if (m_storeOpen) {
        return true;
    }
    m_privateStore = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ecs-chart-store-XXXXXX"));
    if (!m_privateStore->isValid()) {
        error = "chart store: no temporary directory";
        return false;
    }
    std::string notice;
    m_storeOpen = m_store.open(m_privateStore->path(), error, notice);
    return m_storeOpen;
}

// Makes the given directory the store in use. If it cannot be opened, m_storeOpen becomes false
// and the next method that needs a store falls back to a new private one. The notice is logged
// even when opening succeeded.
bool SencManagerStandIn::setStoreDirectory(const QString& directory)
{
    std::string error;
    std::string notice;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        opened = m_store.open(directory, error, notice);
        m_storeOpen = opened;
        // Dropped only after m_store was pointed at the new directory, because this removes the
        // private directory from disk.
        m_privateStore.reset();
    }
    if (!notice.empty()) {
        m_log->record("SencManager: " + notice);
    }
    if (!opened) {
        m_log->record("SencManager: " + error);
        return false;
    }
    publish(velmora::event_dispatch::CertificatesChanged);
    return true;
}

// Opens the private store if none is open yet, so asking for the directory can create one. The
// answer is an empty string when that fails.
QString SencManagerStandIn::storeDirectory()
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    return ensureStoreLocked(error) ? m_store.directory() : QString();
}

// Takes a fixture dataset over into the given state before the first change to it, since the
// fixture itself is not edited. The cells enter as unencrypted and without files. The name stays
// in adopted even after the dataset is deleted, so a deleted fixture dataset is neither taken over
// again nor listed by getDatasets. Needs m_storeMutex held; nothing lasts until the caller commits
// the state.
void SencManagerStandIn::adoptLocked(ChartStore::State& state, const QString& name)
{
    if (state.adopted.contains(name) || state.dataset(name) != nullptr) {
        return;
    }
    const auto engine = m_engine.lock();
    if (!engine) {
        return;
    }
    for (const auto& dataset : engine->fixture()->datasets()) {
        if (dataset->name() != name) {
            continue;
        }
        ChartStore::Dataset adopted;
        adopted.name = name;
        std::vector<std::shared_ptr<IChartCell>> cells;
        dataset->getCells({}, cells);
        for (const auto& cell : cells) {
            if (auto ours = std::dynamic_pointer_cast<ChartCellStandIn>(cell)) {
                adopted.cells.push_back(ChartStore::Cell{ours, false, {}});
            }
        }
        state.adopted.insert(name);
        state.datasets.push_back(std::move(adopted));
        return;
    }
}

// The latest expiry among the cell's permits, or 0 when it has none. Permits from different
// sources can exist side by side: two that end at 1000 and 2000 give 2000.
int64_t SencManagerStandIn::permitEndOf(const ChartStore::State& state, const QString& cell)
{
    int64_t end = 0;
    for (const Permit& permit : state.permits) {
        if (QString::fromStdWString(permit.cell) == cell) {
            end = std::max(end, permit.expiry);
        }
    }
    return end;
}

void SencManagerStandIn::applyPermits(ChartStore::State& state)
{
    for (ChartStore::Dataset& dataset : state.datasets) {
        for (ChartStore::Cell& stored : dataset.cells) {
            const int64_t end = permitEndOf(state, stored.cell->data().name);
            // Cells without a permit are left alone, and so are those that already carry this
            // date, so no cell object is replaced without need.
            if (end == 0 || end == stored.cell->data().permitExpiryMs) {
                continue;
            }
            ChartCellStandIn::Data data = stored.cell->data();
            data.permitExpiryMs = end;
            const bool visible = stored.cell->isVisible();
            // The cell is replaced by a new object rather than changed. The copied state shares
            // its cell pointers with the state in use, so an edit in place would show even if the
            // commit then failed. Visibility is not part of Data and is carried over by hand.
            stored.cell = std::make_shared<ChartCellStandIn>(data);
            stored.cell->setVisible(visible);
        }
    }
}

// Lists the fixture's datasets that were not taken over, then those of the store, so a dataset
// present in both appears once, in its stored form. Stored datasets are wrapped anew on each call,
// but the cells inside are the store's own objects, so showing or hiding one acts on the stored
// cell.
bool SencManagerStandIn::getDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out)
{
    out.clear();
    const auto engine = m_engine.lock();
    if (!engine || consumeFailure("getDatasets")) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    ensureStoreLocked(error);
    const ChartStore::State& state = m_store.state();
    for (const auto& dataset : engine->fixture()->datasets()) {
        if (!state.adopted.contains(dataset->name())) {
            out.push_back(dataset);
        }
    }
    for (const ChartStore::Dataset& dataset : state.datasets) {
        std::vector<std::shared_ptr<ChartCellStandIn>> cells;
        for (const ChartStore::Cell& stored : dataset.cells) {
            cells.push_back(stored.cell);
        }
        out.push_back(std::make_shared<ChartDataSetStandIn>(dataset.name, std::move(cells)));
    }
    return true;
}

namespace {

class MediaInfo : public IMediaInfo {
public:
    MediaInfo(int type, int encryption) : m_type(type), m_encryption(encryption) {}
    int getType() const override { return m_type; }
    int getEncryption() const override { return m_encryption; }

private:
    const int m_type;
    const int m_encryption;
};

} // namespace

// A negative type has no effect, because getMediaInfo reads it as no override being set.
void SencManagerStandIn::setMediaInfoOverride(const std::wstring& directory, int type, int encryption)
{
    std::lock_guard<std::mutex> lock(m_mediaMutex);
    m_mediaOverrides[directory] = {type, encryption};
}

// From now on each getMediaInfo call blocks its thread until releaseMediaInfo.
// waitForMediaInfoHeld tells when a call has arrived at that point, so another thread can act
// while the call is still pending.
void SencManagerStandIn::holdMediaInfo()
{
    std::lock_guard<std::mutex> lock(m_mediaMutex);
    m_mediaHeld = true;
}

void SencManagerStandIn::releaseMediaInfo()
{
    {
        std::lock_guard<std::mutex> lock(m_mediaMutex);
        m_mediaHeld = false;
    }
    // All waiters are woken because held media queries, held installations and the threads in the
    // waitFor methods share this condition variable. Each one tests its own condition and sleeps
    // on if it is not met; waking a single thread could pick the wrong one.
    m_mediaCondition.notify_all();
}

// True as soon as at least one call is blocked, even if that was before this method was called;
// false when the time runs out first.
bool SencManagerStandIn::waitForMediaInfoHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mediaMutex);
    return m_mediaCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_mediaWaiting > 0; });
}

// Works like holdMediaInfo but with its own flag and counter, so installations can be held while
// media queries pass.
void SencManagerStandIn::holdInstallCharts()
{
    std::lock_guard<std::mutex> lock(m_mediaMutex);
    m_installHeld = true;
}

void SencManagerStandIn::releaseInstallCharts()
{
    {
        std::lock_guard<std::mutex> lock(m_mediaMutex);
        m_installHeld = false;
    }
    m_mediaCondition.notify_all();
}

bool SencManagerStandIn::waitForInstallChartsHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mediaMutex);
    return m_mediaCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [this] { return m_installWaiting > 0; });
}

bool SencManagerStandIn::getMediaInfo(const std::wstring& directory, std::shared_ptr<IMediaInfo>& out)
{
    out.reset();
    std::pair<int, int> scripted{-1, -1};
    {
        std::unique_lock<std::mutex> lock(m_mediaMutex);
        if (m_mediaHeld) {
            ++m_mediaWaiting;
            m_mediaCondition.notify_all();
            m_mediaCondition.wait(lock, [this] { return !m_mediaHeld; });
            --m_mediaWaiting;
        }
        // Looked up after the hold, so an override set while the call was blocked still counts. An
        // override answers without looking at the disk, and the directory need not exist.
        const auto it = m_mediaOverrides.find(directory);
        if (it != m_mediaOverrides.end()) {
            scripted = it->second;
        }
    }
    if (scripted.first >= 0) {
        out = std::make_shared<MediaInfo>(scripted.first, scripted.second);
        return true;
    }
    // Cheap: called for every directory a search walks. An exchange set is recognised by
    // its catalogue; a set whose cells are protected carries the scheme's SERIAL.ENC.
    const QDir dir(QString::fromStdWString(directory));
    if (!QFile::exists(dir.filePath(QStringLiteral("CATALOG.031")))) {
        return false;
    }
    const int encryption = ExchangeSet::looksEncrypted(dir.path()) ? 2 : 1;
    out = std::make_shared<MediaInfo>(1, encryption);
    return true;
}

bool SencManagerStandIn::installCharts(const std::wstring& path, const std::wstring& datasetName,
                                       ChartInstallationResults& r)
{
    r = ChartInstallationResults{};
    const QString source = QString::fromStdWString(path);
    const QString name = QString::fromStdWString(datasetName);
    m_log->record("SencManager::installCharts(" + source.toStdString() + "," + name.toStdString() + ")");
    {
        std::unique_lock<std::mutex> lock(m_mediaMutex);
        if (m_installHeld) {
            ++m_installWaiting;
            m_mediaCondition.notify_all();
            m_mediaCondition.wait(lock, [this] { return !m_installHeld; });
            --m_installWaiting;
        }
    }
    // Records the reason and returns false, so that a refusal is a single return statement at each
    // place.
    auto refuse = [&r](const std::string& line) {
        r.result = 28;
        r.messages.push_back(line);
        return false;
    };
    if (consumeFailure("installCharts")) {
        return refuse("installCharts: the chart engine is busy");
    }
    if (preinstalledDatasets().contains(name)) {
        return refuse(name.toStdString() + ": a pre-installed dataset is never installed over");
    }
    if (!ChartStore::isSafeName(name)) {
        return refuse(name.toStdString() + ": not a valid dataset name");
    }
    const QFileInfo info(source);
    QString root;
    // Declared outside the branches so that the unpacked files stay on disk until installSet has
    // copied them. Its destructor then removes the directory on every way out.
    std::unique_ptr<QTemporaryDir> unpacked;
    if (info.isDir()) {
        root = info.absoluteFilePath();
    } else if (info.isFile() && isArchive(info)) {
        ArchiveExtractor::Limits limits;
        {
            // Only the two limits are read under the lock. Unpacking can take long, and the other
            // store methods would have to wait for it.
            std::lock_guard<std::mutex> lock(m_storeMutex);
            limits.maxEntryBytes = m_maxEntryBytes;
            limits.maxTotalBytes = m_maxArchiveBytes;
        }
        // A fresh directory only we can enter; removed with everything in it when done.
        unpacked = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ecs-charts-XXXXXX"));
        std::string error;
        if (!unpacked->isValid()) {
            return refuse(info.fileName().toStdString() + ": no temporary directory to unpack into");
        }
        if (!ArchiveExtractor::extract(info.absoluteFilePath(), unpacked->path(), limits, error)) {
            return refuse(error);
        }
        QDirIterator it(unpacked->path(), {QStringLiteral("CATALOG.031")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext()) {
            return refuse(info.fileName().toStdString() + ": holds no CATALOG.031");
        }
        // The directory of the first catalogue found becomes the root of the set, so the set may
        // lie in a subdirectory of the archive. Further catalogues in it are not looked at.
        root = QFileInfo(it.next()).absolutePath();
    } else {
        return refuse(source.toStdString() + ": neither an exchange set nor an archive of one");
    }
    std::vector<QString> removed;
    const bool installed = installSet(root, name, r, removed);
    // Files copied into the store for an installation that could not be committed.
    for (const QString& file : removed) {
        QFile::remove(file);
    }
    // Also reached when only part of the set went in. The charts have changed then, so the event
    // is sent although the method may answer false.
    if (installed) {
        publish(velmora::event_dispatch::RoutesCheckReset);
    }
    return r.result == 27 || r.result == 33;
}

// Enters an installed update into the cell's history, which is kept in number order without
// duplicates. It returns the number from which updates are still rejected, or 0 for none. If the
// history holds 1, 2 and 3, rejected from 2, then bringing 2 again returns 3, and bringing 3 after
// that returns 0.
uint32_t SencManagerStandIn::appendUpdate(ChartCellStandIn::Data& data, const ExchangeSet::CellFile& file,
                                          uint32_t edition, int64_t installedAt, uint32_t rejectedFrom)
{
    DatasetUpdateInfo update;
    update.updateNumber = file.fileUpdate;
    update.edition = edition;
    // An encrypted update hides its DSID: the day it came in is the best date it has.
    update.updateDate = file.issueDateMs != 0 ? file.issueDateMs : installedAt;
    update.info = file.comment.toStdWString();
    update.records = file.records;
    for (UpdateRecordInfo& record : update.records) {
        record.updateNumber = file.fileUpdate;
    }
    // A rejected update brought again replaces its rejected entry; the later rejected ones stay
    // listed and rejected.
    auto& updates = data.updates;
    updates.erase(std::remove_if(updates.begin(), updates.end(),
                                 [&file](const DatasetUpdateInfo& u) { return u.updateNumber == file.fileUpdate; }),
                  updates.end());
    updates.push_back(std::move(update));
    std::stable_sort(updates.begin(), updates.end(),
                     [](const DatasetUpdateInfo& a, const DatasetUpdateInfo& b) { return a.updateNumber < b.updateNumber; });
    const bool laterRejected = rejectedFrom != 0 && updates.back().updateNumber > file.fileUpdate;
    return laterRejected ? file.fileUpdate + 1 : 0;
}

// Decides on each file of the set separately and records a CellInstallationResult for it, then
// commits all accepted files in one step. The return value says whether the store changed, not
// whether each file was accepted. When the commit fails, removed receives the paths of the copied
// files for the caller to delete.
bool SencManagerStandIn::installSet(const QString& root, const QString& name, ChartInstallationResults& r,
                                    std::vector<QString>& removed)
{
    std::vector<ExchangeSet::CellFile> files;
    std::string error;
    if (!ExchangeSet::read(root, files, error)) {
        r.result = 28;
        r.messages.push_back(error);
        return false;
    }
    if (files.empty()) {
        r.result = 28;
        r.messages.push_back("CATALOG.031: lists no cell files");
        return false;
    }
    // Base cells first, then the updates in number order.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.fileUpdate < b.fileUpdate; });
    // Read before the lock is taken, because now locks m_storeMutex itself.
    const int64_t at = now();

    std::lock_guard<std::mutex> lock(m_storeMutex);
    if (!ensureStoreLocked(error)) {
        r.result = 28;
        r.messages.push_back(error);
        return false;
    }
    // All changes go into this copy. The store keeps its present state until the commit, so a
    // return before that leaves the list of charts as it was.
    ChartStore::State next = m_store.state();
    adoptLocked(next, name);
    if (next.dataset(name) == nullptr) {
        next.datasets.push_back(ChartStore::Dataset{name, {}});
    }
    const QString cellDirectory = QDir(m_store.directory()).filePath(QStringLiteral("cells/") + name);
    std::vector<QString> written;
    bool changed = false;
    bool allInstalled = true;
    InstallationResult first = 27;
    for (const ExchangeSet::CellFile& file : files) {
        ChartStore::Dataset& dataset = *next.dataset(name);
        // Searched anew for each file: a base cell earlier in the loop may have added the cell
        // that this update needs, and push_back can invalidate older iterators.
        auto existing = std::find_if(dataset.cells.begin(), dataset.cells.end(),
                                     [&file](const ChartStore::Cell& c) { return c.cell->data().name == file.name; });
        CellInstallationResult result;
        result.cell = file.name.toStdWString();
        result.edition = file.edition;
        result.update = file.fileUpdate == 0 ? file.update : file.fileUpdate;
        uint32_t edition = file.edition;
        if (file.encrypted) {
            // Stored as they come: the permit gives the edition, the extension the update.
            const int64_t end = permitEndOf(next, file.name);
            // The edition comes from the permit file that installPermits read last for the cell. A
            // cell without an entry there gets 999.
            const auto permitEdition = m_permitEditions.find(file.name.toStdWString());
            edition = permitEdition != m_permitEditions.end() ? permitEdition->second : 999;
            result.edition = edition;
            // Without a permit the result is 10, with one that ended before now it is 24. Either
            // value keeps the file out of the installation branches below.
            if (end == 0) {
                result.result = 10;
            } else if (end < at) {
                result.result = 24;
            }
        }
        // The code relies on a new CellInstallationResult carrying 28, so 28 here means that the
        // permit test raised no objection. The file name is tested before it becomes part of a
        // path in the store.
        if (result.result == 28 && !ChartStore::isSafeName(file.fileName)) {
            result.result = 28;
            r.messages.push_back(file.fileName.toStdString() + ": not a valid file name");
        } else if (result.result == 28) {
            // The order of the tests matters: existing is dereferenced for an update only after
            // the test that the cell is there. For a cell at update 3 of the same edition, update
            // 3 gives 33 as already present, update 5 gives 22 because 4 is missing, and update 4
            // is installed.
            const bool base = file.fileUpdate == 0;
            if (base && existing != dataset.cells.end() && existing->cell->data().edition == edition &&
                existing->cell->currentUpdateNumber() >= result.update) {
                result.result = 33;
            } else if (!base && existing == dataset.cells.end()) {
                result.result = 22;
            } else if (!base && existing->cell->data().edition != edition) {
                result.result = 31;
            } else if (!base && existing->cell->currentUpdateNumber() >= file.fileUpdate) {
                result.result = 33;
            } else if (!base && existing->cell->currentUpdateNumber() + 1 != file.fileUpdate) {
                result.result = 22;
            } else {
                const QString target = QDir(cellDirectory).filePath(file.fileName);
                QDir().mkpath(cellDirectory);
                // QFile::copy does not overwrite an existing file, so one left from an earlier
                // installation has to go first.
                QFile::remove(target);
                if (!QFile::copy(file.path, target)) {
                    r.messages.push_back(file.fileName.toStdString() + ": cannot be copied into the chart store");
                    result.result = 28;
                } else {
                    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                    written.push_back(target);
                    ChartCellStandIn::Data data;
                    QStringList cellFiles;
                    // A base cell starts from empty data and an empty file list, so it replaces
                    // the whole cell with its update history. An update starts from the existing
                    // cell's data and adds its own number, history entry and file.
                    if (base) {
                        data.name = file.name;
                        data.dataset = name;
                        data.south = file.south;
                        data.west = file.west;
                        data.north = file.north;
                        data.east = file.east;
                        data.compilationScale = file.compilationScale;
                        data.edition = edition;
                        data.updateNumber = result.update;
                        data.issueDateMs = file.issueDateMs;
                        data.updateDateMs = file.updateDateMs;
                    } else {
                        data = existing->cell->data();
                        data.updateNumber = file.fileUpdate;
                        // As S-57 readers apply an update: its number and issue date replace the
                        // cell's, the application date stays the base cell's.
                        data.issueDateMs = file.encrypted || file.issueDateMs == 0 ? data.issueDateMs : file.issueDateMs;
                        cellFiles = existing->files;
                    }
                    uint32_t rejectedFrom = 0;
                    if (!base) {
                        rejectedFrom = appendUpdate(data, file, edition, at, existing->cell->rejectedFrom());
                    }
                    data.permitExpiryMs = permitEndOf(next, file.name);
                    // Paths are stored relative to the store directory, and deleteCharts joins
                    // them with it again. The file CELL.001 in dataset D becomes cells/D/CELL.001.
                    cellFiles << QStringLiteral("cells/") + name + QLatin1Char('/') + file.fileName;
                    ChartStore::Cell stored{std::make_shared<ChartCellStandIn>(data), file.encrypted, cellFiles};
                    stored.cell->setRejectedFrom(rejectedFrom);
                    if (existing != dataset.cells.end()) {
                        // The new cell object takes the place of the old one, so a cell that was
                        // hidden stays hidden after an update.
                        stored.cell->setVisible(existing->cell->isVisible());
                        *existing = stored;
                    } else {
                        dataset.cells.push_back(stored);
                    }
                    result.result = 27;
                    result.installed = true;
                    changed = true;
                }
            }
        }
        if (result.result != 27) {
            allInstalled = false;
            // Keeps the first real refusal for the result of the whole set; 33 does not count as
            // one. File results of 27, 22 and 31 give 22, of 27 and 33 give 27, and of 33 alone
            // give 33.
            if (first == 27 && result.result != 33) {
                first = result.result;
            }
        }
        r.cells.push_back(result);
    }
    if (allInstalled) {
        r.result = 27;
    } else if (first != 27) {
        r.result = first;
    } else {
        r.result = changed ? 27 : 33;
    }
    if (!changed) {
        removed = written;
        return false;
    }
    if (!m_store.commit(std::move(next), error)) {
        r.result = 28;
        r.messages.push_back(error);
        // The files were accepted one by one, but without the commit none of them counts as
        // installed.
        for (CellInstallationResult& cell : r.cells) {
            cell.installed = false;
        }
        removed = written;
        return false;
    }
    return true;
}

// Deletes one cell, or the whole dataset when no cell is given. Only the deletion of a single cell
// adds an entry to r.cells. A fixture dataset is taken over first, so its deletion is recorded in
// the store and the fixture stays as it is.
bool SencManagerStandIn::deleteCharts(const std::shared_ptr<IChartDataSet>& dataset,
                                      const std::shared_ptr<IChartCell>& cellOrNull, ChartInstallationResults& r)
{
    r = ChartInstallationResults{};
    QString name;
    if (!dataset || !dataset->getName(name)) {
        return false;
    }
    QString cellName;
    if (cellOrNull) {
        cellOrNull->getName(cellName);
    }
    m_log->record("SencManager::deleteCharts(" + name.toStdString() + "," + cellName.toStdString() + ")");
    if (consumeFailure("deleteCharts")) {
        r.messages.push_back("deleteCharts: the chart engine is busy");
        return false;
    }
    if (preinstalledDatasets().contains(name)) {
        r.messages.push_back(name.toStdString() + ": a pre-installed dataset is never deleted");
        return false;
    }
    QStringList files;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        std::string error;
        if (!ensureStoreLocked(error)) {
            r.messages.push_back(error);
            return false;
        }
        ChartStore::State next = m_store.state();
        adoptLocked(next, name);
        ChartStore::Dataset* stored = next.dataset(name);
        if (stored == nullptr) {
            r.messages.push_back(name.toStdString() + ": no such dataset");
            return false;
        }
        if (cellOrNull) {
            auto it = std::find_if(stored->cells.begin(), stored->cells.end(),
                                   [&cellName](const ChartStore::Cell& c) { return c.cell->data().name == cellName; });
            if (it == stored->cells.end()) {
                r.messages.push_back(cellName.toStdString() + ": not in dataset " + name.toStdString());
                return false;
            }
            CellInstallationResult deleted;
            deleted.cell = cellName.toStdWString();
            deleted.edition = it->cell->data().edition;
            deleted.update = it->cell->data().updateNumber;
            deleted.result = 29;
            r.cells.push_back(deleted);
            // Copied before the erase makes the iterator invalid. If this was the dataset's last
            // cell, the dataset is removed too; the loop below then has no cells to visit, and
            // files still holds the paths of this one.
            files = it->files;
            stored->cells.erase(it);
        }
        if (!cellOrNull || stored->cells.empty()) {
            for (const ChartStore::Cell& cell : stored->cells) {
                files << cell.files;
            }
            next.datasets.erase(std::remove_if(next.datasets.begin(), next.datasets.end(),
                                               [&name](const ChartStore::Dataset& d) { return d.name == name; }),
                                next.datasets.end());
        }
        if (!m_store.commit(std::move(next), error)) {
            r.cells.clear();
            r.messages.push_back(error);
            return false;
        }
        // The files go only after the commit. Deleted earlier, they would be missing from a store
        // that still lists their cells if the commit failed.
        for (const QString& file : files) {
            QFile::remove(QDir(m_store.directory()).filePath(file));
        }
    }
    r.result = 29;
    publish(velmora::event_dispatch::RoutesCheckReset);
    return true;
}

// Reads and parses the file first, then merges the accepted permits into the store in one commit.
// r.permits returns the verdict on each entry, refused ones included, so a result of 34 for the
// file does not mean that each permit in it was stored.
bool SencManagerStandIn::installPermits(const std::wstring& path, PermitInstallationResults& r)
{
    r = PermitInstallationResults{};
    const QString file = QString::fromStdWString(path);
    QByteArray content;
    std::string error;
    constexpr qint64 kMaxPermitFileBytes = 4 << 20;
    const MediumFile::Result read = MediumFile::read(file, kMaxPermitFileBytes, content, error);
    if (read != MediumFile::Read) {
        m_log->record("SencManager: " + file.toStdString() + ": " + error);
        // Something that is no permit file at all is a format fault of the medium's content,
        // which the navigator can act on; only a file that cannot be read is an internal one.
        r.result = read == MediumFile::ArchiveUnreadable ? 36 : read == MediumFile::Unfit ? kPermitFormatIncorrect : 35;
        return false;
    }
    std::vector<std::pair<Permit, InstallationResult>> parsed;
    std::map<std::wstring, uint32_t> editions;
    if (!PermitFile::parse(content, parsed, &editions)) {
        m_log->record("SencManager: " + file.toStdString() + ": no valid :DATE, :VERSION and :ENC header");
        r.result = kPermitFormatIncorrect;
        return false;
    }
    // Asked only after the file was read and parsed, so an unreadable or malformed file gives its
    // own result and leaves the scripted failure for a later call.
    if (consumeFailure("installPermits")) {
        r.result = 35;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!ensureStoreLocked(error)) {
            r.result = 37;
            return false;
        }
        ChartStore::State next = m_store.state();
        for (const auto& [permit, result] : parsed) {
            // Entries that the parser marked with anything but 34 are not stored; they reach the
            // caller through r.permits.
            if (result != 34) {
                continue;
            }
            // A newer permit of a cell from the same source replaces the older one.
            auto same = std::find_if(next.permits.begin(), next.permits.end(), [&permit = permit](const Permit& installed) {
                return installed.cell == permit.cell && installed.source == permit.source;
            });
            if (same != next.permits.end()) {
                *same = permit;
            } else {
                next.permits.push_back(permit);
            }
        }
        // Done on the same copy before the commit, so the new permits and the expiry dates of the
        // cells take effect together.
        applyPermits(next);
        if (!m_store.commit(std::move(next), error)) {
            m_log->record("SencManager: " + error);
            r.result = 37;
            return false;
        }
        // Taken over only after the commit succeeded. installSet reads these editions when it
        // installs encrypted files.
        for (const auto& [cell, edition] : editions) {
            m_permitEditions[cell] = edition;
        }
    }
    r.permits = std::move(parsed);
    r.result = 34;
    return true;
}

bool SencManagerStandIn::getPermits(std::vector<Permit>& out)
{
    out.clear();
    if (consumeFailure("getPermits")) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    ensureStoreLocked(error);
    out = m_store.state().permits;
    return true;
}

// Permits that are found are deleted even when others in the list are not. Each missing one gets
// 35 in r.permits and turns the overall result to 35, so an answer of false does not mean that
// nothing was removed. An empty list succeeds.
bool SencManagerStandIn::deletePermits(const std::vector<Permit>& permits, PermitInstallationResults& r)
{
    m_log->record("SencManager::deletePermits(" + std::to_string(permits.size()) + ")");
    r = PermitInstallationResults{};
    r.result = 39;
    if (consumeFailure("deletePermits")) {
        r.result = 35;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    if (!ensureStoreLocked(error)) {
        r.result = 35;
        return false;
    }
    ChartStore::State next = m_store.state();
    for (const Permit& permit : permits) {
        const auto it = std::find(next.permits.begin(), next.permits.end(), permit);
        if (it != next.permits.end()) {
            next.permits.erase(it);
            r.permits.emplace_back(permit, 39);
        } else {
            r.permits.emplace_back(permit, 35);
            r.result = 35;
        }
    }
    if (!m_store.commit(std::move(next), error)) {
        m_log->record("SencManager: " + error);
        r.result = 37;
        return false;
    }
    return r.result == 39;
}

// Fills out as soon as the content parses, before the signature is tested, so BadSignature still
// comes with the certificate's data. getCertificateInfo relies on that, while installCertificate
// refuses such a certificate. For any earlier failure out is left empty.
SencManagerStandIn::CertificateRead SencManagerStandIn::readCertificate(const std::wstring& path, SACertificate& out)
{
    out = SACertificate{};
    const QString file = QString::fromStdWString(path);
    // A certificate is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxCertificateBytes = 1 << 20;
    QByteArray bytes;
    std::string error;
    const MediumFile::Result read = MediumFile::read(file, kMaxCertificateBytes, bytes, error);
    if (read != MediumFile::Read) {
        m_log->record("SencManager: " + file.toStdString() + ": " + error);
        return read == MediumFile::Unfit ? CertificateRead::NotACertificate : CertificateRead::Unreadable;
    }
    // PEM is tried first, then DER. If the file holds several certificates, only the first one is
    // used.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty()) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    }
    if (certificates.isEmpty() || certificates.first().isNull()) {
        m_log->record("SencManager: " + file.toStdString() + ": not an X.509 certificate in PEM or DER");
        return CertificateRead::NotACertificate;
    }
    const QSslCertificate& certificate = certificates.first();
    QStringList name = certificate.subjectInfo(QSslCertificate::CommonName);
    const QStringList organisation = certificate.subjectInfo(QSslCertificate::Organization);
    // Without a common name the organisation serves as the name; if that is missing as well, the
    // name is empty.
    if (name.isEmpty()) {
        name = organisation;
    }
    out.name = name.isEmpty() ? std::wstring() : name.first().toStdWString();
    out.start = certificate.effectiveDate().toMSecsSinceEpoch();
    out.end = certificate.expiryDate().toMSecsSinceEpoch();
    // The DER form identifies the certificate: installCertificate compares these bytes to find a
    // duplicate, so the same certificate read once from PEM and once from DER is recognised.
    out.engineBytes1 = certificate.toDer();
    out.engineBytes2 = certificate.digest(QCryptographicHash::Sha256);
    bool noFingerprints = false;
    {
        // The lock covers only the fingerprint set. Whether it was empty is remembered, so the log
        // line can be written after the lock is released.
        std::lock_guard<std::mutex> lock(m_storeMutex);
        noFingerprints = m_ihoFingerprints.empty();
        out.isIHO = noFingerprints ? organisation.contains(QStringLiteral("IHO"))
                                   : m_ihoFingerprints.count(out.engineBytes2.toHex()) != 0;
    }
    if (noFingerprints) {
        // Anyone can write "IHO" into a subject: without a configured fingerprint that is all
        // there is to go by.
        m_log->record("SencManager: " + file.toStdString() +
                      ": no IHO fingerprint configured, the IHO mark follows the subject's organisation");
    }
    return X509SelfSignature::verifies(out.engineBytes1) ? CertificateRead::Read : CertificateRead::BadSignature;
}

// Reads the certificate before locking the store, since readCertificate takes the same mutex.
// r.certificate keeps what was read even when a later step refuses the installation.
bool SencManagerStandIn::installCertificate(const std::wstring& path, SACertInstallationResults& r)
{
    r = SACertInstallationResults{};
    if (consumeFailure("installCertificate")) {
        r.result = kCertificateInternalError;
        return false;
    }
    switch (readCertificate(path, r.certificate)) {
    case CertificateRead::Read: break;
    case CertificateRead::Unreadable: r.result = kCertificateInternalError; return false;
    case CertificateRead::NotACertificate: r.result = kCertificateFormatIncorrect; return false;
    case CertificateRead::BadSignature:
        m_log->record("SencManager: " + QString::fromStdWString(path).toStdString() +
                      ": the certificate's signature does not verify with its own key");
        r.result = kCertificateInvalid;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        std::string error;
        if (!ensureStoreLocked(error)) {
            r.result = kCertificateInternalError;
            return false;
        }
        ChartStore::State next = m_store.state();
        for (const SACertificate& installed : next.certificates) {
            // An identical certificate is refused with 42 and the store stays unchanged.
            if (installed.engineBytes1 == r.certificate.engineBytes1) {
                r.result = 42;
                return false;
            }
        }
        next.certificates.push_back(r.certificate);
        if (!m_store.commit(std::move(next), error)) {
            m_log->record("SencManager: " + error);
            r.result = kCertificateInternalError;
            return false;
        }
    }
    r.result = 40;
    publish(velmora::event_dispatch::CertificatesChanged);
    return true;
}

bool SencManagerStandIn::getCertificates(std::vector<SACertificate>& out)
{
    out.clear();
    if (consumeFailure("getCertificates")) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    ensureStoreLocked(error);
    out = m_store.state().certificates;
    return true;
}

// The result is set to 41 at the start and becomes 44 only at the end, so each early return
// already carries the failure code. The certificate has to equal a stored one as a whole for
// std::find to match it.
bool SencManagerStandIn::deleteCertificate(const SACertificate& cert, SACertInstallationResults& r)
{
    m_log->record("SencManager::deleteCertificate");
    r = SACertInstallationResults{};
    r.certificate = cert;
    r.result = 41;
    if (consumeFailure("deleteCertificate")) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        std::string error;
        if (!ensureStoreLocked(error)) {
            return false;
        }
        ChartStore::State next = m_store.state();
        const auto it = std::find(next.certificates.begin(), next.certificates.end(), cert);
        if (it == next.certificates.end()) {
            return false;
        }
        next.certificates.erase(it);
        if (!m_store.commit(std::move(next), error)) {
            m_log->record("SencManager: " + error);
            return false;
        }
    }
    r.result = 44;
    publish(velmora::event_dispatch::CertificatesChanged);
    return true;
}

// Appends the certificates in one commit without checking signatures or looking for duplicates,
// unlike installCertificate. The event is sent once for the whole list.
bool SencManagerStandIn::putCertificates(const std::vector<SACertificate>& certificates)
{
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        std::string error;
        if (!ensureStoreLocked(error)) {
            return false;
        }
        ChartStore::State next = m_store.state();
        next.certificates.insert(next.certificates.end(), certificates.begin(), certificates.end());
        if (!m_store.commit(std::move(next), error)) {
            m_log->record("SencManager: " + error);
            return false;
        }
    }
    publish(velmora::event_dispatch::CertificatesChanged);
    return true;
}

// Appends the permits as they are, without the replacement by cell and source that installPermits
// makes.
bool SencManagerStandIn::putPermits(const std::vector<Permit>& permits)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    std::string error;
    if (!ensureStoreLocked(error)) {
        return false;
    }
    ChartStore::State next = m_store.state();
    next.permits.insert(next.permits.end(), permits.begin(), permits.end());
    if (!m_store.commit(std::move(next), error)) {
        m_log->record("SencManager: " + error);
        return false;
    }
    return true;
}

bool SencManagerStandIn::getCertificateInfo(const std::wstring& path, SACertificate& out)
{
    // A description of what the file holds; whether it may be installed is the installation's
    // question.
    const CertificateRead read = readCertificate(path, out);
    return read == CertificateRead::Read || read == CertificateRead::BadSignature;
}

// Replaces the whole set. The entries are compared with the output of QByteArray::toHex, which
// uses lower-case digits, so they have to be written that way. An empty set brings back the rule
// that goes by the subject's organisation.
void SencManagerStandIn::setIhoFingerprints(const std::set<QByteArray>& sha256Hex)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_ihoFingerprints = sha256Hex;
}

namespace {

// A time of 0 or less counts as unknown and gives a dash; 86400000 gives 1970-01-02.
QString reportDate(int64_t ms)
{
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

QString actualityText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("up to date");
    case 2:
        return QStringLiteral("outdated");
    case 3:
        return QStringLiteral("withdrawn");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

// Builds an HTML page with a section for each dataset that is not in the preinstalled list. Kind 0
// lists all cells; any other kind leaves out those that are up to date. It goes through
// getDatasets and getPermits, so a failure set for either of those is used up here as well.
bool SencManagerStandIn::getChartReport(int kind, const std::vector<std::wstring>& preinstalled, ChartReport& out)
{
    m_log->record("SencManager::getChartReport(" + std::to_string(kind) + ")");
    if (consumeFailure("getChartReport")) {
        return false;
    }
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    if (!getDatasets(datasets)) {
        return false;
    }
    std::vector<Permit> permits;
    getPermits(permits);
    // Read once, so that the report's time and the status of each cell refer to the same moment.
    const int64_t at = now();
    const bool full = kind == 0;
    QString body;
    body += QStringLiteral("<h1>ENC Update Status Report</h1><p>%1, %2</p>")
                .arg(full ? QStringLiteral("Full") : QStringLiteral("Short"),
                     QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate));
    const QString cellHeader = QStringLiteral(
        "<tr><th>Cell</th><th>Edition</th><th>Update</th><th>Issue date</th><th>Last update</th>"
        "<th>Actuality</th><th>Permit end</th></tr>");
    for (const auto& dataset : datasets) {
        QString name;
        dataset->getName(name);
        if (std::find(preinstalled.begin(), preinstalled.end(), name.toStdWString()) != preinstalled.end()) {
            continue;
        }
        std::vector<std::shared_ptr<IChartCell>> cells;
        dataset->getCells({}, cells);
        QString rows;
        int shown = 0;
        for (const auto& cell : cells) {
            QString cellName;
            cell->getName(cellName);
            // Status and the values below start at 0, so a cell that gives no answer shows as
            // unknown, with zeros and dashes.
            int status = 0;
            cell->getActuality(status, at);
            if (!full && status == 1) {
                continue;
            }
            uint32_t edition = 0;
            uint32_t update = 0;
            qulonglong issue = 0;
            qulonglong updated = 0;
            cell->getAttributeValueT(sdk_codes::CellEdition, edition);
            cell->getAttributeValueT(sdk_codes::CellUpdateNumber, update);
            cell->getAttributeValueT(sdk_codes::CellIssueDate, issue);
            cell->getAttributeValueT(sdk_codes::CellUpdateDate, updated);
            int64_t permitEnd = 0;
            // If the cell carries no permit date of its own, the latest expiry among its installed
            // permits is shown, the same choice that permitEndOf makes.
            if (!cell->getAttributeValueT(sdk_codes::CellPermitExpiry, permitEnd)) {
                for (const Permit& permit : permits) {
                    if (permit.cell == cellName.toStdWString()) {
                        permitEnd = std::max(permitEnd, permit.expiry);
                    }
                }
            }
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                        .arg(cellName.toHtmlEscaped())
                        .arg(edition)
                        .arg(update)
                        .arg(reportDate(static_cast<int64_t>(issue)), reportDate(static_cast<int64_t>(updated)),
                             actualityText(status), reportDate(permitEnd));
            ++shown;
        }
        // The count covers all cells of the dataset, including those that the short report leaves
        // out. A dataset with nothing to list keeps its heading and count but gets no table.
        body += QStringLiteral("<h2>%1</h2><p>Cells: %2</p>").arg(name.toHtmlEscaped()).arg(cells.size());
        if (shown > 0) {
            body += QStringLiteral("<table border=\"1\">") + cellHeader + rows + QStringLiteral("</table>");
        }
    }
    const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>ENC Update Status Report</title>"
                                        "</head><body>") +
                         body + QStringLiteral("</body></html>");
    out.type = kind;
    out.time = at;
    out.html = html.toStdWString();
    return true;
}

namespace {

// Switches the cells it can and goes on after one that is null or of another type; such a cell
// only turns the answer to false. An empty list gives true.
bool switchCells(const std::vector<std::shared_ptr<IChartCell>>& cells, bool visible)
{
    bool all = true;
    for (const auto& cell : cells) {
        auto* ours = dynamic_cast<ChartCellStandIn*>(cell.get());
        if (ours) {
            ours->setVisible(visible);
        }
        all = all && ours;
    }
    return all;
}

} // namespace

bool SencManagerStandIn::showCells(const std::vector<std::shared_ptr<IChartCell>>& cells)
{
    m_log->record("SencManager::showCells(" + std::to_string(cells.size()) + ")");
    return switchCells(cells, true);
}

bool SencManagerStandIn::hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells)
{
    m_log->record("SencManager::hideCells(" + std::to_string(cells.size()) + ")");
    return switchCells(cells, false);
}

// Gathers the positions of all records of the updates from firstUpdate to lastUpdate, both
// included, and keeps them for the named scene. The positions are copied, so a later change to the
// cell's history does not alter what is shown. A range that matches no update still succeeds, with
// nothing to draw.
bool SencManagerStandIn::showCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell,
                                        uint32_t firstUpdate, uint32_t lastUpdate)
{
    m_log->record("SencManager::showCellUpdate(" + scene + "," + std::to_string(firstUpdate) + "," +
                  std::to_string(lastUpdate) + ")");
    auto* ours = dynamic_cast<ChartCellStandIn*>(cell.get());
    if (ours == nullptr || firstUpdate > lastUpdate) {
        return false;
    }
    ShownUpdate shown{ours->data().name, firstUpdate, lastUpdate, {}};
    std::vector<DatasetUpdateInfo> history;
    ours->getUpdateHistory(0, std::numeric_limits<int64_t>::max(), history);
    for (const DatasetUpdateInfo& update : history) {
        if (update.updateNumber < firstUpdate || update.updateNumber > lastUpdate) {
            continue;
        }
        for (const UpdateRecordInfo& record : update.records) {
            shown.positions.insert(shown.positions.end(), record.positions.begin(), record.positions.end());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_updatesMutex);
        // A scene shows one update range at a time, so this replaces the range shown before,
        // whichever cell it belonged to.
        m_shownUpdates[scene] = std::move(shown);
    }
    redrawScenes();
    return true;
}

bool SencManagerStandIn::hideCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell)
{
    m_log->record("SencManager::hideCellUpdate(" + scene + ")");
    auto* ours = dynamic_cast<ChartCellStandIn*>(cell.get());
    // A unique_lock, because it has to be released before redrawScenes, which locks the same
    // mutex.
    std::unique_lock<std::mutex> lock(m_updatesMutex);
    const auto it = m_shownUpdates.find(scene);
    // The order protects the later tests: ours and the iterator are checked before either is
    // dereferenced. A request for another cell than the one shown leaves the display alone.
    if (ours == nullptr || it == m_shownUpdates.end() || it->second.cell != ours->data().name) {
        return false;
    }
    m_shownUpdates.erase(it);
    lock.unlock();
    redrawScenes();
    return true;
}

bool SencManagerStandIn::shownUpdate(const std::string& scene, ShownUpdate& out) const
{
    std::lock_guard<std::mutex> lock(m_updatesMutex);
    const auto it = m_shownUpdates.find(scene);
    if (it == m_shownUpdates.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// Finds the stored cell by its dataset and name and marks it there, because the object the caller
// holds need not be the one in the store. A cell that is only in the fixture is taken over first,
// so that there is an entry to keep the rejection in.
bool SencManagerStandIn::rejectUpdate(const std::shared_ptr<IChartCell>& cell, const DatasetUpdateInfo& update)
{
    m_log->record("SencManager::rejectUpdate(" + std::to_string(update.updateNumber) + ")");
    if (consumeFailure("rejectUpdate")) {
        return false;
    }
    auto* ours = dynamic_cast<ChartCellStandIn*>(cell.get());
    if (ours == nullptr) {
        return false;
    }
    {
        // The rejection is kept in the store, so the cell stays set back after a restart.
        std::lock_guard<std::mutex> lock(m_storeMutex);
        std::string error;
        if (!ensureStoreLocked(error)) {
            m_log->record("SencManager: " + error);
            return false;
        }
        const QString datasetName = ours->data().dataset;
        const QString cellName = ours->data().name;
        ChartStore::State next = m_store.state();
        adoptLocked(next, datasetName);
        ChartStore::Dataset* dataset = next.dataset(datasetName);
        if (dataset == nullptr) {
            return false;
        }
        const auto stored = std::find_if(dataset->cells.begin(), dataset->cells.end(),
                                         [&cellName](const ChartStore::Cell& c) { return c.cell->data().name == cellName; });
        if (stored == dataset->cells.end()) {
            return false;
        }
        ChartCellStandIn& target = *stored->cell;
        // The copied state shares its cell objects with the state in use, so rejectFrom already
        // acts on the live cell. The old value is kept to set it back if the commit fails.
        const uint32_t before = target.rejectedFrom();
        if (!target.rejectFrom(update.updateNumber)) {
            return false;
        }
        if (!m_store.commit(std::move(next), error)) {
            target.setRejectedFrom(before);
            m_log->record("SencManager: " + error);
            return false;
        }
    }
    publish(velmora::event_dispatch::RoutesCheckReset);
    return true;
}

// Answers with the cells at the centre of the area and the features that touch it. An answer set
// by setObjectInfoAnswer takes precedence and is given whatever scene and corners were passed.
// Scripted queries are counted too.
bool SencManagerStandIn::getObjectInfo(ISDKScene* scene, const QGeoCoordinate& corner1, const QGeoCoordinate& corner2,
                                       ObjectInspectorInfo& out)
{
    {
        // Limited to this block: inspectedFeature further down can reach fixtureFile, which locks
        // m_infoMutex again.
        std::lock_guard<std::mutex> lock(m_infoMutex);
        ++m_infoQueries;
        if (m_infoScripted) {
            out = m_infoAnswer ? m_info : ObjectInspectorInfo{};
            return m_infoAnswer;
        }
    }
    auto* sdkScene = dynamic_cast<SdkScene*>(scene);
    const std::shared_ptr<const ChartFixture> fixture = sdkScene != nullptr ? sdkScene->fixture() : nullptr;
    if (!fixture || !corner1.isValid() || !corner2.isValid()) {
        return false;
    }
    out = ObjectInspectorInfo{};
    // x is the longitude and y the latitude. normalized puts the corners in order, so any two
    // opposite corners describe the same area.
    const QRectF area = QRectF(QPointF(corner1.longitude(), corner1.latitude()),
                               QPointF(corner2.longitude(), corner2.latitude()))
                            .normalized();
    const QPointF centre = area.center();
    // cellsAt is given latitude first, hence y before x.
    for (const auto& cell : fixture->cellsAt(centre.y(), centre.x())) {
        out.cells.push_back(cell);
    }
    for (const auto& feature : fixture->features()) {
        const ChartObjectStandIn::Data& data = feature->data();
        // A slave is listed under its master, found with it.
        if (data.classCode < 0 || data.master != 0 || !feature->intersects(area)) {
            continue;
        }
        ObjectInspectorFeature picked = inspectedFeature(feature);
        std::vector<std::shared_ptr<ChartObjectStandIn>> slaves;
        for (const auto& candidate : fixture->features()) {
            // Slaves are not tested against the area: one that lies outside is still listed when
            // its master is hit.
            if (candidate->data().master == data.identity) {
                slaves.push_back(candidate);
            }
        }
        // A stable sort, so slaves with equal sort values keep the order they have in the fixture.
        // The groups by acronym below keep this order as well.
        std::stable_sort(slaves.begin(), slaves.end(),
                         [](const auto& a, const auto& b) { return a->data().sortValue < b->data().sortValue; });
        for (const auto& slave : slaves) {
            picked.slaves[slave->data().acronym.toStdWString()].push_back(inspectedFeature(slave));
        }
        out.features.push_back(std::move(picked));
    }
    return true;
}

// Turns a fixture feature into the form the inspector shows. The alias is the OBJNAM attribute if
// there is one and the class acronym otherwise. An attribute whose code has no known acronym is
// listed under its number, so it does not get lost.
ObjectInspectorFeature SencManagerStandIn::inspectedFeature(const std::shared_ptr<ChartObjectStandIn>& feature)
{
    const ChartObjectStandIn::Data& data = feature->data();
    ObjectInspectorFeature picked;
    picked.object = feature;
    picked.name = data.acronym.toStdWString();
    const auto objectName = data.attributes.find(S57Codes::attributeCode("OBJNAM"));
    picked.alias = (objectName != data.attributes.end() ? objectName->second.toString() : data.acronym)
                       .toStdWString();
    for (const auto& [code, value] : data.attributes) {
        ObjectInspectorFeatureAttribute attribute;
        const QString acronym = S57Codes::attributeAcronym(code);
        attribute.name = (acronym.isEmpty() ? QString::number(code) : acronym).toStdWString();
        attribute.value = value.toString().toStdWString();
        // Heights and depths in the fixture are in metres (unit code 19).
        if (acronym == "HEIGHT" || acronym == "VERCLR") {
            attribute.measureKind = 2;
            attribute.unitCode = 19;
        } else if (acronym == "DRVAL1" || acronym == "DRVAL2" || acronym == "VALSOU") {
            attribute.measureKind = 3;
            attribute.unitCode = 19;
        } else if (acronym == "TXTDSC" || acronym == "NTXTDS" || acronym == "PICREP") {
            // Files the chart data names lie beside it, as in the chart store of an engine.
            attribute.presentationKind = acronym == "PICREP" ? 2 : 1;
            attribute.filePath = fixtureFile(value.toString()).toStdWString();
        } else if (acronym == "TS_TSP") {
            attribute.presentationKind = 6;
        }
        picked.attributes.push_back(attribute);
    }
    return picked;
}

// Gives the path of a file named by the chart data and copies it from the built-in resources when
// it is first asked for. An empty name, a name with a slash or backslash and one that starts with
// a dot give an empty path: "../x" is refused, "NOTE.TXT" lies in fixture-files under the store
// directory.
QString SencManagerStandIn::fixtureFile(const QString& name)
{
    // Names from the chart data stay inside the directory.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.')) {
        return QString();
    }
    // Asked before m_infoMutex is taken, so the store lock is not acquired while that one is held.
    const QString directory = storeDirectory();
    if (directory.isEmpty()) {
        return QString();
    }
    const QString path = directory + QStringLiteral("/fixture-files/") + name;
    std::lock_guard<std::mutex> lock(m_infoMutex);
    // Check and copy happen under one lock, so two queries for the same file do not copy it at the
    // same time. A file already there is kept as it is.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::copy(QStringLiteral(":/platform/sdk/files/") + name, path);
        // A file copied out of Qt resources is read-only, so the owner's write permission has to
        // be added.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
    }
    return path;
}

// Stays in force for all later queries until the next call replaces it. With answer false the
// query returns an empty result and info is not handed out.
void SencManagerStandIn::setObjectInfoAnswer(bool answer, const ObjectInspectorInfo& info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_infoScripted = true;
    m_infoAnswer = answer;
    m_info = info;
}

unsigned SencManagerStandIn::objectInfoQueries() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_infoQueries;
}

} // namespace platform
