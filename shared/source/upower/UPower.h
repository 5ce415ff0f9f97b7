#pragma once

#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QDBusInterface;
class QDBusServiceWatcher;

namespace velmora::ecs::upower {

class UPowerDevice;

// A client of the power service on the system bus: follows its registration, reads whether the
// machine runs on battery and the lid, and keeps one UPowerDevice per device the service
// publishes. Lives on the GUI thread; every call is synchronous with a 1000 ms time-out.
class UPower : public QObject {
    Q_OBJECT
public:
    explicit UPower(QObject* parent = nullptr);
    ~UPower() override;

    void init();
    void deinit();
    void loadDevices();

    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    bool onBattery() const { return m_onBattery; }
    bool isLid() const { return m_isLid; }
    void setIsLid(bool isLid) { m_isLid = isLid; }
    bool lidIsClosed() const { return m_lidIsClosed; }
    QString version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; }
    QList<UPowerDevice*> devices() const { return m_devices.values(); }

signals:
    void deviceAdded(UPowerDevice* device);
    void deviceRemoved(UPowerDevice* device);

public slots:
    void start();
    void stop();
    bool update();
    void onServiceRegistered();
    void onServiceUnregistered();
    void onDeviceAdded(const QDBusObjectPath& path);
    void onDeviceRemoved(const QDBusObjectPath& path);

private:
    void dropInterface();

    bool m_available = false;
    bool m_onBattery = false;
    bool m_isLid = false;
    bool m_lidIsClosed = false;
    QString m_version;
    QDBusInterface* m_interface = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    QHash<QString, UPowerDevice*> m_devices;
    bool m_subscribed = false;
};

} // namespace velmora::ecs::upower
