/*
 * Starts the real host program twice over one temporary folder and lets a QML driver operate its
 * window with clicks. The driver's text gets the screenshot folder filled in, is written to a file
 * and handed to the host, which runs until the driver prints its closing line. The test then
 * judges the run by the DRIVE lines in the gathered output and by the pictures on disk. The order
 * of the two runs matters: the first goes through a whole observation and leaves the page open
 * with its mode question, and the second has to find that state again in the same folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TestUtils.h"

namespace {

// The navigator's road through the manual observations page of a running console, with real
// clicks: the mode question open while the menu is used, a radar switched on, two lines of
// position taken on the chart with the radar, a fix calculated and accepted as DR origin by a
// console that has no course or speed to carry it forward. Each step prints one DRIVE line.
const char* const kHostObservationDriver = R"(
import QtQuick 2.15
Timer {
    property int phase: 0
    property int ticks: 0
    property var firstPoint: []
    property var secondPoint: []
    property string shots: "%SHOTS%"
    function say(text) { console.log("DRIVE " + text) }
    function find(name) { return Driver.item(name) }
    function opened(name) { var d = find(name); return d !== null && d.opened === true }
    interval: 250; repeat: true; running: true
    onTriggered: {
        ticks += 1
        var model = ObservationModel
        switch (phase) {
        case 0:
            if (RadarSensorSettingsModel.getRadarsIds().length === 0)
                return
            Gui.openWidget("ObservationWidget")
            // The page area dragged up to half the window, so that the objects under the
            // cursor have room to be listed.
            var basement = find("basement")
            basement.height = Math.min(basement.maxSize, Driver.rectOf(find("main")).height / 2)
            phase = 1
            return
        case 1:
            if (!opened("ObservationModeDialog"))
                return
            Driver.screenshot(shots + "/observation-mode-dialog.png")
            // The page's own buttons wait for the answer; the menu does not.
            if (!Driver.click(find("ObservationReset")))
                return
            if (Driver.click(find("buttonMenu")))
                phase = 2
            return
        case 2:
            say("menu open=" + find("menuWidget").isOpen + " reset asked=" + opened("ObservationResetDialog")
                + " mode asked=" + opened("ObservationModeDialog"))
            Driver.screenshot(shots + "/observation-menu-beside-mode-dialog.png")
            if (Driver.click(find("buttonMenu")))
                phase = 3
            return
        case 3:
            say("menu closed=" + !find("menuWidget").isOpen)
            RadarSensorSettingsModel.currentRadarIndex = RadarSensorSettingsModel.getRadarsIds()[0]
            phase = 4
            return
        case 4:
            var devices = model.getAvalDevices()
            if (devices.length < 2)
                return
            say("devices=" + JSON.stringify(devices))
            if (Driver.click(find("ObservationModeSelect")))
                phase = 5
            return
        case 5:
            if (model.calculationType !== 0)
                return
            // Two points of the chart above the page, the second south-east of the first.
            var chart = Driver.rectOf(find("main"))
            var page = Driver.rectOf(find("ObservationWidget"))
            var middle = chart.x + chart.width / 2
            firstPoint = [middle - 150, chart.y + (page.y - chart.y) * 0.3]
            secondPoint = [middle + 50, chart.y + (page.y - chart.y) * 0.6]
            if (Driver.click(find("ObservationSetRefPoint")))
                phase = 6
            return
        case 6:
        case 9:
            if (!model.isObjectSelectingMode)
                return
            var at = phase === 6 ? firstPoint : secondPoint
            Driver.clickAt(at[0], at[1])
            phase += 1
            return
        case 7:
        case 10:
            if (model.isObjectSelectingMode || model.getObjectsUnderCursor().length === 0)
                return
            if (Driver.click(find("ObservationChooseObject")))
                phase += 1
            return
        case 8:
            if (model.rowCount() !== 1)
                return
            if (Driver.click(find("ObservationSetRefPoint")))
                phase = 9
            return
        case 11:
            if (model.rowCount() !== 2)
                return
            // Both taken with the radar a minute ago: the ship lies south of the first point
            // and west of the second.
            var taken = Math.floor(Date.now() / 1000) - 60
            var bearings = [180.0, 270.0]
            for (var row = 0; row < 2; ++row) {
                var index = model.index(row, 0)
                model.setData(index, 1, 260)
                model.setData(index, taken, 263)
                model.setData(index, bearings[row], 261)
            }
            phase = 12
            return
        case 12:
            var calculate = find("ObservationCalculate")
            if (!calculate.enabled)
                return
            Driver.screenshot(shots + "/observation-two-radar-lines.png")
            if (Driver.click(calculate))
                phase = 13
            return
        case 13:
            if (!opened("ObservationAcceptDialog"))
                return
            say("calculated=" + model.isCalculated + " message=" + find("ObservationMessage").text
                + " lat=" + find("ObservationResultLat").value + " lon=" + find("ObservationResultLon").value)
            Driver.screenshot(shots + "/observation-fix-accept-dialog.png")
            if (Driver.click(find("ObservationAcceptApply")))
                phase = 14
            return
        case 14:
            if (!opened("ObservationModeDialog"))
                return
            say("after apply message=" + find("ObservationMessage").text + " calculated=" + model.isCalculated)
            Driver.screenshot(shots + "/observation-not-accepted.png")
            var now = Math.floor(Date.now() / 1000)
            LogbookObservationsModel.refresh(String(now - 3600), String(now + 3600), 0)
            phase = 15
            return
        case 15:
            var logged = LogbookObservationsModel
            if (logged.isBusy() || logged.rowCount() === 0)
                return
            say("logged status=" + logged.data(logged.index(logged.rowCount() - 1, 0), 272))
            say("done")
            phase = 16
            return
        }
    }
}
)";

// A console restarted on the page: it comes back with its mode question, and the menu opens
// beside it.
const char* const kRestartDriver = R"(
import QtQuick 2.15
Timer {
    property int phase: 0
    property string shots: "%SHOTS%"
    function find(name) { return Driver.item(name) }
    interval: 250; repeat: true; running: true
    onTriggered: {
        var dialog = find("ObservationModeDialog")
        if (phase === 0) {
            if (dialog === null || !dialog.opened)
                return
            if (Driver.click(find("buttonMenu")))
                phase = 1
            return
        }
        if (phase === 1) {
            console.log("DRIVE restarted menu open=" + find("menuWidget").isOpen + " mode asked=" + dialog.opened)
            Driver.screenshot(shots + "/observation-restarted-menu-open.png")
            console.log("DRIVE restart done")
            phase = 2
        }
    }
}
)";

// Returns the path it was given, so that a call can stand directly as the driver argument of
// runHost, as the restart run does. An existing file at the path is replaced.
QString writeObservationText(const QString& path, const QString& text)
{
    QFile file(path);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns
    // QString. EXPECT records the failure and the test goes on to the host run.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text may still sit in the buffer of QFile here. The destructor closes and flushes the
    // file when the function returns, so the host started afterwards reads it whole.
    file.write(text.toUtf8());
    return path;
}

// Runs the host over the root's configuration with the driver until it prints `last`.
bool runHost(const QString& root, const QString& driver, const QString& last, QString& output)
{
    // The caller must pass an `output` that does not yet contain `last`: text is only appended to
    // it, and a marker left from an earlier run would end the wait at once.
    QProcess host;
    // setProcessEnvironment replaces the whole environment of the child, so the test's own is
    // copied first. Without the copy the host would lose variables such as DISPLAY.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The system folder lies beside the configuration folder under the same root, so two runs with
    // one root share both.
    environment.insert("ECS_SYSTEM_ROOT", root + "/system");
    host.setProcessEnvironment(environment);
    // Qt writes console.log to standard error by default. Merging the channels brings the driver's
    // lines and the host's other output into one text, in which the marker is searched.
    host.setProcessChannelMode(QProcess::MergedChannels);
    // Output arrives in pieces that can end in the middle of a line. Each piece is appended, and
    // the marker is looked for in the whole text, so a marker split over two pieces is still
    // found.
    QObject::connect(&host, &QProcess::readyRead, [&] { output += QString::fromUtf8(host.readAll()); });
    // The host's own limit of 240 s lies above the 200 s waited below. A run that never prints
    // `last` is therefore ended by this function, which can still return the output gathered so
    // far.
    host.start(ECS_HOST_PROGRAM, {"--config-root", root + "/config", "--drive", driver, "--quit-after", "240", "--quiet"});
    // A program that cannot be started returns false here with nothing appended, so the caller's
    // failure message shows no host output.
    if (!host.waitForStarted()) {
        return false;
    }
    // The result is fixed before the host is told to end. It says only whether `last` was seen,
    // not how the process ended.
    const bool done = ecs_test::waitUntil([&] { return output.contains(last); }, 200000);
    // The host is asked to end first and gets 10 s to do so; only then is it killed. Waiting in
    // both cases keeps a following run from sharing the root with a host that is still alive.
    host.terminate();
    if (!host.waitForFinished(10000)) {
        host.kill();
        host.waitForFinished();
    }
    return done;
}

// The first run must print its closing line before anything else is checked, because every later
// expectation reads what that run printed, stored or drew.
TEST(HostObservation, TwoRadarLinesGiveAFixWhoseAcceptanceWithoutMotionIsRecordedAsNotAccepted)
{
    // Holds the configuration, the system folder, both driver files and, by default, the pictures.
    // It is removed when the test returns, so both runs have to take place within this one test.
    QTemporaryDir dir;
    // With ECS_SCREENSHOT_DIR set the pictures outlive the test; otherwise they go away with the
    // temporary folder.
    const QString shots = qEnvironmentVariableIsSet("ECS_SCREENSHOT_DIR") ? qEnvironmentVariable("ECS_SCREENSHOT_DIR")
                                                                        : dir.path() + "/shots";
    QDir().mkpath(shots);
    QDir().mkpath(dir.path() + "/system");
    // The placeholder stands inside a QML string literal, so it is replaced in the text before the
    // file is written. The folder itself already exists at this point.
    const QString driver = writeObservationText(dir.path() + "/driver.qml", QString::fromUtf8(kHostObservationDriver).replace("%SHOTS%", shots));

    QString output;
    ASSERT_TRUE(runHost(dir.path(), driver, "DRIVE done", output)) << output.toStdString();
    // Gives the rest of the first DRIVE line that begins with `start`. For "menu open=" the line
    // "DRIVE menu open=true reset asked=false mode asked=true" gives "true reset asked=false mode
    // asked=true". `start` is escaped, so it is matched as plain text.
    const auto line = [&output](const QString& start) {
        const QRegularExpressionMatch match =
            QRegularExpression("DRIVE " + QRegularExpression::escape(start) + "([^\n]*)").match(output);
        // The replacement text makes a line that was never printed fail the comparisons below and
        // shows up as such in their messages.
        return match.hasMatch() ? match.captured(1).trimmed() : QString("(no line)");
    };

    // The mode question holds the page only: the menu opens and closes beside it, the page's
    // own reset stays unasked.
    EXPECT_EQ(line("menu open="), "true reset asked=false mode asked=true");
    // The driver prints the negation of isOpen, so "true" means that the second click on the menu
    // button closed the menu.
    EXPECT_EQ(line("menu closed="), "true");
    // The switched-on radar is offered for the lines.
    EXPECT_TRUE(line("devices=").contains("Demo")) << line("devices=").toStdString();
    // The fix of the two radar lines.
    const QString fix = line("calculated=");
    // Only the beginning is compared, because the same line goes on with the latitude and
    // longitude. These follow from where the two clicks fell on the chart and so depend on the
    // window's layout.
    EXPECT_TRUE(fix.startsWith("true message=The observation was completed successfully")) << fix.toStdString();
    EXPECT_FALSE(fix.contains("lat=N/D")) << fix.toStdString();
    // Without course and speed the fix cannot be taken as DR origin: said, and recorded so.
    EXPECT_EQ(line("after apply message="), "The fix could not be accepted as DR origin calculated=false");
    // The driver asks the logbook for one hour either side of the present and prints the status of
    // the last row: with three rows, that of row 2.
    EXPECT_EQ(line("logged status="), "Not accepted");

    // Restarted on the page, the console asks for the mode again and its menu still opens.
    QString restarted;
    // A fresh string is passed so that only this run's output can end the wait. The root is the
    // same as before, which makes this a restart and not a first start.
    ASSERT_TRUE(runHost(dir.path(),
                        writeObservationText(dir.path() + "/restart.qml", QString::fromUtf8(kRestartDriver).replace("%SHOTS%", shots)),
                        "DRIVE restart done", restarted))
        << restarted.toStdString();
    // The `line` helper is bound to the output of the first run, so the text of the second is
    // searched directly.
    EXPECT_TRUE(restarted.contains("DRIVE restarted menu open=true mode asked=true")) << restarted.toStdString();

    // These names repeat those in the two drivers, five from the first and the last one from the
    // restart. A picture renamed there has to be renamed here.
    for (const char* picture : {"observation-mode-dialog", "observation-menu-beside-mode-dialog",
                                "observation-two-radar-lines", "observation-fix-accept-dialog",
                                "observation-not-accepted", "observation-restarted-menu-open"}) {
        // QFileInfo gives size 0 for a file that does not exist, so one comparison covers both a
        // missing and an empty picture.
        EXPECT_TRUE(QFileInfo(shots + "/" + picture + ".png").size() > 0) << picture;
    }
}

} // namespace
