#include "GUI/Senc/SACertsModel.h"

#include <QDateTime>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/commonmodel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "utils/TimeSource.h"

using velmora::ecs::App;
using velmora::ecs::CertificatesWatcher;

namespace {

const QString kDefaultDateFormat = QStringLiteral("dd.MM.yyyy");

QString dateText(int64_t ms, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(format);
}

} // namespace

SACertsModel::SACertsModel(QObject* parent)
    : QObject(parent), m_time(&velmora::ecs::utils::TimeSource::system())
{
    qRegisterMetaType<SACertInstallationResults>("SACertInstallationResults");
    qRegisterMetaType<PermitInstallationResults>("PermitInstallationResults");
}

void SACertsModel::setTimeSource(velmora::ecs::utils::TimeSource* source)
{
    m_time = source != nullptr ? source : &velmora::ecs::utils::TimeSource::system();
}

int64_t SACertsModel::nowMs() const
{
    // The system's clock without building a local date and time for each read.
    if (m_time == &velmora::ecs::utils::TimeSource::system()) {
        return QDateTime::currentMSecsSinceEpoch();
    }
    return m_time->nowMs();
}

void SACertsModel::initialize()
{
    App* app = App::GetInstance();
    CertificatesWatcher* watcher = app != nullptr ? app->certificatesWatcher() : nullptr;
    if (watcher == nullptr) {
        ECS_LOG(ERROR) << "certificates watcher is nullpt";
        return;
    }
    // The notices come from the watcher's own thread.
    connect(watcher, &CertificatesWatcher::notification, this, &SACertsModel::onCertificateNotification,
            Qt::QueuedConnection);
}

void SACertsModel::onCertificateNotification(const SACertificate& cert, CertificatesWatcher::CertificateStatus status)
{
    App* app = App::GetInstance();
    velmora::ecs::gui::GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "SACertsModel cert notification: gui is nullptr";
        return;
    }
    QString state;
    switch (status) {
    case CertificatesWatcher::Expired:
        state = tr("expired");
        break;
    case CertificatesWatcher::ExpiresIn30Days:
        state = tr("will expire in less than 30 days");
        break;
    case CertificatesWatcher::ExpiresIn7Days:
        state = tr("will expire in less than 7 days");
        break;
    case CertificatesWatcher::ExpiresIn24Hours:
        state = tr("will expire in less than 24 hours");
        break;
    }
    gui->addMessage(tr("SA Certificate %1").arg(QString::fromStdWString(cert.name)) + QLatin1Char(' ') + state, 15);
}

QString SACertsModel::dateFormat() const
{
    App* app = App::GetInstance();
    velmora::ecs::gui::GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui != nullptr && gui->m_commonModel != nullptr) {
        return gui->m_commonModel->getDateFormat();
    }
    return kDefaultDateFormat;
}

void SACertsModel::setCertsInstalled(const std::vector<SACertificate>& certificates)
{
    if (certificates == m_certificates) {
        return;
    }
    m_certificates = certificates;
    const QString format = dateFormat();
    QStringList lines;
    for (const SACertificate& cert : m_certificates) {
        lines << tr("%1 SA Certificate %2 begin: %3 end: %4")
                     .arg(cert.isIHO ? tr("IHO") : tr("Non IHO"), QString::fromStdWString(cert.name),
                          dateText(cert.start, format), dateText(cert.end, format));
    }
    setCertsInstalledList(lines);
}

void SACertsModel::setPermitesInstalled(const std::vector<Permit>& permits)
{
    if (permits == m_permits) {
        return;
    }
    m_permits = permits;
    const QString format = dateFormat();
    QStringList lines;
    lines.reserve(static_cast<int>(m_permits.size()));
    const QString separator = QStringLiteral(" | ");
    const QString source = tr("source:");
    const QString expires = tr("expires:") + QLatin1Char(' ');
    const QString expired = tr("expired");
    for (const Permit& permit : m_permits) {
        QString line = QString::fromStdWString(permit.cell) + separator + source + QString::fromStdWString(permit.source) +
                       separator;
        line += permit.expiry > nowMs() ? expires + dateText(permit.expiry, format) : expired;
        lines << line;
    }
    setPermitsInstalledList(lines);
}

void SACertsModel::setCertsInstalledList(const QStringList& list)
{
    if (list == m_certsInstalledList) {
        return;
    }
    m_certsInstalledList = list;
    emit certsInstalledListChanged();
}

void SACertsModel::setPermitsInstalledList(const QStringList& list)
{
    if (list == m_permitsInstalledList) {
        return;
    }
    m_permitsInstalledList = list;
    emit permitsInstalledListChanged();
}

void SACertsModel::deleteCert(int index)
{
    QString info = tr("Failed to delete certificate");
    if (index < 0 || static_cast<size_t>(index) >= m_certificates.size()) {
        emit showDeletedCertPermInfo(info);
        return;
    }
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        return;
    }
    const std::shared_ptr<ISencManager> senc = sdk->getSencManager();
    if (!senc) {
        ECS_LOG(ERROR) << "sencManager is nullptr";
        emit showDeletedCertPermInfo(info);
        return;
    }
    // A copy: the lists are rebuilt below.
    const SACertificate cert = m_certificates[static_cast<size_t>(index)];
    SACertInstallationResults results;
    if (senc->deleteCertificate(cert, results)) {
        info = tr("Certificate ") + QString::fromStdWString(cert.name) + tr(" deleted successfully.");
        emit certificateDeleted(results);
        std::vector<SACertificate> fresh;
        if (senc->getCertificates(fresh)) {
            setCertsInstalled(fresh);
        } else {
            ECS_LOG(ERROR) << "failed to get certs";
        }
    }
    emit showDeletedCertPermInfo(info);
}

void SACertsModel::deletePermits(const std::vector<Permit>& permits)
{
    QString info = tr("An error occurred while deleting permits");
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        return;
    }
    const std::shared_ptr<ISencManager> senc = sdk->getSencManager();
    if (!senc) {
        ECS_LOG(ERROR) << "sencManager is nullptr";
        emit showDeletedCertPermInfo(info);
        return;
    }
    PermitInstallationResults results;
    const bool deleted = senc->deletePermits(permits, results);
    emit permitDeleted(results);
    if (deleted) {
        info = tr("Selected permits deleted successfully");
        // Whatever the read leaves becomes the list, as the engine fills it in place.
        std::vector<Permit> fresh;
        senc->getPermits(fresh);
        setPermitesInstalled(fresh);
    }
    emit showDeletedCertPermInfo(info);
}

void SACertsModel::deletePermit(const QVariantList& indexes)
{
    std::vector<Permit> chosen;
    for (const QVariant& entry : indexes) {
        bool ok = false;
        const int row = entry.toInt(&ok);
        // A row the list does not hold (a page out of step with the list) is skipped.
        if (!ok || row < 0 || static_cast<size_t>(row) >= m_permits.size()) {
            ECS_LOG(WARNING) << "permit row out of range: " << entry.toString().toStdString();
            continue;
        }
        chosen.push_back(m_permits[static_cast<size_t>(row)]);
    }
    if (chosen.empty()) {
        emit showDeletedCertPermInfo(tr("Select permits for delete"));
        return;
    }
    deletePermits(chosen);
}

void SACertsModel::deleteExpiredPermits()
{
    App* app = App::GetInstance();
    if (app == nullptr || !app->getSDKManager()) {
        return;
    }
    std::vector<Permit> expired;
    for (const Permit& permit : m_permits) {
        if (permit.expiry < nowMs()) {
            expired.push_back(permit);
        }
    }
    deletePermits(expired);
}
