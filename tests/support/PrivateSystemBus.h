#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "TestUtils.h"

namespace ecs_test {

// A system bus of the test's own: a dbus-daemon with an open policy, its address in
// DBUS_SYSTEM_BUS_ADDRESS before the process first asks for the system bus. Services are
// python-dbusmock templates started and stopped by the test.
class PrivateSystemBus {
public:
    PrivateSystemBus()
    {
        const QString config = m_dir.path() + "/system.conf";
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>system</type>\n<listen>unix:dir=" +
                       m_dir.path().toUtf8() +
                       "</listen>\n<auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/><allow user=\"*\"/></policy>\n"
                       "</busconfig>\n");
            file.close();
        }
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000)) {
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        }
    }
    ~PrivateSystemBus()
    {
        for (auto& mock : m_mocks) {
            mock->kill();
            mock->waitForFinished();
        }
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool running() const { return !address.isEmpty(); }

    // Starts a dbusmock template and waits until its service is on the bus; the process is
    // returned so that the test may stop it.
    QProcess* startTemplate(const QString& templateName, const QString& service, const QStringList& parameters = {})
    {
        auto mock = std::make_unique<QProcess>();
        QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                              QStringLiteral("--template"), templateName};
        arguments << parameters;
        // Debian's python, where python3-dbusmock is installed.
        mock->start(QStringLiteral("/usr/bin/python3"), arguments);
        mock->setProperty(kServiceProperty, service);
        QProcess* raw = mock.get();
        m_mocks.push_back(std::move(mock));
        if (!raw->waitForStarted()) {
            return nullptr;
        }
        if (!waitUntil([&service] { return hasService(service); }, 15000)) {
            return nullptr;
        }
        return raw;
    }
    // A mock service with one object and interface and nothing on it.
    QProcess* startService(const QString& service, const QString& path, const QString& interface)
    {
        auto mock = std::make_unique<QProcess>();
        mock->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), service, path, interface});
        mock->setProperty(kServiceProperty, service);
        QProcess* raw = mock.get();
        m_mocks.push_back(std::move(mock));
        if (!raw->waitForStarted() || !waitUntil([&service] { return hasService(service); }, 15000)) {
            return nullptr;
        }
        return raw;
    }
    // Stops the mock and waits until the bus has let go of its name: the daemon notices a gone
    // owner a moment after the process ends, and a test that looks for no service must not find it.
    static void stop(QProcess* mock)
    {
        if (mock == nullptr) {
            return;
        }
        mock->terminate();
        mock->waitForFinished();
        const QString service = mock->property(kServiceProperty).toString();
        if (!service.isEmpty()) {
            waitUntil([&service] { return !hasService(service); }, 5000);
        }
    }
    static bool hasService(const QString& service)
    {
        auto* bus = QDBusConnection::systemBus().interface();
        return bus != nullptr && bus->isServiceRegistered(service).value();
    }

    QString address;

private:
    static constexpr const char* kServiceProperty = "ecsMockService";

    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
};

} // namespace ecs_test
