#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

#include "TestUtils.h"

namespace ecs_test {

// One ecs-host process, as a user starts it, with a --drive QML file that acts in the main
// window and reports what it sees as lines "CHECK <name>=<value>" and "DONE" at its end. The
// driver's text may name "%SHOTS%", the folder for its pictures (ECS_SCREENSHOT_DIR when set,
// else a temporary one), which it writes through the host's `Driver.screenshot(path)`.
class DrivenHost {
public:
    ~DrivenHost() { stop(); }

    void start(const QString& program, const QString& driverText, const QStringList& arguments)
    {
        ASSERT_TRUE(m_root.isValid());
        m_shots = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (m_shots.isEmpty()) {
            m_shots = m_root.path() + "/shots";
        }
        QDir().mkpath(m_shots);
        const QString driver = m_root.path() + "/driver.qml";
        QFile file(driver);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString(driverText).replace("%SHOTS%", m_shots).toUtf8());
        file.close();
        // A second start is the same console started again: same folders, a fresh record.
        stop();
        QObject::disconnect(&m_process, &QProcess::readyRead, nullptr, nullptr);
        m_output.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ECS_SYSTEM_ROOT", systemRoot());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead,
                         [this] { m_output += QString::fromUtf8(m_process.readAll()); });
        QStringList options{"--config-root", m_root.path() + "/config", "--drive", driver};
        if (!m_keepLog) {
            options << "--quiet";
        }
        m_process.start(program, options + arguments);
        ASSERT_TRUE(m_process.waitForStarted());
    }
    // Until the driver says DONE, or the host ends, or the time is up.
    bool waitDone(int timeoutMs)
    {
        return waitUntil([this] { return done() || m_process.state() == QProcess::NotRunning; }, timeoutMs) &&
               done();
    }
    bool done() const { return m_output.contains("DONE"); }
    // The last value the driver reported under the name; "<none>" when it never did.
    std::string check(const QString& name) const { return lastValue(name).toStdString(); }
    QString lastValue(const QString& name) const
    {
        const QRegularExpression line("CHECK " + QRegularExpression::escape(name) + "=([^\\n]*)");
        QString value = "<none>";
        for (auto it = line.globalMatch(m_output); it.hasNext();) {
            value = it.next().captured(1).trimmed();
        }
        return value;
    }
    // The first line a sanitizer of the host (built with one) wrote; empty when none did.
    std::string sanitizerReport() const
    {
        const QRegularExpression report("^.*(AddressSanitizer|ThreadSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer).*$",
                                        QRegularExpression::MultilineOption);
        return report.match(m_output).captured(0).toStdString();
    }
    // The folder given as --config-root.
    QString configRoot() const { return m_root.path() + "/config"; }
    QString shot(const QString& name) const { return m_shots + "/" + name + ".png"; }
    // The host's ECS_SYSTEM_ROOT; a test may put the console's programs there before start().
    QString systemRoot() const { return m_systemRoot.isEmpty() ? m_root.path() + "/system" : m_systemRoot; }
    // Another system root for the next start, such as the one whose media the test mounted.
    void useSystemRoot(const QString& root) { m_systemRoot = root; }
    // The next start writes the module's log lines into the output too.
    void keepLog() { m_keepLog = true; }
    bool outputContains(const QString& text) const { return m_output.contains(text); }
    std::string tail() const { return m_output.right(4000).toStdString(); }
    // Everything the host wrote so far, its warnings included.
    QString output() const { return m_output; }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

private:
    QTemporaryDir m_root;
    QString m_systemRoot;
    bool m_keepLog = false;
    QString m_shots;
    QProcess m_process;
    QString m_output;
};

// A suite whose cases read what one driven host reported, started once for all of them; a
// case fails when the driver never finished, gave up or the host's sanitizer spoke. The suite
// starts it in its SetUpTestSuite with startHost.
template <typename Suite>
class DrivenHostSuite : public ::testing::Test {
protected:
    static void startHost(const QString& program, const QString& driverText, const QStringList& arguments,
                          int timeoutMs = 180000)
    {
        host = new DrivenHost;
        host->start(program, driverText, arguments);
        finished = host->waitDone(timeoutMs);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    static inline DrivenHost* host = nullptr;
    static inline bool finished = false;
};

} // namespace ecs_test
