#include "Settings/TargetsSettings.h"

#include <QQmlEngine>

#include <map>

#include "Settings/DefaultSettingsResources.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::settings {

namespace {

using Key = TargetsSettings::E_TargetsSettings;

// The chart engine's `AisProperties` code of each key passed to the AIS manager.
const std::map<Key, int>& aisCodes()
{
    static const std::map<Key, int> codes{
        {TargetsSettings::AIS_SHOW, 0},
        {TargetsSettings::AIS_DONT_CALCULATE_CPA_TCPA, 2041},
        {TargetsSettings::AIS_CPA, 2014},
        {TargetsSettings::AIS_TCPA, 2015},
        {TargetsSettings::AIS_CPA_TCPA_ALERT, 2073},
        {TargetsSettings::AIS_AUTOACTIVATION, 2074},
        {TargetsSettings::AIS_AUTOACTIVATION_RADIUS, 2017},
        {TargetsSettings::AIS_DANGER_ALERT, 2076},
        {TargetsSettings::AIS_DANGER_RADIUS, 2018},
        {TargetsSettings::AIS_LOST_TARGET_ALERT, 2072},
        {TargetsSettings::AIS_LOST_TARGET_RADIUS, 2019},
        {TargetsSettings::AIS_REAL_ATON_PURPOSE_SHOW, 2042},
        {TargetsSettings::AIS_MAX_CAPACITY_AIS, 2079},
        {TargetsSettings::AIS_MAX_CAPACITY_AIS_SYNTH, 2080},
        {TargetsSettings::AIS_MAX_CAPACITY_ASM, 2081},
    };
    return codes;
}

// The chart engine's `ARPAProperties` code of the keys that only the ARPA manager takes.
const std::map<Key, int>& arpaOnlyCodes()
{
    static const std::map<Key, int> codes{
        {TargetsSettings::ARPA_Show, 0},
        {TargetsSettings::ARPA_TargetsAssociationEnabled, 2064},
    };
    return codes;
}

// AIS keys that the ARPA manager takes too, under the same code.
bool alsoForArpa(Key key)
{
    switch (key) {
    case TargetsSettings::AIS_DONT_CALCULATE_CPA_TCPA:
    case TargetsSettings::AIS_CPA:
    case TargetsSettings::AIS_TCPA:
    case TargetsSettings::AIS_CPA_TCPA_ALERT:
    case TargetsSettings::AIS_DANGER_RADIUS:
    case TargetsSettings::AIS_LOST_TARGET_ALERT:
    case TargetsSettings::AIS_LOST_TARGET_RADIUS:
        return true;
    default:
        return false;
    }
}

SettingsFileTexts targetsTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Targets Settings not found. Creating from resources.";
    texts.copied = "Default ais settings created";
    texts.copyFailed = "Cannot create default ais settings";
    texts.cannotOpen = "Failed to open file to load ais Settings";
    texts.saved = "Ais settings saved";
    texts.saveCannotOpen = "Failed to open file to save ais Settings";
    texts.saveFailed = "Failed to save ais Settings";
    texts.defaultCannotOpen = "Failed to open file to load default ais settings";
    return texts;
}

} // namespace

TargetsSettings::TargetsSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("targets.json"),
                   QStringLiteral("~/quellary/config/modules/application-ecs/targets.json"), kTargetsSettingsDefaults,
                   QMetaEnum::fromType<E_TargetsSettings>(), targetsTexts(), parent)
{
    qmlRegisterUncreatableType<TargetsSettings>("vlm.settings", 1, 3, "TargetsSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_TargetsSettings>("E_TargetsSettings");
    setNumberRanges({
        {AIS_CPA, 0, 100},                    {AIS_TCPA, 0, 180 * 60},            {AIS_AUTOACTIVATION_RADIUS, 0, 100},
        {AIS_DANGER_RADIUS, 0, 100},          {AIS_LOST_TARGET_RADIUS, 0, 100},   {AIS_MAX_CAPACITY_AIS, 20, 10000},
        {AIS_ATON_SART_ALERT_DISTANCE, 0, 100},
    });
    connect(this, &TargetsSettings::settingChanged, this, &TargetsSettings::onTargetsSettingChanged,
            Qt::DirectConnection);
}

QVariant TargetsSettings::getSetting(E_TargetsSettings setting) const
{
    return readValue(setting);
}

void TargetsSettings::setSetting(E_TargetsSettings setting, QVariant value, bool save)
{
    storeValue(setting, value);
    if (save) {
        saveSettings();
    }
    emit settingChanged(setting, value);
}

void TargetsSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_TargetsSettings>(key), value);
}

void TargetsSettings::onTargetsSettingChanged(E_TargetsSettings setting, QVariant value)
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << " sdkManager is nullptr";
        return;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (!ais) {
        ECS_LOG(ERROR) << " Ais manager is nullptr";
        return;
    }
    const std::shared_ptr<IArpaManager> arpa = sdk->getArpaManager();
    if (!arpa) {
        ECS_LOG(ERROR) << " Arpa manager is nullptr";
        return;
    }

    const auto ais_it = aisCodes().find(setting);
    if (ais_it != aisCodes().end()) {
        ais->setProperty(ais_it->second, value);
        if (alsoForArpa(setting)) {
            arpa->setProperty(ais_it->second, value);
        }
        return;
    }
    const auto arpa_it = arpaOnlyCodes().find(setting);
    if (arpa_it != arpaOnlyCodes().end()) {
        arpa->setProperty(arpa_it->second, value);
    }
}

} // namespace velmora::ecs::settings
