/*
 * Binds the sensor keys to "sensors.json" through SettingsFile and adds two rules for the device
 * name. After a load, a name without a point gets a number appended; when the name is set through
 * setSetting, the VDR start shift is derived from the number after its point. The derived value
 * goes through setSetting as well, so it is stored and announced like one set from outside.
 */
#include "Settings/SensorSettings.h"

#include <QQmlEngine>

#include "Settings/DefaultSettingsResources.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"

namespace velmora::ecs::settings {

namespace {

SettingsFileTexts sensorTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Sensor Settings not found. Creating from resources.";
    texts.copied = "Default sensor settings created";
    texts.copyFailed = "Cannot create default sensor settings";
    texts.cannotOpen = "Failed to open file to load sensor Settings";
    texts.saved = "sensor settings saved";
    texts.saveCannotOpen = "Failed to open file to save sensor Settings";
    texts.saveFailed = "Failed to save sensor Settings";
    texts.defaultCannotOpen = "Failed to open file to load default sensor settings";
    texts.configDirPath = "Sensor current file path: ";
    return texts;
}

} // namespace

SensorSettings::SensorSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("sensors.json"),
                   QStringLiteral("~/quellary/config/modules/application-ecs/sensors.json"), kSensorSettingsDefaults,
                   QMetaEnum::fromType<E_SensorSettings>(), sensorTexts(), parent)
{
    qmlRegisterUncreatableType<SensorSettings>("vlm.settings", 1, 3, "SensorSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_SensorSettings>("E_SensorSettings");
}

QVariant SensorSettings::getSetting(E_SensorSettings setting) const
{
    return readValue(setting);
}

void SensorSettings::setSetting(E_SensorSettings setting, QVariant value, bool save)
{
    writeValue(setting, value, save);
    // The derivation calls setSetting again, but with VDR_START_SHIFT, so the nesting ends after
    // one step. It runs after the name itself has been written.
    if (setting == DEVICE_NAME) {
        loadDefaultSettingsForEcdis(value.toString());
    }
}

void SensorSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_SensorSettings>(key), value);
}

// "console" becomes "console.1", while "console.2" stays as it is. Only the presence of a point is
// tested, not what follows it; an empty name becomes ".1".
bool SensorSettings::fixDeviceName(QString& deviceName)
{
    if (deviceName.contains(QLatin1Char('.'))) {
        return false;
    }
    deviceName.append(QStringLiteral(".1"));
    return true;
}

// The result tells the caller whether the loaded name was changed. This path does not go through
// setSetting, so the start shift keeps the value that was loaded.
bool SensorSettings::adjustLoadedValues()
{
    QString deviceName = getSetting(DEVICE_NAME).toString();
    if (!fixDeviceName(deviceName)) {
        return false;
    }
    // The load's signal carried the old text; the fixed one is only stored and saved.
    storeValue(DEVICE_NAME, deviceName);
    return true;
}

void SensorSettings::loadDefaultSettingsForEcdis(const QString& deviceName)
{
    const QStringList parts = deviceName.split(QLatin1Char('.'));
    // Exactly one point is required: "console.2" gives two parts, while "console" gives one and
    // "a.b.2" three, and both of these leave the shift alone.
    if (parts.size() != 2) {
        ECS_LOG(FATAL) << "loadDefaultSettingsForEcdis not executed";
        return;
    }
    const QString number = parts.at(1);
    // "console.1" leads to a shift of 8 and "console.2" to 12. The comparison is on text, so "01"
    // matches neither and the stored shift stays.
    unsigned shift = 0;
    if (number == QLatin1String("1")) {
        shift = 8;
    } else if (number == QLatin1String("2")) {
        shift = 12;
    } else {
        return;
    }
    // The shift is changed only while a sensor manager exists; otherwise the name is kept and the
    // shift stays as it was.
    if (!App::GetInstance()->getSensorManager()) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return;
    }
    setSetting(VDR_START_SHIFT, shift, true);
}

} // namespace velmora::ecs::settings
