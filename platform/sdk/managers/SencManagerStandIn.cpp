#include "SencManagerStandIn.h"

#include "../SdkEngine.h"
#include "../chart/ChartFixture.h"
#include "MediumFile.h"
#include "PermitFile.h"

#include <QCryptographicHash>
#include <QDir>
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

void SencManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

bool SencManagerStandIn::getDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out)
{
    out.clear();
    const auto engine = m_engine.lock();
    if (!engine) {
        return false;
    }
    for (const auto& dataset : engine->fixture()->datasets()) {
        out.push_back(dataset);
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

void SencManagerStandIn::setMediaInfoOverride(const std::wstring& directory, int type, int encryption)
{
    std::lock_guard<std::mutex> lock(m_mediaMutex);
    m_mediaOverrides[directory] = {type, encryption};
}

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
    m_mediaCondition.notify_all();
}

bool SencManagerStandIn::waitForMediaInfoHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mediaMutex);
    return m_mediaCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_mediaWaiting > 0; });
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
    const int encryption = QFile::exists(dir.filePath(QStringLiteral("SERIAL.ENC"))) ? 2 : 1;
    out = std::make_shared<MediaInfo>(1, encryption);
    return true;
}

bool SencManagerStandIn::installCharts(const std::wstring&, const std::wstring&, ChartInstallationResults& r)
{
    r = ChartInstallationResults{};
    return false;
}

bool SencManagerStandIn::deleteCharts(const std::shared_ptr<IChartDataSet>&, const std::shared_ptr<IChartCell>&,
                                      ChartInstallationResults& r)
{
    r = ChartInstallationResults{};
    return false;
}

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
        r.result = read == MediumFile::ArchiveUnreadable ? 36 : 35;
        return false;
    }
    std::vector<std::pair<Permit, InstallationResult>> parsed;
    if (!PermitFile::parse(content, parsed)) {
        m_log->record("SencManager: " + file.toStdString() + ": no :DATE, :VERSION and :ENC header");
        r.result = 35;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        for (const auto& [permit, result] : parsed) {
            if (result != 34) {
                continue;
            }
            // A newer permit of a cell from the same source replaces the older one.
            auto same = std::find_if(m_permits.begin(), m_permits.end(), [&permit](const Permit& installed) {
                return installed.cell == permit.cell && installed.source == permit.source;
            });
            if (same != m_permits.end()) {
                *same = permit;
            } else {
                m_permits.push_back(permit);
            }
        }
    }
    r.permits = std::move(parsed);
    r.result = 34;
    return true;
}

bool SencManagerStandIn::getPermits(std::vector<Permit>& out)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    out = m_permits;
    return true;
}

bool SencManagerStandIn::deletePermits(const std::vector<Permit>& permits, PermitInstallationResults& r)
{
    r = PermitInstallationResults{};
    r.result = 39;
    std::lock_guard<std::mutex> lock(m_storeMutex);
    for (const Permit& permit : permits) {
        const auto it = std::find(m_permits.begin(), m_permits.end(), permit);
        if (it != m_permits.end()) {
            m_permits.erase(it);
            r.permits.emplace_back(permit, 39);
        } else {
            r.permits.emplace_back(permit, 35);
            r.result = 35;
        }
    }
    return r.result == 39;
}

bool SencManagerStandIn::readCertificate(const std::wstring& path, SACertificate& out)
{
    out = SACertificate{};
    const QString file = QString::fromStdWString(path);
    // A certificate is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxCertificateBytes = 1 << 20;
    QByteArray bytes;
    std::string error;
    if (MediumFile::read(file, kMaxCertificateBytes, bytes, error) != MediumFile::Read) {
        m_log->record("SencManager: " + file.toStdString() + ": " + error);
        return false;
    }
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty()) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    }
    if (certificates.isEmpty() || certificates.first().isNull()) {
        m_log->record("SencManager: " + file.toStdString() + ": not an X.509 certificate in PEM or DER");
        return false;
    }
    const QSslCertificate& certificate = certificates.first();
    QStringList name = certificate.subjectInfo(QSslCertificate::CommonName);
    const QStringList organisation = certificate.subjectInfo(QSslCertificate::Organization);
    if (name.isEmpty()) {
        name = organisation;
    }
    out.name = name.isEmpty() ? std::wstring() : name.first().toStdWString();
    out.start = certificate.effectiveDate().toMSecsSinceEpoch();
    out.end = certificate.expiryDate().toMSecsSinceEpoch();
    out.engineBytes1 = certificate.toDer();
    out.engineBytes2 = certificate.digest(QCryptographicHash::Sha256);
    std::lock_guard<std::mutex> lock(m_storeMutex);
    out.isIHO = organisation.contains(QStringLiteral("IHO")) || m_ihoFingerprints.count(out.engineBytes2.toHex()) != 0;
    return true;
}

bool SencManagerStandIn::installCertificate(const std::wstring& path, SACertInstallationResults& r)
{
    r = SACertInstallationResults{};
    if (!readCertificate(path, r.certificate)) {
        r.result = 41;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    for (const SACertificate& installed : m_certificates) {
        if (installed.engineBytes1 == r.certificate.engineBytes1) {
            r.result = 42;
            return false;
        }
    }
    m_certificates.push_back(r.certificate);
    r.result = 40;
    return true;
}

bool SencManagerStandIn::getCertificates(std::vector<SACertificate>& out)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    out = m_certificates;
    return true;
}

bool SencManagerStandIn::deleteCertificate(const SACertificate& cert, SACertInstallationResults& r)
{
    r = SACertInstallationResults{};
    r.certificate = cert;
    std::lock_guard<std::mutex> lock(m_storeMutex);
    for (auto it = m_certificates.begin(); it != m_certificates.end(); ++it) {
        if (*it == cert) {
            m_certificates.erase(it);
            r.result = 44;
            return true;
        }
    }
    r.result = 41;
    return false;
}

bool SencManagerStandIn::getCertificateInfo(const std::wstring& path, SACertificate& out)
{
    return readCertificate(path, out);
}

void SencManagerStandIn::setIhoFingerprints(const std::set<QByteArray>& sha256Hex)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_ihoFingerprints = sha256Hex;
}

bool SencManagerStandIn::getChartReport(int, const std::vector<std::wstring>&, ChartReport& out)
{
    out = ChartReport{};
    return false;
}

namespace {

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

bool SencManagerStandIn::showCellUpdate(const std::string&, const std::shared_ptr<IChartCell>&, uint32_t, uint32_t)
{
    return false;
}

bool SencManagerStandIn::hideCellUpdate(const std::string&, const std::shared_ptr<IChartCell>&) { return false; }
bool SencManagerStandIn::rejectUpdate(const std::shared_ptr<IChartCell>&, const DatasetUpdateInfo&) { return false; }

bool SencManagerStandIn::getObjectInfo(ISDKScene*, const QGeoCoordinate&, const QGeoCoordinate&, ObjectInspectorInfo& out)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    ++m_infoQueries;
    out = m_infoAnswer ? m_info : ObjectInspectorInfo{};
    return m_infoAnswer;
}

void SencManagerStandIn::setObjectInfoAnswer(bool answer, const ObjectInspectorInfo& info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_infoAnswer = answer;
    m_info = info;
}

unsigned SencManagerStandIn::objectInfoQueries() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_infoQueries;
}

} // namespace platform
