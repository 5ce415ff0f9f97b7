#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The own ship's particulars in "vessel.json": turn radius, economic speed, cross-track
// limits, CCRP offsets, heights and draughts of the ship and of a joined barge, the AIS
// identity, the anchor watch and the source of the position error.
class VesselSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_VesselSettings {
        TURN_RADIUS = 0,
        ECONOMIC_SPEED,
        DEVIATION_STBD,
        DEVIATION_PORT,
        MAX_DRIFT_ANGLE,
        BARGE_IS_EXIST,
        BARGE_POSITION,
        VESSEL_CCRP_A,
        VESSEL_CCRP_B,
        VESSEL_CCRP_C,
        VESSEL_CCRP_D,
        VESSEL_HEIGHT_MAX,
        VESSEL_DRAUGHT_CURRENT,
        VESSEL_DRAUGHT_MAX,
        VESSEL_CLEARENCE,
        VESSEL_DRAUGHT_DESIGNED_WATERLINE,
        BARGE_LENGTH,
        BARGE_WIDTH,
        BARGE_HEIGHT_MAX,
        BARGE_DRAUGHT_CURRENT,
        BARGE_DRAUGHT_MAX,
        BARGE_CLEARENCE,
        BARGE_DRAUGHT_DESIGNED_WATERLINE,
        CALL_SIGN,
        SHIP_NAME,
        MMSI,
        IMO,
        PEOPLE_ON_BOARD,
        NAVIGATION_STATUS,
        SHIP_TYPE,
        ANCHOR_X,
        ANCHOR_Y,
        ANCHOR_WATCH_RADIUS,
        ANCHOR_WATCH_LAT,
        ANCHOR_WATCH_LON,
        ANCHOR_WATCH_ENABLED,
        VESSEL_IS_INITIALIZED,
        MANUAL_RMS,
        RMS_FROM_SENSOR,
        LENGTH
    };
    Q_ENUM(E_VesselSettings)

    explicit VesselSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_VesselSettings setting) const;
    // The first change of a dimension or draught marks the ship's dimensions as set.
    Q_INVOKABLE void setSetting(E_VesselSettings setting, QVariant value, bool save = true);

signals:
    void settingChanged(E_VesselSettings setting, QVariant value);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
};

} // namespace velmora::ecs::settings
