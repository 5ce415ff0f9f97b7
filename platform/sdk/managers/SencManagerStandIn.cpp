#include "SencManagerStandIn.h"

namespace platform {

SencManagerStandIn::SencManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("SencManager", log)
{
}

void SencManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

bool SencManagerStandIn::getDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out)
{
    out.clear();
    return false;
}

bool SencManagerStandIn::getMediaInfo(const std::wstring&, std::shared_ptr<IMediaInfo>& out)
{
    out.reset();
    return false;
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

bool SencManagerStandIn::installPermits(const std::wstring&, PermitInstallationResults& r)
{
    r = PermitInstallationResults{};
    return false;
}

bool SencManagerStandIn::getPermits(std::vector<Permit>& out)
{
    out.clear();
    return false;
}

bool SencManagerStandIn::deletePermits(const std::vector<Permit>&, PermitInstallationResults& r)
{
    r = PermitInstallationResults{};
    return false;
}

bool SencManagerStandIn::installCertificate(const std::wstring&, SACertInstallationResults& r)
{
    r = SACertInstallationResults{};
    return false;
}

bool SencManagerStandIn::getCertificates(std::vector<SACertificate>& out)
{
    out.clear();
    return false;
}

bool SencManagerStandIn::deleteCertificate(const SACertificate&, SACertInstallationResults& r)
{
    r = SACertInstallationResults{};
    return false;
}

bool SencManagerStandIn::getCertificateInfo(const std::wstring&, SACertificate& out)
{
    out = SACertificate{};
    return false;
}

bool SencManagerStandIn::getChartReport(int, const std::vector<std::wstring>&, ChartReport& out)
{
    out = ChartReport{};
    return false;
}

bool SencManagerStandIn::showCells(const std::vector<std::shared_ptr<IChartCell>>&) { return false; }
bool SencManagerStandIn::hideCells(const std::vector<std::shared_ptr<IChartCell>>&) { return false; }

bool SencManagerStandIn::showCellUpdate(const std::string&, const std::shared_ptr<IChartCell>&, uint32_t, uint32_t)
{
    return false;
}

bool SencManagerStandIn::hideCellUpdate(const std::string&, const std::shared_ptr<IChartCell>&) { return false; }
bool SencManagerStandIn::rejectUpdate(const std::shared_ptr<IChartCell>&, const DatasetUpdateInfo&) { return false; }

bool SencManagerStandIn::getObjectInfo(ISDKScene*, const QGeoCoordinate&, const QGeoCoordinate&, ObjectInspectorInfo& out)
{
    out = ObjectInspectorInfo{};
    return false;
}

} // namespace platform
