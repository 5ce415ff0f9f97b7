#include "Settings/EcsSettings.h"

#include <QQmlEngine>
#include <QUrl>

#include "Settings/DefaultSettingsResources.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IRadarOverlayManager.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::settings {

namespace {

// The radar module's key of the overlay's colour scheme, for every radar.
constexpr int kRadarSettingColorScheme = 1028;
constexpr int kEveryRadar = -1;

SettingsFileTexts ecsTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Application Settings not found. Copy from resources: ";
    texts.fileMissingSeverity = logger::INFO;
    texts.fileMissingNamesPaths = true;
    texts.copied = "Ecs settings created from resources";
    texts.copiedSeverity = logger::INFO;
    texts.copyFailed = "Cannot create ecs settings from resources";
    texts.cannotOpen = "Failed to open file to load ecs Settings";
    texts.saved = "Application settings saved";
    texts.saveCannotOpen = "Failed to open file to save Ecs Settings";
    texts.saveFailed = "Failed to save Ecs Settings";
    texts.defaultCannotOpen = "Failed to open file to load default ecs settings";
    return texts;
}

} // namespace

EcsSettings::EcsSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("ecs.json"),
                   QStringLiteral("~/zephra/config/modules/application-ecs/current_config/ecs.json"),
                   kEcsSettingsDefaults, QMetaEnum::fromType<E_EcsSettings>(), ecsTexts(), parent)
{
    qmlRegisterUncreatableType<EcsSettings>("vlm.settings", 1, 3, "EcsSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_EcsSettings>("E_EcsSettings");
    // The widest the pages allow in any display unit, in the stored units.
    setNumberRanges({
        {SYSTEM_DISPLAY_BRIGHT_DAY, 0.2, 2.0},       {SYSTEM_DISPLAY_BRIGHT_DUSK, 0.2, 2.0},
        {SYSTEM_DISPLAY_BRIGHT_NIGHT, 0.2, 2.0},     {MOB_LAT, -90, 90},
        {MOB_LON, -180, 180},                        {RESET_DISPLAY_EDGE_PERCENT, 10, 75},
        {RESET_DISPLAY_HDG_STAB_DEVIATION, 0, 45},   {ODOMETER_TRASHHOLD, 0, 999},
        {EXCEEDING_WATER_LEVEL, -999.9, 999.9},      {WATER_LEVEL_DURATION, 1, 120},
        {ROUTE_ALERT_TIME_DEVIATION_ERROR, 1, 60},   {ROUTE_ALERT_TIME_TO_TURN, 10, 1800},
    });
    qmlRegisterType(QUrl(QStringLiteral("qrc:/common/qml/Settings/Other/HelpMethods.qml")), "HelpMethods", 1, 0,
                    "HelpMethods");
    // Connected before the first load, so the first load passes every value on.
    connect(this, &EcsSettings::settingChanged, this, &EcsSettings::onEcsSettingChanged, Qt::DirectConnection);
}

QVariant EcsSettings::getSetting(E_EcsSettings setting) const
{
    return readValue(setting);
}

void EcsSettings::setSetting(E_EcsSettings setting, QVariant value, bool save)
{
    if (setting == EXCEEDING_WATER_LEVEL || setting == WATER_LEVEL_DURATION) {
        setSetting(WATER_LEVEL_IS_INITIALIZED, true, false);
    }
    writeValue(setting, value, save);
}

void EcsSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_EcsSettings>(key), value);
}

bool EcsSettings::onEcsSettingChanged(uint setting, QVariant value)
{
    switch (setting) {
    case SYSTEM_LANGUAGE: {
        const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
        if (!sdk) {
            return false;
        }
        sdk->setLanguage(value.toString().toStdString());
        return true;
    }
    case USER_CHART_OBJECTS_VISIBLE: {
        const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
        if (!sdk) {
            ECS_LOG(ERROR) << "sdk is nullptr";
            return true;
        }
        const std::shared_ptr<IManualUpdateManager> userObjects = sdk->getManualUpdateManager();
        if (!userObjects) {
            ECS_LOG(ERROR) << "user objects is nullptr";
            return true;
        }
        userObjects->setUserObjectsVisible(value.toBool());
        return true;
    }
    case RADAR_OVERLAY_COLOR: {
        const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
        if (!sdk) {
            return false;
        }
        const std::shared_ptr<IRadarOverlayManager> overlay = sdk->getRadarOverlayManager();
        if (!overlay) {
            return false;
        }
        overlay->setRadarSetting(kEveryRadar, kRadarSettingColorScheme, value);
        return true;
    }
    default:
        return true;
    }
}

} // namespace velmora::ecs::settings
