/*
 * Presents NetworkManager's profiles as a sorted list for the views and holds one set of edit
 * fields for creating or changing a profile. The rows come from initialize() and then follow the
 * library's added, removed and updated signals, so saving or deleting does not touch the list
 * directly. An edit starts with prepareConnectionParams() or fillEditConnectionParams(), which
 * load the fields and decide between new and stored, and ends with the edit method for that type.
 * m_mutex guards the row list alone and is released before model signals go out. The D-Bus calls
 * made here are waited for, so they block the calling thread.
 */
#include "GUI/Settings/NetworkConnectionsModel.h"

#include <QHostAddress>

#include <NetworkManagerQt/ActiveConnection>
#include <NetworkManagerQt/BondSetting>
#include <NetworkManagerQt/Device>
#include <NetworkManagerQt/IpAddress>
#include <NetworkManagerQt/Ipv4Setting>
#include <NetworkManagerQt/Ipv6Setting>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/Settings>
#include <NetworkManagerQt/WiredSetting>
#include <NetworkManagerQt/WirelessSecuritySetting>
#include <NetworkManagerQt/WirelessSetting>

#include <algorithm>

#include "logger/Log.h"

namespace velmora::ecs::gui {

using NetworkManager::ConnectionSettings;

namespace {

// Serves three ways: as the security value of the wireless setting, as the name passed when asking
// for secrets, and as the key of the group in the reply. The three must stay identical for the key
// to be found.
const QString kWirelessSecurityGroup = QStringLiteral("802-11-wireless-security");
const QString kBondModeOption = QStringLiteral("mode");
const QString kBondMonitorOption = QStringLiteral("miimon");
const QString kDefaultBondMode = QStringLiteral("balance-rr");

// The bonding driver's modes offered on the page; the position is the edit property's value.
const QStringList& bondModes()
{
    // The order is a contract, because the edit property holds a position in this list. It is not
    // the driver's own numbering: balance-xor is not offered, so broadcast sits at 2 here. A new
    // mode belongs at the end if existing positions are to keep their meaning.
    static const QStringList modes{QStringLiteral("balance-rr"),  QStringLiteral("active-backup"),
                                   QStringLiteral("broadcast"),   QStringLiteral("802.3ad"),
                                   QStringLiteral("balance-tlb"), QStringLiteral("balance-alb")};
    return modes;
}

// The one ordering for both the full sort and the binary search in onConnectionAdded(). If the two
// used different rules, a new row could land in the wrong place. Profiles are grouped by the
// numeric value of their type and then ordered by id.
bool profileLess(const NetworkManager::Connection::Ptr& a, const NetworkManager::Connection::Ptr& b)
{
    const ConnectionSettings::Ptr left = a->settings();
    const ConnectionSettings::Ptr right = b->settings();
    if (left && right) {
        if (left->connectionType() != right->connectionType()) {
            return left->connectionType() < right->connectionType();
        }
        // QString compares by code unit, not by locale, so an id starting with "Z" comes before
        // one starting with "a".
        return left->id() < right->id();
    }
    // The uuid decides when either profile has no settings to compare.
    return a->uuid() < b->uuid();
}

// Missing settings, a missing setting and a setting of another class all give a null pointer, so
// callers need one test only. The result shares the object inside the settings, so what is written
// through it changes the profile being built.
template <class S>
QSharedPointer<S> settingOf(const ConnectionSettings::Ptr& settings, NetworkManager::Setting::SettingType type)
{
    return settings ? settings->setting(type).dynamicCast<S>() : QSharedPointer<S>();
}

} // namespace

// The list stays empty until initialize() is called.
NetworkConnectionsModel::NetworkConnectionsModel(QObject* parent) : QAbstractListModel(parent) {}

int NetworkConnectionsModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a list have no children.
    if (parent.isValid()) {
        return 0;
    }
    // Qt calls this from inside the insert, remove and reset notifications. The mutex is not
    // recursive, so code that holds it must not emit model signals or call this method.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

// Works on a shared pointer taken by getConnection(), so the mutex is not held during the library
// calls below, and the profile stays alive even if its row is removed meanwhile.
QVariant NetworkConnectionsModel::data(const QModelIndex& index, int role) const
{
    // An index made by another model could carry a valid row number and would otherwise yield an
    // unrelated profile.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0) {
        return {};
    }
    const NetworkManager::Connection::Ptr connection = getConnection(index.row());
    if (!connection) {
        return {};
    }
    const ConnectionSettings::Ptr settings = connection->settings();
    switch (role) {
    case TypeRole:
        return settings ? QVariant(ConnectionSettings::typeAsString(settings->connectionType())) : QVariant();
    case NameRole:
        return connection->name();
    case ActiveStateRole: {
        const QString uuid = connection->uuid();
        // The state is worked out on each request and not kept in the model. A profile counts as
        // active when an active connection carries its uuid, whatever stage of activation that
        // connection has reached.
        for (const NetworkManager::ActiveConnection::Ptr& active : NetworkManager::activeConnections()) {
            if (active && active->uuid() == uuid) {
                return true;
            }
        }
        return false;
    }
    case NeedForActivationRole:
        // A profile without settings gives false here, whereas TypeRole gives an invalid value for
        // it.
        return settings && (settings->connectionType() == ConnectionSettings::Bond ||
                            settings->connectionType() == ConnectionSettings::Vpn);
    default:
        return {};
    }
}

// These names are what the delegates bind to, so renaming one breaks the page without a compile
// error.
QHash<int, QByteArray> NetworkConnectionsModel::roleNames() const
{
    return {{TypeRole, "TypeRole"},
            {NameRole, "NameRole"},
            {ActiveStateRole, "ActiveStateRole"},
            {NeedForActivationRole, "NeedForActivationRole"}};
}

// A profile may be handed in more than once. The unique connection keeps one signal from running
// the re-sort several times, and it works because the slot is a member function; Qt cannot tell
// lambdas apart.
void NetworkConnectionsModel::watchConnection(const NetworkManager::Connection::Ptr& connection)
{
    connect(connection.data(), &NetworkManager::Connection::updated, this,
            &NetworkConnectionsModel::onConnectionUpdated, Qt::UniqueConnection);
}

// Call it once: the two notifier connections below are not unique, so a second call would make
// each added or removed signal run its slot twice.
bool NetworkConnectionsModel::initialize()
{
    // Gathered in a local list first, so that the lock and the model reset cover just the swap and
    // the sort, not the library calls.
    NetworkManager::Connection::List listed;
    for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
        if (!connection) {
            continue;
        }
        // A slave's changes re-sort the list too, though it is never shown.
        watchConnection(connection);
        const ConnectionSettings::Ptr settings = connection->settings();
        // A profile without settings is listed, since there is nothing to show that it is a slave.
        if (!settings || !settings->isSlave()) {
            listed << connection;
        }
    }
    // The reset brackets stand outside the lock because views answer them with rowCount() and
    // data(), which take the same mutex.
    beginResetModel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections = listed;
        sort();
    }
    endResetModel();
    if (NetworkManager::SettingsNotifier* notifier = NetworkManager::settingsNotifier()) {
        // A direct connection runs the slot in the emitting thread, before the emitter goes on.
        // This is why the slots take the mutex for each access to the list.
        connect(notifier, &NetworkManager::SettingsNotifier::connectionAdded, this,
                &NetworkConnectionsModel::onConnectionAdded, Qt::DirectConnection);
        connect(notifier, &NetworkManager::SettingsNotifier::connectionRemoved, this,
                &NetworkConnectionsModel::onConnectionRemoved, Qt::DirectConnection);
    }
    return true;
}

// The caller must hold m_mutex. Taking it here would deadlock, as both callers already do. Telling
// the views is also left to the caller.
void NetworkConnectionsModel::sort()
{
    std::sort(m_connections.begin(), m_connections.end(), profileLess);
}

// The range check and the read happen under one lock, so a row that has just vanished gives a null
// pointer rather than an access past the end. The caller must test for null. The lock is taken
// here, so it must not be held already.
NetworkManager::Connection::Ptr NetworkConnectionsModel::getConnection(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= m_connections.size()) {
        return {};
    }
    return m_connections.at(index);
}

void NetworkConnectionsModel::onConnectionAdded(const QString& path)
{
    ECS_LOG(TRACE) << "connectionAdded " << path.toStdString();
    // "/" is the D-Bus way of saying that there is no object, so there is no profile to look up.
    if (path == QLatin1String("/")) {
        ECS_LOG(INFO) << "Attempt add empty connection, skip it";
        return;
    }
    const NetworkManager::Connection::Ptr connection = NetworkManager::findConnection(path);
    if (!connection) {
        return;
    }
    const ConnectionSettings::Ptr settings = connection->settings();
    // Slaves are shown through their bond's member list. The ones editBondConnection() creates
    // arrive here too and stop at this point without a row.
    if (settings && settings->isSlave()) {
        ECS_LOG(TRACE) << "is slave";
        return;
    }
    int row = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A profile already listed, for instance by initialize(), must not gain a second row.
        if (m_connections.contains(connection)) {
            return;
        }
        // Inserted straight at its sorted place, so that the views' rows stay those of the list.
        row = static_cast<int>(std::upper_bound(m_connections.begin(), m_connections.end(), connection, profileLess) -
                               m_connections.begin());
    }
    // Views must learn of the row before the list grows, and the lock has to be free while they
    // react. With ids "a" and "c" of one type listed, a new "b" gets row 1 and "c" moves to 2.
    beginInsertRows(QModelIndex(), row, row);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.insert(row, connection);
    }
    watchConnection(connection);
    endInsertRows();
    const int rows = rowCount();
    // No role list is given, so views read every role of all rows again, not just those of the new
    // one.
    emit dataChanged(index(0, 0), index(rows - 1, 0));
}

// The path is matched against the profiles still held here, so NetworkManager is not asked about
// an object it has already dropped. A path that was never listed, such as a slave's, leaves row at
// -1 and changes nothing.
void NetworkConnectionsModel::onConnectionRemoved(const QString& path)
{
    ECS_LOG(TRACE) << "connectionRemoved " << path.toStdString();
    int row = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < m_connections.size(); ++i) {
            if (m_connections.at(i)->path() == path) {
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
        m_connections.removeAt(row);
    }
    endRemoveRows();
}

// Runs after a change to any watched profile and does not know which one, so it sorts the whole
// list again. A rename can move a row, and selections held by views must move with it.
void NetworkConnectionsModel::onConnectionUpdated()
{
    int rows = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rows = m_connections.size();
    }
    if (rows == 0) {
        return;
    }
    // A re-sort moves rows: the views are told so before and after.
    emit layoutAboutToBeChanged();
    // Read only after the signal above, because views and proxies may create persistent indexes in
    // answer to it, and those must be translated as well.
    const QModelIndexList before = persistentIndexList();
    // Row numbers lose their meaning in the sort, so the profile behind each index is remembered.
    // If a selected profile moves from row 2 to row 0, its pointer is found at 0 afterwards and
    // the selection follows.
    QList<NetworkManager::Connection::Ptr> held;
    for (const QModelIndex& persistent : before) {
        held << getConnection(persistent.row());
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sort();
    }
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int row = m_connections.indexOf(held.at(i));
        // The new list must match the old one entry for entry. A profile no longer listed gets an
        // invalid index in its place, which keeps the later pairs aligned.
        after << (row >= 0 ? createIndex(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    emit dataChanged(index(0, 0), index(rows - 1, 0), {NameRole, ActiveStateRole});
}

// Deactivates the profile if an active connection carries its uuid, otherwise activates it. An
// error reply is only logged, and the caller gets no result.
void NetworkConnectionsModel::toggleConnection(int index)
{
    ECS_LOG(TRACE) << index;
    const NetworkManager::Connection::Ptr connection = getConnection(index);
    if (!connection) {
        return;
    }
    const QString uuid = connection->uuid();
    for (const NetworkManager::ActiveConnection::Ptr& active : NetworkManager::activeConnections()) {
        if (active && active->uuid() == uuid) {
            QDBusPendingReply<> reply = NetworkManager::deactivateConnection(active->path());
            reply.waitForFinished();
            ECS_LOG(TRACE) << "deactivate result: " << (reply.isValid() ? "ok" : "error");
            return;
        }
    }
    // The two "/" arguments name no device and no specific object, which leaves the choice of a
    // suitable device to NetworkManager.
    QDBusPendingReply<QDBusObjectPath> reply =
        NetworkManager::activateConnection(connection->path(), QStringLiteral("/"), QStringLiteral("/"));
    reply.waitForFinished();
    ECS_LOG(TRACE) << "activate result: " << (reply.isValid() ? "ok" : "error");
}

// The row is not removed here. It goes when NetworkManager reports the removal and
// onConnectionRemoved() runs, so a refused deletion leaves the list as it was.
void NetworkConnectionsModel::deleteConnection(int index)
{
    ECS_LOG(TRACE) << index;
    const NetworkManager::Connection::Ptr connection = getConnection(index);
    if (!connection) {
        return;
    }
    // The slaves go first, while the bond they refer to still exists. For a profile that is no
    // bond this finds nothing to delete.
    deleteSlaveConnections(connection->uuid());
    QDBusPendingReply<> reply = connection->remove();
    reply.waitForFinished();
    ECS_LOG(TRACE) << " result: " << (reply.isValid() ? "ok" : "error");
}

// A slave is recognised by its master field holding the uuid, which is the form
// editBondConnection() writes. The search asks the library and not the model, since slaves are
// never in m_connections.
void NetworkConnectionsModel::deleteSlaveConnections(const QString& masterUuid)
{
    for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
        const ConnectionSettings::Ptr settings = connection ? connection->settings() : ConnectionSettings::Ptr();
        if (!settings || !settings->isSlave() || settings->master() != masterUuid) {
            continue;
        }
        QDBusPendingReply<> reply = connection->remove();
        reply.waitForFinished();
        ECS_LOG(TRACE) << "result remove slave connection '" << connection->name().toStdString()
                       << "': " << (reply.isValid() ? "ok" : "error");
    }
}

QString NetworkConnectionsModel::getConnectionUUID(int index) const
{
    ECS_LOG(TRACE) << index;
    const NetworkManager::Connection::Ptr connection = getConnection(index);
    return connection ? connection->uuid() : QString();
}

QString NetworkConnectionsModel::getConnectionName(int index) const
{
    ECS_LOG(TRACE) << index;
    const NetworkManager::Connection::Ptr connection = getConnection(index);
    return connection ? connection->name() : QString();
}

// The list is built on the first call and then kept, so a position taken from it means the same in
// prepareConnectionParams() later. With wireless enabled at that moment, index 1 is Ethernet;
// without it, index 1 is Bond.
QStringList NetworkConnectionsModel::getCreatedConnectionTypes()
{
    if (m_createdTypes.isEmpty()) {
        if (NetworkManager::isWirelessEnabled()) {
            m_createdTypes << QStringLiteral("Wi-Fi");
        }
        m_createdTypes << QStringLiteral("Ethernet") << QStringLiteral("Bond");
    }
    return m_createdTypes;
}

QStringList NetworkConnectionsModel::getInterfaces(bool wired) const
{
    // The first entry is empty, matching the interface name that prepareConnectionParams() gives a
    // new wired or Wi-Fi profile. Real names therefore start at index 1.
    QStringList names{QString()};
    const NetworkManager::Device::Type wanted = wired ? NetworkManager::Device::Ethernet : NetworkManager::Device::Wifi;
    for (const NetworkManager::Device::Ptr& device : NetworkManager::networkInterfaces()) {
        if (device && device->type() == wanted) {
            names << device->interfaceName();
        }
    }
    return names;
}

QStringList NetworkConnectionsModel::getAllInterfaces() const
{
    QStringList names{QString()};
    for (const NetworkManager::Device::Ptr& device : NetworkManager::networkInterfaces()) {
        if (device) {
            names << device->interfaceName();
        }
    }
    return names;
}

QStringList NetworkConnectionsModel::getBondModes() const
{
    return bondModes();
}

// Loads the edit fields with defaults for a new profile and returns its type as text. The index is
// a position in getCreatedConnectionTypes(), not a row of the model. An index out of range returns
// an empty string after the common fields have already been reset.
QString NetworkConnectionsModel::prepareConnectionParams(int index)
{
    // From here until the next fillEditConnectionParams() the edit methods add a profile instead
    // of updating one.
    m_newConnection = true;
    setEditConnectionPath(QString());
    setEditConnectionIp4MethodIndex(0);
    setEditConnectionIp4List({});
    setEditConnectionDns(QString());
    setEditConnectionGate(QString());
    setEditConnectionPassword(QString());
    const QStringList types = getCreatedConnectionTypes();
    if (index < 0 || index >= types.size()) {
        return QString();
    }
    const QString kind = types.at(index);
    if (kind == QLatin1String("Wi-Fi")) {
        setEditConnectionName(tr("New Wi-Fi connection"));
        setEditConnectionAutoConnect(true);
        setEditConnectionInterface(QString());
        setEditConnectionHidden(false);
        setEditConnectionSsid(QStringLiteral("SSID"));
        setEditConnectionSecurityIndex(0);
        return ConnectionSettings::typeAsString(ConnectionSettings::Wireless);
    }
    if (kind == QLatin1String("Ethernet")) {
        setEditConnectionName(tr("New wired connection"));
        setEditConnectionAutoConnect(true);
        setEditConnectionInterface(QString());
        return ConnectionSettings::typeAsString(ConnectionSettings::Wired);
    }
    if (kind == QLatin1String("Bond")) {
        setEditConnectionName(tr("New bond connection"));
        setEditConnectionInterface(QStringLiteral("bond0"));
        setEditConnectionAutoConnect(false);
        // Position 0 is balance-rr, the same mode that is assumed for a stored bond without a mode
        // option.
        setEditConnectionBondMode(0);
        setEditConnectionBondMonitor(100);
        setEditConnectionBondSlaveDevList({});
        return ConnectionSettings::typeAsString(ConnectionSettings::Bond);
    }
    return QString();
}

// Copies a stored profile into the edit fields and returns its type as text, or an empty string if
// there is no such row or it has no settings. The object path set here is what the save later uses
// to find the profile, so rows may move while the page is open.
QString NetworkConnectionsModel::fillEditConnectionParams(int index)
{
    // A key read for an earlier profile must never show for, or be saved into, this one.
    setEditConnectionPassword(QString());
    m_newConnection = false;
    const NetworkManager::Connection::Ptr connection = getConnection(index);
    if (!connection) {
        return QString();
    }
    setEditConnectionPath(connection->path());
    setEditConnectionName(connection->name());
    const ConnectionSettings::Ptr settings = connection->settings();
    if (!settings) {
        return QString();
    }
    setEditConnectionInterface(settings->interfaceName());
    setEditConnectionAutoConnect(settings->autoconnect());
    setEditConnectionAutoConnectPriority(settings->autoconnectPriority());

    if (const auto ipv4 = settingOf<NetworkManager::Ipv4Setting>(settings, NetworkManager::Setting::Ipv4)) {
        // The page knows two choices: 0 for automatic and 1 for every other method.
        setEditConnectionIp4MethodIndex(ipv4->method() == NetworkManager::Ipv4Setting::Automatic ? 0 : 1);
        QStringList dns;
        for (const QHostAddress& server : ipv4->dns()) {
            dns << server.toString();
        }
        setEditConnectionDns(dns.join(QLatin1Char(',')));
        setEditConnectionGate(ipv4->gateway());
        QStringList addresses;
        for (const NetworkManager::IpAddress& address : ipv4->addresses()) {
            // Each entry is the address and its dotted netmask joined by a slash, not a prefix
            // length. editIp4Address() and updateIp4Settings() split at that same slash.
            addresses << address.ip().toString() + QLatin1Char('/') + address.netmask().toString();
        }
        setEditConnectionIp4List(addresses);
    } else {
        setEditConnectionIp4MethodIndex(0);
    }

    if (settings->connectionType() == ConnectionSettings::Wireless) {
        const auto wireless = settingOf<NetworkManager::WirelessSetting>(settings, NetworkManager::Setting::Wireless);
        if (wireless) {
            setEditConnectionHidden(wireless->hidden());
            QByteArray ssid = wireless->ssid();
            // The name is cut at the first zero byte, so the bytes of "lab" followed by two zeros
            // are shown as "lab". Without a zero byte indexOf() gives -1 and the name is kept
            // whole.
            const int zero = ssid.indexOf('\0');
            if (zero >= 0) {
                ssid.truncate(zero);
            }
            setEditConnectionSsid(QString::fromUtf8(ssid));
            setEditConnectionSecurityIndex(wireless->security() == kWirelessSecurityGroup ? 1 : 0);
            if (m_editConnectionSecurityIndex == 1) {
                // NetworkManager leaves secrets out of the ordinary settings, so the key needs a
                // request of its own. If that fails or holds no "psk", the password stays cleared
                // as at the start of this method.
                QDBusPendingReply<NMVariantMapMap> reply = connection->secrets(kWirelessSecurityGroup);
                reply.waitForFinished();
                ECS_LOG(TRACE) << "get secrets result: " << (reply.isValid() ? "ok" : "error");
                if (reply.isValid()) {
                    const NMVariantMapMap secrets = reply.value();
                    const auto group = secrets.constFind(kWirelessSecurityGroup);
                    if (group != secrets.constEnd() && group->contains(QStringLiteral("psk"))) {
                        setEditConnectionPassword(group->value(QStringLiteral("psk")).toString());
                    }
                }
            }
        } else {
            setEditConnectionSecurityIndex(0);
        }
    }
    if (settings->connectionType() == ConnectionSettings::Bond) {
        fillBondParams(settings, connection->uuid());
    }
    return ConnectionSettings::typeAsString(settings->connectionType());
}

void NetworkConnectionsModel::fillBondParams(const ConnectionSettings::Ptr& settings, const QString& uuid)
{
    if (const auto bond = settingOf<NetworkManager::BondSetting>(settings, NetworkManager::Setting::Bond)) {
        const NMStringMap options = bond->options();
        const QString mode = options.value(kBondModeOption, kDefaultBondMode);
        // A mode missing from the list gives -1, for example balance-xor, or a mode stored as a
        // number. updateBondSettings() takes -1 to mean that the stored mode is kept.
        setEditConnectionBondMode(bondModes().indexOf(mode));
        // A missing interval is shown as 100, the same as for a new bond. Text that is not a
        // number becomes 0.
        setEditConnectionBondMonitor(options.value(kBondMonitorOption, QStringLiteral("100")).toInt());
    }
    // The bond does not list its members; each slave names its master. The interface names
    // gathered here are what editBondConnection() later rebuilds the slaves from.
    QStringList members;
    for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
        const ConnectionSettings::Ptr slave = connection ? connection->settings() : ConnectionSettings::Ptr();
        if (slave && slave->isSlave() && slave->master() == uuid) {
            members << slave->interfaceName();
        }
    }
    setEditConnectionBondSlaveDevList(members);
}

void NetworkConnectionsModel::addIp4Address()
{
    // A lone slash is a blank row: it splits into two empty parts, one for each column. The list
    // is changed in place, so the signal is sent by hand rather than through the setter.
    m_editConnectionIp4List << QStringLiteral("/");
    emit editConnectionIp4ListChanged(m_editConnectionIp4List);
}

void NetworkConnectionsModel::removeIp4Address(int index)
{
    if (index >= 0 && index < m_editConnectionIp4List.size()) {
        m_editConnectionIp4List.removeAt(index);
    }
    // Sent even if the index was out of range and nothing was removed.
    emit editConnectionIp4ListChanged(m_editConnectionIp4List);
}

// Replaces one half of an entry and keeps the other. Column 0 is the address and any other column
// the netmask: "a/b" with "c" in column 1 becomes "a/c". An entry without a slash is first padded
// to two parts, and parts beyond the second are dropped.
void NetworkConnectionsModel::editIp4Address(int row, int column, const QString& value)
{
    if (row < 0 || row >= m_editConnectionIp4List.size()) {
        return;
    }
    QStringList parts = m_editConnectionIp4List.at(row).split(QLatin1Char('/'));
    while (parts.size() < 2) {
        parts << QString();
    }
    parts[column == 0 ? 0 : 1] = value;
    m_editConnectionIp4List[row] = parts.at(0) + QLatin1Char('/') + parts.at(1);
    emit editConnectionIp4ListChanged(m_editConnectionIp4List);
}

// The profile is looked up again by its path, so one deleted while the page was open gives null,
// and the callers then end without saving.
ConnectionSettings::Ptr NetworkConnectionsModel::getEditConnectionSettings() const
{
    const NetworkManager::Connection::Ptr connection = NetworkManager::findConnection(m_editConnectionPath);
    const ConnectionSettings::Ptr stored = connection ? connection->settings() : ConnectionSettings::Ptr();
    if (!stored) {
        return {};
    }
    // Edited on a copy: the library's own object stays what NetworkManager holds if the save fails.
    return ConnectionSettings::Ptr(new ConnectionSettings(stored));
}

// Used for wired and Wi-Fi profiles; editBondConnection() sets its own general fields.
void NetworkConnectionsModel::updateMainSettings(const ConnectionSettings::Ptr& settings)
{
    if (!settings) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    settings->setId(m_editConnectionName);
    settings->setAutoconnect(m_editConnectionAutoConnect);
    settings->setAutoconnectPriority(m_editConnectionAutoConnectPriority);
    // For NetworkManager, 0 means retrying without limit, whereas leaving the value out applies
    // the daemon's default.
    settings->setAutoconnectRetries(0);
    settings->setInterfaceName(m_editConnectionInterface);
}

void NetworkConnectionsModel::updateWiredSettings(const ConnectionSettings::Ptr& settings)
{
    const auto wired = settingOf<NetworkManager::WiredSetting>(settings, NetworkManager::Setting::Wired);
    if (!wired) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    wired->setDuplexType(NetworkManager::WiredSetting::Full);
    // A setting that is not marked initialised is left out of the map sent to NetworkManager.
    wired->setInitialized(true);
}

// The wireless and the security setting are handled apart: if the first is missing, that is logged
// and the second is still filled in.
void NetworkConnectionsModel::updateWifiSettings(const ConnectionSettings::Ptr& settings)
{
    const auto wireless = settingOf<NetworkManager::WirelessSetting>(settings, NetworkManager::Setting::Wireless);
    if (!wireless) {
        ECS_LOG(ERROR) << "null pointer";
    } else {
        wireless->setHidden(m_editConnectionHidden);
        wireless->setSsid(m_editConnectionSsid.toUtf8());
        wireless->setPowerSave(NetworkManager::WirelessSetting::PowerSaveDisable);
        wireless->setMode(NetworkManager::WirelessSetting::Infrastructure);
        wireless->setInitialized(true);
    }
    const auto security =
        settingOf<NetworkManager::WirelessSecuritySetting>(settings, NetworkManager::Setting::WirelessSecurity);
    if (!security) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    // Only 0 and 1 are acted on. Any other value leaves the security setting as it was.
    if (m_editConnectionSecurityIndex == 0) {
        security->setInitialized(false);
    } else if (m_editConnectionSecurityIndex == 1) {
        if (wireless) {
            wireless->setSecurity(kWirelessSecurityGroup);
        }
        security->setKeyMgmt(NetworkManager::WirelessSecuritySetting::WpaPsk);
        security->setAuthAlg(NetworkManager::WirelessSecuritySetting::Open);
        security->setPsk(m_editConnectionPassword);
        security->setInitialized(true);
    }
}

void NetworkConnectionsModel::updateIp4Settings(const ConnectionSettings::Ptr& settings)
{
    const auto ipv4 = settingOf<NetworkManager::Ipv4Setting>(settings, NetworkManager::Setting::Ipv4);
    if (!ipv4) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    ipv4->setMethod(m_editConnectionIp4MethodIndex == 0 ? NetworkManager::Ipv4Setting::Automatic
                                                        : NetworkManager::Ipv4Setting::Manual);
    // Also with DHCP: a new profile is stored with its IPv4 method only when the setting counts
    // as initialised; a stored one keeps its addresses, gateway and servers.
    ipv4->setInitialized(true);
    if (m_editConnectionIp4MethodIndex != 1) {
        return;
    }
    QList<NetworkManager::IpAddress> addresses;
    for (const QString& entry : m_editConnectionIp4List) {
        const QStringList parts = entry.split(QLatin1Char('/'));
        if (parts.size() < 2) {
            continue;
        }
        NetworkManager::IpAddress address;
        address.setIp(QHostAddress(parts.at(0)));
        address.setNetmask(QHostAddress(parts.at(1)));
        // The gateway goes into each address and, below, into the setting itself.
        address.setGateway(QHostAddress(m_editConnectionGate));
        addresses << address;
    }
    ipv4->setAddresses(addresses);
    ipv4->setGateway(m_editConnectionGate);
    QList<QHostAddress> dns;
    // Skipping empty parts does not catch those made of blanks, hence the trim inside the loop.
    // The text "a,, ,b" is split into "a", a blank and "b", and two servers remain.
    for (const QString& part : m_editConnectionDns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An empty part is no server: NetworkManager would be handed 0.0.0.0.
        if (!part.trimmed().isEmpty()) {
            dns << QHostAddress(part.trimmed());
        }
    }
    ipv4->setDns(dns);
    ipv4->setInitialized(true);
}

void NetworkConnectionsModel::updateIp6Settings(const ConnectionSettings::Ptr& settings)
{
    const auto ipv6 = settingOf<NetworkManager::Ipv6Setting>(settings, NetworkManager::Setting::Ipv6);
    if (!ipv6) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    // IPv6 is not offered among the edit fields, so each save sets this method, also on a stored
    // profile that had another one.
    ipv6->setMethod(NetworkManager::Ipv6Setting::Ignored);
    ipv6->setInitialized(true);
}

// Starts from the stored options so that those not shown on the page survive. If active-backup
// with a primary interface is changed to 802.3ad, only the mode and the monitoring interval
// remain. If the mode is unchanged, the primary is kept.
void NetworkConnectionsModel::updateBondSettings(const ConnectionSettings::Ptr& settings)
{
    const auto bond = settingOf<NetworkManager::BondSetting>(settings, NetworkManager::Setting::Bond);
    if (!bond) {
        ECS_LOG(ERROR) << "null pointer";
        return;
    }
    NMStringMap options = bond->options();
    // A missing mode counts as balance-rr. Position 0, which fillBondParams() shows for such a
    // bond, then compares as unchanged, and the other options are not cleared.
    const QString storedMode = options.value(kBondModeOption, kDefaultBondMode);
    QString mode;
    if (m_editConnectionBondMode >= 0 && m_editConnectionBondMode < bondModes().size()) {
        mode = bondModes().at(m_editConnectionBondMode);
    } else if (options.contains(kBondModeOption)) {
        // A mode the page does not offer is kept as long as no other one is chosen.
        mode = storedMode;
    } else {
        mode = kDefaultBondMode;
    }
    // Other options stay with their mode; a new mode starts from the two alone, since
    // NetworkManager refuses some options under some modes.
    if (mode != storedMode) {
        options.clear();
    }
    options.insert(kBondModeOption, mode);
    options.insert(kBondMonitorOption, QString::number(m_editConnectionBondMonitor));
    bond->setOptions(options);
    // A new profile is stored with its bond options only when the setting counts as initialised.
    bond->setInitialized(true);
}

// NetworkManager's update replaces the entire profile. The settings must therefore be complete,
// which is why the callers begin with a copy of the stored ones.
bool NetworkConnectionsModel::saveConnectionSettings(const ConnectionSettings::Ptr& settings)
{
    if (!settings) {
        ECS_LOG(ERROR) << "null pointer";
        return false;
    }
    const NetworkManager::Connection::Ptr connection = NetworkManager::findConnection(m_editConnectionPath);
    if (!connection) {
        return false;
    }
    QDBusPendingReply<> reply = connection->update(settings->toMap());
    reply.waitForFinished();
    ECS_LOG(TRACE) << "result: " << (reply.isValid() ? "ok" : "error");
    return reply.isValid();
}

// The new row appears through onConnectionAdded() once NetworkManager announces the profile. The
// uuid must be set beforehand, as all callers do.
bool NetworkConnectionsModel::createAndSaveConnectionSettings(const ConnectionSettings::Ptr& settings)
{
    if (!settings) {
        ECS_LOG(ERROR) << "null pointer";
        return false;
    }
    QDBusPendingReply<QDBusObjectPath> reply = NetworkManager::addConnection(settings->toMap());
    reply.waitForFinished();
    ECS_LOG(TRACE) << "result: " << (reply.isValid() ? "ok" : "error");
    return reply.isValid();
}

// The type selects the settings class for a new profile and the update step for both kinds. For a
// stored profile it has to agree with the stored type, since whatever is not Wired is treated as
// Wi-Fi. The result of the save is not passed on.
void NetworkConnectionsModel::saveEditedProfile(ConnectionSettings::ConnectionType type)
{
    ConnectionSettings::Ptr settings;
    if (m_newConnection) {
        settings = ConnectionSettings::Ptr(new ConnectionSettings(type));
        settings->setUuid(ConnectionSettings::createNewUuid());
    } else {
        settings = getEditConnectionSettings();
        if (!settings) {
            return;
        }
    }
    updateMainSettings(settings);
    if (type == ConnectionSettings::Wired) {
        updateWiredSettings(settings);
    } else {
        updateWifiSettings(settings);
    }
    updateIp4Settings(settings);
    updateIp6Settings(settings);
    if (m_newConnection) {
        createAndSaveConnectionSettings(settings);
    } else {
        saveConnectionSettings(settings);
    }
}

void NetworkConnectionsModel::editWiredConnection()
{
    saveEditedProfile(ConnectionSettings::Wired);
}

void NetworkConnectionsModel::editWirelessConnection()
{
    saveEditedProfile(ConnectionSettings::Wireless);
}

// Saves the bond first and then replaces its slave profiles, which refer to it by uuid. A stored
// bond keeps its uuid, so its old slaves can be found; a new one gets its uuid before anything is
// sent.
void NetworkConnectionsModel::editBondConnection()
{
    ConnectionSettings::Ptr settings;
    if (m_newConnection) {
        settings = ConnectionSettings::Ptr(new ConnectionSettings(ConnectionSettings::Bond));
        settings->setUuid(ConnectionSettings::createNewUuid());
    } else {
        settings = getEditConnectionSettings();
        if (!settings) {
            return;
        }
    }
    settings->setId(m_editConnectionName);
    settings->setInterfaceName(m_editConnectionInterface);
    settings->setAutoconnect(m_editConnectionAutoConnect);
    settings->setAutoconnectPriority(m_editConnectionAutoConnectPriority);
    // The slaves are created below with autoconnect off, so this is what brings them up together
    // with the bond.
    settings->setAutoconnectSlaves(ConnectionSettings::ConnectAllSlaves);
    updateBondSettings(settings);
    updateIp4Settings(settings);
    updateIp6Settings(settings);
    const bool saved = m_newConnection ? createAndSaveConnectionSettings(settings) : saveConnectionSettings(settings);
    if (!saved) {
        // Slaves pointing at a bond NetworkManager does not hold would be left behind.
        ECS_LOG(ERROR) << "bond '" << m_editConnectionName.toStdString() << "' not saved, its slaves are left as they are";
        return;
    }
    const QString masterUuid = settings->uuid();
    // Slaves are rebuilt rather than compared: the old ones go and one is added for each listed
    // device. Removing them before the loop also avoids two profiles for a device that stays a
    // member.
    deleteSlaveConnections(masterUuid);
    for (const QString& member : m_editConnectionBondSlaveDevList) {
        ConnectionSettings::Ptr slave(new ConnectionSettings(ConnectionSettings::Wired));
        // With bond0 and member eth1 the profile is named "bond-bond0-slave-eth1".
        slave->setId(QStringLiteral("bond-") + m_editConnectionInterface + QStringLiteral("-slave-") + member);
        slave->setUuid(ConnectionSettings::createNewUuid());
        slave->setInterfaceName(member);
        slave->setAutoconnect(false);
        slave->setMaster(masterUuid);
        slave->setSlaveType(QStringLiteral("bond"));
        if (const auto wired = settingOf<NetworkManager::WiredSetting>(slave, NetworkManager::Setting::Wired)) {
            wired->setDuplexType(NetworkManager::WiredSetting::Full);
            wired->setInitialized(true);
        }
        QDBusPendingReply<QDBusObjectPath> reply = NetworkManager::addConnection(slave->toMap());
        // A slave that cannot be added is only logged, and the loop goes on with the remaining
        // devices.
        reply.waitForFinished();
        ECS_LOG(TRACE) << "add slave bond dev '" << member.toStdString()
                       << "' result: " << (reply.isValid() ? "ok" : "error");
    }
}

// Builds a complete Wi-Fi profile from its arguments alone. It neither reads nor changes the edit
// fields and does not send anything to NetworkManager; storing or activating the result is up to
// the caller.
ConnectionSettings::Ptr NetworkConnectionsModel::makeWifiConnectionSettings(const QString& ssid,
                                                                            const QString& password, bool secured,
                                                                            bool hidden)
{
    ConnectionSettings::Ptr settings(new ConnectionSettings(ConnectionSettings::Wireless));
    settings->setId(ssid.isEmpty() ? tr("New Wi-Fi connection") : ssid);
    settings->setUuid(ConnectionSettings::createNewUuid());
    settings->setAutoconnect(true);
    settings->setAutoconnectRetries(0);
    if (const auto ipv4 = settingOf<NetworkManager::Ipv4Setting>(settings, NetworkManager::Setting::Ipv4)) {
        ipv4->setMethod(NetworkManager::Ipv4Setting::Automatic);
        ipv4->setInitialized(true);
    }
    if (const auto ipv6 = settingOf<NetworkManager::Ipv6Setting>(settings, NetworkManager::Setting::Ipv6)) {
        ipv6->setMethod(NetworkManager::Ipv6Setting::Ignored);
        ipv6->setInitialized(true);
    }
    const auto wireless = settingOf<NetworkManager::WirelessSetting>(settings, NetworkManager::Setting::Wireless);
    if (wireless) {
        // An empty name falls back to the same placeholder that prepareConnectionParams() uses.
        wireless->setSsid(ssid.isEmpty() ? QByteArray("SSID") : ssid.toUtf8());
        wireless->setHidden(hidden);
        wireless->setPowerSave(NetworkManager::WirelessSetting::PowerSaveDisable);
        wireless->setMode(NetworkManager::WirelessSetting::Infrastructure);
        wireless->setInitialized(true);
    }
    // When not secured, the password is ignored and the security setting stays as the constructor
    // left it.
    if (secured) {
        if (wireless) {
            wireless->setSecurity(kWirelessSecurityGroup);
        }
        if (const auto security = settingOf<NetworkManager::WirelessSecuritySetting>(
                settings, NetworkManager::Setting::WirelessSecurity)) {
            security->setKeyMgmt(NetworkManager::WirelessSecuritySetting::WpaPsk);
            security->setAuthAlg(NetworkManager::WirelessSecuritySetting::Open);
            security->setPsk(password);
            security->setInitialized(true);
        }
    }
    return settings;
}

// Like the setters below, it signals only a real change. A page that writes a value back on its
// change signal therefore does not start an endless loop. The edit fields are not covered by
// m_mutex.
void NetworkConnectionsModel::setEditConnectionPath(const QString& value)
{
    if (m_editConnectionPath == value) {
        return;
    }
    m_editConnectionPath = value;
    emit editConnectionPathChanged(m_editConnectionPath);
}

void NetworkConnectionsModel::setEditConnectionName(const QString& value)
{
    if (m_editConnectionName == value) {
        return;
    }
    m_editConnectionName = value;
    emit editConnectionNameChanged(m_editConnectionName);
}

void NetworkConnectionsModel::setEditConnectionAutoConnect(bool value)
{
    if (m_editConnectionAutoConnect == value) {
        return;
    }
    m_editConnectionAutoConnect = value;
    emit editConnectionAutoConnectChanged(m_editConnectionAutoConnect);
}

void NetworkConnectionsModel::setEditConnectionAutoConnectPriority(int value)
{
    if (m_editConnectionAutoConnectPriority == value) {
        return;
    }
    m_editConnectionAutoConnectPriority = value;
    emit editConnectionAutoConnectPriorityChanged(m_editConnectionAutoConnectPriority);
}

void NetworkConnectionsModel::setEditConnectionInterface(const QString& value)
{
    if (m_editConnectionInterface == value) {
        return;
    }
    m_editConnectionInterface = value;
    emit editConnectionInterfaceChanged(m_editConnectionInterface);
}

void NetworkConnectionsModel::setEditConnectionHidden(bool value)
{
    if (m_editConnectionHidden == value) {
        return;
    }
    m_editConnectionHidden = value;
    emit editConnectionHiddenChanged(m_editConnectionHidden);
}

void NetworkConnectionsModel::setEditConnectionSsid(const QString& value)
{
    if (m_editConnectionSsid == value) {
        return;
    }
    m_editConnectionSsid = value;
    emit editConnectionSsidChanged(m_editConnectionSsid);
}

// fillEditConnectionParams() reads the field right after this call to decide whether to fetch the
// key, so the value must be stored at once.
void NetworkConnectionsModel::setEditConnectionSecurityIndex(int value)
{
    if (m_editConnectionSecurityIndex == value) {
        return;
    }
    m_editConnectionSecurityIndex = value;
    emit editConnectionSecurityIndexChanged(m_editConnectionSecurityIndex);
}

void NetworkConnectionsModel::setEditConnectionPassword(const QString& value)
{
    if (m_editConnectionPassword == value) {
        return;
    }
    m_editConnectionPassword = value;
    emit editConnectionPasswordChanged(m_editConnectionPassword);
}

void NetworkConnectionsModel::setEditConnectionIp4MethodIndex(int value)
{
    if (m_editConnectionIp4MethodIndex == value) {
        return;
    }
    m_editConnectionIp4MethodIndex = value;
    emit editConnectionIp4MethodIndexChanged(m_editConnectionIp4MethodIndex);
}

// Replaces the whole list. Changes to single entries bypass this method, alter the field in place
// and send the same signal.
void NetworkConnectionsModel::setEditConnectionIp4List(const QStringList& value)
{
    if (m_editConnectionIp4List == value) {
        return;
    }
    m_editConnectionIp4List = value;
    emit editConnectionIp4ListChanged(m_editConnectionIp4List);
}

void NetworkConnectionsModel::setEditConnectionDns(const QString& value)
{
    if (m_editConnectionDns == value) {
        return;
    }
    m_editConnectionDns = value;
    emit editConnectionDnsChanged(m_editConnectionDns);
}

void NetworkConnectionsModel::setEditConnectionGate(const QString& value)
{
    if (m_editConnectionGate == value) {
        return;
    }
    m_editConnectionGate = value;
    emit editConnectionGateChanged(m_editConnectionGate);
}

// The value is not checked against the list of modes, because -1 is a legitimate state for a
// stored mode that is not offered.
void NetworkConnectionsModel::setEditConnectionBondMode(int value)
{
    if (m_editConnectionBondMode == value) {
        return;
    }
    m_editConnectionBondMode = value;
    emit editConnectionBondModeChanged(m_editConnectionBondMode);
}

void NetworkConnectionsModel::setEditConnectionBondMonitor(int value)
{
    if (m_editConnectionBondMonitor == value) {
        return;
    }
    m_editConnectionBondMonitor = value;
    emit editConnectionBondMonitorChanged(m_editConnectionBondMonitor);
}

// The order counts in the comparison, so the same devices in another order are a change and are
// signalled.
void NetworkConnectionsModel::setEditConnectionBondSlaveDevList(const QStringList& value)
{
    if (m_editConnectionBondSlaveDevList == value) {
        return;
    }
    m_editConnectionBondSlaveDevList = value;
    emit editConnectionBondSlaveDevListChanged(m_editConnectionBondSlaveDevList);
}
} // namespace velmora::ecs::gui
