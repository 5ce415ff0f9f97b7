#include "ManualUpdateManagerStandIn.h"

namespace platform {

ManualUpdateManagerStandIn::ManualUpdateManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ManualUpdateManager", log)
{
}

void ManualUpdateManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

// The operations below have no store behind them yet: they answer "nothing found / not done"
// without touching their out-parameters' element type.
bool ManualUpdateManagerStandIn::pickObjects(IScene*, const QGeoCoordinate&, const QGeoCoordinate&,
                                             std::vector<MU::MasterObject>&)
{
    return false;
}

bool ManualUpdateManagerStandIn::getCellsInArea(const QGeoCoordinate&, const QGeoCoordinate&,
                                                std::vector<std::shared_ptr<IChartCell>>& out)
{
    out.clear();
    return false;
}

bool ManualUpdateManagerStandIn::getDictionary(std::map<std::wstring, std::vector<std::wstring>>& themesToClasses)
{
    themesToClasses.clear();
    return false;
}

bool ManualUpdateManagerStandIn::getObjectTemplate(const std::wstring&, const std::wstring&, MU::MasterTemplateObject&)
{
    return false;
}

bool ManualUpdateManagerStandIn::getObjectTemplateFor(int64_t, MU::MasterTemplateObject&) { return false; }
bool ManualUpdateManagerStandIn::createManualUpdate(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::updateManualUpdate(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::deleteManualUpdate(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::purgeManualUpdate(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::getManualUpdates(std::vector<MU::MasterObject>&) { return false; }
bool ManualUpdateManagerStandIn::setObjectVisibility(const MU::MasterObject&, bool) { return false; }
bool ManualUpdateManagerStandIn::createUserChartObject(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::updateUserChartObject(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::deleteUserChartObject(const MU::MasterObject&) { return false; }
bool ManualUpdateManagerStandIn::getUserChartObjects(std::vector<MU::MasterObject>&) { return false; }
bool ManualUpdateManagerStandIn::importUserChart(const std::wstring&) { return false; }
bool ManualUpdateManagerStandIn::exportUserChart(const std::wstring&) { return false; }

void ManualUpdateManagerStandIn::setUserObjectsVisible(bool visible)
{
    m_userObjectsVisible = visible;
    m_log->record(std::string("ManualUpdateManager::setUserObjectsVisible(") + (visible ? "true" : "false") + ")");
}

} // namespace platform
