#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <set>
#include <vector>

#include "Settings/SettingsFile.h"

class QFile;
class ISDKScene;
struct DisplayGroup;

namespace velmora::ecs::settings {

class ChartSceneAccess;

// The chart display settings of "chart.json", pushed to the "main" and "overview" chart
// scenes as they change: contours and depths, portrayal options, own-ship, AIS and ARPA
// vectors and tracks, AIS filters and the fixed display scale. Also keeps the display presets
// (named snapshots of the main scene's display mode and display-group visibility) in the
// standard presets directory of the installation and the user presets directory of the
// current configuration.
//
// Loaded by the chart window once its scenes exist, not by the settings root; the settings
// root reloads it when a configuration set is activated or the defaults are restored after
// that first load. Lives on the GUI thread: calls from other threads are passed there.
class ChartSettings : public SettingsFile {
    Q_OBJECT
public:
    enum E_ChartSettings {
        SHALLOW_CONTOUR = 0,
        SAFETY_CONTOUR,
        DEEP_CONTOUR,
        SAFETY_DEPTH,
        SAFETY_DEPTH_INITIALIZED,
        COLOR_MODE,
        SYMBOL_SIZE,
        PORTRAYAL_STYLE,
        SYMBOLIZED_BOUNDARIES,
        PAPER_CHART_SYMBOLS,
        DANGER_SYMBOL,
        SCAMIN,
        SCAMAX,
        FULL_LIGHT_LINES,
        CHART_OBJECTS_CURRENT_PRESET,
        CHART_OBJECTS_VIEW_TYPE,
        CHART_OBJECTS_START_VIEWING_DATE,
        CHART_OBJECTS_END_VIEWING_DATE,
        CHART_OBJECTS_VIEWING_DATE,
        SHALLOW_PATTERN,
        LAT_LON_GRID,
        EVENTS,
        DONT_USE_AIO_HATCHES,
        NATIONAL_LANGUAGE,
        DANGER_IN_SHALLOW_WATERS,
        SAFE_HAZARDS_SHOWN,
        SAFE_DEPTHS_SHOWN,
        USE_PERIODIC_ATTRIBUTES,
        HIGHLIGHT_DATE_DEPENDENT_OBJECTS,
        OWNSHIP_PAST_TRACK,
        OWNSHIP_PAST_TRACK_LENGTH,
        OWNSHIP_PAST_TRACK_TIME_LABELS,
        OWNSHIP_PAST_TRACK_TIME_LABELS_STEP,
        OWNSHIP_VELOCITY_VECTOR_OVER_GROUND,
        OWNSHIP_VELOCITY_VECTOR_TROUGH_WATER,
        OWNSHIP_VELOCITY_VECTOR_LENGTH,
        OWNSHIP_VELOCITY_VECTOR_TIME_MARK_STEP,
        OWNSHIP_PATH_PREDICTOR,
        OWNSHIP_TRUE_SCALE_OUTLINE,
        OWNSHIP_HDG_LINE,
        OWNSHIP_AUX_HDG_LINE,
        AIS_TRUE_SCALE_OUTLINE,
        AIS_MMSI_LABEL,
        AIS_PATH_PREDICTOR,
        AIS_DATA_LABEL,
        AIS_PAST_TRACK,
        AIS_PAST_TRACK_LENGTH,
        AIS_PAST_TRACK_INTERVAL,
        AIS_VELOCITY_VECTOR_OVER_GROUND,
        AIS_RELATIVE_VECTOR,
        AIS_VELOCITY_VECTOR_LENGTH,
        AIS_VELOCITY_VECTOR_TIME_MARK_STEP,
        AIS_FILTER_ENABLED,
        AIS_FILTER_VISIBILITY_BY_RANGE,
        AIS_FILTER_VISIBLE_RADIUS,
        AIS_SHOW_ACTIVATION_MARK,
        AIS_SHOW_DANGER_MARK,
        AIS_SHOW_SLEEPING_TARGETS,
        AIS_SHOW_ACTIVATED_TARGETS,
        AIS_SHOW_BASE_STATION,
        AIS_SHOW_SAR_AIR,
        AIS_SHOW_SART,
        AIS_SHOW_REAL_ATONS,
        AIS_SHOW_VIRT_ATONS,
        AIS_SHOW_SYNTHETIC_TARGETS,
        AIS_SHOW_A_CLASS_TARGETS,
        AIS_SHOW_B_CLASS_TARGETS,
        AIS_SHOW_ASM,
        AIS_SHOW_ASM_TidalWindow,
        AIS_SHOW_ASM_WaterLevel,
        AIS_SHOW_ASM_Current,
        AIS_SHOW_ASM_Wind,
        AIS_SHOW_ASM_SeaState,
        AIS_SHOW_ASM_Weather,
        AIS_SHOW_ASM_AirGap,
        AIS_SHOW_ASM_AreaNotice,
        AIS_SHOW_ASM_BerthingData,
        AIS_SHOW_ASM_Routing,
        AIS_SHOW_ASM_SignalStation,
        ARPA_PAST_TRACK,
        ARPA_PAST_TRACK_INTERVAL,
        ARPA_PAST_TRACK_LENGTH,
        ARPA_VELOCITY_VECTOR_OVER_GROUND,
        ARPA_RELATIVE_VECTOR,
        ARPA_VELOCITY_VECTOR_LENGTH,
        ARPA_VELOCITY_VECTOR_TIME_MARK_STEP,
        ARPA_ASSOCIATED_AS_AIS,
        FIX_CHART_SCALE,
        LENGTH
    };
    Q_ENUM(E_ChartSettings)

    ChartSettings(const QString& configDirectory, const QString& shareDirectory, QObject* parent = nullptr);
    ~ChartSettings() override;

    // Loads the file, then the preset directories, the current display preset and the fixed
    // scene parameters. False when the file could neither be created nor opened.
    bool loadSettings();
    // Whether a load has succeeded: the scenes exist and follow these settings.
    bool isLoaded() const { return m_loaded; }

    Q_INVOKABLE QVariant getSetting(E_ChartSettings setting) const;
    // Setting the safety contour or the safety depth marks them as set.
    Q_INVOKABLE void setSetting(E_ChartSettings setting, QVariant value, bool save = true);

    // The reactions, run for every change before any other listener.
    void onChartSettingChanged(E_ChartSettings setting, QVariant value);
    void setPPToScenes(const std::vector<ISDKScene*>& scenes, unsigned parameter, const QVariant& value);
    int processAsmLayersVisibility() const;
    void setDateDependentObjectsDate();
    void loadHardSettings();

    Q_INVOKABLE QStringList getStdPresetsList() const;
    Q_INVOKABLE QStringList getChartObjectsPresetsList() const;
    Q_INVOKABLE bool setDisplayGroupVisibility(const QString& key, bool visible) const;
    bool loadDisplayGroups(const QString& key, const QJsonObject& group) const;
    void displayGroupToJson(QJsonObject& out, const DisplayGroup& group) const;
    bool isPresetVersionLast(QFile& file);

    // A preset name becomes one file name and is listed again as that file's base name: it may
    // not be empty or blank, begin or end with a blank, hold a dot, a path separator, a control
    // or format character, or be too long for a file name.
    static bool isValidPresetName(const QString& name);

    QString filePathOfPreset(const QString& name) const;
    QString userPresetsDirectory() const { return m_userPresetsDirectory; }
    QString standardPresetsDirectory() const { return m_standardPresetsDirectory; }

    // Test seam: how the scenes and the GUI root's messages are reached.
    void setSceneAccess(std::shared_ptr<ChartSceneAccess> access);

public slots:
    bool savePreset(const QString& name);
    bool loadPreset(const QString& name);
    bool saveChartObjectsPreset(const QString& name, const QJsonDocument& document);
    bool readChartObjectsPreset(const QString& name, QJsonDocument& document);
    bool readChartObjectsPresets();
    bool removeChartObjectsPreset(const QString& name);

signals:
    void settingChanged(E_ChartSettings setting, QVariant value);
    void presetsListChanged();

protected:
    void notifySettingChanged(int key, const QVariant& value) override;

private:
    ISDKScene* mainScene() const;
    ISDKScene* overviewScene() const;
    void applyFixedScale(const QVariant& value);
    // The engine scene of the main item for the preset operations, with their log lines.
    ISDKScene* presetScene(bool logMissingItem) const;

    std::shared_ptr<ChartSceneAccess> m_access;
    QString m_userPresetsDirectory;
    QString m_standardPresetsDirectory;
    QMap<QString, QVariant> m_presets;
    const QStringList m_stockPresets{QStringLiteral("Base"), QStringLiteral("Standard"), QStringLiteral("Full")};
    const QStringList m_overviewDisplayGroups{QStringLiteral("viewing_group.33010"), QStringLiteral("texts.11"),
                                              QStringLiteral("texts.23"), QStringLiteral("texts.50")};
    QMap<int, unsigned> m_parameters;
    const std::set<int> m_overviewKeys{SHALLOW_CONTOUR, DEEP_CONTOUR, COLOR_MODE, SYMBOL_SIZE, SYMBOLIZED_BOUNDARIES,
                                       PAPER_CHART_SYMBOLS, SCAMIN};
    bool m_loaded = false;
};

} // namespace velmora::ecs::settings
