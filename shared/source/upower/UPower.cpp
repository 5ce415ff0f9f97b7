#include "upower/UPower.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QTimer>

#include "logger/Log.h"
#include "upower/UPowerDevice.h"

namespace velmora::ecs::upower {

namespace {

const char* const kService = "org.freedesktop.UPower";
const char* const kPath = "/org/freedesktop/UPower";
const char* const kInterface = "org.freedesktop.UPower";
constexpr int kCallTimeoutMs = 1000;
constexpr int kRetryMs = 2000;

QVariant managerProperty(const char* name)
{
    return UPowerDevice::readProperty(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                      QString::fromLatin1(name));
}

} // namespace

UPower::UPower(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        ECS_LOG(WARNING) << "System DBus not connected. UPower not available.";
        return;
    }
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(kService), bus,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &UPower::onServiceRegistered);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &UPower::onServiceUnregistered);
}

UPower::~UPower() = default;

void UPower::start()
{
    if (!m_available) {
        ECS_LOG(TRACE) << "Starting the upower.";
        init();
    } else {
        ECS_LOG(TRACE) << "UPower already running.";
    }
}

void UPower::stop()
{
    ECS_LOG(TRACE) << "Stop the upower.";
    if (m_available) {
        deinit();
    } else {
        ECS_LOG(TRACE) << "UPower already stopped.";
    }
}

void UPower::dropInterface()
{
    // A second registration must not leave the first subscriptions behind: every event would
    // then be handled twice.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (m_subscribed) {
        bus.disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                       QStringLiteral("DeviceAdded"), this, SLOT(onDeviceAdded(QDBusObjectPath)));
        bus.disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                       QStringLiteral("DeviceRemoved"), this, SLOT(onDeviceRemoved(QDBusObjectPath)));
        m_subscribed = false;
    }
    delete m_interface;
    m_interface = nullptr;
}

void UPower::init()
{
    ECS_LOG(TRACE) << "UPower Initializing";
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        ECS_LOG(WARNING) << "System DBus not connected. UPower not available.";
        m_available = false;
        return;
    }
    dropInterface();
    m_interface = new QDBusInterface(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), bus, this);
    m_interface->setTimeout(kCallTimeoutMs);
    if (!m_interface->isValid()) {
        ECS_LOG(WARNING) << "Invalid DBus upower interface. UPower not available.";
        dropInterface();
        m_available = false;
        return;
    }
    ECS_LOG(TRACE) << "DBus interface created successfully";
    ECS_LOG(TRACE) << "Reading initial properties...";
    m_version = managerProperty("DaemonVersion").toString();
    m_isLid = managerProperty("LidIsPresent").toBool();
    update();
    if (m_version.isEmpty()) {
        ECS_LOG(WARNING)
            << "Could not read initial properties. The UPower might not be initialized yet. Reinitializing in 2 seconds...";
        dropInterface();
        m_available = false;
        QTimer::singleShot(kRetryMs, this, &UPower::init);
        return;
    }
    m_subscribed =
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("DeviceAdded"), this, SLOT(onDeviceAdded(QDBusObjectPath)));
    m_subscribed =
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("DeviceRemoved"), this, SLOT(onDeviceRemoved(QDBusObjectPath))) ||
        m_subscribed;
    loadDevices();
    m_available = true;
    ECS_LOG(TRACE) << "UPower initialized successfully.";
}

void UPower::loadDevices()
{
    ECS_LOG(TRACE) << "Get available devices";
    if (m_interface == nullptr) {
        return;
    }
    const QDBusMessage reply = m_interface->call(QStringLiteral("EnumerateDevices"));
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (reply.arguments().isEmpty()) {
            return;
        }
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
        for (const QDBusObjectPath& path : paths) {
            onDeviceAdded(path);
        }
        return;
    }
    ECS_LOG(WARNING) << (reply.errorName() + reply.errorMessage()).toStdString();
}

void UPower::onDeviceAdded(const QDBusObjectPath& path)
{
    if (m_devices.contains(path.path())) {
        ECS_LOG(WARNING) << "Device" << path.path().toStdString() << "already added.";
        return;
    }
    auto* device = new UPowerDevice(path, this);
    m_devices.insert(path.path(), device);
    qDebug() << "[+]" << device;
    emit deviceAdded(device);
}

void UPower::onDeviceRemoved(const QDBusObjectPath& path)
{
    const auto found = m_devices.find(path.path());
    if (found == m_devices.end()) {
        ECS_LOG(WARNING) << "Unknown device removed:" << path.path().toStdString();
        return;
    }
    UPowerDevice* device = found.value();
    m_devices.erase(found);
    qDebug() << "[-]" << device;
    emit deviceRemoved(device);
    // Receivers had it during the signal; queued receivers still find it alive.
    device->deleteLater();
}

void UPower::deinit()
{
    const auto devices = m_devices;
    for (UPowerDevice* device : devices) {
        onDeviceRemoved(device->objectPath());
    }
    m_version.clear();
    m_available = false;
}

void UPower::onServiceRegistered()
{
    ECS_LOG(TRACE) << "DBus service registered and available.";
    init();
}

void UPower::onServiceUnregistered()
{
    ECS_LOG(WARNING) << "DBus service unregistered.";
    deinit();
}

bool UPower::update()
{
    if (!m_available) {
        return false;
    }
    m_onBattery = managerProperty("OnBattery").toBool();
    m_lidIsClosed = managerProperty("LidIsClosed").toBool();
    return true;
}

} // namespace velmora::ecs::upower
