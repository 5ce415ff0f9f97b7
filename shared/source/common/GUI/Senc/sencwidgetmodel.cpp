/*
 * Finds charts, permits and certificates on mounted media, passes them to the chart engine's
 * manager and turns its result codes into messages for the screen and records for the log book.
 * Searches, chart installations and reports run on the global thread pool: an atomic flag refuses
 * a second run, taskStarted() and taskEnded() count the work for the destructor, and changes to
 * the tree or the stored report are posted back to the GUI thread. Permits and certificates are
 * installed on the caller's thread. Result codes are also the keys of the message table, so the
 * table and the code tests must change together.
 */
#include "GUI/Senc/sencwidgetmodel.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtConcurrent>

#include <chrono>
#include <exception>
#include <new>
#include <set>
#include <utility>

#include <cstdio>

#include "app/SencManagerLookup.h"
#include "Backup/Archiver.h"
#include "GUI/GuiBase.h"
#include "GUI/Senc/JournalTable.h"
#include "GUI/Senc/SACertsModel.h"
#include "GUI/Senc/SencUpdateListModel.h"
#include "GUI/Senc/treemodel.h"
#include "GUI/Other/commonmodel.h"
#include "app/App.h"
#include "utils/QueuedCall.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logbook/ILogBook.h"
#include "logbook/LogRecords.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "utils/SystemPaths.h"
#include "utils/TimeSource.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Used by dateFormat() when the GUI or its common model does not exist, so that messages can carry
// dates even then.
const QString kDefaultDateFormat = QStringLiteral("dd.MM.yyyy");

// Looks at everything after the first dot of the name, ignoring case, so "enc.tar.gz" gives
// "tar.gz" and counts as an archive, as does "CHARTS.ZIP". Only the name is tested; the file is
// not opened.
bool isArchiveName(const QFileInfo& info)
{
    const QString suffix = info.completeSuffix();
    return suffix.contains(QLatin1String("tar"), Qt::CaseInsensitive) ||
           suffix.contains(QLatin1String("zip"), Qt::CaseInsensitive);
}

std::vector<std::wstring> listArchive(const QString& path)
{
    // A listing that fails part way still gives the entries read before the failure.
    std::vector<std::wstring> names;
    Archiver().listArchive(path.toStdWString(), names);
    return names;
}

} // namespace

// The keys of m_messages are the result codes that the engine reports, which for the SSE texts is
// the SSE number less one: code 13 finds "SSE 14". The texts are translated here, once, so a
// language switched later does not change those already stored.
SencWidgetModel::SencWidgetModel(QObject* parent) : QObject(parent), m_time(&utils::TimeSource::system())
{
    // The S-63 data protection messages SSE 01 to SSE 27, as the standard words them.
    m_messages.insert(0, tr("SSE 01 - Self Signed Key is invalid."));
    m_messages.insert(1, tr("SSE 02 - Format of Self Signed Key file is incorrect."));
    m_messages.insert(2, tr("SSE 03 - SA Signed Data Server Certificate is invalid."));
    m_messages.insert(3, tr("SSE 04 - Format of SA Signed Data Server Certificate is incorrect."));
    m_messages.insert(4, tr("SSE 05 - SA Digital Certificate (X509) file is not available. A valid certificate can be obtained from the IHO website or your data supplier."));
    m_messages.insert(5, tr("SSE 06 - SA Digital Certificate (X509) is invalid. The SA may have issued a new public key. A new SA public key can be obtained from the IHO website or your data supplier."));
    m_messages.insert(6, tr("SSE 07 - Format of SA Digital Certificate (X509) file is incorrect. A valid certificate can be obtained from the IHO website or your data supplier."));
    m_messages.insert(7, tr("SSE 08 - ENC Signature is invalid."));
    m_messages.insert(8, tr("SSE 09 - ENC Permit not found. Contact your data supplier to obtain a valid permit."));
    m_messages.insert(9, tr("SSE 10 - Permits not available for this data provider. Contact your data supplier to obtain the correct permits."));
    m_messages.insert(10, tr("SSE 11 - Cell permit not found. Load the permit file provided by the data supplier."));
    m_messages.insert(11, tr("SSE 12 - Cell permit format is incorrect. Contact your data supplier and obtain a new permit file."));
    m_messages.insert(12, tr("SSE 13 - Cell permit is invalid (checksum is incorrect) or the Cell Permit is for a different system. Contact your data supplier and obtain a new permit file."));
    m_messages.insert(13, tr("SSE 14 - Incorrect system date, check that the computer clock (if accessible) is set correctly or contact your system supplier."));
    m_messages.insert(14, tr("SSE 15 - Subscription service has expired. Please contact your data supplier to renew the subscription licence."));
    m_messages.insert(15, tr("SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be corrupted or missing data."));
    m_messages.insert(16, tr("SSE 17 - User Permit is invalid. Contact your data supplier to obtain a valid user permit."));
    m_messages.insert(17, tr("SSE 18 - HW_ID is incorrect format."));
    m_messages.insert(18, tr("SSE 19 - Permits are not valid for this system. Contact your data supplier to obtain the correct permits."));
    m_messages.insert(19, tr("SSE 20 - Subscription service will expire in less than 30 days. Please contact your data supplier to renew the subscription licence."));
    m_messages.insert(20, tr("SSE 21 - Decryption failed no valid cell permit found. Permits may be for another system or new permits may be required, please contact your supplier to obtain a new licence."));
    m_messages.insert(21, tr("SSE 22 - SA Digital Certificate (X509) has expired. A new SA public key can be obtained from the IHO website or your data supplier."));
    m_messages.insert(22, tr("SSE 23 - Non sequential update, previous update(s) missing try reloading from the base media. If the problem persists contact your data supplier."));
    m_messages.insert(23, tr("SSE 24 - ENC Signature format incorrect, contact your data supplier."));
    m_messages.insert(24, tr("SSE 25 - The permit for ENC %1 has expired. This cell may be out of date and MUST NOT be used for NAVIGATION."));
    m_messages.insert(25, tr("SSE 26 - This ENC is not authenticated by the IHO acting as the Scheme Administrator."));
    m_messages.insert(26, tr("SSE 27 - ENC %1 is not up to date. A new edition, re-issue or update for this cell is missing and therefore MUST NOT be used for NAVIGATION."));
    // From here on the keys have gaps. Codes such as 27, 34 and 40 mean success and are tested by
    // the result methods before any lookup, and 31 gets its own text in
    // processChartInstallResult(), so none of them has an entry.
    m_messages.insert(32, tr("Cell has been cancelled and may not be up to date. Do not use for primary navigation."));
    m_messages.insert(33, tr("Cell already installed"));
    m_messages.insert(35, tr("An internal error occurred while installing permits."));
    m_messages.insert(36, tr("An error occurred while extracting archive during permit installation."));
    m_messages.insert(37, tr("A file copy error occurred while installing permits."));
    m_messages.insert(41, tr("An internal error occurred while installing SA certificate."));
    m_messages.insert(42, tr("The SA certificate is already installed."));
    m_messages.insert(43, QString());

    // The child models belong to this object through their Qt parent. With std::nothrow a failed
    // allocation leaves a null pointer instead of throwing, which is why the methods below test
    // these pointers before use.
    m_journalTable = new (std::nothrow) JournalTable(this);
    m_treeModel = new (std::nothrow) SencTreeModel(this);
    if (m_treeModel != nullptr) {
        // Deletions start in the child models, not here. Their signals lead the outcome into the
        // same result methods that installations use, with the action telling the two apart.
        connect(m_treeModel, &SencTreeModel::chartDeleted, this,
                [this](const QString& ds, const ChartInstallationResults& res) {
                    processChartInstallResult(ds, res, DeleteCharts);
                });
    }
    m_updateListModel = new (std::nothrow) SencUpdateListModel(this);
    m_certsModel = new (std::nothrow) SACertsModel(this);
    if (m_certsModel != nullptr) {
        connect(m_certsModel, &SACertsModel::certificateDeleted, this,
                [this](const SACertInstallationResults& res) { processCertificateInstallResult(res, DeleteCertificate); });
        connect(m_certsModel, &SACertsModel::permitDeleted, this,
                [this](const PermitInstallationResults& res) { processPermitsInstallResult(res, DeletePermits); });
    }
}

// Blocks until the count of background tasks is back to zero, because their lambdas hold a bare
// pointer to this object. A task still waiting in the pool is counted too, since taskStarted()
// runs before it is queued.
SencWidgetModel::~SencWidgetModel()
{
    // A search stops at its next check; an installation runs to its end, since the chart
    // engine's call cannot be interrupted. Neither may outlive the model it reports to.
    m_goOn.exchange(false);
    std::unique_lock<std::mutex> lock(m_tasksMutex);
    m_tasksDone.wait(lock, [this] { return m_tasks == 0; });
}

// Null selects the system clock. Only the pointer is kept and the destructor does not free it, so
// the source has to stay alive while this model may still ask it for the time.
void SencWidgetModel::setTimeSource(utils::TimeSource* source)
{
    m_time = source != nullptr ? source : &utils::TimeSource::system();
    if (m_certsModel != nullptr) {
        m_certsModel->setTimeSource(source);
    }
}

// Must be called on the requesting thread before the task is queued. Counted inside the task
// instead, a task still waiting in the pool would be missed by the destructor.
void SencWidgetModel::taskStarted()
{
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    ++m_tasks;
}

// Has to be the last thing a task does with this object, since the destructor may go on as soon as
// the count reaches zero.
void SencWidgetModel::taskEnded()
{
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    --m_tasks;
    // Notified with the mutex still held: the waiting destructor cannot leave its wait, and so
    // cannot destroy the condition variable, while notify_all() is still using it.
    m_tasksDone.notify_all();
}

// Emits a change signal from the model's own thread, whichever thread calls this. The queued call
// goes through the event loop, so the signal comes after anything posted to that loop earlier;
// installationTask() relies on this order.
void SencWidgetModel::raiseNotice(void (SencWidgetModel::*changed)())
{
    QMetaObject::invokeMethod(this, [this, changed] { emit(this->*changed)(); }, Qt::QueuedConnection);
}

// The exchange returns the old value, so the signal is raised only on a real change from true to
// false. Lowering a flag that is already down does nothing.
void SencWidgetModel::lowerFlag(std::atomic<bool>& flag, void (SencWidgetModel::*changed)())
{
    if (flag.exchange(false)) {
        raiseNotice(changed);
    }
}

// Fills the child models with what the engine already has installed. Without the manager nothing
// is loaded, and a list that cannot be read is not passed on, so its model keeps what it held.
void SencWidgetModel::initialize()
{
    const std::shared_ptr<ISencManager> senc = appSencManager(nullptr, "sencManager is nullptr");
    if (!senc) {
        return;
    }
    loadDatasets();
    if (m_certsModel == nullptr) {
        return;
    }
    m_certsModel->initialize();
    std::vector<SACertificate> certificates;
    if (senc->getCertificates(certificates)) {
        m_certsModel->setCertsInstalled(certificates);
    }
    std::vector<Permit> permits;
    if (senc->getPermits(permits)) {
        m_certsModel->setPermitesInstalled(permits);
    }
}

// ---------------------------------------------------------------------------------------
// Searching the media

void SencWidgetModel::btnScanEncsClicked() { startSearch(SearchCharts); }
void SencWidgetModel::btnScanPermitsClicked() { startSearch(SearchPermits); }
void SencWidgetModel::btnScanCertsClicked() { startSearch(SearchCertificates); }

// Only asks for the end: the walk stops the next time it checks, and m_isSearching stays raised
// until the task has really finished. Hits already reported are not withdrawn.
void SencWidgetModel::cancelSearch() { m_goOn.exchange(false); }

void SencWidgetModel::startSearch(SearchType type)
{
    // Raised here, before the task is queued, so that a second request that comes before the
    // first task has started is refused instead of running a second search.
    if (m_isSearching.exchange(true)) {
        return;
    }
    emit isSearchingChanged();
    // Set before the task is queued. Were it set inside the task, a cancel that arrives while the
    // task still waits for a pool thread would be overwritten and lost.
    m_goOn.exchange(true);
    taskStarted();
    QtConcurrent::run(QThreadPool::globalInstance(), [this, type] {
        searchFile(type, {systemPath(QStringLiteral("/media"))});
        lowerFlag(m_isSearching, &SencWidgetModel::isSearchingChanged);
        taskEnded();
    });
}

void SencWidgetModel::searchFile(SearchType type, const QStringList& roots)
{
    // Nothing may escape from here: the caller still has to lower m_isSearching and call
    // taskEnded(). Without those, later searches would be refused and the destructor would wait
    // for ever.
    try {
        switch (type) {
        case SearchPermits:
            collectMediaFiles(type, QStringLiteral("PERMIT.TXT"), roots);
            break;
        case SearchCertificates:
            collectMediaFiles(type, QStringLiteral(".CRT"), roots);
            break;
        case SearchCharts:
            searchCharts(roots);
            break;
        }
    } catch (const std::exception&) {
        // A medium pulled out while it is walked ends the search with the hits so far.
    } catch (...) {
    }
}

// Walks each root with its subfolders and hands every entry to visit. The visitor returns true to
// go on, also for entries it has no interest in, and false to end the whole walk, not just the
// current folder. The result is true only when all roots were walked to the end.
bool SencWidgetModel::walkRoots(const QStringList& roots, const std::function<bool(const QFileInfo& info)>& visit)
{
    for (const QString& root : roots) {
        if (!goOn()) {
            return false;
        }
        QDirIterator it(root, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (!goOn()) {
                return false;
            }
            it.next();
            if (!visit(it.fileInfo())) {
                return false;
            }
        }
    }
    return true;
}

// Reports files whose name contains the pattern, on the medium itself and one level inside
// archives. The test is a case-sensitive substring match, so ".CRT" finds "IHO.CRT" but not
// "iho.crt".
void SencWidgetModel::collectMediaFiles(SearchType type, const QString& pattern, const QStringList& roots)
{
    walkRoots(roots, [&](const QFileInfo& info) {
        if (info.isDir()) {
            return true;
        }
        const QString path = info.absoluteFilePath();
        if (info.fileName().contains(pattern)) {
            emit fileFounded(type, path);
        }
        if (!isArchiveName(info)) {
            return true;
        }
        for (const std::wstring& entry : listArchive(path)) {
            if (!goOn()) {
                return false;
            }
            const QString name = QString::fromStdWString(entry);
            if (name.contains(pattern)) {
                // A hit inside an archive is reported as the archive's path with the entry added,
                // for example "/media/usb/certs.zip/IHO.CRT". No such file exists on disk;
                // getCertificateInfo() recognises these paths by the archive suffix.
                emit fileFounded(type, path + QLatin1Char('/') + name);
            }
        }
        return true;
    });
}

// Asks the engine about each folder and looks into archives by entry name. A hit is sent as one
// string with three comma-separated fields: path, kind and encryption.
void SencWidgetModel::searchCharts(const QStringList& roots)
{
    const std::shared_ptr<ISencManager> senc =
        appSencManager("searchCharts: sdk is nullptr", "searchCharts: senc manager is nullptr");
    if (!senc) {
        return;
    }
    // Paths already reported, so that one the walk meets again is not announced twice. Folders
    // without charts are not remembered and would be asked about again.
    std::set<QString> reported;
    walkRoots(roots, [&](const QFileInfo& info) {
        const QString path = info.absoluteFilePath();
        if (reported.count(path) != 0) {
            return true;
        }
        if (info.isDir()) {
            std::shared_ptr<IMediaInfo> media;
            if (!senc->getMediaInfo(path.toStdWString(), media)) {
                return true;
            }
            // Checked again because the search may have been cancelled while the engine was
            // examining the folder; the hit is then dropped.
            if (!goOn()) {
                return false;
            }
            if (!media || media->getType() == 0) {
                return true;
            }
            reported.insert(path);
            // Kind 1 with encryption 2 in /media/usb gives "/media/usb,ENC,Encrypted". The
            // receiver has to split at the last two commas if the path itself may contain one.
            emit fileFounded(SearchCharts, path + QLatin1Char(',') + mediaKindText(media->getType()) +
                                               QLatin1Char(',') + encryptionText(media->getEncryption()));
        } else if (info.isFile() && isArchiveName(info)) {
            for (const std::wstring& entry : listArchive(path)) {
                if (!goOn()) {
                    return false;
                }
                const QString name = QString::fromStdWString(entry);
                // One matching entry is enough to report the archive, so the loop stops there. Its
                // contents are not examined further, hence the fixed "Archive" and "Unknown"
                // fields.
                if (name.contains(QLatin1String("CATALOG.031")) || name.contains(QLatin1String("senc"))) {
                    reported.insert(path);
                    emit fileFounded(SearchCharts, path + QStringLiteral(",Archive,Unknown"));
                    break;
                }
            }
        }
        return true;
    });
}

// The values 1 to 7 add up from ENC 1, AIO 2 and SENC 4: 3 is "ENC AIO", 6 is "AIO SENC" and 7 is
// all three. 8 and 16 stand alone, so a sum such as 9 finds no case and gives an empty text.
QString SencWidgetModel::mediaKindText(int type)
{
    switch (type) {
    case 1:
        return tr("ENC");
    case 2:
        return tr("AIO");
    case 3:
        return tr("ENC AIO");
    case 4:
        return tr("SENC");
    case 5:
        return tr("ENC SENC");
    case 6:
        return tr("AIO SENC");
    case 7:
        return tr("ENC AIO SENC");
    case 8:
        return tr("AML v.2");
    case 16:
        return tr("AML v.3");
    default:
        return QString();
    }
}

// A value outside 0 to 2 gives an empty text, which leaves the third field of a chart hit blank
// but keeps its comma.
QString SencWidgetModel::encryptionText(int encryption)
{
    switch (encryption) {
    case 0:
        return tr("Unknown");
    case 1:
        return tr("Unencrypted");
    case 2:
        return tr("Encrypted");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------------------
// Installing

bool SencWidgetModel::installCharts(const QString& path, const QString& dsName)
{
    // Test-and-set on the calling thread: a second call queued before the first task starts
    // must not reach the engine as well.
    if (m_isInstalling.exchange(true)) {
        return false;
    }
    emit isInstallingChanged();
    taskStarted();
    const QString pathCopy = path;
    const QString nameCopy = dsName;
    QtConcurrent::run(QThreadPool::globalInstance(), [this, pathCopy, nameCopy] {
        installationTask(pathCopy, nameCopy);
        lowerFlag(m_isInstalling, &SencWidgetModel::isInstallingChanged);
        taskEnded();
    });
    return true;
}

// Tells the rest of the program that a chart installation begins (false) or has ended (true).
// Without an application or a dispatcher the notice is silently left out.
void SencWidgetModel::sendInstallationNotice(bool finished) const
{
    App* app = App::GetInstance();
    const auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    if (!dispatcher) {
        return;
    }
    event_dispatch::EventIdentity sender;
    // Microseconds since the epoch, unlike the log book record below, which uses milliseconds.
    sender.timestamp = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // Receivers must take the payload out as exactly std::pair<uint64_t, bool>, because
    // std::any_cast does not convert. Changing either type here breaks them at run time, not when
    // compiling.
    dispatcher->sendEvent(event_dispatch::ChartInstallationNotice,
                          std::any(std::pair<uint64_t, bool>{1, finished}), sender);
}

// Runs on a pool thread. The check for the manager comes before the first notice, so an early
// return never leaves a start notice without its end.
void SencWidgetModel::installationTask(const QString& path, const QString& dsName)
{
    const std::shared_ptr<ISencManager> senc = appSencManager("Sdk manager nullptr", "Senc manager nullptr");
    if (!senc) {
        emit showInfo(tr("Installation failed, internal error."));
        return;
    }
    sendInstallationNotice(false);
    ChartInstallationResults results;
    if (!senc->installCharts(path.toStdWString(), dsName.toStdWString(), results)) {
        emit showInfo(tr("Installation failed (see installation log)."));
    }
    // Processed after a failed call as well, so that whatever the engine put into the results
    // reaches the log book.
    processChartInstallResult(dsName, results, InstallCharts);
    // The tree is viewed by QML: the list read here is applied on the GUI thread, queued
    // before the end of the installation reaches QML.
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    if (readDatasets(datasets)) {
        utils::QueuedCall::post(this, [this, datasets]() mutable { applyDatasets(std::move(datasets)); });
    }
    sendInstallationNotice(true);
}

// Installs on the calling thread, which waits for the engine. The permit list is read again only
// after success, while the results are reported either way, so that the reasons for a refusal
// reach the log book.
void SencWidgetModel::installPermit(const QString& path)
{
    const std::shared_ptr<ISencManager> senc = appSencManager("sdkManager is nullptr", "sencManager is nullptr");
    if (!senc) {
        return;
    }
    PermitInstallationResults results;
    if (senc->installPermits(path.toStdWString(), results)) {
        std::vector<Permit> permits;
        if (senc->getPermits(permits) && m_certsModel != nullptr) {
            m_certsModel->setPermitesInstalled(permits);
        }
    }
    processPermitsInstallResult(results, InstallPermits);
}

// Returns the engine's own answer to the call, not a judgement of the result code; the code is
// turned into text separately by processCertificateInstallResult().
bool SencWidgetModel::installCertificate(const QString& path)
{
    const std::shared_ptr<ISencManager> senc = appSencManager("sdkManager is nullptr", "sencManager is nullptr");
    if (!senc) {
        return false;
    }
    SACertInstallationResults results;
    const bool installed = senc->installCertificate(path.toStdWString(), results);
    if (installed) {
        std::vector<SACertificate> certificates;
        if (senc->getCertificates(certificates) && m_certsModel != nullptr) {
            m_certsModel->setCertsInstalled(certificates);
        }
    }
    processCertificateInstallResult(results, InstallCertificate);
    return installed;
}

// Describes a certificate file that need not be installed yet. An empty map means there is nothing
// to show: the path leads into an archive, the manager is missing or the file could not be read as
// a certificate.
QVariantMap SencWidgetModel::getCertificateInfo(const QString& path)
{
    if (path.contains(QLatin1String(".zip")) || path.contains(QLatin1String(".tar"))) {
        return {};
    }
    const std::shared_ptr<ISencManager> senc = appSencManager("sdkManager is nullptr", "sencManager is nullptr");
    if (!senc) {
        return {};
    }
    const QString format = dateFormat();
    std::vector<SACertificate> installed;
    // A failure here is only logged. The list stays as it is and the certificate is still
    // described, but it may then be shown as not installed.
    if (!senc->getCertificates(installed)) {
        ECS_LOG(ERROR) << "failed to get installed certs";
    }
    SACertificate certificate;
    if (!senc->getCertificateInfo(path.toStdWString(), certificate)) {
        return {};
    }
    bool isInstalled = false;
    for (const SACertificate& other : installed) {
        if (other == certificate) {
            isInstalled = true;
            break;
        }
    }
    QVariantMap info;
    info.insert(QStringLiteral("name"), QString::fromStdWString(certificate.name));
    info.insert(QStringLiteral("start"), QDateTime::fromMSecsSinceEpoch(certificate.start).toLocalTime().toString(format));
    info.insert(QStringLiteral("end"), QDateTime::fromMSecsSinceEpoch(certificate.end).toLocalTime().toString(format));
    info.insert(QStringLiteral("isIHO"), certificate.isIHO);
    info.insert(QStringLiteral("isInstalled"), isInstalled);
    // Both sides are milliseconds since the epoch. The comparison is strict, so a certificate
    // whose end equals the current time does not count as expired yet. The clock is the one given
    // to setTimeSource().
    info.insert(QStringLiteral("isExpired"), certificate.end < m_time->nowMs());
    return info;
}

// ---------------------------------------------------------------------------------------
// Datasets

bool SencWidgetModel::readDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out) const
{
    const std::shared_ptr<ISencManager> senc = appSencManager("sdkManager is nullptr", "sencManager is nullptr");
    if (!senc) {
        return false;
    }
    out.clear();
    return senc->getDatasets(out);
}

// When reading fails the tree is left as it was instead of being emptied.
void SencWidgetModel::loadDatasets()
{
    if (m_treeModel == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    if (readDatasets(datasets)) {
        applyDatasets(std::move(datasets));
    }
}

// To be called on the GUI thread only, since it changes the model that QML is viewing. Background
// code has to post it, as installationTask() does.
void SencWidgetModel::applyDatasets(std::vector<std::shared_ptr<IChartDataSet>> datasets)
{
    m_datasets = std::move(datasets);
    if (m_treeModel != nullptr) {
        m_treeModel->setDatasets(m_datasets);
    }
}

void SencWidgetModel::prepareDatasetUpdateHistory(const QModelIndex& index)
{
    if (m_treeModel == nullptr || m_updateListModel == nullptr) {
        return;
    }
    TreeNode* node = m_treeModel->getNodeByIndex(index);
    // Only nodes that carry a cell have an update history; for any other node the list keeps
    // showing the previous cell.
    if (node == nullptr || !node->cellPtr()) {
        return;
    }
    m_updateListModel->prepareDatasetUpdateHistory(node->cellPtr());
}

// ---------------------------------------------------------------------------------------
// Results

bool SencWidgetModel::isInstallationResultError(InstallationResult result)
{
    switch (result) {
    case 14:
    case 19:
    case 25:
    case 27:
    case 29:
    case 32:
    case 33:
    case 39:
    case 44:
        return false;
    default:
        return result <= 46;
    }
}

// Gives the one-line summary for the screen. The combined case has to be tested first, otherwise a
// run with both errors and warnings would be reported as having errors only.
QString SencWidgetModel::getInstallationMessageText(bool warnings, bool errors) const
{
    if (errors && warnings) {
        return tr("The installation passed with errors and warnings (see installation log).");
    }
    if (errors) {
        return tr("The installation passed with errors (see installation log).");
    }
    if (warnings) {
        return tr("The installation passed with warnings (see installation log).");
    }
    return tr("The installation was successful.");
}

// Returns the text with a space in front, ready to be appended to a sentence, or nothing at all
// for an unknown code, so no stray space is left. Code 24 with the name "AB1" gives " SSE 25 - The
// permit for ENC AB1 has expired." and so on. Texts without a placeholder skip arg(), which would
// otherwise print a Qt warning.
QString SencWidgetModel::messageOf(InstallationResult result, const QString& name) const
{
    const auto it = m_messages.constFind(result);
    if (it == m_messages.constEnd()) {
        return QString();
    }
    // Two texts name the ENC; left unfilled they would show a bare "%1" to the navigator.
    const QString& text = it.value();
    return QLatin1Char(' ') + (text.contains(QLatin1String("%1")) ? text.arg(name) : text);
}

QString SencWidgetModel::dateFormat() const
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui != nullptr && gui->m_commonModel != nullptr) {
        return gui->m_commonModel->getDateFormat();
    }
    return kDefaultDateFormat;
}

// Builds one log book line per finding and a single summary for the screen. For installations it
// runs on the pool thread, so showInfo is emitted from there; for deletions it is called through
// the tree model's signal.
void SencWidgetModel::processChartInstallResult(const QString& dsName, const ChartInstallationResults& r,
                                                InstallActions action)
{
    QStringList lines;
    if (action == DeleteCharts) {
        QString summary;
        const bool deleted = r.result == 29;
        // No cells in the result means that the whole dataset was deleted. Otherwise the last cell
        // in the list is named.
        if (r.cells.empty()) {
            lines << (deleted ? tr("Dataset %1 successfully deleted").arg(dsName)
                              : tr("An error occurred while deleting dataset %1").arg(dsName));
        } else {
            const QString cell = QString::fromStdWString(r.cells.back().cell);
            lines << (deleted ? tr("Cell %1 successfully deleted from dataset %2").arg(cell, dsName)
                              : tr("An error occurred while deleting cell %1 from dataset %2").arg(cell, dsName));
        }
        emit showInfo(deleted ? tr("Charts successfully deleted")
                              : tr("An error occurred while deleting chart. (see installation log)"));
        writeInstallationResultToLogbook(action, lines);
        return;
    }
    if (action != InstallCharts) {
        return;
    }
    bool warnings = false;
    bool errors = false;
    // 27 is the clean result. It adds no line for the dataset, so the log then holds only the
    // lines of the cells and the engine's messages.
    if (r.result != 27) {
        if (isInstallationResultError(r.result)) {
            lines << tr("An error occurred while installing dataset %1.").arg(dsName) + messageOf(r.result, dsName);
            errors = true;
        } else {
            lines << tr("A warning occurred while installing dataset %1.").arg(dsName) + messageOf(r.result, dsName);
            warnings = true;
        }
    }
    for (const CellInstallationResult& cell : r.cells) {
        const QString name = QString::fromStdWString(cell.cell);
        const QString edition = QString::number(cell.edition);
        const QString update = QString::number(cell.update);
        if (cell.result == 27) {
            lines << tr("Cell %1 edition %2 update %3 installed without warnings and errors.").arg(name, edition, update);
            continue;
        }
        QString detail;
        // 31 has no entry in the message table, so the text is built here. The dataset is looked
        // up by name, then the cell in it, to add the edition the engine expects: " Incorrect
        // Edition Number 7 of update expecting: 5". If anything in the chain cannot be read, only
        // the first part is shown.
        if (cell.result == 31) {
            detail = QLatin1Char(' ') + tr("Incorrect Edition Number %1 of update").arg(edition);
            std::vector<std::shared_ptr<IChartDataSet>> datasets;
            if (readDatasets(datasets)) {
                for (const auto& dataset : datasets) {
                    QString datasetName;
                    if (!dataset || !dataset->getName(datasetName) || datasetName != dsName) {
                        continue;
                    }
                    std::vector<std::shared_ptr<IChartCell>> cells;
                    if (dataset->getCells({}, cells)) {
                        for (const auto& installed : cells) {
                            QString cellName;
                            if (!installed || !installed->getName(cellName) || cellName != name) {
                                continue;
                            }
                            QVariant value;
                            bool ok = false;
                            // ok stays false when the attribute cannot be read or is not a number,
                            // so the 0 used as a substitute is never shown as an expected edition.
                            // 999 is left out as well.
                            const uint number = installed->getAttribute(6, value) ? value.toUInt(&ok) : 0;
                            if (ok && number != 999) {
                                detail += QStringLiteral(" expecting: ") + QString::number(number);
                            }
                            break;
                        }
                    }
                    break;
                }
            }
        }
        QString head;
        // 28 counts as an error in isInstallationResultError(), but with the installed flag set
        // the cell did get in, so it is listed as a warning. The same code without the flag gives
        // "not installed" and an error. Code 25 is a warning whatever the flag says.
        if ((cell.result == 28 && cell.installed) || !isInstallationResultError(cell.result)) {
            head = tr("Cell %1 edition %2 update %3 installed with warnings.").arg(name, edition, update);
            warnings = true;
        } else {
            head = tr("Cell %1 edition %2 update %3 not installed.").arg(name, edition, update);
            errors = true;
        }
        lines << head + detail + messageOf(cell.result, name);
    }
    // The engine's own messages go last and do not affect the warning and error flags, so they
    // never change the summary on the screen.
    for (const std::string& message : r.messages) {
        lines << QString::fromStdString(message);
    }
    emit showInfo(getInstallationMessageText(warnings, errors));
    writeInstallationResultToLogbook(action, lines);
}

// Handles installing and deleting permits; any other action is ignored. The overall code and the
// code of each permit are judged separately, so a single refused permit marks the run even when
// the overall code is good. A deletion goes only to the log book, without a message on the screen.
void SencWidgetModel::processPermitsInstallResult(const PermitInstallationResults& r, InstallActions action)
{
    const QString format = dateFormat();
    QStringList lines;
    if (action == InstallPermits) {
        bool warnings = false;
        bool errors = false;
        if (r.result != 34) {
            lines << tr("An error occurred while installing permits.") + messageOf(r.result, QString());
            errors = true;
        }
        for (const auto& [permit, result] : r.permits) {
            const QString cell = QString::fromStdWString(permit.cell);
            if (result == 34) {
                lines << tr("Cell Permit %1 Source %2 has been successfully installed. Expires at %3")
                             .arg(cell, QString::fromStdWString(permit.source),
                                  QDateTime::fromMSecsSinceEpoch(permit.expiry).toLocalTime().toString(format));
                continue;
            }
            // Success, 34, was dealt with above, which matters because isInstallationResultError()
            // would call it an error. Of the others, 19 becomes a warning and 12 an error.
            if (isInstallationResultError(result)) {
                errors = true;
            } else {
                warnings = true;
            }
            const QString message = messageOf(result, cell);
            // The table is asked directly because messageOf() answers an unknown code with an
            // empty text, which would leave the line ending at the colon.
            lines << tr("Cell Permit %1 installation:").arg(cell) +
                         (m_messages.contains(result) ? message : QLatin1Char(' ') + tr("unknown error."));
        }
        writeInstallationResultToLogbook(action, lines);
        emit showInfo(getInstallationMessageText(warnings, errors));
    } else if (action == DeletePermits) {
        if (r.result != 39) {
            lines << tr("An error occurred while permits deletion.") + messageOf(r.result, QString());
        }
        for (const auto& [permit, result] : r.permits) {
            const QString cell = QString::fromStdWString(permit.cell);
            const QString source = QString::fromStdWString(permit.source);
            lines << (result == 39 ? tr("Cell Permit %1 Source %2 has been successfully deleted.").arg(cell, source)
                                   : tr("Cell Permit %1 Source %2 has not been deleted.").arg(cell, source));
        }
        writeInstallationResultToLogbook(action, lines);
    }
}

// An installation gives a message on the screen and a log book record, a deletion only the record.
// The dates come from the certificate in the result and are shown in local time.
void SencWidgetModel::processCertificateInstallResult(const SACertInstallationResults& r, InstallActions action)
{
    const QString format = dateFormat();
    const SACertificate& certificate = r.certificate;
    const QString name = QString::fromStdWString(certificate.name);
    const QString start = QDateTime::fromMSecsSinceEpoch(certificate.start).toLocalTime().toString(format);
    const QString end = QDateTime::fromMSecsSinceEpoch(certificate.end).toLocalTime().toString(format);
    if (action == InstallCertificate) {
        bool warnings = false;
        bool errors = false;
        QString line;
        if (r.result == 40) {
            line = tr("SA Certificate %1 start: %2 end: %3 successfully installed.").arg(name, start, end);
            // The certificate is installed, yet one not from the IHO gets the text of code 25, SSE
            // 26, added, and the summary changes from success to warnings.
            if (!certificate.isIHO) {
                line += messageOf(25, name);
                warnings = true;
            }
        } else if (isInstallationResultError(r.result)) {
            line = tr("An error occurred while installing SA certificate.") + messageOf(r.result, name);
            errors = true;
        } else {
            line = tr("A warning occurred while installing SA certificate.") + messageOf(r.result, name);
            warnings = true;
        }
        emit showInfo(getInstallationMessageText(warnings, errors));
        writeInstallationResultToLogbook(action, {line});
    } else if (action == DeleteCertificate) {
        const QString line =
            r.result == 44 ? tr("SA Certificate %1 start: %2 end: %3 %4 successfully deleted.")
                                 .arg(name, start, end, certificate.isIHO ? tr("IHO") : tr("Non IHO"))
                           : tr("An error occurred while SA certificate deletion.") + messageOf(r.result, name);
        writeInstallationResultToLogbook(action, {line});
    }
}

void SencWidgetModel::writeInstallationResultToLogbook(InstallActions action, const QStringList& lines)
{
    App* app = App::GetInstance();
    const std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    if (!logbook) {
        ECS_LOG(ERROR) << "logbook is nullptr";
        return;
    }
    LogRecordEncInstall record;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    record.time = static_cast<uint64_t>(now.toMSecsSinceEpoch());
    // standardTimeOffset() gives seconds without daylight saving and the record holds minutes: for
    // UTC+2 that is 7200 / 60 = 120.
    record.timeZoneOffset = QTimeZone::systemTimeZone().standardTimeOffset(now) / 60;
    record.id = 0;
    record.action = action;
    QJsonObject root;
    root.insert(QStringLiteral("results"), QJsonArray::fromStringList(lines));
    record.text = QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
    uint64_t newId = 0;
    if (!logbook->insertEncInstall(record, newId)) {
        ECS_LOG(ERROR) << "insert failed";
    }
}

} // namespace velmora::ecs::gui

namespace velmora::ecs::gui {

// Has the engine build the full or the short report in the background. The report is filled in a
// local object and stored in m_report only by the posted call, so the methods that read m_report
// on the GUI thread never see it half written.
void SencWidgetModel::btnReportClicked(bool full)
{
    // The flag is taken before the task is queued, so a second click finds it raised.
    if (m_isReportLoading.exchange(true)) {
        return;
    }
    emit isReportLoadingChanged();
    taskStarted();
    QtConcurrent::run(QThreadPool::globalInstance(), [this, full] {
        ChartReport report;
        bool received = false;
        bool asked = false;
        const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
        const std::shared_ptr<ISencManager> senc = sdk ? sdk->getSencManager() : nullptr;
        if (sdk && senc == nullptr) {
            ECS_LOG(ERROR) << " senc manager nullptr";
        }
        if (senc != nullptr) {
            std::vector<std::wstring> names;
            for (const QString& name : App::getPreinstalledDatasets()) {
                names.push_back(name.toStdWString());
            }
            try {
                received = senc->getChartReport(full ? 0 : 1, names, report);
            } catch (const std::exception& e) {
                ECS_LOG(ERROR) << "chart report failed: " << e.what();
            }
            // Set after a failed or throwing call too, so that the receiver hears
            // reportReceived(false). Without a manager it stays false: the flag is lowered but
            // reportReceived is not emitted.
            asked = true;
        }
        utils::QueuedCall::post(
            this,
            [this, report, received, asked] {
                // A failed request leaves the previous report in place, so it can still be shown
                // and exported.
                if (received) {
                    m_report = report;
                }
                // The flag is already down when reportReceived is emitted below, so a receiver can
                // ask for another report at once. The change signal itself is queued and follows
                // later.
                lowerFlag(m_isReportLoading, &SencWidgetModel::isReportLoadingChanged);
                if (asked) {
                    emit reportReceived(received);
                }
            });
        taskEnded();
    });
}

QString SencWidgetModel::getReportHtml() const
{
    static const QString kStyle = QStringLiteral(
        "<head>"
        "<style type=\"text/css\">"
        "::-webkit-scrollbar {width: 24px;}"
        "::-webkit-scrollbar-track {-webkit-box-shadow: inset 0 0 6px rgba(0,0,0,0.3);border-radius: 0px;background-color: #F8F8F8;}"
        "::-webkit-scrollbar-thumb {height: 24px;background-color: #0A4649;border-radius: 0px;}"
        "</style>"
        "</head>");
    QString html = QString::fromStdWString(m_report.html);
    const int at = html.indexOf(QLatin1String("<html>"), 0, Qt::CaseSensitive);
    if (at < 0) {
        return html;
    }
    return html.insert(at + 6, kStyle);
}

// The name is built from the report's own time, to the minute, and its type, not from the moment
// of export. Exporting the same report to the same medium again therefore gives the same name and
// replaces the earlier file.
QString SencWidgetModel::reportFileName(const QString& path) const
{
    const QString time = QDateTime::fromMSecsSinceEpoch(m_report.time).toString(QStringLiteral("hh_mm_dd_MM_yy"));
    return path + QDir::separator() + QStringLiteral("senc_report_") + time + QLatin1Char('_') +
           (m_report.type == 0 ? tr("full") : tr("short")) + QStringLiteral(".pdf");
}

// Writes the stored report as a PDF to the chosen medium, through a temporary file that is renamed
// only once it is found complete. Each way out emits showInfo, so the user hears of success and
// failure alike.
void SencWidgetModel::exportReport(QString path)
{
    if (path.isEmpty()) {
        // Without a medium the file would land in the working directory.
        ECS_LOG(ERROR) << "no medium chosen for the report";
        emit showInfo(tr("Export failed."));
        return;
    }
    if (!ecsUtils::isAvailableFlash(path)) {
        ECS_LOG(ERROR) << "medium gone: " << path.toStdString();
        emit showInfo(tr("Export failed."));
        return;
    }
    const QString target = reportFileName(path);
    // Printed beside its name first, so that a failed write leaves an older file as it was.
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    bool printed = false;
    if (temporary.open()) {
        // Opening created the file and fixed its name. It is closed because the printer writes to
        // it by name; the file stays on disk until the object is destroyed.
        temporary.close();
        QTextDocument document;
        document.setHtml(QString::fromStdWString(m_report.html));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary.fileName());
        document.print(&printer);
        // The PDF writer reports no write errors: a whole file ends with its trailer.
        QFile written(temporary.fileName());
        // The size must exceed 16 for the seek to land inside the file. For 50000 bytes it goes to
        // 49984, and the last 16 bytes must contain the PDF end marker; a file cut short by a full
        // medium lacks it.
        if (printer.printerState() != QPrinter::Error && written.open(QIODevice::ReadOnly) && written.size() > 16) {
            written.seek(written.size() - 16);
            printed = written.read(16).contains("%%EOF");
        }
    }
    if (printed && std::rename(QFile::encodeName(temporary.fileName()).constData(),
                               QFile::encodeName(target).constData()) == 0) {
        // The file now lives under its final name, so the temporary object has nothing left to
        // delete. Until this point automatic removal stays on, which clears away the partial file
        // on every failure.
        temporary.setAutoRemove(false);
        // QTemporaryFile creates its file for the owner alone and the rename keeps those rights,
        // so reading is opened up here for group and others.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        emit showInfo(tr("Export completed."));
        return;
    }
    ECS_LOG(ERROR) << "report export failed: " << target.toStdString();
    emit showInfo(tr("Export failed."));
}

} // namespace velmora::ecs::gui
