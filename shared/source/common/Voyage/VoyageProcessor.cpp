/*
 * Runs one voyage at a time on the chart engine and turns the engine's periodic figures into
 * alerts. A request marks the processor busy, starts a timeout and calls the engine on the thread
 * pool; the outcome returns through the engine callbacks, which move to the object's own thread
 * before they change state. A successful start begins a repeating timer whose ticks fetch the
 * parameters, emit them and feed the turn, XTD and event-mark alerts. The copy in m_voyage stands
 * for a voyage active or being started, and the stored route id lets the next launch resume it.
 */
#include "Voyage/VoyageProcessor.h"

#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "Clients/IScreenMessagesClient.h"
#include "Settings/CommonData.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISdkManager.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::voyage {

using settings::CommonData;
using settings::EcsSettings;
using settings::GroundingCheckSettings;

// These names serve both to raise the alerts and, in clearAlerts, to recognise the ones left by an
// earlier run, so a renamed alert would no longer be found there.
const std::string VoyageProcessor::kTurnAlertMnemonic = "TurnCourse";
const std::string VoyageProcessor::kTwolAlertMnemonic = "TwolIn";
const std::string VoyageProcessor::kXTDErrorMnemonic = "XTDError";
const std::string VoyageProcessor::kXTDPredictErrorMnemonic = "XTDPredictError";
const QString VoyageProcessor::kActiveEventMarkMnemonic = QStringLiteral("ActiveEvent_");
// The mark's id is appended to this prefix, so mark 7 gives "ActiveVoyageEvent_7". clearAlerts
// relies on the underscore being the single one in the whole name.
const QString VoyageProcessor::kActiveVoyageEventMnemonic = QStringLiteral("ActiveVoyageEvent_");

namespace {

constexpr int kXtdErrorAlertId = 3024;
// Shared by the predicted XTD alert and by the turn alerts while the setting makes those cautions;
// the mnemonic tells them apart.
constexpr int kCautionAlertId = 3026;
constexpr int kWarningAlertId = 3028;

// A parameter that is missing or cannot be read as a bool gives false and leaves `out` alone, so
// callers can tell "no answer" from an answer of false.
bool readBool(const IVoyageParameters& parameters, int id, bool& out)
{
    QVariant value;
    if (!parameters.getParameter(id, value) || !value.canConvert<bool>()) {
        return false;
    }
    out = value.toBool();
    return true;
}

// `out` is left as it was when the parameter is missing or `convert` cannot read it.
template <typename T, typename Convert>
bool readNumber(const IVoyageParameters& parameters, int id, T& out, Convert convert)
{
    QVariant value;
    if (!parameters.getParameter(id, value)) {
        return false;
    }
    bool ok = false;
    const T result = convert(value, &ok);
    if (!ok) {
        return false;
    }
    out = result;
    return true;
}

bool readInt(const IVoyageParameters& parameters, int id, int& out)
{
    return readNumber(parameters, id, out, [](const QVariant& value, bool* ok) { return value.toInt(ok); });
}

bool readDouble(const IVoyageParameters& parameters, int id, double& out)
{
    return readNumber(parameters, id, out, [](const QVariant& value, bool* ok) { return value.toDouble(ok); });
}

// One decimal is kept even for whole degrees, so a course of 45 appears as "45.0".
QString courseText(double course) { return QString::number(ecsUtils::normalizeAngle(course), 'f', 1); }

// Null, with the reason logged, when the application, its settings or the common data are missing;
// callers then skip the read or write.
CommonData* commonData()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return nullptr;
    }
    CommonData* common = root->commonData();
    if (common == nullptr) {
        ECS_LOG(ERROR) << "commonData is nullptr";
    }
    return common;
}

// The chart engine as a request on the pool will reach it: taken on the GUI thread, so that the
// request never looks for the application object, which may be going at shutdown.
std::weak_ptr<ISdkManager> engineForRequest()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

// The engine's route manager for a request on the pool; null, logged, when it cannot be had.
std::shared_ptr<IRoutesManager> requestRoutesManager(const std::weak_ptr<ISdkManager>& engine)
{
    const auto sdk = engine.lock();
    if (!sdk) {
        ECS_LOG(ERROR) << "SDK manager is nullptr";
        return nullptr;
    }
    auto manager = sdk->getRoutesManager();
    if (!manager) {
        ECS_LOG(ERROR) << "route manager is nullptr";
    }
    return manager;
}

} // namespace

VoyageProcessor::VoyageProcessor(QObject* parent) : VoyageProcessor(utils::TimeSource::system(), parent) {}

VoyageProcessor::VoyageProcessor(utils::TimeSource& time, QObject* parent)
    : QObject(parent), m_time(&time), m_timer(time.createTimer())
{
    // Qt must know the shared pointer type by this name before a queued connection can carry it as
    // a signal argument.
    qRegisterMetaType<IVoyageParametersSP>("IVoyageParametersSP");
}

VoyageProcessor::~VoyageProcessor()
{
    // The requests hold no reference to the processor, but a request still running must not
    // outlive the module that started it.
    for (QFuture<void>& task : m_tasks) {
        // This can block for as long as an engine call takes. The task bodies catch standard
        // exceptions themselves, because waitForFinished would otherwise throw them again here,
        // inside a destructor.
        task.waitForFinished();
    }
}

void VoyageProcessor::setTimeSource(utils::TimeSource& time)
{
    m_time = &time;
    // A running timer keeps the source it was made with, so that monitoring or a start-up retry
    // under way is not cut off. An idle one is replaced at once.
    if (!m_timer || !m_timer->isActive()) {
        m_timer = m_time->createTimer();
    }
    if (m_requestTimer && !m_requestTimer->isActive()) {
        // beginRequest makes a new timer when it finds none, and that one comes from the new
        // source.
        m_requestTimer.reset();
    }
}

bool VoyageProcessor::isTimerRunning() const { return m_timer && m_timer->isActive(); }

void VoyageProcessor::initialize()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    m_timeToTurn = ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_TO_TURN).toInt();
    m_turnIsWarning = ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_TO_TURN_IS_WARNING).toBool();
    m_deviationTime = ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR).toInt();
    // The settings are mirrored in members, so a tick does not have to look them up. A change
    // takes effect at the next tick; a turn alert already raised keeps the kind it was raised
    // with.
    connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant& value) {
        switch (key) {
        case EcsSettings::ROUTE_ALERT_TIME_TO_TURN:
            m_timeToTurn = value.toInt();
            break;
        case EcsSettings::ROUTE_ALERT_TIME_TO_TURN_IS_WARNING:
            m_turnIsWarning = value.toBool();
            break;
        case EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR:
            m_deviationTime = value.toInt();
            break;
        default:
            break;
        }
    });

    m_alertsManager = app->getAlertsManager();
    // Leftovers must go before this run raises anything: their keys are not held in any member, so
    // the monitoring could not withdraw them later.
    clearAlerts();
    if (m_alertsManager.lock()) {
        // The two XTD keys are made once and kept for all voyages, unlike the turn keys, which
        // exist just while their alert is up.
        if (!m_xtdErrorKey) {
            m_xtdErrorKey = createKey(kXTDErrorMnemonic, kXtdErrorAlertId);
        }
        if (!m_xtdPredictKey) {
            m_xtdPredictKey = createKey(kXTDPredictErrorMnemonic, kCautionAlertId);
        }
    }

    // Placed ahead of the grounding settings, so that an interrupted voyage is resumed even when
    // those settings are absent and the method returns early.
    activateRouteOnStart();

    GroundingCheckSettings* gcSettings = root->groundingCheckSettings();
    if (gcSettings == nullptr) {
        ECS_LOG(ERROR) << "gcSettings is nullptr";
        return;
    }
    m_useManualCatzoc = gcSettings->getSetting(GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT).toBool();
    m_manualCatzocValue = gcSettings->getSetting(GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE).toDouble();
    connect(gcSettings, &GroundingCheckSettings::settingChanged, this,
            [this](GroundingCheckSettings::E_GroundingCheckSettings key, const QVariant& value) {
                if (key == GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT) {
                    m_useManualCatzoc = value.toBool();
                } else if (key == GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE) {
                    m_manualCatzocValue = value.toDouble();
                }
            });
}

std::shared_ptr<bam::IAlertKey> VoyageProcessor::createKey(const std::string& name, int alertId) const
{
    const auto manager = m_alertsManager.lock();
    return manager ? manager->createAlertKey(std::string(), name, alertId) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Engine requests

void VoyageProcessor::beginRequest()
{
    setIsVoyageStatusProcessing(true);
    if (!m_requestTimer) {
        m_requestTimer = m_time->createTimer();
        m_requestTimer->setTimeout([this]() { onRequestTimeout(); });
    }
    m_requestTimer->start(kRequestTimeoutMs);
    // Finished requests are forgotten, so the list stays as short as the requests under way.
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](const QFuture<void>& task) { return task.isFinished(); }),
                  m_tasks.end());
}

void VoyageProcessor::onRequestTimeout()
{
    // An engine that never answers (no engine, no route manager, a refused deactivation of a
    // restart) would otherwise leave every further request refused.
    ECS_LOG(ERROR) << "voyage request timed out";
    m_restarting = false;
    // The copy of a start that was never confirmed is dropped, or activateVoyage would refuse
    // every later route. With a voyage active the copy still describes what is being monitored, so
    // it stays.
    if (!m_activated) {
        m_voyage.reset();
    }
    setIsVoyageStatusProcessing(false);
}

// True means that the request was handed to the pool, not that the voyage runs; the result arrives
// in handleVoyageActivated. It refuses a null route, and any route while m_voyage is set, which
// covers both an active voyage and a start still waiting for its answer.
bool VoyageProcessor::activateVoyage(std::shared_ptr<Route> route, unsigned int startWaypoint)
{
    if (m_voyage || !route) {
        return false;
    }
    // The voyage gets a Route object of its own, because the cached one may be changed by the
    // route store while the voyage runs.
    m_voyage = std::make_shared<Route>();
    *m_voyage = *route;
    beginRequest();
    // The task shares ownership of the copy, so a timeout that resets m_voyage does not take the
    // route away from an engine call still using it.
    const std::shared_ptr<Route> copy = m_voyage;
    m_tasks.append(QtConcurrent::run([engine = engineForRequest(), copy, startWaypoint]() {
        try {
            if (const auto manager = requestRoutesManager(engine)) {
                manager->activateVoyage(copy, startWaypoint);
            }
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "voyage activation failed: " << error.what();
        }
    }));
    return true;
}

// The route copy, the activated flag and the tracking are left as they are here;
// handleVoyageDeactivated clears them once the engine has confirmed the end.
bool VoyageProcessor::deactivateVoyage()
{
    beginRequest();
    m_tasks.append(QtConcurrent::run([engine = engineForRequest()]() {
        try {
            if (const auto manager = requestRoutesManager(engine)) {
                manager->deactivateVoyage();
            }
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "voyage deactivation failed: " << error.what();
        }
    }));
    return true;
}

void VoyageProcessor::restartVoyage(unsigned int waypoint)
{
    // Set before the request goes out, since the deactivation answer can arrive while the task is
    // still running. handleVoyageDeactivated then ignores it, and the voyage stays marked as
    // active across the restart.
    m_restarting = true;
    beginRequest();
    const std::shared_ptr<Route> copy = m_voyage;
    m_tasks.append(QtConcurrent::run([engine = engineForRequest(), copy, waypoint]() {
        try {
            const auto manager = requestRoutesManager(engine);
            // The new start depends on the old voyage having ended. If the engine refuses to end
            // it, no activation follows and the request timeout clears the restart state.
            if (manager && manager->deactivateVoyage()) {
                manager->activateVoyage(copy, waypoint);
            }
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "voyage restart failed: " << error.what();
        }
    }));
}

// ---------------------------------------------------------------------------------------
// Engine answers

void VoyageProcessor::onVoyageActivated(StartVoyageResult result)
{
    const int code = static_cast<int>(result);
    // The engine may call from another thread, while the members, timers and signals belong to
    // this object's thread. The queued call is dropped by Qt if the object is destroyed first.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, code]() { handleVoyageActivated(code); }, Qt::QueuedConnection);
        return;
    }
    handleVoyageActivated(code);
}

void VoyageProcessor::onVoyageDeactivated()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this]() { handleVoyageDeactivated(); }, Qt::QueuedConnection);
        return;
    }
    handleVoyageDeactivated();
}

// Codes 1, 2 and 13 share the internal error text. An unknown code gives an empty string, which
// handleVoyageActivated never shows because it lets just 1 to 14 through.
QString VoyageProcessor::resultText(int code)
{
    switch (code) {
    case 0:
        return tr("Successful start of the route");
    case 1:
    case 2:
    case 13:
        return tr("Failed to activate route: Internal error");
    case 3:
        return tr("Failed to activate route: Incorrect route geometry");
    case 4:
        return tr("Failed to activate route: Turning radius is out of limit");
    case 5:
        return tr("Failed to activate route: Empty route");
    case 6:
        return tr("Failed to activate route: Invalid arguments");
    case 7:
        return tr("Failed to activate route: Another route activated");
    case 8:
        return tr("Failed to activate route: No ship position");
    case 9:
        return tr("Failed to activate route: No ownship speed");
    case 10:
        return tr("Failed to activate route: No ownship course");
    case 11:
        return tr("Failed to activate route: Uninitialized");
    case 12:
        return tr("Failed to activate route: Cannot find route");
    case 14:
        return tr("Failed to activate route: Tracking mode enabled");
    default:
        return QString();
    }
}

void VoyageProcessor::handleVoyageActivated(int result)
{
    // The restart flag is read before it is cleared, because a refused restart is handled
    // differently from a refused first start further down.
    const bool wasRestarting = m_restarting;
    m_restarting = false;
    if (m_requestTimer) {
        m_requestTimer->stop();
    }
    setIsVoyageStatusProcessing(false);
    if (result == 0) {
        if (!m_voyage) {
            // A request that timed out was carried out after all. The navigator was told that
            // nothing is monitored and the route is no longer known here, so the engine is
            // asked to end it rather than monitor a voyage that no display shows.
            ECS_LOG(ERROR) << "voyage activated without a route copy";
            // The busy flag has just been lowered, and this request raises it again until the
            // deactivation is answered.
            deactivateVoyage();
            return;
        }
        // After a restart the flag is already true, so no change is signalled and listeners see
        // one unbroken voyage.
        setIsVoyageActivated(true);
        // This also replaces the start-up retry timer, if that is what led here, so the retries
        // end with the first success.
        startTrackingVoyage();
        // The id is stored after the engine has accepted the route; activateRouteOnStart reads it
        // at the next launch.
        writeActivatedRouteId(QString::fromStdWString(m_voyage->uid));
        return;
    }
    if (result < 1 || result > 14) {
        return;
    }
    App* app = App::GetInstance();
    if (IScreenMessagesClient* gui = app != nullptr ? app->screenMessagesClient() : nullptr) {
        gui->addMessage(resultText(result), kMessageSeconds);
    }
    if (wasRestarting && m_activated) {
        // The engine ended the voyage before it refused the new start: nothing is monitored
        // any more, so the console must not go on as if it were.
        stopTrackingVoyage();
        setIsVoyageActivated(false);
        m_voyage.reset();
        m_lastParameters.reset();
        writeActivatedRouteId(QString());
        endVoyageAlerts();
        return;
    }
    // Emitted directly, because m_activated is already false after a refused first start and the
    // setter would stay silent. The stored id and a start-up retry timer are untouched, so a
    // resume refused with code 8, for instance, is tried again at the next tick.
    emit isVoyageActivatedChanged(false);
    m_voyage.reset();
}

void VoyageProcessor::handleVoyageDeactivated()
{
    // This is the first half of a restart. The request timer keeps running, because the activation
    // that follows has yet to be answered.
    if (m_restarting) {
        return;
    }
    if (m_requestTimer) {
        m_requestTimer->stop();
    }
    setIsVoyageStatusProcessing(false);
    stopTrackingVoyage();
    setIsVoyageActivated(false);
    m_voyage.reset();
    m_lastParameters.reset();
    // An empty id keeps the next launch from resuming a voyage that was ended.
    writeActivatedRouteId(QString());
    endVoyageAlerts();
}

void VoyageProcessor::writeActivatedRouteId(const QString& uid)
{
    if (CommonData* common = commonData()) {
        common->setCommonData(CommonData::ACTIVATED_ROUTE_ID, uid);
    }
}

// ---------------------------------------------------------------------------------------
// Timers

void VoyageProcessor::startTrackingVoyage()
{
    // The timer in use may be the start-up retry timer, with another callback, so it is retired
    // and a new one made instead of being started again.
    stopTrackingVoyage();
    m_timer = m_time->createTimer();
    m_timer->setTimeout([this]() {
        // Started again before the work, so that a stop made during the tick is the last word and
        // is not undone afterwards.
        m_timer->start(kTrackingIntervalMs);
        trackVoyage();
    });
    m_timer->start(kTrackingIntervalMs);
}

void VoyageProcessor::stopTrackingVoyage()
{
    if (!m_timer || !m_timer->isActive()) {
        return;
    }
    m_timer->stop();
    // The timer may be the one whose timeout is running; it goes once that has returned.
    std::shared_ptr<utils::Timer> retired(std::move(m_timer));
    QMetaObject::invokeMethod(this, [retired]() {}, Qt::QueuedConnection);
}

// Resumes the voyage that was active when the program last ended. It merely arms a timer: the
// routes load asynchronously, so the stored id may not be found in the store yet.
void VoyageProcessor::activateRouteOnStart()
{
    CommonData* common = commonData();
    if (common == nullptr) {
        return;
    }
    const QString id = common->getCommonData(CommonData::ACTIVATED_ROUTE_ID).toString();
    if (id.isEmpty()) {
        return;
    }
    if (!m_timer) {
        m_timer = m_time->createTimer();
    }
    ECS_LOG(INFO) << "Voyage " << id.toStdString() << " is active";
    m_timer->setTimeout([this, id]() {
        // The order matters: retryActivation may call stopTrackingVoyage, which leaves m_timer
        // null, so starting the timer after it would use a null pointer.
        m_timer->start(kTrackingIntervalMs);
        retryActivation(id);
    });
    m_timer->start(kTrackingIntervalMs);
}

void VoyageProcessor::retryActivation(const QString& id)
{
    // A request is still waiting for its answer, so this tick neither sends another nor uses up an
    // attempt.
    if (m_statusProcessing) {
        return;
    }
    App* app = App::GetInstance();
    // Giving up stops the retries but leaves the stored id, so the next launch tries the same
    // route again.
    if (m_activationAttempts == 0) {
        ECS_LOG(ERROR) << "Failed to activate voyage " << id.toStdString();
        if (IScreenMessagesClient* gui = app != nullptr ? app->screenMessagesClient() : nullptr) {
            gui->addMessage(tr("Failed to activate existing route"), kMessageSeconds);
        }
        stopTrackingVoyage();
        setIsVoyageActivated(false);
        return;
    }
    ECS_LOG(INFO) << "Try to activate voyage " << id.toStdString() << " attempt " << m_activationAttempts;
    Routes* routes = app != nullptr ? app->GetRoutes() : nullptr;
    RouteSP route;
    if (routes == nullptr || !routes->getRoute(id, route) || !route) {
        // An attempt is used up when the route is not in the store, not when the engine refuses or
        // fails to answer. Those cases come back here at a later tick with the count unchanged.
        --m_activationAttempts;
        return;
    }
    activateVoyage(route, 0);
}

// ---------------------------------------------------------------------------------------
// Properties

void VoyageProcessor::setIsVoyageActivated(bool activated)
{
    if (m_activated == activated) {
        return;
    }
    m_activated = activated;
    emit isVoyageActivatedChanged(m_activated);
}

void VoyageProcessor::setIsVoyageStatusProcessing(bool processing)
{
    if (m_statusProcessing == processing) {
        return;
    }
    m_statusProcessing = processing;
    emit isVoyageStatusProcessingChanged();
}

// ---------------------------------------------------------------------------------------
// Prediction

double VoyageProcessor::positionAccuracy(int category, bool useManual, double manualValue)
{
    static constexpr double kAccuracy[] = {0.0, 5.0, 20.0, 50.0, 500.0, 500.0};
    if (category >= 3 && useManual) {
        return manualValue;
    }
    if (category >= 0 && category <= 5) {
        return kAccuracy[category];
    }
    return 1000.0;
}

std::shared_ptr<VoyagePredictParameters> VoyageProcessor::getPredictParameters()
{
    App* app = App::GetInstance();
    const auto sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk nullptr";
        return nullptr;
    }
    const auto groundCheck = sdk->getGroundCheckManager();
    if (!groundCheck) {
        ECS_LOG(ERROR) << "gc nullptr";
        return nullptr;
    }
    // No null check on the application is needed here, since a non-null engine can only have come
    // from it.
    vessel::OwnShip* ownShip = app->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship nullptr";
        return nullptr;
    }
    const QGeoCoordinate position = ownShip->position();
    // 6 lies outside the accuracy table, so if the engine sets no category the worst figure, 1000,
    // applies unless manual input is on.
    int category = 6;
    std::shared_ptr<IChartObject> zone;
    groundCheck->getZoneOfConfidence(position, zone, category);
    const double accuracy = positionAccuracy(category, m_useManualCatzoc, m_manualCatzocValue);

    auto record = std::make_shared<VoyagePredictParameters>();
    double value = 0.0;
    // The accuracy is cut to whole units, 7.9 becoming 7. When a zone dimension cannot be
    // computed, the record keeps its default for it.
    if (ownShip->getManeurZoneLength(static_cast<int>(accuracy), value)) {
        record->maneuverZoneLength = value;
    }
    value = 0.0;
    if (ownShip->getManeurZoneWidth(static_cast<int>(accuracy), value)) {
        record->maneuverZoneWidth = value;
    }
    double speed = ownShip->sog();
    // Speed over ground comes first and speed through water stands in for it. With neither, the
    // predicted distance keeps its default.
    if (std::isnan(speed)) {
        speed = ownShip->stw();
    }
    if (!std::isnan(speed)) {
        // The deviation time is in minutes and the speed is per hour: 12 over 10 minutes gives 12
        // * 10 / 60 = 2.0.
        record->predictedDistance = speed * m_deviationTime / 60.0;
    }
    record->course = ownShip->cog();
    record->heading = ownShip->hdg();
    record->position = position;
    return record;
}

// ---------------------------------------------------------------------------------------
// Monitoring

void VoyageProcessor::trackVoyage()
{
    App* app = App::GetInstance();
    const auto sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        return;
    }
    const auto routesManager = sdk->getRoutesManager();
    if (!routesManager) {
        ECS_LOG(ERROR) << "routes manager is nullptr";
        return;
    }
    const auto prediction = getPredictParameters();
    if (!routesManager->getVoyageParameters(prediction, m_lastParameters) || !m_lastParameters) {
        return;
    }
    // A handler of the signal below may end the voyage and reset m_lastParameters; this local
    // pointer keeps the same set alive for the alerts.
    const IVoyageParametersSP parameters = m_lastParameters;
    emit voyageParametersChanged(parameters);
    processTurningAlerts(parameters);
    processXTDErrorAlerts(parameters);
    processActiveEventMarks(parameters);
}

void VoyageProcessor::processXTDErrorAlerts(const IVoyageParametersSP& parameters)
{
    const auto manager = m_alertsManager.lock();
    if (!manager || !parameters) {
        return;
    }
    bool inside = false;
    // Parameter 36 tells whether the ship is within the limit now, and 37 whether it is predicted
    // to be. If 36 is missing, both alerts stay as they are.
    if (!readBool(*parameters, 36, inside)) {
        return;
    }
    if (!inside) {
        if (m_xtdErrorKey) {
            manager->raiseAlert(m_xtdErrorKey, 2, 0, L"XTD Limit Err.", L"XTD Limit Error",
                                tr("XTD Limit error").toStdWString());
        }
        if (m_xtdPredictKey) {
            // The actual error supersedes its prediction, so the two are not shown together.
            manager->rectifyAlert(m_xtdPredictKey);
        }
        return;
    }
    if (m_xtdErrorKey) {
        manager->rectifyAlert(m_xtdErrorKey);
    }
    bool predictedInside = false;
    if (!readBool(*parameters, 37, predictedInside) || !m_xtdPredictKey) {
        return;
    }
    if (predictedInside) {
        manager->rectifyAlert(m_xtdPredictKey);
        return;
    }
    // An alert that already exists is not raised a second time, so its text keeps the number of
    // minutes it was raised with.
    if (manager->getAlert(m_xtdPredictKey)) {
        return;
    }
    manager->raiseAlert(m_xtdPredictKey, 0, 0, L"XTD Limit",
                        QStringLiteral("XTD Limit: %1 min.").arg(m_deviationTime).toStdWString(),
                        tr("XTD Limit error in %1 min.").arg(m_deviationTime).toStdWString());
}

// Moves between no alert, a countdown before the wheel-over point and an alert during the turn. A
// non-null key means that its alert is up, which keeps each from being raised anew at every tick.
// The two keys are never held together: the countdown goes when the turn begins, and the turn
// alert when it ends.
void VoyageProcessor::processTurningAlerts(const IVoyageParametersSP& parameters)
{
    const auto manager = m_alertsManager.lock();
    if (!manager || !parameters) {
        return;
    }
    bool inTurn = false;
    if (!readBool(*parameters, 17, inTurn)) {
        return;
    }
    const int alertId = m_turnIsWarning ? kWarningAlertId : kCautionAlertId;
    const int priority = m_turnIsWarning ? 1 : 0;
    if (inTurn) {
        if (m_turnAlertKey) {
            return;
        }
        if (m_twolAlertKey) {
            manager->removeAlert(m_twolAlertKey);
            m_twolAlertKey.reset();
        }
        double course = 0.0;
        // Checked before the key is made. A key without a raised alert would pass for an alert
        // that is up and block the next tick's try.
        if (!readDouble(*parameters, 11, course)) {
            return;
        }
        m_turnAlertKey = manager->createAlertKey(std::string(), kTurnAlertMnemonic, alertId);
        if (!m_turnAlertKey) {
            return;
        }
        const QString text = QStringLiteral("WOL: %1").arg(courseText(course));
        manager->raiseAlert(m_turnAlertKey, priority, 0, text.toStdWString(), text.toStdWString(),
                            tr("Turn on course %1").arg(courseText(course)).toStdWString());
        return;
    }
    if (m_turnAlertKey) {
        manager->rectifyAlert(m_turnAlertKey);
        m_turnAlertKey.reset();
    }
    int msToWheelOver = 0;
    int steeredFor = 0;
    int compared = 0;
    // All three figures are needed to decide. If one is missing, a countdown already up stays as
    // it is.
    if (!readInt(*parameters, 13, msToWheelOver) || !readInt(*parameters, 0, steeredFor) ||
        !readInt(*parameters, 21, compared)) {
        return;
    }
    // Milliseconds are cut to whole seconds before the comparison. With a setting of 180, 180500
    // ms gives 180 and no countdown, while 179999 ms gives 179 and allows one. A countdown already
    // up is withdrawn when the time grows back to the limit.
    if (msToWheelOver / 1000 >= m_timeToTurn) {
        if (m_twolAlertKey) {
            manager->rectifyAlert(m_twolAlertKey);
            m_twolAlertKey.reset();
        }
        return;
    }
    // Equal values of parameters 0 and 21 hold back a new countdown but do not withdraw one
    // already up.
    if (steeredFor == compared || m_twolAlertKey) {
        return;
    }
    double nextCourse = 0.0;
    if (!readDouble(*parameters, 29, nextCourse)) {
        return;
    }
    m_twolAlertKey = manager->createAlertKey(std::string(), kTwolAlertMnemonic, alertId);
    if (!m_twolAlertKey) {
        return;
    }
    // The text carries the configured lead time in whole minutes, not the time left: settings of
    // 180 and of 200 seconds both read as 3.
    const int minutes = m_timeToTurn / 60;
    const QString text = QStringLiteral("WOL: %1, %2 min").arg(courseText(nextCourse)).arg(minutes);
    manager->raiseAlert(m_twolAlertKey, priority, 0, text.toStdWString(), text.toStdWString(),
                        tr("Turn on course: %1\u00B0 in %2 min").arg(courseText(nextCourse)).arg(minutes).toStdWString());
}

// The index counts marks through the whole route, not within a waypoint. With 2, 0 and 3 marks on
// three waypoints, index 2 is the first mark of the third one. Past the last mark, or without a
// voyage, it returns false and leaves `mark` alone.
bool VoyageProcessor::findEventMark(unsigned int index, RouteEventMark& mark) const
{
    if (!m_voyage) {
        return false;
    }
    unsigned int running = 0;
    for (const Waypoint& waypoint : m_voyage->waypoints) {
        for (const RouteEventMark& candidate : waypoint.eventMarks) {
            if (running == index) {
                mark = candidate;
                return true;
            }
            ++running;
        }
    }
    return false;
}

void VoyageProcessor::processActiveEventMarks(const IVoyageParametersSP& parameters)
{
    if (!parameters) {
        return;
    }
    std::vector<uint64_t> active;
    parameters->getActiveEventMarks(active);
    const auto manager = m_alertsManager.lock();
    if (!manager) {
        return;
    }
    for (uint64_t running : active) {
        // The keys are held by a narrower index, and a cut value would point to another mark:
        // 4294967296 would become 0.
        if (running > std::numeric_limits<unsigned int>::max()) {
            continue;
        }
        const auto index = static_cast<unsigned int>(running);
        RouteEventMark mark;
        if (!findEventMark(index, mark)) {
            continue;
        }
        // The mark's alert is already up from an earlier tick.
        if (m_eventMarkKeys.count(index) != 0) {
            continue;
        }
        const std::string name = (kActiveVoyageEventMnemonic + QString::number(mark.id)).toStdString();
        auto key = manager->createAlertKey(std::string(), name, kWarningAlertId);
        if (!key) {
            ECS_LOG(ERROR) << "Failed to create voyage event mark alert key";
            continue;
        }
        const QString description = QString::fromStdWString(mark.description);
        if (!manager->raiseAlert(key, 1, 1, L"Event point", (QStringLiteral("Event point: ") + description).toStdWString(),
                                 tr("Event point: %1").arg(description).toStdWString())) {
            ECS_LOG(ERROR) << "Failed to raise voyage event mark alert";
            // The key is not stored after a failure, so the next tick tries this mark again.
            continue;
        }
        m_eventMarkKeys.emplace(index, std::move(key));
    }
    // Marks that the engine no longer lists have been passed or left, so their alerts are
    // withdrawn; an empty list withdraws them all. erase returns the next entry, which keeps the
    // loop valid.
    for (auto it = m_eventMarkKeys.begin(); it != m_eventMarkKeys.end();) {
        if (std::find(active.begin(), active.end(), static_cast<uint64_t>(it->first)) == active.end()) {
            manager->rectifyAlert(it->second);
            it = m_eventMarkKeys.erase(it);
        } else {
            ++it;
        }
    }
}

void VoyageProcessor::endVoyageAlerts()
{
    App* app = App::GetInstance();
    const auto manager = app != nullptr ? app->getAlertsManager() : nullptr;
    if (!manager) {
        return;
    }
    // With the voyage over the alerts are removed outright, not rectified as they are when a
    // condition passes during monitoring. The XTD keys are kept for the next voyage.
    for (const auto* key : {&m_twolAlertKey, &m_turnAlertKey, &m_xtdErrorKey, &m_xtdPredictKey}) {
        if (*key) {
            manager->removeAlert(*key);
        }
    }
    for (const auto& entry : m_eventMarkKeys) {
        manager->removeAlert(entry.second);
    }
    m_eventMarkKeys.clear();
    // Cleared so that the next voyage can raise its own turn alerts; a key left here would make
    // processTurningAlerts believe that one is already up.
    m_turnAlertKey.reset();
    m_twolAlertKey.reset();
}

void VoyageProcessor::clearAlerts()
{
    const auto manager = m_alertsManager.lock();
    if (!manager) {
        return;
    }
    for (const auto& alert : manager->getAlerts(nullptr)) {
        const auto key = alert ? alert->key() : nullptr;
        if (!key) {
            ECS_LOG(ERROR) << "failed to get key";
            continue;
        }
        const std::string name = key->name();
        if (name == kTurnAlertMnemonic || name == kTwolAlertMnemonic || name == kXTDErrorMnemonic ||
            name == kXTDPredictErrorMnemonic) {
            manager->removeAlert(key);
            continue;
        }
        // Event-mark alerts of an earlier run, under the old and the monitoring's prefix.
        const QString text = QString::fromStdString(name);
        // Both prefixes are tested because neither contains the other. A split into exactly two
        // parts accepts "ActiveEvent_12" and passes over a name with a further underscore, such as
        // "ActiveEvent_12_3".
        if ((text.contains(kActiveEventMarkMnemonic) || text.contains(kActiveVoyageEventMnemonic)) &&
            text.split(QLatin1Char('_')).size() == 2) {
            manager->removeAlert(key);
        }
    }
}

} // namespace velmora::ecs::voyage
