/*
 * Gives a benchmark its own D-Bus system bus with mocked services on it. The constructor writes a
 * bus configuration, starts the daemon and publishes the printed address in the environment, where
 * both Qt and the mock processes find it; startTemplate() then launches a mock and polls the bus
 * until its name appears. Construct it before anything calls QDBusConnection::systemBus(), because
 * Qt keeps that connection. Failures go to stderr and throw nothing; startTemplate() also returns
 * false.
 */
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// A private system bus for the benchmarks with python-dbusmock templates on it; everything it
// started ends with it. DBUS_SYSTEM_BUS_ADDRESS is set before the process first asks for the bus.
class MockedSystemBus {
public:
    MockedSystemBus()
    {
        const QString config = m_dir.path() + "/system.conf";
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            // The policy lets any process own any name, which the mocks need in order to claim the
            // names of real services.
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>system</type><listen>unix:dir=" +
                       m_dir.path().toUtf8() +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/><allow user=\"*\"/></policy></busconfig>\n");
            file.close();
        }
        // --nofork keeps the daemon a direct child, so that terminate() reaches it.
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        // The printed address doubles as the sign that the daemon is up, hence the wait for output
        // of up to 10 seconds.
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000)) {
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_daemon.readLine().trimmed());
        } else {
            std::fprintf(stderr, "no system bus: %s\n", m_daemon.readAllStandardError().constData());
        }
    }
    ~MockedSystemBus()
    {
        // The mocks stop before the daemon, while their bus still exists.
        for (auto& mock : m_mocks) {
            mock->terminate();
            mock->waitForFinished();
        }
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    bool startTemplate(const QString& templatePath, const QString& service, const QStringList& parameters = {})
    {
        auto mock = std::make_unique<QProcess>();
        // dbusmock logs every call: to a file, so that a full pipe never stalls it while the
        // benchmark blocks in a call.
        mock->setProcessChannelMode(QProcess::MergedChannels);
        mock->setStandardOutputFile(m_dir.path() + "/" + service + ".log");
        mock->start("/usr/bin/python3", QStringList{"-m", "dbusmock", "--system", "--template", templatePath} + parameters);
        QProcess* started = mock.get();
        // Stored before the outcome is known, so the destructor also reaps a mock that failed;
        // started stays valid because only the ownership moves.
        m_mocks.push_back(std::move(mock));
        const bool up = waitUntil([&service] {
            auto* bus = QDBusConnection::systemBus().interface();
            return bus != nullptr && bus->isServiceRegistered(service).value();
        });
        if (!up) {
            std::fprintf(stderr, "%s did not come up, see %s\n", qPrintable(service),
                         qPrintable(m_dir.path() + "/" + service + ".log"));
            started->kill();
        }
        return up;
    }
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the clock, so it gets at least one try. Events are
        // processed between tries, so queued signals still arrive while waiting.
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }

private:
    // Declared first and so destroyed last, after the processes that keep their logs and socket in
    // it.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
};
