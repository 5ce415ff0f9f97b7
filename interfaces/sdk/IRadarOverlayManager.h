#pragma once

#include <QVariant>

#include <vector>

class ISDKScene;

class IRadarOverlayManager {
public:
    virtual ~IRadarOverlayManager() = default;
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    // radarId -1 addresses every radar.
    virtual void setRadarSetting(int radarId, int setting, const QVariant& value) = 0;
};
