#pragma once

#include <QByteArray>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "sdk/ISencManager.h"
#include "sdk/ObjectInfoRecords.h"

namespace platform {

class SdkEngine;

// Lists the fixture's datasets and switches its cells; installation, permits and
// certificates answer "not done" until the chart store exists.
class SencManagerStandIn : public ISencManager {
public:
    SencManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine);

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

    // Test control.
    // What getObjectInfo answers, and the record it fills in.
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
    // SHA-256 fingerprints (lower-case hex) of certificates taken as the IHO's own.
    void setIhoFingerprints(const std::set<QByteArray>& sha256Hex);

private:
    const std::shared_ptr<SdkCallLog> m_log;
    const std::weak_ptr<SdkEngine> m_engine;
    SceneAttachments m_attachments;

    // Reads an X.509 certificate in PEM or DER; the call log names the file and the reason
    // when it is none.
    bool readCertificate(const std::wstring& path, SACertificate& out);

    // Guards the installed certificates, permits and the fingerprints; nothing is called back while
    // it is held.
    std::mutex m_storeMutex;
    mutable std::mutex m_infoMutex;
    bool m_infoAnswer = true;
    ObjectInspectorInfo m_info;
    unsigned m_infoQueries = 0;
    std::vector<SACertificate> m_certificates;
    std::vector<Permit> m_permits;
    std::set<QByteArray> m_ihoFingerprints;

    std::mutex m_mediaMutex;
    std::condition_variable m_mediaCondition;
    std::map<std::wstring, std::pair<int, int>> m_mediaOverrides;
    bool m_mediaHeld = false;
    int m_mediaWaiting = 0;
};

} // namespace platform
