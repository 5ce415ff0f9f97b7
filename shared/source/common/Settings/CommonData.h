#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <mutex>

#include "Settings/SettingsFile.h"
#include "utils/BurstCall.h"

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
    // From the own ship's thread: the newest position waits for one call on this object's.
    void keepNewestPosition(double latitude, double longitude);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;

private:
    void applyNewestPosition();

    QTimer m_saveTimer;
    std::mutex m_newestPositionMutex;
    double m_newestLatitude = kNoPosition;
    double m_newestLongitude = kNoPosition;
    // A fix comes with every position datum on the dispatcher's thread; only the newest is kept.
    utils::BurstCall m_positionBurst{this, [this] { applyNewestPosition(); }};
};

} // namespace velmora::ecs::settings
