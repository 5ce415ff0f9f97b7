#include "GUI/StandardDisplay.h"

#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/TargetsSettings.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

namespace {

using settings::ChartSettings;
using settings::CommonData;
using settings::EcsSettings;
using settings::GroundingCheckSettings;
using settings::TargetsSettings;

// The window's viewing state.
constexpr int kViewingState = 1;

struct GroupVisibility {
    const char* key;
    bool visible;
};

const GroupVisibility kStandardGroups[] = {
    {"viewing_group.31010", false},  {"viewing_group.31011", false},  {"viewing_group.31030", false},
    {"viewing_group.31031", false},  {"viewing_group.31032", false},  {"viewing_group.31033", false},
    {"viewing_group.21010", true},   {"viewing_group.33022", false},  {"texts.11", true},
    {"texts.50", true},              {"viewing_group.101000", false}, {"viewing_group.101010", false},
    {"viewing_group.101020", false}, {"viewing_group.101030", false}, {"viewing_group.101040", false},
};

} // namespace

StandardDisplay::StandardDisplay(settings::Settings* settings, GuiBase* gui) : m_settings(settings), m_gui(gui) {}

bool StandardDisplay::rememberPreviousPreset()
{
    ChartSettings* chart = m_settings != nullptr ? m_settings->chartSettings() : nullptr;
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chartSettings nullptr";
        return false;
    }
    CommonData* common = m_settings->commonData();
    if (common == nullptr) {
        ECS_LOG(ERROR) << "commonSettings is nullptr";
        return false;
    }
    // Switched on again while on, the preset in use is the standard one: the user's stays.
    if (common->getCommonData(CommonData::STANDART_DISPLAY_ENABLED).toBool()) {
        return true;
    }
    common->setCommonData(CommonData::PREVIOUS_PRESET, chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET));
    return true;
}

bool StandardDisplay::activate()
{
    if (m_settings == nullptr) {
        ECS_LOG(ERROR) << "settings nullptr";
        return false;
    }
    ChartSettings* chart = m_settings->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chartSettings nullptr";
        return false;
    }
    EcsSettings* ecs = m_settings->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings nullptr";
        return false;
    }
    GroundingCheckSettings* groundingCheck = m_settings->groundingCheckSettings();
    if (groundingCheck == nullptr) {
        ECS_LOG(ERROR) << "gc Settings nullptr";
        return false;
    }
    TargetsSettings* targets = m_settings->targetsSettings();
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets Settings nullptr";
        return false;
    }

    // The preset's own store of its name is then a write of the shown value, which keeps the
    // user's preset in the file.
    chart->overlayValue(ChartSettings::CHART_OBJECTS_CURRENT_PRESET, kStandardPreset);
    chart->loadPreset(kStandardPreset);

    for (const GroupVisibility& group : kStandardGroups) {
        chart->setDisplayGroupVisibility(QString::fromLatin1(group.key), group.visible);
    }

    groundingCheck->overlayValue(GroundingCheckSettings::ALERT_PRIORITY, 1);
    targets->overlayValue(TargetsSettings::ARPA_TargetsAssociationEnabled, true);
    if (m_gui != nullptr && m_gui->m_radarSensorSettingsModel != nullptr) {
        m_gui->m_radarSensorSettingsModel->setIsRadarLayerOn(false);
    }
    targets->overlayValue(TargetsSettings::AIS_LOST_TARGET_RADIUS, 12.0);
    removeLostTargetAlerts();
    targets->overlayValue(TargetsSettings::AIS_TCPA, 1440);
    targets->overlayValue(TargetsSettings::AIS_CPA, 4.0);

    if (m_gui != nullptr) {
        if (VLMWindow* window = m_gui->getWindow(0)) {
            window->activateState(kViewingState);
        }
    }

    ecs->overlayValue(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 1.0);
    ecs->overlayValue(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK, 0.5);
    ecs->overlayValue(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT, 0.2);

    chart->overlayValue(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 0);
    chart->overlayValue(ChartSettings::LAT_LON_GRID, false);
    chart->overlayValue(ChartSettings::SCAMIN, false);
    chart->overlayValue(ChartSettings::SHALLOW_PATTERN, false);
    chart->overlayValue(ChartSettings::FULL_LIGHT_LINES, false);
    chart->overlayValue(ChartSettings::DANGER_SYMBOL, true);
    chart->overlayValue(ChartSettings::COLOR_MODE, 1);
    chart->overlayValue(ChartSettings::PAPER_CHART_SYMBOLS, 1);
    chart->overlayValue(ChartSettings::SYMBOLIZED_BOUNDARIES, 0);

    ecs->overlayValue(EcsSettings::CHART_ORIENTATION, 0);
    ecs->overlayValue(EcsSettings::MOTION_MODE, 0);
    ecs->overlayValue(EcsSettings::RESET_DISPLAY_EDGE_PERCENT, 10);

    chart->overlayValue(ChartSettings::OWNSHIP_PAST_TRACK, true);
    chart->overlayValue(ChartSettings::OWNSHIP_PAST_TRACK_LENGTH, 43200);
    chart->overlayValue(ChartSettings::OWNSHIP_PAST_TRACK_TIME_LABELS, false);
    chart->overlayValue(ChartSettings::OWNSHIP_PAST_TRACK_TIME_LABELS_STEP, 1800);
    chart->overlayValue(ChartSettings::OWNSHIP_VELOCITY_VECTOR_LENGTH, 360);
    chart->overlayValue(ChartSettings::OWNSHIP_VELOCITY_VECTOR_OVER_GROUND, true);
    chart->overlayValue(ChartSettings::OWNSHIP_VELOCITY_VECTOR_TROUGH_WATER, false);
    chart->overlayValue(ChartSettings::AIS_PAST_TRACK, false);
    chart->overlayValue(ChartSettings::ARPA_PAST_TRACK, false);
    chart->overlayValue(ChartSettings::AIS_TRUE_SCALE_OUTLINE, false);
    chart->overlayValue(ChartSettings::OWNSHIP_TRUE_SCALE_OUTLINE, false);

    ecs->overlayValue(EcsSettings::USER_CHART_OBJECTS_VISIBLE, true);

    targets->overlayValue(TargetsSettings::ARPA_Show, true);
    targets->overlayValue(TargetsSettings::AIS_SHOW, true);

    ecs->overlayValue(EcsSettings::SORREL_TARGETS_SHOW, true);

    ecs->overlayValue(EcsSettings::UNITS_DISTANCE, 0);
    ecs->overlayValue(EcsSettings::UNITS_VESSEL_SPEED, 1);
    ecs->overlayValue(EcsSettings::UNITS_COURSE_SPEED, 1);
    ecs->overlayValue(EcsSettings::UNITS_WIND_SPEED, 0);
    ecs->overlayValue(EcsSettings::UNITS_SMALL_DISTANCE, 1);
    ecs->overlayValue(EcsSettings::UNITS_HORIZONTAL_MEASUREMENTS, 0);
    ecs->overlayValue(EcsSettings::UNITS_VERTICAL_MEASUREMENTS, 0);
    ecs->overlayValue(EcsSettings::UNITS_DEPTH, 0);
    return true;
}

void StandardDisplay::removeLostTargetAlerts()
{
    const std::shared_ptr<bam::IAlertsManager> alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    try {
        std::vector<std::shared_ptr<bam::IAlertKey>> lost;
        for (const std::shared_ptr<bam::IAlert>& alert : alerts->getAlerts(nullptr)) {
            std::shared_ptr<bam::IAlertKey> key = alert ? alert->key() : nullptr;
            if (key && key->alertId() == kLostTargetAlertId) {
                lost.push_back(std::move(key));
            }
        }
        for (const std::shared_ptr<bam::IAlertKey>& key : lost) {
            alerts->removeAlert(key);
        }
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "lost target alerts not removed: " << error.what();
    }
}

bool StandardDisplay::deactivate()
{
    if (m_settings == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    ChartSettings* chart = m_settings->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chartSettings nullptr";
        return false;
    }
    CommonData* common = m_settings->commonData();
    if (common == nullptr) {
        ECS_LOG(ERROR) << "common Settings nullptr";
        return false;
    }

    // Exactly the values the standard set replaced, the chart's included, and any value the
    // user chose meanwhile, which is already theirs.
    for (settings::SettingsFile* file :
         {static_cast<settings::SettingsFile*>(m_settings->ecsSettings()),
          static_cast<settings::SettingsFile*>(m_settings->groundingCheckSettings()),
          static_cast<settings::SettingsFile*>(m_settings->targetsSettings()),
          static_cast<settings::SettingsFile*>(chart)}) {
        if (file != nullptr) {
            file->removeOverlays();
        }
    }

    const QString previous = common->getCommonData(CommonData::PREVIOUS_PRESET).toString();
    if (chart->loadPreset(previous)) {
        return true;
    }
    ECS_LOG(ERROR) << "failed to load prev preset";
    // A preset deleted while the standard display was on would hold the display on for good:
    // the stock standard preset takes its place.
    if (!chart->getChartObjectsPresetsList().contains(previous) && chart->loadPreset(kStandardPreset)) {
        ECS_LOG(WARNING) << "previous preset " << previous.toStdString() << " no longer exists; "
                         << kStandardPreset.toStdString() << " loaded";
        return true;
    }
    return false;
}

} // namespace velmora::ecs::gui
