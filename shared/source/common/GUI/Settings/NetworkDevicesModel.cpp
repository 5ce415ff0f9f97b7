/*
 * Keeps a sorted list of NetworkManager's devices and turns each into display texts for a view.
 * initialize fills the list and subscribes to the library's signals; from then on added and
 * removed devices change single rows, and a change in a device or in the overall status refreshes
 * all rows. Each of these paths ends by sending the sensor manager a full new list of active
 * interfaces. The mutex guards the list alone and is released before views are notified, because
 * they call back into rowCount and data, which lock it again.
 */
#include "GUI/Settings/NetworkDevicesModel.h"

#include <QHostAddress>
#include <QMetaEnum>

#include <NetworkManagerQt/Connection>
#include <NetworkManagerQt/IpConfig>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/Settings>
#include <NetworkManagerQt/WiredDevice>
#include <NetworkManagerQt/WirelessDevice>

#include <algorithm>
#include <map>

#include "app/App.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"

namespace velmora::ecs::gui {

namespace {

// A usable IPv4 address: not null and not 0.0.0.0.
bool usableIpv4(const QHostAddress& address)
{
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address != QHostAddress(QHostAddress::AnyIPv4);
}

// Orders by the type number alone, so Ethernet (1) comes before Wi-Fi (2) and two Ethernet devices
// count as equal. The sort and the search for an insertion place must both use it, or new rows
// would land in the wrong place.
bool deviceTypeLess(const NetworkManager::Device::Ptr& a, const NetworkManager::Device::Ptr& b)
{
    return static_cast<int>(a->type()) < static_cast<int>(b->type());
}

} // namespace

NetworkDevicesModel::NetworkDevicesModel(QObject* parent) : QAbstractListModel(parent) {}

int NetworkDevicesModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a list have no children.
    if (parent.isValid()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_devices.size());
}

// Takes the numbers of NetworkManager's device states. 90, the wait for secondary connections,
// reads as connected just like 100, yet getActiveInterfaces accepts only 100, so a device can be
// shown as connected shortly before it is reported as active. A number outside the list gives an
// empty text.
QString NetworkDevicesModel::stateText(int state)
{
    switch (state) {
    case 0: return tr("Condition unknown");
    case 10: return tr("The device is not under control");
    case 20: return tr("Unavailable");
    case 30: return tr("Disconnected");
    case 40: return tr("Prepared for connection");
    case 50: return tr("Configure");
    case 60: return tr("Need authentication");
    case 70: return tr("Set Address");
    case 80: return tr("Address verification");
    case 90:
    case 100: return tr("Connected");
    case 110: return tr("Switch-off");
    case 120: return tr("Failed to connect");
    default: return QString();
    }
}

QVariant NetworkDevicesModel::data(const QModelIndex& index, int role) const
{
    // An index made by another model, such as a proxy, is refused, since its row would mean a
    // different device here.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0) {
        return {};
    }
    // The lock is held only while the pointer is copied; the shared pointer then keeps the device
    // alive for the reads below. A row that no longer exists gives null.
    const NetworkManager::Device::Ptr device = getDevice(index.row());
    if (!device) {
        return {};
    }
    switch (role) {
    case TypeRole: {
        const QMetaEnum types = QMetaEnum::fromType<NetworkManager::Device::Type>();
        // Gives the enumerator's own name, for example Ethernet, untranslated; it is null for a
        // value the enum does not know.
        const char* name = types.valueToKey(static_cast<int>(device->type()));
        return name != nullptr ? QString::fromLatin1(name) : QString();
    }
    case InterfaceRole:
        return device->interfaceName();
    case Ip4Role: {
        const NetworkManager::IpConfig config = device->ipV4Config();
        // No valid configuration gives an empty text, whereas a valid one without addresses is
        // shown as not set.
        if (!config.isValid()) {
            return QString();
        }
        const NetworkManager::IpAddresses addresses = config.addresses();
        if (addresses.isEmpty()) {
            return tr("ip address: not set");
        }
        QStringList texts;
        for (const NetworkManager::IpAddress& address : addresses) {
            texts << address.ip().toString();
        }
        return texts.join(QLatin1Char(' '));
    }
    case GateRole: {
        const NetworkManager::IpConfig config = device->ipV4Config();
        return config.isValid() ? config.gateway() : QString();
    }
    case DnsRole: {
        const NetworkManager::IpConfig config = device->ipV4Config();
        if (!config.isValid()) {
            return QString();
        }
        QStringList texts;
        for (const QHostAddress& server : config.nameservers()) {
            texts << server.toString();
        }
        return texts.join(QLatin1Char(';'));
    }
    case StateRole:
        return stateText(static_cast<int>(device->state()));
    default:
        return {};
    }
}

QHash<int, QByteArray> NetworkDevicesModel::roleNames() const
{
    return {{TypeRole, "TypeRole"}, {InterfaceRole, "InterfaceRole"}, {Ip4Role, "Ip4Role"},
            {GateRole, "GateRole"}, {DnsRole, "DnsRole"},             {StateRole, "StateRole"}};
}

// To be called once per object: connect adds a further connection each time, so a second call
// would make every handler run twice. The result is true in every case, even with no devices
// found.
bool NetworkDevicesModel::initialize()
{
    NetworkManager::Device::List devices = NetworkManager::networkInterfaces();
    // Null entries are dropped here because sorting, searching and collecting the active
    // interfaces use the listed pointers without a check.
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [](const NetworkManager::Device::Ptr& d) { return !d; }),
                  devices.end());
    beginResetModel();
    {
        // The inner block frees the mutex before endResetModel, during which views ask for
        // rowCount; with the lock still held that call would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices = devices;
        sortDevices();
    }
    endResetModel();
    for (const NetworkManager::Device::Ptr& device : devices) {
        connectDeviceSignals(device);
    }
    // With direct connections the handlers run inside the library's emit, so the list is up to
    // date before the emit returns.
    if (NetworkManager::Notifier* notifier = NetworkManager::notifier()) {
        connect(notifier, &NetworkManager::Notifier::deviceAdded, this, &NetworkDevicesModel::onNotifierDeviceAdded,
                Qt::DirectConnection);
        connect(notifier, &NetworkManager::Notifier::deviceRemoved, this,
                &NetworkDevicesModel::onNotifierDeviceRemoved, Qt::DirectConnection);
        connect(notifier, &NetworkManager::Notifier::statusChanged, this,
                &NetworkDevicesModel::onNotifierStatusChanged, Qt::DirectConnection);
    }
    interfaceChangesNotify();
    return true;
}

NetworkManager::Device::Ptr NetworkDevicesModel::getDevice(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_devices.size())) {
        return {};
    }
    return m_devices.at(index);
}

NetworkDevicesModel::ActiveInterfaces NetworkDevicesModel::getActiveInterfaces() const
{
    // The map provides both promises of the result: one entry per hardware address and order by
    // it. If two devices share an address, the one later in the list replaces the earlier.
    std::map<std::string, std::string> byHardwareAddress;
    // Held for the whole loop, so nothing in it may call getDevice or rowCount, which lock the
    // same mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const NetworkManager::Device::Ptr& device : m_devices) {
        if (!device->managed() || !device->isActive() || device->state() != NetworkManager::Device::Activated) {
            continue;
        }
        QHostAddress address = device->ipV4Address();
        if (!usableIpv4(address)) {
            address = QHostAddress();
            for (const NetworkManager::IpAddress& entry : device->ipV4Config().addresses()) {
                if (usableIpv4(entry.ip())) {
                    address = entry.ip();
                    break;
                }
            }
            if (address.isNull()) {
                continue;
            }
        }
        QString hardwareAddress;
        // The hardware address is read from the wired and wireless classes, hence the casts;
        // devices of other types, bonds included, are skipped.
        if (device->type() == NetworkManager::Device::Ethernet) {
            const auto wired = device.objectCast<NetworkManager::WiredDevice>();
            if (!wired) {
                continue;
            }
            hardwareAddress = wired->hardwareAddress();
        } else if (device->type() == NetworkManager::Device::Wifi) {
            const auto wireless = device.objectCast<NetworkManager::WirelessDevice>();
            if (!wireless) {
                continue;
            }
            hardwareAddress = wireless->hardwareAddress();
        } else {
            continue;
        }
        byHardwareAddress[hardwareAddress.toStdString()] = address.toString().toStdString();
    }
    return ActiveInterfaces(byHardwareAddress.begin(), byHardwareAddress.end());
}

void NetworkDevicesModel::connectDeviceSignals(const NetworkManager::Device::Ptr& device)
{
    if (!device) {
        return;
    }
    // The four signals share one slot without parameters; Qt simply drops the arguments they
    // carry, such as the old and new state.
    connect(device.data(), &NetworkManager::Device::ipInterfaceChanged, this, &NetworkDevicesModel::onDeviceChanged);
    connect(device.data(), &NetworkManager::Device::ipV4ConfigChanged, this, &NetworkDevicesModel::onDeviceChanged);
    connect(device.data(), &NetworkManager::Device::ipV4AddressChanged, this, &NetworkDevicesModel::onDeviceChanged);
    connect(device.data(), &NetworkManager::Device::stateChanged, this, &NetworkDevicesModel::onDeviceChanged);
}

void NetworkDevicesModel::sortDevices()
{
    // std::sort is not stable, so devices of the same type may come out in any order among
    // themselves.
    std::sort(m_devices.begin(), m_devices.end(), deviceTypeLess);
}

QStringList NetworkDevicesModel::getConnections(int index) const
{
    ECS_LOG(TRACE) << index;
    QStringList names;
    const NetworkManager::Device::Ptr device = getDevice(index);
    // A row without a device, for example -1, lists the names of all profiles instead of those
    // available to one device.
    const NetworkManager::Connection::List connections =
        device ? device->availableConnections() : NetworkManager::listConnections();
    for (const NetworkManager::Connection::Ptr& connection : connections) {
        if (connection) {
            names << connection->name();
        }
    }
    return names;
}

void NetworkDevicesModel::offDevice(int index)
{
    ECS_LOG(TRACE) << index;
    if (const NetworkManager::Device::Ptr device = getDevice(index)) {
        // The reply is not waited for; the row's text follows later through stateChanged.
        device->disconnectInterface();
    }
}

void NetworkDevicesModel::onEthernetDevice(int index, const QString& connName)
{
    ECS_LOG(TRACE) << index << " " << connName.toStdString();
    const NetworkManager::Device::Ptr device = getDevice(index);
    if (!device) {
        return;
    }
    NetworkManager::Connection::Ptr chosen;
    for (const NetworkManager::Connection::Ptr& connection : device->availableConnections()) {
        // Names need not be unique in NetworkManager; the first match among the device's available
        // profiles is taken.
        if (connection && connection->name() == connName) {
            chosen = connection;
            break;
        }
    }
    if (!chosen) {
        return;
    }
    QDBusPendingReply<QDBusObjectPath> reply =
        NetworkManager::activateConnection(chosen->path(), device->uni(), QString());
    // Blocks until NetworkManager answers. A valid reply means that the request was accepted, not
    // that the device is connected; progress arrives through stateChanged, and an error is only
    // logged.
    reply.waitForFinished();
    ECS_LOG(TRACE) << "result: " << (reply.isValid() ? "ok" : "error");
}

void NetworkDevicesModel::interfaceChangesNotify() const
{
    App* app = App::GetInstance();
    const std::shared_ptr<sensors::ISensorManager> sensorManager = app != nullptr ? app->getSensorManager() : nullptr;
    if (!sensorManager) {
        return;
    }
    // Sends the complete current list, not a difference. getActiveInterfaces locks the mutex, so
    // callers of this method must not hold it.
    sensorManager->setActiveInterfaces(getActiveInterfaces());
}

void NetworkDevicesModel::onDeviceChanged()
{
    const int rows = rowCount();
    // With no rows the last index would be row -1, which is invalid, so nothing is emitted. With
    // three rows the range runs from 0 to 2 and, as no roles are named, covers all of them.
    if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, 0));
    }
    interfaceChangesNotify();
}

void NetworkDevicesModel::onNotifierDeviceAdded(const QString& uni)
{
    ECS_LOG(TRACE) << "deviceAdded " << uni.toStdString();
    const NetworkManager::Device::Ptr device = NetworkManager::findNetworkInterface(uni);
    if (!device) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const NetworkManager::Device::Ptr& listed : m_devices) {
            if (listed == device) {
                // Announced twice by the library: the row is there already.
                return;
            }
        }
    }
    // Inserted straight at its place by type, so that the views' rows stay those of the list.
    int row = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Finds the place after the last device of the same or a lower type: with types 1, 1, 2 a
        // new device of type 1 gets row 2. This relies on the list being sorted already.
        row = static_cast<int>(std::upper_bound(m_devices.begin(), m_devices.end(), device, deviceTypeLess) -
                               m_devices.begin());
    }
    beginInsertRows(QModelIndex(), row, row);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.insert(row, device);
    }
    connectDeviceSignals(device);
    endInsertRows();
    interfaceChangesNotify();
}

void NetworkDevicesModel::onNotifierDeviceRemoved(const QString& uni)
{
    ECS_LOG(TRACE) << "deviceRemoved " << uni.toStdString();
    int row = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < m_devices.size(); ++i) {
            if (m_devices.at(i)->uni() == uni) {
                row = i;
                break;
            }
        }
    }
    // Leaves before beginRemoveRows, which needs an existing row; a device that was never listed
    // ends here.
    if (row < 0) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (row < m_devices.size()) {
            // Someone else may still hold the device, and its signals would go on refreshing this
            // model. It is cut off before removeAt, which may release the last reference.
            m_devices.at(row)->disconnect(this);
            m_devices.removeAt(row);
        }
    }
    endRemoveRows();
    interfaceChangesNotify();
}

void NetworkDevicesModel::onNotifierStatusChanged(NetworkManager::Status status)
{
    ECS_LOG(TRACE) << "statusChanged " << static_cast<int>(status);
    // A status change concerns the host as a whole and names no device, so all rows are refreshed
    // and the interfaces are reported again.
    onDeviceChanged();
}

} // namespace velmora::ecs::gui
