#include "GUI/Settings/SensorsListModel.h"

#include <QCoreApplication>

#include <syslog.h>

#include <algorithm>

#include "GUI/Settings/SensorCallback.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"

namespace velmora::ecs::gui {

const char* const SensorsListModel::kListPage = "qrc:/common/qml/Settings/DeviceSettingsPage/DevicesList.qml";

namespace {

QString trList(const char* text)
{
    return QCoreApplication::translate("SensorsListModel", text);
}

std::shared_ptr<sensors::ISensorManager> sensorManager()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSensorManager() : nullptr;
}

bool singleInstance(sensors::SensorType type)
{
    return type == sensors::BAM || type == sensors::BNWAS || type == sensors::VDR || type == sensors::Route ||
           type == sensors::SfiTransmitter;
}

QString parityText(int parity)
{
    switch (parity) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Odd");
    case 2: return QStringLiteral("Even");
    default: return QString();
    }
}

QString stopBitsText(int stopBits)
{
    switch (stopBits) {
    case 1: return QStringLiteral("1.5");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("1");
    }
}

QString modeText(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("232");
    case 1: return QStringLiteral("422");
    case 2: return QStringLiteral("485_2W");
    case 3: return QStringLiteral("485_4W");
    default: return QString();
    }
}

void writeSystemLog(const std::string& text)
{
    syslog(LOG_NOTICE, "%s", text.c_str());
}

} // namespace

SensorsListModel::SensorsListModel(QObject* parent)
    : QAbstractListModel(parent),
      m_settingsPage(QString::fromLatin1(kListPage)),
      m_systemLog(writeSystemLog)
{
    m_typeTitles = {
        {sensors::Position, QObject::tr("Position")},
        {sensors::Heading, QObject::tr("Heading")},
        {sensors::AIS, QObject::tr("AIS")},
        {sensors::Echo, QObject::tr("Echo")},
        {sensors::ARPA, QObject::tr("ARPA")},
        {sensors::BAM, QObject::tr("BAM")},
        {sensors::SpeedLog, QObject::tr("Speed Log")},
        {sensors::BNWAS, QObject::tr("BNWAS")},
        {sensors::Pelorus, QObject::tr("Pelorus")},
        {sensors::VDR, QObject::tr("VDR")},
        {sensors::Route, QObject::tr("Routes")},
        {sensors::USW, QObject::tr("DSC Radio")},
        {sensors::NAVTEX, QObject::tr("NAVTEX")},
        {sensors::Weather, QObject::tr("Weather")},
        {sensors::SfiTransmitter, QObject::tr("SFI Transmitter")},
    };
    m_callback = std::make_shared<SensorCallback>(this);
}

SensorsListModel::~SensorsListModel()
{
    // The manager may go on calling the callback from its threads: detach the trace and make any
    // later call a no-op before the monitors go.
    if (m_editIndex >= 0 && !m_editedId.empty()) {
        if (auto manager = sensorManager()) {
            manager->stopTrace(m_editedId, m_callback);
        }
    }
    if (m_callback) {
        m_callback->detach();
    }
}

int SensorsListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a row has no rows below it, or a view would nest the list in every row.
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(m_sensors.size());
}

QVariant SensorsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= rowCount()) {
        return {};
    }
    const sensors::SensorConfig& sensor = m_sensors[static_cast<size_t>(index.row())];
    switch (role) {
    case typeRole: return static_cast<unsigned>(sensor.type);
    case nameRole: return QString::fromStdString(sensor.name);
    case priorityRole: return static_cast<unsigned>(sensor.priority);
    case infoRole: return portText(sensor);
    case enabledRole: return sensor.enabled;
    case idRole: return QString::fromStdString(sensor.id);
    default: return {};
    }
}

QHash<int, QByteArray> SensorsListModel::roleNames() const
{
    return {
        {typeRole, "typeRole"},       {nameRole, "nameRole"},       {priorityRole, "priorityRole"},
        {infoRole, "infoRole"},       {enabledRole, "enabledRole"}, {idRole, "idRole"},
    };
}

QString SensorsListModel::portText(const sensors::SensorConfig& sensor)
{
    const QString address = QString::fromStdString(sensor.address);
    switch (sensor.portType) {
    case 0: return trList("TCP client") + trList(" | IP: %1 | Port: %2").arg(address).arg(sensor.port);
    case 1:
        return trList("COM port") + trList("%6 | TTY-Port: %1 | Speed: %2 | Bits: %3 | Parity: %4 | Stop bits: %5")
                                        .arg(address)
                                        .arg(sensor.baudRate)
                                        .arg(sensor.characterSize)
                                        .arg(parityText(sensor.parity))
                                        .arg(stopBitsText(sensor.stopBits))
                                        .arg(trList(" | Mode: ") + modeText(sensor.mode));
    case 2: return QStringLiteral("61162-450") + trList(" | IP: %1 | Port: %2").arg(address).arg(sensor.port);
    case 3: return trList("TCP server") + trList(" | Port: %1").arg(sensor.port);
    case 4: return trList("UDP receive") + trList(" | Port: %1").arg(sensor.port);
    case 5:
        return QString::fromUtf8("UDP отправка") + trList(" | IP: %1 | Port: %2").arg(address).arg(sensor.port);
    case 100: return trList("No port");
    default: return QString();
    }
}

std::vector<sensors::SensorConfig> SensorsListModel::getSpecificSensors(sensors::SensorType type) const
{
    return ISensorsListClient::getSpecificSensors(type);
}

void SensorsListModel::setSystemLogWriter(SystemLogWriter writer)
{
    m_systemLog = writer ? std::move(writer) : SystemLogWriter(writeSystemLog);
}

bool SensorsListModel::initialize()
{
    readSensors();
    return true;
}

void SensorsListModel::readSensors()
{
    auto manager = sensorManager();
    if (!manager) {
        return;
    }
    std::vector<sensors::SensorConfig> configs;
    manager->getSensorConfigs(configs);
    beginResetModel();
    m_sensors = std::move(configs);
    std::sort(m_sensors.begin(), m_sensors.end(), [](const sensors::SensorConfig& a, const sensors::SensorConfig& b) {
        if (static_cast<int>(a.type) != static_cast<int>(b.type)) {
            return static_cast<int>(a.type) < static_cast<int>(b.type);
        }
        return a.priority < b.priority;
    });
    // The open page keeps designating its sensor, wherever the sort put it.
    bool editedGone = false;
    if (m_editIndex >= 0) {
        const auto it = std::find_if(m_sensors.begin(), m_sensors.end(),
                                     [this](const sensors::SensorConfig& s) { return s.id == m_editedId; });
        if (it != m_sensors.end()) {
            m_editIndex = static_cast<int>(it - m_sensors.begin());
        } else {
            editedGone = true;
        }
    }
    endResetModel();
    emit sensorsListChanged();
    if (editedGone) {
        leaveEditing(m_editedId);
    }
}

QString SensorsListModel::getSensorTypeText(int type) const
{
    const auto it = m_typeTitles.find(type);
    return it != m_typeTitles.end() ? it->second : trList("Unknown type");
}

QStringList SensorsListModel::getAvailableDevices()
{
    auto manager = sensorManager();
    if (!manager) {
        return {};
    }
    std::vector<sensors::SensorType> types;
    manager->getAvailableSensorTypes(types);
    QStringList titles;
    m_offeredTypes.clear();
    for (sensors::SensorType type : types) {
        const auto it = m_typeTitles.find(type);
        if (it == m_typeTitles.end()) {
            continue;
        }
        m_offeredTypes.push_back(type);
        titles << it->second;
    }
    return titles;
}

bool SensorsListModel::canAddSpecificDevice(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_offeredTypes.size())) {
        return false;
    }
    const sensors::SensorType type = m_offeredTypes[static_cast<size_t>(index)];
    if (!singleInstance(type)) {
        return true;
    }
    return std::none_of(m_sensors.begin(), m_sensors.end(),
                        [type](const sensors::SensorConfig& s) { return s.type == type; });
}

void SensorsListModel::addDevice(int index)
{
    auto manager = sensorManager();
    if (!manager || index < 0 || index >= static_cast<int>(m_offeredTypes.size())) {
        return;
    }
    const sensors::SensorType type = m_offeredTypes[static_cast<size_t>(index)];
    const std::string name = getSensorTypeText(type).toStdString();
    if (manager->addSensor(type, name)) {
        ECS_LOG(TRACE) << "ADDED SENSOR: " << name;
        readSensors();
    }
}

bool SensorsListModel::applyEnabled(int index, bool enabled)
{
    auto manager = sensorManager();
    if (!manager || index < 0 || index >= rowCount()) {
        return false;
    }
    sensors::SensorConfig& row = m_sensors[static_cast<size_t>(index)];
    const bool previous = row.enabled;
    row.enabled = enabled;
    if (!manager->updateSensorConfig(row)) {
        // The row shows what the manager holds.
        row.enabled = previous;
        return false;
    }
    return true;
}

void SensorsListModel::switchSensor(int index)
{
    if (index < 0 || index >= rowCount()) {
        return;
    }
    const bool enabled = !m_sensors[static_cast<size_t>(index)].enabled;
    if (!applyEnabled(index, enabled)) {
        return;
    }
    const sensors::SensorConfig& row = m_sensors[static_cast<size_t>(index)];
    const std::string shown = row.name.empty() ? row.id : row.name;
    m_systemLog("SNS-CHN - Sensor '" + shown + (enabled ? "' enabled" : "' disabled"));
    emit dataChanged(this->index(index), this->index(index));
    emit sensorSwithed();
}

void SensorsListModel::setSensorActive(int index, bool active)
{
    if (!applyEnabled(index, active)) {
        return;
    }
    emit dataChanged(this->index(index), this->index(index));
    emit sensorSwithed();
}

void SensorsListModel::setSensorPriority(QString id, int prior)
{
    if (prior < 0) {
        return;
    }
    auto manager = sensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "SensorManager is nullptr";
        return;
    }
    const std::string sensorId = id.toStdString();
    for (sensors::SensorConfig& sensor : m_sensors) {
        if (sensor.id != sensorId) {
            continue;
        }
        const uint64_t previous = sensor.priority;
        sensor.priority = static_cast<uint64_t>(prior);
        if (!manager->updateSensorConfig(sensor)) {
            sensor.priority = previous;
            ECS_LOG(ERROR) << "Can't change sensor prior;";
        }
    }
}

void SensorsListModel::deleteSensor(int index)
{
    auto manager = sensorManager();
    if (!manager || index < 0 || index >= rowCount()) {
        return;
    }
    sensors::SensorConfig switchedOff = m_sensors[static_cast<size_t>(index)];
    switchedOff.enabled = false;
    manager->updateSensorConfig(switchedOff);
    if (manager->removeSensor(switchedOff.id)) {
        ECS_LOG(TRACE) << "sensor removed: " << switchedOff.id;
    }
    // Also after a failed removal: the switch-off may have been applied.
    readSensors();
}

void SensorsListModel::editDevice(int index)
{
    auto manager = sensorManager();
    if (!manager) {
        return;
    }
    if (index == -1) {
        editCancel();
        return;
    }
    if (index < 0 || index >= rowCount()) {
        return;
    }
    const sensors::SensorConfig& sensor = m_sensors[static_cast<size_t>(index)];
    QString page;
    const int type = static_cast<int>(sensor.type);
    if (type == sensors::VDR) {
        page = QStringLiteral("qrc:/common/qml/Settings/DeviceSettingsPage/VdrSensor.qml");
    } else if (type == sensors::Route) {
        page = QStringLiteral("qrc:/common/qml/Settings/DeviceSettingsPage/RouteSensor.qml");
    } else if (type == sensors::SfiTransmitter) {
        page = QStringLiteral("qrc:/common/qml/Settings/DeviceSettingsPage/SfiTransmitter.qml");
    } else if (type == sensors::INS || type > sensors::SfiTransmitter) {
        ECS_LOG(TRACE) << "Bad sensor type";
        return;
    } else {
        page = QStringLiteral("qrc:/common/qml/Settings/DeviceSettingsPage/Sensor.qml");
    }
    // A second page opened without going back first must not leave the first trace attached.
    if (m_editIndex >= 0 && !m_editedId.empty() && m_editedId != sensor.id) {
        manager->stopTrace(m_editedId, m_callback);
        clearMonitors();
    }
    m_editIndex = index;
    m_editedId = sensor.id;
    setSettingsPage(page);
    if (m_callback) {
        manager->startTrace(sensor.id, m_callback);
    }
}

void SensorsListModel::editCancel()
{
    auto manager = sensorManager();
    if (manager && m_editIndex >= 0 && m_editIndex < rowCount()) {
        manager->stopTrace(m_sensors[static_cast<size_t>(m_editIndex)].id, m_callback);
    }
    leaveEditing({});
}

void SensorsListModel::leaveEditing(const std::string& tracedId)
{
    if (!tracedId.empty()) {
        if (auto manager = sensorManager()) {
            manager->stopTrace(tracedId, m_callback);
        }
    }
    clearMonitors();
    m_editIndex = -1;
    m_editedId.clear();
    setEditSensorSentences({});
    setEditSensorTalkers({});
    setSettingsPage(QString::fromLatin1(kListPage));
}

void SensorsListModel::clearMonitors()
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    m_rawMonitor.clear();
    m_formatedMonitor.clear();
    m_sortMonitor.clear();
}

void SensorsListModel::setSettingsPage(const QString& page)
{
    if (page == m_settingsPage) {
        return;
    }
    m_settingsPage = page;
    emit settingsPageChanged();
}

QStringList SensorsListModel::getRegularTalkers()
{
    auto manager = sensorManager();
    (void)manager;
    return {};
}

void SensorsListModel::portConnectionStatusChanged(const std::string&)
{
    // The rows do not show the link state.
}

void SensorsListModel::setEditSensorSentences(const QStringList& sentences)
{
    if (sentences == m_editSensorSentences) {
        return;
    }
    m_editSensorSentences = sentences;
    emit editSensorSentencesChanged();
}

void SensorsListModel::setEditSensorTalkers(const QStringList& talkers)
{
    if (talkers == m_editSensorTalkers) {
        return;
    }
    m_editSensorTalkers = talkers;
    emit editSensorTalkersChanged();
}

void SensorsListModel::appendToFormatedMonitor(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        while (m_formatedMonitor.size() >= kMonitorLines) {
            m_formatedMonitor.removeFirst();
        }
        m_formatedMonitor.append(line);
    }
    emit monitorFormatedChanged();
}

void SensorsListModel::appendToRawMonitor(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        while (m_rawMonitor.size() >= kMonitorLines) {
            m_rawMonitor.removeFirst();
        }
        m_rawMonitor.append(line);
    }
    emit monitorRawChanged();
}

void SensorsListModel::setToSortMonitor(const QStringList& lines)
{
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        if (lines == m_sortMonitor) {
            return;
        }
        m_sortMonitor = lines;
    }
    emit monitorSortChanged();
}

QStringList SensorsListModel::getFormatedMonitor() const
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    return m_formatedMonitor;
}

QStringList SensorsListModel::getRawMonitor() const
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    return m_rawMonitor;
}

QStringList SensorsListModel::getSortMonitor() const
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    return m_sortMonitor;
}

} // namespace velmora::ecs::gui
