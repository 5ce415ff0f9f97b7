#pragma once

namespace velmora::ecs {

// What the status indications and the settings journal ask of the radar sensor-settings model:
// whether the radar overlay is on and which radar is current (-1 none). The model announces
// changes by its isRadarLayerOnChanged and settingSaved signals, which its owner connects to
// the followers.
class IRadarSensorSettingsClient {
public:
    virtual ~IRadarSensorSettingsClient() = default;
    virtual bool isRadarLayerOn() const = 0;
    virtual int currentRadarIndex() const = 0;
};

} // namespace velmora::ecs
