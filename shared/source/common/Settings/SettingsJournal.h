#pragma once

#include <QObject>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

#include "Settings/EchoSettings.h"
#include "logbook/LogRecords.h"
#include "sdk/DisplayGroups.h"
#include "sensors/SensorConfig.h"

class QDateTime;
class ILogBook;

namespace velmora::ecs::utils {
class Timer;
class TimeSource;
} // namespace velmora::ecs::utils

namespace velmora::ecs::settings {

class Settings;

// The settings journal of the logbook: an actual-settings record 5 s after start and every
// day at 00:00:03 local time, and one settings-changed record 5 s after the last of a burst of
// relevant changes. Each record is a snapshot of forty-two values of the settings, the
// voyage, the sensors and the chart's display groups. Lives on the GUI thread: changes made
// on other threads reach it queued. Records are built on the stack and copied by the logbook.
class SettingsJournal : public QObject {
    Q_OBJECT
public:
    static constexpr int kStartUpDelayMs = 5000;
    static constexpr int kChangeDelayMs = 5000;

    SettingsJournal(Settings& settings, utils::TimeSource& time, QObject* parent = nullptr);
    ~SettingsJournal() override;

    // Starts the start-up record's wait and the daily timer.
    void start();

    // Connects, once, the change signals that lead to a settings-changed record.
    void createConnectionsOnSettingsChange();
    // Fills the snapshot fields from whatever source exists; nothing for a null record.
    void getCurrentSettings(LogRecordSettings* record);
    // Fills the two display-group lists from the main scene; nothing for a null record.
    void getChartObjectSettings(LogRecordSettings* record);

    // The tree in pre-order, each group copied without its children; without `group` itself
    // when `skip` is set.
    static void treeToVec(const DisplayGroup& group, std::vector<DisplayGroup>& out, bool skip);
    // The excluded and added display-group lists from the main scene's trees.
    static void fillDisplayGroups(LogRecordSettings& record, const std::vector<DisplayGroupsTree>& trees);
    // The antenna positions of GPS 1 and 2, radar 1 and 2 and the transducer: per kind, active
    // sensors first, then by ascending priority.
    static void fillSensorPositions(LogRecordSettings& record, std::vector<sensors::SensorConfig> sensors);
    // The active route's name and its minimum distance to hazards, kept in metres.
    static void fillVoyage(LogRecordSettings& record, const std::wstring& routeName, int minimumDistanceMetres);
    // Milliseconds from `now` to the next 00:00:03 in the zone of `now`.
    static qint64 msecsToNextDailyRecord(const QDateTime& now);

    // Whether a settings-changed record is waiting for its burst to end.
    bool changeRecordPending() const;
    // The radar overlay as the last record showed it and the next will.
    bool radarOverlayShown() const { return m_radarOverlayShown; }
    double lastTransducerOffset() const { return m_lastTransducerOffset; }

public slots:
    // Writes an actual-settings record.
    void onPlannedSettingsLogging();
    // Writes a settings-changed record.
    void onSettingsChanged();
    // The radar settings model's stored settings: radar -1 carries the overlay switch and the
    // selected radar, which make up "Radar image".
    void onRadarSettingSaved(int radarId, int radarEn, const QVariant& value);
    // The radar settings model's state at the start-up record.
    void setRadarState(bool layerOn, bool radarSelected);
    // A change that always leads to a record (the sensors' configuration).
    void restartChangeTimer();

private:
    void onStartUpTimeout();
    void onDailyTimeout();
    void startDailyTimer();
    void onEchoSettingChanged(EchoSettings::E_EchoSettings key, const QVariant& value);
    template <class Record>
    void writeRecord(bool (ILogBook::*insert)(const Record*));

    Settings& m_settings;
    utils::TimeSource& m_time;
    // The navigator was told that records are lost; told again only after one was written.
    bool m_failureShown = false;
    std::unique_ptr<utils::Timer> m_startUpTimer;
    std::unique_ptr<utils::Timer> m_changeTimer;
    std::unique_ptr<utils::Timer> m_dailyTimer;
    bool m_connected = false;

    bool m_radarLayerOn = false;
    bool m_radarSelected = false;
    bool m_radarOverlayShown = false;
    double m_lastTransducerOffset = 0.0;
};

} // namespace velmora::ecs::settings
