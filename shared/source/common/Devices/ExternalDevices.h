#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QTimer;

namespace velmora::ecs::upower {
class UPower;
class UPowerDevice;
} // namespace velmora::ecs::upower

namespace velmora::ecs::devices {

// The console's own peripherals as the pages see them: the battery, Wi-Fi, the hardware
// buttons, the update check, the external connections other components report open, and
// whether a compass, an AIS, an echo sounder, an ARPA source, a DSC station and a weather
// sensor are available. Lives on the GUI thread; what other threads call is re-posted there.
class ExternalDevices : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCompasAvailable READ isCompasAvailable WRITE setIsCompasAvailable NOTIFY isCompasAvailableChanged)
    Q_PROPERTY(bool isAisAvailable READ isAisAvailable WRITE setIsAisAvailable NOTIFY isAisAvailableChanged)
    Q_PROPERTY(bool isEchoAvailable READ isEchoAvailable WRITE setIsEchoAvailable NOTIFY isEchoAvailableChanged)
    Q_PROPERTY(bool isArpaAvailable READ isArpaAvailable WRITE setIsArpaAvailable NOTIFY isArpaAvailableChanged)
    Q_PROPERTY(bool isUswStationAvailable READ isUswStationAvailable WRITE setIsUswStationAvailable NOTIFY
                   isUswStationAvailableChanged)
    Q_PROPERTY(bool isWeatherDeviceAvailable READ isWeatherDeviceAvailable WRITE setIsWeatherDeviceAvailable NOTIFY
                   isWeatherDeviceAvailableChanged)
    Q_PROPERTY(bool isWifiExist READ isWifiExist WRITE setIsWifiExist NOTIFY isWifiExistChanged)
    Q_PROPERTY(bool isWifiEnabled READ isWifiEnabled WRITE setIsWifiEnabled NOTIFY isWifiEnabledChanged)
    Q_PROPERTY(bool isWifiConnected READ isWifiConnected WRITE setIsWifiConnected NOTIFY isWifiConnectedChanged)
    Q_PROPERTY(QString wifiInfo READ wifiInfo WRITE setWifiInfo NOTIFY wifiInfoChanged)
public:
    explicit ExternalDevices(QObject* parent = nullptr);
    ~ExternalDevices() override;

    bool initialize();
    void startPowerControl();
    void initializeWifiWatching();
    bool checkWifiDeviceExistence() const;
    bool checkWifiDeviceConnection(QString& info) const;
    void setNetworkingEnabled(bool enabled) const;
    void setWirelessEnabled(bool enabled) const;
    // One tick of the battery timer: the power client's and the battery's state into the text
    // the status bar shows.
    void updateBatteryInfo();
    // Event 60, on the dispatcher's thread: "PWR_PRESSED", "BRIGHT_UP", "BRIGHT_DOWN".
    void onReceivedSignalFromExternalButton(const QString& msg);

    Q_INVOKABLE QVariantMap getBatteryInfoQML() const;
    Q_INVOKABLE void checkUpdates();

    bool isCompasAvailable() const { return m_isCompasAvailable; }
    bool isAisAvailable() const { return m_isAisAvailable; }
    bool isEchoAvailable() const { return m_isEchoAvailable; }
    bool isArpaAvailable() const { return m_isArpaAvailable; }
    bool isUswStationAvailable() const { return m_isUswStationAvailable; }
    bool isWeatherDeviceAvailable() const { return m_isWeatherDeviceAvailable; }
    bool isWifiExist() const { return m_isWifiExist; }
    bool isWifiEnabled() const { return m_isWifiEnabled; }
    bool isWifiConnected() const { return m_isWifiConnected; }
    QString wifiInfo() const { return m_wifiInfo; }
    QStringList openExternalConnections() const { return m_connections; }

signals:
    void isCompasAvailableChanged(bool value);
    void isAisAvailableChanged(bool value);
    void isEchoAvailableChanged(bool value);
    void isArpaAvailableChanged(bool value);
    void isUswStationAvailableChanged(bool value);
    void isWeatherDeviceAvailableChanged(bool value);
    void isWifiExistChanged(bool value);
    void isWifiEnabledChanged(bool value);
    void isWifiConnectedChanged(bool value);
    void wifiInfoChanged(QString value);
    void checkUpdatesFinished(int exitCode, int exitStatus);
    void batteryInfoChanged();
    void externalNetworkConnectionOpened(QString source);
    void externalNetworkConnectionClosed(QString source);

public slots:
    void setIsCompasAvailable(bool value);
    void setIsAisAvailable(bool value);
    void setIsEchoAvailable(bool value);
    void setIsArpaAvailable(bool value);
    void setIsUswStationAvailable(bool value);
    void setIsWeatherDeviceAvailable(bool value);
    void setIsWifiExist(bool value);
    void setIsWifiEnabled(bool value);
    void setIsWifiConnected(bool value);
    void setWifiInfo(QString value);
    void checkSensors();
    void externalConnectionOpened(QString source);
    void externalConnectionClosed(QString source);
    void onWirelessEnabledChanged(bool state);
    void onNetworkDeviceAction(QString uni);
    void onNetworkConnectionAction(QString path);

private:
    bool onOwnThread() const;
    void onUPowerDeviceAdded(upower::UPowerDevice* device);
    void onUPowerDeviceRemoved(upower::UPowerDevice* device);
    void applyButton(const QString& msg);

    bool m_isCompasAvailable = false;
    bool m_isAisAvailable = false;
    bool m_isEchoAvailable = false;
    bool m_isArpaAvailable = false;
    bool m_isUswStationAvailable = false;
    bool m_isWeatherDeviceAvailable = false;
    bool m_isWifiExist = false;
    bool m_isWifiEnabled = false;
    bool m_isWifiConnected = false;
    QString m_wifiInfo;
    QStringList m_connections;

    bool m_serviceAvailable = false;
    bool m_isBatteryExist = false;
    bool m_onBattery = false;
    QString m_info;
    int m_state = 0;
    int m_percentage = 0;
    upower::UPower* m_power = nullptr;
    upower::UPowerDevice* m_battery = nullptr;
    QTimer* m_batteryTimer = nullptr;
};

} // namespace velmora::ecs::devices
