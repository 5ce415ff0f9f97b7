#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

#include "NavData/CertificatesWatcher.h"
#include "sdk/ChartDataRecords.h"

namespace velmora::ecs::utils {
class TimeSource;
}

// The SA certificates and cell permits the chart engine holds, one display line each, for the
// "Certificates/Permits" page; deletes them through the chart engine and turns the expiry
// watcher's notices into messages on screen.
class SACertsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList certsInstalledList READ certsInstalledList WRITE setCertsInstalledList NOTIFY
                   certsInstalledListChanged)
    Q_PROPERTY(QStringList permitsInstalledList READ permitsInstalledList WRITE setPermitsInstalledList NOTIFY
                   permitsInstalledListChanged)

public:
    explicit SACertsModel(QObject* parent = nullptr);

    void initialize();
    // The clock a permit's expiry is judged by; the system's when null.
    void setTimeSource(velmora::ecs::utils::TimeSource* source);

    void setCertsInstalled(const std::vector<SACertificate>& certificates);
    void setPermitesInstalled(const std::vector<Permit>& permits);
    void deletePermits(const std::vector<Permit>& permits);

    QStringList certsInstalledList() const { return m_certsInstalledList; }
    QStringList permitsInstalledList() const { return m_permitsInstalledList; }
    const std::vector<SACertificate>& certificates() const { return m_certificates; }
    const std::vector<Permit>& permits() const { return m_permits; }

public slots:
    void setCertsInstalledList(const QStringList& list);
    void setPermitsInstalledList(const QStringList& list);
    void deleteCert(int index);
    void deletePermit(const QVariantList& indexes);
    void deleteExpiredPermits();

signals:
    void certsInstalledListChanged();
    void permitsInstalledListChanged();
    void certificateDeleted(SACertInstallationResults results);
    void permitDeleted(PermitInstallationResults results);
    void showDeletedCertPermInfo(QString info);

private:
    void onCertificateNotification(const SACertificate& cert,
                                   velmora::ecs::CertificatesWatcher::CertificateStatus status);
    QString dateFormat() const;
    int64_t nowMs() const;

    std::vector<SACertificate> m_certificates;
    std::vector<Permit> m_permits;
    QStringList m_certsInstalledList;
    QStringList m_permitsInstalledList;
    velmora::ecs::utils::TimeSource* m_time = nullptr;
};

Q_DECLARE_METATYPE(SACertInstallationResults)
Q_DECLARE_METATYPE(PermitInstallationResults)
