/*
 * Takes sensor records one at a time, decides whether a slave console may use them, passes them to
 * listeners and writes the usable ones into the own ship, the alerts and the clients of other
 * modules. setData does the filtering and the checksum test, then apply picks the receiver by data
 * type. Losing a source runs the other way: a switch to an empty source or the loss of the master
 * ends in resetDataType, which puts NaN or empty values where apply had put readings. The marks of
 * types that come from the master link both paths, since they block local data until cleared.
 */
#include "Sensors/Sensors.h"

#include "AisMessagesModel.h"
#include "Clients/IMasterSlaveClient.h"
#include "Clients/IRouteTransferClient.h"
#include "Clients/ITimeSettingClient.h"
#include "Clients/IEchoSounderDiagramClient.h"
#include "Sensors/UswRadioStationHandler.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/ISdkManager.h"
#include "sensors/ISensorManager.h"

#include <cmath>
#include <limits>

namespace velmora::ecs::sensorsProc {

namespace dt = sensors::datatype;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The limit itself is still acceptable: processHdop raises the alert at 4.1 and rectifies it at
// 4.0.
constexpr float kHdopLimit = 4.0f;
const char* const kHdopAlertName = "HDOP";
constexpr int kHdopAlertId = 3056;
// Upper bound of the codes setData hands to apply. A new case in apply with a higher code is not
// reached until this is raised.
constexpr int kLastAppliedType = 28;
// Highest code whose values are cleared when the source is lost. Both callers of resetDataType
// test it first.
constexpr int kLastResetType = 21;
const char* const kManualSource = "MAN";

// Data types taken only from local sensors on a slave console: route sentences, distress
// messages, AIS text messages and their acknowledgements (18, 19, 22..25, 27, 28).
constexpr uint32_t kLocalOnlyMask = 0x1BCC0000u;

// Position modes that carry no usable fix: data not valid, no fix.
bool isRejectedMode(sensors::GnssModeIndicator mode)
{
    return mode == 'V' || mode == 'N';
}

// apply uses this to keep AIS sensors from setting the own ship's position, course and speed over
// ground, heading and rate of turn.
bool fromAis(const sensors::SensorData& record)
{
    return record.type() == sensors::SensorType::AIS;
}

// Gives null both for an event without data and for a record of another class, so one null test in
// apply covers the two. The pointer is borrowed from the event and must not outlive it.
template <class Record>
const Record* recordOf(const sensors::SensorDataEvent& event)
{
    return dynamic_cast<const Record*>(event.data.get());
}

// The types initialize marks as not available from the master.
const sensors::SensorDatatype kMasterTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 20, 21, 30};

IEchoSounderDiagramClient* echoModel()
{
    return App::GetInstance()->echoSounderDiagramClient();
}

} // namespace

Sensors::Sensors(QObject* parent)
    : QObject(parent)
{
    // Qt can queue a signal to another thread only when its argument types are registered, so this
    // comes before the first emit.
    registerSensorMetaTypes();
}

Sensors::~Sensors() = default;

bool Sensors::isMaster() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isMaster;
}

void Sensors::setIsMaster(bool isMaster)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isMaster = isMaster;
}

// Fails an event without data and a record whose checksum is present but wrong. A record without a
// checksum passes, which is how the manual values built in initialize get through.
bool Sensors::isCRCValid(const sensors::SensorDataEvent& event)
{
    if (!event.data) {
        return false;
    }
    return event.data->crcPresent ? event.data->crcValid : true;
}

bool Sensors::filterData(bool fromMaster, sensors::SensorDatatype dataType) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return filterLocked(fromMaster, dataType);
}

// The caller holds m_mutex, which is not recursive. For type 18 the mask bit is set, so a local
// datum passes and one from the master does not. For type 0 a datum from the master passes, and a
// local one passes only while the type is unmarked or missing from the map.
bool Sensors::filterLocked(bool fromMaster, sensors::SensorDatatype dataType) const
{
    // The range test must stay in front: shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    if (dataType >= 0 && dataType < 32 && ((kLocalOnlyMask >> dataType) & 1u) != 0) {
        return !fromMaster;
    }
    if (fromMaster) {
        return true;
    }
    const auto it = m_dataFromMaster.find(dataType);
    return it == m_dataFromMaster.end() || !it->second;
}

// On a slave the mark and the filter decision are taken under one lock, so they agree with each
// other. A master console skips both and accepts data from either origin. Signals and apply follow
// after the lock is released, because a listener may call back into a method that locks the same
// mutex.
void Sensors::setData(const sensors::SensorDataEvent& event)
{
    App* app = App::GetInstance();
    bool markedNow = false;
    bool accepted = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_isMaster) {
            if (event.fromMaster) {
                // A type not yet in the map is added as false and then marked. From here on local
                // data of this type is refused, until the mark is taken back by
                // setDataFromMasterAvaliable or setNoDataFromMaster.
                bool& mark = m_dataFromMaster[event.dataType];
                if (!mark) {
                    mark = true;
                    markedNow = true;
                }
            }
            accepted = filterLocked(event.fromMaster, event.dataType);
        }
    }
    // Sent even when the datum itself is refused: type 22 from the master sets its mark, yet
    // filterLocked turns it down.
    if (markedNow) {
        emit dataFromMasterAvaliableChanged();
    }
    if (!accepted) {
        return;
    }

    // Listeners get the datum before the tests below, so they also see records with a wrong
    // checksum and types that are not applied. They have to check for themselves what matters to
    // them.
    emit sensorDataReceived(event);

    if (!isCRCValid(event)) {
        return;
    }
    // As unsigned, a negative code becomes a very large number, so one comparison rejects both
    // ends of the range.
    if (app->GetOwnShip() == nullptr || static_cast<unsigned>(event.dataType) > kLastAppliedType) {
        return;
    }
    apply(event);
}

// Relies on setData having found an own ship, and does not test it again. Each case checks the
// class of the record against the code, because the code and the record travel separately in the
// event. A record that fails its test changes nothing, so the last good value stays until
// resetDataType clears it.
void Sensors::apply(const sensors::SensorDataEvent& event)
{
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app->GetOwnShip();
    switch (event.dataType) {
    case dt::GnssLatLon: {
        const auto* r = recordOf<sensors::GnssLatLon>(event);
        // A fix without a usable mode is dropped as a whole, so its mode does not reach the own
        // ship either.
        if (r == nullptr || fromAis(*r) || isRejectedMode(r->modeIndicator)) {
            return;
        }
        ownShip->SetPosition(r->lat, r->lon, r->offsetX, r->offsetY, r->deltaLat, r->deltaLon);
        ownShip->setGnssModeIndicator(r->modeIndicator);
        return;
    }
    case dt::GnssDatetime: {
        auto record = std::dynamic_pointer_cast<sensors::GnssDatetime>(event.data);
        ITimeSettingClient* client = app->timeSettingClient();
        if (record && client != nullptr) {
            client->setGnssTime(record);
        }
        return;
    }
    case dt::GnssDatum: {
        auto record = std::dynamic_pointer_cast<sensors::GnssDatumData>(event.data);
        if (record) {
            // Asked only here: the manager answers under the lock its reader thread holds
            // while it takes in lines.
            std::string sensorName;
            if (auto manager = app->getSensorManager()) {
                sensorName = manager->getSensorName(event.sensorId);
            }
            ownShip->setDatumData(record, sensorName);
        }
        return;
    }
    case dt::GnssCogSog: {
        const auto* r = recordOf<sensors::GnssCogSog>(event);
        if (r == nullptr || fromAis(*r) || isRejectedMode(r->modeIndicator)) {
            return;
        }
        ownShip->setSog(r->sog);
        ownShip->setCog(r->cog);
        ownShip->setGnssModeIndicator(r->modeIndicator);
        return;
    }
    case dt::GnssHdop: {
        const auto* r = recordOf<sensors::GnssHdop>(event);
        if (r == nullptr) {
            return;
        }
        processHdop(r->hdop);
        ownShip->setHdop(r->hdop);
        return;
    }
    case dt::GnssDeviation: {
        const auto* r = recordOf<sensors::GnssDeviation>(event);
        if (r == nullptr) {
            return;
        }
        // Null until initialize has stored it; RMS values that arrive earlier are logged and
        // dropped.
        settings::VesselSettings* vessel = m_vesselSettings.load();
        if (vessel == nullptr) {
            ECS_LOG(ERROR) << "alerts settings is nullptr";
            return;
        }
        // With the setting off, the RMS the own ship already holds is left alone.
        if (vessel->getSetting(settings::VesselSettings::RMS_FROM_SENSOR).toBool()) {
            ownShip->setRMS(r->rms);
        }
        return;
    }
    case dt::CompassHeading: {
        const auto* r = recordOf<sensors::CompassHeading>(event);
        if (r == nullptr || fromAis(*r)) {
            return;
        }
        ownShip->setHdg(r->heading, r->deltaHeading);
        ownShip->setIsHdgMagnetic(r->isMagnetic);
        ownShip->setCompassModeIndicator(r->modeIndicator);
        return;
    }
    case dt::AisOwnShip:
    case dt::AisTarget: {
        if (!event.data) {
            return;
        }
        // The cast only proves that the record fits the code. What is passed on is the raw
        // sentence of the base class, which the chart engine's manager parses itself.
        const bool sentenceRecord = event.dataType == dt::AisOwnShip
            ? recordOf<sensors::AisOwnShipSentence>(event) != nullptr
            : recordOf<sensors::AisTargetSentence>(event) != nullptr;
        auto sdk = app->getSDKManager();
        if (!sentenceRecord || !sdk) {
            return;
        }
        if (auto ais = sdk->getAisManager()) {
            ais->processSentences({event.data->sentence});
        }
        return;
    }
    case dt::ArpaTtm:
    case dt::ArpaTtd:
    case dt::ArpaTlb:
    case dt::ArpaTll: {
        // The four classes differ only for the check; afterwards just the sentence from the base
        // class is used. Unlike the AIS case, the sensor id goes along with it.
        const sensors::SensorData* record = nullptr;
        switch (event.dataType) {
        case dt::ArpaTtm: record = recordOf<sensors::ARPASentenceTTM>(event); break;
        case dt::ArpaTtd: record = recordOf<sensors::ARPASentenceTTD>(event); break;
        case dt::ArpaTlb: record = recordOf<sensors::ARPASentenceTLB>(event); break;
        default: record = recordOf<sensors::ARPASentenceTLL>(event); break;
        }
        auto sdk = app->getSDKManager();
        if (record == nullptr || !sdk) {
            return;
        }
        if (auto arpa = sdk->getArpaManager()) {
            arpa->processSentences(event.sensorId, {record->sentence});
        }
        return;
    }
    case dt::Stw: {
        const auto* r = recordOf<sensors::SpeedTroughWater>(event);
        if (r == nullptr) {
            return;
        }
        ownShip->setStw(r->speed, r->deltaSpeed);
        ownShip->setCtw(r->course);
        return;
    }
    case dt::Rot: {
        const auto* r = recordOf<sensors::RateOfTurn>(event);
        if (r == nullptr || fromAis(*r)) {
            return;
        }
        ownShip->setRot(r->rot);
        return;
    }
    case dt::Rrt: {
        if (IRouteTransferClient* client = app->routeTransferClient()) {
            client->readRrtSentention(event);
        }
        return;
    }
    case dt::EchoDepth: {
        const auto* r = recordOf<sensors::EchoDepth>(event);
        // Kind 2 fills the dbt fields and kind 1 the dpt fields. Other kinds are refused here, so
        // the else branch below can only mean kind 1.
        if (r == nullptr || (r->kind != 1 && r->kind != 2)) {
            return;
        }
        if (IEchoSounderDiagramClient* echo = echoModel()) {
            if (r->kind == 2) {
                echo->addDbtPoint(r->dbtMetres, r->dbtFeet, r->dbtFathoms);
            } else {
                echo->addDptPoint(r->dptDepth, r->dptOffset, r->dptMaxRange);
            }
        }
        // Runs without a diagram client too, so the setting follows the data in either case.
        followCurrentEchoSounder(QString::fromStdString(event.sensorId));
        return;
    }
    case dt::EchoWaterTemperature: {
        const auto* r = recordOf<sensors::EchoWaterTemperature>(event);
        if (r == nullptr) {
            return;
        }
        if (IEchoSounderDiagramClient* echo = echoModel()) {
            echo->setTemperature(r->celsius);
            echo->setIsActiveEcho(true);
        }
        followCurrentEchoSounder(QString::fromStdString(event.sensorId));
        return;
    }
    case dt::AisTextMessage:
    case dt::AisTextMessageAck: {
        if (app->GetGui() == nullptr) {
            ECS_LOG(ERROR) << "gui is nullptr";
            return;
        }
        AisMessagesModel* messages = app->aisMessagesModel();
        if (messages == nullptr) {
            ECS_LOG(ERROR) << "aisMes is nullptr";
            return;
        }
        if (event.dataType == dt::AisTextMessage) {
            if (const auto* r = recordOf<sensors::AisTextMessage>(event)) {
                messages->addNewMessage(*r);
            }
        } else if (const auto* r = recordOf<sensors::AisTextMessageAck>(event)) {
            messages->setMessageReceiveStatus(*r);
        }
        return;
    }
    case dt::DistressInfo:
    case dt::DistressAdditionalInfo:
    case dt::UswRadioTargetInfo: {
        UswRadioStationHandler* usw = app->GetUswRadioStationHandler();
        if (usw == nullptr) {
            return;
        }
        if (event.dataType == dt::UswRadioTargetInfo) {
            usw->handlePqzlsInfo(event);
        } else {
            usw->addDistressInfo(event);
        }
        return;
    }
    default:
        // 6, 11, 13, 18, 19 and 26 carry nothing this console applies.
        return;
    }
}

void Sensors::followCurrentEchoSounder(const QString& sensorId)
{
    // The sounder whose data arrived last is the one in use; a lost sounder leaves none.
    settings::Settings* root = App::GetInstance()->GetSettings();
    settings::EchoSettings* echoSettings = root != nullptr ? root->echoSettings() : nullptr;
    // Sounder data keeps coming from the same id, and the comparison keeps each datum from writing
    // the setting again.
    if (echoSettings != nullptr &&
        echoSettings->getSetting(settings::EchoSettings::CURRENT_ECHOSOUNDER).toString() != sensorId) {
        echoSettings->setSetting(settings::EchoSettings::CURRENT_ECHOSOUNDER, sensorId);
    }
}

// One key is created on first use and kept, so that raising and rectifying address the same alert.
// This runs for each HDOP record, also while the value stays on the same side of the limit.
void Sensors::processHdop(float hdop)
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    std::shared_ptr<bam::IAlertKey> key;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        key = m_hdopAlertKey;
    }
    if (!key) {
        // Made outside the lock; if two threads race here, the first stored key is kept.
        auto made = alerts->createAlertKey("", kHdopAlertName, kHdopAlertId);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hdopAlertKey) {
            m_hdopAlertKey = made;
        }
        // The stored key is taken, not the one just made: if another thread stored its key first,
        // both threads still work on the same alert.
        key = m_hdopAlertKey;
    }
    if (hdop > kHdopLimit) {
        const std::wstring text = L"HDOP exceeded";
        alerts->raiseAlert(key, 0, 1, text, text, tr("HDOP exceeded").toStdWString());
    } else {
        alerts->rectifyAlert(key);
    }
}

// Undoes what apply wrote, using NaN for "no value" because 0 would be a real heading, speed or
// rate of turn. Types without a case keep their last value. The callers check the code range; this
// method checks only the own ship.
void Sensors::resetDataType(sensors::SensorDatatype dataType)
{
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (ownShip == nullptr) {
        return;
    }
    switch (dataType) {
    case dt::GnssLatLon:
        ownShip->setNoPosition();
        break;
    case dt::GnssDatum:
        ownShip->setDatumData(std::make_shared<sensors::GnssDatumData>(), "");
        break;
    case dt::GnssCogSog:
        ownShip->setCog(kNaN);
        ownShip->setSog(kNaN);
        break;
    case dt::CompassHeading:
        ownShip->setHdg(kNaN, 0.0);
        ownShip->setIsHdgMagnetic(false);
        break;
    case dt::Stw:
        ownShip->setStw(kNaN, 0.0);
        ownShip->setCtw(kNaN);
        break;
    case dt::Rot:
        ownShip->setRot(kNaN);
        break;
    case dt::EchoDepth:
        if (IEchoSounderDiagramClient* echo = echoModel()) {
            // The data type alone does not tell which kind of depth was lost, so both series get
            // an empty point.
            echo->addDbtPoint(kNaN, kNaN, kNaN);
            echo->addDptPoint(kNaN, kNaN, kNaN);
        }
        followCurrentEchoSounder(QString());
        break;
    case dt::EchoWaterTemperature:
        if (IEchoSounderDiagramClient* echo = echoModel()) {
            echo->setTemperature(kNaN);
        }
        followCurrentEchoSounder(QString());
        break;
    default:
        break;
    }
}

void Sensors::setSensorSwitched(const sensors::SwitchSensor& switchInfo)
{
    if (App::GetInstance()->GetOwnShip() == nullptr) {
        return;
    }
    // An empty source id means that no sensor supplies the type any more. A switch to another
    // source, such as the manual one, keeps the old value until the new source delivers.
    if (switchInfo.sourceId.empty() && switchInfo.dataType <= kLastResetType) {
        resetDataType(switchInfo.dataType);
    }
    emit sensorSwitched(switchInfo);
}

void Sensors::setSensorConfigChanged(const sensors::SensorConfig& config)
{
    emit sensorConfigChanged(config);
    // Listeners are told first. The diagram client is then called for each configuration change
    // and receives only the sensor type.
    if (IEchoSounderDiagramClient* echo = echoModel()) {
        echo->onSensorDeleted(config.type);
    }
}

void Sensors::setDataFromMasterAvaliable(sensors::SensorDatatype dataType, bool available)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_dataFromMaster.find(dataType);
        // A type that is missing from the map counts as changed even when available is false,
        // because the map returned to callers gains an entry.
        if (it == m_dataFromMaster.end() || it->second != available) {
            m_dataFromMaster[dataType] = available;
            changed = true;
        }
    }
    if (changed) {
        emit dataFromMasterAvaliableChanged();
    }
}

// Marks are cleared first and values afterwards, so local data is accepted again by the time the
// master's values vanish. Without an own ship the marks stay as they are.
void Sensors::setNoDataFromMaster()
{
    if (App::GetInstance()->GetOwnShip() == nullptr) {
        return;
    }
    std::vector<sensors::SensorDatatype> cleared;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [dataType, marked] : m_dataFromMaster) {
            if (marked) {
                marked = false;
                cleared.push_back(dataType);
            }
        }
    }
    for (sensors::SensorDatatype dataType : cleared) {
        // With types 0 and 30 marked, both marks are cleared and reported by one signal, but only
        // type 0 is reset, as 30 lies above the limit.
        if (dataType >= 0 && dataType <= kLastResetType) {
            resetDataType(dataType);
        }
    }
    if (!cleared.empty()) {
        emit dataFromMasterAvaliableChanged();
    }
}

Sensors::DataFromMaster Sensors::getDataFromMasetrAvaliable() const
{
    // Returns a copy, so the caller can walk the map while other threads go on changing the marks.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataFromMaster;
}

// Manual heading and speed are sent through the same two entry points as real sensors, so
// listeners and the own ship see them in the usual way. The role and the marks are set up after
// that.
bool Sensors::initialize()
{
    App* app = App::GetInstance();
    if (auto manager = app->getSensorManager()) {
        const auto [headingOn, heading] = manager->getManualHeading();
        if (headingOn) {
            sensors::SwitchSensor switchInfo;
            switchInfo.sensorType = sensors::SensorType::Heading;
            switchInfo.dataType = dt::CompassHeading;
            switchInfo.sourceId = kManualSource;
            // The switch comes before the value, so listeners know the manual source when its
            // first datum arrives.
            setSensorSwitched(switchInfo);
            auto record = std::make_shared<sensors::CompassHeading>();
            record->heading = heading;
            record->isMagnetic = false;
            record->modeIndicator = 'M';
            record->crcPresent = false;
            sensors::SensorDataEvent event;
            event.dataType = dt::CompassHeading;
            event.sensorId = kManualSource;
            event.data = record;
            setData(event);
        }
        const auto [speedOn, speed] = manager->getManualSpeed();
        if (speedOn) {
            sensors::SwitchSensor switchInfo;
            switchInfo.sensorType = sensors::SensorType::SpeedLog;
            switchInfo.dataType = dt::Stw;
            switchInfo.sourceId = kManualSource;
            setSensorSwitched(switchInfo);
            auto record = std::make_shared<sensors::SpeedTroughWater>();
            record->speed = speed;
            record->course = 361.0;
            record->valid = true;
            record->crcPresent = false;
            sensors::SensorDataEvent event;
            event.dataType = dt::Stw;
            event.sensorId = kManualSource;
            event.data = record;
            setData(event);
        }
    }
    if (settings::Settings* root = app->GetSettings()) {
        m_vesselSettings.store(root->vesselSettings());
    }
    if (IMasterSlaveClient* masterSlave = app->masterSlaveClient()) {
        // The client is asked before the lock is taken, which keeps outside calls off the mutex.
        const bool master = masterSlave->isMaster();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isMaster = master;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Starts over with the listed types present and false. Any mark set before this point is
        // lost and comes back with the next datum from the master.
        m_dataFromMaster.clear();
        for (sensors::SensorDatatype dataType : kMasterTypes) {
            m_dataFromMaster[dataType] = false;
        }
    }
    return true;
}

} // namespace velmora::ecs::sensorsProc
