/*
 * Backs the sensor settings pages: it keeps a sorted copy of the sensor manager's configurations,
 * edits one of them at a time and shows that sensor's live traces. Opening a sensor starts a trace
 * whose callback fills the monitors from other threads under m_monitorMutex, and leaving the page
 * stops it. Reading the parameters also fills the sentence list that saving writes back, so the
 * read has to come before the save. Difference events take a separate path: they are moved to the
 * GUI thread, position differences are kept by sensor id, and the chosen sensor's one moves a mark
 * on the chart.
 */
#include "GUI/Settings/SensorsListModel.h"

#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QThread>
#include <QVector>

#include <boost/asio/serial_port_base.hpp>

#include <syslog.h>

#include <algorithm>

#include "GUI/GuiBase.h"
#include "GUI/Settings/SensorCallback.h"
#include "Settings/SensorSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/QueuedCall.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sensors/ISensorManager.h"
#include "sensors/TransmissionGroups.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

// The page shown while no sensor is open: the model starts on it and leaveEditing() returns to it.
const char* const SensorsListModel::kListPage = "qrc:/common/qml/Settings/DeviceSettingsPage/DevicesList.qml";

namespace {

// Looks the text up at call time in one fixed context, so translations have to be filed under
// "SensorsListModel". Without a translation Qt returns the source text itself.
QString trList(const char* text)
{
    return QCoreApplication::translate("SensorsListModel", text);
}

// Fetched anew for each operation instead of being kept in the model. The returned pointer holds
// the manager alive while the caller works with it, and callers have to handle null, which also
// covers a missing App.
std::shared_ptr<sensors::ISensorManager> sensorManager()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSensorManager() : nullptr;
}

// Types of which the list may hold one sensor at most; canAddSpecificDevice() refuses a second
// one.
bool singleInstance(sensors::SensorType type)
{
    return type == sensors::BAM || type == sensors::BNWAS || type == sensors::VDR || type == sensors::Route ||
           type == sensors::SfiTransmitter;
}

// The numbers are those of the Boost.Asio parity enumeration, which setEditableSensorParameters()
// stores in the configuration: none 0, odd 1, even 2. Other values give an empty text.
QString parityText(int parity)
{
    switch (parity) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Odd");
    case 2: return QStringLiteral("Even");
    default: return QString();
    }
}

// Follows the Boost.Asio stop_bits enumeration, where the number is not the count of bits: 0 is
// one bit, 1 is one and a half, 2 is two. One bit is reached through the default branch, as is an
// unknown value.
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
    // The text goes in as an argument and not as the format, because it contains sensor names and
    // a percent sign in a name would otherwise be read as a conversion.
    syslog(LOG_NOTICE, "%s", text.c_str());
}

// The sentences an INS sensor keeps as they are when it takes the sensor's data over.
bool insSentence(const QString& name)
{
    static const QStringList kInsSentences = {"GLL", "DPT", "DTM", "THS", "VBW", "VDR", "VTG", "ZDA"};
    return kInsSentences.contains(name);
}

// The pages see the INS sentence with a star while the configuration holds it without one.
// readEditSensorSentences() adds the star and setEditableSensorParameters() takes it off, so a
// comparison must use the form that belongs to its side.
const QString kInsShownName = QStringLiteral("NSR*");
const char* const kInsName = "NSR";
const char* const kLoopback = "127.0.0.1";

// Null when there is no App, no Settings or no sensor store; callers have to check it before use.
settings::SensorSettings* sensorSettingsStore()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->sensorSettings() : nullptr;
}

} // namespace

SensorsListModel::SensorsListModel(QObject* parent)
    : QAbstractListModel(parent),
      m_settingsPage(QString::fromLatin1(kListPage)),
      m_systemLog(writeSystemLog)
{
    // Besides giving titles, this table decides what can be offered: getAvailableDevices() leaves
    // out a type that has no entry here. The titles are translated once, when the model is built.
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
    // The callback is shared with the manager but holds a plain pointer back to this model, so its
    // lifetime can exceed the model's and the destructor has to cut the link.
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
    // Needed even after stopTrace(), and also when no sensor is open, because detach() waits for a
    // trace call that is still inside this model.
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
    // Refuses an index of another model and a row past the end, such as one a view kept from
    // before the list became shorter. The cast and the vector access below rely on this check.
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

// Builds the info text of a row from the port type. For a serial port the sixth argument fills %6,
// which stands at the front, so the mode comes first: mode 1, speed 9600, 8 bits, parity 0 and
// stop bits 0 read "COM port | Mode: 422 | TTY-Port: ... | Speed: 9600 | Bits: 8 | Parity: None |
// Stop bits: 1". An unknown port type gives an empty text.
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
    // The class name in the call is required: without it the method would call itself without end.
    return ISensorsListClient::getSpecificSensors(type);
}

void SensorsListModel::setSystemLogWriter(SystemLogWriter writer)
{
    // An empty writer brings back the system log, so m_systemLog can be called without a check.
    m_systemLog = writer ? std::move(writer) : SystemLogWriter(writeSystemLog);
}

// Reports success also when there is no manager; readSensors() then leaves the list as it was.
bool SensorsListModel::initialize()
{
    readSensors();
    return true;
}

// Replaces the whole list with what the manager holds. It is the common last step after adding,
// deleting and saving, so sorting and the upkeep of the open page happen in one place. Pointers
// and references into m_sensors are invalid afterwards.
void SensorsListModel::readSensors()
{
    auto manager = sensorManager();
    if (!manager) {
        return;
    }
    std::vector<sensors::SensorConfig> configs;
    // The configurations are fetched before the reset begins, so views are not held in a
    // half-reset state while the manager answers.
    manager->getSensorConfigs(configs);
    beginResetModel();
    m_sensors = std::move(configs);
    // Sorts by type and, within a type, by rising priority: two sensors of one type with
    // priorities 3 and 1 end up as 1, 3. The order of two sensors equal in both is not fixed.
    std::sort(m_sensors.begin(), m_sensors.end(), [](const sensors::SensorConfig& a, const sensors::SensorConfig& b) {
        if (static_cast<int>(a.type) != static_cast<int>(b.type)) {
            return static_cast<int>(a.type) < static_cast<int>(b.type);
        }
        return a.priority < b.priority;
    });
    // The open page keeps designating its sensor, wherever the sort put it.
    bool editedGone = false;
    // The index may now point at another sensor, so the row is found again by id. If priority
    // changes move the open sensor from row 4 to row 2, m_editIndex becomes 2 and the trace goes
    // on undisturbed.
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
    // Waits until the reset is closed, because leaving the page emits signals of its own. The
    // trace has to be stopped by id here, as the row is gone.
    if (editedGone) {
        leaveEditing(m_editedId);
    }
}

QString SensorsListModel::getSensorTypeText(int type) const
{
    const auto it = m_typeTitles.find(type);
    return it != m_typeTitles.end() ? it->second : trList("Unknown type");
}

// The page later refers to a type by its position in the returned list, so m_offeredTypes is
// filled in step with the titles. If the manager offers Position, INS and AIS, INS has no title
// and is skipped; index 1 then means AIS in both lists.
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

// The index is one into the last answer of getAvailableDevices(); before that was called
// m_offeredTypes is empty and the answer is false.
bool SensorsListModel::canAddSpecificDevice(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_offeredTypes.size())) {
        return false;
    }
    const sensors::SensorType type = m_offeredTypes[static_cast<size_t>(index)];
    if (!singleInstance(type)) {
        return true;
    }
    // A disabled sensor counts too: the search looks at the type and not at the enabled flag.
    return std::none_of(m_sensors.begin(), m_sensors.end(),
                        [type](const sensors::SensorConfig& s) { return s.type == type; });
}

// Takes the same index as canAddSpecificDevice(). The new row is not inserted here; it appears
// through readSensors() once the manager has accepted the sensor, since the manager fills in its
// configuration.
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

// Shared by switchSensor() and setSensorActive(). The row is changed first because the manager
// takes the whole configuration from it. False means no manager, a row out of range or a refusal,
// and in these cases the flag is as before.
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
    // Checked here as well as in applyEnabled(), because the current flag is read from the row
    // before that call.
    if (index < 0 || index >= rowCount()) {
        return;
    }
    const bool enabled = !m_sensors[static_cast<size_t>(index)].enabled;
    if (!applyEnabled(index, enabled)) {
        return;
    }
    const sensors::SensorConfig& row = m_sensors[static_cast<size_t>(index)];
    // A sensor without a name is logged by its id, so the line still tells which one was switched.
    // A sensor named Log would give "SNS-CHN - Sensor 'Log' enabled".
    const std::string shown = row.name.empty() ? row.id : row.name;
    m_systemLog("SNS-CHN - Sensor '" + shown + (enabled ? "' enabled" : "' disabled"));
    emit dataChanged(this->index(index), this->index(index));
    emit sensorSwithed();
}

// Sets a given state where switchSensor() flips the current one, and writes no system log line.
// Both signals are sent even if the sensor already had that state.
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
    // The field is unsigned, so -1 would turn into the largest 64-bit number and sort the sensor
    // last.
    if (prior < 0) {
        return;
    }
    auto manager = sensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "SensorManager is nullptr";
        return;
    }
    const std::string sensorId = id.toStdString();
    // Finds the sensor by id and leaves the rows where they are. The list is put in the new order
    // by the next readSensors(), so row numbers stay valid while several priorities are changed
    // one after another.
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
    // Works on a copy: the row in the list keeps its flag until readSensors() brings the manager's
    // state. Should the deleted sensor be the open one, that same call also closes its page.
    sensors::SensorConfig switchedOff = m_sensors[static_cast<size_t>(index)];
    switchedOff.enabled = false;
    manager->updateSensorConfig(switchedOff);
    if (manager->removeSensor(switchedOff.id)) {
        ECS_LOG(TRACE) << "sensor removed: " << switchedOff.id;
    }
    // Also after a failed removal: the switch-off may have been applied.
    readSensors();
}

// Opens the page that fits the sensor's type and starts its trace; -1 means back to the list.
// Other indexes out of range are ignored and leave the current page open.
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
        // These types have no page. Returning here, before any state changes, keeps the sensor
        // that is open now and its trace.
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
    // Both are kept because they serve different needs: the index gives quick access to the row,
    // the id finds the sensor again after a new sort and names the trace to stop.
    m_editIndex = index;
    m_editedId = sensor.id;
    setSettingsPage(page);
    if (m_callback) {
        manager->startTrace(sensor.id, m_callback);
    }
}

// Stops the trace through the row itself and then passes an empty id on, so leaveEditing() does
// not stop it a second time. The page is left even when there is no manager.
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
    // The argument may be a reference to m_editedId, as in the call from readSensors(). It
    // therefore has to be used before m_editedId is cleared below; moving that line up would stop
    // the trace of an empty id.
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

// The three lists are emptied under one lock, so a trace arriving from another thread lands either
// before or after the whole step.
void SensorsListModel::clearMonitors()
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    m_rawMonitor.clear();
    m_formatedMonitor.clear();
    m_sortMonitor.clear();
}

// Signals a change and not a mere call, so asking for the page that is already shown does not
// disturb it.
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


void SensorsListModel::setEditSensorTalkers(const QStringList& talkers)
{
    if (talkers == m_editSensorTalkers) {
        return;
    }
    m_editSensorTalkers = talkers;
    emit editSensorTalkersChanged();
}

// Called through the trace callback on a thread of the manager. The oldest lines are dropped until
// there is room for one more, so the list never exceeds kMonitorLines.
void SensorsListModel::appendToFormatedMonitor(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        while (m_formatedMonitor.size() >= kMonitorLines) {
            m_formatedMonitor.removeFirst();
        }
        m_formatedMonitor.append(line);
    }
    // Emitted after the lock is released: a slot connected directly would call
    // getFormatedMonitor() on this thread and wait forever on a mutex it already holds. The raw
    // and sorted monitors follow the same order.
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

// Unlike the other two monitors this one is replaced whole, since each call brings the complete
// current state. An equal list is dropped without a signal.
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

// Hands out a copy made under the lock, so the caller can go through it while further traces are
// appended.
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

// ---- editing the open sensor ---------------------------------------------------------------

const sensors::SensorConfig* SensorsListModel::editedSensor() const
{
    // Null when no page is open. The pointer leads into m_sensors and is good only until the next
    // readSensors(), which is why callers that go on to use the manager take a copy or read what
    // they need first.
    if (m_editIndex < 0 || m_editIndex >= rowCount()) {
        return nullptr;
    }
    return &m_sensors[static_cast<size_t>(m_editIndex)];
}

// The names come in the order of the table and are not translated, so they can be handed back to
// getSpecifiedIpAndPort().
QStringList SensorsListModel::getTransmissionGroups() const
{
    QStringList names;
    for (const auto& group : sensors::kTransmissionGroupNames) {
        names << QString::fromStdString(group.second);
    }
    return names;
}

// Finds the name by comparing address and port, both of which must agree. The type's standard
// address is tested first, so a sensor whose address is both the standard one and that of a group
// shows as "Defaults". Without a match, or without a manager, the answer is "Manual".
QString SensorsListModel::groupNameOf(const sensors::SensorConfig& sensor,
                                      const std::shared_ptr<sensors::ISensorManager>& manager) const
{
    if (manager) {
        const auto groups = manager->getTransmissionGroupAddresses();
        const sensors::NetAddress standard = manager->getStandardIp(sensor.type);
        if (standard.address == sensor.address && standard.port == sensor.port) {
            return trList("Defaults");
        }
        for (const auto& [group, address] : groups) {
            if (address.address != sensor.address || address.port != sensor.port) {
                continue;
            }
            // A group that has an address but no name in the table is passed over, and the search
            // goes on.
            const auto name = sensors::kTransmissionGroupNames.find(group);
            if (name != sensors::kTransmissionGroupNames.end()) {
                return QString::fromStdString(name->second);
            }
        }
    }
    return trList("Manual");
}

// Collects what the sensor pages show about the open sensor; empty when none is open. Fields for
// all port types are included, whichever type is set, so the page can switch between them without
// asking again.
QVariantMap SensorsListModel::getEditableSensorParameters()
{
    const sensors::SensorConfig* edited = editedSensor();
    if (edited == nullptr) {
        return {};
    }
    // The manager's answers below may come late; work on a copy of the row.
    const sensors::SensorConfig sensor = *edited;
    auto manager = sensorManager();
    QVariantMap map;
    const auto title = m_typeTitles.find(sensor.type);
    map["Name"] = QString::fromStdString(sensor.name);
    map["SensorType"] = static_cast<int>(sensor.type);
    map["Type"] = title != m_typeTitles.end() ? title->second : QStringLiteral("sensor");
    map["Priority"] = static_cast<int>(sensor.priority);
    // The configuration counts in thousandths of the page's unit: 30000 is shown as 30, and saving
    // multiplies by 1000 again.
    map["Timeout"] = static_cast<unsigned>(sensor.timeout / 1000);
    map["PosX"] = sensor.posX;
    map["PosY"] = sensor.posY;
    map["diffCorr"] = sensor.diffCorr;
    map["PortType"] = sensor.portType;
    map["StrictParsing"] = sensor.strictParsing;
    map["DataRecording"] = sensor.dataRecording;
    map["RSTA"] = sensor.rsta;
    map["BinaryMode"] = sensor.binaryMode;
    // The page knows 1 and 0 while the configuration uses 1 and 2: a stored 2 is shown as 0, and
    // saving turns anything but 1 back into 2.
    map["MEIVersion"] = sensor.meiVersion == 1 ? 1 : 0;
    map["Device"] = static_cast<int>(sensor.device);
    // The spelling of this key is shared with setEditableSensorParameters(), so it has to be
    // changed in both places and in the page together.
    map["Chanel"] = static_cast<int>(sensor.channel);
    QStringList talkers;
    for (const std::string& talker : sensor.talkers) {
        talkers << QString::fromStdString(talker);
    }
    map["Talkers"] = talkers.join(QLatin1Char(','));
    // Whether INS is on is not a field of its own; it follows from the presence of the INS
    // sentence, as saving leaves out sentences that are switched off.
    map["is_ins"] = std::any_of(sensor.sentences.begin(), sensor.sentences.end(),
                                [](const sensors::SensorSentence& s) { return s.name == kInsName; });

    if (sensor.type == sensors::VDR) {
        using Key = settings::SensorSettings;
        if (settings::SensorSettings* store = sensorSettingsStore()) {
            map["VDR_IMAGE_FORMAT"] = store->getSetting(Key::VDR_IMAGE_FORMAT).toInt();
            map["VDR_SFI"] = store->getSetting(Key::VDR_SFI).toString();
            map["VDR_ACTIVE_INTERVAL"] = store->getSetting(Key::VDR_ACTIVE_INTERVAL).toInt();
            map["VDR_START_SHIFT"] = store->getSetting(Key::VDR_START_SHIFT).toInt();
        } else {
            // Used when the settings store cannot be reached, so the VDR page still finds a value
            // under each of its four keys.
            map["VDR_IMAGE_FORMAT"] = 0;
            map["VDR_SFI"] = QStringLiteral("VR0001");
            map["VDR_ACTIVE_INTERVAL"] = 15;
            map["VDR_START_SHIFT"] = 10;
        }
    }

    // A sensor without a port gets the port keys too: its page offers the ports from them, and a
    // sensor just added has none yet.
    std::vector<std::string> serialDevices;
    QVector<int> availablePorts;
    if (manager) {
        manager->getSerialDevices(serialDevices);
    }
    const QString address = QString::fromStdString(sensor.address);
    // The address field holds an IP or a device path depending on the port type. A serial sensor
    // therefore shows the loopback address here and its device under "Path", while a TCP client
    // shows its own address here.
    map["IP"] = sensor.portType == 0 || sensor.portType == 5 ? address : QString::fromLatin1(kLoopback);
    map["Port"] = static_cast<int>(sensor.port);
    map["UdpSenderPort"] = static_cast<int>(sensor.port);
    map["UdpSenderIP"] = address;
    map["ListenAddress"] = QString::fromStdString(sensor.listenAddress);
    QStringList ttys;
    for (const std::string& device : serialDevices) {
        ttys << QString::fromStdString(device);
    }
    // A sensor that is not serial is offered the first device the manager found, or an empty path
    // when there is none.
    map["Path"] = sensor.portType == 1 ? address : (ttys.isEmpty() ? QString() : ttys.front());
    map["TTYs"] = ttys;
    map["BaudRate"] = static_cast<unsigned>(sensor.baudRate);
    map["Bits"] = static_cast<unsigned>(sensor.characterSize);
    map["Parity"] = sensor.parity;
    map["StopBits"] = sensor.stopBits;
    map["Mode"] = sensor.mode;
    map["CheckSfi"] = sensor.checkSfi;
    map["CheckTagCrc"] = sensor.checkTagCrc;
    map["TagPedantic"] = sensor.tagPedantic;
    // Asks the manager for the groups and the standard address, in that order.
    map["TrGroupName"] = groupNameOf(sensor, manager);
    if (manager) {
        for (const auto& port : manager->getSfiCollisionDetection(sensor.type)) {
            availablePorts << port.first;
        }
    }
    map["AvailablePorts"] = QVariant::fromValue(availablePorts);
    map["TransmissionGroups"] = getTransmissionGroups();
    map["isPosition"] = sensor.type == sensors::Position;
    if (manager) {
        QStringList addresses;
        QStringList entries;
        // One entry for each network interface, in the form state;instance;hardware (ip). An
        // interface used with instance 3 gives "ON;3;..." and an unused one "OFF;0;...". Saving
        // takes these texts apart again, so the separators and their number must stay as they are.
        for (const auto& [hardware, ipv4] : manager->getIpInterfaces()) {
            addresses << QString::fromStdString(ipv4);
            // The lambda captures the hardware address through a named reference because C++17
            // does not let it capture a structured binding directly.
            const auto instance =
                std::find_if(sensor.sfiInstances.begin(), sensor.sfiInstances.end(),
                             [&hardware = hardware](const sensors::SfiTransmitterInstance& i) {
                                 return i.hardwareAddress == hardware;
                             });
            const bool on = instance != sensor.sfiInstances.end();
            entries << QStringLiteral("%1;%2;%3 (%4)")
                           .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"))
                           .arg(on ? static_cast<unsigned>(instance->instance) : 0u)
                           .arg(QString::fromStdString(hardware), QString::fromStdString(ipv4));
        }
        map["AvailableIpInterfaces"] = addresses;
        map["SfiCollisionDetectionConfig"] = entries;
    }
    // Refreshes the sentence list along with the parameters. Saving builds the sensor's sentences
    // from that list and not from the map.
    readEditSensorSentences();
    return map;
}

// Applies the page's values to a copy of the open sensor's configuration and offers it to the
// manager. The row in the list is not touched here, so after a refusal it still shows the old
// values.
bool SensorsListModel::setEditableSensorParameters(const QVariantMap& parameters)
{
    const sensors::SensorConfig* edited = editedSensor();
    if (edited == nullptr) {
        return false;
    }
    auto manager = sensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "SensorManager is nullptr";
        return false;
    }
    sensors::SensorConfig config = *edited;
    // A key the page did not send leaves its field as it was.
    const auto has = [&parameters](const char* key) { return parameters.contains(QLatin1String(key)); };
    const auto text = [&parameters](const char* key) { return parameters.value(QLatin1String(key)).toString(); };
    // Text that is not a number gives 0, as toUInt() reports no failure here.
    const auto number = [&parameters](const char* key) { return parameters.value(QLatin1String(key)).toUInt(); };
    const auto flag = [&parameters](const char* key) { return parameters.value(QLatin1String(key)).toBool(); };
    const auto takeText = [&](const char* key, std::string& field) {
        if (has(key)) {
            field = text(key).toStdString();
        }
    };
    const auto takePort = [&](const char* key) {
        if (has(key)) {
            // Keeps the low 16 bits: 8080 stays 8080, while 70000 would become 4464.
            config.port = static_cast<uint16_t>(number(key) & 0xFFFFu);
        }
    };

    // The exception to the rule above: without this key the sensor is set to 100, no port, and
    // does not keep its old port type.
    config.portType = has("PortType") ? static_cast<int>(number("PortType")) : 100;
    switch (config.portType) {
    case 0:
        takeText("TcpIP", config.address);
        takePort("TcpPort");
        break;
    case 1:
        // The option types throw std::out_of_range, for example for 9 data bits, where 5 to 8 are
        // allowed. The whole save then ends with false before anything has been sent to the
        // manager.
        try {
            // The serial-port option types refuse what a port cannot be set to.
            if (has("Bits")) {
                boost::asio::serial_port_base::character_size size(number("Bits"));
                config.characterSize = size.value();
            }
            if (has("Parity")) {
                boost::asio::serial_port_base::parity parity(
                    static_cast<boost::asio::serial_port_base::parity::type>(number("Parity")));
                config.parity = static_cast<int>(parity.value());
            }
            if (has("StopBits")) {
                boost::asio::serial_port_base::stop_bits stopBits(
                    static_cast<boost::asio::serial_port_base::stop_bits::type>(number("StopBits")));
                config.stopBits = static_cast<int>(stopBits.value());
            }
        } catch (const std::out_of_range& error) {
            ECS_LOG(ERROR) << error.what();
            return false;
        }
        takeText("Path", config.address);
        if (has("BaudRate")) {
            config.baudRate = number("BaudRate");
        }
        if (has("Mode")) {
            config.mode = static_cast<int>(number("Mode"));
        }
        break;
    case 2:
        takeText("UdpSenderIP", config.address);
        takePort("UdpSenderPort");
        takeText("ListenAddress", config.listenAddress);
        if (has("BinaryMode")) {
            config.binaryMode = number("BinaryMode") != 0 ? 1 : 0;
        }
        if (has("MEIVersion")) {
            config.meiVersion = number("MEIVersion") == 1 ? 1 : 2;
        }
        if (has("CheckSfi")) {
            config.checkSfi = flag("CheckSfi");
        }
        if (has("CheckTagCrc")) {
            config.checkTagCrc = flag("CheckTagCrc");
        }
        if (has("TagPedantic")) {
            config.tagPedantic = flag("TagPedantic");
        }
        break;
    // Types 3 and 4 wait for data on a local port, so there is no address to take; the one held
    // before stays in the configuration.
    case 3: takePort("TcpSrvPort"); break;
    case 4: takePort("UdpReceiverPort"); break;
    case 5:
        takeText("UdpSenderIP", config.address);
        takePort("UdpSenderPort");
        break;
    // No port: the old address and port stay stored and are offered again when the page is next
    // opened.
    default: break;
    }

    const auto takeDeviceAndChannel = [&]() {
        if (has("Device")) {
            config.device = static_cast<uint8_t>(number("Device"));
        }
        if (has("Chanel")) {
            config.channel = static_cast<uint8_t>(number("Chanel"));
        }
    };
    // Route, SFI transmitter and VDR sensors have pages of their own with few fields. Their names,
    // priorities, talkers and sentences are left as they were; the last branch handles these for
    // the ordinary sensors.
    if (config.type == sensors::Route) {
        takeDeviceAndChannel();
    } else if (config.type == sensors::SfiTransmitter) {
        // The list is built anew, so an interface switched to "OFF" disappears from the
        // configuration.
        config.sfiInstances.clear();
        for (const QString& entry : parameters.value(QStringLiteral("SfiCollisionDetectionConfig")).toStringList()) {
            const QStringList parts = entry.split(QLatin1Char(';'));
            if (parts.size() != 3 || parts[0] != QLatin1String("ON")) {
                continue;
            }
            sensors::SfiTransmitterInstance instance;
            // The third part is the hardware address followed by the IP in brackets. Six pairs of
            // hex digits with five separators make 17 characters, so the cut keeps the hardware
            // address alone, the form getEditableSensorParameters() compares with.
            instance.hardwareAddress = parts[2].left(17).toStdString();
            instance.instance = static_cast<uint8_t>(parts[1].toUInt());
            config.sfiInstances.push_back(instance);
        }
    } else if (config.type == sensors::VDR) {
        takeDeviceAndChannel();
        // These four values live in the settings store and not in the sensor's configuration, so
        // they do not pass through updateSensorConfig() below. They are set first and then saved
        // together.
        if (settings::SensorSettings* store = sensorSettingsStore()) {
            using Key = settings::SensorSettings;
            store->setSetting(Key::VDR_IMAGE_FORMAT, parameters.value("VDR_IMAGE_FORMAT").toInt(), false);
            store->setSetting(Key::VDR_SFI, parameters.value("VDR_SFI").toString(), false);
            store->setSetting(Key::VDR_ACTIVE_INTERVAL, parameters.value("VDR_ACTIVE_INTERVAL").toInt(), false);
            store->setSetting(Key::VDR_START_SHIFT, parameters.value("VDR_START_SHIFT").toInt(), false);
            store->saveSettings();
        }
    } else {
        takeText("Name", config.name);
        if (has("Priority")) {
            config.priority = number("Priority");
        }
        if (has("Timeout")) {
            config.timeout = number("Timeout") * 1000u;
        }
        if (has("PosX")) {
            config.posX = parameters.value("PosX").toFloat();
        }
        if (has("PosY")) {
            config.posY = parameters.value("PosY").toFloat();
        }
        if (has("StrictParsing")) {
            config.strictParsing = flag("StrictParsing");
        }
        if (has("diffCorr")) {
            config.diffCorr = flag("diffCorr");
        }
        if (has("Talkers")) {
            config.talkers.clear();
            for (const QString& talker : text("Talkers").split(QLatin1Char(','))) {
                // A talker has exactly two characters; other pieces, empty ones included, are
                // dropped. "GP,,GPS,II" gives GP and II.
                if (talker.size() == 2) {
                    config.talkers.push_back(talker.toStdString());
                }
            }
        }
        // Rebuilt from the edited list, whose entries read name;enabled;crc. "GGA;t;f" becomes GGA
        // without the checksum flag, "NSR*;t;t" becomes NSR with it, and "GLL;f;f" is left out.
        config.sentences.clear();
        for (const QString& entry : m_editSensorSentences) {
            const QStringList parts = entry.split(QLatin1Char(';'));
            if (parts.size() != 3 || parts[1] == QLatin1String("f")) {
                continue;
            }
            sensors::SensorSentence sentence;
            sentence.name = parts[0] == kInsShownName ? std::string(kInsName) : parts[0].toStdString();
            sentence.crc = parts[2] == QLatin1String("t");
            config.sentences.push_back(sentence);
        }
    }
    if (has("DataRecording")) {
        config.dataRecording = flag("DataRecording");
    }
    if (has("RSTA")) {
        config.rsta = flag("RSTA");
    }

    const bool accepted = manager->updateSensorConfig(config);
    if (accepted) {
        // Brings back what the manager really stored. A changed priority may move the row, and
        // readSensors() then moves m_editIndex along, so the page still has its sensor when the
        // signal below arrives.
        readSensors();
        emit sensorParametersChanged();
    }
    return accepted;
}

QVariantMap SensorsListModel::getSpecifiedIpAndPort(const QString& groupName)
{
    // The answer for all failures: the page still gets an address and a port to show, and must
    // look at "Success" before taking them over.
    QVariantMap answer{{"Ip", QString::fromLatin1(kLoopback)}, {"Port", 2002}, {"Success", false}};
    const sensors::SensorConfig* edited = editedSensor();
    auto manager = sensorManager();
    if (edited == nullptr || !manager) {
        ECS_LOG(ERROR) << "";
        return answer;
    }
    // The type is taken out at once, so the row is not needed any more while the manager is asked.
    const sensors::SensorType type = edited->type;
    if (groupName == QLatin1String("Standart")) {
        const sensors::NetAddress standard = manager->getStandardIp(type);
        return {{"Ip", QString::fromStdString(standard.address)}, {"Port", static_cast<int>(standard.port)},
                {"Success", true}};
    }
    const sensors::TransmissionGroup group = sensors::transmissionGroupOf(groupName.toStdString());
    // A negative group means the name is not known.
    if (group < 0) {
        return answer;
    }
    const auto groups = manager->getTransmissionGroupAddresses();
    const auto found = groups.find(group);
    // A known group may still have no address at the manager; that counts as a failure as well.
    if (found == groups.end()) {
        return answer;
    }
    return {{"Ip", QString::fromStdString(found->second.address)}, {"Port", static_cast<int>(found->second.port)},
            {"Success", true}};
}

// Joins what the manager offers for the sensor's type with what the sensor has. A sentence it
// holds gives "GGA;t;t" or "GGA;t;f", depending on the checksum flag; one it lacks gives
// "GGA;f;f". The text form is what the page shows and what saving reads back.
void SensorsListModel::readEditSensorSentences()
{
    auto manager = sensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "SensorManager is nullptr";
        return;
    }
    const sensors::SensorConfig* edited = editedSensor();
    if (edited == nullptr) {
        return;
    }
    const sensors::SensorConfig sensor = *edited;
    QStringList entries;
    for (const auto& sentence : manager->getSentences(sensor.type)) {
        const QString name = sentence.first == kInsName ? kInsShownName : QString::fromStdString(sentence.first);
        // Compares the plain name from the manager, since the sensor's own list holds the INS
        // sentence without the star.
        const auto held = std::find_if(sensor.sentences.begin(), sensor.sentences.end(),
                                       [&](const sensors::SensorSentence& s) { return s.name == sentence.first; });
        entries << (held != sensor.sentences.end() ? name + QStringLiteral(";t;") + (held->crc ? "t" : "f")
                                                   : name + QStringLiteral(";f;f"));
    }
    setEditSensorSentences(entries);
}

// Loads a new list and prepares the copy that setInsEnabled(false) will restore. From "VTG;t;f"
// and "NSR*;t;t" the copy becomes "VTG;t;f" and "NSR*;f;t", and m_editInsEnabled becomes true.
void SensorsListModel::setEditSensorSentences(const QStringList& sentences)
{
    if (sentences == m_editSensorSentences) {
        return;
    }
    m_editSensorSentences = sentences;
    m_savedSensorSentences = sentences;
    for (QString& entry : m_savedSensorSentences) {
        // Matches the starred form too, because "NSR*" begins with "NSR".
        if (!entry.startsWith(QLatin1String(kInsName))) {
            continue;
        }
        const QStringList parts = entry.split(QLatin1Char(';'));
        if (parts.size() == 3) {
            m_editInsEnabled = parts[1] == QLatin1String("t");
            // Switching the INS off again gives the list back with the INS sentence off.
            entry = parts[0] + QStringLiteral(";f;") + parts[2];
        }
        break;
    }
    emit editSensorSentencesChanged();
}

// Changes the edited list and nothing else; the sensor gets it when the page is saved. Switching a
// sentence off clears its checksum flag as well, so "GGA;t;t" becomes "GGA;f;f".
void SensorsListModel::setSentenceEnabled(const QString& sentence, bool enabled, bool crc, bool notify)
{
    for (QString& entry : m_editSensorSentences) {
        if (entry.contains(sentence)) {
            entry = enabled ? sentence + QStringLiteral(";t;") + (crc ? "t" : "f") : sentence + QStringLiteral(";f;f");
            break;
        }
    }
    // With notify false the list changes silently, and bindings go on showing the former text
    // until the next signal.
    if (notify) {
        emit editSensorSentencesChanged();
    }
}

// Switching on enables the INS sentence, keeps those insSentence() names and turns the others off:
// "GGA;t;f" becomes "GGA;f;f", "VTG;t;t" stays, "NSR*;f;f" becomes "NSR*;t;f". Switching off puts
// the saved list back.
void SensorsListModel::setInsEnabled(bool on)
{
    if (on == m_editInsEnabled) {
        return;
    }
    m_editInsEnabled = on;
    if (on) {
        // Has to happen before the loop, which overwrites the entries that switching off must
        // restore.
        m_savedSensorSentences = m_editSensorSentences;
        for (QString& entry : m_editSensorSentences) {
            const QStringList parts = entry.split(QLatin1Char(';'));
            if (parts.size() != 3) {
                continue;
            }
            if (parts[0] == kInsShownName) {
                entry = kInsShownName + QStringLiteral(";t;") + parts[2];
            } else if (!insSentence(parts[0])) {
                entry = parts[0] + QStringLiteral(";f;f");
            }
        }
    } else {
        // Replaces the list whole, so changes made to single sentences while INS was on are given
        // up.
        m_editSensorSentences = m_savedSensorSentences;
    }
    emit editSensorSentencesChanged();
}

// Entries read name;state, such as "GP;t". The position in the list is kept, because the order
// stands for the priority.
void SensorsListModel::setTalkerEnabled(const QString& talker, bool enabled)
{
    for (QString& entry : m_editSensorTalkers) {
        if (entry.contains(talker)) {
            entry = talker + (enabled ? QStringLiteral(";t") : QStringLiteral(";f"));
            break;
        }
    }
    emit editSensorTalkersChanged();
}

// Priority is the place in the list, with the front highest. Raising index 2 swaps it with its
// neighbour and returns 1, so the page can keep the entry selected. At either end, or for an index
// out of range, the index comes back unchanged and no signal is sent.
int SensorsListModel::changeTalkerPriority(int index, bool increase)
{
    if (index < 0 || index >= m_editSensorTalkers.size()) {
        return index;
    }
    const int target = increase ? index - 1 : index + 1;
    if (target < 0 || target >= m_editSensorTalkers.size()) {
        return index;
    }
    m_editSensorTalkers.move(index, target);
    emit editSensorTalkersChanged();
    return target;
}

void SensorsListModel::addTalker(const QString&) {}

bool SensorsListModel::deleteTalker(int)
{
    return false;
}

// ---- differences to the chosen source ------------------------------------------------------

void SensorsListModel::setDiscrepansy(const sensors::SensorDataDifferenceEvent& event)
{
    // The dispatcher delivers on its own thread; QML and the chart are the GUI thread's.
    if (QThread::currentThread() != thread()) {
        // The event is copied into the queued call, since the reference may be dead by the time
        // the GUI thread runs it.
        utils::QueuedCall::post(this, [this, event] { handleDiscrepancy(event); });
        return;
    }
    handleDiscrepancy(event);
}

// Turns a difference event into a list of values for the pages; what the list holds depends on the
// kind. A kind not handled here is signalled with an empty list.
void SensorsListModel::handleDiscrepancy(const sensors::SensorDataDifferenceEvent& event)
{
    auto manager = sensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
        return;
    }
    const QString id = QString::fromStdString(event.sensorId);
    // Without a difference the listeners get an empty list. A position difference stored earlier
    // for this sensor stays in the map.
    if (!event.difference) {
        emit sensorDiscrepancyChanged(id, {});
        return;
    }
    QVariantList values;
    switch (event.difference->kind()) {
    case 0: {
        // An event from the very sensor the manager names here is dropped without a signal, as
        // differences are measured against the chosen source. The heading and speed cases do the
        // same with their own queries.
        if (manager->getSensorData(0, 0) == event.sensorId) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_discrepancyMutex);
            // Keeps the latest event of each sensor, and for positions alone, so that a sensor
            // chosen later can be shown at once without waiting for its next event.
            m_discrepancies[event.sensorId] = event;
        }
        if (const auto* position = dynamic_cast<const sensors::PositionDifference*>(event.difference.get())) {
            values << position->lat2 << position->lon2;
            if (auto sdk = App::GetInstance()->getSDKManager()) {
                double distanceNm = 0.0;
                double bearing = 0.0;
                double reverse = 0.0;
                // Bearing and distance are added only if the calculation succeeds, so the list has
                // two or four values and a listener has to check its length.
                if (sdk->inverseGeodesicA(position->lat1, position->lon1, position->lat3, position->lon3, distanceNm,
                                          bearing, reverse)) {
                    values << bearing << ecsUtils::convertNmToM(distanceNm);
                }
            }
        }
        // Must follow the store above, because it reads the event back from the map. It moves the
        // mark for the sensor chosen for display, which need not be the one of this event.
        processShowDiscrepancy();
        break;
    }
    case 1:
        if (manager->getSensorData(1, 7) == event.sensorId) {
            return;
        }
        if (const auto* heading = dynamic_cast<const sensors::HeadingDifference*>(event.difference.get())) {
            values << heading->degrees;
        }
        break;
    case 6:
        if (manager->getSensorData(6, 20) == event.sensorId) {
            return;
        }
        if (const auto* speed = dynamic_cast<const sensors::SpeedTroughWaterDifference*>(event.difference.get())) {
            values << speed->knots;
        }
        break;
    default: break;
    }
    emit sensorDiscrepancyChanged(id, values);
}

// Chooses the sensor whose position difference is shown on the chart; an empty id ends the
// display. The id is stored and signalled before the scene is looked up, so the choice holds even
// when there is no scene yet.
void SensorsListModel::setShowDiscrepancySensorId(const QString& id)
{
    if (id == m_showDiscrepancySensorId) {
        return;
    }
    m_showDiscrepancySensorId = id;
    emit showDiscrepancySensorIdChanged(id);
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << " gui is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"));
    if (scene == nullptr) {
        ECS_LOG(ERROR) << " main scene is nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << " sdk scene is nullptr";
        return;
    }
    if (id.isEmpty()) {
        sdkScene->setParameter(1011, QVariant(false));
        return;
    }
    sensors::SensorDataDifferenceEvent stored;
    {
        // The event is copied out and the lock released before the scene is called.
        // processShowDiscrepancy() takes the same mutex, so holding it to the end would block this
        // thread for good.
        std::lock_guard<std::mutex> lock(m_discrepancyMutex);
        const auto it = m_discrepancies.find(id.toStdString());
        if (it == m_discrepancies.end()) {
            return;
        }
        stored = it->second;
    }
    sdkScene->setParameter(1011, QVariant(true));
    if (const auto* position = dynamic_cast<const sensors::PositionDifference*>(stored.difference.get())) {
        // The chart is centred when a sensor is chosen, not on later events, which move just the
        // mark; the user can therefore pan away while the display is on.
        sdkScene->setSceneCenter(QGeoCoordinate(position->lat3, position->lon3));
    }
    processShowDiscrepancy();
}

// Called when a sensor is chosen and after each stored position event. Nothing happens while no
// sensor is chosen or none of its events has been stored.
void SensorsListModel::processShowDiscrepancy()
{
    if (m_showDiscrepancySensorId.isEmpty()) {
        return;
    }
    sensors::SensorDataDifferenceEvent stored;
    {
        std::lock_guard<std::mutex> lock(m_discrepancyMutex);
        const auto it = m_discrepancies.find(m_showDiscrepancySensorId.toStdString());
        if (it == m_discrepancies.end()) {
            return;
        }
        stored = it->second;
    }
    auto sdk = App::GetInstance()->getSDKManager();
    auto ownShips = sdk ? sdk->getOwnShipManager() : nullptr;
    std::shared_ptr<IOwnShipObject> mark;
    // getOwnShip() hands the object back through its first argument, so both its result and the
    // pointer are checked before the mark is used.
    if (!ownShips || !ownShips->getOwnShip(mark, 1) || !mark) {
        return;
    }
    if (const auto* position = dynamic_cast<const sensors::PositionDifference*>(stored.difference.get())) {
        // The same point on which setShowDiscrepancySensorId() centres the chart, so the mark
        // appears in the middle of the view.
        mark->setPosition(QGeoCoordinate(position->lat3, position->lon3));
    }
}

} // namespace velmora::ecs::gui
