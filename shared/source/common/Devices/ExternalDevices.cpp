#include "Devices/ExternalDevices.h"

#include <QThread>

#include <NetworkManagerQt/ActiveConnection>
#include <NetworkManagerQt/Connection>
#include <NetworkManagerQt/ConnectionSettings>
#include <NetworkManagerQt/Device>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/WirelessSetting>
#include <QTime>
#include <QTimer>

#include <vector>

#include "Clients/IMasterSlaveClient.h"
#include "Clients/ISensorsListClient.h"
#include "Clients/IDisplayClient.h"
#include "Sensors/Sensors.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorType.h"
#include "upower/UPower.h"
#include "upower/UPowerDevice.h"
#include "utils/SystemPaths.h"

namespace velmora::ecs::devices {

namespace {

constexpr double kBrightnessStep = 0.1;
constexpr double kBrightnessLow = 0.2;
constexpr double kBrightnessHigh = 2.0;

} // namespace

ExternalDevices::ExternalDevices(QObject* parent) : QObject(parent), m_info(tr("Battery is not available")) {}

ExternalDevices::~ExternalDevices()
{
    if (m_batteryTimer != nullptr) {
        m_batteryTimer->stop();
    }
}

bool ExternalDevices::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

bool ExternalDevices::initialize()
{
    startPowerControl();
    initializeWifiWatching();
    App* app = App::GetInstance();
    if (sensorsProc::Sensors* sensors = app != nullptr ? app->GetSensors() : nullptr) {
        connect(sensors, &sensorsProc::Sensors::dataFromMasterAvaliableChanged, this, &ExternalDevices::checkSensors);
    }
    checkSensors();
    return true;
}

void ExternalDevices::startPowerControl()
{
    if (m_power != nullptr) {
        return;
    }
    m_power = new upower::UPower(this);
    connect(m_power, &upower::UPower::deviceAdded, this, &ExternalDevices::onUPowerDeviceAdded);
    connect(m_power, &upower::UPower::deviceRemoved, this, &ExternalDevices::onUPowerDeviceRemoved);
    m_power->start();
    m_batteryTimer = new QTimer(this);
    m_batteryTimer->setInterval(1000);
    connect(m_batteryTimer, &QTimer::timeout, this, &ExternalDevices::updateBatteryInfo);
    m_batteryTimer->start();
}

void ExternalDevices::onUPowerDeviceAdded(upower::UPowerDevice* device)
{
    if (device != nullptr && device->type() == upower::UPowerDevice::TypeBattery && m_battery == nullptr) {
        m_battery = device;
    }
}

void ExternalDevices::onUPowerDeviceRemoved(upower::UPowerDevice* device)
{
    if (device == m_battery) {
        m_battery = nullptr;
    }
}

void ExternalDevices::updateBatteryInfo()
{
    if (m_power == nullptr) {
        return;
    }
    const bool available = m_power->available();
    bool changed = false;
    if (available == m_serviceAvailable) {
        if (!available) {
            return;
        }
    } else {
        m_serviceAvailable = available;
        if (!available) {
            m_info = tr("Service is not available");
            emit batteryInfoChanged();
            return;
        }
        changed = true;
    }
    m_power->update();
    if (m_power->onBattery() != m_onBattery) {
        m_onBattery = m_power->onBattery();
        changed = true;
        if (m_battery == nullptr) {
            m_info = tr("Battery is not available");
            emit batteryInfoChanged();
            return;
        }
    } else if (m_battery == nullptr) {
        if (changed) {
            emit batteryInfoChanged();
        }
        return;
    }
    m_battery->update();
    if (static_cast<int>(m_battery->state()) != m_state) {
        m_state = static_cast<int>(m_battery->state());
        changed = true;
    }
    if (m_battery->percentage() != m_percentage) {
        m_percentage = m_battery->percentage();
        changed = true;
    }
    const auto duration = [](qint64 seconds) {
        return QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)).toString(QStringLiteral("hh. mm."));
    };
    QString suffix;
    if (m_state == upower::UPowerDevice::StateCharging) {
        suffix = tr(", time to full charge: ") + duration(m_battery->timeToFull());
    } else if (m_state == upower::UPowerDevice::StateDischarging) {
        suffix = tr(", left: ") + duration(m_battery->timeToEmpty());
    }
    const QString text = QString::number(m_percentage) + suffix;
    if (text != m_info) {
        m_info = text;
        changed = true;
    }
    if (changed) {
        emit batteryInfoChanged();
    }
}

void ExternalDevices::initializeWifiWatching()
{
    ECS_LOG(TRACE) << "";
    setIsWifiEnabled(NetworkManager::isWirelessHardwareEnabled());
    onNetworkDeviceAction(QString());
    onNetworkConnectionAction(QString());
    if (NetworkManager::Notifier* notifier = NetworkManager::notifier()) {
        connect(notifier, &NetworkManager::Notifier::wirelessEnabledChanged, this,
                &ExternalDevices::onWirelessEnabledChanged);
        connect(notifier, &NetworkManager::Notifier::wirelessHardwareEnabledChanged, this,
                &ExternalDevices::onWirelessEnabledChanged);
        connect(notifier, &NetworkManager::Notifier::deviceAdded, this, &ExternalDevices::onNetworkDeviceAction);
        connect(notifier, &NetworkManager::Notifier::deviceRemoved, this, &ExternalDevices::onNetworkDeviceAction);
        connect(notifier, &NetworkManager::Notifier::activeConnectionAdded, this,
                &ExternalDevices::onNetworkConnectionAction);
        connect(notifier, &NetworkManager::Notifier::activeConnectionRemoved, this,
                &ExternalDevices::onNetworkConnectionAction);
    }
}

void ExternalDevices::onWirelessEnabledChanged(bool state)
{
    ECS_LOG(TRACE) << (state ? 1 : 0);
    setIsWifiEnabled(state);
}

void ExternalDevices::onNetworkDeviceAction(QString uni)
{
    ECS_LOG(TRACE) << uni.toStdString();
    setIsWifiExist(checkWifiDeviceExistence());
}

bool ExternalDevices::checkWifiDeviceExistence() const
{
    ECS_LOG(TRACE) << "";
    for (const NetworkManager::Device::Ptr& device : NetworkManager::networkInterfaces()) {
        if (device && device->type() == NetworkManager::Device::Wifi) {
            return true;
        }
    }
    return false;
}

void ExternalDevices::onNetworkConnectionAction(QString path)
{
    ECS_LOG(TRACE) << path.toStdString();
    QString info;
    setIsWifiConnected(checkWifiDeviceConnection(info));
    setWifiInfo(info);
}

bool ExternalDevices::checkWifiDeviceConnection(QString& info) const
{
    ECS_LOG(TRACE) << "";
    for (const NetworkManager::ActiveConnection::Ptr& active : NetworkManager::activeConnections()) {
        if (!active || active->type() != NetworkManager::ConnectionSettings::Wireless) {
            continue;
        }
        if (NetworkManager::Connection::Ptr connection = active->connection()) {
            if (NetworkManager::ConnectionSettings::Ptr settings = connection->settings()) {
                const auto wireless = settings->setting(NetworkManager::Setting::Wireless)
                                          .dynamicCast<NetworkManager::WirelessSetting>();
                if (wireless) {
                    const QByteArray ssid = wireless->ssid();
                    const int end = ssid.indexOf('\0');
                    info = QString::fromUtf8(end < 0 ? ssid : ssid.left(end));
                    if (info.isEmpty()) {
                        info = tr("Hidden SSID");
                    }
                }
            }
        }
        return true;
    }
    info = tr("Not connected");
    return false;
}

void ExternalDevices::setNetworkingEnabled(bool enabled) const
{
    NetworkManager::setNetworkingEnabled(enabled);
}

void ExternalDevices::setWirelessEnabled(bool enabled) const
{
    NetworkManager::setWirelessEnabled(enabled);
}

QVariantMap ExternalDevices::getBatteryInfoQML() const
{
    return {{QStringLiteral("serviceAvailable"), m_serviceAvailable},
            {QStringLiteral("isBatteryExist"), m_isBatteryExist},
            {QStringLiteral("onBattery"), m_onBattery},
            {QStringLiteral("info"), m_info},
            {QStringLiteral("state"), m_state},
            {QStringLiteral("percentage"), m_percentage}};
}

void ExternalDevices::setIsCompasAvailable(bool value)
{
    if (m_isCompasAvailable != value) {
        m_isCompasAvailable = value;
        emit isCompasAvailableChanged(value);
    }
}

void ExternalDevices::setIsAisAvailable(bool value)
{
    if (m_isAisAvailable != value) {
        m_isAisAvailable = value;
        emit isAisAvailableChanged(value);
    }
}

void ExternalDevices::setIsEchoAvailable(bool value)
{
    if (m_isEchoAvailable != value) {
        m_isEchoAvailable = value;
        emit isEchoAvailableChanged(value);
    }
}

void ExternalDevices::setIsArpaAvailable(bool value)
{
    if (m_isArpaAvailable != value) {
        m_isArpaAvailable = value;
        emit isArpaAvailableChanged(value);
    }
}

void ExternalDevices::setIsUswStationAvailable(bool value)
{
    if (m_isUswStationAvailable != value) {
        m_isUswStationAvailable = value;
        emit isUswStationAvailableChanged(value);
    }
}

void ExternalDevices::setIsWeatherDeviceAvailable(bool value)
{
    if (m_isWeatherDeviceAvailable != value) {
        m_isWeatherDeviceAvailable = value;
        emit isWeatherDeviceAvailableChanged(value);
    }
}

void ExternalDevices::setIsWifiExist(bool value)
{
    if (m_isWifiExist != value) {
        m_isWifiExist = value;
        emit isWifiExistChanged(value);
    }
}

void ExternalDevices::setIsWifiEnabled(bool value)
{
    if (m_isWifiEnabled != value) {
        m_isWifiEnabled = value;
        emit isWifiEnabledChanged(value);
    }
}

void ExternalDevices::setIsWifiConnected(bool value)
{
    if (m_isWifiConnected != value) {
        m_isWifiConnected = value;
        emit isWifiConnectedChanged(value);
    }
}

void ExternalDevices::setWifiInfo(QString value)
{
    if (m_wifiInfo != value) {
        m_wifiInfo = value;
        emit wifiInfoChanged(value);
    }
}

void ExternalDevices::onReceivedSignalFromExternalButton(const QString& msg)
{
    // The texts come on the dispatcher's thread; the settings and the display are the GUI
    // thread's.
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, msg] { applyButton(msg); }, Qt::QueuedConnection);
        return;
    }
    applyButton(msg);
}

void ExternalDevices::applyButton(const QString& msg)
{
    App* app = App::GetInstance();
    IDisplayClient* gui = app != nullptr ? app->displayClient() : nullptr;
    if (msg == QLatin1String("PWR_PRESSED")) {
        if (gui != nullptr) {
            gui->showWidget(QStringLiteral("OffDialog"));
        }
        return;
    }
    double step = 0.0;
    if (msg == QLatin1String("BRIGHT_UP")) {
        step = kBrightnessStep;
    } else if (msg == QLatin1String("BRIGHT_DOWN")) {
        step = -kBrightnessStep;
    } else {
        return;
    }
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        return;
    }
    if (settings::EcsSettings* ecs = root->ecsSettings()) {
        using ES = settings::EcsSettings;
        const int palette = ecs->getSetting(ES::SYSTEM_DISPLAY_PALETTE).toInt();
        bool known = true;
        ES::E_EcsSettings key = ES::SYSTEM_DISPLAY_BRIGHT_DAY;
        switch (palette) {
        case 0: key = ES::SYSTEM_DISPLAY_BRIGHT_DAY; break;
        case 1: key = ES::SYSTEM_DISPLAY_BRIGHT_DUSK; break;
        case 2: key = ES::SYSTEM_DISPLAY_BRIGHT_NIGHT; break;
        default: known = false; break;
        }
        if (known) {
            const double value = ecs->getSetting(key).toDouble() + step;
            if (value >= kBrightnessLow && value <= kBrightnessHigh) {
                ecs->setSetting(key, value, true);
            }
        }
    }
    if (gui != nullptr) {
        gui->processDisplayBright();
    }
}

void ExternalDevices::checkUpdates()
{
    // A child of the watcher, deleted when it ends; no standard input, so that sudo cannot
    // sit waiting for a password.
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
                emit checkUpdatesFinished(exitCode, static_cast<int>(exitStatus));
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) {
            return; // a crash or a read error ends in finished
        }
        ECS_LOG(ERROR) << "Update checker failed to start: " << process->errorString().toStdString();
        emit checkUpdatesFinished(-1, static_cast<int>(QProcess::CrashExit));
        process->deleteLater();
    });
    process->start(QStringLiteral("sudo"),
                   {systemPath(QStringLiteral("/opt/velmora/zephra/bin/vlm-maintenance")), QStringLiteral("check_updates")},
                   QIODevice::ReadWrite);
}

void ExternalDevices::checkSensors()
{
    App* app = App::GetInstance();
    ISensorsListClient* list = app != nullptr ? app->sensorsListClient() : nullptr;
    if (list == nullptr) {
        return;
    }
    const std::vector<sensors::SensorConfig> configs = list->getSensors();
    const auto local = [&configs](sensors::SensorType type) {
        for (const auto& config : configs) {
            if (config.type == type && config.enabled) {
                return true;
            }
        }
        return false;
    };
    IMasterSlaveClient* master = app->masterSlaveClient();
    if (master == nullptr || master->isMaster()) {
        setIsAisAvailable(local(sensors::SensorType::AIS));
        setIsEchoAvailable(local(sensors::SensorType::Echo));
        setIsArpaAvailable(local(sensors::SensorType::ARPA));
        setIsCompasAvailable(local(sensors::SensorType::Heading));
        setIsUswStationAvailable(local(sensors::SensorType::USW));
        setIsWeatherDeviceAvailable(local(sensors::SensorType::Weather));
        return;
    }
    sensorsProc::Sensors* sensors = app->GetSensors();
    if (sensors == nullptr) {
        return;
    }
    const sensorsProc::Sensors::DataFromMaster available = sensors->getDataFromMasetrAvaliable();
    const auto fromMaster = [&available](int dataType) {
        const auto found = available.find(dataType);
        return found != available.end() && found->second;
    };
    setIsArpaAvailable(fromMaster(13) || fromMaster(16) || fromMaster(17) || fromMaster(14) ||
                       local(sensors::SensorType::ARPA));
    setIsAisAvailable(fromMaster(9) || local(sensors::SensorType::AIS));
    setIsEchoAvailable(fromMaster(10) || fromMaster(12) || local(sensors::SensorType::Echo));
    setIsCompasAvailable(local(sensors::SensorType::Heading));
    setIsUswStationAvailable(local(sensors::SensorType::USW));
    setIsWeatherDeviceAvailable(local(sensors::SensorType::Weather));
}

void ExternalDevices::externalConnectionOpened(QString source)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, source] { externalConnectionOpened(source); }, Qt::QueuedConnection);
        return;
    }
    if (m_connections.contains(source)) {
        return;
    }
    m_connections.append(source);
    emit externalNetworkConnectionOpened(source);
}

void ExternalDevices::externalConnectionClosed(QString source)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, source] { externalConnectionClosed(source); }, Qt::QueuedConnection);
        return;
    }
    m_connections.removeAll(source);
    if (m_connections.isEmpty()) {
        emit externalNetworkConnectionClosed(source);
    }
}

} // namespace velmora::ecs::devices
