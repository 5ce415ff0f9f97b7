#pragma once

#include <QList>
#include <QMetaObject>
#include <QVariant>

#include <functional>

class QObject;

namespace velmora::ecs {

// What the status indications, the settings journal and the radar mode ask of the radar
// sensor-settings model: whether the radar overlay is on, which radar is current (-1 none), and
// the current radar's settings by key. The model announces changes by its isRadarLayerOnChanged
// and settingSaved signals, which its owner connects to the followers.
class IRadarSensorSettingsClient {
public:
    virtual ~IRadarSensorSettingsClient() = default;
    virtual bool isRadarLayerOn() const = 0;
    virtual int currentRadarIndex() const = 0;
    virtual QVariant getSetting(int key) const = 0;
    virtual void setSetting(int key, QVariant value) = 0;
    // Calls `changed` in `receiver`'s context whenever the current radar's transmit setting may
    // read differently: another radar became current, or the current radar's transmit setting
    // was saved. The connections last until dropped or until either side goes.
    virtual QList<QMetaObject::Connection> followTransmitSetting(QObject* receiver, std::function<void()> changed) = 0;
};

} // namespace velmora::ecs
