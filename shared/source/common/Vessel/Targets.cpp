/*
 * Holds one selected target and runs a background thread that rechecks it and tends the alerts. A
 * selection goes from selectTarget through selectTargetInt to a handler chosen by the target's
 * type, which marks the target at its source; clearSelection takes the mark back before the stored
 * pointer is dropped. The worker repeats processCycle, which checks the selection first, then
 * withdraws outdated lost alerts, then counts the targets by kind while raising new lost alerts.
 * Signals are emitted with neither mutex held, so that a directly connected slot may call back
 * into the object.
 */
#include "Vessel/Targets.h"

#include <QtQml>

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <vector>

#include "Clients/IUswRadioStationHandlerClient.h"
#include "Clients/IChartScenesClient.h"
#include "Settings/Settings.h"
#include "Settings/TargetsSettings.h"
#include "Vessel/OwnShip.h"
#include "Vessel/TargetCapacityAlerts.h"
#include "Vessel/TargetId.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "radar/IRadarPlugin.h"
#include "sdk/Codes.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ITarget.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::vessel {

namespace {

using TS = settings::TargetsSettings;

// These are the values of ITarget::getType, also sent as the first argument of targetSelected,
// where -1 stands for no target.
constexpr int kTypeAis = 0;
constexpr int kTypeArpa = 1;
constexpr int kTypeUsw = 2;
constexpr int kLostAlertId = 3052;
// Values of the TargetAisKind attribute that raiseLostAlert tests; a target of another kind gets
// no lost alert.
constexpr int kKindSart = 6;
constexpr int kKindAton = 7;
constexpr int kKindVirtualAton = 8;

App* appOf(QObject* parent)
{
    // qobject_cast gives null both for a missing parent and for one that is not an App, so either
    // case falls back to the global instance.
    auto* app = qobject_cast<App*>(parent);
    return app != nullptr ? app : App::GetInstance();
}

} // namespace

Targets::Targets(QObject* parent)
    : QObject(parent)
    , m_app(appOf(parent))
    , m_capacityAlerts(std::make_unique<TargetCapacityAlerts>())
{
    qmlRegisterUncreatableType<Targets>("vlm.targets", 1, 0, "Targets", QString());
    // Started in the body, not in the initializer list: m_condition, m_running and m_lostAlerts
    // are declared after m_worker and would not exist yet when the thread first used them.
    m_worker = std::thread([this] { asyncProcessTargets(); });
}

Targets::~Targets()
{
    {
        // Under the mutex, so that the worker cannot miss the wake-up between its test of the
        // flag and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_condition.notify_all();
    if (m_worker.joinable()) {
        // The thread runs on this object's members, so it must end before they are destroyed;
        // destroying a std::thread that is still joinable would also terminate the program.
        m_worker.join();
    }
}

std::shared_ptr<ITarget> Targets::getSelectedTarget() const
{
    // The caller gets its own reference, which stays valid when the worker or another selection
    // drops the stored one. Methods here fetch it once and go on with that copy, so that their
    // steps all concern the same target.
    std::lock_guard<std::mutex> lock(m_selectionMutex);
    return m_selectedTarget;
}

void Targets::emptySelection()
{
    {
        std::lock_guard<std::mutex> lock(m_selectionMutex);
        m_selectedTarget.reset();
    }
    emit targetSelected(-1, 0);
}

// Selecting the target that is already selected works as a toggle and leaves nothing selected. Any
// other target replaces the current one, whose mark is taken back first.
void Targets::selectTarget(std::shared_ptr<ITarget> target)
{
    if (target == nullptr) {
        // The source keeps its mark: this is the release, or a caller that only forgets.
        emptySelection();
        return;
    }
    emit setAISActivateVisible(false, 0, 0, 0, false);
    const std::shared_ptr<ITarget> selected = getSelectedTarget();
    if (selected != nullptr && target->isEqual(selected) && clearSelection()) {
        return;
    }
    // The answer is not needed: false may only mean that nothing was selected, and the new target
    // replaces the stored one in either case.
    clearSelection();
    selectTargetInt(target);
}

void Targets::selectTargetInt(const std::shared_ptr<ITarget>& target)
{
    {
        // Stored before the handlers below run, because onAISClicked, onArpaClicked and
        // onUSWClicked fetch the target through getSelectedTarget instead of taking it as an
        // argument.
        std::lock_guard<std::mutex> lock(m_selectionMutex);
        m_selectedTarget = target;
    }
    uint64_t id = 0;
    // Without a readable id nothing is announced or marked. The target stays stored until the
    // worker's checkSelection, which treats an unreadable id as vanished, drops it.
    if (!target->getId(id)) {
        return;
    }
    const int type = target->getType();
    // A nine-digit MMSI is at most 999999999 and so fits the int of the signal.
    emit targetSelected(type, static_cast<int>(id));
    switch (type) {
    case kTypeAis:
        onAISClicked(true);
        break;
    case kTypeArpa:
        onArpaClicked(true);
        break;
    case kTypeUsw:
        onUSWClicked(true);
        break;
    default:
        break;
    }
}

bool Targets::onAISClicked(bool selected)
{
    return markSelectedTarget([](ISdkManager& sdk) { return sdk.getAisManager(); }, "ais sdk is nullptr", selected);
}

bool Targets::onArpaClicked(bool selected)
{
    return markSelectedTarget([](ISdkManager& sdk) { return sdk.getArpaManager(); }, "arpa sdk is nullptr", selected);
}

// A template because the AIS and ARPA managers are unrelated types to this code, which needs only
// setTargetSelected and showTargetInfo from either. It returns false, with nothing marked, when
// the selection, its id or the manager is missing.
template <typename ManagerOf>
bool Targets::markSelectedTarget(ManagerOf managerOf, const char* missing, bool selected)
{
    const std::shared_ptr<ITarget> target = getSelectedTarget();
    uint64_t id = 0;
    if (target == nullptr || !target->getId(id)) {
        return false;
    }
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    const auto manager = managerOf(*sdk);
    if (manager == nullptr) {
        ECS_LOG(ERROR) << missing;
        return false;
    }
    manager->setTargetSelected(id, selected);
    manager->showTargetInfo(id);
    return true;
}

bool Targets::onUSWClicked(bool selected)
{
    const std::shared_ptr<ITarget> target = getSelectedTarget();
    if (target == nullptr) {
        return false;
    }
    IUswRadioStationHandlerClient* usw = m_app->uswRadioStationHandlerClient();
    if (usw == nullptr) {
        ECS_LOG(ERROR) << "uswHandler is nullptr";
        return false;
    }
    // This handler takes the target itself, so no id has to be read first as for the other two
    // kinds.
    usw->setTargetSelection(target, selected);
    return true;
}

// Takes the mark back at the source and only then empties the selection. When the source cannot be
// reached it returns false and keeps the selection, so that the stored target and its mark do not
// drift apart. False is also the answer when nothing is selected.
bool Targets::clearSelection()
{
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    const std::shared_ptr<ITarget> selected = getSelectedTarget();
    uint64_t id = 0;
    if (selected == nullptr || !selected->getId(id)) {
        return false;
    }
    switch (selected->getType()) {
    case kTypeAis: {
        const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
        if (ais == nullptr) {
            ECS_LOG(ERROR) << "ais sdk is nullptr";
            return false;
        }
        ais->setTargetSelected(id, false);
        break;
    }
    case kTypeArpa: {
        const std::shared_ptr<IArpaManager> arpa = sdk->getArpaManager();
        if (arpa == nullptr) {
            ECS_LOG(ERROR) << "arpa_sdk is nullptr";
            return false;
        }
        arpa->setTargetSelected(id, false);
        break;
    }
    case kTypeUsw: {
        IUswRadioStationHandlerClient* usw = m_app->uswRadioStationHandlerClient();
        if (usw == nullptr) {
            ECS_LOG(ERROR) << "uswHandler is nullptr";
            return false;
        }
        usw->setTargetSelection(selected, false);
        break;
    }
    case -1:
        return false;
    // A type without a source here has no mark to take back, but its selection is emptied all the
    // same.
    default:
        break;
    }
    emptySelection();
    return true;
}

void Targets::setTargetActive(int foid, bool active)
{
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (ais == nullptr) {
        ECS_LOG(ERROR) << "ais sdk is nullptr";
        return;
    }
    // Widened through a signed type, so a negative foid keeps its value in two's complement: -1
    // becomes an id with all 64 bits set.
    ais->setTargetActive(static_cast<uint64_t>(static_cast<int64_t>(foid)), active);
}

int Targets::isTargetSelected() const
{
    const std::shared_ptr<ITarget> selected = getSelectedTarget();
    return selected != nullptr ? selected->getType() : -1;
}

// AIS targets are reset before the ARPA manager is looked up, so false can also mean that only the
// AIS half was done.
bool Targets::resetTargetsPastTrack()
{
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (ais == nullptr) {
        ECS_LOG(ERROR) << "ais sdk is nullptr";
        return false;
    }
    std::vector<std::shared_ptr<ITarget>> targets;
    ais->getTargets(targets);
    for (const auto& target : targets) {
        if (target != nullptr) {
            target->resetPastTrack();
        }
    }
    const std::shared_ptr<IArpaManager> arpa = sdk->getArpaManager();
    if (arpa == nullptr) {
        ECS_LOG(ERROR) << "arpa sdk is nullptr";
        return false;
    }
    // The vector is used for both passes; the AIS targets leave it before the ARPA ones are
    // fetched.
    targets.clear();
    arpa->getTargets(targets);
    for (const auto& target : targets) {
        if (target != nullptr) {
            target->resetPastTrack();
        }
    }
    return true;
}

// Describes a clicked position as seen from own ship, for the radar tracker. All lookups and the
// geodesic calculation come before the first write to info, so a false answer leaves info as it
// was.
bool Targets::createTrackerData(const QGeoCoordinate& position, double radius, ClickedPosInfo& info) const
{
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        return false;
    }
    OwnShip* ownShip = m_app->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "component is nullptr";
        return false;
    }
    IChartScenesClient* gui = m_app->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"));
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return false;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    double scale = 0.0;
    sdkScene->getScale(scale);
    const QGeoCoordinate own = ownShip->position();
    const double heading = ownShip->hdg();
    // A heading that is not a number would pass through the subtraction below and make the
    // relative bearing meaningless, so the order is refused here.
    if (std::isnan(heading)) {
        ECS_LOG(ERROR) << "hdg is not valid";
        return false;
    }
    double distance = 0.0;
    double azimuth = 0.0;
    double reverse = 0.0;
    if (!sdk->inverseGeodesicA(own.latitude(), own.longitude(), position.latitude(), position.longitude(), distance,
                               azimuth, reverse)) {
        ECS_LOG(ERROR) << "failed to calculate inverse gc";
        return false;
    }
    info.lat = position.latitude();
    info.lon = position.longitude();
    info.distanceNm = distance;
    info.trueBearing = ecsUtils::normalizeAngle(azimuth);
    // With a true bearing of 10 and a heading of 350 the difference is -340, which normalizing
    // brings to 20: the position lies 20 degrees to starboard.
    info.relativeBearing = ecsUtils::normalizeAngle(info.trueBearing - ecsUtils::normalizeAngle(heading));
    info.scale = scale;
    info.radiusNm = radius;
    return true;
}

bool Targets::aquireTrackerTarget(const QGeoCoordinate& position, double radius)
{
    return orderTracker(position, radius, &IRadarPlugin::acquireTrackerTarget);
}

bool Targets::cancelTrackerTarget(const QGeoCoordinate& position, double radius)
{
    return orderTracker(position, radius, &IRadarPlugin::cancelTrackerTarget);
}

// The tracker's own answer is not ours to judge: the order counts as given once it is sent.
bool Targets::orderTracker(const QGeoCoordinate& position, double radius, TrackerOrder order)
{
    const std::shared_ptr<IRadarPlugin> radar = m_app->getRadarPlugin();
    if (radar == nullptr) {
        ECS_LOG(ERROR) << "radarPlugin in nullptr";
        return false;
    }
    // The order is sent only with a complete description; a failure in createTrackerData ends the
    // call before the tracker hears of it.
    ClickedPosInfo info;
    if (!createTrackerData(position, radius, info)) {
        return false;
    }
    ((*radar).*order)(-1, info);
    return true;
}

uint64_t Targets::processNow()
{
    uint64_t done = 0;
    {
        // The worker holds this mutex while it works, so a call during a cycle waits until that
        // cycle is counted. With 7 cycles done the answer is 8; further calls before the next
        // cycle starts get 8 too and share it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cycleRequested = true;
        done = m_cyclesDone.load() + 1;
    }
    m_condition.notify_all();
    return done;
}

void Targets::asyncProcessTargets()
{
    pthread_setname_np(pthread_self(), "Targets proc");
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        // The deadline counts from the end of the previous cycle, so the period is kCycleMs plus
        // the time the work takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCycleMs);
        // The predicate sends spurious wake-ups back to waiting and returns at once when a request
        // is already set. A timeout ends the wait with neither flag set, which is the ordinary
        // periodic cycle.
        m_condition.wait_until(lock, deadline, [this] { return !m_running || m_cycleRequested; });
        // Woken for the destruction: the components this cycle would use may be going away.
        if (!m_running) {
            break;
        }
        m_cycleRequested = false;
        bool deselected = false;
        // An exception leaving the thread function would terminate the program. A failed cycle is
        // still counted below, so whoever waits for the number from processNow is not left
        // waiting.
        try {
            deselected = processCycle();
        } catch (const std::exception& e) {
            ECS_LOG(ERROR) << "targets cycle failed: " << e.what();
        }
        ++m_cyclesDone;
        if (deselected) {
            // A slot run directly by the signal could call processNow, which would deadlock on the
            // held mutex. If destruction begins while it is released, the loop condition sees
            // m_running after relocking.
            lock.unlock();
            emit targetSelected(-1, 0);
            lock.lock();
        }
    }
}

bool Targets::processCycle()
{
    const std::shared_ptr<bam::IAlertsManager> alerts = m_app->getAlertsManager();
    if (alerts == nullptr) {
        return false;
    }
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (ais == nullptr) {
        ECS_LOG(ERROR) << "ais sdk is nullptr";
        return false;
    }
    settings::Settings* settingsRoot = m_app->GetSettings();
    if (settingsRoot == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    const TS* targetsSettings = settingsRoot->targetsSettings();
    if (targetsSettings == nullptr) {
        ECS_LOG(ERROR) << "targetsSettings is nullptr";
        return false;
    }

    // Done before the targets are fetched, so that a failing getTargets does not hold up the
    // check; the result is handed on from both returns below.
    const bool deselected = checkSelection(*sdk, *ais);

    for (auto it = m_lostAlerts.begin(); it != m_lostAlerts.end();) {
        std::shared_ptr<ITarget> found;
        // The map's key is the MMSI, which is also the id of an ordinary AIS target. Once the
        // manager no longer finds that id, the alert is withdrawn and its entry erased, which
        // allows a new alert should the target come back.
        if (!ais->getTargetById(static_cast<uint64_t>(static_cast<int64_t>(it->first)), found)) {
            alerts->removeAlert(it->second);
            it = m_lostAlerts.erase(it);
        } else {
            ++it;
        }
    }

    std::vector<std::shared_ptr<ITarget>> targets;
    if (!ais->getTargets(targets)) {
        ECS_LOG(ERROR) << "failed to get targets";
        // The counts are left alone here, so the capacity alerts stay as the previous cycle set
        // them instead of being judged on an empty list.
        return deselected;
    }
    m_capacityAlerts->resetCounts();
    const bool atonAlert = targetsSettings->getSetting(TS::AIS_ATON_ALERT).toBool();
    const bool sartAlert = targetsSettings->getSetting(TS::AIS_SART_ALERT).toBool();
    const double alertDistance = targetsSettings->getSetting(TS::AIS_ATON_SART_ALERT_DISTANCE).toDouble();
    for (const auto& target : targets) {
        if (target == nullptr) {
            continue;
        }
        switch (TargetId::classify(target)) {
        case TargetId::Asm:
            // The constructor of TargetCapacityAlerts creates a processor for each of the three
            // kinds, so the pointer is not tested. A new kind needs an entry there before it is
            // counted here.
            ++m_capacityAlerts->processor(TargetCapacityAlerts::AsmObjects)->m_count;
            break;
        case TargetId::Synthetic:
            ++m_capacityAlerts->processor(TargetCapacityAlerts::SyntheticTargets)->m_count;
            break;
        case TargetId::Ais:
            ++m_capacityAlerts->processor(TargetCapacityAlerts::AisTargets)->m_count;
            break;
        case TargetId::Unknown:
            break;
        }
        raiseLostAlert(*target, *alerts, atonAlert, sartAlert, alertDistance);
    }
    m_capacityAlerts->process(alerts, targetsSettings);
    return deselected;
}

void Targets::raiseLostAlert(const ITarget& target, bam::IAlertsManager& alerts, bool atonAlert, bool sartAlert,
                             double alertDistance)
{
    bool lost = false;
    int kind = 0;
    int mmsi = 0;
    // The attributes are read only as long as the tests before them pass. An MMSI already in
    // m_lostAlerts ends the call, so an alert is raised once and not again in each cycle.
    if (!target.GetAttributeValueT<bool>(sdk_codes::TargetLost, lost) || !lost
        || !target.GetAttributeValueT<int>(sdk_codes::TargetAisKind, kind)
        || !target.GetAttributeValueT<int>(sdk_codes::TargetMmsi, mmsi) || m_lostAlerts.count(mmsi) != 0) {
        return;
    }
    const bool aton = kind == kKindAton || kind == kKindVirtualAton;
    if (!(aton && atonAlert) && !(kind == kKindSart && sartAlert)) {
        return;
    }
    double distance = 0.0;
    // The explicit test is needed because a comparison with NaN is false, which would let an
    // unknown distance pass as near. A target exactly at the alert distance still raises the
    // alert.
    if (!target.GetAttributeValueT<double>(sdk_codes::TargetDistance, distance) || std::isnan(distance)
        || distance > alertDistance) {
        return;
    }
    const std::string number = std::to_string(mmsi);
    std::shared_ptr<bam::IAlertKey> key = alerts.createAlertKey("", "Lost" + number, kLostAlertId);
    if (key == nullptr) {
        return;
    }
    const std::wstring description = (tr("Lost target") + QLatin1Char(' ') + QString::number(mmsi)).toStdWString();
    alerts.raiseAlert(key, bam::Warning, bam::CategoryB, L"Lost target", L"Lost target " + std::to_wstring(mmsi),
                      description);
    // Kept for processCycle, which needs the key to withdraw the alert, and for the duplicate test
    // above.
    m_lostAlerts[mmsi] = std::move(key);
}

// Asks the source of the selected target whether it still knows the id, and empties the selection
// if not. An unreadable id, an unknown type or a missing source counts as vanished too. It sends
// no signal, since the worker still holds m_mutex; a true answer makes asyncProcessTargets
// announce the change.
bool Targets::checkSelection(ISdkManager& sdk, IAisManager& ais)
{
    const std::shared_ptr<ITarget> selected = getSelectedTarget();
    if (selected == nullptr) {
        return false;
    }
    uint64_t id = 0;
    bool exists = false;
    if (selected->getId(id)) {
        std::shared_ptr<ITarget> found;
        switch (selected->getType()) {
        case kTypeAis:
            exists = ais.getTargetById(id, found);
            break;
        case kTypeArpa:
            if (const std::shared_ptr<IArpaManager> arpa = sdk.getArpaManager()) {
                exists = arpa->getTargetById(id, found);
            } else {
                ECS_LOG(ERROR) << "arpa_sdk is nullptr";
            }
            break;
        case kTypeUsw:
            if (IUswRadioStationHandlerClient* usw = m_app->uswRadioStationHandlerClient()) {
                exists = usw->getTarget(id, found);
            } else {
                ECS_LOG(ERROR) << "usw is nullptr";
            }
            break;
        default:
            break;
        }
    }
    if (exists) {
        return false;
    }
    // Locked only for the final comparison and not during the queries above, so that the GUI
    // thread is not held up by them.
    std::lock_guard<std::mutex> lock(m_selectionMutex);
    // The GUI thread may have chosen another target meanwhile; that one stays.
    if (m_selectedTarget != selected) {
        return false;
    }
    m_selectedTarget.reset();
    return true;
}

} // namespace velmora::ecs::vessel
