#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The application's general settings in "ecs.json": display units, palette and brightness,
// language, panel layout, person-overboard state, radar and motion modes, display-reset
// thresholds, water level, under-keel-clearance management and route alert times. Passes the
// language, the user chart objects' visibility and the radar overlay colour on to the chart
// engine as they change, and registers the QML type `HelpMethods` with which the pages show
// stored values in the chosen units.
class EcsSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_EcsSettings {
        UNITS_DISTANCE = 0,
        UNITS_SMALL_DISTANCE,
        UNITS_HORIZONTAL_MEASUREMENTS,
        UNITS_VERTICAL_MEASUREMENTS,
        UNITS_HEIGHT,
        UNITS_DEPTH,
        UNITS_VESSEL_SPEED,
        UNITS_COURSE_SPEED,
        UNITS_WIND_SPEED,
        UNITS_TIME_ZONE,
        UNITS_DAYLIGHT_SAVING_TIME,
        UNITS_USE_CORRECTION_FROM_GPS,
        UNITS_SYSTEM_TIME_CORRECTION,
        UNITS_DATE_FORMAT,
        SYSTEM_USING_CODE,
        SYSTEM_DISPLAY_PALETTE,
        SYSTEM_SOUND,
        SYSTEM_VIRTUALKBD,
        SYSTEM_IS_TOUCH_SCREEN,
        SYSTEM_DISPLAY_BRIGHT_DAY,
        SYSTEM_DISPLAY_BRIGHT_DUSK,
        SYSTEM_DISPLAY_BRIGHT_NIGHT,
        EVENT_MARKS_SAVE_SCREENSHOT,
        OVERVIEW_WIDGET_WIDTH,
        LEFT_WIDGET_WIDTH,
        SYSTEM_DISPLAY_TOOLTIPS,
        SYSTEM_LANGUAGE,
        MOB_ACTIVE,
        MOB_LAT,
        MOB_LON,
        NAV_WIDGET_DATA_ORDER_AND_VISIBLE,
        SYNC_TIME_IF_5_SEC_DIFF,
        SHOW_LICENSE_ON_START,
        USER_CHART_OBJECTS_VISIBLE,
        INDICATION_LOCATION,
        SORREL_TARGETS_SHOW,
        SYSTEM_INFO_CONTENT_OPACITY,
        SYSTEM_INFO_CONTENT_FONT_SIZE,
        SYSTEM_INFO_BACKGROUND_OPACITY,
        RADAR_MODE_CHART_VISIBLE,
        RADAR_MODE_SHOW_RANGES,
        RADAR_MODE_RANGE,
        APPLICATION_MODE,
        RADAR_OVERLAY_COLOR,
        CHART_ORIENTATION,
        MOTION_MODE,
        OWNSHIP_TRACKING_ENABLED,
        OVERVIEW_OWNSHIP_TRACKING_ENABLED,
        RESET_DISPLAY_EDGE_PERCENT,
        RESET_DISPLAY_HDG_STAB_DEVIATION,
        SET_FIXING_POSITION,
        FIXING_POSITION_X,
        FIXING_POSITION_Y,
        ODOMETER_TRASHHOLD,
        EXCEEDING_WATER_LEVEL,
        WATER_LEVEL_DURATION,
        WATER_LEVEL_IS_INITIALIZED,
        UKC_MANAGEMENT_ENABLED,
        ROUTE_ALERT_TIME_DEVIATION_ERROR,
        ROUTE_ALERT_TIME_TO_TURN,
        ROUTE_ALERT_TIME_TO_TURN_IS_WARNING,
        LENGTH
    };
    Q_ENUM(E_EcsSettings)

    explicit EcsSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_EcsSettings setting) const;
    // A change of the water level or of its duration marks the water level as entered.
    Q_INVOKABLE void setSetting(E_EcsSettings setting, QVariant value, bool save = true);

public slots:
    // False when the language or the overlay colour could not be passed on.
    bool onEcsSettingChanged(uint setting, QVariant value);

signals:
    void settingChanged(E_EcsSettings setting, QVariant value);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
};

} // namespace velmora::ecs::settings
