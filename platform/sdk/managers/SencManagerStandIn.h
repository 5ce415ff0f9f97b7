#pragma once

#include <QByteArray>

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "../SceneAttachments.h"
#include "ChartStore.h"
#include "../chart/ExchangeSet.h"
#include "../scene/ScenePictureSource.h"
#include "../SdkCallLog.h"
#include "sdk/ISencManager.h"
#include "event_dispatch/IEventDispatcher.h"
#include "sdk/ObjectInfoRecords.h"

class QTemporaryDir;

namespace platform {

class SdkEngine;
class ChartObjectStandIn;

// The chart-data service on a small scale: the fixture's datasets and the ones installed from
// exchange sets into a chart store, with the permits and SA certificates installed from media.
// Changes of chart data publish event 42, changes of certificates event 41, both through the
// dispatcher's queue.
class SdkScene;

class SencManagerStandIn : public ISencManager,
                           public ScenePictureSource,
                           public std::enable_shared_from_this<SencManagerStandIn> {
public:
    SencManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine);
    ~SencManagerStandIn() override;

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool getDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out) override;
    bool getMediaInfo(const std::wstring& directory, std::shared_ptr<IMediaInfo>& out) override;
    bool installCharts(const std::wstring& path, const std::wstring& datasetName, ChartInstallationResults& r) override;
    bool deleteCharts(const std::shared_ptr<IChartDataSet>& dataset, const std::shared_ptr<IChartCell>& cellOrNull,
                      ChartInstallationResults& r) override;
    bool installPermits(const std::wstring& path, PermitInstallationResults& r) override;
    bool getPermits(std::vector<Permit>& out) override;
    bool deletePermits(const std::vector<Permit>& permits, PermitInstallationResults& r) override;
    bool installCertificate(const std::wstring& path, SACertInstallationResults& r) override;
    bool getCertificates(std::vector<SACertificate>& out) override;
    bool deleteCertificate(const SACertificate& cert, SACertInstallationResults& r) override;
    bool getCertificateInfo(const std::wstring& path, SACertificate& out) override;
    bool getChartReport(int kind, const std::vector<std::wstring>& preinstalled, ChartReport& out) override;
    bool showCells(const std::vector<std::shared_ptr<IChartCell>>& cells) override;
    bool hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells) override;
    bool showCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell, uint32_t firstUpdate,
                        uint32_t lastUpdate) override;
    bool hideCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell) override;
    bool rejectUpdate(const std::shared_ptr<IChartCell>& cell, const DatasetUpdateInfo& update) override;
    bool getObjectInfo(ISDKScene* scene, const QGeoCoordinate& corner1, const QGeoCoordinate& corner2,
                       ObjectInspectorInfo& out) override;

    // The positions of the objects a shown update changed, marked on its scene.
    void pictureForScene(const ISDKScene* scene, GeoPicture& out) const override;

    // Test control.
    // What getObjectInfo answers, and the record it fills in, instead of the scene fixture.
    void setObjectInfoAnswer(bool answer, const ObjectInspectorInfo& info);
    unsigned objectInfoQueries() const;
    const SceneAttachments& attachments() const { return m_attachments; }
    // Scripts what getMediaInfo answers for one directory (any type and encryption).
    void setMediaInfoOverride(const std::wstring& directory, int type, int encryption);
    // While held, getMediaInfo waits inside its call until released; waitForMediaInfoHeld
    // answers once a call waits there.
    void holdMediaInfo();
    void releaseMediaInfo();
    bool waitForMediaInfoHeld(int timeoutMs);
    // The same for installCharts, so that a test knows an installation is under way.
    void holdInstallCharts();
    void releaseInstallCharts();
    bool waitForInstallChartsHeld(int timeoutMs);
    // SHA-256 fingerprints (lower-case hex) of certificates taken as the IHO's own. Without
    // any, a certificate whose subject's organisation is "IHO" is taken as the IHO's.
    void setIhoFingerprints(const std::set<QByteArray>& sha256Hex);
    // The chart store's directory; without one the store lives in a private temporary
    // directory. Loading it publishes event 41.
    bool setStoreDirectory(const QString& directory);
    QString storeDirectory();
    void setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher);
    // The next call of the named operation ("installCharts", "deleteCharts", "installPermits",
    // "getPermits", "deletePermits", "installCertificate", "getCertificates",
    // "deleteCertificate", "getDatasets", "rejectUpdate") fails.
    void failNext(const std::string& operation);
    // Milliseconds since the epoch for permit expiry; the system clock when not set.
    void setClock(std::function<int64_t()> clock);
    // The update range a scene shows of a cell, as showCellUpdate left it.
    struct ShownUpdate {
        QString cell;
        uint32_t firstUpdate = 0;
        uint32_t lastUpdate = 0;
        std::vector<QGeoCoordinate> positions;
    };
    // What the named scene shows; false when it shows no update.
    bool shownUpdate(const std::string& scene, ShownUpdate& out) const;
    // Puts certificates or permits into the store as an installation from a medium would;
    // certificates publish event 41.
    bool putCertificates(const std::vector<SACertificate>& certificates);
    bool putPermits(const std::vector<Permit>& permits);
    // Size limits of unpacking an archive of charts.
    void setArchiveLimits(qint64 maxEntryBytes, qint64 maxTotalBytes);

private:
    const std::shared_ptr<SdkCallLog> m_log;
    const std::weak_ptr<SdkEngine> m_engine;
    SceneAttachments m_attachments;

    // The result codes of refused certificates and permits: SSE 06, SSE 07, SSE 12 and the
    // internal error of a certificate installation.
    static constexpr InstallationResult kCertificateInvalid = 5;
    static constexpr InstallationResult kCertificateFormatIncorrect = 6;
    static constexpr InstallationResult kPermitFormatIncorrect = 11;
    static constexpr InstallationResult kCertificateInternalError = 41;

    enum class CertificateRead { Read, Unreadable, NotACertificate, BadSignature };
    // Reads an X.509 certificate in PEM or DER and fills `out` from it, also when its
    // self-signature does not verify; the call log names the file and the reason when it is
    // none.
    CertificateRead readCertificate(const std::wstring& path, SACertificate& out);

    bool consumeFailure(const std::string& operation);
    int64_t now();
    void publish(int id);
    // Opens the private temporary store on first use.
    bool ensureStoreLocked(std::string& error);
    // A fixture feature as the inspector gets it, its files named by absolute path.
    ObjectInspectorFeature inspectedFeature(const std::shared_ptr<ChartObjectStandIn>& feature);
    // The file a fixture attribute names, put beside the chart store on first use.
    QString fixtureFile(const QString& name);
    // Takes a fixture dataset into the store before it is changed.
    void adoptLocked(ChartStore::State& state, const QString& name);
    // The cell's permit end from the installed permits; 0 without one.
    static int64_t permitEndOf(const ChartStore::State& state, const QString& cell);
    // Gives every stored cell the end of its newest permit.
    static void applyPermits(ChartStore::State& state);
    // Lists an applied update file in the cell's history; answers the cell's rejection after it.
    static uint32_t appendUpdate(ChartCellStandIn::Data& data, const ExchangeSet::CellFile& file, uint32_t edition,
                                 int64_t installedAt, uint32_t rejectedFrom);
    bool installSet(const QString& root, const QString& name, ChartInstallationResults& r, std::vector<QString>& removed);

    // Guards the chart store and the fingerprints; nothing is called back while it is held.
    std::mutex m_storeMutex;
    ChartStore m_store;
    bool m_storeOpen = false;
    std::unique_ptr<QTemporaryDir> m_privateStore;
    std::map<std::wstring, uint32_t> m_permitEditions;
    std::set<std::string> m_failures;
    std::function<int64_t()> m_clock;
    qint64 m_maxEntryBytes = 256ll << 20;
    qint64 m_maxArchiveBytes = 1ll << 30;
    std::mutex m_dispatcherMutex;
    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
    mutable std::mutex m_updatesMutex;
    std::map<std::string, ShownUpdate> m_shownUpdates;
    std::vector<std::weak_ptr<SdkScene>> m_drawingScenes;
    void redrawScenes() const;
    mutable std::mutex m_infoMutex;
    bool m_infoScripted = false; // until a test scripts the answer, it comes from the fixture
    bool m_infoAnswer = true;
    ObjectInspectorInfo m_info;
    unsigned m_infoQueries = 0;
    std::set<QByteArray> m_ihoFingerprints;

    std::mutex m_mediaMutex;
    std::condition_variable m_mediaCondition;
    std::map<std::wstring, std::pair<int, int>> m_mediaOverrides;
    bool m_mediaHeld = false;
    int m_mediaWaiting = 0;
    bool m_installHeld = false;
    int m_installWaiting = 0;
};

} // namespace platform
