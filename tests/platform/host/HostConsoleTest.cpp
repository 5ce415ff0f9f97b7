#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "TestMedia.h"
#include "TestUtils.h"

// The running console, as a navigator meets it: ecs-host started as a process with a drive
// script that acts in the main window and reports what it sees on its output.
namespace {

// A drive script's common part: the licence dialog agreed to, then `body` every `interval` ms.
QString driver(const QString& body, int interval = 500)
{
    return QStringLiteral(R"(
import QtQuick 2.15
Timer {
    property int phase: 0
    property int ticks: 0
    property double started: 0
    interval: %1; repeat: true; running: true
    function rowOf(name) {
        for (var r = 0; r < RoutesListModel.rowCount(); ++r)
            if (RoutesListModel.getRouteNameByIndex(r) === name)
                return r
        return -1
    }
    onTriggered: {
        ticks += 1
        var agree = Driver.item("licenceAgreeButton")
        if (agree && agree.visible) {
            agree.clicked()
            return
        }
        %2
    }
}
)")
        .arg(interval)
        .arg(body);
}

// One run of the console over a configuration root that outlives it.
class Console {
public:
    Console(const QString& root, const QString& script, const QStringList& extra = {})
    {
        const QString drive = root + "/drive.qml";
        QFile file(drive);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.toUtf8());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains("ECS_SYSTEM_ROOT")) {
            environment.insert("ECS_SYSTEM_ROOT", root + "/system");
        }
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += QString::fromUtf8(m_process.readAll()); });
        m_process.start(ECS_HOST_PROGRAM, QStringList{"--config-root", root + "/config", "--seed-route",
                                                      ECS_SOURCE_DIR "/platform/host/demo/routes/Tarnvik_approach.rtz",
                                                      "--drive", drive, "--quit-after", "120"} +
                                              extra);
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~Console() { stop(); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The first output line holding `marker`, waited for up to `timeoutMs`; empty when none came.
    QString waitForLine(const QString& marker, int timeoutMs = 90000)
    {
        QString found;
        ecs_test::waitUntil(
            [&] {
                m_process.waitForReadyRead(50);
                for (const QString& line : m_output.split('\n')) {
                    if (line.contains(marker)) {
                        found = line;
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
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
    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

// The values after "name=" in a reported line.
QString field(const QString& line, const QString& name)
{
    const QRegularExpressionMatch match = QRegularExpression(name + "=(\\S*)").match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A checked route's latitude cell left with Escape unedited: the route keeps its check, the
// waypoint its position.
TEST(HostConsoleTest, EscapeInAnUntouchedCoordinateCellKeepsTheRouteCheck)
{
    QTemporaryDir root;
    Console console(root.path(), driver(R"(
        function report(tag) {
            var line = "ESCAPE " + tag
            var dangers = []
            for (var r = 0; r < RoutesEditModel.rowCount(); ++r)
                dangers.push(RoutesEditModel.data(RoutesEditModel.index(r, 0), 280))
            console.log(line + " dangers=" + dangers.join(",") + " lat=" + RoutesEditModel.data(RoutesEditModel.index(1, 0), 263))
        }
        if (phase === 0) {
            if (rowOf("Tarnvik_approach") < 0)
                return
            Driver.item("basement").showBasementWidget("Routes", true)
            RoutesListModel.btnEditRouteClicked(rowOf("Tarnvik_approach"))
            RoutesListModel.setWidgetMode(1)
            phase = 1
        } else if (phase === 1) {
            if (RoutesEditModel.isBusy || !Driver.item("latRoleEdit_1"))
                return
            RoutesEditModel.btnCheckRouteClicked()
            phase = 2
        } else if (phase === 2) {
            if (RoutesEditModel.isBusy)
                return
            report("checked")
            Driver.item("latRoleEdit_1").forceActiveFocus()
            phase = 3
        } else if (phase === 3) {
            if (!Driver.item("latRoleEdit_1").activeFocus)
                return
            Driver.keyClick(Qt.Key_Escape)
            phase = 4
        } else if (phase === 4) {
            if (RoutesEditModel.isBusy)
                return
            report("escaped")
            phase = 5
        })"));
    const QString checked = console.waitForLine("ESCAPE checked");
    const QString escaped = console.waitForLine("ESCAPE escaped");
    ASSERT_FALSE(escaped.isEmpty()) << console.output().toStdString();
    const QString dangers = field(checked, "dangers");
    EXPECT_FALSE(dangers.isEmpty());
    EXPECT_NE(dangers, "0,0,0,0") << "the route was not checked";
    EXPECT_EQ(field(escaped, "dangers"), dangers);
    EXPECT_EQ(field(escaped, "lat"), field(checked, "lat"));
}

// Under tests/support/with-test-media.sh: a stick the export page listed, pulled out before
// "Export": the page says the export failed, and nothing lands in the bare mount directory.
TEST(HostConsoleTest, MediaExportOntoAStickPulledOutFails)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media";
    }
    QTemporaryDir root;
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    const QString pulled = root.path() + "/pulled";
    Console console(root.path(), driver(QStringLiteral(R"(
        if (phase === 0) {
            if (rowOf("Tarnvik_approach") < 0)
                return
            Driver.item("basement").showBasementWidget("Routes", true)
            phase = 1
        } else if (phase === 1) {
            var table = Driver.item("routesTablePage")
            if (!table)
                return
            table.selectedRow = rowOf("Tarnvik_approach")
            Driver.item("usbButton").clicked()
            phase = 2
        } else if (phase === 2) {
            var page = Driver.item("exportRoutePage")
            if (!page)
                return
            Driver.item("findMediaButton").clicked()
            page.selectedMedium = "%1"
            page.selectedRow = RoutesListModel.mediaDirs.indexOf("%1")
            console.log("EXPORT listed=" + (page.selectedRow >= 0))
            phase = 3
        } else if (phase === 3) {
            if (!Driver.fileExists("%2"))
                return
            Driver.item("exportRouteButton").clicked()
            phase = 4
        } else if (phase === 4) {
            console.log("EXPORT info=" + Driver.item("routesInfoLine").text.replace(/ /g, "_"))
            phase = 5
        })")
                                                    .arg(stick.path(), pulled)));
    ASSERT_EQ(field(console.waitForLine("EXPORT listed"), "listed"), "true") << console.output().toStdString();
    ASSERT_TRUE(stick.pull());
    QFile(pulled).open(QIODevice::WriteOnly);
    EXPECT_EQ(field(console.waitForLine("EXPORT info"), "info"), "Export_failed.") << console.output().toStdString();
    console.stop();
    EXPECT_EQ(stick.leftBehind(), QStringList());
}

// The radar module reporting as fast as it can: the console's event loop keeps running, a
// 100 ms timer of its GUI thread firing through the flood, and the panel takes the reports.
TEST(HostConsoleTest, AFloodOfRadarReportsLeavesTheConsoleResponsive)
{
    QTemporaryDir root;
    Console console(root.path(), driver(R"(
        if (phase === 0) {
            Driver.item("basement").showBasementWidget("Radar", true)
            started = Date.now()
            ticks = 0
            phase = 1
            return
        }
        if (Date.now() - started >= 5000) {
            console.log("FLOOD firings=" + ticks + " shown=" + RadarSensorSettingsModel.getRadarsNames().length)
            running = false
        })",
                                        100),
                    {"--radar-reports-every", "0"});
    const QString line = console.waitForLine("FLOOD", 120000);
    ASSERT_FALSE(line.isEmpty()) << "no report from the drive script: the event loop stood still";
    EXPECT_GE(field(line, "firings").toInt(), 3) << line.toStdString();
    EXPECT_GT(field(line, "shown").toInt(), 0);
}

// Radar mode left on when the console stops: after the restart the radar display centres on
// the own ship once its fixes come, and the current radar is still chosen, so the radar-mode
// button can take the navigator out of radar mode again.
TEST(HostConsoleTest, ARestartInRadarModeCentresOnTheShipAndKeepsTheRadar)
{
    QTemporaryDir root;
    {
        Console first(root.path(), driver(R"(
            var button = Driver.item("buttonRadarMode")
            if (phase === 0) {
                if (RadarSensorSettingsModel.getRadarsNames().length === 0)
                    return
                RadarSensorSettingsModel.currentRadarIndex = 0
                phase = 1
            } else if (phase === 1) {
                if (!button || !button.enabled)
                    return
                button.clicked()
                phase = 2
            } else if (phase === 2 && RadarModeMng.isRadarModeOn) {
                console.log("FIRST radar-mode=on")
                phase = 3
            })"));
        ASSERT_FALSE(first.waitForLine("FIRST radar-mode=on").isEmpty()) << first.output().toStdString();
        // What the console keeps is saved as it changes; a moment for the radar module's answer.
        ecs_test::waitUntil([] { return false; }, 1000);
    }
    Console second(root.path(), driver(R"(
            var ship = OwnShip.position()
            var centre = Driver.mainSceneCentre()
            var button = Driver.item("buttonRadarMode")
            var centred = ship.isValid && centre.length === 2 && Math.abs(centre[0] - ship.latitude) < 0.01
                          && Math.abs(centre[1] - ship.longitude) < 0.01 && ship.latitude > 59
            console.log("RESTART mode=" + RadarModeMng.isRadarModeOn + " enabled=" + (button ? button.enabled : false)
                        + " current=" + RadarSensorSettingsModel.currentRadarIndex + " centred=" + centred
                        + " ship=" + ship.latitude + "," + ship.longitude + " centre=" + centre.join(","))
            if (centred && ticks > 4) {
                console.log("RESTART DONE mode=" + RadarModeMng.isRadarModeOn + " enabled=" + button.enabled)
                running = false
            })"),
                   {"--scenario", ECS_SOURCE_DIR "/platform/sensors/scenarios/tarnvik-approach.json"});
    const QString done = second.waitForLine("RESTART DONE");
    ASSERT_FALSE(done.isEmpty()) << second.output().right(3000).toStdString();
    EXPECT_EQ(field(done, "mode"), "true");
    EXPECT_EQ(field(done, "enabled"), "true");
}

} // namespace
