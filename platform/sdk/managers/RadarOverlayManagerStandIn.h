#pragma once

#include <QVariant>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "sdk/IRadarOverlayManager.h"

namespace platform {

class RadarOverlayManagerStandIn : public IRadarOverlayManager {
public:
    explicit RadarOverlayManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    void setRadarSetting(int radarId, int setting, const QVariant& value) override;

    // Test control: the last value per (radar, setting).
    const SceneAttachments& attachments() const { return m_attachments; }
    std::map<std::pair<int, int>, QVariant> settings() const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    mutable std::mutex m_mutex;
    std::map<std::pair<int, int>, QVariant> m_settings;
};

} // namespace platform
