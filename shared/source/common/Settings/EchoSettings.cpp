#include "Settings/EchoSettings.h"

#include <QQmlEngine>

#include <any>
#include <cmath>
#include <vector>

#include "Settings/DefaultSettingsResources.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"

namespace velmora::ecs::settings {

namespace {

SettingsFileTexts echoTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Echo Settings not found. Creating from resources.";
    texts.copied = "Default echo settings created";
    texts.copyFailed = "Cannot create default echo settings";
    texts.cannotOpen = "Failed to open file to load echo Settings";
    texts.saved = "Echo settings saved";
    texts.saveCannotOpen = "Failed to open file to save echo Settings";
    texts.saveFailed = "Failed to save echo Settings";
    texts.defaultCannotOpen = "Failed to open file to load default echo settings";
    return texts;
}

// The configured echo sounders, enabled or not, as the sensor manager lists them.
std::vector<sensors::SensorConfig> configuredEchoSounders()
{
    std::vector<sensors::SensorConfig> echoSounders;
    const std::shared_ptr<sensors::ISensorManager> manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        return echoSounders;
    }
    std::vector<sensors::SensorConfig> all;
    manager->getSensorConfigs(all);
    for (const sensors::SensorConfig& config : all) {
        if (config.type == sensors::Echo) {
            echoSounders.push_back(config);
        }
    }
    return echoSounders;
}

bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

EchoSettings::EchoSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("echo.json"),
                   QStringLiteral("~/quellary/config/modules/application-ecs/echo.json"), kEchoSettingsDefaults,
                   QMetaEnum::fromType<E_EchoSettings>(), echoTexts(), parent)
{
    qmlRegisterUncreatableType<EchoSettings>("vlm.settings", 1, 3, "EchoSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_EchoSettings>("E_EchoSettings");
}

QVariantMap EchoSettings::defaultParameters()
{
    return QVariantMap{{"ze", 0},         {"zk", 0},          {"zt", 0},         {"zl", 0},
                       {"zv", 0},         {"ztCheck", false}, {"zvCheck", false}, {"sentIndex", 0}};
}

QVariant EchoSettings::getSetting(E_EchoSettings setting) const
{
    return readValue(setting);
}

void EchoSettings::setSetting(E_EchoSettings setting, QVariant value)
{
    // Compared and stored under one lock: the GUI and the sensor thread may both write.
    if (!storeValueIfChanged(setting, value)) {
        return;
    }
    emit settingChanged(setting, value);
    saveSettings();
}

void EchoSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_EchoSettings>(key), value);
}

bool EchoSettings::skipsAbsentKey(int key) const
{
    // Records exist only once an echo sounder was set up; a file without them keeps those held.
    return key == ECHOSOUNDERS_PARAMS;
}

void EchoSettings::initialize()
{
    // The GUI root connects the sensor list model's sensorsListChanged to rewriteSensors.
    connect(this, &EchoSettings::settingChanged, this, &EchoSettings::sendSelectedEchoSentenceToLogbook);
    sendSelectedEchoSentenceToLogbook(CURRENT_ECHOSOUNDER, getSetting(CURRENT_ECHOSOUNDER));
}

QString EchoSettings::getCurrentEchoName()
{
    QString name;
    const QString current = getSetting(CURRENT_ECHOSOUNDER).toString();
    for (const sensors::SensorConfig& config : configuredEchoSounders()) {
        if (config.enabled && QString::fromStdString(config.id) == current) {
            name = QString::fromStdString(config.name);
        }
    }
    return name;
}

QVariantMap EchoSettings::getParameters(QString id) const
{
    const QVariantMap records = getSetting(ECHOSOUNDERS_PARAMS).toMap();
    const auto it = records.constFind(id);
    if (it != records.constEnd()) {
        return it->toMap();
    }
    return defaultParameters();
}

void EchoSettings::modifyParameters(QString id, QVariantMap params)
{
    QVariantMap records = getSetting(ECHOSOUNDERS_PARAMS).toMap();
    records.insert(id, params);
    setSetting(ECHOSOUNDERS_PARAMS, records);
}

void EchoSettings::rewriteSensors()
{
    if (!App::GetInstance()->getSensorManager()) {
        return;
    }
    QStringList configured;
    for (const sensors::SensorConfig& config : configuredEchoSounders()) {
        configured << QString::fromStdString(config.id);
    }
    QVariantMap records = getSetting(ECHOSOUNDERS_PARAMS).toMap();
    bool removed = false;
    for (auto it = records.begin(); it != records.end();) {
        if (configured.contains(it.key())) {
            ++it;
        } else {
            it = records.erase(it);
            removed = true;
        }
    }
    if (removed) {
        setSetting(ECHOSOUNDERS_PARAMS, records);
    }
}

void EchoSettings::checkZeZk(double ze, double zk)
{
    // The settings root owns this object; it is the one the application holds.
    Settings* root = qobject_cast<Settings*>(parent());
    if (root == nullptr) {
        root = App::GetInstance()->GetSettings();
    }
    if (root == nullptr || root->vesselSettings() == nullptr) {
        return;
    }
    const double draught =
        root->vesselSettings()->getSetting(VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE).toDouble();
    if (nearlyEqual(draught, ze + zk)) {
        emit showInfo(tr("ΔZ<sub>t-wl</sub> + ΔZ<sub>K</sub> = Construction waterline draft"));
    } else {
        emit showInfo(tr("ΔZ<sub>t-wl</sub> + ΔZ<sub>K</sub> ≠ Construction waterline draft"));
    }
}

void EchoSettings::sendSelectedEchoSentenceToLogbook(E_EchoSettings setting, QVariant value)
{
    const std::shared_ptr<event_dispatch::IEventDispatcher> dispatcher = App::GetInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    QVariantMap parameters;
    if (setting == CURRENT_ECHOSOUNDER) {
        const QString id = value.toString();
        if (id.isEmpty()) {
            dispatcher->sendEvent(event_dispatch::EchoSentenceChoice, std::any(-1), event_dispatch::EventIdentity::now());
            return;
        }
        parameters = getParameters(id);
    } else if (setting == ECHOSOUNDERS_PARAMS) {
        parameters = getParameters(getSetting(CURRENT_ECHOSOUNDER).toString());
    } else {
        return;
    }
    if (parameters.contains(QStringLiteral("sentIndex"))) {
        dispatcher->sendEvent(event_dispatch::EchoSentenceChoice,
                              std::any(parameters.value(QStringLiteral("sentIndex")).toInt()),
                              event_dispatch::EventIdentity::now());
    }
}

} // namespace velmora::ecs::settings
