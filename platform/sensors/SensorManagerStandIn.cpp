#include "sensors/SensorManagerStandIn.h"

#include "sensors/SensorDataPool.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "event_dispatch/EventIds.h"
#include "sensors/SensorRecords.h"
#include "sensors/NmeaLineParser.h"
#include "sensors/NmeaLineSplitter.h"
#include "sensors/ReplaySource.h"
#include "sensors/SensorConfigStore.h"
#include "sensors/SentenceConverter.h"
#include "sensors/ScenarioTrack.h"
#include "sensors/TransmissionGroups.h"
#include "utils/WholeFile.h"

namespace platform {

namespace sd = velmora::sensors;
namespace ev = velmora::event_dispatch;
using velmora::logger::LogSeverity;

namespace {
// The navigator's values, and dead reckoning with or without drift, are sources of their own.
const char* const kManualSource = "MAN";
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* typeName(sd::SensorType type)
{
    static const char* names[] = {"GPS",   "GYRO", "AIS",  "ECHO", "ARPA", "BAM", "LOG",    "BNWAS", "PELORUS",
                                  "ROLL",  "DR",   "VDR",  "ROUTE", "USW", "NAVTEX", "WIND", "INS", "SFI"};
    return type >= 0 && type <= sd::SfiTransmitter ? names[type] : "SENSOR";
}
} // namespace

SensorManagerStandIn::SensorManagerStandIn(std::weak_ptr<ev::IEventDispatcher> dispatcher,
                                           std::weak_ptr<velmora::logger::ILogger> logger,
                                           std::string configDirectory, Clock clock)
    : m_dispatcher(std::move(dispatcher)),
      m_logger(std::move(logger)),
      m_configPath(configDirectory + "/sensor_manager/sensors.json"),
      m_clock(clock ? std::move(clock) : Clock(steadyMs))
{
    loadConfiguration();
    m_thread = std::thread([this] { run(); });
}

SensorManagerStandIn::~SensorManagerStandIn()
{
    m_link.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

InterfaceInfo SensorManagerStandIn::interfaceInfo() const
{
    return {"sensors", kInterfaceId, "ISensorManager", "v0.0.1", "Sensor manager stand-in", {}};
}

void SensorManagerStandIn::log(int severity, const std::string& text) const
{
    if (auto logger = m_logger.lock()) {
        logger->log(static_cast<LogSeverity>(severity), "[Sensors] " + text);
    }
}

void SensorManagerStandIn::loadConfiguration()
{
    SensorConfigStore store(m_configPath);
    std::vector<sd::SensorConfig> configs;
    std::string error;
    switch (store.load(configs, error)) {
    case SensorConfigStore::LoadResult::Loaded:
        m_sensors = std::move(configs);
        m_receivers.clear();
        return;
    case SensorConfigStore::LoadResult::Missing:
        m_sensors = SensorConfigStore::demonstrationSet();
        m_receivers.clear();
        log(LogSeverity::INFO, "no sensor configuration at " + m_configPath + ", using the demonstration set");
        break;
    case SensorConfigStore::LoadResult::Unreadable: {
        m_sensors = SensorConfigStore::demonstrationSet();
        m_receivers.clear();
        std::string keepError;
        if (store.keepAsBad(keepError)) {
            log(LogSeverity::ERROR, "cannot read the sensor configuration " + m_configPath + ": " + error +
                                        "; kept as " + m_configPath + ".bad, using the demonstration set");
        } else {
            // Not overwritten when it cannot be kept: the demonstration set lives in memory only.
            log(LogSeverity::ERROR, "cannot read the sensor configuration " + m_configPath + ": " + error +
                                        "; " + keepError + ", using the demonstration set without storing it");
            return;
        }
        break;
    }
    }
    if (!storeLocked(error)) {
        log(LogSeverity::ERROR, "cannot store the sensor configuration " + m_configPath + ": " + error);
    }
}

bool SensorManagerStandIn::storeLocked(std::string& error) const
{
    return SensorConfigStore(m_configPath).save(m_sensors, error);
}

// ---- configuration -------------------------------------------------------------------------

void SensorManagerStandIn::getSerialDevices(std::vector<std::string>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_serialDevices;
}

void SensorManagerStandIn::setSerialDevices(std::vector<std::string> devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serialDevices = std::move(devices);
}

void SensorManagerStandIn::refuseUpdates(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_updateRefusals = count;
}

void SensorManagerStandIn::refuseRemovals(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_removalRefusals = count;
}

bool SensorManagerStandIn::refusedLocked(int& refusals, const char* operation)
{
    if (refusals == 0) {
        return false;
    }
    if (refusals > 0) {
        --refusals;
    }
    log(LogSeverity::ERROR, std::string(operation) + " refused");
    return true;
}

std::map<std::string, int> SensorManagerStandIn::getSentences(sd::SensorType type)
{
    std::map<std::string, int> result;
    for (const auto& name : SensorConfigStore::offeredSentences(type)) {
        result.emplace(name, 0);
    }
    return result;
}

void SensorManagerStandIn::getAvailableSensorTypes(std::vector<sd::SensorType>& out)
{
    out.clear();
    for (int t = sd::Position; t <= sd::SfiTransmitter; ++t) {
        out.push_back(static_cast<sd::SensorType>(t));
    }
}

bool SensorManagerStandIn::updateSensorConfig(const sd::SensorConfig& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refusedLocked(m_updateRefusals, "updateSensorConfig")) {
        return false;
    }
    auto it = std::find_if(m_sensors.begin(), m_sensors.end(), [&](const auto& s) { return s.id == config.id; });
    if (it == m_sensors.end()) {
        log(LogSeverity::ERROR, "updateSensorConfig: no sensor " + config.id);
        return false;
    }
    const sd::SensorConfig previous = *it;
    *it = config;
    m_receivers.clear();
    std::string error;
    if (!storeLocked(error)) {
        *it = previous;
        log(LogSeverity::ERROR, "cannot store the sensor configuration " + m_configPath + ": " + error);
        return false;
    }
    enqueue(ev::SensorConfigEvent, config);
    return true;
}

void SensorManagerStandIn::getSensorConfigs(std::vector<sd::SensorConfig>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_sensors;
}

bool SensorManagerStandIn::addSensor(sd::SensorType type, const std::string& defaultName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sd::SensorConfig config;
    config.type = type;
    for (int n = 1;; ++n) {
        const std::string id = typeName(type) + std::to_string(n);
        if (sensorLocked(id) == nullptr) {
            config.id = id;
            break;
        }
    }
    config.name = defaultName.empty() ? config.id : defaultName;
    m_sensors.push_back(config);
    m_receivers.clear();
    std::string error;
    if (!storeLocked(error)) {
        m_sensors.pop_back();
        log(LogSeverity::ERROR, "cannot store the sensor configuration " + m_configPath + ": " + error);
        return false;
    }
    enqueue(ev::SensorConfigEvent, config);
    return true;
}

bool SensorManagerStandIn::removeSensor(const std::string& sensorId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refusedLocked(m_removalRefusals, "removeSensor")) {
        return false;
    }
    auto it = std::find_if(m_sensors.begin(), m_sensors.end(), [&](const auto& s) { return s.id == sensorId; });
    if (it == m_sensors.end()) {
        log(LogSeverity::ERROR, "removeSensor: no sensor " + sensorId);
        return false;
    }
    const sd::SensorConfig removed = *it;
    const auto position = m_sensors.erase(it);
    m_receivers.clear();
    std::string error;
    if (!storeLocked(error)) {
        m_sensors.insert(position, removed);
        log(LogSeverity::ERROR, "cannot store the sensor configuration " + m_configPath + ": " + error);
        return false;
    }
    enqueue(ev::SensorConfigEvent, removed);
    enqueue(ev::SensorDeleted, sd::SensorInfo{removed.id, removed.name, static_cast<int>(removed.type)});
    return true;
}

void SensorManagerStandIn::startTrace(const std::string& sensorId, std::shared_ptr<sd::ISensorTraceCallback> cb)
{
    if (!cb) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_traces.emplace(sensorId, std::move(cb));
    m_traceCount = m_traces.size();
}

void SensorManagerStandIn::stopTrace(const std::string& sensorId, std::shared_ptr<sd::ISensorTraceCallback> cb)
{
    // Taking the trace lock waits for a callback in progress; none comes after.
    std::lock_guard<std::mutex> lock(m_traceMutex);
    auto range = m_traces.equal_range(sensorId);
    for (auto it = range.first; it != range.second;) {
        it = it->second == cb ? m_traces.erase(it) : std::next(it);
    }
    if (m_traces.count(sensorId) == 0) {
        m_sortedTraces.erase(sensorId);
    }
    m_traceCount = m_traces.size();
}

std::map<int, int> SensorManagerStandIn::getSfiCollisionDetection(sd::SensorType type)
{
    // The binary-file devices speak IEC 61162-450 only; the others any port a console has.
    switch (type) {
    case sd::VDR:
    case sd::Route:
    case sd::SfiTransmitter: return {{2, 0}};
    default: return {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    }
}

std::map<sd::TransmissionGroup, sd::NetAddress> SensorManagerStandIn::getTransmissionGroupAddresses()
{
    // IEC 61162-450 multicast groups, "MISC" 0 to "RRUDP5" 38: 239.192.0.(n+1), port 60001 + n.
    std::map<sd::TransmissionGroup, sd::NetAddress> groups;
    for (int n = 0; n <= 38; ++n) {
        groups[n] = {"239.192.0." + std::to_string(n + 1), static_cast<uint16_t>(60001 + n)};
    }
    return groups;
}

sd::NetAddress SensorManagerStandIn::getStandardIp(sd::SensorType type)
{
    // The group the standard gives the kind of data: NAVD, TGTD, VDRD, else MISC.
    sd::TransmissionGroup group = sd::transmissionGroupOf("MISC");
    switch (type) {
    case sd::Position:
    case sd::Heading:
    case sd::SpeedLog:
    case sd::Echo: group = sd::transmissionGroupOf("NAVD"); break;
    case sd::AIS:
    case sd::ARPA: group = sd::transmissionGroupOf("TGTD"); break;
    case sd::VDR: group = sd::transmissionGroupOf("VDRD"); break;
    default: break;
    }
    return getTransmissionGroupAddresses()[group];
}

std::vector<std::string> SensorManagerStandIn::getRegularTalkers()
{
    return {"AI", "AP", "EC", "GN", "GP", "HE", "II", "RA", "SD", "VW", "WI"};
}

bool SensorManagerStandIn::isPortEstablished(const std::string& portId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_sensors.begin(), m_sensors.end(),
                       [&](const auto& s) { return !portId.empty() && s.portId == portId && s.enabled; });
}

std::string SensorManagerStandIn::getSensorData(int sensorType, int dataType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_choices.find({sensorType, dataType});
    return it != m_choices.end() ? it->second.sourceId : std::string();
}

void SensorManagerStandIn::setOwnSfi(const std::string& sfi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownSfi = sfi;
}

std::string SensorManagerStandIn::getOwnSfi()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownSfi;
}

void SensorManagerStandIn::setActiveInterfaces(const std::vector<std::pair<std::string, std::string>>& hwAndIpv4)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interfaces = hwAndIpv4;
}

std::vector<std::pair<std::string, std::string>> SensorManagerStandIn::getIpInterfaces()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_interfaces;
}

std::string SensorManagerStandIn::getSensorName(const std::string& sensorId)
{
    if (sensorId == kManualSource || sensorId == "DR" || sensorId == "EP") {
        return sensorId;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const sd::SensorConfig* sensor = sensorLocked(sensorId);
    return sensor != nullptr ? sensor->name : std::string();
}

uint64_t SensorManagerStandIn::writeSentence(const std::string& sensorId, const std::string& sentence)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sensorLocked(sensorId) == nullptr) {
        log(LogSeverity::ERROR, "writeSentence: no sensor " + sensorId);
        return 0;
    }
    Write write;
    write.messageNumber = m_nextMessageNumber++;
    write.sensorId = sensorId;
    write.payload = sentence;
    m_writes.push_back(write);
    return write.messageNumber;
}

uint64_t SensorManagerStandIn::writeFile(const std::string& sensorId, const std::string& payload,
                                         const std::map<sd::WriteOption, std::any>& options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sensorLocked(sensorId) == nullptr) {
        log(LogSeverity::ERROR, "writeFile: no sensor " + sensorId);
        return 0;
    }
    const auto option = [&options](sd::WriteOption key) -> const std::any* {
        const auto it = options.find(key);
        return it != options.end() ? &it->second : nullptr;
    };
    const bool* isFile = option(sd::IsFile) != nullptr ? std::any_cast<bool>(option(sd::IsFile)) : nullptr;
    const auto* destinations = option(sd::Destinations) != nullptr
                                   ? std::any_cast<std::vector<std::string>>(option(sd::Destinations))
                                   : nullptr;
    const std::string destination = destinations != nullptr && !destinations->empty() ? destinations->front() : "";
    const auto peer = m_peers.find(destination);

    Write write;
    write.messageNumber = m_nextMessageNumber++;
    write.sensorId = sensorId;
    write.payload = payload;
    write.isFile = isFile == nullptr || *isFile;
    write.options = options;
    sd::SensorWriteStatus status;
    status.messageNumber = write.messageNumber;
    bool delivered = true;
    if (!write.isFile) {
        const auto* reference = option(sd::FileReference) != nullptr
                                    ? std::any_cast<std::string>(option(sd::FileReference))
                                    : nullptr;
        if (peer != m_peers.end() && !peer->second.linkPath.empty()) {
            // What travels is the text; the other station reads it with the library.
            peer->second.sentences.push_back(payload);
            const QJsonObject message{{"kind", "rrt"},
                                      {"sender", QString::fromStdString(m_ownSfi)},
                                      {"sentence", QString::fromStdString(payload)},
                                      {"reference", QString::fromStdString(reference != nullptr ? *reference : "")}};
            delivered = vlmcommon::nmea::data::NmeaRRT::parse(payload).has_value() &&
                        sendToLinkedLocked(peer->second, QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
        } else if (peer != m_peers.end() && m_writeOutcome == WriteOutcome::Success) {
            sentenceToPeerLocked(destination, payload, reference != nullptr ? *reference : std::string());
        }
    } else {
        // The recorder reads the file after writeFile has returned, and the caller deletes it when
        // the status comes: the copy is taken now, so it is there before any status goes out.
        const std::filesystem::path copyDirectory =
            std::filesystem::path(m_configPath).parent_path() / "written";
        std::error_code error;
        std::filesystem::create_directories(copyDirectory, error);
        const std::filesystem::path copy =
            copyDirectory /
            (std::to_string(write.messageNumber) + "-" + std::filesystem::path(payload).filename().string());
        delivered = !error && std::filesystem::copy_file(payload, copy,
                                                         std::filesystem::copy_options::overwrite_existing, error);
        if (delivered) {
            write.copy = copy.string();
        } else {
            log(LogSeverity::ERROR, "writeFile: cannot read " + payload);
        }
        if (delivered && peer != m_peers.end() && !peer->second.linkPath.empty() &&
            m_writeOutcome == WriteOutcome::Success) {
            const uint32_t block = m_nextBlock++;
            QFile file(QString::fromStdString(copy.string()));
            const auto* mime = option(sd::MimeType) != nullptr ? std::any_cast<std::string>(option(sd::MimeType))
                                                                : nullptr;
            QJsonObject message{{"kind", "file"},
                                {"sender", QString::fromStdString(m_ownSfi)},
                                {"block", static_cast<double>(block)},
                                {"mime", QString::fromStdString(mime != nullptr ? *mime : std::string())},
                                {"name", QString::fromStdString(std::filesystem::path(payload).filename().string())}};
            delivered = file.open(QIODevice::ReadOnly);
            if (delivered) {
                message.insert("data", QString::fromLatin1(file.readAll().toBase64()));
                delivered = sendToLinkedLocked(peer->second, QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
            }
            if (delivered) {
                peer->second.files.push_back({block, {}, mime != nullptr ? *mime : std::string()});
                status.properties[10] = block;
            }
        } else if (delivered && peer != m_peers.end() && m_writeOutcome == WriteOutcome::Success) {
            const uint32_t block = m_nextBlock++;
            const std::filesystem::path directory =
                std::filesystem::path(m_configPath).parent_path().parent_path() / "peers" / destination;
            const std::filesystem::path target =
                directory / (std::to_string(block) + "-" + std::filesystem::path(payload).filename().string());
            std::filesystem::create_directories(directory, error);
            delivered = !error && std::filesystem::copy_file(copy, target,
                                                             std::filesystem::copy_options::overwrite_existing, error);
            if (delivered) {
                const auto* mime = option(sd::MimeType) != nullptr ? std::any_cast<std::string>(option(sd::MimeType))
                                                                    : nullptr;
                peer->second.files.push_back({block, target.string(), mime != nullptr ? *mime : std::string()});
                status.properties[10] = block;
            }
        }
    }
    if (m_writeOutcome != WriteOutcome::Never) {
        status.success = delivered && m_writeOutcome == WriteOutcome::Success;
        m_dueStatuses.emplace(now() + m_writeDelayMs, status);
        ++m_wakeRequests;
        m_wake.notify_all();
    }
    m_writes.push_back(write);
    return write.messageNumber;
}

void SensorManagerStandIn::addPeer(const std::string& sfi, PeerAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers[sfi].answer = answer;
}

std::vector<SensorManagerStandIn::PeerFile> SensorManagerStandIn::peerFiles(const std::string& sfi) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_peers.find(sfi);
    return it != m_peers.end() ? it->second.files : std::vector<PeerFile>{};
}

std::vector<std::string> SensorManagerStandIn::peerSentences(const std::string& sfi) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_peers.find(sfi);
    return it != m_peers.end() ? it->second.sentences : std::vector<std::string>{};
}

std::string SensorManagerStandIn::deliveryDirectory() const
{
    return (std::filesystem::path(m_configPath).parent_path() / "delivered").string();
}

void SensorManagerStandIn::sentenceToPeerLocked(const std::string& sfi, const std::string& sentence,
                                                const std::string& reference)
{
    Peer& peer = m_peers[sfi];
    peer.sentences.push_back(sentence);
    const auto rrt = vlmcommon::nmea::data::NmeaRRT::parse(sentence);
    if (!rrt) {
        log(LogSeverity::WARNING, "peer " + sfi + " got a sentence that is not an RRT: " + sentence);
        return;
    }
    // Only an announcement of a file the peer holds is answered.
    const bool known = std::any_of(peer.files.begin(), peer.files.end(), [&reference](const PeerFile& file) {
        char text[16];
        std::snprintf(text, sizeof text, "N%x", file.block);
        return reference == text;
    });
    if (reference.empty() || !known || peer.answer == PeerAnswer::Silent) {
        return;
    }
    vlmcommon::nmea::data::NmeaRRT answer = *rrt;
    answer.address = "$" + sfi.substr(0, 2);
    answer.activeWaypoint.reset();
    answer.secondStatus = 'A';
    answer.intendedAppStatus = vlmcommon::nmea::data::NmeaRRT::IntendedAppStatus::Pending;
    rrtToThisStationLocked(sfi, answer, {});
    answer.intendedAppStatus = static_cast<vlmcommon::nmea::data::NmeaRRT::IntendedAppStatus>(peer.answer);
    rrtToThisStationLocked(sfi, answer, {});
}

std::string SensorManagerStandIn::routeSensorLocked() const
{
    for (const auto& sensor : m_sensors) {
        if (sensor.type == sd::SensorType::Route && sensor.enabled) {
            return sensor.id;
        }
    }
    return {};
}

bool SensorManagerStandIn::rrtToThisStationLocked(const std::string& peerSfi,
                                                  const vlmcommon::nmea::data::NmeaRRT& rrt,
                                                  const std::string& reference)
{
    // What travels is the text: the record this station sees is the library's reading of it.
    const std::string sentence = rrt.serialize();
    const auto parsed = vlmcommon::nmea::data::NmeaRRT::parse(sentence);
    if (!parsed) {
        log(LogSeverity::ERROR, "peer " + peerSfi + ": RRT not written for route " + rrt.routeName);
        return false;
    }
    auto record = std::make_shared<sd::RouteSentenceRRT>();
    record->routeName = parsed->routeName;
    record->routeVersion = parsed->routeVersion;
    record->routeStatus = parsed->routeStatus;
    record->secondStatus = parsed->secondStatus;
    record->intendedAppStatus = static_cast<int>(parsed->intendedAppStatus);
    record->sentence = sentence;
    record->talker = parsed->address.substr(1);
    record->formatter = "RRT";
    record->crcPresent = true;
    record->crcValid = true;
    record->properties[0] = peerSfi;
    if (!reference.empty()) {
        record->properties[3] = reference;
    }
    record->receivedMs = now();
    sd::SensorDataEvent event;
    event.dataType = sd::datatype::Rrt;
    event.data = std::move(record);
    event.sensorId = routeSensorLocked();
    enqueue(ev::SensorDatumEvent, event);
    return true;
}

uint32_t SensorManagerStandIn::peerSendFile(const std::string& peerSfi, const std::string& path,
                                           const std::string& mimeType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t block = m_nextBlock++;
    const std::filesystem::path directory = std::filesystem::path(m_configPath).parent_path() / "delivered";
    const std::filesystem::path target =
        directory / (std::to_string(block) + "-" + std::filesystem::path(path).filename().string());
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, error)) {
        log(LogSeverity::ERROR, "peer " + peerSfi + ": cannot read " + path);
        return 0;
    }
    auto file = std::make_shared<sd::BinaryFileData>();
    file->filePath = target.string();
    file->properties[0] = peerSfi;
    file->properties[8] = mimeType;
    file->properties[10] = block;
    enqueue(ev::SensorBinaryData, sd::SensorBinaryDataEvent{file, {}});
    return block;
}

void SensorManagerStandIn::linkPeer(const std::string& sfi, const std::string& socketPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers[sfi].linkPath = socketPath;
}

bool SensorManagerStandIn::listenForPeers(const std::string& socketPath)
{
    auto link = std::make_unique<PeerLink>();
    std::string error;
    if (!link->listen(socketPath, [this](const std::string& message) { onLinkMessage(message); }, error)) {
        log(LogSeverity::ERROR, "peer link: " + error);
        return false;
    }
    m_link = std::move(link);
    return true;
}

bool SensorManagerStandIn::sendToLinkedLocked(const Peer& peer, const std::string& message)
{
    std::string error;
    if (!PeerLink::send(peer.linkPath, message, error)) {
        log(LogSeverity::ERROR, "peer link: " + error);
        return false;
    }
    return true;
}

// On the link's thread: a file or a sentence from the station in the other process.
void SensorManagerStandIn::onLinkMessage(const std::string& text)
{
    const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    const std::string kind = message.value("kind").toString().toStdString();
    const std::string sender = message.value("sender").toString().toStdString();
    if (sender.empty()) {
        log(LogSeverity::ERROR, "peer link: a message without its sender");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind == "rrt") {
        const std::string sentence = message.value("sentence").toString().toStdString();
        const auto rrt = vlmcommon::nmea::data::NmeaRRT::parse(sentence);
        if (!rrt) {
            log(LogSeverity::ERROR, "peer link: not an RRT from " + sender + ": " + sentence);
            return;
        }
        rrtToThisStationLocked(sender, *rrt, message.value("reference").toString().toStdString());
        return;
    }
    if (kind != "file") {
        log(LogSeverity::ERROR, "peer link: unknown message from " + sender);
        return;
    }
    // Only the last component of the name the other side gives, never a leading dot.
    std::string name = std::filesystem::path(message.value("name").toString().toStdString()).filename().string();
    if (name.empty() || name[0] == '.') {
        name = "file";
    }
    const auto block = static_cast<uint32_t>(message.value("block").toDouble());
    const std::filesystem::path directory = std::filesystem::path(m_configPath).parent_path() / "delivered";
    const std::filesystem::path target = directory / (std::to_string(block) + "-" + name);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Whole or not at all: the module reads the file as soon as it is announced.
    const QByteArray bytes = QByteArray::fromBase64(message.value("data").toString().toLatin1());
    QString writeError;
    if (error || velmora::ecs::utils::WholeFile::write(QString::fromStdString(target.string()), bytes, writeError) !=
                     velmora::ecs::utils::WholeFile::WriteResult::Written) {
        log(LogSeverity::ERROR, "peer link: cannot store " + target.string());
        return;
    }
    auto data = std::make_shared<sd::BinaryFileData>();
    data->filePath = target.string();
    data->properties[0] = sender;
    data->properties[8] = message.value("mime").toString().toStdString();
    data->properties[10] = block;
    enqueue(ev::SensorBinaryData, sd::SensorBinaryDataEvent{data, {}});
}

bool SensorManagerStandIn::peerSendRrt(const std::string& peerSfi, const vlmcommon::nmea::data::NmeaRRT& rrt,
                                       const std::string& reference)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return rrtToThisStationLocked(peerSfi, rrt, reference);
}

void SensorManagerStandIn::setWriteOutcome(WriteOutcome outcome, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeOutcome = outcome;
    m_writeDelayMs = std::max(0, delayMs);
}

void SensorManagerStandIn::emitDiscrepancy(const sd::SensorDataDifferenceEvent& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    enqueue(ev::SensorDiscrepancyEvent, event);
}

void SensorManagerStandIn::emitPortStatus(const std::string& notice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    enqueue(ev::PortConnectionStatus, notice);
}

void SensorManagerStandIn::noteLatestLocked(int dataType, const sd::SensorData& record, const std::string& sensorId,
                                            int64_t nowMs)
{
    if (dataType == 0) {
        if (const auto* position = dynamic_cast<const sd::GnssLatLon*>(&record)) {
            Measured& measured = m_measured[sensorId];
            measured.lat = position->lat;
            measured.lon = position->lon;
            measured.positionMs = nowMs;
        }
    } else if (dataType == 7) {
        const auto* heading = dynamic_cast<const sd::CompassHeading*>(&record);
        if (heading != nullptr && heading->isValid() && heading->heading >= 0.0 && heading->heading <= 360.0) {
            Measured& measured = m_measured[sensorId];
            measured.heading = heading->heading;
            measured.headingMs = nowMs;
        }
    } else if (dataType == 20) {
        const auto* speed = dynamic_cast<const sd::SpeedTroughWater*>(&record);
        if (speed != nullptr && speed->valid) {
            Measured& measured = m_measured[sensorId];
            measured.speed = speed->speed;
            measured.speedMs = nowMs;
        }
    }
}

void SensorManagerStandIn::discrepanciesLocked(int64_t nowMs, std::vector<Outgoing>& out)
{
    if (m_measured.empty() || nowMs < m_nextDiscrepancyMs) {
        return;
    }
    m_nextDiscrepancyMs = nowMs + 1000;
    // The antenna's position moved back to the ship's reference point, along the heading in use;
    // without a heading the antenna's own position stands for it.
    const auto atReference = [this](const sd::SensorConfig& sensor, double lat, double lon, double& refLat,
                                    double& refLon) {
        refLat = lat;
        refLon = lon;
        const double heading = headingInUseLocked();
        const double forward = sensor.posX;
        const double starboard = sensor.posY;
        if (std::isnan(heading) || (forward == 0.0 && starboard == 0.0)) {
            return;
        }
        const double bearing = heading + std::atan2(starboard, forward) * 180.0 / M_PI + 180.0;
        ScenarioTrack::direct(lat, lon, std::fmod(bearing, 360.0), std::hypot(forward, starboard), refLat, refLon);
    };
    for (const auto& sensor : m_sensors) {
        if (!sensor.enabled ||
            (sensor.type != sd::Position && sensor.type != sd::Heading && sensor.type != sd::SpeedLog)) {
            continue;
        }
        const int dataType = sensor.type == sd::Position ? 0 : (sensor.type == sd::Heading ? 7 : 20);
        const auto choice = m_choices.find({static_cast<int>(sensor.type), dataType});
        if (choice == m_choices.end() || choice->second.sourceId.empty() || choice->second.sourceId == sensor.id) {
            continue;
        }
        const auto mine = m_measured.find(sensor.id);
        const auto theirs = m_measured.find(choice->second.sourceId);
        const sd::SensorConfig* source = sensorLocked(choice->second.sourceId);
        if (mine == m_measured.end() || theirs == m_measured.end() || source == nullptr) {
            continue;
        }
        const auto fresh = [&](int64_t ms, const sd::SensorConfig& of) {
            return nowMs - ms <= static_cast<int64_t>(of.timeout);
        };
        sd::SensorDataDifferenceEvent event;
        event.sensorId = sensor.id;
        if (sensor.type == sd::Position) {
            if (!fresh(mine->second.positionMs, sensor) || !fresh(theirs->second.positionMs, *source)) {
                continue;
            }
            auto difference = std::make_shared<sd::PositionDifference>();
            atReference(*source, theirs->second.lat, theirs->second.lon, difference->lat1, difference->lon1);
            difference->lat2 = mine->second.lat;
            difference->lon2 = mine->second.lon;
            atReference(sensor, mine->second.lat, mine->second.lon, difference->lat3, difference->lon3);
            event.difference = difference;
        } else if (sensor.type == sd::Heading) {
            if (!fresh(mine->second.headingMs, sensor) || !fresh(theirs->second.headingMs, *source)) {
                continue;
            }
            auto difference = std::make_shared<sd::HeadingDifference>();
            double degrees = std::fmod(mine->second.heading - theirs->second.heading, 360.0);
            if (degrees > 180.0) {
                degrees -= 360.0;
            } else if (degrees <= -180.0) {
                degrees += 360.0;
            }
            difference->degrees = degrees;
            event.difference = difference;
        } else {
            if (!fresh(mine->second.speedMs, sensor) || !fresh(theirs->second.speedMs, *source)) {
                continue;
            }
            auto difference = std::make_shared<sd::SpeedTroughWaterDifference>();
            difference->knots = mine->second.speed - theirs->second.speed;
            event.difference = difference;
        }
        out.push_back({ev::SensorDiscrepancyEvent, std::move(event)});
    }
}

void SensorManagerStandIn::emitBamSentence(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    enqueue(ev::BamSentenceEvent, text);
}

std::pair<bool, double> SensorManagerStandIn::getManualHeading()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_manualHeading.on, m_manualHeading.heading};
}

std::pair<bool, double> SensorManagerStandIn::getManualSpeed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_manualSpeed.on, m_manualSpeed.stw};
}

void SensorManagerStandIn::setManualHeading(const sd::ManualHeading& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const sd::ManualHeading before = m_manualHeading;
    m_manualHeading = value;
    if (manualSourceLocked(sd::Heading, 7, before.on, value.on) || (value.on && value.heading != before.heading)) {
        auto record = std::make_shared<sd::CompassHeading>();
        record->heading = value.heading;
        record->isMagnetic = false;
        record->modeIndicator = 'M';
        publishManualLocked(7, record);
    }
    // Dead reckoning may start or stop with it.
    ++m_wakeRequests;
    m_wake.notify_all();
}

void SensorManagerStandIn::setManualSpeed(const sd::ManualSpeed& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const sd::ManualSpeed before = m_manualSpeed;
    m_manualSpeed = value;
    if (manualSourceLocked(sd::SpeedLog, 20, before.on, value.on) || (value.on && value.stw != before.stw)) {
        auto record = std::make_shared<sd::SpeedTroughWater>();
        record->speed = value.stw;
        record->course = 361.0; // a speed entered by hand has no course
        record->valid = true;
        record->modeChar = 'M';
        publishManualLocked(20, record);
    }
    // Dead reckoning may start or stop with it.
    ++m_wakeRequests;
    m_wake.notify_all();
}

bool SensorManagerStandIn::manualSourceLocked(int sensorType, int dataType, bool wasOn, bool on)
{
    if (wasOn == on) {
        return false;
    }
    // Switched on, the navigator's value is the source of the data type; switched off, the data
    // type has no source until a sensor speaks again.
    Choice& choice = m_choices[{sensorType, dataType}];
    choice.sourceId = on ? kManualSource : std::string();
    choice.lastDataMs = now();
    (dataType == 7 ? m_sensorHeading : m_sensorSpeed) = kNoValue;
    enqueue(ev::SensorSwitchEvent, sd::SwitchSensor{sensorType, dataType, {}, choice.sourceId});
    return on;
}

void SensorManagerStandIn::publishManualLocked(int dataType, std::shared_ptr<sd::SensorData> record)
{
    sd::SensorDataEvent event;
    event.dataType = dataType;
    event.data = std::move(record);
    event.sensorId = kManualSource;
    enqueue(ev::SensorDatumEvent, std::move(event));
}

sd::ManualPosition SensorManagerStandIn::getManualPosition()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_manualPosition;
}

void SensorManagerStandIn::setManualPosition(const sd::ManualPosition& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manualPosition = value;
    // Dead reckoning may start or stop with it.
    ++m_wakeRequests;
    m_wake.notify_all();
}

sd::DriftData SensorManagerStandIn::getDriftData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drift;
}

void SensorManagerStandIn::setDriftData(const sd::DriftData& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A drift switched on, or given a new time, counts its time from now.
    if (value.on && (!m_drift.on || value.timeH != m_drift.timeH)) {
        m_driftStartMs = now();
    }
    m_drift = value;
}

int SensorManagerStandIn::getDriftTimeLeft()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_drift.on || !(m_drift.timeH > 0.0)) {
        return INT_MIN;
    }
    const int64_t leftMs = static_cast<int64_t>(m_drift.timeH * 3600000.0) - (now() - m_driftStartMs);
    if (leftMs > 0) {
        return -static_cast<int>((leftMs + 999) / 1000);
    }
    return static_cast<int>(-leftMs / 1000);
}

bool SensorManagerStandIn::isDeadReckoningActive()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return deadReckoningLocked();
}

bool SensorManagerStandIn::deadReckoningLocked() const
{
    return m_positionLost && !std::isnan(headingInUseLocked()) && !std::isnan(speedInUseLocked());
}

double SensorManagerStandIn::headingInUseLocked() const
{
    return m_manualHeading.on ? m_manualHeading.heading : m_sensorHeading;
}

double SensorManagerStandIn::speedInUseLocked() const
{
    return m_manualSpeed.on ? m_manualSpeed.stw : m_sensorSpeed;
}

void SensorManagerStandIn::emitTrouble(const sd::SensorTrouble& trouble, bool begins)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    enqueue(begins ? ev::SensorTroubleAdded : ev::SensorTroubleRemoved, trouble);
}

void SensorManagerStandIn::troubleLocked(const sd::SensorTrouble& trouble, bool begins, std::vector<Outgoing>& out)
{
    // Asked with every datum that a trouble ended: mostly none is open.
    if (!begins && m_troubles.empty()) {
        return;
    }
    const auto key = std::make_tuple(trouble.sensorName, trouble.kind, trouble.dataType, trouble.sentence);
    if (begins ? m_troubles.insert(key).second : m_troubles.erase(key) != 0) {
        out.push_back({begins ? ev::SensorTroubleAdded : ev::SensorTroubleRemoved, trouble});
    }
}

void SensorManagerStandIn::applyCorrectionsLocked(sd::SensorData& record) const
{
    // The navigator's corrections are added to what the sensors measure, and told as deltas.
    if (m_positionCorrection[0] == 0.0 && m_positionCorrection[1] == 0.0 && m_headingCorrection == 0.0 &&
        m_speedCorrection == 0.0) {
        return; // as mostly: nothing to add to any record
    }
    if (auto* position = dynamic_cast<sd::GnssLatLon*>(&record)) {
        if (m_positionCorrection[0] != 0.0 || m_positionCorrection[1] != 0.0) {
            position->lat = std::clamp(position->lat + m_positionCorrection[0], -90.0, 90.0);
            position->lon += m_positionCorrection[1];
            if (position->lon > 180.0) {
                position->lon -= 360.0;
            } else if (position->lon < -180.0) {
                position->lon += 360.0;
            }
            position->deltaLat = m_positionCorrection[0];
            position->deltaLon = m_positionCorrection[1];
        }
    } else if (auto* heading = dynamic_cast<sd::CompassHeading*>(&record)) {
        if (m_headingCorrection != 0.0 && heading->heading <= 360.0) {
            heading->heading = std::fmod(heading->heading + m_headingCorrection + 360.0, 360.0);
            heading->deltaHeading = m_headingCorrection;
        }
    } else if (auto* speed = dynamic_cast<sd::SpeedTroughWater*>(&record)) {
        if (m_speedCorrection != 0.0) {
            speed->speed = std::max(0.0, speed->speed + m_speedCorrection);
            speed->deltaSpeed = m_speedCorrection;
        }
    }
}

void SensorManagerStandIn::deadReckonLocked(int64_t nowMs, std::vector<Outgoing>& out)
{
    if (!deadReckoningLocked() || nowMs < m_nextDeadReckoningMs) {
        return;
    }
    const double seconds = m_haveFix ? 1.0 : 0.0;
    m_nextDeadReckoningMs = m_nextDeadReckoningMs + 1000 > nowMs ? m_nextDeadReckoningMs + 1000 : nowMs + 1000;
    double lat = m_manualPosition.on ? m_manualPosition.lat : m_fixLat;
    double lon = m_manualPosition.on ? m_manualPosition.lon : m_fixLon;
    if (!m_manualPosition.on && !m_haveFix) {
        return; // nothing to reckon from
    }
    const double heading = headingInUseLocked();
    const double speedKn = speedInUseLocked();
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    constexpr double kMetresPerDegree = 111120.0;
    double north = speedKn * 1852.0 / 3600.0 * seconds * std::cos(heading * kRad);
    double east = speedKn * 1852.0 / 3600.0 * seconds * std::sin(heading * kRad);
    if (m_drift.on) {
        north += m_drift.speedKn * 1852.0 / 3600.0 * seconds * std::cos(m_drift.course * kRad);
        east += m_drift.speedKn * 1852.0 / 3600.0 * seconds * std::sin(m_drift.course * kRad);
    }
    if (!m_manualPosition.on) {
        lat += north / kMetresPerDegree;
        lon += east / (kMetresPerDegree * std::max(0.01, std::cos(lat * kRad)));
        m_fixLat = lat;
        m_fixLon = lon;
    }
    const std::string source = m_drift.on ? "EP" : "DR";
    auto position = std::make_shared<sd::GnssLatLon>();
    position->lat = lat;
    position->lon = lon;
    position->modeIndicator = 'E';
    sd::SensorDataEvent fix;
    fix.dataType = 0;
    fix.data = position;
    fix.sensorId = source;
    out.push_back({ev::SensorDatumEvent, std::move(fix)});
    auto motion = std::make_shared<sd::GnssCogSog>();
    motion->cog = static_cast<float>(heading);
    motion->sog = static_cast<float>(speedKn);
    motion->valid = true;
    motion->modeIndicator = 'E';
    sd::SensorDataEvent course;
    course.dataType = 3;
    course.data = motion;
    course.sensorId = source;
    out.push_back({ev::SensorDatumEvent, std::move(course)});
}

void SensorManagerStandIn::getPositionCorrection(double& lat, double& lon)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    lat = m_positionCorrection[0];
    lon = m_positionCorrection[1];
}

void SensorManagerStandIn::setPositionCorrection(double lat, double lon)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_positionCorrection[0] = lat;
    m_positionCorrection[1] = lon;
}

void SensorManagerStandIn::getHeadingCorrection(double& deg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    deg = m_headingCorrection;
}

void SensorManagerStandIn::setHeadingCorrection(double deg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_headingCorrection = deg;
}

void SensorManagerStandIn::getSpeedCorrection(double& kn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    kn = m_speedCorrection;
}

void SensorManagerStandIn::setSpeedCorrection(double kn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_speedCorrection = kn;
}

// ---- test control --------------------------------------------------------------------------

void SensorManagerStandIn::setSensors(std::vector<sd::SensorConfig> sensors)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sensors = std::move(sensors);
    m_receivers.clear();
    std::string error;
    if (!storeLocked(error)) {
        log(LogSeverity::ERROR, "cannot store the sensor configuration " + m_configPath + ": " + error);
    }
    for (const auto& sensor : m_sensors) {
        enqueue(ev::SensorConfigEvent, sensor);
    }
}

void SensorManagerStandIn::inject(int dataType, std::shared_ptr<sd::SensorData> record, const std::string& sensorId,
                                  bool fromMaster)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const sd::SensorConfig* sensor = sensorLocked(sensorId);
    if (!fromMaster && sensor != nullptr) {
        if (sensor->enabled) {
            std::vector<Outgoing> out;
            offerLocked(dataType, std::move(record), *sensor, now(), sd::nowMs(), out);
            for (auto& event : out) {
                m_outbox.push_back(std::move(event));
            }
            ++m_wakeRequests;
            m_wake.notify_all();
        }
        return;
    }
    sd::SensorDataEvent event;
    event.dataType = dataType;
    event.data = std::move(record);
    event.sensorId = sensorId;
    event.fromMaster = fromMaster;
    enqueue(ev::SensorDatumEvent, event);
}

bool SensorManagerStandIn::replayFile(const std::string& path, double rateHz, double speed)
{
    std::string error;
    auto source = ReplaySource::open(path, rateHz, speed, &error);
    if (!source) {
        log(LogSeverity::ERROR, "replay: " + error);
        return false;
    }
    log(LogSeverity::INFO, "replaying " + path + (source->timedByLog() ? ", timed by its UTC" : ", at a fixed line rate"));
    addSource(std::move(source));
    return true;
}

void SensorManagerStandIn::addSource(std::unique_ptr<LineSource> source)
{
    if (!source) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newSources.push_back({std::move(source), now()});
    m_sourcesFinished = false;
    ++m_wakeRequests;
    m_wake.notify_all();
}

void SensorManagerStandIn::stopSources()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newSources.clear();
    m_dropSources = true;
    ++m_wakeRequests;
    m_wake.notify_all();
}

void SensorManagerStandIn::feedText(std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingTexts.push_back(std::move(text));
    ++m_wakeRequests;
    m_wake.notify_all();
}

void SensorManagerStandIn::switchSource(int sensorType, int dataType, const std::string& sourceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Choice& choice = m_choices[{sensorType, dataType}];
    choice.sourceId = sourceId;
    choice.lastDataMs = now();
    enqueue(ev::SensorSwitchEvent, sd::SwitchSensor{sensorType, dataType, {}, sourceId});
}

void SensorManagerStandIn::setAntennaOffset(double forward, double starboard)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& sensor : m_sensors) {
        if (sensor.type == sd::Position) {
            sensor.posX = static_cast<float>(forward);
            sensor.posY = static_cast<float>(starboard);
            enqueue(ev::SensorConfigEvent, sensor);
        }
    }
}

void SensorManagerStandIn::setMasterAvailability(int dataType, bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    enqueue(ev::MasterDataAvailabilityEvent, sd::SensorStatusEvent{dataType, available});
}

std::vector<SensorManagerStandIn::Write> SensorManagerStandIn::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

std::map<std::string, uint64_t> SensorManagerStandIn::inputCounts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, uint64_t> counts;
    for (size_t i = 1; i < m_counts.size(); ++i) {
        if (m_counts[i] != 0) {
            counts[lineFaultName(static_cast<LineFault>(i))] = m_counts[i];
        }
    }
    if (m_crcFailed != 0) {
        counts["checksum failed"] = m_crcFailed;
    }
    return counts;
}

std::map<std::string, uint64_t> SensorManagerStandIn::droppedFormatters() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_droppedFormatters;
}

bool SensorManagerStandIn::waitIdle(int timeoutMs)
{
    if (std::this_thread::get_id() == m_thread.get_id()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = ++m_wakeRequests;
    m_wake.notify_all();
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_passesDone >= target && !m_working; });
}

bool SensorManagerStandIn::sourcesFinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sourcesFinished && m_newSources.empty();
}

// ---- the stand-in's thread -----------------------------------------------------------------

void SensorManagerStandIn::enqueue(int id, std::any payload)
{
    m_outbox.push_back({id, std::move(payload)});
    ++m_wakeRequests;
    m_wake.notify_all();
}

const sd::SensorConfig* SensorManagerStandIn::sensorLocked(const std::string& id) const
{
    for (const auto& sensor : m_sensors) {
        if (sensor.id == id) {
            return &sensor;
        }
    }
    return nullptr;
}

const sd::SensorConfig* SensorManagerStandIn::receiverLocked(int sensorType, const std::string& talker,
                                                             const std::string& formatter) const
{
    // The choice is looked up with every line, and a few kinds of line make up a stream: it is
    // kept for each kind until the sensors change. A talker or formatter too long for the key
    // is looked up each time.
    uint64_t key = 0;
    const bool keyed = sensorType >= 0 && sensorType < 256 && talker.size() <= 2 && formatter.size() <= 5;
    if (keyed) {
        const auto pack = [&key](const std::string& text, size_t width) {
            for (size_t i = 0; i < width; ++i) {
                key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
            }
        };
        key = static_cast<uint64_t>(sensorType);
        pack(talker, 2);
        pack(formatter, 5);
        for (const auto& [known, index] : m_receivers) {
            if (known == key) {
                return index >= 0 ? &m_sensors[static_cast<size_t>(index)] : nullptr;
            }
        }
    }
    const sd::SensorConfig* chosen = searchReceiverLocked(sensorType, talker, formatter);
    // A stream of every kind of line there is would only grow the list: it stays short.
    if (keyed && m_receivers.size() < kKnownReceivers) {
        m_receivers.emplace_back(key, chosen != nullptr ? static_cast<int>(chosen - m_sensors.data()) : -1);
    }
    return chosen;
}

const sd::SensorConfig* SensorManagerStandIn::searchReceiverLocked(int sensorType, const std::string& talker,
                                                                   const std::string& formatter) const
{
    // The enabled sensor that lists the formatter (or lists none: it takes all of its type) and
    // whose talker filter lets the talker through ("*", or no filter, lets every one through),
    // best priority first, then the manager's order. On a console each sensor has a port of its
    // own; here one stream of lines is shared out by these filters.
    const sd::SensorConfig* best = nullptr;
    for (const auto& sensor : m_sensors) {
        if (!sensor.enabled || sensor.type != sensorType) {
            continue;
        }
        const bool talks = sensor.talkers.empty() ||
                           std::any_of(sensor.talkers.begin(), sensor.talkers.end(),
                                       [&](const std::string& t) { return t == "*" || t == talker; });
        const bool takes = talks && (sensor.sentences.empty() ||
                                     std::any_of(sensor.sentences.begin(), sensor.sentences.end(),
                                                 [&](const sd::SensorSentence& s) { return s.name == formatter; }));
        if (takes && (best == nullptr || sensor.priority < best->priority)) {
            best = &sensor;
        }
    }
    return best;
}

void SensorManagerStandIn::offerLocked(int dataType, std::shared_ptr<sd::SensorData> record,
                                       const sd::SensorConfig& sensor, int64_t nowMs, int64_t epochMs,
                                       std::vector<Outgoing>& out)
{
    noteLatestLocked(dataType, *record, sensor.id, nowMs);
    Choice& choice = m_choices[{static_cast<int>(sensor.type), dataType}];
    if (choice.sourceId == kManualSource) {
        return; // the navigator's manual value stands in for every sensor
    }
    if (choice.sourceId != sensor.id) {
        const sd::SensorConfig* current = choice.sourceId.empty() ? nullptr : sensorLocked(choice.sourceId);
        const bool better = current == nullptr || !current->enabled || sensor.priority < current->priority;
        if (!better) {
            return;
        }
        choice.sourceId = sensor.id;
        out.push_back({ev::SensorSwitchEvent, sd::SwitchSensor{static_cast<int>(sensor.type), dataType, {}, sensor.id}});
    }
    choice.lastDataMs = nowMs;
    if (!m_troubles.empty()) {
        troubleLocked(sd::SensorTrouble{sensor.name, 0, dataType, {}}, false, out);
    }
    applyCorrectionsLocked(*record);
    if (dataType == 0 && sensor.type == sd::Position) {
        if (const auto* position = dynamic_cast<const sd::GnssLatLon*>(record.get())) {
            m_haveFix = true;
            m_fixLat = position->lat;
            m_fixLon = position->lon;
            m_positionLost = false;
        }
    } else if (dataType == 7 && sensor.type == sd::Heading) {
        // What dead reckoning steers by when the fix is lost; 361 is no heading.
        if (const auto* heading = dynamic_cast<const sd::CompassHeading*>(record.get())) {
            m_sensorHeading = heading->heading >= 0.0 && heading->heading <= 360.0 ? heading->heading : kNoValue;
        }
    } else if (dataType == 20 && sensor.type == sd::SpeedLog) {
        if (const auto* speed = dynamic_cast<const sd::SpeedTroughWater*>(record.get())) {
            m_sensorSpeed = speed->valid ? speed->speed : kNoValue;
        }
    }
    // Filled in a payload let go of before: a flood makes no allocation for its events.
    sd::SensorDataEvent* event = nullptr;
    DispatcherStandIn::SharedPayload payload = SensorDataPool::local().takeDatum(event);
    event->timestamp = epochMs;
    event->dataType = dataType;
    event->data = std::move(record);
    event->sensorId = sensor.id;
    out.push_back({ev::SensorDatumEvent, {}, std::move(payload)});
}

void SensorManagerStandIn::expireLocked(int64_t nowMs, std::vector<Outgoing>& out, std::vector<std::string>& notes)
{
    for (auto& [key, choice] : m_choices) {
        if (choice.sourceId.empty() || choice.sourceId == kManualSource) {
            continue;
        }
        const sd::SensorConfig* sensor = sensorLocked(choice.sourceId);
        const int64_t timeout = sensor != nullptr ? sensor->timeout : 5000;
        if (nowMs - choice.lastDataMs > timeout) {
            notes.push_back("no data from " + choice.sourceId + " for " + std::to_string(timeout) +
                            " ms: data type " + std::to_string(key.second) + " has no source");
            troubleLocked(sd::SensorTrouble{sensor != nullptr ? sensor->name : choice.sourceId, 0, key.second, {}},
                          true, out);
            choice.sourceId.clear();
            out.push_back({ev::SensorSwitchEvent, sd::SwitchSensor{key.first, key.second, {}, {}}});
            if (key == std::make_pair(static_cast<int>(sd::Position), 0)) {
                m_positionLost = true;
                m_nextDeadReckoningMs = nowMs;
            } else if (key == std::make_pair(static_cast<int>(sd::Heading), 7)) {
                m_sensorHeading = kNoValue;
            } else if (key == std::make_pair(static_cast<int>(sd::SpeedLog), 20)) {
                m_sensorSpeed = kNoValue;
            }
        }
    }
    deadReckonLocked(nowMs, out);
}

int64_t SensorManagerStandIn::nextExpiryLocked() const
{
    int64_t next = LineSource::kNever;
    for (const auto& [key, choice] : m_choices) {
        if (choice.sourceId.empty() || choice.sourceId == kManualSource) {
            continue;
        }
        const sd::SensorConfig* sensor = sensorLocked(choice.sourceId);
        const int64_t timeout = sensor != nullptr ? sensor->timeout : 5000;
        next = std::min(next, choice.lastDataMs + timeout + 1);
    }
    if (deadReckoningLocked()) {
        next = std::min(next, m_nextDeadReckoningMs);
    }
    return next;
}

void SensorManagerStandIn::countLocked(LineFault fault, const std::string& source)
{
    ++m_counts[static_cast<size_t>(fault)];
    if (const auto reason = InputDiagnostics::reasonOf(fault)) {
        m_diagnostics.count(source, *reason);
    }
}

LineFault SensorManagerStandIn::processLine(std::string_view text, int64_t nowMs, int64_t epochMs,
                                            std::vector<Outgoing>& out, const std::string& source)
{
    thread_local NmeaLine line;
    thread_local SentenceConverter::Records records;
    const LineFault parsed = NmeaLineParser::parse(text, line);
    if (parsed != LineFault::None) {
        if (parsed != LineFault::Empty) {
            std::lock_guard<std::mutex> lock(m_mutex);
            countLocked(parsed, source);
        }
        return parsed;
    }
    records.clear();
    const LineFault converted = SentenceConverter::convert(line, epochMs, records);
    std::string receiverId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (converted != LineFault::None) {
            countLocked(converted, source);
            if (converted == LineFault::Unhandled) {
                ++m_droppedFormatters[line.formatter];
            }
            return converted;
        }
        if (line.crcPresent && !line.crcValid) {
            ++m_crcFailed;
            m_diagnostics.count(source, InputDiagnostics::Reason::Checksum);
        }
        const sd::SensorConfig* sensor = receiverLocked(SentenceConverter::sensorTypeOf(line), line.talker, line.formatter);
        if (sensor == nullptr) {
            countLocked(LineFault::NoSensor, source);
            return LineFault::NoSensor;
        }
        receiverId = sensor->id;
        // A good checksum ends a checksum trouble; mostly none is open to end.
        if (line.crcPresent && (!line.crcValid || !m_troubles.empty())) {
            const int dataType = records.empty() ? 33 : records.front()->dataType();
            troubleLocked(sd::SensorTrouble{sensor->name, 1, dataType, line.formatter}, !line.crcValid, out);
        }
        for (auto& record : records) {
            const int dataType = record->dataType();
            // Only a position is cast: a cast that fails walks the whole hierarchy of the record.
            auto* position = dataType == sd::datatype::GnssLatLon ? dynamic_cast<sd::GnssLatLon*>(record.get()) : nullptr;
            if (position != nullptr) {
                position->offsetX = sensor->posX;
                position->offsetY = sensor->posY;
            }
            offerLocked(dataType, std::move(record), *sensor, nowMs, epochMs, out);
        }
    }
    records.clear();
    if (m_traceCount.load() == 0) {
        return LineFault::None;
    }
    std::lock_guard<std::mutex> traceLock(m_traceMutex);
    auto range = m_traces.equal_range(receiverId);
    if (range.first == range.second) {
        return LineFault::None;
    }
    // The bytes as a port would have read them, and once a second the latest line of each kind.
    std::vector<char> raw(line.text.begin(), line.text.end());
    raw.push_back('\r');
    raw.push_back('\n');
    SortedTrace& sorted = m_sortedTraces[receiverId];
    sorted.latest[line.talker + line.formatter] = {std::chrono::system_clock::now(), line.text};
    const bool sortedDue = nowMs - sorted.sentMs >= 1000;
    if (sortedDue) {
        sorted.sentMs = nowMs;
    }
    for (auto it = range.first; it != range.second; ++it) {
        try {
            it->second->formatedTrace(line.text);
            it->second->rawTrace(raw);
            if (sortedDue) {
                it->second->sortedTrace(sorted.latest);
            }
        } catch (...) {
            log(LogSeverity::ERROR, "a trace callback of " + receiverId + " threw");
        }
    }
    return LineFault::None;
}

void SensorManagerStandIn::publish(std::vector<Outgoing>& events)
{
    if (events.empty()) {
        return;
    }
    auto dispatcher = m_dispatcher.lock();
    if (!dispatcher) {
        log(LogSeverity::ERROR, "dispatcher is nullptr: " + std::to_string(events.size()) + " events not published");
        events.clear();
        return;
    }
    static const std::string kSender = "sensor_manager";
    if (auto* standIn = dynamic_cast<DispatcherStandIn*>(dispatcher.get())) {
        // The data long delivered come back, to be filled again for the next lines.
        thread_local std::vector<DispatcherStandIn::SharedPayload> unused;
        standIn->sendEvents(events, kSender, &unused);
        SensorDataPool& pool = SensorDataPool::local();
        for (auto& payload : unused) {
            pool.keep(std::move(payload));
        }
        unused.clear();
    } else {
        for (auto& event : events) {
            dispatcher->sendEvent(event.id, event.shared != nullptr ? *event.shared : std::move(event.payload),
                                  ev::EventIdentity::now(kSender));
        }
    }
    events.clear();
}

void SensorManagerStandIn::run()
{
    pthread_setname_np(pthread_self(), "Sensors");
    std::vector<Source> sources;
    std::vector<Outgoing> out;
    std::vector<std::string> texts;
    std::vector<std::string> notes;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const uint64_t requestsSeen = m_wakeRequests;
        m_working = true;
        if (m_dropSources) {
            sources.clear();
            m_dropSources = false;
        }
        for (auto& source : m_newSources) {
            sources.push_back(std::move(source));
        }
        m_newSources.clear();
        texts.swap(m_pendingTexts);
        for (auto& event : m_outbox) {
            out.push_back(std::move(event));
        }
        m_outbox.clear();
        lock.unlock();

        const int64_t passMs = now();
        // A line counts as received when it is taken, not when the pass began: a long pass (a
        // flood of lines, a capture at full speed) must not age its own data past the sources'
        // time-outs. The time is read again with each batch handed on, the stamp of the data
        // with it: the lines of a batch are taken at one moment.
        int64_t receivedMs = passMs;
        int64_t receivedEpochMs = sd::nowMs();
        const auto handOn = [&] {
            if (out.size() >= kHandOnBatch) {
                publish(out);
                receivedMs = now();
                receivedEpochMs = sd::nowMs();
            }
        };
        static const std::string kPorts = "the sensor ports";
        // Each text stands alone, as feedText took it: a line cut off at its end ends there.
        for (const auto& text : texts) {
            NmeaLineSplitter splitter;
            const auto take = [&](std::string_view line) {
                processLine(line, receivedMs, receivedEpochMs, out, kPorts);
                handOn();
            };
            splitter.feed(text, take);
            splitter.finish(take);
        }
        texts.clear();
        for (auto& source : sources) {
            while (source.lines->nextDueMs() != LineSource::kNever &&
                   source.startedMs + source.lines->nextDueMs() <= passMs) {
                source.tally(processLine(source.lines->takeLine(), receivedMs, receivedEpochMs, out,
                                         source.lines->description()));
                handOn();
            }
        }
        for (const auto& source : sources) {
            if (source.lines->nextDueMs() == LineSource::kNever) {
                // Every line of a finished source is accounted for in the log.
                log(LogSeverity::INFO, source.lines->description() + ": played to its end: " +
                                           std::to_string(source.taken + source.refused + source.unused) +
                                           " lines, " + std::to_string(source.taken) + " taken as sensor data, " +
                                           std::to_string(source.refused) + " refused, " +
                                           std::to_string(source.unused) + " for no sensor or comments");
            }
        }
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [](const Source& s) { return s.lines->nextDueMs() == LineSource::kNever; }),
                      sources.end());

        lock.lock();
        expireLocked(now(), out, notes);
        discrepanciesLocked(now(), out);
        m_diagnostics.takeDue(now(), notes);
        const int64_t statusTime = now();
        while (!m_dueStatuses.empty() && m_dueStatuses.begin()->first <= statusTime) {
            out.push_back({ev::SensorWriteStatusEvent, m_dueStatuses.begin()->second});
            m_dueStatuses.erase(m_dueStatuses.begin());
        }
        lock.unlock();
        for (const auto& note : notes) {
            log(LogSeverity::WARNING, note);
        }
        notes.clear();
        publish(out);
        lock.lock();

        m_passesDone = requestsSeen;
        m_working = false;
        m_sourcesFinished = sources.empty();
        m_idle.notify_all();

        int64_t deadline = std::min(nextExpiryLocked(), m_diagnostics.nextDueMs());
        if (!m_measured.empty()) {
            deadline = std::min(deadline, m_nextDiscrepancyMs);
        }
        if (!m_dueStatuses.empty()) {
            deadline = std::min(deadline, m_dueStatuses.begin()->first);
        }
        for (const auto& source : sources) {
            deadline = std::min(deadline, source.startedMs + source.lines->nextDueMs());
        }
        const auto woken = [&] { return m_stop || m_wakeRequests != requestsSeen; };
        if (deadline == LineSource::kNever) {
            m_wake.wait(lock, woken);
        } else {
            const int64_t waitMs = std::max<int64_t>(0, deadline - now());
            m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), woken);
        }
    }
    m_working = false;
    m_idle.notify_all();
}

} // namespace platform
