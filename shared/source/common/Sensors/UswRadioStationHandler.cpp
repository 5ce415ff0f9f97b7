/*
 * Keeps a table of vessels reported by a radio station, shows them on the chart layers, raises an
 * SOS alarm for those in distress and stores the table as JSON. A position report creates or moves
 * a record at once, while a distress call comes in two parts that are joined by mmsi before it
 * reaches the table. After a change the layers, the bearing and distance, the alarm, the distress
 * flag and the file are brought up to date from the record. A repeating tick drops old records
 * without distress. The mutex guards the table and the waiting first parts, and records are
 * destroyed outside it.
 */
#include "Sensors/UswRadioStationHandler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimerEvent>

#include <cmath>
#include <limits>

#include "Clients/IChartScenesClient.h"
#include "Sensors/UswTarget.h"
#include "Sensors/UswTargetInfo.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "Vessel/Targets.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/ISorrelTargetsLayer.h"
#include "sensors/SensorData.h"
#include "sensors/SensorRecords.h"
#include "utils/QueuedCall.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/WholeFile.h"

namespace {

using velmora::ecs::App;
namespace dt = velmora::sensors::datatype;
using CS = velmora::ecs::settings::ChartSettings;
namespace utils = velmora::ecs::utils;

constexpr int kSosAlertId = 3097;
// The largest 64-bit value marks a report without an mmsi; handlePqzlsInfo refuses it.
constexpr uint64_t kNoMmsi = std::numeric_limits<uint64_t>::max();
const QString kFileName = QStringLiteral("/uswTargets.json");

// Prefers the parent when it is the application object, and otherwise falls back on the global
// instance.
App* appOf(QObject* parent)
{
    auto* app = qobject_cast<App*>(parent);
    return app != nullptr ? app : App::GetInstance();
}

// The targets layer of the main scene, with the lookup's own lines for the GUI steps.
velmora::vlm_sdk::ISorrelTargetsLayer* mainLayer(App* app)
{
    // Each step of the lookup can be missing, for instance before the chart window exists. Callers
    // must take null as "nothing to draw on" and carry on.
    velmora::ecs::IChartScenesClient* gui = app->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"));
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return nullptr;
    }
    // The layer is found by its number, and the cast gives null if a layer of another class sits
    // there.
    return dynamic_cast<velmora::vlm_sdk::ISorrelTargetsLayer*>(sdkScene->getSceneLayer(14));
}

// A decimal number written as text; anything else reads as 0.
qulonglong textNumber(const QJsonValue& value)
{
    // "123" gives 123, while "12a" and a bare JSON number both give 0. saveJson therefore has to
    // write these fields as text.
    if (!value.isString()) {
        return 0;
    }
    bool ok = false;
    const qulonglong number = value.toString().toULongLong(&ok);
    return ok ? number : 0;
}

// Tells a missing key from an unusable value: the first gives the caller's default, the second
// 0.0.
double numberOr(const QJsonObject& object, const char* key, double absent)
{
    if (!object.contains(QLatin1String(key))) {
        return absent;
    }
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : 0.0;
}

} // namespace

// The timer runs from construction on, but until initialize has set the directory a tick cannot
// write a file.
UswRadioStationHandler::UswRadioStationHandler(QObject* parent)
    : QObject(parent)
    , m_app(appOf(parent))
{
    startTick();
    m_app->setUswRadioStationHandlerClient(this);
}

// The order matters: other modules lose access first, then the tick stops, and only then is the
// table emptied. A tick after that point would work on a dying object.
UswRadioStationHandler::~UswRadioStationHandler()
{
    m_app->setUswRadioStationHandlerClient(nullptr);
    m_tick.reset();
    std::vector<std::shared_ptr<UswTargetInfo>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_targets);
        m_pending.clear();
    }
    // The records leave the layers and withdraw their alarms here, outside the lock.
    dropped.clear();
}

// The timer belongs to the source that created it, so a new source needs a new timer. The source
// is not owned and has to outlive this object.
void UswRadioStationHandler::setTimeSource(velmora::ecs::utils::TimeSource* time)
{
    m_timeSource = time;
    startTick();
}

void UswRadioStationHandler::startTick()
{
    velmora::ecs::utils::TimeSource& source =
        m_timeSource != nullptr ? *m_timeSource : velmora::ecs::utils::TimeSource::system();
    // Replacing the pointer drops the timer of an earlier call, so only one tick is running.
    m_tick = source.createTimer();
    // The callback starts the timer again only after the ageing pass is done, so a slow pass
    // delays the next tick and passes do not pile up.
    m_tick->setTimeout([this] {
        ageTargets();
        m_tick->start(kAgeingTickMs);
    });
    m_tick->start(kAgeingTickMs);
}

// Whole seconds, rounded down: 1999 ms gives 1. Record times and the ageing pass both use this
// clock, so their difference is meaningful.
int64_t UswRadioStationHandler::nowSeconds() const
{
    const velmora::ecs::utils::TimeSource& source =
        m_timeSource != nullptr ? *m_timeSource : velmora::ecs::utils::TimeSource::system();
    return source.nowMs() / 1000;
}

QString UswRadioStationHandler::directory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_directory;
}

// Codes without a text give an empty string. processDistress asks only for codes 0 to 12.
QString UswRadioStationHandler::natureText(int code)
{
    switch (code) {
    case 0: return tr("Fire, explosion");
    case 1: return tr("Flood");
    case 2: return tr("Collision");
    case 3: return tr("Stranding");
    case 4: return tr("Roll, danger of overturning");
    case 5: return tr("Sinking");
    case 6: return tr("The ship is disabled and drifting");
    case 7: return tr("An unspecified disaster");
    case 8: return tr("The crew leaves the ship");
    case 9: return tr("Pirate/Armed attack");
    case 10: return tr("Person overboard");
    case 11: return QString();
    case 12: return tr("EPIRB transmission (EPIRB)");
    default: return QString();
    }
}

// Copies the pointers, not the records. Callers can loop without the lock, and the copy keeps each
// record alive even if the ageing pass removes it meanwhile.
std::vector<std::shared_ptr<UswTargetInfo>> UswRadioStationHandler::tableCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

// The directory must be set before readJson, which gives up on an empty one. The chart settings
// are applied and followed only after the stored table has been dealt with.
void UswRadioStationHandler::initialize()
{
    velmora::ecs::settings::Settings* settings = m_app->GetSettings();
    if (settings == nullptr) {
        ECS_LOG(ERROR) << "settings nullptr";
        return;
    }
    const QString dir = QString::fromStdString(settings->getAppPaths()[4]) + QStringLiteral("/usw_radiostation");
    QDir().mkpath(dir);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_directory = dir;
    }
    if (!readJson()) {
        ECS_LOG(ERROR) << "failed to load usw targets";
        return;
    }
    CS* chart = settings->chartSettings();
    if (chart == nullptr) {
        ECS_LOG(ERROR) << "chartSettings nullptr";
        return;
    }
    applyVectorSettings();
    // Naming this object as the context ends the connection when it is destroyed, so the lambda
    // cannot run on a dead handler. Other chart settings change often enough to be filtered out
    // here.
    connect(chart, &CS::settingChanged, this, [this](CS::E_ChartSettings key, const QVariant&) {
        if (key == CS::AIS_VELOCITY_VECTOR_OVER_GROUND || key == CS::AIS_VELOCITY_VECTOR_LENGTH
            || key == CS::AIS_VELOCITY_VECTOR_TIME_MARK_STEP) {
            applyVectorSettings();
        }
    });
}

// The three values go to the layer together, so a change of one sends all of them again. Without
// settings or a layer nothing happens.
void UswRadioStationHandler::applyVectorSettings() const
{
    velmora::ecs::settings::Settings* settings = m_app->GetSettings();
    CS* chart = settings != nullptr ? settings->chartSettings() : nullptr;
    if (chart == nullptr) {
        return;
    }
    const bool overGround = chart->getSetting(CS::AIS_VELOCITY_VECTOR_OVER_GROUND).toBool();
    const int length = chart->getSetting(CS::AIS_VELOCITY_VECTOR_LENGTH).toInt();
    const int step = chart->getSetting(CS::AIS_VELOCITY_VECTOR_TIME_MARK_STEP).toInt();
    if (velmora::vlm_sdk::ISorrelTargetsLayer* layer = mainLayer(m_app)) {
        layer->setVectorParameters(overGround, length, step);
    }
}

// Handles a plain position report. For a known vessel it changes position, course, speed and time,
// and keeps the distress code because the values are copied from the record first.
void UswRadioStationHandler::handlePqzlsInfo(const velmora::sensors::SensorDataEvent& event)
{
    const auto report = std::dynamic_pointer_cast<velmora::sensors::UswRadioTargetInfo>(event.data);
    if (report == nullptr) {
        return;
    }
    if (report->mmsi == kNoMmsi || std::isnan(report->lat) || std::isnan(report->cog) || std::isnan(report->sog)) {
        ECS_LOG(ERROR) << "; invalid target";
        return;
    }
    const QGeoCoordinate position(report->lat, report->lon);
    if (!position.isValid()) {
        return;
    }
    std::shared_ptr<UswTargetInfo> record;
    bool created = false;
    {
        // Search and insertion share one lock, so two reports for the same new mmsi cannot both
        // add a record.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_targets) {
            if (entry->mmsi() == report->mmsi) {
                record = entry;
                break;
            }
        }
        if (record == nullptr) {
            UswTargetInfo::Values values;
            values.position = position;
            values.cog = report->cog;
            values.sog = report->sog;
            values.time = nowSeconds();
            record = std::make_shared<UswTargetInfo>(m_app, report->mmsi, values);
            m_targets.push_back(record);
            created = true;
        }
    }
    if (!created) {
        UswTargetInfo::Values values = record->values();
        values.position = position;
        values.cog = report->cog;
        values.sog = report->sog;
        values.time = nowSeconds();
        record->setValues(values);
    }
    // The layers come first so that the target shows even if the distance cannot be worked out.
    updateTargetOnLayers(*record);
    calcBearingAndDistance(*record);
    // processDistress withdraws and raises the alarm anew on each call. Calling it for each
    // position report would start the alarm again whenever a vessel in distress moved.
    if (created) {
        processDistress(*record);
    }
}

void UswRadioStationHandler::addDistressInfo(const velmora::sensors::SensorDataEvent& event)
{
    switch (event.dataType) {
    case dt::DistressInfo:
        handleDistressInfo(std::dynamic_pointer_cast<velmora::sensors::DistressInfo>(event.data));
        break;
    case dt::DistressAdditionalInfo:
        handleDistressAdditionalInfo(std::dynamic_pointer_cast<velmora::sensors::DistressAdditionalInfo>(event.data));
        break;
    default:
        ECS_LOG(ERROR) << "; Unknow info type";
        break;
    }
}

void UswRadioStationHandler::handleDistressInfo(const std::shared_ptr<velmora::sensors::DistressInfo>& info)
{
    // Only a call that announces a second part is kept. Nothing shows on the chart yet, because
    // the position is still coarse.
    if (info == nullptr || info->formatSpecifier != "12" || !info->expansion) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated call from the same vessel replaces the waiting one, so the second part joins the
    // newest.
    m_pending[info->mmsi] = info;
}

// Completes a distress call with the fine part of its position. Without a waiting first part it
// does nothing, since degrees, whole minutes, quadrant and nature are all in that part.
void UswRadioStationHandler::handleDistressAdditionalInfo(
    const std::shared_ptr<velmora::sensors::DistressAdditionalInfo>& info)
{
    if (info == nullptr) {
        return;
    }
    std::shared_ptr<velmora::sensors::DistressInfo> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pending.find(info->mmsi);
        if (it == m_pending.end()) {
            return;
        }
        pending = it->second;
        // Taken out before the position is checked, so each first part is used once, even when the
        // result turns out invalid.
        m_pending.erase(it);
    }
    // Minutes are turned into degrees: the extension counts ten-thousandths of a minute, and 100 /
    // 6000 is 1 / 60. With 59 degrees, 30 minutes and an extension of 5000, the result is 30.5 /
    // 60 + 59 = 59.5083.
    double lat = (info->latExt / 10000.0 + pending->latMin) * 100.0 / 6000.0 + pending->latDeg;
    double lon = (pending->lonMin + info->lonExt / 10000.0) * 100.0 / 6000.0 + pending->lonDeg;
    // The parts carry no sign, so the quadrant supplies it. Quadrant 0 leaves both positive, 1
    // makes the longitude negative, 2 the latitude, and 3 both.
    switch (pending->quadrant) {
    case 1:
        lon = -lon;
        break;
    case 2:
        lat = -lat;
        break;
    case 3:
        lat = -lat;
        lon = -lon;
        break;
    default:
        break;
    }
    const QGeoCoordinate position(lat, lon);
    if (!position.isValid()) {
        return;
    }
    std::shared_ptr<UswTargetInfo> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_targets) {
            if (entry->mmsi() == pending->mmsi) {
                record = entry;
                break;
            }
        }
        // A vessel first heard of through a distress call gets no course or speed here; those come
        // with a later position report. A known vessel keeps the ones it has.
        if (record == nullptr) {
            UswTargetInfo::Values values;
            values.position = position;
            values.distressCode = pending->nature;
            values.time = nowSeconds();
            record = std::make_shared<UswTargetInfo>(m_app, pending->mmsi, values);
            m_targets.push_back(record);
        } else {
            UswTargetInfo::Values values = record->values();
            values.position = position;
            values.distressCode = pending->nature;
            values.time = nowSeconds();
            record->setValues(values);
        }
    }
    // The lock is released by now, which these calls need: counting distress targets and saving
    // both copy the table and would lock the mutex a second time.
    updateTargetOnLayers(*record);
    calcBearingAndDistance(*record);
    processDistress(*record);
    calcHasDistressTarget();
    saveJson();
}

// Brings the alarm in line with the record's distress code, so the code has to be stored before
// the call. The record keeps the alert key, which is the only handle for withdrawing the alarm
// later.
void UswRadioStationHandler::processDistress(UswTargetInfo& info) const
{
    const std::shared_ptr<velmora::bam::IAlertsManager> alerts = m_app->getAlertsManager();
    if (alerts == nullptr) {
        ECS_LOG(ERROR) << "alert manager is nullptr";
        return;
    }
    const int code = info.values().distressCode;
    const std::string mmsi = std::to_string(info.mmsi());
    // No distress: the key is taken out of the record and its alert removed. A record that never
    // had an alarm gives a null key and nothing is done.
    if (code == -1) {
        if (const std::shared_ptr<velmora::bam::IAlertKey> old = info.exchangeAlertKey(nullptr)) {
            alerts->removeAlert(old);
        }
        return;
    }
    // The previous alarm goes first, so a changed nature replaces it and a vessel does not have
    // two alarms.
    if (const std::shared_ptr<velmora::bam::IAlertKey> old = info.alertKey()) {
        alerts->removeAlert(old);
    }
    std::shared_ptr<velmora::bam::IAlertKey> key = alerts->createAlertKey("", "USW" + mmsi, kSosAlertId);
    info.exchangeAlertKey(key);
    const QString vessel = QStringLiteral("Vessel");
    const QString shortText = QStringLiteral("%1 %2 SOS").arg(vessel, QString::fromStdString(mmsi));
    // For mmsi 123456789 and code 5 the short text is "Vessel 123456789 SOS" and the long one
    // "Vessel 123456789 Sinking". The unsigned cast sends other negative codes, like those above
    // 12, to the short text.
    const QString text = static_cast<unsigned>(code) < 13u
        ? QStringLiteral("%1 %2 %3").arg(vessel, QString::fromStdString(mmsi), natureText(code))
        : shortText;
    alerts->raiseAlert(key, velmora::bam::Alarm, velmora::bam::CategoryB, shortText.toStdWString(),
                       text.toStdWString(), text.toStdWString());
}

// Sends the full state each time, so the same call serves new and changed targets. The values are
// copied once, which gives both layers the same picture.
void UswRadioStationHandler::updateTargetOnLayers(const UswTargetInfo& info) const
{
    const UswTargetInfo::Values values = info.values();
    velmora::vlm_sdk::SorrelTarget target;
    target.mmsi = info.mmsi();
    target.position = values.position;
    target.distress = values.distressCode;
    target.cog = values.cog;
    target.sog = values.sog;
    // A scene that is not open has no layer and is skipped; the other one is still updated.
    for (const char* scene : {"main", "overview"}) {
        if (velmora::vlm_sdk::ISorrelTargetsLayer* layer = UswTargetInfo::getLayer(m_app, QString::fromLatin1(scene))) {
            layer->updateTarget(target);
        }
    }
}

// Measures from the own ship to the target. The result is a snapshot stored in the record: the
// ageing tick does not refresh it when the own ship moves.
void UswRadioStationHandler::calcBearingAndDistance(UswTargetInfo& info) const
{
    velmora::ecs::vessel::OwnShip* ownShip = m_app->GetOwnShip();
    const std::shared_ptr<ISdkManager> sdk = m_app->getSDKManager();
    if (ownShip == nullptr || sdk == nullptr) {
        return;
    }
    const QGeoCoordinate own = ownShip->position();
    UswTargetInfo::Values values = info.values();
    double distance = 0.0;
    double azimuth = 0.0;
    double reverse = 0.0;
    // If the calculation fails, the earlier bearing and distance stay in the record.
    if (!sdk->inverseGeodesicA(own.latitude(), own.longitude(), values.position.latitude(),
                               values.position.longitude(), distance, azimuth, reverse)) {
        return;
    }
    values.bearing = azimuth;
    values.distance = distance;
    info.setValues(values);
}

void UswRadioStationHandler::calcHasDistressTarget()
{
    // The flag and its signal belong to the GUI thread, where the banner binds to them; a distress
    // report on the dispatcher's thread has the table counted again there, when its turn comes,
    // so that a later count on the GUI thread is never overwritten by an older one.
    if (QThread::currentThread() != thread()) {
        velmora::ecs::utils::QueuedCall::post(this, [this] { calcHasDistressTarget(); });
        return;
    }
    bool distress = false;
    // One record with a code other than -1 is enough. Working on a copy keeps the signal below
    // outside the lock, so a listener may ask for targets.
    for (const auto& record : tableCopy()) {
        distress = distress || record->values().distressCode != -1;
    }
    setHasDistressTarget(distress);
}

void UswRadioStationHandler::setHasDistressTarget(bool hasDistressTarget)
{
    // Ageing counts again on each tick, so without this test listeners would be signalled although
    // nothing had changed.
    if (hasDistressTarget == m_hasDistressTarget) {
        return;
    }
    m_hasDistressTarget = hasDistressTarget;
    emit hasDistressTargetChanged(hasDistressTarget);
}

// The returned target wraps the shared record and follows its later changes. When the id is
// unknown, out is left untouched.
bool UswRadioStationHandler::getTarget(uint64_t id, std::shared_ptr<ITarget>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& record : m_targets) {
        if (record->mmsi() == id) {
            out = std::make_shared<UswTarget>(record);
            return true;
        }
    }
    return false;
}

// Adds to the list without clearing it, so a caller can gather targets from several providers in
// one vector.
void UswRadioStationHandler::getAllTargets(std::vector<std::shared_ptr<ITarget>>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& record : m_targets) {
        out.push_back(std::make_shared<UswTarget>(record));
    }
}

void UswRadioStationHandler::setTargetSelection(std::shared_ptr<ITarget> target, bool selected)
{
    velmora::vlm_sdk::ISorrelTargetsLayer* layer = mainLayer(m_app);
    if (layer == nullptr) {
        return;
    }
    uint64_t id = 0;
    // Anything that is not a valid selection, including a target that cannot give its id, clears
    // the selection, for which the layer takes 0.
    if (selected && target != nullptr && target->getId(id)) {
        layer->setSelectedTarget(id);
    } else {
        layer->setSelectedTarget(0);
    }
}

void UswRadioStationHandler::centerOnFirstDistressTarget()
{
    velmora::ecs::IChartScenesClient* gui = m_app->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    ISDKScene* sdkScene = gui->mainSdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    // Copied so that the scene is not called under the lock. New records are added at the end,
    // which makes the front one the longest held.
    const std::vector<std::shared_ptr<UswTargetInfo>> table = tableCopy();
    if (table.empty()) {
        return;
    }
    const QGeoCoordinate first = table.front()->values().position;
    sdkScene->setSceneCenter(QGeoCoordinate(first.latitude(), first.longitude()));
}

// Acts only if the selected target comes from this table; a target of another kind fails the cast.
// The new code is stored before the layers and the alarm are updated, as both read it from the
// record.
void UswRadioStationHandler::stopSelectedTargetDistress()
{
    velmora::ecs::vessel::Targets* targets = m_app->GetTargets();
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets is nullptr";
        return;
    }
    const auto target = std::dynamic_pointer_cast<UswTarget>(targets->getSelectedTarget());
    if (target == nullptr) {
        return;
    }
    if (const std::shared_ptr<UswTargetInfo> record = target->info()) {
        UswTargetInfo::Values values = record->values();
        values.distressCode = -1;
        // Records in distress do not age, so their time may be long past. Setting it now lets the
        // vessel stay for the full ageing period after the distress ends.
        values.time = nowSeconds();
        record->setValues(values);
        updateTargetOnLayers(*record);
        calcBearingAndDistance(*record);
        processDistress(*record);
    }
    saveJson();
    calcHasDistressTarget();
}

QVariantMap UswRadioStationHandler::getSelectedTargetData()
{
    velmora::ecs::vessel::Targets* targets = m_app->GetTargets();
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets is nullptr";
        return {};
    }
    const auto target = std::dynamic_pointer_cast<UswTarget>(targets->getSelectedTarget());
    const std::shared_ptr<UswTargetInfo> record = target != nullptr ? target->info() : nullptr;
    // An empty map tells the GUI that there is nothing to show, whether the selection is empty or
    // of another kind.
    if (record == nullptr) {
        return {};
    }
    QVariantMap map = targetInfoToMap(record);
    const UswTargetInfo::Values values = record->values();
    // Added only here, because the shared map leaves out the two values that depend on the own
    // ship's position.
    map.insert(QStringLiteral("brg"), values.bearing);
    map.insert(QStringLiteral("dist"), values.distance);
    return map;
}

QVariantMap UswRadioStationHandler::targetInfoToMap(const std::shared_ptr<UswTargetInfo>& info) const
{
    if (info == nullptr) {
        return {};
    }
    const UswTargetInfo::Values values = info->values();
    // The mmsi and time go out as 64-bit numbers here, unlike in the file, where they are text.
    return QVariantMap{
        {QStringLiteral("mmsi"), QVariant::fromValue<qulonglong>(info->mmsi())},
        {QStringLiteral("cog"), values.cog},
        {QStringLiteral("sog"), values.sog},
        {QStringLiteral("distCode"), static_cast<int>(values.distressCode)},
        {QStringLiteral("time"), QVariant::fromValue<qulonglong>(static_cast<qulonglong>(values.time))},
        {QStringLiteral("lat"), values.position.latitude()},
        {QStringLiteral("lon"), values.position.longitude()},
    };
}

void UswRadioStationHandler::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event)
    ageTargets();
}

// Removes vessels that have not been reported for longer than the limit, except those in distress,
// which stay until the distress is stopped. The flag and the file are refreshed on each tick, even
// when no record was removed.
void UswRadioStationHandler::ageTargets()
{
    const int64_t now = nowSeconds();
    std::vector<std::shared_ptr<UswTargetInfo>> aged;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_targets.begin(); it != m_targets.end();) {
            const UswTargetInfo::Values values = (*it)->values();
            // Taken as unsigned, a time in the future counts as old.
            if (values.distressCode == -1 && static_cast<uint64_t>(now - values.time) > kAgeOutSeconds) {
                // The copy goes into the list before the erase. Otherwise the erase could destroy
                // the last reference, and with it the record, while the mutex is held.
                aged.push_back(*it);
                it = m_targets.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The aged records leave the layers here, outside the lock, unless a target still holds one.
    aged.clear();
    calcHasDistressTarget();
    saveJson();
}

// Replaces the table with the stored one. True means that the handler can go on, which includes a
// damaged file that leaves the table empty; false makes initialize stop.
bool UswRadioStationHandler::readJson()
{
    const QString dir = directory();
    if (dir.isEmpty()) {
        return false;
    }
    const QString path = dir + kFileName;
    QByteArray bytes;
    QString readError;
    const utils::WholeFile::ReadResult read = utils::WholeFile::read(path, bytes, readError);
    if (read == utils::WholeFile::ReadResult::Missing) {
        return false;
    }
    if (read == utils::WholeFile::ReadResult::NotRegular || read == utils::WholeFile::ReadResult::TooLarge) {
        // Never followed nor read: kept aside for whoever wants to know, and a fresh table
        // is written by the next save.
        QString badPath;
        QString moveError;
        const bool moved = utils::WholeFile::moveAside(path, badPath, moveError);
        ECS_LOG(ERROR) << "cannot read " << path.toStdString() << ": " << readError.toStdString()
                       << (moved ? "; moved aside as " + badPath.toStdString() : "; " + moveError.toStdString());
        return moved;
    }
    if (read != utils::WholeFile::ReadResult::Read) {
        ECS_LOG(ERROR) << "cannot read " << path.toStdString() << ": " << readError.toStdString();
        return false;
    }
    std::vector<std::shared_ptr<UswTargetInfo>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_targets);
    }
    // The old records go before new ones are built, so that an old one leaving the layers cannot
    // take away a new target with the same mmsi.
    dropped.clear();
    const int nul = bytes.indexOf('\0');
    // Text after a zero byte is ignored, so padding at the end of the file does not spoil the
    // parse.
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    QJsonParseError error{};
    // Reading as Latin-1 accepts any byte, and the conversion then gives the parser valid UTF-8:
    // byte E9 becomes C3 A9.
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromLatin1(bytes).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        ECS_LOG(ERROR) << "cannot parse " << path.toStdString() << ": " << error.errorString().toStdString();
        // Kept for whoever wants to know what was lost; the next save writes a fresh table.
        QFile::remove(path + QStringLiteral(".bad"));
        QFile::rename(path, path + QStringLiteral(".bad"));
        return true;
    }
    std::vector<std::shared_ptr<UswTargetInfo>> loaded;
    for (const QJsonValue& element : document.array()) {
        const QJsonObject object = element.toObject();
        // An entry without identity or position cannot be placed on the chart and is skipped; the
        // rest of the array still loads. An element that is not an object turns into an empty one
        // and is skipped too.
        if (!object.contains(QStringLiteral("mmsi")) || !object.contains(QStringLiteral("lat"))
            || !object.contains(QStringLiteral("lon"))) {
            continue;
        }
        UswTargetInfo::Values values;
        values.position = QGeoCoordinate(numberOr(object, "lat", 0.0), numberOr(object, "lon", 0.0));
        values.cog = numberOr(object, "cog", std::numeric_limits<double>::quiet_NaN());
        values.sog = numberOr(object, "sog", std::numeric_limits<double>::quiet_NaN());
        // A missing or unreadable time becomes 0, which the ageing pass sees as very old.
        values.time = object.contains(QStringLiteral("time"))
            ? static_cast<int64_t>(textNumber(object.value(QStringLiteral("time"))))
            : 0;
        if (object.contains(QStringLiteral("distCode"))) {
            const QJsonValue code = object.value(QStringLiteral("distCode"));
            values.distressCode = code.isDouble() ? code.toInt() : 0;
        }
        const uint64_t mmsi = textNumber(object.value(QStringLiteral("mmsi")));
        auto record = std::make_shared<UswTargetInfo>(m_app, mmsi, values);
        // Done before the table is locked again, as these steps call the layers and the alert
        // manager. A vessel stored in distress raises its alarm again at this point.
        updateTargetOnLayers(*record);
        calcBearingAndDistance(*record);
        processDistress(*record);
        loaded.push_back(std::move(record));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Appended and not assigned, so records that reports added during the load are kept.
    m_targets.insert(m_targets.end(), loaded.begin(), loaded.end());
    return true;
}

// Writes the whole table each time, from a copy, so the file work does not hold up incoming
// reports. The result tells whether the file was written; failures are also logged.
bool UswRadioStationHandler::saveJson()
{
    const QString dir = directory();
    // Before initialize there is no directory: a save then would write to the root.
    if (dir.isEmpty()) {
        return false;
    }
    QJsonArray array;
    for (const auto& record : tableCopy()) {
        const UswTargetInfo::Values values = record->values();
        QJsonObject object;
        // JSON has no NaN, so an unknown course or speed is written as null.
        object.insert(QStringLiteral("cog"), std::isnan(values.cog) ? QJsonValue() : QJsonValue(values.cog));
        object.insert(QStringLiteral("distCode"), static_cast<int>(values.distressCode));
        object.insert(QStringLiteral("lat"), values.position.latitude());
        object.insert(QStringLiteral("lon"), values.position.longitude());
        // Text, because textNumber accepts nothing else when the file is read back.
        object.insert(QStringLiteral("mmsi"), QString::number(record->mmsi()));
        object.insert(QStringLiteral("sog"), std::isnan(values.sog) ? QJsonValue() : QJsonValue(values.sog));
        object.insert(QStringLiteral("time"), QString::number(static_cast<qulonglong>(values.time)));
        array.append(object);
    }
    const QString path = dir + kFileName;
    QString error;
    QString movedAside;
    const bool written = utils::WholeFile::write(path, QJsonDocument(array).toJson(QJsonDocument::Indented), error,
                                                 &movedAside) == utils::WholeFile::WriteResult::Written;
    // The write can succeed and still have moved something out of the way, so this is logged apart
    // from the result.
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    if (!written) {
        ECS_LOG(ERROR) << "cannot save " << path.toStdString() << ": " << error.toStdString();
    }
    return written;
}
