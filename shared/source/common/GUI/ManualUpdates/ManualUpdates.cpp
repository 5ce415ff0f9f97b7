/*
 * Publishes the page models, purges old manual updates and moves the user chart over removable
 * media. setQmlContext hands over whichever models the constructor managed to create, while
 * initialize starts a repeating timer whose firings put purge tasks on the pool. An import begins
 * with a scan on its own thread; found paths come back as queued signals and fill a list, from
 * which importUserChart picks by index. The destructor ends the purge and the search before the
 * members they use are destroyed.
 */
#include "GUI/ManualUpdates/ManualUpdates.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQmlContext>
#include <QThread>

#include <chrono>
#include <new>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDatasetsTableModel.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ManualUpdates/UserChartImportSearcher.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/ISdkManager.h"
#include "sdk/ManualUpdateRecords.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

std::shared_ptr<ISdkManager> exchangeChartEngine()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

} // namespace

ManualUpdates::ManualUpdates(QObject* parent, utils::TimeSource* timeSource)
    : QObject(parent)
    , m_timeSource(timeSource != nullptr ? *timeSource : utils::TimeSource::system())
{
    // A refused permission and a failed allocation both leave the pointer null, which
    // setQmlContext checks before publishing. The models have this object as parent, so QObject
    // deletes them after the destructor body has stopped the background work.
    if (GuiBase::modelCreationAllowed("ManualUpdatesDatasetTableModel")) {
        m_datasetTable = new (std::nothrow) ManualUpdatesDatasetTableModel(this);
    }
    if (GuiBase::modelCreationAllowed("ManualUpdatesObjectEditorModel")) {
        m_objectEditor = new (std::nothrow) ManualUpdatesObjectEditorModel(this);
    }
    if (GuiBase::modelCreationAllowed("ManualUpdatesHistoryTreeModel")) {
        m_history = new (std::nothrow) ManualUpdatesHistoryTreeModel(this);
    }
    // Straight to the running walk, not through the search thread's busy queue.
    connect(this, &ManualUpdates::stopImportSearch, this, [this] {
        if (m_searcher != nullptr) {
            m_searcher->stopSearch();
        }
    }, Qt::DirectConnection);
}

ManualUpdates::~ManualUpdates()
{
    {
        // Set under the mutex so that a purge between testing the flag and falling asleep cannot
        // miss the wake-up. The order matters: flag and notification first, then the timer, so no
        // further purge starts, and only then the wait for those running.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopChanged.notify_all();
    m_purgeTimer.reset();
    m_purgeTasks.waitForAll();
    stopSearchThread();
}

void ManualUpdates::stopSearchThread()
{
    if (m_searchThread == nullptr) {
        return;
    }
    QThread* thread = m_searchThread;
    UserChartImportSearcher* searcher = m_searcher;
    // Cleared and counted up before the thread is joined: signals the old search has already
    // queued carry its former generation and are dropped when they arrive.
    m_searchThread = nullptr;
    m_searcher = nullptr;
    ++m_searchGeneration;
    // The walk keeps the thread's queue busy; the flag reaches it at once.
    if (searcher != nullptr) {
        searcher->stopSearch();
    }
    // quit takes effect once search returns to the event loop, and wait blocks until the thread
    // has ended. Only after that may the searcher, which belongs to that thread, be deleted from
    // here.
    thread->quit();
    thread->wait();
    delete searcher;
    delete thread;
}

void ManualUpdates::setQmlContext(QQmlContext* context)
{
    if (context == nullptr) {
        return;
    }
    context->setContextProperty(QStringLiteral("ManualUpdates"), this);
    if (m_datasetTable != nullptr) {
        context->setContextProperty(QStringLiteral("ManualUpdatesDatasetTableModel"), m_datasetTable);
    } else {
        ECS_LOG(ERROR) << "Failed create ManualUpdatesDatasetTableModel";
    }
    if (m_objectEditor != nullptr) {
        context->setContextProperty(QStringLiteral("ManualUpdatesObjectEditorModel"), m_objectEditor);
        // The dictionary, attribute and slave models are reached through the object editor, so
        // without it none of them is published.
        if (auto* dictionary = m_objectEditor->getDictionaryModel()) {
            context->setContextProperty(QStringLiteral("ManualUpdatesDictionaryModel"), dictionary);
        } else {
            ECS_LOG(ERROR) << "Failed create ManualUpdatesDictionaryModel";
        }
        if (auto* attributes = m_objectEditor->getObjectAttributesModel()) {
            context->setContextProperty(QStringLiteral("ManualUpdatesObjectAttributesModel"), attributes);
        } else {
            ECS_LOG(ERROR) << "Failed create ManualUpdatesObjectAttributesModel";
        }
        if (auto* slaves = m_objectEditor->getSlavesEditorModel()) {
            context->setContextProperty(QStringLiteral("ManualUpdatesSlavesEditorModel"), slaves);
            if (auto* slaveAttributes = slaves->getSlaveAttributesModel()) {
                context->setContextProperty(QStringLiteral("ManualUpdatesSlaveAttributesModel"), slaveAttributes);
            } else {
                ECS_LOG(ERROR) << "Failed create ManualUpdatesSlaveAttributesModel";
            }
        } else {
            ECS_LOG(ERROR) << "Failed create ManualUpdatesSlavesEditorModel";
        }
    } else {
        ECS_LOG(ERROR) << "Failed create ManualUpdatesObjectEditorModel";
    }
    if (m_history != nullptr) {
        context->setContextProperty(QStringLiteral("ManualUpdatesHistoryModel"), m_history);
    } else {
        ECS_LOG(ERROR) << "Failed create ManualUpdatesHistoryModel";
    }
}

// Without a timer the call still succeeds; only the periodic purge is absent. The first purge
// comes one full interval after this call, not at once.
bool ManualUpdates::initialize()
{
    m_purgeTimer = m_timeSource.createTimer();
    if (m_purgeTimer == nullptr) {
        return true;
    }
    m_purgeTimer->setTimeout([this] {
        // Repeats for the life of the module; each firing starts a purge of its own.
        m_purgeTimer->start(kPurgeIntervalMs);
        onPurgeTimer();
    });
    m_purgeTimer->start(kPurgeIntervalMs);
    return true;
}

void ManualUpdates::onPurgeTimer()
{
    ECS_LOG(ERROR) << "starting to clear 3 month older mu";
    // The clock is read here, on its own thread; the passes count on from it.
    const int64_t startMs = m_timeSource.nowMs();
    // The task runs on the pool, so reading and deleting the stored objects does not hold up the
    // timer's thread.
    m_purgeTasks.start([this, startMs] { purge(startMs); });
}

// wait_for returns the value of the predicate: true when stopping, which becomes false here, and
// false after a full timeout. The predicate also covers a stop set before the wait began and
// wake-ups without cause.
bool ManualUpdates::pauseBetweenPasses()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return !m_stopChanged.wait_for(lock, std::chrono::milliseconds(m_purgePauseMs.load()), [this] { return m_stopping; });
}

int ManualUpdates::purgeOldManualUpdates()
{
    return purge(m_timeSource.nowMs());
}

// Each pass reads the whole history again and tries every object past the age limit; another pass
// follows only if a deletion failed. Failures add up over the passes: with four objects that
// cannot be deleted the count is 4, 8, then 12, which exceeds the limit of 10 and ends the task
// after three passes.
int ManualUpdates::purge(int64_t startMs)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    int failures = 0;
    int passes = 0;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            if (m_stopping) {
                return passes;
            }
        }
        App* app = App::GetInstance();
        if (app == nullptr) {
            return passes;
        }
        std::shared_ptr<ISdkManager> sdk = app->getSDKManager();
        if (sdk == nullptr) {
            return passes;
        }
        std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
        if (manager == nullptr) {
            ECS_LOG(ERROR) << "uo manager is nullptr";
            return passes;
        }
        ++passes;
        std::vector<MU::MasterObject> objects;
        if (!manager->getManualUpdates(objects)) {
            ECS_LOG(ERROR) << "cant receive mu history";
            return passes;
        }
        // Later passes come after their pauses: the time since the start counts too.
        const int64_t now = passes == 1 ? startMs : startMs + sinceStart.elapsed();
        bool failed = false;
        for (const MU::MasterObject& object : objects) {
            // Both times are in milliseconds. An object 92 days old has an age of 7948800000,
            // above 7889400000, and goes; one of 91 days, 7862400000, stays, as does one stamped
            // in the future, whose age is negative.
            const int64_t age = now - static_cast<int64_t>(object.operationTime);
            if (age <= kPurgeAgeMs) {
                continue;
            }
            if (!manager->purgeManualUpdate(object)) {
                ++failures;
                failed = true;
                ECS_LOG(ERROR) << "failed to delete mu object";
            }
        }
        if (!failed) {
            return passes;
        }
        // Let go before the pause, so a waiting purge does not keep the engine or its manager
        // alive; the next pass asks for them again.
        objects.clear();
        manager.reset();
        sdk.reset();
        if (!pauseBetweenPasses() || failures > kPurgeFailureLimit) {
            return passes;
        }
    }
}

void ManualUpdates::setMountedVolumesSource(std::function<QStringList()> source)
{
    m_mountedVolumes = std::move(source);
}

QStringList ManualUpdates::getExportMedia() const
{
    return m_mountedVolumes ? ecsUtils::getAvaliableFlashes(m_mountedVolumes()) : ecsUtils::getAvaliableFlashes();
}

bool ManualUpdates::exportUserChart(const QString& media)
{
    const QDateTime stamp = m_timeSource.now();
    std::shared_ptr<ISdkManager> sdk = exchangeChartEngine();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (manager == nullptr) {
        ECS_LOG(ERROR) << "user objects is nullptr";
        return false;
    }
    // A stick pulled since the list was shown leaves its bare mount point on the system disk.
    const bool mounted = m_mountedVolumes ? ecsUtils::isAvailableFlash(media, m_mountedVolumes())
                                          : ecsUtils::isAvailableFlash(media);
    if (!mounted) {
        ECS_LOG(ERROR) << "not a mounted medium: " << media.toStdString();
        emit showInfo(tr("An error occurred while exporting."));
        return false;
    }
    // An earlier export of the same second keeps its file: the next free second names this one.
    QString fileName;
    // At 10:15:59 the name ends in 101559.db3; if that file exists, 101600.db3 is tried next.
    // Adding seconds to the full timestamp carries over into minutes, hours and days.
    for (int second = 0;; ++second) {
        fileName = media + QDir::separator() + QStringLiteral("mariner_objects_") +
                   stamp.addSecs(second).toString(QStringLiteral("ddMMyy_hhmmss")) + QStringLiteral(".db3");
        if (!QFileInfo::exists(fileName)) {
            break;
        }
    }
    const bool ok = manager->exportUserChart(fileName.toStdWString());
    emit showInfo(ok ? tr("Export completed successfully.") : tr("An error occurred while exporting."));
    return ok;
}

bool ManualUpdates::importUserChart(int index)
{
    // The index refers to the list of the latest scan. A new scan empties that list, so an index
    // kept from before can be out of range.
    if (index < 0 || index >= m_importUserChartPathes.size()) {
        return false;
    }
    std::shared_ptr<ISdkManager> sdk = exchangeChartEngine();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (manager == nullptr) {
        ECS_LOG(ERROR) << "user objects is nullptr";
        return false;
    }
    const bool ok = manager->importUserChart(m_importUserChartPathes.at(index).toStdWString());
    emit showInfo(ok ? tr("Import completed successfully") : tr("An error occurred while import"));
    return ok;
}

void ManualUpdates::scanUserChartsImport()
{
    // Only the latest search is kept; one still walking is ended first.
    stopSearchThread();
    auto* thread = new (std::nothrow) QThread();
    if (thread == nullptr) {
        ECS_LOG(ERROR) << "thread is nullptr";
        return;
    }
    auto* searcher = new (std::nothrow) UserChartImportSearcher();
    if (searcher == nullptr) {
        delete thread;
        ECS_LOG(ERROR) << "thread is nullptr";
        return;
    }
    m_searchThread = thread;
    m_searcher = searcher;
    // The handlers below compare their captured generation with the current one. If the first
    // search has 1 and a rescan interrupts it, stopping makes 2 and the new search takes 3, so a
    // late result carrying 1 is ignored.
    const uint64_t generation = ++m_searchGeneration;
    setImportUserChartPathes({});
    setImportSearchInProcess(true);
    // From here on search runs on the new thread, and its results return through queued
    // connections, so the path list is changed on this object's own thread.
    searcher->moveToThread(thread);
    connect(this, &ManualUpdates::startSearch, searcher, &UserChartImportSearcher::search, Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, [this, generation] {
        if (generation == m_searchGeneration) {
            onSearchThreadFinished();
        }
    }, Qt::QueuedConnection);
    connect(searcher, &UserChartImportSearcher::resultFound, this, [this, generation](const QString& path) {
        if (generation == m_searchGeneration) {
            onResultFound(path);
        }
    }, Qt::QueuedConnection);
    connect(searcher, &UserChartImportSearcher::searchFinished, this, [this, generation] {
        if (generation == m_searchGeneration) {
            onSearchFinished();
        }
    }, Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    // The queued call waits until the new thread's event loop runs, and once posted it is
    // delivered despite the disconnect below.
    emit startSearch();
    // Only this search's searcher hears a later start.
    disconnect(this, &ManualUpdates::startSearch, searcher, &UserChartImportSearcher::search);
}

void ManualUpdates::onResultFound(const QString& path)
{
    // Appended to a copy: the setter compares its argument with the stored list, and after an edit
    // in place it would see no change and send no signal.
    QStringList pathes = m_importUserChartPathes;
    pathes << path;
    setImportUserChartPathes(pathes);
}

void ManualUpdates::onSearchFinished()
{
    // search emits this signal as its last step, so the wait is short. The thread's end then
    // brings the finished signal and with it onSearchThreadFinished, which does the deleting.
    if (m_searchThread != nullptr) {
        m_searchThread->quit();
        m_searchThread->wait();
    }
}

void ManualUpdates::onSearchThreadFinished()
{
    // The thread has ended, so its worker can go from here; a worker left to a finished
    // thread's deferred deletion would never be deleted.
    delete m_searcher;
    if (m_searchThread != nullptr) {
        m_searchThread->deleteLater();
    }
    m_searchThread = nullptr;
    m_searcher = nullptr;
    setImportSearchInProcess(false);
}

void ManualUpdates::setImportUserChartPathes(const QStringList& pathes)
{
    if (pathes == m_importUserChartPathes) {
        return;
    }
    m_importUserChartPathes = pathes;
    emit importUserChartPathesChanged(m_importUserChartPathes);
}

void ManualUpdates::setImportSearchInProcess(bool inProcess)
{
    if (inProcess == m_importSearchInProcess) {
        return;
    }
    m_importSearchInProcess = inProcess;
    emit importSearchInProcessChanged(inProcess);
}

} // namespace velmora::ecs::gui
