/*
 * Derives the safety depth, contour and height from the own ship's dimensions and a water level
 * correction, or takes them from the settings while UKC management is off, and passes depth and
 * contour to the chart scenes. Changes in the settings or the ship's dimensions enter through the
 * on...Changed handlers, which recompute and publish through setters that signal only real
 * changes. A timer supervises the age of the correction: the first timeout warns, the next sets it
 * to zero and raises an alarm. initialize() must run first, since it loads the state and makes the
 * connections.
 */
#include "components/UKC/UKCManager.h"

#include <QDateTime>

#include <cmath>
#include <limits>

#include "Clients/IChartScenesClient.h"
#include "Clients/IScreenMessagesClient.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"

namespace velmora::ecs {

namespace {

constexpr unsigned kSafetyContourParameter = 2;
constexpr unsigned kSafetyDepthParameter = 3;
constexpr int kAlertCategory = 1;
constexpr int kWarningPriority = 1;
constexpr int kAlarmPriority = 2;
const char* const kOutOfDateName = "Water level correction out of date";
const char* const kSetToZeroName = "Water level correction set to zero";

// Changed unless fuzzy-equal, so that 0 over 0 stays quiet and a NaN always counts.
bool differs(double stored, double value)
{
    return !(std::abs(stored - value) * 1000000000000.0 <= std::min(std::abs(stored), std::abs(value)));
}

} // namespace

// Identifies the permanent mismatch message; adding and removing must use the same key, or the
// message would stay on screen.
const QString UKCManager::kNoUkcSafety = QStringLiteral("NoUKCSafety");

UKCManager::UKCManager(QObject* parent) : UKCManager(utils::TimeSource::system(), parent) {}

// Takes the clock and the timer from `time`, so supervision can run on a time source other than
// the system's. The source is kept by reference and must outlive the manager.
UKCManager::UKCManager(utils::TimeSource& time, QObject* parent)
    : QObject(parent), m_time(time), m_timer(time.createTimer())
{
    m_timer->setTimeout([this] {
        // The wait repeats at its interval until something restarts it with another one.
        m_timer->start(m_timer->interval());
        onTimerTimeout();
    });
}

UKCManager::~UKCManager() = default;

// Creates just the keys that are still unset, so a repeated call keeps existing keys and fills in
// those missed while there was no alerts manager.
void UKCManager::ensureAlertKeys()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        ECS_LOG(ERROR) << "alerts manager in nullptr";
        return;
    }
    if (!m_outOfDateKey) {
        m_outOfDateKey = alerts->createAlertKey("", kOutOfDateName, kOutOfDateAlertId);
    }
    if (!m_setToZeroKey) {
        m_setToZeroKey = alerts->createAlertKey("", kSetToZeroName, kSetToZeroAlertId);
    }
}

// Any missing dependency ends the set-up before the connections are made, so later changes would
// not reach the manager through this call. The alert keys come first because startUKC() may
// already rectify alerts with them.
void UKCManager::initialize()
{
    ensureAlertKeys();
    App* app = App::GetInstance();
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings in nullptr";
        return;
    }
    m_ecsSettings = root->ecsSettings();
    if (m_ecsSettings == nullptr) {
        ECS_LOG(ERROR) << "ecs settings in nullptr";
        return;
    }
    settings::ChartSettings* chart = root->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chart settings in nullptr";
        return;
    }
    vessel::OwnShip* ownShip = app->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship in nullptr";
        return;
    }
    using Ecs = settings::EcsSettings;
    // Level and mode are loaded before any safety value is computed, because calculateSafetyUKC()
    // subtracts the level and setSafetyUKC() branches on the mode.
    setWaterLevel(m_ecsSettings->getSetting(Ecs::EXCEEDING_WATER_LEVEL).toDouble());
    setUkcEnabled(m_ecsSettings->getSetting(Ecs::UKC_MANAGEMENT_ENABLED).toBool());
    if (!m_ukcEnabled) {
        // Must precede startUKC(): with UKC off, setSafetyUKC() merely compares the current safety
        // values with the computed ones, so the values from the settings have to be in place.
        setSafetyNonUKC();
    }
    startUKC();

    connect(chart, &settings::ChartSettings::settingChanged, this,
            [this](settings::ChartSettings::E_ChartSettings key, QVariant value) {
                onChartSettingsChanged(key, std::move(value));
            },
            Qt::UniqueConnection);
    connect(m_ecsSettings, &settings::EcsSettings::settingChanged, this,
            [this](settings::EcsSettings::E_EcsSettings key, QVariant value) {
                onEcsSettingsChanged(key, std::move(value));
            },
            Qt::UniqueConnection);
    connect(ownShip, &vessel::OwnShip::verticalDimensionsChanged, this,
            &UKCManager::onOwnshipVerticalDimensionsChanged, Qt::UniqueConnection);
}

void UKCManager::startUKC()
{
    if (m_ecsSettings == nullptr) {
        ECS_LOG(ERROR) << "ecs settings in nullptr";
        return;
    }
    using Ecs = settings::EcsSettings;
    // Until a water level has been initialized there is no correction whose age needs watching, so
    // the timer stays unstarted here; the safety values are still computed.
    if (m_ecsSettings->getSetting(Ecs::WATER_LEVEL_IS_INITIALIZED).toBool()) {
        restartWLcontrol(m_ecsSettings->getSetting(Ecs::WATER_LEVEL_DURATION).toInt());
    }
    setSafetyUKC();
}

// Leaves both outputs untouched and returns false when there is no own ship. For the depth, a ship
// value of 9 with a water level of 2 gives 7.
bool UKCManager::calculateSafetyUKC(double& depth, double& height) const
{
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    double shipDepth = ownShip->safetyDepth();
    double shipHeight = ownShip->safetyHeight();
    // A NaN passed on would make each comparison in processNoUKCSafetyEqual() false, hiding a
    // mismatch, and would count as a change in every setter call.
    if (std::isnan(shipDepth)) {
        shipDepth = 0.0;
    }
    if (std::isnan(shipHeight)) {
        shipHeight = 0.0;
    }
    depth = shipDepth - m_waterLevel;
    height = shipHeight - m_waterLevel;
    return true;
}

// Gives the computed depth whether or not UKC management is on, so with it off the result can
// differ from safetyDepth(). NaN stands for no own ship.
double UKCManager::getUKCSafetyDepth() const
{
    double depth = std::numeric_limits<double>::quiet_NaN();
    double height = 0.0;
    if (!calculateSafetyUKC(depth, height)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return depth;
}

// Writes the scenes on each call, even when the setters would find the values unchanged. A refused
// parameter is logged and the remaining ones are still tried.
void UKCManager::updateScenesSafety(double safetyDepth, double safetyContour)
{
    IChartScenesClient* gui = App::GetInstance()->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    // A missing main scene is passed over without a log entry, and the overview is still updated.
    if (IScene* main = gui->getScene(QStringLiteral("main"))) {
        ISDKScene* sdkScene = main->getSDKScene();
        if (sdkScene == nullptr) {
            ECS_LOG(ERROR) << "sdk scene is nullptr";
            return;
        }
        if (!sdkScene->setParameter(kSafetyDepthParameter, QVariant(safetyDepth))) {
            ECS_LOG(ERROR) << "Failed to set main scene safety depth";
        }
        if (!sdkScene->setParameter(kSafetyContourParameter, QVariant(safetyContour))) {
            ECS_LOG(ERROR) << "Failed to set main scene safety contour";
        }
    }
    IScene* overview = gui->getScene(QStringLiteral("overview"));
    if (overview == nullptr) {
        return;
    }
    ISDKScene* sdkScene = overview->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    if (!sdkScene->setParameter(kSafetyDepthParameter, QVariant(safetyDepth))) {
        ECS_LOG(ERROR) << "Failed to set overview scene safety depth";
    }
    if (!sdkScene->setParameter(kSafetyContourParameter, QVariant(safetyContour))) {
        ECS_LOG(ERROR) << "Failed to set overview scene safety contour";
    }
}

// With UKC on, the computed depth serves as both safety depth and contour. With UKC off, the
// scenes and the published values stay as they are and just the mismatch message is refreshed.
void UKCManager::setSafetyUKC()
{
    double depth = 0.0;
    double height = 0.0;
    if (!calculateSafetyUKC(depth, height)) {
        ECS_LOG(ERROR) << "failed to calculate safety";
        return;
    }
    if (m_ukcEnabled) {
        updateScenesSafety(depth, depth);
        setSafetyDepth(depth);
        setSafetyHeight(height);
        setSafetyContour(depth);
    } else {
        processNoUKCSafetyEqual(depth, height);
    }
}

// Publishes the entered depth and contour and the vessel's maximum height. All three settings
// objects are checked before anything is written, so a missing one leaves the scenes and values
// unchanged.
void UKCManager::setSafetyNonUKC()
{
    settings::Settings* root = App::GetInstance()->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings in nullptr";
        return;
    }
    settings::ChartSettings* chart = root->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chart settings in nullptr";
        return;
    }
    settings::VesselSettings* vessel = root->vesselSettings();
    if (vessel == nullptr) {
        ECS_LOG(ERROR) << "vessel Settings in nullptr";
        return;
    }
    const double depth = chart->getSetting(settings::ChartSettings::SAFETY_DEPTH).toDouble();
    const double contour = chart->getSetting(settings::ChartSettings::SAFETY_CONTOUR).toDouble();
    const double height = vessel->getSetting(settings::VesselSettings::VESSEL_HEIGHT_MAX).toDouble();
    updateScenesSafety(depth, contour);
    setSafetyDepth(depth);
    setSafetyHeight(height);
    setSafetyContour(contour);

    double ukcDepth = 0.0;
    double ukcHeight = 0.0;
    // The comparison reads the published values back through their getters, so it has to follow
    // the setters above. Without an own ship the entered values still apply, but the message is
    // left as it was.
    if (!calculateSafetyUKC(ukcDepth, ukcHeight)) {
        ECS_LOG(ERROR) << "failed to calculate safety";
        return;
    }
    processNoUKCSafetyEqual(ukcDepth, ukcHeight);
}

// Either adds or removes the message, so a call after each change keeps it current. Without a
// messages client nothing is remembered; the next call decides afresh.
void UKCManager::processNoUKCSafetyEqual(double ukcDepth, double ukcHeight)
{
    IScreenMessagesClient* gui = App::GetInstance()->screenMessagesClient();
    if (gui == nullptr) {
        return;
    }
    const bool mismatch =
        safetyDepth() > ukcDepth || ukcHeight > safetyHeight() || safetyContour() > ukcDepth;
    if (mismatch) {
        gui->addPermanentMessage(kNoUkcSafety, tr("UKC safety parameters do not match the entered values"));
    } else {
        gui->removePermanentMessage(kNoUkcSafety);
    }
}

// Begins a full new waiting period: rectifies both alerts, rearms the timer and records the start.
// A duration of 60 becomes 3,600,000 ms, and 0 becomes 1 minute, or 60,000 ms.
void UKCManager::restartWLcontrol(int minutes)
{
    if (auto alerts = App::GetInstance()->getAlertsManager()) {
        alerts->rectifyAlert(m_setToZeroKey);
        alerts->rectifyAlert(m_outOfDateKey);
    }
    // A zero or negative duration would fire without pause; the shortest the page offers holds.
    if (minutes < 1) {
        ECS_LOG(WARNING) << "water level duration " << minutes << " out of range, 1 min used";
        minutes = 1;
    }
    m_timer->start(minutes * 60000);
    // Kept in whole seconds for getWlControlTimeRemainigMin(), where 0 means that no period is
    // running.
    m_supervisionStart = m_time.nowMs() / 1000;
}

void UKCManager::removeUKCAlerts() const
{
    if (auto alerts = App::GetInstance()->getAlertsManager()) {
        alerts->removeAlert(m_setToZeroKey);
        alerts->removeAlert(m_outOfDateKey);
    }
}

void UKCManager::riseWarning()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    alerts->raiseAlert(m_outOfDateKey, kWarningPriority, kAlertCategory, L"Lvl corr. OOD",
                       L"Water level correction out of date",
                       tr("Water level correction is outdated").toStdWString());
    // The period is over, so the remaining time reads 0 until restartWLcontrol() records a new
    // start.
    m_supervisionStart = 0;
}

void UKCManager::riseAlarm()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    // The alarm replaces the warning, and with the warning gone the next timeout begins again at
    // the warning step.
    alerts->removeAlert(m_outOfDateKey);
    alerts->raiseAlert(m_setToZeroKey, kAlarmPriority, kAlertCategory, L"Lvl corr. 0",
                       L"Water level correction set to zero",
                       tr("Water level correction is zeroed").toStdWString());
}

void UKCManager::onTimerTimeout()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        ECS_LOG(ERROR) << "alert manager is nullptr";
        return;
    }
    // The warning alert itself tells the two stages apart: if it is absent, this is the first
    // timeout; if present, the correction has stayed outdated through the zeroing delay as well.
    if (!alerts->getAlert(m_outOfDateKey)) {
        // Replaces the full period that the timeout callback has just rearmed, so the second stage
        // follows after the zeroing delay.
        m_timer->start(kZeroingDelayMs);
        riseWarning();
        return;
    }
    if (m_ecsSettings == nullptr) {
        return;
    }
    // Comes back at once through onEcsSettingsChanged, which restarts the supervision and
    // rectifies both alerts; the alarm raised after that stays active.
    m_ecsSettings->setSetting(settings::EcsSettings::EXCEEDING_WATER_LEVEL, 0, true);
    riseAlarm();
}

void UKCManager::onEcsSettingsChanged(int setting, QVariant value)
{
    using Ecs = settings::EcsSettings;
    switch (setting) {
    case Ecs::WATER_LEVEL_DURATION:
        // The new duration counts from now; time already spent in the old period is not deducted.
        restartWLcontrol(value.toInt());
        break;
    case Ecs::UKC_MANAGEMENT_ENABLED:
        // The mode has to change before the recalculation, because setSafetyUKC() chooses its
        // branch by it.
        setUkcEnabled(value.toBool());
        if (m_ukcEnabled) {
            setSafetyUKC();
            if (IScreenMessagesClient* gui = App::GetInstance()->screenMessagesClient()) {
                // setSafetyUKC() does not touch the message when UKC is on, so one left from the
                // other mode is cleared here.
                gui->removePermanentMessage(kNoUkcSafety);
            }
        } else {
            removeUKCAlerts();
            setSafetyNonUKC();
        }
        break;
    case Ecs::EXCEEDING_WATER_LEVEL:
        // The level must be stored before setSafetyUKC() subtracts it. Every newly reported
        // correction, including the automatic zero, also starts a fresh supervision period.
        setWaterLevel(value.toDouble());
        if (m_ecsSettings != nullptr) {
            restartWLcontrol(m_ecsSettings->getSetting(Ecs::WATER_LEVEL_DURATION).toInt());
            setSafetyUKC();
        }
        break;
    default:
        break;
    }
}

// The passed value is not needed, since setSafetyNonUKC() reads both settings again. With UKC on,
// entered values have no effect; they are read when it is switched off.
void UKCManager::onChartSettingsChanged(int key, QVariant value)
{
    Q_UNUSED(value)
    if ((key == settings::ChartSettings::SAFETY_CONTOUR || key == settings::ChartSettings::SAFETY_DEPTH) &&
        !m_ukcEnabled) {
        setSafetyNonUKC();
    }
}

// Matters in both modes: with UKC off the depth and contour still come from the settings, but the
// computed values they are compared with have moved.
void UKCManager::onOwnshipVerticalDimensionsChanged()
{
    if (m_ukcEnabled) {
        setSafetyUKC();
    } else {
        setSafetyNonUKC();
    }
}

qulonglong UKCManager::getWlControlTimeRemainigMin() const
{
    if (m_supervisionStart == 0 || m_ecsSettings == nullptr) {
        return 0;
    }
    const int64_t duration = m_ecsSettings->getSetting(settings::EcsSettings::WATER_LEVEL_DURATION).toInt();
    // Elapsed time is cut to whole minutes, so the remainder rounds up: with a duration of 120 and
    // 3,659 s elapsed, 60 minutes count as used and 60 remain. A negative elapsed time counts as 0
    // and gives the full duration.
    const int64_t elapsed = m_time.nowMs() / 1000 - m_supervisionStart;
    // Past the duration (or with the clock set back) the unsigned count must not wrap.
    const int64_t remaining = duration - (elapsed >= 0 ? elapsed / 60 : 0);
    return remaining > 0 ? static_cast<qulonglong>(remaining) : 0;
}

bool UKCManager::canSwitchUKCEnabled() const
{
    return App::GetInstance()->applicationType() == App::Tarne_Heron;
}

// Stores before signalling, so a slot that reads the property gets the new value; the other
// setters keep the same order.
void UKCManager::setSafetyDepth(double value)
{
    if (differs(m_safetyDepth.load(), value)) {
        m_safetyDepth.store(value);
        emit safetyDepthChanged();
    }
}

void UKCManager::setSafetyContour(double value)
{
    if (differs(m_safetyContour.load(), value)) {
        m_safetyContour.store(value);
        emit safetyContourChanged();
    }
}

void UKCManager::setSafetyHeight(double value)
{
    if (differs(m_safetyHeight.load(), value)) {
        m_safetyHeight.store(value);
        emit safetyHeightChanged();
    }
}

void UKCManager::setWaterLevel(double value)
{
    if (differs(m_waterLevel, value)) {
        m_waterLevel = value;
        emit waterLevelChanged();
    }
}

void UKCManager::setUkcEnabled(bool value)
{
    if (m_ukcEnabled != value) {
        m_ukcEnabled = value;
        emit ukcEnabledChanged();
    }
}

} // namespace velmora::ecs
