#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "Settings/AtomicDirectory.h"
#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/EchoSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/SensorSettings.h"
#include "Settings/TargetsSettings.h"
#include "Settings/VesselSettings.h"
#include "application_settings/ApplicationPaths.h"

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::settings {

class ChartSettings;
class SettingsJournal;

// The root of the settings store: owns the settings objects, lays out the configuration
// directory tree under the host's configuration root, loads the settings files at start,
// and keeps named configuration sets per user (save, activate, delete, list) and the reset
// to factory settings. Sets and the active configuration are replaced whole or not at all.
class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(velmora::ecs::settings::EcsSettings* ECS READ ecsSettings NOTIFY ecsSettingsChanged)
    Q_PROPERTY(velmora::ecs::settings::ChartSettings* Chart READ chartSettings NOTIFY chartSettingsChanged)
    Q_PROPERTY(velmora::ecs::settings::VesselSettings* Vessel READ vesselSettings NOTIFY vesselSettingsChanged)
    Q_PROPERTY(velmora::ecs::settings::GroundingCheckSettings* GroundingCheck READ groundingCheckSettings NOTIFY
                   groundingCheckSettingsChanged)
    Q_PROPERTY(velmora::ecs::settings::TargetsSettings* Targets READ targetsSettings NOTIFY targetsSettingsChanged)
    Q_PROPERTY(velmora::ecs::settings::EchoSettings* Echo READ echoSettings NOTIFY echoChanged)
    Q_PROPERTY(velmora::ecs::settings::CommonData* Common READ commonData NOTIFY commonDataChanged)
    Q_PROPERTY(velmora::ecs::settings::SensorSettings* Sensor READ sensorSettings NOTIFY sensorSettingsChanged)
public:
    // The display geometry file (through systemPath()).
    static inline const QString kGraphicFilePath = QStringLiteral("/opt/velmora/zephra/var/graphic.json");

    // The directories of the tree; each ends with a separator.
    struct AppDirectories {
        QString applicationDirectory;
        QString currentConfigDirectory;
        QString usersDirectory;
    };

    // The settings journal's clock and timers come from `timeSource` (the system's when null),
    // which must outlive this object.
    Settings(const application_settings::ApplicationPaths& paths, QObject* parent = nullptr,
             utils::TimeSource* timeSource = nullptr);
    ~Settings() override;

    EcsSettings* ecsSettings() const { return m_ecsSettings; }
    ChartSettings* chartSettings() const { return m_chartSettings; }
    VesselSettings* vesselSettings() const { return m_vesselSettings; }
    GroundingCheckSettings* groundingCheckSettings() const { return m_groundingCheckSettings; }
    TargetsSettings* targetsSettings() const { return m_targetsSettings; }
    EchoSettings* echoSettings() const { return m_echoSettings; }
    CommonData* commonData() const { return m_commonData; }
    SensorSettings* sensorSettings() const { return m_sensorSettings; }
    // Writes the settings records of the logbook; started by the constructor.
    SettingsJournal* journal() const { return m_journal; }

    const AppDirectories& appDirectories() const { return m_directories; }
    Q_INVOKABLE const application_settings::ApplicationPaths& getAppPaths() const { return m_paths; }

    // A configuration-set name becomes one directory name: 1 to 15 digits, Latin or Cyrillic
    // letters, '_' or '-'.
    static bool isValidSetName(const QString& name);

    // Loads the application settings, common data, vessel, grounding check, echo sounder,
    // targets and sensor settings, in this order, stopping at the first failure.
    Q_INVOKABLE bool loadSettings();
    Q_INVOKABLE QString getCurrentUserDir();
    Q_INVOKABLE QStringList getCurrentUserConfigsList();
    Q_INVOKABLE bool isConfigExists(QString name);
    Q_INVOKABLE bool saveSettings(QString name);
    // Activates a set: its files become the current configuration, which is then reloaded.
    Q_INVOKABLE bool loadSettings(QString name);
    Q_INVOKABLE bool deleteSettings(QString name);
    Q_INVOKABLE bool resetToDefaults();
    Q_INVOKABLE bool deleteDefaultAppConfig();
    Q_INVOKABLE bool deleteGraphicConfig();

    // The notice naming the groups restored from defaults; empty when none was.
    QString restoredSettingsNotice() const;
    // Shows that notice for a minute, when there is one.
    void showRestoredSettings() const;

signals:
    void ecsSettingsChanged();
    void chartSettingsChanged();
    void vesselSettingsChanged();
    void groundingCheckSettingsChanged();
    void targetsSettingsChanged();
    void echoChanged();
    void commonDataChanged();
    void sensorSettingsChanged();

private:
    // The settings objects whose files live in the current configuration directory.
    QList<SettingsFile*> settingsFiles() const;
    // Replaces the current configuration directory with the content of `setDirectory`, its
    // presets included (nothing when empty), with every object's saves held, then reloads;
    // `loaded` tells whether the reload succeeded. A set without presets keeps today's. On a
    // failed copy `failedSource` names the file. Logs nothing: the callers report in their
    // own words.
    AtomicDirectory::Result replaceCurrentConfig(const QString& setDirectory, QString& failedSource, bool& loaded);
    // Deletes what interrupted replacements left beside the current configuration and the sets.
    void removeLeftovers() const;

    const QString m_applicationDirName = QStringLiteral("application-ecs");
    const QString m_currentConfigDirName = QStringLiteral("current_config");
    const QString m_usersDirName = QStringLiteral("users");
    const QString m_setsDirName = QStringLiteral("configs");
    const QString m_defaultUserName = QStringLiteral("Default");
    const QString m_hostConfigDirName = QStringLiteral("configs");
    const QString m_defaultAppConfigName = QStringLiteral("default.config");

    EcsSettings* m_ecsSettings = nullptr;
    ChartSettings* m_chartSettings = nullptr;
    VesselSettings* m_vesselSettings = nullptr;
    GroundingCheckSettings* m_groundingCheckSettings = nullptr;
    TargetsSettings* m_targetsSettings = nullptr;
    EchoSettings* m_echoSettings = nullptr;
    CommonData* m_commonData = nullptr;
    SensorSettings* m_sensorSettings = nullptr;
    SettingsJournal* m_journal = nullptr;

    AppDirectories m_directories;
    application_settings::ApplicationPaths m_paths;
    bool m_leftoversRemoved = false;
};

} // namespace velmora::ecs::settings
