/*
 * Judges each sensor datum for the navigation panel and announces the result as signals per row: a
 * state for the value, a state and name for the sensor label, and a short info text. Signals from
 * the sensors are taken on the emitting thread and either judged at once or kept in a
 * mutex-guarded list that one call per burst empties on the model's thread. The judging goes
 * through a dispatcher by data type to one handler per kind, with a role table serving the
 * remaining kinds, source switches and configuration changes. initialize() makes the connections
 * and must run after construction.
 */
#include "GUI/Navigation/NavigationWidgetModel.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <QtQml>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Sensors/SensorMetaTypes.h"
#include "Sensors/Sensors.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/Odometer.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"
#include "sensors/SensorRecords.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

namespace {

using NavModel = NavigationWidgetModel;

// One row's source. A source switch must match both sensorType and dataType, a configuration
// change matches sensorType alone, and processByTable matches dataType alone against the record's
// kind.
struct NavRoleSource {
    NavModel::E_NavDataRoles role;
    int sensorType;
    int dataType;
};

// The rows fed by a sensor, in row order.
const NavRoleSource kNavRoleSources[] = {
    {NavModel::COG_ROLE, sensors::Position, 3},  {NavModel::HDG_ROLE, sensors::Heading, 7},
    {NavModel::SOG_ROLE, sensors::Position, 3},  {NavModel::STW_ROLE, sensors::SpeedLog, 20},
    {NavModel::DPT_ROLE, sensors::Echo, 10},     {NavModel::POS_ROLE, sensors::Position, 0},
    {NavModel::ROT_ROLE, sensors::Heading, 21},  {NavModel::WIND_ROLE, sensors::Weather, 30},
};

// Returns null for a role with no entry, such as WL_ROLE or RIV_ROLE, so callers check it. The
// pointer goes into a constant table of static lifetime and can be kept.
const NavRoleSource* navRoleSource(NavModel::E_NavDataRoles role)
{
    for (const auto& source : kNavRoleSources) {
        if (source.role == role) {
            return &source;
        }
    }
    return nullptr;
}

// Filled again by every construction, read on the GUI thread only.
QHash<int, QString>& gnssModeTexts()
{
    // Built on first use and shared by all instances. The keys are character codes, so a mode held
    // as an int can be looked up directly.
    static QHash<int, QString> texts;
    return texts;
}

// The panel's text for a GNSS mode indicator; "N/D" for one it does not know.
QString modeText(int mode)
{
    // Looks the mode up with contains() first, because an unknown key would otherwise give an
    // empty string and not "N/D".
    const auto& modes = gnssModeTexts();
    return modes.contains(mode) ? modes.value(mode) : NavigationWidgetModel::tr("N/D");
}

// The modes that satisfy a fix with highAccuracyRequired set. 'A' belongs to none of the three
// mode groups here, so it is normal until high accuracy is required.
bool navIsHighAccuracyMode(int mode)
{
    return mode == 'D' || mode == 'F' || mode == 'P' || mode == 'R';
}

// Modes that make the value an error whatever accuracy is required.
bool navIsInvalidMode(int mode)
{
    return mode == 'V' || mode == 'N';
}

// Used for headings only. For positions and COG/SOG these modes count merely as not highly
// accurate, so they warn only when high accuracy is required.
bool navIsEstimatedMode(int mode)
{
    return mode == 'E' || mode == 'M' || mode == 'S';
}

// The ids are compared exactly. processCogSog and processWind compare ids themselves, because they
// do not treat these three alike.
bool navIsSpecialSource(const std::string& id)
{
    return id == "DR" || id == "EP" || id == "MAN";
}

// Gives the fewest digits that still read back as the same double, so 0.1 appears as "0.1" and not
// with a tail of rounding digits.
QString navShortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The verdict on a fix by its mode: an error when invalid, a warning when high accuracy is
// required and the mode does not give it.
NavigationWidgetModel::E_DataTypeState navModeState(bool highAccuracyRequired, int mode)
{
    // Tested first, so that an invalid mode is an error even when high accuracy is required: 'N'
    // gives Error, never Warning.
    if (navIsInvalidMode(mode)) {
        return NavigationWidgetModel::DataState_Error;
    }
    // With high accuracy required, 'A' gives Warning and 'R' gives Normal; without the requirement
    // both give Normal.
    return highAccuracyRequired && !navIsHighAccuracyMode(mode) ? NavigationWidgetModel::DataState_Warning
                                                                 : NavigationWidgetModel::DataState_Normal;
}

} // namespace

// Prepares what has to exist before a signal can be delivered: the meta types, the mode texts, the
// QML type and the starting row states. Nothing is connected until initialize().
NavigationWidgetModel::NavigationWidgetModel(QObject* parent) : QObject(parent)
{
    sensorsProc::registerSensorMetaTypes();
    // The signals carry the enums to queued receivers and to spies.
    qRegisterMetaType<E_NavDataRoles>("velmora::ecs::gui::NavigationWidgetModel::E_NavDataRoles");
    // The enum names are spelled in full, as in the signal declarations, because Qt finds the type
    // of a queued argument by its name.
    qRegisterMetaType<E_DataTypeState>("velmora::ecs::gui::NavigationWidgetModel::E_DataTypeState");
    QHash<int, QString>& modes = gnssModeTexts();
    // tr() is evaluated during this refill, so the texts are in the language installed when the
    // model is constructed.
    modes.clear();
    modes.insert('A', tr("Autonom"));
    modes.insert('D', tr("Diff"));
    modes.insert('E', tr("Estim"));
    modes.insert('F', tr("FRTK"));
    modes.insert('M', tr("Manual"));
    modes.insert('N', tr("N/D"));
    modes.insert('P', tr("Precise"));
    modes.insert('R', tr("RTK"));
    modes.insert('S', tr("Sim"));
    modes.insert('V', tr("Not valid"));
    // QML can use the enums under this name but cannot create an instance.
    qmlRegisterUncreatableType<NavigationWidgetModel>("vlm.navigationData", 1, 0, "NavigationData", QString());
    for (const auto& source : kNavRoleSources) {
        m_info.insert(source.role, NavDataInfo{});
    }
    // The same text setDistMark gives for a distance of zero, so the panel reads alike before the
    // first mark arrives.
    m_distanceMark = tr("N/D");
}

NavigationWidgetModel::~NavigationWidgetModel() = default;

// Connects the model to the own ship and the sensors, then sets the RMS state from the settings. A
// missing sensor manager or Sensors object ends it early, with the own ship's connections already
// made. It can be called again: the stored connection handles and Qt::UniqueConnection keep a
// second call from connecting twice.
void NavigationWidgetModel::initialize()
{
    App* app = App::GetInstance();
    if (vessel::OwnShip* ownShip = app->GetOwnShip()) {
        connect(ownShip->odometer(), &vessel::Odometer::distanceChanged, this,
                &NavigationWidgetModel::odometerDistanceChanged, Qt::UniqueConnection);
        // The own ship changes on the dispatcher's thread, several signals for one datum.
        if (!m_ownShipConnection) {
            // Captured by value in the lambdas below, since this local ends with the block while
            // the connections live on.
            const auto follow = [this] { m_ownShipBurst.callOrRequest(); };
            // The handle does the work of Qt::UniqueConnection, which does not work with lambdas.
            // The direct connection runs the lambda on the emitting thread, where it only asks for
            // a burst call.
            m_ownShipConnection = connect(ownShip, &vessel::OwnShip::positionChanged, this,
                                          [follow](double, double) { follow(); }, Qt::DirectConnection);
            // These signals share one signature with a single double, so one loop can connect
            // them; positionChanged carries two and is connected separately.
            for (auto changed : {&vessel::OwnShip::cogChanged, &vessel::OwnShip::hdgChanged, &vessel::OwnShip::sogChanged,
                                 &vessel::OwnShip::stwChanged, &vessel::OwnShip::rotChanged}) {
                connect(ownShip, changed, this, [follow](double) { follow(); }, Qt::DirectConnection);
            }
        }
    } else {
        ECS_LOG(ERROR) << "ownship is nullptr";
    }
    if (!app->getSensorManager()) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return;
    }
    sensorsProc::Sensors* sensors = app->GetSensors();
    if (sensors == nullptr) {
        ECS_LOG(ERROR) << "sensors is nullptr";
        return;
    }
    // The data come on the dispatcher's thread. Each waits as the newest of its type, and one
    // call on this model's thread per burst judges what waits: the panel shows only the newest
    // state of a row, and a flood costs one hop instead of one per datum.
    // A source switch or configuration change takes its place among the waiting data: the data
    // before it are judged before it, those after it after it.
    if (!m_sensorDataConnection) {
        // The direct connections below run on the emitting thread. That keeps switches,
        // configuration changes and data in the order they were emitted when they enter the
        // waiting list.
        connect(
            sensors, &sensorsProc::Sensors::sensorConfigChanged, this,
            [this](const sensors::SensorConfig& config) {
                // The configuration is captured by value, because the call may run after the
                // signal has returned and its reference has ended.
                callInPlace([this, config] { onSensorConfigChanged(config); });
            },
            Qt::DirectConnection);
        connect(
            sensors, &sensorsProc::Sensors::sensorSwitched, this,
            [this](const sensors::SwitchSensor& switchInfo) {
                callInPlace([this, switchInfo] { onSensorSwitched(switchInfo); });
            },
            Qt::DirectConnection);
        // This handle stands for all three sensor connections, as the test above looks at it
        // alone.
        m_sensorDataConnection = connect(
            sensors, &sensorsProc::Sensors::sensorDataReceived, this,
            [this](const sensors::SensorDataEvent& event) {
                // Dropped here because keepNewest reads the record without checking it.
                if (!event.data) {
                    return;
                }
                if (m_dataBurst.canCallAtOnce()) {
                    onSensorDataReceived(event);
                    return;
                }
                keepNewest(event);
            },
            Qt::DirectConnection);
    }
    // Plays a switch of the RMS source, data type 5, so that the panel starts in the Error state
    // when the settings say RMS comes from a sensor. It stays so until a datum or setSKP changes
    // it.
    sensors::SwitchSensor rms;
    rms.sensorType = sensors::Position;
    rms.dataType = 5;
    onSensorSwitched(rms);
}

// A role without an entry reads as Normal, because value() returns a default NavDataInfo and adds
// nothing to the map.
NavigationWidgetModel::E_DataTypeState NavigationWidgetModel::dataState(E_NavDataRoles role) const
{
    return m_info.value(role).state;
}

// Runs the call before returning when already on the model's thread, otherwise posts it. Callers
// must therefore capture by value whatever the call needs.
void NavigationWidgetModel::runOnGuiThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
    } else {
        utils::QueuedCall::post(this, std::move(call));
    }
}

// Called on the emitting thread, so it touches only the list and its index under the mutex and
// leaves the judging to the burst call.
void NavigationWidgetModel::keepNewest(const sensors::SensorDataEvent& event)
{
    // A datum's rows follow from its kind and its record's kind alone, each value replacing the
    // one before: judging the newest of each kind in the order they last came ends every row
    // where judging them all would.
    {
        std::lock_guard<std::mutex> lock(m_newestMutex);
        const int recordType = event.data->dataType();
        // The search starts after the last waiting switch or change. With position, COG/SOG and a
        // switch waiting, the index is 3: a new position is appended behind the switch and the old
        // one at index 0 stays to be judged before it.
        const auto from = m_newest.begin() + static_cast<std::ptrdiff_t>(m_replaceableFrom);
        // Both kinds must agree, since the event's kind picks the handler and the record's kind
        // picks the rows in processByTable. The test for a call comes first, as such an entry has
        // no datum to read.
        const auto same = std::find_if(from, m_newest.end(), [&](const Waiting& kept) {
            return !kept.call && kept.datum.dataType == event.dataType && kept.datum.data->dataType() == recordType;
        });
        // Erased and appended, not overwritten in place, so that the list keeps the order of last
        // arrival.
        if (same != m_newest.end()) {
            m_newest.erase(same);
        }
        m_newest.push_back(Waiting{event, {}});
    }
    m_dataBurst.request();
}

void NavigationWidgetModel::callInPlace(std::function<void()> call)
{
    if (m_dataBurst.canCallAtOnce()) {
        call();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_newestMutex);
        m_newest.push_back(Waiting{{}, std::move(call)});
        // Set after the push, so it points just past this call. Data already waiting can then no
        // longer be replaced by data that come later.
        m_replaceableFrom = m_newest.size();
    }
    m_dataBurst.request();
}

void NavigationWidgetModel::takeNewestData()
{
    // The list is swapped out under the lock and judged without it, so the sensor thread can add
    // data meanwhile and a slot that leads back to keepNewest cannot deadlock.
    std::vector<Waiting> newest;
    {
        std::lock_guard<std::mutex> lock(m_newestMutex);
        newest.swap(m_newest);
        // Has to be reset together with the swap: the list is empty now, and an old index would
        // start the next search past its end.
        m_replaceableFrom = 0;
    }
    for (const auto& waiting : newest) {
        if (waiting.call) {
            waiting.call();
        } else {
            onSensorDataReceived(waiting.datum);
        }
    }
}

void NavigationWidgetModel::storeState(E_NavDataRoles role, E_DataTypeState state)
{
    m_info[role].state = state;
}

// Stores the state before the signals go out, so a slot that calls dataState() already gets the
// new one.
void NavigationWidgetModel::publish(E_NavDataRoles role, E_DataTypeState sensorState, const QString& name,
                                    E_DataTypeState valueState, const QString& info)
{
    storeState(role, valueState);
    emit dataTypeSensorChanged(role, sensorState, name);
    emit dataTypeDataChanged(role, valueState, info);
}

// Turns only the value to an error and clears its info; the sensor label keeps its last state and
// name.
void NavigationWidgetModel::checksumInvalid(E_NavDataRoles role)
{
    storeState(role, DataState_Error);
    emit dataTypeDataChanged(role, DataState_Error, QString());
}

// A record without a checksum passes; only one that is present and wrong fails.
bool NavigationWidgetModel::isCRCValid(const sensors::SensorDataEvent& event) const
{
    if (!event.data) {
        return false;
    }
    return !event.data->crcPresent || event.data->crcValid;
}

// Data from the master are named by their id with a prefix, "GPS1" giving "M_GPS1", without asking
// the local sensor manager. Without a manager the name of a local sensor is empty.
QString NavigationWidgetModel::getSensorName(const sensors::SensorDataEvent& event) const
{
    if (event.fromMaster) {
        return QStringLiteral("M_") + QString::fromStdString(event.sensorId);
    }
    auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        return QString();
    }
    return QString::fromStdString(manager->getSensorName(event.sensorId));
}

// Picks the handler by the event's data type. Types 4 and 5 feed the HDOP verdict and the RMS
// state, which are not rows; types without a handler of their own go to the role table.
void NavigationWidgetModel::onSensorDataReceived(velmora::sensors::SensorDataEvent event)
{
    if (!event.data) {
        return;
    }
    switch (event.dataType) {
    case 0: processPos(event); break;
    case 3: processCogSog(event); break;
    case 4: processHdop(event); break;
    case 5: processSkp(event); break;
    case 7: processHdg(event); break;
    case 20: processStw(event); break;
    case 30: processWind(event); break;
    default: processByTable(event); break;
    }
}

// Matches the record's own kind against the table, so depth (10) and rate of turn (21) find their
// rows here. A kind that matches no row emits nothing.
void NavigationWidgetModel::processByTable(const sensors::SensorDataEvent& event)
{
    const QString name = getSensorName(event);
    const bool crcValid = isCRCValid(event);
    for (const auto& source : kNavRoleSources) {
        if (source.dataType != event.data->dataType()) {
            continue;
        }
        if (!crcValid) {
            checksumInvalid(source.role);
            return;
        }
        const E_DataTypeState state = navIsSpecialSource(event.sensorId) || !event.data->isValid()
            ? DataState_Warning
            : DataState_Normal;
        emit dataTypeDataChanged(source.role, state, QString());
        emit dataTypeSensorChanged(source.role, DataState_Normal, name);
    }
}

// Judges label and value separately. The cast also drops a null record or one of another kind,
// leaving the row as it was.
void NavigationWidgetModel::processPos(const sensors::SensorDataEvent& event)
{
    const auto record = std::dynamic_pointer_cast<sensors::GnssLatLon>(event.data);
    if (!record) {
        return;
    }
    const QString name = getSensorName(event);
    if (!isCRCValid(event)) {
        checksumInvalid(POS_ROLE);
        return;
    }
    const int mode = record->modeIndicator;
    const bool special = navIsSpecialSource(event.sensorId);
    E_DataTypeState sensorState = DataState_Normal;
    E_DataTypeState valueState = DataState_Normal;
    // The first branch that matches decides. For example, navStatus 'C' warns on the label, while
    // insIntegrity 'D' with another status warns on the value; the mode is consulted only after
    // these.
    if (special) {
        sensorState = DataState_Warning;
        valueState = DataState_Warning;
    } else if (record->navStatus == 'U' || record->navStatus == 'C') {
        sensorState = DataState_Warning;
    } else if (record->insIntegrity == 'D' || record->insIntegrity == 'F') {
        valueState = DataState_Warning;
    } else {
        valueState = navModeState(record->highAccuracyRequired, mode);
    }
    // A special source shows no mode, unless the mode is one the panel does not know.
    QString info;
    if (!special || !gnssModeTexts().contains(mode)) {
        info = modeText(mode);
    }
    publish(POS_ROLE, sensorState, name, valueState, info);
}

// One record feeds two rows, which share the same value state; only their info texts can differ.
void NavigationWidgetModel::processCogSog(const sensors::SensorDataEvent& event)
{
    const auto record = std::dynamic_pointer_cast<sensors::GnssCogSog>(event.data);
    if (!record) {
        return;
    }
    const QString name = getSensorName(event);
    if (!isCRCValid(event)) {
        checksumInvalid(COG_ROLE);
        checksumInvalid(SOG_ROLE);
        return;
    }
    const int mode = record->modeIndicator;
    E_DataTypeState state = DataState_Normal;
    // "EP" and "MAN" warn even with a valid record. "DR" stays Normal when its record is valid,
    // without its mode being judged.
    if (event.sensorId == "EP" || event.sensorId == "MAN" || !record->valid) {
        state = DataState_Warning;
    } else if (event.sensorId != "DR") {
        state = navModeState(record->highAccuracyRequired, mode);
    }
    QString cogInfo;
    QString sogInfo;
    if (event.sensorId == "EP") {
        // For "EP" the info is the drift and not the mode: a course of 45.5 gives "Drift 45.5°".
        // Without a manager both texts stay empty.
        if (auto manager = App::GetInstance()->getSensorManager()) {
            const sensors::DriftData drift = manager->getDriftData();
            cogInfo = tr("Drift %1°").arg(navShortestNumber(drift.course));
            sogInfo = tr("Drift %1 kn").arg(navShortestNumber(drift.speedKn));
        }
    } else {
        cogInfo = modeText(mode);
        sogInfo = cogInfo;
    }
    // Both rows are stored before the first signal, so a slot that reads either state gets a
    // matching pair.
    storeState(COG_ROLE, state);
    storeState(SOG_ROLE, state);
    emit dataTypeSensorChanged(COG_ROLE, DataState_Normal, name);
    emit dataTypeSensorChanged(SOG_ROLE, DataState_Normal, name);
    emit dataTypeDataChanged(COG_ROLE, state, cogInfo);
    emit dataTypeDataChanged(SOG_ROLE, state, sogInfo);
}

// Estimated modes warn and invalid ones are errors; 'A' and the high accuracy modes stay Normal.
void NavigationWidgetModel::processHdg(const sensors::SensorDataEvent& event)
{
    const auto record = std::dynamic_pointer_cast<sensors::CompassHeading>(event.data);
    if (!record) {
        return;
    }
    const QString name = getSensorName(event);
    if (!isCRCValid(event)) {
        checksumInvalid(HDG_ROLE);
        return;
    }
    const int mode = record->modeIndicator;
    E_DataTypeState state = DataState_Normal;
    QString info;
    if (navIsEstimatedMode(mode)) {
        state = DataState_Warning;
        if (!navIsSpecialSource(event.sensorId)) {
            info = gnssModeTexts().value(mode);
        }
    }
    if (navIsInvalidMode(mode)) {
        state = DataState_Error;
    }
    // Replaces a mode text set above but not the state: a magnetic heading in mode 'E' shows "MAG"
    // with a warning.
    if (record->isMagnetic) {
        info = tr("MAG");
    }
    publish(HDG_ROLE, DataState_Normal, name, state, info);
}

// Reads only fields of the base record, so no cast is needed. The info comes from modeChar and has
// no influence on the state.
void NavigationWidgetModel::processStw(const sensors::SensorDataEvent& event)
{
    const QString name = getSensorName(event);
    if (!isCRCValid(event)) {
        checksumInvalid(STW_ROLE);
        return;
    }
    const E_DataTypeState state =
        navIsSpecialSource(event.sensorId) || !event.data->isValid() ? DataState_Warning : DataState_Normal;
    QString info;
    if (event.data->modeChar == 'E') {
        info = tr("Estim");
    } else if (event.data->modeChar == 'M') {
        info = tr("Manual");
    }
    emit dataTypeSensorChanged(STW_ROLE, DataState_Normal, name);
    emit dataTypeDataChanged(STW_ROLE, state, info);
}

// Only the id "MAN" warns by itself here; for other sources the record's validity decides.
void NavigationWidgetModel::processWind(const sensors::SensorDataEvent& event)
{
    const QString name = getSensorName(event);
    if (!isCRCValid(event)) {
        checksumInvalid(WIND_ROLE);
        return;
    }
    const E_DataTypeState state =
        event.sensorId != "MAN" && event.data->isValid() ? DataState_Normal : DataState_Warning;
    emit dataTypeSensorChanged(WIND_ROLE, DataState_Normal, name);
    emit dataTypeDataChanged(WIND_ROLE, state, QString());
}

// A foreign record or a bad checksum keeps the last verdict. The limit belongs to the good side:
// 4.0 is good, 4.1 is not.
void NavigationWidgetModel::processHdop(const sensors::SensorDataEvent& event)
{
    const auto record = std::dynamic_pointer_cast<sensors::GnssHdop>(event.data);
    if (!record || !isCRCValid(event)) {
        return;
    }
    // A NaN is no good HDOP.
    setIsHdopGood(record->hdop <= 4.0);
}

// Has no row; the result goes to skpState. A bad checksum is an error, a record that is not valid
// a warning.
void NavigationWidgetModel::processSkp(const sensors::SensorDataEvent& event)
{
    if (!event.data) {
        return;
    }
    if (!isCRCValid(event)) {
        setSkpState(DataState_Error);
        return;
    }
    setSkpState(event.data->isValid() ? DataState_Normal : DataState_Warning);
}

void NavigationWidgetModel::setSkpState(E_DataTypeState state)
{
    // Kept, so that a page opened later shows the state the others show; announced each time.
    m_skpState = state;
    emit skpStateChanged(state);
}

void NavigationWidgetModel::setIsHdopGood(bool good)
{
    // Repeats are not announced, so a steady stream of HDOP data signals only when the verdict
    // turns.
    if (m_isHdopGood == good) {
        return;
    }
    m_isHdopGood = good;
    emit isHdopGoodChanged(good);
}

// Choosing the sensor sets Error until a datum of type 5 is judged, while a manual figure is
// Normal at once. The state is set before the settings are looked up, so it changes even when they
// are missing and nothing is saved.
void NavigationWidgetModel::setSKP(double skp, bool from_sensor)
{
    setSkpState(from_sensor ? DataState_Error : DataState_Normal);
    settings::Settings* root = App::GetInstance()->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    settings::VesselSettings* vessel = root->vesselSettings();
    if (vessel == nullptr) {
        ECS_LOG(ERROR) << "ownshipSettings is nullptr";
        return;
    }
    vessel->setSetting(settings::VesselSettings::RMS_FROM_SENSOR, from_sensor);
    vessel->setSetting(settings::VesselSettings::MANUAL_RMS, skp);
}

// Resets what depended on the former source. A switch of Position with data type 3 resets COG and
// SOG but not the position row, whose data type is 0.
void NavigationWidgetModel::onSensorSwitched(velmora::sensors::SwitchSensor switchInfo)
{
    // RMS has no row, so this branch returns before the table. With a manual RMS the state is left
    // alone.
    if (switchInfo.dataType == 5) {
        settings::Settings* root = App::GetInstance()->GetSettings();
        if (root == nullptr) {
            ECS_LOG(ERROR) << "settings is nullptr";
            return;
        }
        settings::VesselSettings* vessel = root->vesselSettings();
        if (vessel == nullptr) {
            ECS_LOG(ERROR) << "gc settings is nullptr";
            return;
        }
        if (vessel->getSetting(settings::VesselSettings::RMS_FROM_SENSOR).toBool()) {
            setSkpState(DataState_Error);
        }
        return;
    }
    for (const auto& source : kNavRoleSources) {
        if (source.dataType == switchInfo.dataType && source.sensorType == switchInfo.sensorType) {
            processSensor(source.role, false);
        }
    }
}

// A configuration names a sensor and no data type, so a change to Heading refreshes both the HDG
// and the ROT label. The values keep their state, since the source may still be delivering.
void NavigationWidgetModel::onSensorConfigChanged(velmora::sensors::SensorConfig config)
{
    if (!App::GetInstance()->getSensorManager()) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return;
    }
    for (const auto& source : kNavRoleSources) {
        if (source.sensorType == static_cast<int>(config.type)) {
            processSensor(source.role, true);
        }
    }
}

// Clears the label's name and sets its state by whether a sensor of the row's type is configured:
// Error if one is, Normal if none. With keepDataState false the value gets the same state and
// loses its info.
void NavigationWidgetModel::processSensor(E_NavDataRoles role, bool keepDataState)
{
    const NavRoleSource* source = navRoleSource(role);
    if (source == nullptr) {
        return;
    }
    auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return;
    }
    std::vector<sensors::SensorConfig> configs;
    manager->getSensorConfigs(configs);
    const bool configured = std::any_of(configs.begin(), configs.end(), [source](const sensors::SensorConfig& c) {
        return static_cast<int>(c.type) == source->sensorType;
    });
    // A configured sensor that is not the source any more is a sensor that failed.
    const E_DataTypeState state = configured ? DataState_Error : DataState_Normal;
    emit dataTypeSensorChanged(role, state, QString());
    if (!keepDataState) {
        emit dataTypeDataChanged(role, state, QString());
    }
}

// Asks the manager in two steps, first for the id now feeding the row, then for that id's name.
// Roles without a sensor source give an empty string.
QString NavigationWidgetModel::getActiveSensorName(E_NavDataRoles role) const
{
    const NavRoleSource* source = navRoleSource(role);
    if (source == nullptr) {
        return QString();
    }
    auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return QString();
    }
    const std::string id = manager->getSensorData(source->sensorType, source->dataType);
    // No source now: no name to ask for.
    if (id.empty()) {
        return QString();
    }
    return QString::fromStdString(manager->getSensorName(id));
}

// Returns -1.0 when the own ship or its odometer is missing, to tell it from a trip of zero.
double NavigationWidgetModel::getTripDistance() const
{
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return -1.0;
    }
    if (ownShip->odometer() == nullptr) {
        ECS_LOG(ERROR) << "odometer is nullptr";
        return -1.0;
    }
    return ownShip->odometer()->tripDistance();
}

// Uses -1.0 for a missing source, as getTripDistance does.
double NavigationWidgetModel::getTotalDistance() const
{
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return -1.0;
    }
    if (ownShip->odometer() == nullptr) {
        ECS_LOG(ERROR) << "odometer is nullptr";
        return -1.0;
    }
    return ownShip->odometer()->totalDistance();
}

void NavigationWidgetModel::saveNavDataOrderAndVisible(QVariantList navData)
{
    settings::Settings* root = App::GetInstance()->GetSettings();
    // Fetched only from an existing root, so the one null test below covers both missing objects.
    settings::EcsSettings* ecs = root != nullptr ? root->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    ecs->setSetting(settings::EcsSettings::NAV_WIDGET_DATA_ORDER_AND_VISIBLE, navData, true);
}

// The name is captured by value, as the call may run after the caller's string is gone.
void NavigationWidgetModel::setAreaName(const QString& name)
{
    runOnGuiThread([this, name] {
        m_areaName = name;
        emit areaNameChanged(name);
    });
}

// The text is composed on the calling thread, and only storing and announcing it go to the GUI
// thread, so info need not outlive the call.
void NavigationWidgetModel::setDistMark(const DistanceMarkInfo& info)
{
    QString text;
    // Tested before fromMark, so a zero distance reads "N/D" even with a named mark.
    if (info.distance == 0.0) {
        text = tr("N/D");
    } else if (info.fromMark) {
        // The sign is written separately and the number taken as absolute, so the minus is not
        // doubled: a mark named "Buoy" with -120 gives "Buoy -120 m".
        text = QString::fromStdWString(info.name) + QLatin1Char(' ') + (info.distance > 0 ? "+" : "-")
            + QString::number(std::abs(info.distance), 'f', 0) + QLatin1Char(' ') + tr("m");
    } else {
        // One decimal, so 12.34 reads "12.3 km".
        text = QString::number(info.distance, 'f', 1) + QLatin1Char(' ') + tr("km");
    }
    runOnGuiThread([this, text] {
        m_distanceMark = text;
        emit distanceMarkChanged(text);
    });
}

// The search runs inside the handed-over call, because m_troubles is touched on the GUI thread
// only. A trouble already listed is neither added nor announced again.
void NavigationWidgetModel::sensorStatusAdded(const sensors::SensorTrouble& trouble)
{
    runOnGuiThread([this, trouble] {
        if (std::find(m_troubles.begin(), m_troubles.end(), trouble) != m_troubles.end()) {
            return;
        }
        m_troubles.push_back(trouble);
        emit sensorsStatusChanged();
    });
}

// Removing a trouble that is not listed does nothing and emits nothing.
void NavigationWidgetModel::sensorStatusRemoved(const sensors::SensorTrouble& trouble)
{
    runOnGuiThread([this, trouble] {
        const auto it = std::find(m_troubles.begin(), m_troubles.end(), trouble);
        if (it == m_troubles.end()) {
            return;
        }
        m_troubles.erase(it);
        emit sensorsStatusChanged();
    });
}

// Builds one line per trouble in the order they were added. Kinds 0, 6 and 7 name the data type,
// kind 9 only the sensor, the others the sentence.
QStringList NavigationWidgetModel::sensorsStatusList() const
{
    QStringList lines;
    for (const auto& trouble : m_troubles) {
        const QString name = QString::fromStdString(trouble.sensorName);
        const QString sentence = QString::fromStdString(trouble.sentence);
        const QString type = translateSensorDatatype(trouble.dataType);
        switch (trouble.kind) {
        case 0: lines << tr("%1 sensor %2 lost").arg(name, type); break;
        case 1: lines << tr("%1 sensor %2 sentence invalid CRC").arg(name, sentence); break;
        case 2: lines << tr("%1 sensor %2 sentence is invalid").arg(name, sentence); break;
        case 3: lines << tr("%1 sensor %2 sentence is unreliable").arg(name, sentence); break;
        case 4: lines << tr("%1 sensor %2 sentence navigational status is Unsafe").arg(name, sentence); break;
        case 5: lines << tr("%1 sensor %2 sentence navigational status is Caution").arg(name, sentence); break;
        case 6:
            lines << tr("%1 sensor %2 is unreliable, INS integrity monitoring is doubtful").arg(name, type);
            break;
        case 7: lines << tr("%1 sensor %2 is unreliable, INS integrity monitoring has failed").arg(name, type); break;
        case 8: lines << tr("%1 sensor %2 plausibility check in INS fails").arg(name, sentence); break;
        case 9: lines << tr("%1 sensor internal error").arg(name); break;
        // An unknown kind adds no line, so the list can be shorter than the stored troubles.
        default: break;
        }
    }
    return lines;
}

QString NavigationWidgetModel::translateSensorDatatype(sensors::SensorDatatype dataType) const
{
    // Filled once, on the first call, so the texts keep the language installed at that moment.
    static const QHash<int, QString> texts = {
        {0, tr("LAT/LON")},
        {1, tr("Date/Time")},
        {2, tr("DATUM")},
        {3, tr("COG/SOG")},
        {4, tr("HDOP")},
        {5, tr("Deviation")},
        {6, tr("Magnetic variation")},
        {7, tr("Course")},
        {8, tr("Ownship data")},
        {9, tr("AIS targets data")},
        {10, tr("Depth")},
        {12, tr("Water temperature")},
        {13, tr("Radar parameters")},
        {14, tr("Radar targets message")},
        {15, tr("Radar targets data")},
        {16, tr("Radar target info")},
        {17, tr("Radar target position")},
        {18, tr("BAM heartbeat")},
        {19, tr("BAM acknowledge")},
        {20, tr("STW")},
        {21, tr("ROT")},
        {22, tr("RRT")},
        {23, tr("Distress info")},
        {24, tr("Distress additional info")},
        {25, tr("USW radio target info")},
        {26, tr("BNWAS")},
        {27, tr("AIS text message")},
        {28, tr("AIS text message ACK")},
        {29, tr("NAVTEX message")},
        {30, tr("Anemometer")},
        {31, tr("NSR")},
    };
    // Covers numbers without an entry, for example 11.
    return texts.value(dataType, tr("Unknown type"));
}

} // namespace velmora::ecs::gui
