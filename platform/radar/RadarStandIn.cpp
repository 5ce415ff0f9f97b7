#include "RadarStandIn.h"

#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QVector>

#include <pthread.h>

#include <QDateTime>

#include <algorithm>
#include <fstream>
#include <tuple>

#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "host/InterfaceIds.h"
#include "radar/RadarFixture.h"
#include "radar/RadarKeys.h"
#include "radar/RadarRecords.h"

namespace platform {

namespace {

using SettingPair = std::pair<int, std::pair<int, QVariant>>;

constexpr int kRadarSettingsAll = 47;
constexpr int kRadarSettingSet = 48;
constexpr int kRadarAdd = 50;
constexpr int kRadarDelete = 51;
constexpr int kRadarInfo = 55;
constexpr int kRadarSettingsAllUpdated = 56;
constexpr int kRadarSettingValue = 57;
constexpr int kRecordStart = 71;
constexpr int kRecordStop = 72;
constexpr int kRecordStarted = 73;
constexpr int kRecordStopped = 75;

QString keyName(int key)
{
    for (const auto& entry : radar_keys::kRadarSettings) {
        if (entry.value == key) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

int keyValue(const char* name)
{
    for (const auto& entry : radar_keys::kRadarSettings) {
        if (qstrcmp(entry.name, name) == 0) {
            return entry.value;
        }
    }
    return 0;
}

const int kRangeNm = keyValue("RangeNm");
const int kRangeUp = keyValue("RangeUp");
const int kRangeDown = keyValue("RangeDown");
const int kRangeUpEnabled = keyValue("RangeUpEnabled");
const int kRangeDownEnabled = keyValue("RangeDownEnabled");
const int kRangeNmId = keyValue("RangeNm_id");
const int kHwControl = keyValue("HW_ControlEstablished");
const int kDetectedSpots = keyValue("ARPA_DetectedSpotsNum");
const int kVideoReport = keyValue("VideoChannelDiagnosticReport");
const int kControlReport = keyValue("ControlChannelDiagnosticReport");
const int kOscillogram = keyValue("OscillogramData");
const int kOscillogramRpu = keyValue("OscillogramDataRPU");

QVector<MonitoringRecord> table(std::initializer_list<std::pair<const char*, QString>> lines)
{
    QVector<MonitoringRecord> records;
    for (const auto& line : lines) {
        records.push_back({QString::fromLatin1(line.first), line.second, 0});
    }
    return records;
}

// One line of video samples: an echo profile that moves with the tick.
QVariantList oscillogramLine(unsigned tick, int phase, int length)
{
    QVariantList line;
    line.reserve(length);
    for (int i = 0; i < length; ++i) {
        const int echo = ((i + static_cast<int>(tick) * 3 + phase * 17) % 64) < 6 ? 200 : 0;
        line.push_back(std::clamp(20 + echo + (i * 7 + phase * 13) % 31, 0, 255));
    }
    return line;
}

} // namespace

RadarStandIn::RadarStandIn(std::shared_ptr<DispatcherStandIn> dispatcher)
    : m_dispatcher(dispatcher), m_radars(fixture())
{
    radar_records::registerMetaTypes();
}

RadarStandIn::~RadarStandIn() { stopTicking(); }

RadarStandIn::Settings RadarStandIn::fixture()
{
    Settings radars;
    const QJsonObject all = QJsonDocument::fromJson(QByteArray(kRadarFixtureJson)).object();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        radars.insert(it.key().toInt(), it.value().toObject().toVariantMap());
    }
    return radars;
}

InterfaceInfo RadarStandIn::interfaceInfo() const
{
    return {"radar", interface_ids::kRadar, "IRadarPlugin", "v0.0.1", "Radar stand-in", {}};
}

bool RadarStandIn::acquireTrackerTarget(int radarId, const ClickedPosInfo& where)
{
    Tracker tracker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_trackerCalls.push_back({true, radarId, where});
        tracker = m_tracker;
    }
    if (tracker) {
        tracker(true, where);
    }
    return true;
}

bool RadarStandIn::cancelTrackerTarget(int radarId, const ClickedPosInfo& where)
{
    Tracker tracker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_trackerCalls.push_back({false, radarId, where});
        tracker = m_tracker;
    }
    if (tracker) {
        tracker(false, where);
    }
    return true;
}

void RadarStandIn::setTracker(Tracker tracker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tracker = std::move(tracker);
}

std::vector<RadarStandIn::TrackerCall> RadarStandIn::trackerCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trackerCalls;
}

void RadarStandIn::clearTrackerCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackerCalls.clear();
}

void RadarStandIn::listen()
{
    auto dispatcher = m_dispatcher.lock();
    if (!dispatcher) {
        return;
    }
    std::weak_ptr<RadarStandIn> weak = shared_from_this();
    for (int id : {kRadarSettingSet, kRadarAdd, kRadarDelete, kRecordStart, kRecordStop}) {
        dispatcher->addListener(id, [weak](int eventId, const DispatcherStandIn::EventIdentity&, const std::any& payload) {
            if (auto radar = weak.lock()) {
                radar->onModuleEvent(eventId, payload);
            }
        });
    }
}

void RadarStandIn::publish(int id, std::any payload)
{
    if (auto dispatcher = m_dispatcher.lock()) {
        dispatcher->inject(id, std::move(payload), DispatcherStandIn::EventIdentity::now("radar"));
    }
}

void RadarStandIn::publishAll()
{
    publish(kRadarSettingsAll, radars());
}

void RadarStandIn::applySetting(int radarId, int key, const QVariant& value,
                                std::vector<std::pair<int, QVariant>>& answers)
{
    QVariantMap& radar = m_radars[radarId];
    const QStringList ranges = radar.value("RangeNm_list").toStringList();
    const auto selectRange = [&](int index) {
        index = std::clamp(index, 0, std::max(0, static_cast<int>(ranges.size()) - 1));
        if (ranges.isEmpty()) {
            return;
        }
        radar["RangeNm_id"] = index;
        radar["RangeNm"] = ranges.at(index).toDouble();
        radar["RangeUpEnabled"] = index + 1 < ranges.size();
        radar["RangeDownEnabled"] = index > 0;
        for (int answered : {kRangeNm, kRangeNmId, kRangeUpEnabled, kRangeDownEnabled}) {
            answers.emplace_back(answered, radar.value(keyName(answered)));
        }
    };
    if (key == kRangeUp || key == kRangeDown) {
        selectRange(radar.value("RangeNm_id").toInt() + (key == kRangeUp ? 1 : -1));
        return;
    }
    if (key == kRangeNmId) {
        selectRange(value.toInt());
        return;
    }
    const QString name = keyName(key);
    if (name.isEmpty()) {
        return;
    }
    radar[name] = value;
    answers.emplace_back(key, value);
}

void RadarStandIn::onModuleEvent(int id, const std::any& payload)
{
    if (id == kRadarSettingSet) {
        RadarSettingMsg message;
        if (const auto* msg = std::any_cast<RadarSettingMsg>(&payload)) {
            message = *msg;
        } else if (const auto* pair = std::any_cast<SettingPair>(&payload)) {
            message = {pair->first, pair->second.first, pair->second.second};
        } else {
            return;
        }
        std::vector<std::pair<int, QVariant>> answers;
        QByteArray state;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back({id, message.radarId, message.key, message.value});
            applySetting(message.radarId, message.key, message.value, answers);
            if (message.radarId == -1) {
                state = keptState();
            }
        }
        saveState(state);
        for (const auto& answer : answers) {
            publish(kRadarSettingValue, RadarSettingMsg{message.radarId, answer.first, answer.second});
        }
        return;
    }
    if (id == kRecordStart) {
        if (const auto* start = std::any_cast<std::tuple<int, bool>>(&payload)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_events.push_back({id, std::get<0>(*start), 0, QVariant(std::get<1>(*start))});
            }
            startRecording(std::get<0>(*start), std::get<1>(*start));
        }
        return;
    }
    if (id == kRecordStop) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back({id, 0, 0, QVariant()});
        }
        stopRecording();
        return;
    }
    const int* number = std::any_cast<int>(&payload);
    if (number == nullptr || (id != kRadarAdd && id != kRadarDelete)) {
        return;
    }
    QByteArray state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({id, *number, 0, QVariant()});
        if (id == kRadarAdd) {
            const int newId = m_radars.isEmpty() ? 0 : std::max(0, m_radars.lastKey() + 1);
            const QStringList types = m_radars.value(-1).value("RadarHandlerType_list").toStringList();
            const QString type = *number >= 0 && *number < types.size() ? types.at(*number) : QStringLiteral("Radar");
            m_radars[newId] = QVariantMap{{"DisplayedName", type + " " + QString::number(newId)},
                                          {"RadarHandlerType", *number},
                                          {"RadarHandlerType_id", *number},
                                          {"HW_Master", true},
                                          {"HW_ControlEstablished", false},
                                          {"CHANNEL_REJECTED", false}};
        } else if (*number >= 0) {
            m_radars.remove(*number);
            QVariantMap& global = m_radars[-1];
            if (global.value("RadarCurrentId").toInt() == *number && global.contains("RadarCurrentId")) {
                global.remove("RadarCurrentId");
                global["OverlayOn"] = false;
            }
        }
        state = keptState();
    }
    saveState(state);
    publish(kRadarSettingsAllUpdated, radars());
}

namespace {
const char* const kKeptKeys[] = {"RadarCurrentId", "OverlayOn"};
} // namespace

void RadarStandIn::setStateFile(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    QJsonObject kept;
    if (in.open(QIODevice::ReadOnly)) {
        kept = QJsonDocument::fromJson(in.readAll()).object();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stateFile = file;
    QVariantMap& global = m_radars[-1];
    for (const char* key : kKeptKeys) {
        const QJsonValue value = kept.value(QLatin1String(key));
        if (value.isBool()) {
            global[key] = value.toBool();
        } else if (value.isDouble() && m_radars.contains(value.toInt())) {
            global[key] = value.toInt();
        }
    }
}

QByteArray RadarStandIn::keptState() const
{
    if (m_stateFile.empty()) {
        return {};
    }
    QJsonObject kept;
    const QVariantMap global = m_radars.value(-1);
    for (const char* key : kKeptKeys) {
        if (global.contains(key)) {
            kept.insert(QLatin1String(key), QJsonValue::fromVariant(global.value(key)));
        }
    }
    return QJsonDocument(kept).toJson(QJsonDocument::Compact);
}

void RadarStandIn::saveState(const QByteArray& state) const
{
    std::filesystem::path file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        file = m_stateFile;
    }
    if (file.empty() || state.isEmpty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(state) != state.size() || !out.commit()) {
        out.cancelWriting();
    }
}

void RadarStandIn::setRecordsDirectory(const std::filesystem::path& directory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordsDir = directory;
}

void RadarStandIn::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

std::filesystem::path RadarStandIn::recordingFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

void RadarStandIn::appendBlocks(std::uintmax_t count)
{
    std::ofstream out(m_recording, std::ios::binary | std::ios::app);
    const std::uintmax_t block = m_recordingCompressed ? kRecordBlockBytes / 2 : kRecordBlockBytes;
    const std::string bytes(static_cast<size_t>(block), '\x5a');
    for (std::uintmax_t i = 0; i < count && out; ++i) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void RadarStandIn::startRecording(int radarId, bool compression)
{
    std::filesystem::path file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recordsDir.empty() || !m_recording.empty()) {
            return;
        }
        const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        const QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-hhmmss"));
        std::error_code error;
        std::filesystem::create_directories(m_recordsDir, error);
        const std::string base = stamp.toStdString() + "_" + std::to_string(radarId);
        file = m_recordsDir / (base + ".db");
        // A second recording within the same second takes the next free name.
        for (int n = 1; std::filesystem::exists(file); ++n) {
            file = m_recordsDir / (base + "-" + std::to_string(n) + ".db");
        }
        m_recording = file;
        m_recordingCompressed = compression;
        m_lastBlock = now;
        appendBlocks(1);
    }
    publish(kRecordStarted, file);
}

void RadarStandIn::stopRecording()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording.clear();
    }
    publish(kRecordStopped, std::any{});
}

void RadarStandIn::advanceRecording()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording.empty()) {
        return;
    }
    const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_lastBlock).count();
    if (seconds <= 0) {
        return;
    }
    appendBlocks(static_cast<std::uintmax_t>(seconds));
    m_lastBlock += std::chrono::seconds(seconds);
}

void RadarStandIn::tick()
{
    advanceRecording();
    std::vector<RadarSettingMsg> infos;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ticks;
        for (auto it = m_radars.constBegin(); it != m_radars.constEnd(); ++it) {
            if (it.key() < 0) {
                continue;
            }
            const int id = it.key();
            const bool control = it->value("HW_ControlEstablished").toBool();
            infos.push_back({id, kRangeNm, it->value("RangeNm")});
            infos.push_back({id, kHwControl, control});
            infos.push_back({id, kDetectedSpots, static_cast<int>((m_ticks * 7 + id * 3) % 40)});
            const QString frames = QString::number(m_ticks);
            QVariantMap video{
                {"Channel", QVariant::fromValue(table({{"State", "Connected"},
                                                       {"Lines per rotation", "4096"},
                                                       {"Frames", frames}}))},
                {"Connection", QVariant::fromValue(table({{"state", "up"}, {"packets", frames}}))},
                {"Connection.Oscillogram", QVariant::fromValue(table({{"state", "up"}, {"lines", frames}}))},
                {"Trigger period estimation", QVariant::fromValue(table({{"period, us", "1000"}, {"PRF, Hz", "1000"}}))},
                {"Signal fault monitoring", QVariant::fromValue(table({{"video", "ok"}, {"trigger", "ok"}}))},
                {"Video", QVariant::fromValue(table({{"level", QString::number(40 + m_ticks % 20)}}))},
                {"Antenna",
                 QVariantMap{{"Rotation", QVariant::fromValue(table({{"RPM", "24"}, {"Heading", "OK"}}))},
                             {"Rotation speed", QVariant::fromValue(table({{"rpm", "24"}}))},
                             {"Bearings sensor",
                              QVariant::fromValue(table({{"radar", "ok"}, {"encoder", "4096"}}))}}}};
            const QString controlState = control ? "Established" : "Not established";
            QVariantMap controlReport{
                {"Channel", QVariant::fromValue(table({{"State", controlState},
                                                       {"Master", it->value("HW_Master").toBool() ? "yes" : "no"}}))},
                {"Connection", QVariant::fromValue(table({{"state", controlState}}))},
                {"Connections", QVariantMap{{"Control", QVariant::fromValue(table({{"state", controlState}}))},
                                            {"Status", QVariant::fromValue(table({{"state", "up"}}))},
                                            {"Status Broadcast", QVariant::fromValue(table({{"state", "up"}}))}}}};
            infos.push_back({id, kVideoReport, video});
            infos.push_back({id, kControlReport, controlReport});
            infos.push_back({id, kOscillogram, oscillogramLine(m_ticks, 0, 512)});
            QVariantList rpu;
            for (int line = 0; line < 4; ++line) {
                rpu.append(oscillogramLine(m_ticks, line, 256));
            }
            infos.push_back({id, kOscillogramRpu, rpu});
        }
    }
    for (const RadarSettingMsg& info : infos) {
        publish(kRadarInfo, info);
    }
}

void RadarStandIn::emitInfo(int radarId, int key, const QVariant& value)
{
    publish(kRadarInfo, RadarSettingMsg{radarId, key, value});
}

void RadarStandIn::startTicking(std::chrono::microseconds period)
{
    stopTicking();
    {
        std::lock_guard<std::mutex> lock(m_tickMutex);
        m_tickStop = false;
    }
    m_tickThread = std::thread([this, period] { run(period); });
}

void RadarStandIn::stopTicking()
{
    {
        std::lock_guard<std::mutex> lock(m_tickMutex);
        m_tickStop = true;
    }
    m_tickWake.notify_all();
    if (m_tickThread.joinable()) {
        m_tickThread.join();
    }
}

void RadarStandIn::run(std::chrono::microseconds period)
{
    pthread_setname_np(pthread_self(), "Radar");
    std::unique_lock<std::mutex> lock(m_tickMutex);
    auto next = std::chrono::steady_clock::now() + period;
    while (!m_tickWake.wait_until(lock, next, [this] { return m_tickStop; })) {
        lock.unlock();
        tick();
        lock.lock();
        next += period;
    }
}

RadarStandIn::Settings RadarStandIn::radars() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_radars;
}

void RadarStandIn::setRadars(const Settings& radars)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_radars = radars;
}

std::vector<RadarStandIn::ReceivedEvent> RadarStandIn::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

} // namespace platform
