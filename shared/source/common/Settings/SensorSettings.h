#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// This console's identity towards the other equipment, in "sensors.json": the parameters of
// the screenshots sent to the voyage data recorder, the device name with its number, and
// the console's location.
class SensorSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_SensorSettings {
        VDR_IMAGE_FORMAT = 0,
        VDR_SFI,
        VDR_ACTIVE_INTERVAL,
        VDR_START_SHIFT,
        DEVICE_NAME,
        LOCATION,
        LENGTH
    };
    Q_ENUM(E_SensorSettings)

    explicit SensorSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_SensorSettings setting) const;
    // Setting the device name also derives the VDR start shift from its number.
    Q_INVOKABLE void setSetting(E_SensorSettings setting, QVariant value, bool save = true);

    // Brings a device name into the form name, point, number; true when it changed it.
    static bool fixDeviceName(QString& deviceName);
    // Consoles 1 and 2 send their VDR screenshots at different seconds.
    void loadDefaultSettingsForEcdis(const QString& deviceName);

signals:
    void settingChanged(E_SensorSettings setting, QVariant value);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
    bool adjustLoadedValues() override;
};

} // namespace velmora::ecs::settings
