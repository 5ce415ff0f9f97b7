#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <NetworkManagerQt/AccessPoint>
#include <NetworkManagerQt/WirelessDevice>

#include <mutex>

namespace velmora::ecs::gui {

// The host's Wi-Fi devices, one row per device in the order found, each with its state, the
// access point it is connected to and the access points it sees; scans, joins a visible or
// hidden network with a new profile, and disconnects a device. GUI thread only; the waits for
// NetworkManager's answers block it.
class AccessPointModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { NameRole = Qt::UserRole + 1, StateRole, ConnectedRole, ActiveApRole, ApPointsRole };

    explicit AccessPointModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool initialize();
    NetworkManager::WirelessDevice::Ptr getDevice(int index) const;
    NetworkManager::WirelessDevice::Ptr getDevice(const QString& interfaceName) const;
    int getDeviceIndex(const NetworkManager::WirelessDevice* device) const;
    int getDeviceIndex(const NetworkManager::AccessPoint* accessPoint) const;
    void onNewDevice(const NetworkManager::WirelessDevice::Ptr& device);
    void onNewAP(const NetworkManager::AccessPoint::Ptr& accessPoint);

    // "SSID$$strength$$protected|not protected" of every access point with a name the device sees.
    static QStringList accessPointEntries(const NetworkManager::WirelessDevice::Ptr& device);

signals:
    void showPassDialog();

public slots:
    void scanNetwork();
    void connectAp(const QString& interface, const QString& ssid, const QString& password, bool security, bool hidden);
    void disconnectDevice(int index);
    void onAccessPointAppeared(const QString& uni);
    void onAccessPointDisappeared(const QString& uni);
    void onActiveAccessPointChanged(const QString& uni);
    void onSignalStrengthChanged(int strength);
    void onSsidChanged(const QString& ssid);

private slots:
    void onNotifierDeviceAdded(const QString& uni);
    void onNotifierDeviceRemoved(const QString& uni);

private:
    // dataChanged for the sender's row, or for all rows when the sender is not listed.
    void notifyRow(int row, const QVector<int>& rowRoles, const QVector<int>& allRoles);

    mutable std::mutex m_mutex;
    QList<NetworkManager::WirelessDevice::Ptr> m_devices;
};

} // namespace velmora::ecs::gui
