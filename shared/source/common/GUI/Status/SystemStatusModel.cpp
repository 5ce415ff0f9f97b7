#include "GUI/Status/SystemStatusModel.h"

#include <QDate>
#include <QThread>

#include <cmath>

#include "Clients/IMasterSlaveClient.h"
#include "Clients/IRadarSensorSettingsClient.h"
#include "GUI/GuiBase.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "utils/TimeSource.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

namespace {

using Chart = settings::ChartSettings;
using Ecs = settings::EcsSettings;
using Targets = settings::TargetsSettings;
using Vessel = settings::VesselSettings;

const QString kLatAbove85Key = QStringLiteral("latAbove85");
const QString kSse25Key = QStringLiteral("SSE_25");
const QString kSse27Key = QStringLiteral("SSE_27");
const QString kLookPaperChartKey = QStringLiteral("LookPaperChart");
const QString kTimeConditionalKey = QStringLiteral("TimeConditional");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

settings::Settings* statusSettingsRoot()
{
    return App::GetInstance()->GetSettings();
}

GuiBase* statusGui()
{
    return App::GetInstance()->GetGui();
}

// The settings class a check reads, or null with the missing link logged.
template <typename Part>
Part* statusSettingsPart(Part* (settings::Settings::*part)() const, const char* missingLine)
{
    settings::Settings* root = statusSettingsRoot();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings in nullptr";
        return nullptr;
    }
    Part* found = (root->*part)();
    if (found == nullptr) {
        ECS_LOG(ERROR) << missingLine;
    }
    return found;
}

// Stores a new value and announces it; false when the value was already held.
template <typename T, typename Signal>
bool changeValue(SystemStatusModel& model, T& member, const T& value, Signal changed)
{
    if (member == value) {
        return false;
    }
    member = value;
    emit (model.*changed)(value);
    return true;
}

} // namespace

SystemStatusModel::SystemStatusModel(QObject* parent) : QObject(parent), m_time(&utils::TimeSource::system()) {}

SystemStatusModel::~SystemStatusModel() = default;

void SystemStatusModel::setTimeSource(utils::TimeSource* source)
{
    m_time = source != nullptr ? source : &utils::TimeSource::system();
}

void SystemStatusModel::runOnGuiThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
    } else {
        utils::QueuedCall::post(this, std::move(call));
    }
}

void SystemStatusModel::showMessage(const QString& key, const QString& text, bool shown)
{
    GuiBase* gui = statusGui();
    if (gui == nullptr) {
        return;
    }
    if (shown) {
        gui->addPermanentMessage(key, text);
    } else {
        gui->removePermanentMessage(key);
    }
}

bool SystemStatusModel::initialize()
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return true;
    }
    checkLayers();
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    if (Targets* targets = root->targetsSettings()) {
        setIsAisAutoActivationEnabled(targets->getSetting(Targets::AIS_AUTOACTIVATION).toBool());
        connect(targets, &Targets::settingChanged, this, &SystemStatusModel::onTargetsSetting);
    }
    Chart* chart = root->chartSettings();
    if (chart != nullptr) {
        checkASM();
        calcIsAtonsFilter();
        setIsAisFilterEnabled(chart->getSetting(Chart::AIS_FILTER_ENABLED).toBool());
        setFilterAisClassA(chart->getSetting(Chart::AIS_SHOW_A_CLASS_TARGETS).toBool());
        setFilterAisClassB(chart->getSetting(Chart::AIS_SHOW_B_CLASS_TARGETS).toBool());
        setIsAisShowSleepingTargetsEnabled(chart->getSetting(Chart::AIS_SHOW_SLEEPING_TARGETS).toBool());
        connect(chart, &Chart::settingChanged, this, &SystemStatusModel::onAisDisplaySetting);
    }
    if (Ecs* ecs = root->ecsSettings()) {
        checkWlInitialized();
        checkSafetyDepth();
        connect(ecs, &Ecs::settingChanged, this,
                [this](Ecs::E_EcsSettings key, const QVariant&) { onEcsSetting(key); });
    }
    // The radar sensor-settings model connects its isRadarLayerOnChanged to checkLayers itself
    // when it installs its client.
    if (chart != nullptr) {
        setIsENCTimeConditional(isEncsTimeConditional());
        connect(chart, &Chart::settingChanged, this,
                [this](Chart::E_ChartSettings key, const QVariant&) { onChartDisplaySetting(key); });
    }
    if (Vessel* vessel = root->vesselSettings()) {
        checkOwnshipInitialized();
        connect(vessel, &Vessel::settingChanged, this, [this](Vessel::E_VesselSettings key, const QVariant&) {
            if (key == Vessel::VESSEL_IS_INITIALIZED) {
                checkOwnshipInitialized();
            }
        });
    }
    if (vessel::OwnShip* ownShip = app->GetOwnShip()) {
        connect(ownShip, &vessel::OwnShip::anchorWatchEnabledChanged, this,
                [this](bool enabled, bool hdgValid) { setIsAnchorWatchEnabled({enabled, hdgValid}); });
        connect(
            ownShip, &vessel::OwnShip::hdgChanged, this,
            [this](double) { m_headingBurst.callOrRequest(); },
            Qt::DirectConnection);
    }
    // The master/slave handler connects its isMasterChanged to setIsMaster when it installs
    // its client.
    if (IMasterSlaveClient* masterSlave = app->masterSlaveClient()) {
        setIsMaster(masterSlave->isMaster());
    }
    return true;
}

void SystemStatusModel::onTargetsSetting(Targets::E_TargetsSettings key, const QVariant& value)
{
    if (key == Targets::AIS_AUTOACTIVATION) {
        setIsAisAutoActivationEnabled(value.toBool());
    } else if (key == Targets::AIS_SHOW || key == Targets::ARPA_Show) {
        checkLayers();
    }
}

void SystemStatusModel::onAisDisplaySetting(Chart::E_ChartSettings key, const QVariant& value)
{
    switch (key) {
    case Chart::AIS_FILTER_ENABLED:
        setIsAisFilterEnabled(value.toBool());
        break;
    case Chart::AIS_SHOW_SLEEPING_TARGETS:
        setIsAisShowSleepingTargetsEnabled(value.toBool());
        break;
    case Chart::AIS_SHOW_BASE_STATION:
    case Chart::AIS_SHOW_SAR_AIR:
    case Chart::AIS_SHOW_SART:
    case Chart::AIS_SHOW_REAL_ATONS:
    case Chart::AIS_SHOW_VIRT_ATONS:
        calcIsAtonsFilter();
        break;
    case Chart::AIS_SHOW_A_CLASS_TARGETS:
        setFilterAisClassA(value.toBool());
        break;
    case Chart::AIS_SHOW_B_CLASS_TARGETS:
        setFilterAisClassB(value.toBool());
        break;
    default:
        if (key >= Chart::AIS_SHOW_ASM && key <= Chart::AIS_SHOW_ASM_SignalStation) {
            checkASM();
        }
        break;
    }
}

void SystemStatusModel::onChartDisplaySetting(Chart::E_ChartSettings key)
{
    switch (key) {
    case Chart::SAFETY_DEPTH_INITIALIZED:
        checkSafetyDepth();
        break;
    case Chart::CHART_OBJECTS_VIEW_TYPE:
    case Chart::CHART_OBJECTS_START_VIEWING_DATE:
    case Chart::CHART_OBJECTS_END_VIEWING_DATE:
    case Chart::CHART_OBJECTS_VIEWING_DATE:
        setIsENCTimeConditional(isEncsTimeConditional());
        break;
    default:
        break;
    }
}

void SystemStatusModel::onEcsSetting(Ecs::E_EcsSettings key)
{
    if (key == Ecs::USER_CHART_OBJECTS_VISIBLE) {
        checkLayers();
    } else if (key == Ecs::WATER_LEVEL_IS_INITIALIZED || key == Ecs::UKC_MANAGEMENT_ENABLED) {
        checkWlInitialized();
        checkSafetyDepth();
    }
}

void SystemStatusModel::onHeadingChanged()
{
    if (m_isAnchorWatchEnabled.size() != 2 || !m_isAnchorWatchEnabled[0].toBool()) {
        return;
    }
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (ownShip == nullptr) {
        return;
    }
    // 361 is the heading source's value for no heading.
    const double hdg = ownShip->hdg();
    const bool valid = !std::isnan(hdg) && hdg <= 360.0;
    setIsAnchorWatchEnabled({true, valid});
}

void SystemStatusModel::alertsChanged()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    auto state = alerts->getSystemState();
    if (!state) {
        return;
    }
    const bool silenced = state->isSilenced();
    runOnGuiThread([this, silenced] { setIsAlertsSilenced(silenced); });
}

void SystemStatusModel::checkLayers()
{
    GuiBase* gui = statusGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    settings::Settings* root = statusSettingsRoot();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    if (Targets* targets = root->targetsSettings()) {
        showMessage(QStringLiteral("AISLayer"), tr("AIS layer is disabled"),
                    !targets->getSetting(Targets::AIS_SHOW).toBool());
        showMessage(QStringLiteral("ARPALayer"), tr("ARPA layer is disabled"),
                    !targets->getSetting(Targets::ARPA_Show).toBool());
    }
    if (Ecs* ecs = root->ecsSettings()) {
        showMessage(QStringLiteral("UserChartLayer"), tr("User chart layer is disabled"),
                    !ecs->getSetting(Ecs::USER_CHART_OBJECTS_VISIBLE).toBool());
    }
    if (IRadarSensorSettingsClient* radar = gui->radarSensorSettingsClient()) {
        showMessage(QStringLiteral("RadarLayer"), tr("Radar layer is disabled"), !radar->isRadarLayerOn());
    }
}

void SystemStatusModel::checkASM()
{
    settings::Settings* root = statusSettingsRoot();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "failed to process asm";
        return;
    }
    Chart* chart = root->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "failed to process asm ais is nullptr";
        return;
    }
    bool all = true;
    for (int key = Chart::AIS_SHOW_ASM; key <= Chart::AIS_SHOW_ASM_SignalStation; ++key) {
        if (!chart->getSetting(static_cast<Chart::E_ChartSettings>(key)).toBool()) {
            all = false;
            break;
        }
    }
    setIsAisASMFullShow(all);
}

void SystemStatusModel::calcIsAtonsFilter()
{
    settings::Settings* root = statusSettingsRoot();
    if (root == nullptr) {
        return;
    }
    Chart* chart = root->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chart settings is nullptr";
        return;
    }
    setFilterAtons(chart->getSetting(Chart::AIS_SHOW_BASE_STATION).toBool() &&
                   chart->getSetting(Chart::AIS_SHOW_REAL_ATONS).toBool() &&
                   chart->getSetting(Chart::AIS_SHOW_VIRT_ATONS).toBool() &&
                   chart->getSetting(Chart::AIS_SHOW_SART).toBool() &&
                   chart->getSetting(Chart::AIS_SHOW_SAR_AIR).toBool());
}

bool SystemStatusModel::isEncsTimeConditional() const
{
    settings::Settings* root = statusSettingsRoot();
    Chart* chart = root != nullptr ? root->chartSettings() : nullptr;
    if (chart == nullptr) {
        return false;
    }
    const QDate today = m_time->now().date();
    auto dateOf = [chart](Chart::E_ChartSettings key) {
        return QDate::fromString(chart->getSetting(key).toString(), kDateFormat);
    };
    switch (chart->getSetting(Chart::CHART_OBJECTS_VIEW_TYPE).toInt()) {
    case 1:
        return dateOf(Chart::CHART_OBJECTS_VIEWING_DATE) != today;
    case 2: {
        // An invalid date is before every valid one: an unreadable start never excludes
        // today, an unreadable end always does.
        const QDate start = dateOf(Chart::CHART_OBJECTS_START_VIEWING_DATE);
        const QDate end = dateOf(Chart::CHART_OBJECTS_END_VIEWING_DATE);
        return today < start || !end.isValid() || today > end;
    }
    default:
        return false;
    }
}

void SystemStatusModel::checkWlInitialized()
{
    Ecs* ecs = statusSettingsPart(&settings::Settings::ecsSettings, "ecs settings in nullptr");
    if (ecs == nullptr) {
        return;
    }
    showMessage(QStringLiteral("wllInitialize"), tr("The water level is not initialized!"),
                ecs->getSetting(Ecs::UKC_MANAGEMENT_ENABLED).toBool() &&
                    !ecs->getSetting(Ecs::WATER_LEVEL_IS_INITIALIZED).toBool());
}

void SystemStatusModel::checkSafetyDepth()
{
    Ecs* ecs = statusSettingsPart(&settings::Settings::ecsSettings, "ecs settings in nullptr");
    if (ecs == nullptr) {
        return;
    }
    Chart* chart = statusSettingsPart(&settings::Settings::chartSettings, "chart settings in nullptr");
    if (chart == nullptr) {
        return;
    }
    if (statusGui() == nullptr) {
        ECS_LOG(ERROR) << "gui in nullptr";
        return;
    }
    showMessage(QStringLiteral("safetyInitialize"),
                tr("UKC management is disabled, but the safety depth is not initialized!"),
                !ecs->getSetting(Ecs::UKC_MANAGEMENT_ENABLED).toBool() &&
                    !chart->getSetting(Chart::SAFETY_DEPTH_INITIALIZED).toBool());
}

void SystemStatusModel::checkOwnshipInitialized()
{
    Vessel* vessel = statusSettingsPart(&settings::Settings::vesselSettings, "vesselSettings in nullptr");
    if (vessel == nullptr) {
        return;
    }
    if (statusGui() == nullptr) {
        ECS_LOG(ERROR) << "gui in nullptr";
        return;
    }
    showMessage(QStringLiteral("vesselInitialize"), tr("Ownship is not initialized! Setup vessel dimensions!"),
                !vessel->getSetting(Vessel::VESSEL_IS_INITIALIZED).toBool());
}

void SystemStatusModel::setBetterScaleInfo(bool available, const QString& cellName, int scale)
{
    setIsBetterScaleAvailableInfo(available ? cellName + QStringLiteral(" 1:") + QString::number(scale) : QString());
}

void SystemStatusModel::setOverScaleInfo(bool overscaled, double factor)
{
    setOverScaledInfo(overscaled ? QString::number(factor, 'f', 2) : QString());
}

void SystemStatusModel::setRiverMode(bool)
{
}

// ---- setters ----

#define ECS_STATUS_SETTER(Setter, Type, member, signal)                                                            \
    void SystemStatusModel::Setter(Type value)                                                                      \
    {                                                                                                               \
        if (!(member == value)) {                                                                                   \
            member = value;                                                                                         \
            emit signal;                                                                                            \
        }                                                                                                           \
    }

ECS_STATUS_SETTER(setIsAlertsSilenced, bool, m_isAlertsSilenced, isAlertsSilencedChanged(value))
ECS_STATUS_SETTER(setIsAisFilterEnabled, bool, m_isAisFilterEnabled, isAisFilterEnabledChanged(value))
ECS_STATUS_SETTER(setFilterAisClassA, bool, m_filterAisClassA, filterAisClassAChanged(value))
ECS_STATUS_SETTER(setFilterAisClassB, bool, m_filterAisClassB, filterAisClassBChanged(value))
ECS_STATUS_SETTER(setIsFilterCPAEnabled, bool, m_isFilterCPAEnabled, isFilterCPAEnabledChanged(value))
ECS_STATUS_SETTER(setIsFilterTCPAEnabled, bool, m_isFilterTCPAEnabled, isFilterTCPAEnabledChanged(value))
ECS_STATUS_SETTER(setIsAisAutoActivationEnabled, bool, m_isAisAutoActivationEnabled,
                  isAisAutoActivationEnabledChanged())
ECS_STATUS_SETTER(setIsAisShowSleepingTargetsEnabled, bool, m_isAisShowSleepingTargetsEnabled,
                  isAisShowSleepingTargetsEnabledChanged())
ECS_STATUS_SETTER(setIsAisASMFullShow, bool, m_isAisASMFullShow, isAisASMFullShowChanged())
ECS_STATUS_SETTER(setIsAnchorWatchEnabled, const QVariantList&, m_isAnchorWatchEnabled, isAnchorWatchEnabledChanged())
ECS_STATUS_SETTER(setIsMaster, bool, m_isMaster, isMasterChanged(value))
ECS_STATUS_SETTER(setFilterAtons, bool, m_filterAtons, filterAtonsChanged(value))

#undef ECS_STATUS_SETTER

void SystemStatusModel::setFilterAisCPA(double value)
{
    if (!qFuzzyCompare(m_filterAisCPA, value)) {
        m_filterAisCPA = value;
        emit filterAisCPAChanged(value);
    }
}

void SystemStatusModel::setFilterAisTCPA(double value)
{
    if (!qFuzzyCompare(m_filterAisTCPA, value)) {
        m_filterAisTCPA = value;
        emit filterAisTCPAChanged(value);
    }
}

void SystemStatusModel::setIsEncUnderOwnshipOfficial(bool value)
{
    runOnGuiThread([this, value] { changeValue(*this, m_isEncUnderOwnshipOfficial, value, &SystemStatusModel::isEncUnderOwnshipOfficialChanged); });
}

void SystemStatusModel::setIsBetterScaleAvailableInfo(const QString& value)
{
    runOnGuiThread([this, value] { changeValue(*this, m_isBetterScaleAvailableInfo, value, &SystemStatusModel::isBetterScaleAvailableInfoChanged); });
}

void SystemStatusModel::setOverScaledInfo(const QString& value)
{
    runOnGuiThread([this, value] { changeValue(*this, m_overScaledInfo, value, &SystemStatusModel::overScaledInfoChanged); });
}

void SystemStatusModel::setIsENCTimeConditional(bool value)
{
    if (!changeValue(*this, m_isENCTimeConditional, value, &SystemStatusModel::isENCTimeConditionalChanged)) {
        return;
    }
    showMessage(kTimeConditionalKey, tr("Display time conditional"), value);
}

void SystemStatusModel::setIsScreenLatAbove85(bool value)
{
    runOnGuiThread([this, value] {
        if (!changeValue(*this, m_isScreenLatAbove85, value, &SystemStatusModel::isScreenLatAbove85Changed)) {
            return;
        }
        showMessage(kLatAbove85Key, tr("The screen is beyond 85° latitude"), value);
    });
}

void SystemStatusModel::setSse25EncName(const QString& value)
{
    runOnGuiThread([this, value] {
        if (!changeValue(*this, m_sse25EncName, value, &SystemStatusModel::sse25EncNameChanged)) {
            return;
        }
        showMessage(kSse25Key,
                    tr("SSE 25 - The permit for ENC %1 has expired. This cell may be out of date and MUST NOT be "
                       "used for Primary NAVIGATION")
                        .arg(value),
                    !value.isEmpty());
    });
}

void SystemStatusModel::setSse27EncName(const QString& value)
{
    runOnGuiThread([this, value] {
        if (!changeValue(*this, m_sse27EncName, value, &SystemStatusModel::sse27EncNameChanged)) {
            return;
        }
        showMessage(kSse27Key,
                    tr("SSE 27 - ENC.%1 is not up to date.A New Edition, Re-issue or Update for this cell is "
                       "missing and therefore MUST NOT be used for Primary NAVIGATION")
                        .arg(value),
                    !value.isEmpty());
    });
}

void SystemStatusModel::setEncInUse(const QString& value)
{
    runOnGuiThread([this, value] {
        if (!changeValue(*this, m_encInUse, value, &SystemStatusModel::encInUseChanged)) {
            return;
        }
        showMessage(kLookPaperChartKey, tr("No ENC, use paper chart"), value.isEmpty());
    });
}

} // namespace velmora::ecs::gui
