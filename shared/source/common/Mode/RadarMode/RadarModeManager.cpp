#include "Mode/RadarMode/RadarModeManager.h"

#include <QGeoCoordinate>
#include <QQmlContext>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Clients/IChartScenesClient.h"
#include "Clients/IRadarSensorSettingsClient.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateType.h"
#include "Settings/ChartSettings.h"
#include "Settings/RadarSettingKeys.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ILayer.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs {

namespace {

using RadarModel = IRadarSensorSettingsClient;
using RadarKeys = settings::RadarSettingKeys;
using settings::ChartSettings;
using settings::EcsSettings;

constexpr int kChartLayer = 16;
constexpr int kPaletteSetting = 1;
constexpr int kDuskPalette = 1;
// Refused latitudes: the scale grows with 1 / cos(latitude) and has no value at the poles.
constexpr double kMaxLatitude = 89.0;

bool sameRange(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

IChartScenesClient* guiRoot()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->chartScenesClient() : nullptr;
}

RadarModel* radarModel()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->radarSensorSettingsClient() : nullptr;
}

settings::Settings* settingsRoot()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

} // namespace

RadarModeManager::RadarModeManager(QObject* parent)
    : QObject(parent)
    , m_ranges{{0.125, 1875}, {0.25, 3750},  {0.5, 7500},    {0.75, 11200}, {1.5, 22400},
               {3.0, 45000},  {6.0, 90000},  {12.0, 180000}, {24.0, 360000}}
{
}

bool RadarModeManager::initialize(QQmlContext* rootContext)
{
    if (rootContext == nullptr) {
        return false;
    }
    rootContext->setContextProperty(QStringLiteral("RadarModeMng"), this);
    return true;
}

int RadarModeManager::getRefScale(double range) const
{
    for (const RangeEntry& entry : m_ranges) {
        if (sameRange(entry.first, range)) {
            return entry.second + entry.second * m_margin / 100;
        }
    }
    return 0;
}

int RadarModeManager::refScaleToScale(int refScale, double latitude) const
{
    const double clamped = std::isfinite(latitude) ? std::clamp(latitude, -kMaxLatitude, kMaxLatitude) : 0.0;
    const double scale = refScale * (1.0 / std::cos(clamped * M_PI / 180.0));
    return static_cast<int>(std::clamp(scale, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

double RadarModeManager::nearestRange(double range) const
{
    double nearest = m_ranges.constFirst().first;
    for (const RangeEntry& entry : m_ranges) {
        if (std::fabs(entry.first - range) < std::fabs(nearest - range)) {
            nearest = entry.first;
        }
    }
    return nearest;
}

ISDKScene* RadarModeManager::mainScene() const
{
    IChartScenesClient* gui = guiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return nullptr;
    }
    ISDKScene* sdk = scene->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
    }
    return sdk;
}

void RadarModeManager::setRange(double range, bool save)
{
    if (sameRange(range, 0.0)) {
        return;
    }
    if (!std::isfinite(range)) {
        ECS_LOG(ERROR) << "range is not a number";
        return;
    }
    ISDKScene* sdk = mainScene();
    if (sdk == nullptr || radarModel() == nullptr) {
        return;
    }
    QGeoCoordinate centre;
    if (!sdk->getSceneCenter(centre)) {
        return;
    }
    // A range outside the table (a hand-edited setting) has no scale; the nearest radar range
    // stands for it, so the scene is never given a scale of 0.
    if (getRefScale(range) == 0) {
        const double snapped = nearestRange(range);
        ECS_LOG(WARNING) << "range " << range << " is no radar range; " << snapped << " is used";
        range = snapped;
    }
    m_range = range;
    emit rangeChanged();
    sdk->setScale(static_cast<double>(refScaleToScale(getRefScale(range), centre.latitude())));
    if (save) {
        saveEcsSetting(EcsSettings::RADAR_MODE_RANGE, range);
    }
}

void RadarModeManager::setRangeStep(bool next)
{
    if ((m_range >= 24.0 && !next) || (m_range <= 0.25 && next)) {
        return;
    }
    RadarModel* model = radarModel();
    if (model == nullptr) {
        return;
    }
    double target = m_range;
    if (next) {
        for (auto it = m_ranges.crbegin(); it != m_ranges.crend(); ++it) {
            if (it->first < m_range) {
                target = it->first;
                break;
            }
        }
    } else {
        for (const RangeEntry& entry : m_ranges) {
            if (entry.first > m_range) {
                target = entry.first;
                break;
            }
        }
    }
    setRange(target, true);

    const QStringList radarRanges = model->getSetting(RadarKeys::RangeNm_list).toStringList();
    for (int i = 0; i < radarRanges.size(); ++i) {
        const double value = radarRanges.at(i).toDouble();
        if (sameRange(value, target)) {
            model->setSetting(RadarKeys::RangeNm_id, i);
            return;
        }
        if (i > 0 && value > target) {
            model->setSetting(RadarKeys::RangeNm_id, i - 1);
            return;
        }
    }
}

void RadarModeManager::setIsChartVisible(bool visible)
{
    ISDKScene* sdk = mainScene();
    if (sdk == nullptr) {
        return;
    }
    ILayer* layer = sdk->getSceneLayer(kChartLayer);
    if (layer == nullptr || !layer->setVisible(visible)) {
        return;
    }
    saveEcsSetting(EcsSettings::RADAR_MODE_CHART_VISIBLE, visible);
    m_isChartVisible = visible;
    emit isChartVisibleChanged();
}

void RadarModeManager::setIsRRVisible(bool visible)
{
    if (m_isRRVisible == visible) {
        return;
    }
    saveEcsSetting(EcsSettings::RADAR_MODE_SHOW_RANGES, visible);
    m_isRRVisible = visible;
    emit isRRVisibleChanged();
}

bool RadarModeManager::isTransmitEnabled() const
{
    RadarModel* model = radarModel();
    if (model == nullptr || model->currentRadarIndex() == -1) {
        return false;
    }
    return model->getSetting(RadarKeys::TALVO_transmit).toBool();
}

void RadarModeManager::setIsTransmitEnabled(bool enabled)
{
    if (RadarModel* model = radarModel()) {
        model->setSetting(RadarKeys::TALVO_transmit, enabled);
    }
}

bool RadarModeManager::changeMainScenePalette()
{
    ISDKScene* sdk = mainScene();
    return sdk != nullptr && sdk->setDisplaySetting(kPaletteSetting, kDuskPalette);
}

bool RadarModeManager::saveEcsSetting(EcsSettings::E_EcsSettings key, const QVariant& value)
{
    settings::Settings* root = settingsRoot();
    EcsSettings* ecs = root != nullptr ? root->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return false;
    }
    ecs->setSetting(key, value, true);
    return true;
}

bool RadarModeManager::activate()
{
    App* app = App::GetInstance();
    IChartScenesClient* gui = guiRoot();
    RadarModel* model = radarModel();
    settings::Settings* root = settingsRoot();
    if (app == nullptr || gui == nullptr || model == nullptr || app->GetOwnShip() == nullptr || root == nullptr
        || root->ecsSettings() == nullptr || root->chartSettings() == nullptr || root->vesselSettings() == nullptr) {
        return false;
    }
    EcsSettings* ecs = root->ecsSettings();
    ChartSettings* chart = root->chartSettings();
    ISDKScene* sdk = mainScene();
    if (sdk == nullptr) {
        return false;
    }
    const QGeoCoordinate position = app->GetOwnShip()->position();
    if (position.isValid()) {
        sdk->setSceneCenter(position);
    }
    {
        // Restored at a restart, radar mode comes back before the sensors: the own ship has no
        // position yet, or only the last one stored before the console stopped. The radar display
        // centres on the own ship again when its first valid fix after activation comes.
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = connect(app->GetOwnShip(), &vessel::OwnShip::positionFixed, this, [this, waiting](double lat, double lon) {
            const QGeoCoordinate fix(lat, lon);
            if (!m_isRadarModeOn || !fix.isValid()) {
                return;
            }
            disconnect(*waiting);
            if (ISDKScene* scene = mainScene()) {
                scene->setSceneCenter(fix);
            }
        });
        m_connections << *waiting;
    }

    m_connections << connect(ecs, &EcsSettings::settingChanged, this,
                             [this](EcsSettings::E_EcsSettings key, const QVariant&) {
                                 if (key == EcsSettings::SYSTEM_DISPLAY_PALETTE && m_isRadarModeOn) {
                                     changeMainScenePalette();
                                 }
                             });
    m_connections << model->followTransmitSetting(this, [this] { emit isTransmitEnabledChanged(); });

    chart->setSetting(ChartSettings::OWNSHIP_HDG_LINE, true, true);
    changeMainScenePalette();
    setIsChartVisible(ecs->getSetting(EcsSettings::RADAR_MODE_CHART_VISIBLE).toBool());
    setIsRRVisible(ecs->getSetting(EcsSettings::RADAR_MODE_SHOW_RANGES).toBool());
    setRange(ecs->getSetting(EcsSettings::RADAR_MODE_RANGE).toDouble(), false);
    ecs->setSetting(EcsSettings::FIXING_POSITION_X, 0, true);
    ecs->setSetting(EcsSettings::FIXING_POSITION_Y, 0, true);

    m_isRadarModeOn = true;
    emit isRadarModeOnChanged();
    return true;
}

bool RadarModeManager::deactivate()
{
    settings::Settings* root = settingsRoot();
    if (App::GetInstance() == nullptr || root == nullptr || root->ecsSettings() == nullptr
        || root->chartSettings() == nullptr) {
        return false;
    }
    IChartScenesClient* gui = guiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    ISDKScene* sdk = mainScene();
    if (sdk == nullptr) {
        return false;
    }
    gui::VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return false;
    }
    window->activateState(gui::ViewingStateType);
    if (ILayer* layer = sdk->getSceneLayer(kChartLayer)) {
        layer->setVisible(false);
    }
    ChartSettings* chart = root->chartSettings();
    chart->setSetting(ChartSettings::OWNSHIP_HDG_LINE, chart->getSetting(ChartSettings::OWNSHIP_HDG_LINE), true);
    sdk->setDisplaySetting(kPaletteSetting, root->ecsSettings()->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt());
    for (const QMetaObject::Connection& connection : m_connections) {
        disconnect(connection);
    }
    m_connections.clear();
    m_isRadarModeOn = false;
    emit isRadarModeOnChanged();
    return true;
}

} // namespace velmora::ecs
