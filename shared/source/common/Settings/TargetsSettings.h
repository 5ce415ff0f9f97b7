#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The settings of AIS and ARPA targets in "targets.json": which targets are shown, CPA/TCPA
// limits and alarm, automatic activation, guard-zone and lost-target alerts, capacity limits,
// lost AtoN and SART alerts, ARPA/AIS association. Most of them are passed on to the chart
// engine's AIS and ARPA managers, under a fixed table of property codes, as they change.
class TargetsSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_TargetsSettings {
        AIS_SHOW = 0,
        AIS_DONT_CALCULATE_CPA_TCPA,
        AIS_CPA,
        AIS_TCPA,
        AIS_CPA_TCPA_ALERT,
        AIS_AUTOACTIVATION,
        AIS_AUTOACTIVATION_RADIUS,
        AIS_DANGER_ALERT,
        AIS_DANGER_RADIUS,
        AIS_LOST_TARGET_ALERT,
        AIS_LOST_TARGET_RADIUS,
        AIS_REAL_ATON_PURPOSE_SHOW,
        AIS_MAX_CAPACITY_AIS,
        AIS_MAX_CAPACITY_AIS_SYNTH,
        AIS_MAX_CAPACITY_ASM,
        AIS_ATON_ALERT,
        AIS_SART_ALERT,
        AIS_ATON_SART_ALERT_DISTANCE,
        ARPA_Show,
        ARPA_TargetsAssociationEnabled,
        LENGTH
    };
    Q_ENUM(E_TargetsSettings)

    explicit TargetsSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_TargetsSettings setting) const;
    // Writes the file (when asked) before listeners hear of the change.
    Q_INVOKABLE void setSetting(E_TargetsSettings setting, QVariant value, bool save = true);

public slots:
    // Passes one setting on to the AIS and ARPA managers, when both exist.
    void onTargetsSettingChanged(E_TargetsSettings setting, QVariant value);

signals:
    void settingChanged(E_TargetsSettings setting, QVariant value);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
};

} // namespace velmora::ecs::settings
