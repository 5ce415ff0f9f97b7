#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "sdk/IManualUpdateManager.h"

namespace platform {

// Records scenes and the user-objects switch; holds no manual updates yet.
class ManualUpdateManagerStandIn : public IManualUpdateManager {
public:
    explicit ManualUpdateManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool pickObjects(IScene* item, const QGeoCoordinate& c1, const QGeoCoordinate& c2,
                     std::vector<MU::MasterObject>& out) override;
    bool getCellsInArea(const QGeoCoordinate& topRight, const QGeoCoordinate& bottomLeft,
                        std::vector<std::shared_ptr<IChartCell>>& out) override;
    bool getDictionary(std::map<std::wstring, std::vector<std::wstring>>& themesToClasses) override;
    bool getObjectTemplate(const std::wstring& theme, const std::wstring& className,
                           MU::MasterTemplateObject& out) override;
    bool getObjectTemplateFor(int64_t classCode, MU::MasterTemplateObject& out) override;
    bool createManualUpdate(const MU::MasterObject& object) override;
    bool updateManualUpdate(const MU::MasterObject& object) override;
    bool deleteManualUpdate(const MU::MasterObject& object) override;
    bool purgeManualUpdate(const MU::MasterObject& object) override;
    bool getManualUpdates(std::vector<MU::MasterObject>& out) override;
    bool setObjectVisibility(const MU::MasterObject& object, bool visible) override;
    bool createUserChartObject(const MU::MasterObject& object) override;
    bool updateUserChartObject(const MU::MasterObject& object) override;
    bool deleteUserChartObject(const MU::MasterObject& object) override;
    bool getUserChartObjects(std::vector<MU::MasterObject>& out) override;
    bool importUserChart(const std::wstring& db3Path) override;
    bool exportUserChart(const std::wstring& targetPath) override;
    void setUserObjectsVisible(bool visible) override;

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    bool userObjectsVisible() const { return m_userObjectsVisible; }
    // The stored objects that pickObjects answers from: those with a point in the area.
    void seedObjects(const std::vector<MU::MasterObject>& objects);

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    std::atomic<bool> m_userObjectsVisible{true};
    std::mutex m_seedMutex;
    std::vector<MU::MasterObject> m_seeded;
};

} // namespace platform
