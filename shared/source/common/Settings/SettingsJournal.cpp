/*
 * Writes the settings in force into the logbook: once after start-up, once a day just after
 * midnight, and a while after a relevant setting changes. Every path ends in writeRecord, which
 * has getCurrentSettings gather the values afresh from the settings classes, the sensors, the
 * voyage and the chart scene, then hands the record to the logbook. Change signals therefore carry
 * no data into the record; they only start the change timer. The radar overlay state and the last
 * transducer offset are the exceptions, kept in members so that a signal which alters neither
 * starts nothing. Nothing runs until start() is called, and changes are followed only from the
 * start-up step on.
 */
#include "Settings/SettingsJournal.h"

#include "components/UKC/UKCManager.h"

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "Clients/IRadarSensorSettingsClient.h"
#include "Clients/ISensorsListClient.h"
#include "Clients/IVoyageProcessorClient.h"
#include "Clients/IChartScenesClient.h"
#include "Clients/IScreenMessagesClient.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::settings {

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
constexpr int kDailyRecordSecondsAfterMidnight = 3;
// A daily interval outside this span means the zone skipped or repeated the target time.
constexpr qint64 kLongestDayMs = kMsPerDay + 2LL * 60 * 60 * 1000;

// The radar settings keys that make up the overlay state.
constexpr int kRadarOverlayOn = 1002;
// A saved value of -1 under this key means that no radar is selected; 0 is an ordinary index.
constexpr int kRadarCurrentId = 1006;
// The radar settings model's own announcements, not one radar's.
constexpr int kAllRadars = -1;

// Relative comparison of doubles, exact at zero.
bool sameDouble(double a, double b)
{
    // The difference may be at most 1e-12 of the smaller magnitude: 10 and 10.000000000001 count
    // as equal, since about 1 <= 10, while 10 and 10.001 do not. With a zero on either side the
    // right-hand side is 0, so only an exact match passes. NaN equals nothing, itself included.
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

// A finite number within the range of T, truncated toward zero; empty otherwise.
template <class T>
std::optional<T> truncated(double value)
{
    // NaN has to be turned away first: both range comparisons below are false for it, so it would
    // reach the cast, which is undefined for such a value.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    // The check follows the truncation, so for int32_t 2147483647.9 is still accepted as
    // 2147483647, while 2147483648.0 gives an empty result. Casting a value outside the range
    // would be undefined.
    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<double>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(whole);
}

std::string toUtf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// A parameter set without the "ze" entry counts as offset 0, so callers need not check for the
// key.
double transducerOffset(const QVariantMap& parameters)
{
    return parameters.value(QStringLiteral("ze"), 0).toDouble();
}

} // namespace

SettingsJournal::SettingsJournal(Settings& settings, utils::TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_time(time)
    , m_startUpTimer(time.createTimer())
    , m_changeTimer(time.createTimer())
    , m_dailyTimer(time.createTimer())
{
    m_startUpTimer->setTimeout([this]() { onStartUpTimeout(); });
    // The handler stops its own timer, so a group of changes yields one record and the next record
    // needs a new change. The stop comes after the write and happens whether or not the write
    // succeeded; a failed record is not tried again.
    m_changeTimer->setTimeout([this]() {
        onSettingsChanged();
        m_changeTimer->stop();
    });
    m_dailyTimer->setTimeout([this]() { onDailyTimeout(); });
}

SettingsJournal::~SettingsJournal() = default;

// Call once the settings and the application's clients can be read. Changes made before the
// start-up timeout start no record of their own; the first planned record simply contains their
// result.
void SettingsJournal::start()
{
    m_startUpTimer->start(kStartUpDelayMs);
    startDailyTimer();
}

// True from a relevant change until its record has been dealt with, which lets a caller see that
// the journal still owes a record.
bool SettingsJournal::changeRecordPending() const
{
    return m_changeTimer->isActive();
}

// The target is on the next calendar day, even when today's 00:00:03 is still ahead: at 23:59:00
// the result is 63,000 ms, at 00:00:01 it is 86,402,000 ms on an ordinary day. A timer that fires
// late, say at 00:00:10, gets 86,393,000 ms, so the delay does not add up from day to day.
qint64 SettingsJournal::msecsToNextDailyRecord(const QDateTime& now)
{
    // Counted on the calendar rather than as a fixed day, so that a day of 23 or 25 hours
    // (a daylight-saving change) still ends at 00:00:03.
    const QDate day = now.date().addDays(1);
    const QTime at(0, 0, kDailyRecordSecondsAfterMidnight);
    QDateTime target;
    // The target must be in the same time spec as `now`, or the interval would be off by the
    // difference between the zones. A named zone and a fixed offset are not contained in the spec
    // value alone, so these two cases pass them on explicitly.
    switch (now.timeSpec()) {
    case Qt::TimeZone:
        target = QDateTime(day, at, now.timeZone());
        break;
    case Qt::OffsetFromUTC:
        target = QDateTime(day, at, Qt::OffsetFromUTC, now.offsetFromUtc());
        break;
    default:
        target = QDateTime(day, at, now.timeSpec());
        break;
    }
    // A target that does not exist in the zone becomes -1, which fails the range check below and
    // leads to the plain arithmetic.
    const qint64 interval = target.isValid() ? now.msecsTo(target) : -1;
    if (interval > 0 && interval <= kLongestDayMs) {
        return interval;
    }
    // Fallback on a fixed 24-hour day: at 18:00 it gives 86,400,000 + 3,000 - 64,800,000 =
    // 21,603,000 ms, or 6 hours and 3 seconds. An invalid time counts as midnight. The result is
    // positive for any time of day, the smallest being 3,001 ms.
    const QTime time = now.time();
    const qint64 sinceMidnight = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return kMsPerDay + kDailyRecordSecondsAfterMidnight * 1000 - sinceMidnight;
}

void SettingsJournal::startDailyTimer()
{
    // The cast loses nothing: the longest interval accepted is 26 hours, 93,600,000 ms, well
    // within an int.
    m_dailyTimer->start(static_cast<int>(msecsToNextDailyRecord(m_time.now())));
}

void SettingsJournal::onStartUpTimeout()
{
    // The radar image as the radar settings model has it now; without the model it counts as
    // off. From here on the model's saved settings keep it.
    App* app = App::GetInstance();
    if (IRadarSensorSettingsClient* radar = app != nullptr ? app->radarSensorSettingsClient() : nullptr) {
        setRadarState(radar->isRadarLayerOn(), radar->currentRadarIndex() != -1);
    }
    // The order matters. The record reads the radar state set above, and writing it stores the
    // transducer offset that later echo sounder signals are compared with; only then are changes
    // followed.
    onPlannedSettingsLogging();
    createConnectionsOnSettingsChange();
}

void SettingsJournal::onDailyTimeout()
{
    onPlannedSettingsLogging();
    // Computed afresh each day, so a change of the clock or the zone is absorbed.
    m_dailyTimer->stop();
    startDailyTimer();
}

// Only schedules. The values are read when the timer fires, so further changes made during the
// delay end up in the same record.
void SettingsJournal::restartChangeTimer()
{
    m_changeTimer->start(kChangeDelayMs);
}

// Keeps the two halves apart as well as their combination, because later signals report one half
// at a time. Starts no timer: this is the starting state, not a change.
void SettingsJournal::setRadarState(bool layerOn, bool radarSelected)
{
    m_radarLayerOn = layerOn;
    m_radarSelected = radarSelected;
    m_radarOverlayShown = layerOn && radarSelected;
}

void SettingsJournal::onRadarSettingSaved(int radarId, int radarEn, const QVariant& value)
{
    // Followed from the start-up step on, as the other settings are; the step samples the state.
    if (!m_connected || radarId != kAllRadars) {
        return;
    }
    if (radarEn == kRadarOverlayOn) {
        m_radarLayerOn = value.isNull() ? false : value.toBool();
    } else if (radarEn == kRadarCurrentId) {
        // Null is tested separately because it would convert to 0, which differs from -1 and would
        // count as a selected radar.
        m_radarSelected = value.isNull() ? false : value.toInt() != -1;
    } else {
        return;
    }
    const bool shown = m_radarLayerOn && m_radarSelected;
    // Only a flip of the combined state is worth a record. With the layer on, going from radar -1
    // to 0 turns false into true and starts the timer; going from 0 to 1 does not, nor does any
    // selection while the layer is off.
    if (shown != m_radarOverlayShown) {
        m_radarOverlayShown = shown;
        restartChangeTimer();
    }
}

void SettingsJournal::onEchoSettingChanged(EchoSettings::E_EchoSettings key, const QVariant& value)
{
    if (key != EchoSettings::ECHOSOUNDERS_PARAMS) {
        return;
    }
    const QVariantMap records = value.toMap();
    if (records.isEmpty()) {
        return;
    }
    // Compared for the echo sounder whose offset the record carries: the current one.
    const QString current = m_settings.echoSettings()->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString();
    const auto it = records.constFind(current);
    // A current echo sounder without an entry of its own is compared by the default parameters.
    const double offset = transducerOffset(it != records.constEnd() ? it->toMap() : EchoSettings::defaultParameters());
    // The offset is remembered at once, so a repeated signal with the same value, or a change to
    // another parameter or another echo sounder, does not start the timer again.
    if (!sameDouble(offset, m_lastTransducerOffset)) {
        m_lastTransducerOffset = offset;
        restartChangeTimer();
    }
}

void SettingsJournal::createConnectionsOnSettingsChange()
{
    // A second pass would connect every signal twice. The flag also opens onRadarSettingSaved,
    // which ignores announcements until it is set.
    if (m_connected) {
        return;
    }
    m_connected = true;

    // Each settings object may be absent, in which case its group is not followed. With `this` as
    // the context object, Qt drops the connections when the journal is destroyed. The handlers
    // ignore the new value, since the record reads it again later.
    if (EcsSettings* ecs = m_settings.ecsSettings()) {
        connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant&) {
            if (key == EcsSettings::SYSTEM_DISPLAY_PALETTE || key == EcsSettings::SYSTEM_SOUND ||
                key == EcsSettings::CHART_ORIENTATION || key == EcsSettings::MOTION_MODE) {
                restartChangeTimer();
            }
        });
    }
    if (ChartSettings* chart = m_settings.chartSettings()) {
        connect(chart, &ChartSettings::settingChanged, this,
                [this](ChartSettings::E_ChartSettings key, const QVariant&) {
                    if (key == ChartSettings::SAFETY_CONTOUR || key == ChartSettings::SAFETY_DEPTH ||
                        key == ChartSettings::SCAMIN || key == ChartSettings::CHART_OBJECTS_CURRENT_PRESET ||
                        key == ChartSettings::CHART_OBJECTS_VIEW_TYPE) {
                        restartChangeTimer();
                    }
                });
    }
    if (VesselSettings* vessel = m_settings.vesselSettings()) {
        connect(vessel, &VesselSettings::settingChanged, this,
                [this](VesselSettings::E_VesselSettings key, const QVariant&) {
                    switch (key) {
                    case VesselSettings::VESSEL_CCRP_A:
                    case VesselSettings::VESSEL_CCRP_B:
                    case VesselSettings::VESSEL_CCRP_C:
                    case VesselSettings::VESSEL_CCRP_D:
                    case VesselSettings::VESSEL_HEIGHT_MAX:
                    case VesselSettings::VESSEL_DRAUGHT_CURRENT:
                    case VesselSettings::VESSEL_CLEARENCE:
                    case VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE:
                        restartChangeTimer();
                        break;
                    default:
                        break;
                    }
                });
    }
    if (GroundingCheckSettings* groundingCheck = m_settings.groundingCheckSettings()) {
        connect(groundingCheck, &GroundingCheckSettings::settingChanged, this,
                [this](GroundingCheckSettings::E_GroundingCheckSettings key, const QVariant&) {
                    if (key == GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT ||
                        key == GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE) {
                        restartChangeTimer();
                    }
                });
    }
    if (TargetsSettings* targets = m_settings.targetsSettings()) {
        connect(targets, &TargetsSettings::settingChanged, this,
                [this](TargetsSettings::E_TargetsSettings key, const QVariant&) {
                    if (key == TargetsSettings::AIS_SHOW || key == TargetsSettings::AIS_AUTOACTIVATION_RADIUS) {
                        restartChangeTimer();
                    }
                });
    }
    if (EchoSettings* echo = m_settings.echoSettings()) {
        // Connected to a method rather than a key filter because this signal's value has to be
        // inspected: one key holds the parameters of all echo sounders.
        connect(echo, &EchoSettings::settingChanged, this, &SettingsJournal::onEchoSettingChanged);
    }
    // The sensor list model's sensorParametersChanged (to restartChangeTimer) and the radar
    // settings model's settingSaved (to onRadarSettingSaved) are connected by the GUI root, which
    // owns those models.
}

void SettingsJournal::onPlannedSettingsLogging()
{
    writeRecord<LogRecordSettingsActual>(&ILogBook::insertSettingsActualRecord);
}

void SettingsJournal::onSettingsChanged()
{
    writeRecord<LogRecordSettingsChanged>(&ILogBook::insertSettingsChangedRecord);
}

// Shared by both kinds of record: the type selects the record class and the member pointer the
// logbook method that stores it. Record must convert to LogRecordSettings, through which the
// common fields are filled. Without a logbook nothing is written and no failure is reported.
template <class Record>
void SettingsJournal::writeRecord(bool (ILogBook::*insert)(const Record*))
{
    const std::shared_ptr<ILogBook> logBook = App::GetInstance()->getLogBook();
    if (!logBook) {
        return;
    }
    // The logbook copies the record; it dies with this frame.
    Record record;
    getCurrentSettings(&record);
    const QDateTime now = m_time.now();
    record.time = static_cast<uint64_t>(now.toMSecsSinceEpoch());
    // Minutes from UTC by the zone's standard time, daylight saving left out: a zone at UTC+1
    // gives 3600 / 60 = 60 in summer too, and UTC+5:30 gives 330. The time above is UTC-based and
    // needs no correction by it.
    record.timeZoneOffset = now.timeZone().standardTimeOffset(now) / 60;
    record.id = 0;

    bool written = false;
    // A standard exception from the logbook is treated like a refused record: `written` stays
    // false and the failure path below runs, instead of the exception escaping into the timer
    // callback.
    try {
        written = (logBook.get()->*insert)(&record);
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "logbook failed: " << error.what();
    }
    if (written) {
        ECS_LOG(INFO) << "Actual settings writed";
        // A success re-arms the message, so a later outage is shown to the navigator again.
        m_failureShown = false;
        return;
    }
    // The record is lost: its time in the log tells a maintainer which one, and the navigator
    // learns once that the logbook no longer records the settings, not at every change.
    ECS_LOG(ERROR) << "Cannot write actual settings" << " (the record of "
                   << now.toUTC().toString(Qt::ISODateWithMs).toStdString() << " is lost)";
    if (m_failureShown) {
        return;
    }
    IScreenMessagesClient* gui = App::GetInstance()->screenMessagesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        // The flag stays unset here, so the next failed record tries to show the message again.
        return;
    }
    gui->addMessage(tr("The logbook cannot record the settings: changes are not journaled"));
    m_failureShown = true;
}

// Fills what can be had: when a source is absent, its fields keep the values the record was
// constructed with, and the rest is still gathered. Besides filling the record it updates
// m_lastTransducerOffset.
void SettingsJournal::getCurrentSettings(LogRecordSettings* record)
{
    if (record == nullptr) {
        return;
    }
    App* app = App::GetInstance();

    if (VesselSettings* vessel = m_settings.vesselSettings()) {
        record->currentDraught = vessel->getSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT).toDouble();
        record->designedWaterlineDraught =
            vessel->getSetting(VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE).toDouble();
        record->underKeelAllowance = vessel->getSetting(VesselSettings::VESSEL_CLEARENCE).toDouble();
        record->verticalDimensionCwl = vessel->getSetting(VesselSettings::VESSEL_HEIGHT_MAX).toDouble();
        if (const UKCManager* ukc = app->ukcManager()) {
            record->waterLevelCorrection = ukc->waterLevel();
        }
        record->ccrpToBow = vessel->getSetting(VesselSettings::VESSEL_CCRP_A).toDouble();
        record->ccrpToStern = vessel->getSetting(VesselSettings::VESSEL_CCRP_B).toDouble();
        record->ccrpToPort = vessel->getSetting(VesselSettings::VESSEL_CCRP_C).toDouble();
        record->ccrpToStarboard = vessel->getSetting(VesselSettings::VESSEL_CCRP_D).toDouble();
    }

    if (ChartSettings* chart = m_settings.chartSettings()) {
        getChartObjectSettings(record);
        record->scamin = chart->getSetting(ChartSettings::SCAMIN).toBool();
        record->conditionalTime = chart->getSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE).toBool();
        // The safety contour and depth in force are the under-keel-clearance manager's.
        if (const UKCManager* ukc = app->ukcManager()) {
            record->safetyContour = ukc->safetyContour();
            record->safetyDepth = ukc->safetyDepth();
        } else {
            ECS_LOG(ERROR) << "ukc manager is nullptr";
        }
    }

    if (TargetsSettings* targets = m_settings.targetsSettings()) {
        record->ais = targets->getSetting(TargetsSettings::AIS_SHOW).toBool();
        record->targetActivationDistance =
            ecsUtils::convertNmToKm(targets->getSetting(TargetsSettings::AIS_AUTOACTIVATION_RADIUS).toDouble());
    }

    if (EcsSettings* ecs = m_settings.ecsSettings()) {
        record->palette = static_cast<int16_t>(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt());
        record->orientation = static_cast<uint16_t>(ecs->getSetting(EcsSettings::CHART_ORIENTATION).toUInt());
        // The setting is inverted: a false MOTION_MODE is recorded as true motion.
        record->trueMotion = !ecs->getSetting(EcsSettings::MOTION_MODE).toBool();
        record->sound = true;
    }

    if (CommonData* common = m_settings.commonData()) {
        const QVariantMap scales = common->getCommonData(CommonData::SCENES_SCALES).toMap();
        const auto main = scales.constFind(QStringLiteral("main"));
        if (main != scales.constEnd()) {
            // A scale that is not finite or does not fit 32 bits is left out rather than recorded
            // as a wrong number; a fraction is cut off, so 22000.7 becomes 22000.
            if (const std::optional<int32_t> scale = truncated<int32_t>(main->toDouble())) {
                record->scale = *scale;
            }
        }
    }

    if (const IVoyageProcessorClient* voyage = app->voyageProcessorClient()) {
        if (const std::shared_ptr<::Route> route = voyage->getVoyage()) {
            fillVoyage(*record, route->name, route->checkSettings.minimumDistance);
        }
    }

    if (GroundingCheckSettings* groundingCheck = m_settings.groundingCheckSettings()) {
        const bool manual = groundingCheck->getSetting(GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT).toBool();
        // The mode is one character, 'm' for manual input and 'a' otherwise. The value itself is
        // filled in further down, for manual input only.
        record->catzocInputMode = manual ? 'm' : 'a';
        record->hazardDetectionDistance = ecsUtils::convertNmToKm(
            groundingCheck->getSetting(GroundingCheckSettings::DISTANCE_LENGTH_VALUE).toDouble());
        // Multiplied by 60 before the truncation, so that fractions of the setting survive: 1.5
        // becomes 90, not 60.
        if (const std::optional<int32_t> seconds = truncated<int32_t>(
                groundingCheck->getSetting(GroundingCheckSettings::DISTANCE_TIME_VALUE).toDouble() * 60.0)) {
            record->hazardDetectionTime = *seconds;
        }
        if (manual) {
            record->catzocValue =
                groundingCheck->getSetting(GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE).toInt();
        }
    }

    if (const ISensorsListClient* sensorsList = app->sensorsListClient()) {
        fillSensorPositions(*record, sensorsList->getSensors());
    }

    if (EchoSettings* echo = m_settings.echoSettings()) {
        const QString current = echo->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString();
        const double offset = transducerOffset(echo->getParameters(current));
        record->transducerOffsetCwl = offset;
        // Marks this offset as recorded, so that onEchoSettingChanged starts a new record only
        // when the offset moves away from it.
        m_lastTransducerOffset = offset;
    }

    // Taken from the state that the radar signals keep up to date, not asked of the radar model
    // again.
    record->radarImage = m_radarOverlayShown;
    record->rmsInputMode = 'm';
}

// Both display group lists are set together at the end or not at all: without a scene client, a
// main scene or its trees, the record keeps what it had.
void SettingsJournal::getChartObjectSettings(LogRecordSettings* record)
{
    if (record == nullptr) {
        return;
    }
    IChartScenesClient* gui = App::GetInstance()->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    ISDKScene* sdkScene = gui->mainSdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    std::vector<DisplayGroupsTree> trees;
    if (!sdkScene->getDisplayGroupsTrees(trees)) {
        return;
    }
    fillDisplayGroups(*record, trees);
}

void SettingsJournal::fillDisplayGroups(LogRecordSettings& record, const std::vector<DisplayGroupsTree>& trees)
{
    // Only logs as far as this function goes; the size checks below keep each access within the
    // trees that are there.
    if (trees.size() < 3) {
        ECS_LOG(FATAL) << "getDisplayGroupsTrees retured less than three display group trees!";
    }
    std::vector<std::vector<DisplayGroup>> flat(trees.size());
    for (size_t i = 0; i < trees.size(); ++i) {
        treeToVec(trees[i].root, flat[i], true);
    }
    std::vector<std::string> excluded;
    std::vector<std::string> added;
    // Tree 0 and, when present, tree 3 supply their hidden groups as excluded; tree 1 supplies its
    // visible groups as added; tree 2 is not used. With A visible and B hidden in tree 0, C
    // visible in tree 1 and D hidden in tree 3, excluded is B, D and added is C.
    const auto collect = [&flat](size_t tree, bool visible, std::vector<std::string>& out) {
        for (const DisplayGroup& group : flat[tree]) {
            if (group.visible == visible) {
                out.push_back(toUtf8(group.key));
            }
        }
    };
    if (!flat.empty()) {
        collect(0, false, excluded);
    }
    if (flat.size() >= 4) {
        collect(3, false, excluded);
    }
    if (flat.size() >= 2) {
        collect(1, true, added);
    }
    record.excludedDisplayGroups = std::move(excluded);
    record.addedDisplayGroups = std::move(added);
}

// Flattens depth first, each parent ahead of its children: a root holding A (with child A1) and B
// gives A, A1, B. `skip` drops only the group passed in, here the root, since the recursion passes
// false.
void SettingsJournal::treeToVec(const DisplayGroup& group, std::vector<DisplayGroup>& out, bool skip)
{
    if (!skip) {
        // Copied field by field without `children`; copying the whole group would duplicate its
        // subtree at every level.
        DisplayGroup copy;
        copy.key = group.key;
        copy.text = group.text;
        copy.visible = group.visible;
        out.push_back(std::move(copy));
    }
    for (const DisplayGroup& child : group.children) {
        treeToVec(child, out, false);
    }
}

void SettingsJournal::fillSensorPositions(LogRecordSettings& record, std::vector<sensors::SensorConfig> sensors)
{
    // Holds pointers into the `sensors` parameter, so that vector must not be resized or reordered
    // while the map is in use.
    std::map<int, std::vector<const sensors::SensorConfig*>> byType;
    for (const sensors::SensorConfig& sensor : sensors) {
        byType[sensor.type].push_back(&sensor);
    }
    for (auto& entry : byType) {
        // Enabled sensors come first, then the lower priority number; equal ones keep their given
        // order. Enabled 2, disabled 1, enabled 1 becomes enabled 1, enabled 2, disabled 1. A
        // disabled sensor can thus still take a slot when too few are enabled.
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const sensors::SensorConfig* a, const sensors::SensorConfig* b) {
                             if (a->enabled != b->enabled) {
                                 return a->enabled;
                             }
                             return a->priority < b->priority;
                         });
    }
    const auto place = [&byType](sensors::SensorType type, size_t index, std::optional<double>& along,
                                 std::optional<double>& across) {
        const auto it = byType.find(type);
        // With fewer sensors of a type than slots, the remaining positions stay as they were
        // instead of being recorded as 0, which would be a real position.
        if (it == byType.end() || it->second.size() <= index) {
            return;
        }
        along = static_cast<double>(it->second[index]->posX);
        across = static_cast<double>(it->second[index]->posY);
    };
    place(sensors::Position, 0, record.gps1Along, record.gps1Across);
    place(sensors::Position, 1, record.gps2Along, record.gps2Across);
    place(sensors::ARPA, 0, record.radar1Along, record.radar1Across);
    place(sensors::ARPA, 1, record.radar2Along, record.radar2Across);
    place(sensors::Echo, 0, record.transducerAlong, record.transducerAcross);
}

void SettingsJournal::fillVoyage(LogRecordSettings& record, const std::wstring& routeName, int minimumDistanceMetres)
{
    // Recorded in metres as given, unlike the distances that getCurrentSettings passes through
    // convertNmToKm.
    record.prohibitedAreasDistance = static_cast<double>(minimumDistanceMetres);
    record.activatedRoute = toUtf8(routeName);
}

} // namespace velmora::ecs::settings
