#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The echo sounder's settings in "echo.json": monitored depth alarms and their depths, the
// current echo sounder, one record of installation parameters per echo sounder and the
// echogram's range. Tells the logbook which depth sentence the current echo sounder uses.
// The sensor-data path writes the current echo sounder from the dispatcher's thread.
class EchoSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_EchoSettings {
        ALARMS_DEPTH_CLEARENCE = 0,
        ALARMS_DEPTH_CLEARENCE_APPROACH,
        ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH,
        ALARMS_DEPTH_SAFETY_DEPTH,
        ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH,
        ALARMS_DEPTH_CONTROL_DEPTH,
        CURRENT_ECHOSOUNDER,
        ECHOSOUNDERS_PARAMS,
        CURRENT_SCALE,
        LENGTH
    };
    Q_ENUM(E_EchoSettings)

    explicit EchoSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_EchoSettings setting) const;
    // Acts only when the value differs from the held one: stores, signals and saves.
    Q_INVOKABLE void setSetting(E_EchoSettings setting, QVariant value);

    // Connects the reactions and tells the logbook the current sentence choice.
    void initialize();

    // The record every echo sounder without a stored one has.
    static QVariantMap defaultParameters();

public slots:
    QString getCurrentEchoName();
    QVariantMap getParameters(QString id) const;
    void modifyParameters(QString id, QVariantMap params);
    void checkZeZk(double ze, double zk);
    // Drops the records of echo sounders that are no longer configured.
    void rewriteSensors();
    void sendSelectedEchoSentenceToLogbook(E_EchoSettings setting, QVariant value);

signals:
    void settingChanged(E_EchoSettings setting, QVariant value);
    void showInfo(QString text);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
    bool skipsAbsentKey(int key) const override;
};

} // namespace velmora::ecs::settings
