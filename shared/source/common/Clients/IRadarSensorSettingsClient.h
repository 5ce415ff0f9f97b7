#pragma once

namespace velmora::ecs {

// What the status indications ask of the radar sensor-settings model: whether the radar
// overlay is shown. The model announces changes by its isRadarLayerOnChanged signal, which
// its owner connects to the followers.
class IRadarSensorSettingsClient {
public:
    virtual ~IRadarSensorSettingsClient() = default;
    virtual bool isRadarLayerOn() const = 0;
};

} // namespace velmora::ecs
