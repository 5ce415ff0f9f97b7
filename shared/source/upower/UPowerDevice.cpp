#include "upower/UPowerDevice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <cmath>

#include "logger/Log.h"

namespace velmora::ecs::upower {

namespace {
// A hung service must not freeze the chart: every call gives up after this.
constexpr int kDeviceCallTimeoutMs = 1000;
}

QVariant UPowerDevice::readProperty(const QString& path, const QString& interface, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kDeviceCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

UPowerDevice::UPowerDevice(const QDBusObjectPath& path, QObject* parent) : QObject(parent), m_objectPath(path)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        ECS_LOG(WARNING) << "System DBus not connected";
        return;
    }
    m_interface = new QDBusInterface(QStringLiteral("org.freedesktop.UPower"), path.path(),
                                     QStringLiteral("org.freedesktop.UPower.Device"), bus, this);
    m_interface->setTimeout(kDeviceCallTimeoutMs);
    if (!m_interface->isValid()) {
        ECS_LOG(WARNING) << "Invalid DBus device interface" << path.path().toStdString();
        return;
    }
    m_type = readProperty(path.path(), QStringLiteral("org.freedesktop.UPower.Device"), QStringLiteral("Type")).toUInt();
    update();
}

void UPowerDevice::update()
{
    if (m_interface == nullptr) {
        return;
    }
    // The service gives a fraction; the variant's conversion would truncate it.
    const auto read = [this](const char* name) {
        return readProperty(m_objectPath.path(), QStringLiteral("org.freedesktop.UPower.Device"),
                            QString::fromLatin1(name));
    };
    m_percentage = static_cast<int>(std::lround(read("Percentage").toDouble()));
    m_timeToEmpty = read("TimeToEmpty").toLongLong();
    m_timeToFull = read("TimeToFull").toLongLong();
    m_state = read("State").toUInt();
}

} // namespace velmora::ecs::upower
