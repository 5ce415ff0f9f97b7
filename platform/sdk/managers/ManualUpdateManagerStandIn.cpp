#include "ManualUpdateManagerStandIn.h"

#include <algorithm>

namespace platform {

ManualUpdateManagerStandIn::ManualUpdateManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ManualUpdateManager", log)
{
}

void ManualUpdateManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

void ManualUpdateManagerStandIn::seedObjects(const std::vector<MU::MasterObject>& objects)
{
    std::lock_guard<std::mutex> lock(m_seedMutex);
    m_seeded = objects;
}

bool ManualUpdateManagerStandIn::pickObjects(IScene*, const QGeoCoordinate& c1, const QGeoCoordinate& c2,
                                             std::vector<MU::MasterObject>& out)
{
    out.clear();
    if (!c1.isValid() || !c2.isValid()) {
        return false;
    }
    const double south = std::min(c1.latitude(), c2.latitude());
    const double north = std::max(c1.latitude(), c2.latitude());
    const double west = std::min(c1.longitude(), c2.longitude());
    const double east = std::max(c1.longitude(), c2.longitude());
    std::lock_guard<std::mutex> lock(m_seedMutex);
    for (const MU::MasterObject& object : m_seeded) {
        for (const QGeoCoordinate& p : object.geometry.points) {
            if (p.latitude() >= south && p.latitude() <= north && p.longitude() >= west && p.longitude() <= east) {
                out.push_back(object);
                break;
            }
        }
    }
    return !out.empty();
}

// The operations below have no store behind them yet: they answer "nothing found / not done".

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
