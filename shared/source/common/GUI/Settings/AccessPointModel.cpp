/*
 * Presents NetworkManager's Wi-Fi devices as list rows and reads their values live from the device
 * objects whenever data() is asked. initialize() fills the list and connects the signals; after
 * that, device and access point signals reach slots that find the row through sender() and pass it
 * to notifyRow(). m_mutex guards the device list and is not recursive, so it is released before
 * views are told of a change, because their answer is to call data(), which locks it again.
 * Requests to NetworkManager wait for the reply in the calling thread.
 */
#include "GUI/Settings/AccessPointModel.h"

#include <NetworkManagerQt/Connection>
#include <NetworkManagerQt/ConnectionSettings>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/Settings>
#include <NetworkManagerQt/WirelessSetting>

#include "GUI/Settings/NetworkConnectionsModel.h"
#include "GUI/Settings/NetworkDevicesModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

namespace {

// The SSID of a saved Wi-Fi profile as text, up to its first zero byte; empty for other kinds.
QString savedWifiSsid(const NetworkManager::Connection::Ptr& connection)
{
    // A null connection leads to null settings, so the one test below covers a missing connection,
    // missing settings and a profile of another kind.
    const NetworkManager::ConnectionSettings::Ptr settings = connection ? connection->settings() : nullptr;
    if (!settings || settings->connectionType() != NetworkManager::ConnectionSettings::Wireless) {
        return QString();
    }
    const auto wireless =
        settings->setting(NetworkManager::Setting::Wireless).dynamicCast<NetworkManager::WirelessSetting>();
    if (!wireless) {
        return QString();
    }
    QByteArray ssid = wireless->ssid();
    // An SSID is raw bytes and may carry zero padding, which would break the comparison with typed
    // text: "abc" followed by two zero bytes becomes "abc". Without a zero byte indexOf gives -1
    // and nothing is cut.
    const int zero = ssid.indexOf('\0');
    if (zero >= 0) {
        ssid.truncate(zero);
    }
    return QString::fromUtf8(ssid);
}

} // namespace

AccessPointModel::AccessPointModel(QObject* parent) : QAbstractListModel(parent) {}

int AccessPointModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a list have no children.
    if (parent.isValid()) {
        return 0;
    }
    return m_devices.size();
}

// Builds one text per access point, for example "Home$$70$$protected" for a network named Home at
// strength 70 with RSN flags set. The order is that of the device's own list, and a null device
// gives an empty list.
QStringList AccessPointModel::accessPointEntries(const NetworkManager::WirelessDevice::Ptr& device)
{
    QStringList entries;
    if (!device) {
        return entries;
    }
    for (const QString& path : device->accessPoints()) {
        const NetworkManager::AccessPoint accessPoint(path);
        const QString ssid = accessPoint.ssid();
        // A network that hides its name reports an empty SSID and is left out; connectAp() reaches
        // it through its hidden argument.
        if (ssid.isEmpty()) {
            continue;
        }
        entries << ssid + QStringLiteral("$$") + QString::number(accessPoint.signalStrength()) + QStringLiteral("$$") +
                       (accessPoint.rsnFlags() != 0 ? QStringLiteral("protected") : QStringLiteral("not protected"));
    }
    return entries;
}

// The device is fetched once as a shared pointer, so it stays alive through the switch even if its
// row is removed meanwhile. A row past the end yields a null device and so an empty value.
QVariant AccessPointModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0) {
        return {};
    }
    const NetworkManager::WirelessDevice::Ptr device = getDevice(index.row());
    if (!device) {
        return {};
    }
    switch (role) {
    case NameRole:
        return device->interfaceName();
    case StateRole:
        return NetworkDevicesModel::stateText(static_cast<int>(device->state()));
    case ConnectedRole:
        return !device->activeAccessPoint().isNull();
    case ActiveApRole: {
        const NetworkManager::AccessPoint::Ptr active = device->activeAccessPoint();
        // Untranslated, a device connected to Home gives " to Home", with the leading space; an
        // unconnected one gives an empty string.
        return active ? tr(" to ") + active->ssid() : QString();
    }
    case ApPointsRole:
        return accessPointEntries(device);
    default:
        return {};
    }
}

QHash<int, QByteArray> AccessPointModel::roleNames() const
{
    return {{NameRole, "NameRole"},
            {StateRole, "StateRole"},
            {ConnectedRole, "ConnectedRole"},
            {ActiveApRole, "ActiveApRole"},
            {ApPointsRole, "ApPointsRole"}};
}

// Call it once: the connections to the notifier are not unique, so a second call would run the
// added and removed slots twice for each signal. It returns true even when no Wi-Fi device is
// found.
bool AccessPointModel::initialize()
{
    QList<NetworkManager::WirelessDevice::Ptr> found;
    for (const NetworkManager::Device::Ptr& device : NetworkManager::networkInterfaces()) {
        if (!device || device->type() != NetworkManager::Device::Wifi) {
            continue;
        }
        // The cast shares ownership with the original pointer and gives null when the object is
        // not a wireless device, so the list never holds null entries. The lookups below
        // dereference them without a test.
        if (const auto wireless = device.objectCast<NetworkManager::WirelessDevice>()) {
            found << wireless;
        }
    }
    beginResetModel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices = found;
    }
    endResetModel();
    // Runs after the rows are published, so a signal raised by the scan already finds its device
    // in the list.
    for (const NetworkManager::WirelessDevice::Ptr& device : found) {
        onNewDevice(device);
    }
    // With a direct connection the slot runs at once, in the thread that emits the signal, before
    // the emitter goes on.
    if (NetworkManager::Notifier* notifier = NetworkManager::notifier()) {
        connect(notifier, &NetworkManager::Notifier::deviceAdded, this, &AccessPointModel::onNotifierDeviceAdded,
                Qt::DirectConnection);
        connect(notifier, &NetworkManager::Notifier::deviceRemoved, this, &AccessPointModel::onNotifierDeviceRemoved,
                Qt::DirectConnection);
    }
    return true;
}

// Returns a shared pointer rather than a reference into the list, so the caller can use the device
// after the lock is gone. Null for an index outside the list.
NetworkManager::WirelessDevice::Ptr AccessPointModel::getDevice(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= m_devices.size()) {
        return {};
    }
    return m_devices.at(index);
}

NetworkManager::WirelessDevice::Ptr AccessPointModel::getDevice(const QString& interfaceName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const NetworkManager::WirelessDevice::Ptr& device : m_devices) {
        if (device->interfaceName() == interfaceName) {
            return device;
        }
    }
    return {};
}

// Compares addresses, which is what a slot has after casting sender(). A null pointer matches no
// entry and gives -1.
int AccessPointModel::getDeviceIndex(const NetworkManager::WirelessDevice* device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).data() == device) {
            return i;
        }
    }
    return -1;
}

// An access point does not lead back to its device here, so the devices are searched for the one
// whose findAccessPoint() returns this very object. It works for the objects onNewAP() connected;
// an AccessPoint built from a path, as in accessPointEntries(), has another address and gives -1.
int AccessPointModel::getDeviceIndex(const NetworkManager::AccessPoint* accessPoint) const
{
    if (accessPoint == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_devices.size(); ++i) {
        const NetworkManager::WirelessDevice::Ptr& device = m_devices.at(i);
        for (const QString& path : device->accessPoints()) {
            if (device->findAccessPoint(path).data() == accessPoint) {
                return i;
            }
        }
    }
    return -1;
}

// Connects the access points already known first, then the device's own signals for those that
// come and go later, and last asks for a scan. The wait ends with the reply to the request;
// networks found by the scan are reported through accessPointAppeared.
void AccessPointModel::onNewDevice(const NetworkManager::WirelessDevice::Ptr& device)
{
    if (!device) {
        return;
    }
    ECS_LOG(TRACE) << device->uni().toStdString();
    for (const QString& path : device->accessPoints()) {
        if (const NetworkManager::AccessPoint::Ptr accessPoint = device->findAccessPoint(path)) {
            onNewAP(accessPoint);
        }
    }
    connect(device.data(), &NetworkManager::WirelessDevice::accessPointAppeared, this,
            &AccessPointModel::onAccessPointAppeared);
    connect(device.data(), &NetworkManager::WirelessDevice::accessPointDisappeared, this,
            &AccessPointModel::onAccessPointDisappeared);
    connect(device.data(), &NetworkManager::WirelessDevice::activeAccessPointChanged, this,
            &AccessPointModel::onActiveAccessPointChanged);
    QDBusPendingReply<> reply = device->requestScan();
    reply.waitForFinished();
}

// Both slots identify the access point by sender(), so the object connected here must be the one
// findAccessPoint() returns.
void AccessPointModel::onNewAP(const NetworkManager::AccessPoint::Ptr& accessPoint)
{
    if (!accessPoint) {
        return;
    }
    ECS_LOG(TRACE) << accessPoint->uni().toStdString();
    connect(accessPoint.data(), &NetworkManager::AccessPoint::signalStrengthChanged, this,
            &AccessPointModel::onSignalStrengthChanged);
    connect(accessPoint.data(), &NetworkManager::AccessPoint::ssidChanged, this, &AccessPointModel::onSsidChanged);
}

// Starts the scans on all devices before waiting for any reply, so the waits overlap instead of
// adding up. The waiting is done without the lock, so lookups are not held up by a slow reply.
void AccessPointModel::scanNetwork()
{
    ECS_LOG(TRACE) << "scan";
    QList<QDBusPendingReply<>> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const NetworkManager::WirelessDevice::Ptr& device : m_devices) {
            pending << device->requestScan();
        }
    }
    for (QDBusPendingReply<>& reply : pending) {
        reply.waitForFinished();
    }
}

// Joins a network in four steps: find the device and access point, note the old profiles for the
// SSID, add and activate a new one, then remove the old ones. Each failure returns early and
// leaves the saved profiles as they were; the caller gets no result, only the log tells.
void AccessPointModel::connectAp(const QString& interface, const QString& ssid, const QString& password,
                                 bool security, bool hidden)
{
    ECS_LOG(TRACE) << interface.toStdString() << " " << ssid.toStdString();
    const NetworkManager::WirelessDevice::Ptr device = getDevice(interface);
    if (!device) {
        return;
    }
    QString specificObject;
    // A hidden network cannot be found by name in the device's list, so the search is skipped and
    // specificObject stays empty. For a visible one the first access point with the SSID is taken,
    // even when several share it.
    if (!hidden) {
        for (const QString& path : device->accessPoints()) {
            const NetworkManager::AccessPoint accessPoint(path);
            if (accessPoint.ssid() == ssid) {
                specificObject = path;
                break;
            }
        }
        if (specificObject.isEmpty()) {
            ECS_LOG(ERROR) << "The specified connection point ap object was not found";
            return;
        }
    }
    // The profiles saved for this network give way to the new one only once NetworkManager has
    // taken it: a refusal must not lose them.
    NetworkManager::Connection::List older;
    // The list must be taken before the new profile is added: afterwards the new one would carry
    // the same SSID and be removed with the old ones.
    for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
        const NetworkManager::ConnectionSettings::Ptr saved = connection ? connection->settings() : nullptr;
        // The type is tested here as well because savedWifiSsid() returns an empty string for
        // other kinds of profile; with an empty ssid argument, wired profiles would otherwise
        // match and be removed.
        if (saved && saved->connectionType() == NetworkManager::ConnectionSettings::Wireless &&
            savedWifiSsid(connection) == ssid) {
            older << connection;
        }
    }
    const NetworkManager::ConnectionSettings::Ptr settings =
        NetworkConnectionsModel::makeWifiConnectionSettings(ssid, password, security, hidden);
    QDBusPendingReply<QDBusObjectPath, QDBusObjectPath> reply =
        NetworkManager::addAndActivateConnection(settings->toMap(), device->uni(), specificObject);
    reply.waitForFinished();
    ECS_LOG(TRACE) << "connect to Wifi result: " << (reply.isValid() ? "ok" : "error");
    // A valid reply means NetworkManager accepted the profile and began activating it, not that
    // the device is connected yet.
    if (!reply.isValid()) {
        return;
    }
    for (const NetworkManager::Connection::Ptr& connection : older) {
        connection->remove();
    }
}

// The index is a row of this model; one outside the list gives a null device and nothing happens.
void AccessPointModel::disconnectDevice(int index)
{
    ECS_LOG(TRACE) << index;
    const NetworkManager::WirelessDevice::Ptr device = getDevice(index);
    if (!device) {
        return;
    }
    QDBusPendingReply<> reply = device->disconnectInterface();
    reply.waitForFinished();
    ECS_LOG(TRACE) << "disconnect device result: " << (reply.isValid() ? "ok" : "error");
}

// With three rows, row 1 announces a change of row 1 alone, while -1 announces rows 0 to 2. An
// empty list emits nothing, since it has no valid index to name.
void AccessPointModel::notifyRow(int row, const QVector<int>& rowRoles, const QVector<int>& allRoles)
{
    if (row >= 0) {
        emit dataChanged(index(row, 0), index(row, 0), rowRoles);
        return;
    }
    const int rows = rowCount();
    if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, 0), allRoles);
    }
}

// sender() is set only while a signal is being delivered; a direct call gives a null device, and
// notifyRow() then refreshes every row. The new access point is connected first, so its later
// strength and name changes are heard.
void AccessPointModel::onAccessPointAppeared(const QString& uni)
{
    ECS_LOG(TRACE) << uni.toStdString();
    auto* device = qobject_cast<NetworkManager::WirelessDevice*>(sender());
    if (device != nullptr) {
        if (const NetworkManager::AccessPoint::Ptr accessPoint = device->findAccessPoint(uni)) {
            onNewAP(accessPoint);
        }
    }
    notifyRow(getDeviceIndex(device), {ApPointsRole}, {ApPointsRole});
}

// Only the path of the vanished access point arrives, so the row is found through the device that
// emitted the signal.
void AccessPointModel::onAccessPointDisappeared(const QString& uni)
{
    ECS_LOG(TRACE) << uni.toStdString();
    notifyRow(getDeviceIndex(qobject_cast<NetworkManager::WirelessDevice*>(sender())), {ApPointsRole}, {ApPointsRole});
}

// Both roles are announced because data() derives both from activeAccessPoint().
void AccessPointModel::onActiveAccessPointChanged(const QString& uni)
{
    ECS_LOG(TRACE) << uni.toStdString();
    notifyRow(getDeviceIndex(qobject_cast<NetworkManager::WirelessDevice*>(sender())), {ActiveApRole, ConnectedRole},
              {ActiveApRole, ConnectedRole});
}

// The strength is part of each ApPointsRole text, so a new value makes the whole list of that row
// stale.
void AccessPointModel::onSignalStrengthChanged(int strength)
{
    ECS_LOG(TRACE) << strength;
    notifyRow(getDeviceIndex(qobject_cast<NetworkManager::AccessPoint*>(sender())), {ApPointsRole}, {ApPointsRole});
}

void AccessPointModel::onSsidChanged(const QString& ssid)
{
    ECS_LOG(TRACE) << ssid.toStdString();
    notifyRow(getDeviceIndex(qobject_cast<NetworkManager::AccessPoint*>(sender())), {ActiveApRole}, {ApPointsRole});
}

void AccessPointModel::onNotifierDeviceAdded(const QString& uni)
{
    ECS_LOG(TRACE) << "deviceAdded " << uni.toStdString();
    const NetworkManager::Device::Ptr device = NetworkManager::findNetworkInterface(uni);
    if (!device || device->type() != NetworkManager::Device::Wifi) {
        return;
    }
    const auto wireless = device.objectCast<NetworkManager::WirelessDevice>();
    // A device that is already listed is not added again, which keeps to one row per device.
    if (!wireless || getDeviceIndex(wireless.data()) >= 0) {
        return;
    }
    // The new device goes to the end: with two rows present, row 2 is announced and then appended.
    // The insertion is announced before the list changes, as Qt's models require.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.append(wireless);
    }
    endInsertRows();
    onNewDevice(wireless);
}

// Searches by path, as the signal carries no device object. The notifier reports devices of every
// type, so a path that matches no row is normal and ignored.
void AccessPointModel::onNotifierDeviceRemoved(const QString& uni)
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
    if (row < 0) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Others may still hold the device through getDevice(), so dropping it from the list need
        // not destroy it. Disconnecting stops its signals from reaching this model, where they
        // would no longer match a row.
        m_devices.at(row)->disconnect(this);
        m_devices.removeAt(row);
    }
    endRemoveRows();
}

} // namespace velmora::ecs::gui
