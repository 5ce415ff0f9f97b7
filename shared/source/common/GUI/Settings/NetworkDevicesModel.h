#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <NetworkManagerQt/Device>
#include <NetworkManagerQt/Manager>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmora::ecs::gui {

// The host's network devices as NetworkManager knows them, one row per device in the order of
// NetworkManager's device type, with addresses and state; disconnects a device or activates one
// of its profiles, and keeps the sensor manager told which Ethernet and Wi-Fi interfaces are up.
// GUI thread only; the waits for NetworkManager's answers block it.
class NetworkDevicesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { TypeRole = Qt::UserRole + 1, InterfaceRole, Ip4Role, GateRole, DnsRole, StateRole };
    using ActiveInterfaces = std::vector<std::pair<std::string, std::string>>;

    explicit NetworkDevicesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool initialize();
    NetworkManager::Device::Ptr getDevice(int index) const;
    // (hardware address, IPv4 address) of every managed, activated Ethernet or Wi-Fi device,
    // one pair per hardware address, ordered by it.
    ActiveInterfaces getActiveInterfaces() const;
    void connectDeviceSignals(const NetworkManager::Device::Ptr& device);
    // With the list's mutex held.
    void sortDevices();

    static QString stateText(int state);

public slots:
    QStringList getConnections(int index) const;
    void offDevice(int index);
    void onEthernetDevice(int index, const QString& connName);
    void interfaceChangesNotify() const;
    void onDeviceChanged();

private slots:
    void onNotifierDeviceAdded(const QString& uni);
    void onNotifierDeviceRemoved(const QString& uni);
    void onNotifierStatusChanged(NetworkManager::Status status);

private:
    NetworkManager::Device::List m_devices;
    mutable std::mutex m_mutex;
};

} // namespace velmora::ecs::gui
