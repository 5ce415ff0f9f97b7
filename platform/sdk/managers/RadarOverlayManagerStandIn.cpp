#include "RadarOverlayManagerStandIn.h"

#include "../VariantText.h"

namespace platform {

RadarOverlayManagerStandIn::RadarOverlayManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("RadarOverlayManager", log)
{
}

void RadarOverlayManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

void RadarOverlayManagerStandIn::setRadarSetting(int radarId, int setting, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings[{radarId, setting}] = value;
    }
    m_log->record("RadarOverlayManager::setRadarSetting(" + std::to_string(radarId) + "," + std::to_string(setting)
                  + "," + variantText(value) + ")");
}

std::map<std::pair<int, int>, QVariant> RadarOverlayManagerStandIn::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

} // namespace platform
