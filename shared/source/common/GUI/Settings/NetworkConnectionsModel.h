/*
 * Declares a Qt list model that also holds the form for editing one profile. Each edit value is a
 * member with an inline getter, a setter slot and a change signal carrying the new value, tied
 * together by Q_PROPERTY so that QML can read, write and follow it. Listed profiles are addressed
 * by row number, while the profile being edited is addressed by its path. Settings travel between
 * the form and NetworkManager in one shared settings object that is handed to the update methods
 * and then to a save method. Only the profile list has a lock; the edit values are plain members
 * of the GUI thread.
 */
#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <NetworkManagerQt/Connection>
#include <NetworkManagerQt/ConnectionSettings>

#include <mutex>

namespace velmora::ecs::gui {

// The connection profiles NetworkManager keeps, one row per profile (slave profiles of bonds
// are never listed), ordered by type and name; connects and disconnects bond and VPN profiles,
// deletes profiles with their slaves, and edits one profile at a time through the edit
// properties: wired, Wi-Fi and bond profiles with their IPv4 settings, a bond with one wired
// slave profile per member interface. GUI thread only; every NetworkManager call is waited for.
class NetworkConnectionsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString editConnectionPath READ editConnectionPath WRITE setEditConnectionPath NOTIFY editConnectionPathChanged)
    Q_PROPERTY(QString editConnectionName READ editConnectionName WRITE setEditConnectionName NOTIFY editConnectionNameChanged)
    Q_PROPERTY(bool editConnectionAutoConnect READ editConnectionAutoConnect WRITE setEditConnectionAutoConnect NOTIFY editConnectionAutoConnectChanged)
    Q_PROPERTY(int editConnectionAutoConnectPriority READ editConnectionAutoConnectPriority WRITE setEditConnectionAutoConnectPriority NOTIFY editConnectionAutoConnectPriorityChanged)
    Q_PROPERTY(QString editConnectionInterface READ editConnectionInterface WRITE setEditConnectionInterface NOTIFY editConnectionInterfaceChanged)
    Q_PROPERTY(bool editConnectionHidden READ editConnectionHidden WRITE setEditConnectionHidden NOTIFY editConnectionHiddenChanged)
    Q_PROPERTY(QString editConnectionSsid READ editConnectionSsid WRITE setEditConnectionSsid NOTIFY editConnectionSsidChanged)
    Q_PROPERTY(int editConnectionSecurityIndex READ editConnectionSecurityIndex WRITE setEditConnectionSecurityIndex NOTIFY editConnectionSecurityIndexChanged)
    Q_PROPERTY(QString editConnectionPassword READ editConnectionPassword WRITE setEditConnectionPassword NOTIFY editConnectionPasswordChanged)
    Q_PROPERTY(int editConnectionIp4MethodIndex READ editConnectionIp4MethodIndex WRITE setEditConnectionIp4MethodIndex NOTIFY editConnectionIp4MethodIndexChanged)
    Q_PROPERTY(QStringList editConnectionIp4List READ editConnectionIp4List WRITE setEditConnectionIp4List NOTIFY editConnectionIp4ListChanged)
    Q_PROPERTY(QString editConnectionDns READ editConnectionDns WRITE setEditConnectionDns NOTIFY editConnectionDnsChanged)
    Q_PROPERTY(QString editConnectionGate READ editConnectionGate WRITE setEditConnectionGate NOTIFY editConnectionGateChanged)
    Q_PROPERTY(int editConnectionBondMode READ editConnectionBondMode WRITE setEditConnectionBondMode NOTIFY editConnectionBondModeChanged)
    Q_PROPERTY(int editConnectionBondMonitor READ editConnectionBondMonitor WRITE setEditConnectionBondMonitor NOTIFY editConnectionBondMonitorChanged)
    Q_PROPERTY(QStringList editConnectionBondSlaveDevList READ editConnectionBondSlaveDevList WRITE setEditConnectionBondSlaveDevList NOTIFY editConnectionBondSlaveDevListChanged)

public:
    // Qt::UserRole is 256, so TypeRole is 257 and the others follow up to NeedForActivationRole at
    // 260. Starting above UserRole keeps them clear of Qt's own roles such as DisplayRole, which
    // is 0.
    enum Roles { TypeRole = Qt::UserRole + 1, NameRole, ActiveStateRole, NeedForActivationRole };

    explicit NetworkConnectionsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // A caller that leaves the role out asks for Qt::DisplayRole, which is not one of the Roles
    // above.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // QML delegates reach the roles through these names and not through the enum, so a changed
    // name breaks a delegate without any error from the C++ compiler.
    QHash<int, QByteArray> roleNames() const override;

    bool initialize();
    // Orders the list; the caller holds the list's lock.
    void sort();
    // The result shares ownership, so the profile object stays alive even if its row is removed
    // meanwhile. The row number itself is good only until the list next changes or is sorted
    // again.
    NetworkManager::Connection::Ptr getConnection(int index) const;
    // Takes the UUID and not a row, so the caller has to read it from the master profile while
    // that profile can still be reached.
    void deleteSlaveConnections(const QString& masterUuid);
    bool isNewConnection() const { return m_newConnection; }

    // A copy of the stored settings of the profile at the edit path; null when NetworkManager
    // has no profile there.
    NetworkManager::ConnectionSettings::Ptr getEditConnectionSettings() const;
    // The const in these update methods covers the pointer only: the settings object behind it can
    // be changed in place, and the caller, holding the same object, sees the changes. As
    // getEditConnectionSettings hands out a copy, nothing reaches NetworkManager until that object
    // is saved.
    void updateMainSettings(const NetworkManager::ConnectionSettings::Ptr& settings);
    void updateWiredSettings(const NetworkManager::ConnectionSettings::Ptr& settings);
    void updateWifiSettings(const NetworkManager::ConnectionSettings::Ptr& settings);
    void updateIp4Settings(const NetworkManager::ConnectionSettings::Ptr& settings);
    void updateIp6Settings(const NetworkManager::ConnectionSettings::Ptr& settings);
    void updateBondSettings(const NetworkManager::ConnectionSettings::Ptr& settings);
    // True when NetworkManager stored it.
    bool saveConnectionSettings(const NetworkManager::ConnectionSettings::Ptr& settings);
    bool createAndSaveConnectionSettings(const NetworkManager::ConnectionSettings::Ptr& settings);

    // A new profile for joining a Wi-Fi network: automatic IPv4, IPv6 ignored and, secured,
    // WPA personal with the password as pre-shared key.
    static NetworkManager::ConnectionSettings::Ptr makeWifiConnectionSettings(const QString& ssid,
                                                                              const QString& password,
                                                                              bool secured, bool hidden);

    // The getters return by value and take no lock, so they belong to the thread that runs the
    // setters. Copying a QString or QStringList is cheap, because Qt shares the data until one
    // side is modified.
    QString editConnectionPath() const { return m_editConnectionPath; }
    QString editConnectionName() const { return m_editConnectionName; }
    bool editConnectionAutoConnect() const { return m_editConnectionAutoConnect; }
    int editConnectionAutoConnectPriority() const { return m_editConnectionAutoConnectPriority; }
    QString editConnectionInterface() const { return m_editConnectionInterface; }
    bool editConnectionHidden() const { return m_editConnectionHidden; }
    QString editConnectionSsid() const { return m_editConnectionSsid; }
    int editConnectionSecurityIndex() const { return m_editConnectionSecurityIndex; }
    QString editConnectionPassword() const { return m_editConnectionPassword; }
    int editConnectionIp4MethodIndex() const { return m_editConnectionIp4MethodIndex; }
    QStringList editConnectionIp4List() const { return m_editConnectionIp4List; }
    QString editConnectionDns() const { return m_editConnectionDns; }
    QString editConnectionGate() const { return m_editConnectionGate; }
    int editConnectionBondMode() const { return m_editConnectionBondMode; }
    int editConnectionBondMonitor() const { return m_editConnectionBondMonitor; }
    QStringList editConnectionBondSlaveDevList() const { return m_editConnectionBondSlaveDevList; }

public slots:
    // Being public slots, these can be called from QML by name without Q_INVOKABLE; a changed name
    // or parameter list shows up there only at run time.
    QStringList getCreatedConnectionTypes();
    QString prepareConnectionParams(int index);
    void deleteConnection(int index);
    void toggleConnection(int index);
    QString getConnectionUUID(int index) const;
    QString getConnectionName(int index) const;
    QString fillEditConnectionParams(int index);
    // The three edit slots take no argument: what they store comes from the edit properties, which
    // therefore have to be filled before the call.
    void editWiredConnection();
    void editWirelessConnection();
    void editBondConnection();
    QStringList getInterfaces(bool wired) const;
    QStringList getAllInterfaces() const;
    QStringList getBondModes() const;
    void addIp4Address();
    void removeIp4Address(int index);
    void editIp4Address(int row, int column, const QString& value);
    // Has no parameter, so a signal connected here does not tell the slot through an argument
    // which profile was updated.
    void onConnectionUpdated();

    // QML writes the properties through these slots. A binding is evaluated again only when the
    // NOTIFY signal fires, so code that assigns a member directly has to emit the matching signal
    // itself.
    void setEditConnectionPath(const QString& value);
    void setEditConnectionName(const QString& value);
    void setEditConnectionAutoConnect(bool value);
    void setEditConnectionAutoConnectPriority(int value);
    void setEditConnectionInterface(const QString& value);
    void setEditConnectionHidden(bool value);
    void setEditConnectionSsid(const QString& value);
    void setEditConnectionSecurityIndex(int value);
    void setEditConnectionPassword(const QString& value);
    void setEditConnectionIp4MethodIndex(int value);
    void setEditConnectionIp4List(const QStringList& value);
    void setEditConnectionDns(const QString& value);
    void setEditConnectionGate(const QString& value);
    void setEditConnectionBondMode(int value);
    void setEditConnectionBondMonitor(int value);
    void setEditConnectionBondSlaveDevList(const QStringList& value);

signals:
    // Qt allows a NOTIFY signal at most one parameter, which must have the property's type; a
    // change to a property's type has to be made here, in the getter and in the setter together.
    void editConnectionPathChanged(const QString& value);
    void editConnectionNameChanged(const QString& value);
    void editConnectionAutoConnectChanged(bool value);
    void editConnectionAutoConnectPriorityChanged(int value);
    void editConnectionInterfaceChanged(const QString& value);
    void editConnectionHiddenChanged(bool value);
    void editConnectionSsidChanged(const QString& value);
    void editConnectionSecurityIndexChanged(int value);
    void editConnectionPasswordChanged(const QString& value);
    void editConnectionIp4MethodIndexChanged(int value);
    void editConnectionIp4ListChanged(const QStringList& value);
    void editConnectionDnsChanged(const QString& value);
    void editConnectionGateChanged(const QString& value);
    void editConnectionBondModeChanged(int value);
    void editConnectionBondMonitorChanged(int value);
    void editConnectionBondSlaveDevListChanged(const QStringList& value);

private slots:
    // Both handlers get a D-Bus object path and not a row, since NetworkManager knows nothing of
    // this list's order.
    void onConnectionAdded(const QString& path);
    void onConnectionRemoved(const QString& path);

private:
    // The type comes in as a parameter, so one routine can serve profiles of different kinds.
    void saveEditedProfile(NetworkManager::ConnectionSettings::ConnectionType type);
    void fillBondParams(const NetworkManager::ConnectionSettings::Ptr& settings, const QString& uuid);
    void watchConnection(const NetworkManager::Connection::Ptr& connection);

    // A row number is a position in this list, so each insertion, removal or reordering must be
    // announced through the model's begin and end calls, or attached views keep stale rows.
    NetworkManager::Connection::List m_connections;
    // Mutable so that const methods can lock it. A std::mutex cannot be locked twice by one
    // thread, so a method that takes it must not be called while it is held.
    mutable std::mutex m_mutex;
    QStringList m_createdTypes;
    bool m_newConnection = false;
    // The mode stored with the bond being edited, kept while no listed mode is chosen.
    QString m_storedBondMode;

    // Kept as a path and not as a row, so that sorting or removing rows cannot turn the edit
    // towards another profile. getEditConnectionSettings looks the profile up by it, so it has to
    // be set first.
    QString m_editConnectionPath;
    QString m_editConnectionName;
    bool m_editConnectionAutoConnect = false;
    // NetworkManager prefers the higher number when several profiles could connect automatically;
    // 0 is its own default.
    int m_editConnectionAutoConnectPriority = 0;
    QString m_editConnectionInterface;
    bool m_editConnectionHidden = false;
    QString m_editConnectionSsid;
    int m_editConnectionSecurityIndex = 0;
    QString m_editConnectionPassword;
    int m_editConnectionIp4MethodIndex = 0;
    QStringList m_editConnectionIp4List;
    QString m_editConnectionDns;
    QString m_editConnectionGate;
    int m_editConnectionBondMode = 0;
    int m_editConnectionBondMonitor = 0;
    QStringList m_editConnectionBondSlaveDevList;
};

} // namespace velmora::ecs::gui
