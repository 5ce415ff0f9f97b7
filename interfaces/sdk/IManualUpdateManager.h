#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ManualUpdateRecords.h"

class ISDKScene;
class IScene;
class IChartCell;


// Manual chart updates and the mariner's own user-chart objects.
class IManualUpdateManager {
public:
    virtual ~IManualUpdateManager() = default;
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    virtual bool pickObjects(IScene* item, const QGeoCoordinate& c1, const QGeoCoordinate& c2,
                             std::vector<MU::MasterObject>& out) = 0;
    virtual bool getCellsInArea(const QGeoCoordinate& topRight, const QGeoCoordinate& bottomLeft,
                                std::vector<std::shared_ptr<IChartCell>>& out) = 0;
    virtual bool getDictionary(std::map<std::wstring, std::vector<std::wstring>>& themesToClasses) = 0;
    virtual bool getObjectTemplate(const std::wstring& theme, const std::wstring& className,
                                   MU::MasterTemplateObject& out) = 0;
    virtual bool getObjectTemplateFor(int64_t classCode, MU::MasterTemplateObject& out) = 0;
    virtual bool createManualUpdate(const MU::MasterObject& object) = 0;
    virtual bool updateManualUpdate(const MU::MasterObject& object) = 0;
    // The object stays listed afterwards, with operation 1.
    virtual bool deleteManualUpdate(const MU::MasterObject& object) = 0;
    virtual bool purgeManualUpdate(const MU::MasterObject& object) = 0;
    virtual bool getManualUpdates(std::vector<MU::MasterObject>& out) = 0;
    virtual bool setObjectVisibility(const MU::MasterObject& object, bool visible) = 0;
    virtual bool createUserChartObject(const MU::MasterObject& object) = 0;
    virtual bool updateUserChartObject(const MU::MasterObject& object) = 0;
    virtual bool deleteUserChartObject(const MU::MasterObject& object) = 0;
    virtual bool getUserChartObjects(std::vector<MU::MasterObject>& out) = 0;
    virtual bool importUserChart(const std::wstring& db3Path) = 0;
    virtual bool exportUserChart(const std::wstring& targetPath) = 0;
    virtual void setUserObjectsVisible(bool visible) = 0;
};
