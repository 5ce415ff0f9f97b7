#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The run-time state the console restores after a restart, in "common_data.json": the route
// of the active voyage, the own ship's last position, the window layout, the standard-display
// state, logbook column choices and the current user. Values change in memory only; once
// initialised, the whole file is written every second.
class CommonData : public SettingsFile {
    Q_OBJECT
public:
    enum E_CommonData {
        ACTIVATED_ROUTE_ID = 0,
        VESSEL_LAST_LAT,
        VESSEL_LAST_LON,
        PREVIOUS_PRESET,
        LOGBOOK_TIME_START,
        LOGBOOK_TIME_STOP,
        LOGBOOK_STDPOS_COLUMNS_VISIBLE,
        LOGBOOK_RAWDATA_COLUMNS_VISIBLE,
        SCENES_SCALES,
        SCENES_POSITION,
        OPENED_BASEMENT_WIDGET,
        OPENED_OVERVIEW_WIDGET_INDEX,
        STANDART_DISPLAY_ENABLED,
        CURRENT_USER,
        BASEMENT_WIDGET_HEIGHT,
        LENGTH
    };
    Q_ENUM(E_CommonData)

    // A coordinate that stands for "no position".
    static constexpr double kNoPosition = 99999.0;

    explicit CommonData(const QString& directory, QObject* parent = nullptr);
    // Once saving runs, the state of the last second is written on the way out too.
    ~CommonData() override;

    bool loadCommonData();
    void saveCommonData();
    // Follows the own ship's position and starts the save timer.
    void initialize();

public slots:
    // A key not yet held is added with an invalid value, which the next save writes as null.
    QVariant getCommonData(E_CommonData key);
    // Memory only: the timer writes it within a second.
    void setCommonData(E_CommonData key, QVariant value);
    void onOwnShipPositionChanged(double latitude, double longitude);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;

private:
    QTimer m_saveTimer;
};

} // namespace velmora::ecs::settings
