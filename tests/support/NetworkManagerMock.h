#pragma once

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>

#include <NetworkManagerQt/ConnectionSettings>
#include <NetworkManagerQt/GenericTypes>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/Settings>

#include "PrivateSystemBus.h"
#include "TestUtils.h"

namespace ecs_test {

// The console's NetworkManager mock (platform/dbus/networkmanager_console.py) on a private
// system bus, and the calls with which a test sets it up and reads back what it was asked.
class NetworkManagerMock {
public:
    static constexpr const char* kService = "org.freedesktop.NetworkManager";
    static constexpr const char* kManager = "/org/freedesktop/NetworkManager";

    // Starts the mock; false when it did not come up on the bus.
    static bool start(PrivateSystemBus& bus)
    {
        return bus.startTemplate(QStringLiteral(ECS_DBUS_MOCKS_DIR "/networkmanager_console.py"),
                                 QString::fromLatin1(kService)) != nullptr;
    }

    static QDBusMessage call(const char* method, const QVariantList& arguments = {})
    {
        QDBusInterface control(QString::fromLatin1(kService), QString::fromLatin1(kManager),
                               QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
        return control.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
    }
    static QString text(const QDBusMessage& reply)
    {
        return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
    }

    // Takes everything away and waits until NetworkManagerQt has seen it go.
    static bool reset()
    {
        call("ResetConsole");
        return waitUntil([] {
            return NetworkManager::networkInterfaces().isEmpty() && NetworkManager::listConnections().isEmpty() &&
                   NetworkManager::activeConnections().isEmpty();
        });
    }
    // A device of NetworkManager's type number; waits until NetworkManagerQt knows it.
    static QString addDevice(const QString& name, const QString& interface, uint type, uint state,
                             const QString& hardwareAddress, bool managed = true)
    {
        const QString path =
            text(call("AddConsoleDevice", {name, interface, type, state, hardwareAddress, managed}));
        waitUntil([&path] { return !NetworkManager::findNetworkInterface(path).isNull(); });
        return path;
    }
    // An IPv4 configuration of "a.b.c.d/prefix" entries; `valid` false takes it away.
    static void setIp4(const QString& device, const QString& ownAddress, const QStringList& addresses,
                       const QString& gateway = {}, const QStringList& nameservers = {}, bool valid = true)
    {
        call("SetDeviceIp4", {device, ownAddress, addresses, gateway, nameservers, uint(valid ? 1 : 0)});
    }
    static void setState(const QString& device, uint state) { call("SetDeviceState", {device, state}); }
    static void removeDevice(const QString& device) { call("RemoveConsoleDevice", {device}); }
    static void setAvailable(const QString& device, const QStringList& profiles)
    {
        QList<QDBusObjectPath> paths;
        for (const QString& profile : profiles) {
            paths << QDBusObjectPath(profile);
        }
        call("SetAvailableConnections", {device, QVariant::fromValue(paths)});
    }
    static QString addAccessPoint(const QString& device, const QString& name, const QByteArray& ssid, int strength,
                                  uint rsnFlags, uint wpaFlags = 0)
    {
        return text(call("AddConsoleAccessPoint",
                         {device, name, ssid, QVariant::fromValue<uchar>(static_cast<uchar>(strength)), rsnFlags,
                          wpaFlags}));
    }
    static void setStrength(const QString& accessPoint, int strength)
    {
        call("SetAccessPointStrength", {accessPoint, QVariant::fromValue<uchar>(static_cast<uchar>(strength))});
    }
    static void setWirelessEnabled(bool enabled) { call("SetWirelessEnabled", {enabled}); }
    // The next call of `method` answers with a D-Bus error.
    static void failNext(const QString& method) { call("FailNext", {method, QString()}); }
    // "AddConnection <id>", "Update <id>", "Delete <id>", "ActivateConnection <profile> <device>
    // <specific object>", ... in the order the mock was asked.
    static QStringList journal() { return call("Journal").arguments().value(0).toStringList(); }

    // Stores a profile through NetworkManagerQt and waits until the library lists it.
    static QString addProfile(const NetworkManager::ConnectionSettings::Ptr& settings)
    {
        QDBusPendingReply<QDBusObjectPath> reply = NetworkManager::addConnection(settings->toMap());
        reply.waitForFinished();
        const QString path = reply.isValid() ? reply.value().path() : QString();
        waitUntil([&path] { return !NetworkManager::findConnection(path).isNull(); });
        return path;
    }
    // The profile as the mock holds it, without secrets, as NetworkManager's GetSettings answers.
    static NMVariantMapMap storedSettings(const QString& profile)
    {
        QDBusInterface connection(QString::fromLatin1(kService), profile,
                                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                                  QDBusConnection::systemBus());
        QDBusPendingReply<NMVariantMapMap> reply = connection.asyncCall(QStringLiteral("GetSettings"));
        reply.waitForFinished();
        return reply.isValid() ? reply.value() : NMVariantMapMap();
    }
    static NMVariantMapMap storedSecrets(const QString& profile, const QString& setting)
    {
        QDBusInterface connection(QString::fromLatin1(kService), profile,
                                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                                  QDBusConnection::systemBus());
        QDBusPendingReply<NMVariantMapMap> reply = connection.asyncCall(QStringLiteral("GetSecrets"), setting);
        reply.waitForFinished();
        return reply.isValid() ? reply.value() : NMVariantMapMap();
    }
    // The stored profile whose connection id is `id`; empty when there is none.
    static QString profileById(const QString& id)
    {
        for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
            if (connection->name() == id) {
                return connection->path();
            }
        }
        return {};
    }
};

} // namespace ecs_test
